// The sinking block: a floating block that holds still until a player
// stands on it, then sinks slowly, wobbling, and leaves once it has sunk
// into water; the stage's spawn logic brings it back at its start. While it
// sinks it can drive a lava disruption below it. It uses the moving-platform
// variables but moves itself in its own begin step.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// The block's sinking: it waits one step and sinks at up to this speed.
constexpr int kSinkDelay = 1;
constexpr double kSinkSpeed = 0.2;
// The icy look of a block that starts inside an ice area.
constexpr int kIcyFrame = 1;
// How deep under a water surface the block sinks before it drops away, and
// how far it drops then.
constexpr int kSunkDepth = 10;
constexpr int kDropAway = 40;
// The wobble while active: a half-pixel sine of the block's height.
constexpr double kWobbleRate = 7;
constexpr double kWobbleSize = 0.5;

// The placed instances of the one room whose last sinking block lets a
// water body rise: the block, the water body, the mark it rises from, and a
// further instance it wakes.
constexpr double kRisingWaterBlock = 133350;
constexpr double kRisingWater = 133007;
constexpr double kRisingWaterMark = 133089;
constexpr double kRisingWaterPartner = 133809;
constexpr double kRisingWaterSpeed = -0.5;

// Switches the linked lava disruption off (nothing when none is linked).
void DisruptionOff(kwl::Frame& f, const Val& disruption) {
    if (Eq(disruption, -4)) return;
    for (auto lava : f.With(disruption)) {
        f.self[isActive] = false;
        f.self[yOffset] = f.self[startYOffset];
    }
}

}  // namespace

// Waits for the stage's spawn logic to bring it into play.
KWL_EVENT(kwl_Object_oSinkingBlock_Create_0) {
    EventInherited();
    self[hide] = false;
    Call(object_Variables);
    Call(movingPlatform_ObjectVariables);
    self[saved_isDelayed] = kSinkDelay;
    self[saved_move_Speed] = kSinkSpeed;
    self[eDisruption] = -4;
    self[spawningEffect] = false;
    Call(object_GloballyLoad, 0, 0);
    self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oSinkingBlock_Destroy_0) { Call(object_GarbageCollect); }

KWL_EVENT(kwl_Object_oSinkingBlock_Other_5) { Call(object_GarbageCollect); }

KWL_EVENT(kwl_Object_oSinkingBlock_Alarm_0) {
    self[isFalling] = true;
    self[distance_V] = 0;
    self[maxSpeed] = self[saved_move_Speed];
    if (IsTrue(global[g::everythingIsIce]) ||
        IsTrue(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, a::kIceZone)))) {
        self[image_index] = kIcyFrame;
    }
}

KWL_EVENT(kwl_Object_oSinkingBlock_Step_1) {
    if (Not(self[isSpawned])) {
        self[isActive] = false;
        self[speed_V] = 0;
        self[isFalling] = true;
        self[direction_V] = 1;
        self[saved_Direction_V] = 1;
        self[distance_V] = 0;
        self[maxSpeed] = self[saved_move_Speed];
        return;
    }
    if (IsTrue(global[g::pause_Player]) || IsTrue(global[g::mothMode][0])) return;
    if (IsTrue(self[isActive])) {
        if (IsTrue(self[isFalling])) {
            self[isDelayed] = Clamp(self[isDelayed] - 1, 0, 9999);
            self[distance_V] = self[room_height];
            self[maxSpeed] = self[saved_move_Speed];
        }
        Call(movingPlatform_Move);
    } else {
        self[speed_V] = 0;
        // The first player standing on it (or a companion its partner
        // carries) sets it sinking.
        Val block = self[id];
        for (auto player : With(AssetRef(REF_OBJECT, a::pPlayer))) {
            if (Not(self[onGround])) continue;
            bool carried = false;
            if (Not(self[isPlayer])) {
                Val partner = self[otherPlayer];
                carried = IsTrue(Call(fn::instance_exists, partner)) && IsTrue(Of(partner)[substate_THROW_PLAYER]);
                if (!carried) continue;
            }
            if (IsTrue(Call(check_State_BUCKET))) continue;
            if (!Lt(self[bbox_top], Of(block)[bbox_top])) continue;
            if (Not(Call(fn::place_meeting, self[x] - self[object_Direction], self[y] + 1, block))) continue;
            Of(block)[isActive] = true;
            bool inWater = false;
            for (auto sinking : With(block)) {
                inWater = IsTrue(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, a::oWater)));
            }
            if (inWater) {
                Call(sfx_Play, AssetRef(REF_SOUND, a::kSoundSplashHeavy), 100, 0, 1.25, undefined, undefined,
                     undefined, 1, 0.75);
            }
            break;
        }
    }
    self[x] = self[x] + self[speed_H];
    self[y] = self[y] + self[speed_V];
    self[drawOffset_X] = self[x] + Call(fn::sin, self[y] * kWobbleRate) * self[isActive] * kWobbleSize;
    self[drawOffset_Y] = self[y];
    Val disruption = self[eDisruption];
    if (Eq(disruption, -4)) return;
    if (IsTrue(self[isSpawned]) && IsTrue(self[isActive])) {
        for (auto lava : With(disruption)) self[isActive] = true;
    } else {
        DisruptionOff(*this, disruption);
    }
}

// Ten pixels under the surface it drops away: back to its start when there
// is water below, gone for good when there is none.
KWL_EVENT(kwl_Object_oSinkingBlock_Collision_pWater) {
    if (Lt(self[bbox_top], other[bbox_top] + kSunkDepth)) return;
    self[y] = self[y] + kDropAway;
    if (Not(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, a::oWater)))) {
        if (Eq(self[id], kRisingWaterBlock)) {
            Call(fn::instance_activate_object, kRisingWater);
            Call(fn::instance_activate_object, kRisingWaterPartner);
            for (auto water : With(kRisingWater)) {
                if (Eq(self[setSpeed_V], 0) && IsTrue(Call(fn::instance_exists, kRisingWaterMark))) {
                    self[y] = Of(kRisingWaterMark)[y];
                    self[setSpeed_V] = kRisingWaterSpeed;
                }
            }
        }
        DisruptionOff(*this, self[eDisruption]);
        Call(object_Destroy);
    }
    Call(spawn_out, 1);
}

// Only the first disruption touched is linked.
KWL_EVENT(kwl_Object_oSinkingBlock_Collision_oLavaDisruption) {
    if (Eq(self[eDisruption], -4)) self[eDisruption] = other[id];
}

KWL_EVENT(kwl_Object_oSinkingBlock_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[image_xscale], self[image_yscale], self[image_angle], self[image_blend], self[image_alpha]);
}
