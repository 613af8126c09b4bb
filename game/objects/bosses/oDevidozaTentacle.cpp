// The octopus boss's tentacles: an indestructible, deflecting, hovering
// enemy that the boss places and poses every step. Touching one angers the
// boss; a tentacle pushes a free bucket; its strike pose plays in two parts
// and counts each finished part in poseChange for the boss to read.
#include "game/objects/bosses/oDevidoza.h"

using namespace devidoza;

namespace {

// The hover timer the tentacles float with.
constexpr double kHoverTimerMax = 0.3;
constexpr double kStrikeGain = 0.25;

bool Showing(kwl::Frame& f, int32_t sprite) { return kwl::Eq(f.self[sprite_index], Spr(sprite)); }

}  // namespace

KWL_EVENT(kwl_Object_oDevidozaTentacle_Other_4) {
    EventInherited();
    Call(enemy_Vulnerabilities, undefined, 0);
    self[deflectsAttacks] = 1;
    self[deflectsIdle] = 1;
    self[deflectsJumps] = 1;
    self[deflectsTurtle] = 1;
    self[saved_DealsDamage] = 0;
    self[poseChange] = 0;
    self[saved_canHover] = 1;
    Call(hover_Start, kHoverTimerMax, undefined, undefined);
    self[canRandomize] = 0;
}

// Every step of contact raises the boss's anger by one.
KWL_EVENT(kwl_Object_oDevidozaTentacle_Collision_pPlayer) {
    EventInherited();
    Val boss = global[g::boss_ID];
    if (IsTrue(Call(fn::instance_exists, boss))) Of(boss)[meter_Anger] += 1;
}

// A bucket nobody rides is pushed the way the tentacle faces.
KWL_EVENT(kwl_Object_oDevidozaTentacle_Collision_oBucket) {
    for (auto bucket : With(other)) {
        if (Not(Call(check_State_BUCKET, undefined))) self[x] += other[image_xscale];
    }
}

// The strike: its start, then the strike itself, then rest. The second
// tentacle skips the strike and does not count.
KWL_EVENT(kwl_Object_oDevidozaTentacle_Other_7) {
    EventInherited();
    if (Showing(*this, a::kSpriteTentacleStrikeStart)) {
        self[sprite_index] = Spr(a::kSpriteTentacleStrike);
        Call(sfx_Play, Snd(a::kSoundTentacleStrike), 100, 0, kStrikeGain, undefined, undefined, undefined, undefined,
             undefined);
        if (Eq(self[id], kSecondTentacle)) {
            self[sprite_index] = Spr(a::kSpriteTentacleRest);
        } else {
            self[poseChange] += 1;
        }
    } else if (Showing(*this, a::kSpriteTentacleStrike)) {
        self[sprite_index] = Spr(a::kSpriteTentacleRest);
        self[poseChange] += 1;
    }
}
