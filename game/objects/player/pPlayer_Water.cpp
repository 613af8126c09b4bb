// The player parent's contact with a body of water. Swimming itself belongs to
// the player update; this contact only deals with water that flows or harms:
// it ends a glide there, and in the two harmful kinds it raises the body's
// exposure count, hurting (or, in the second kind, killing) a player that
// stays in past the limit, and sinks a dying player.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Water objects with rules of their own.
using game::assets::oWater;      // the body the water batcher counts down
using game::assets::kWaterfall;
using game::assets::kMovingWater;     // a body whose level a stage event moves
using game::assets::oWaterFountain;        // keeps glides, its own bucket and damage rules
using game::assets::pCollision;
using game::assets::kGroundProbe;     // standing on it in a falling body is fatal
// Exposure beyond this hurts.
constexpr int32_t kExposureLimit = 18;
// Invincibility above 0 up to this protects from harmful water; more does not.
constexpr int32_t kWaterProtection = 3;
// The minigame in which the second harmful kind does no harm.
constexpr int32_t kMinigameSafeWater = 4;
// The state a thrown partner takes when the water gets it.
constexpr int32_t kStateWaterHit = 40;

// One contact: self the player, other the body of water.
struct PlayerInWater : kwl::Frame {
    void Run();
    void HarmfulWater();
    void FatalWater();
    bool Protected();
    bool PartnerThrows();
    bool BodyIs(int32_t object) { return Eq(bodyObject, Obj(object)); }

    Val bodyObject;  // the body's own object (a child object does not count)
    Val body;        // the body's id
};

bool PlayerInWater::Protected() {
    Val protection = self[invincibility];
    return Ne(protection, 0) && Le(protection, kWaterProtection);
}

bool PlayerInWater::PartnerThrows() { return IsTrue(Of(self[otherPlayer])[substate_THROW_PLAYER]); }

void PlayerInWater::Run() {
    bodyObject = other[object_index];
    body = other[id];
    if (IsTrue(global[g::pause_All]) || IsTrue(global[g::player_Warping])) return;
    if (Ne(global[g::water_Speed_V], 0) && BodyIs(kWaterfall)) return;
    if (Eq(other[speed_H], 0) && Eq(other[waterType], 0)) return;
    if (!BodyIs(oWaterFountain)) Call(reset_Glide, 0);
    if (Eq(other[waterType], 1)) {
        HarmfulWater();
    } else if (Eq(other[waterType], 2) && Ne(global[g::mode_Minigame], kMinigameSafeWater)) {
        FatalWater();
    }
}

// The first harmful kind: hurts past the limit, unless the player is ground
// pounding through it.
void PlayerInWater::HarmfulWater() {
    if (Protected()) return;
    if (IsTrue(self[isPlayer]) && Not(self[isAnimating]) && Not(Call(check_State_BUCKET))) {
        other[inWaterDuration] += 2;
    }
    // A bucket rider is exposed in the plain body once its head is under the
    // surface and the bucket is not rising fast.
    if (IsTrue(Call(check_State_BUCKET)) && Ne(self[state_BUCKET_ID], -4) &&
        Gt(Of(self[state_BUCKET_ID])[speed_V], -0.25) && BodyIs(oWater) && Gt(self[bbox_top], other[bbox_top])) {
        other[inWaterDuration] += 5;
    }
    if (Eq(self[baseState], 21) || IsTrue(self[wasGroundPounding])) other[inWaterDuration] = 0;
    if (Gt(other[inWaterDuration], kExposureLimit) && IsTrue(self[isPlayer])) {
        Call(player_Damage, Call(player_DamageToKill), undefined);
    }
}

// The second harmful kind: kills past the limit (the fountain only as
// ordinary damage would); a thrown partner is knocked out of its throw.
void PlayerInWater::FatalWater() {
    if (Protected()) return;
    bool inBucket = IsTrue(Call(check_State_BUCKET));
    if ((IsTrue(self[isPlayer]) || PartnerThrows()) && Not(self[isAnimating]) && !inBucket &&
        Not(global[g::player_PauseFrames][self[player]])) {
        other[inWaterDuration] += 3;
    }
    if (inBucket) {
        // In the bucket the rider is exposed only once a solid presses its
        // head down into the water.
        if (Ne(self[state_BUCKET_ID], -4) && BodyIs(oWater) &&
            Gt(Of(self[state_BUCKET_ID])[bbox_top] + 5, other[bbox_top]) &&
            IsTrue(Call(fn::place_meeting, self[x], self[y] - 1, Obj(pCollision)))) {
            other[inWaterDuration] += 2;
        }
    } else {
        Val bucket = self[state_BUCKET_ID];
        bool aboveRim = BodyIs(oWaterFountain) && Ne(bucket, -4) &&
                        Lt(self[bbox_bottom] - 3 - 20 * Of(bucket)[paused], Of(bucket)[bbox_top]);
        if (aboveRim) {
            for (auto water : With(body)) {
                if (IsTrue(Call(fn::place_meeting, self[x], self[y], bucket))) self[inWaterDuration] = 0;
            }
        } else {
            if (BodyIs(oWaterFountain) && IsTrue(self[isPlayer])) other[inWaterDuration] += 5;
            Call(canNoLonger);
        }
        if (BodyIs(kMovingWater) || BodyIs(kWaterfall)) {
            if (IsTrue(self[isPlayer]) && IsTrue(Call(fn::place_meeting, self[x], self[y] + 1, Obj(kGroundProbe)))) {
                other[inWaterDuration] = 24;
            } else {
                other[inWaterDuration] = Clamp(other[inWaterDuration] - 6, 0, 9999);
            }
        }
    }
    if (Eq(other[inWaterDuration], 0)) return;
    // A dying player sinks.
    if (!BodyIs(oWaterFountain) && IsTrue(self[isDying]) && Lt(self[speed_V], 4)) {
        self[speed_V] = 4;
        Call(reset_Walk);
        self[speed_H] = 0;
    }
    if (Gt(other[inWaterDuration], kExposureLimit)) {
        if (IsTrue(self[isPlayer])) {
            bool kill = BodyIs(oWaterFountain) ? IsTrue(Call(player_DamageToKill)) : true;
            Call(player_Damage, kill ? 1 : 0, undefined);
        } else if (PartnerThrows()) {
            Call(set_State, kStateWaterHit);
            other[inWaterDuration] = 0;
        }
    }
}

}  // namespace

KWL_EVENT_FRAME(kwl_Object_pPlayer_Collision_oWater, PlayerInWater);
