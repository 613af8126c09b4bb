// Stage 41's falling block and projectile triggers. The shaking block keeps
// to a placed instance with a jitter of half a pixel; a player's touch shakes
// the screen, removes what the twister raised, the shaking block and the
// instance, and puts a falling block in their place, thrown up at first. The
// projectile trigger holds its target at its start until a player's touch
// turns it into a projectile.
#include "game/assets/Assets.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;

namespace {

using stage_events::Placed;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The placed instance the block keeps to, and the block's offset from it.
constexpr int32_t kAnchor = 143256;
constexpr double kOffset = 10;
constexpr double kJitter = 0.5;
// What the twister raised, and the falling block actor.
constexpr int32_t kRaised = a::kInViewMarker;
constexpr int32_t kFallingBlock = a::kStillSpriteEnemy;
constexpr double kShake = 2;
constexpr double kThrowUp = -2.5;
constexpr double kPriority = 100;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s41_FallingBlock_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[block] = noone;
}

// Runs paused too: the frame count stops, and the jitter with it.
KWL_EVENT(kwl_Object_oEvent_s41_FallingBlock_Step_0) {
    if (Not(Call(fn::instance_exists, Placed(kAnchor)))) return;
    Val at = Of(Placed(kAnchor))[x] - kOffset + Call(fn::sin, global[g::frameCount_WithoutPauses]) * kJitter;
    for (auto shaking : With(Obj(a::kShakingBlock))) self[x] = at;
}

KWL_EVENT(kwl_Object_oEvent_s41_FallingBlock_Collision_pPlayer) {
    if (Not(other[isPlayer]) || IsTrue(self[isActive])) return;
    self[isActive] = 1;
    Call(screenshake_Impact, 0, kShake);
    for (auto raised : With(Obj(kRaised))) Call(fn::instance_destroy);
    for (auto anchor : With(Placed(kAnchor))) {
        Val atX = self[x] - kOffset;
        Val atY = self[y] - kOffset;
        for (auto shaking : With(Obj(a::kShakingBlock))) Call(fn::instance_destroy);
        Val made = Call(fn::instance_create_depth, atX, atY, global[g::layer_Enemies], Obj(kFallingBlock));
        other[block] = made;
        for (auto falling : With(made)) {
            Call(spawn_out, 1);
            Call(spawn_in);
            self[speed_V] = kThrowUp;
            Call(sfx_Play, Snd(a::kSoundBlockFall), kPriority, 0);
            self[destroyOnDespawn] = 1;
        }
        Call(fn::instance_destroy);
    }
}

KWL_EVENT(kwl_Object_oEvent_s41_Projectile_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[target_Object] = noone;
}

// After the target's own step has moved it.
KWL_EVENT(kwl_Object_oEvent_s41_Projectile_Step_2) {
    if (IsTrue(self[isActive])) return;
    for (auto target : With(self[target_Object])) self[x] = self[origin_X];
}

KWL_EVENT(kwl_Object_oEvent_s41_Projectile_Collision_pPlayer) {
    if (Not(other[isPlayer]) || IsTrue(self[isActive])) return;
    self[isActive] = 1;
    for (auto target : With(self[target_Object])) {
        self[isProjectile] = 1;
        Call(sfx_Play, Snd(a::kSoundProjectileRelease), kPriority, 0, 1);
    }
}
