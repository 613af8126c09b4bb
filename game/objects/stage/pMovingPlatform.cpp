// Moving and falling platforms. Their events only set the moving-platform
// variables: the object batcher's begin step moves them, movingPlatform_Move
// turns the variables into speeds, the collision scripts activate a platform
// a player lands on and carry whoever stands on it, and the path markers
// over a platform configure its travel when the room starts.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// A platform's surface: solid from above, as the one-way platforms are.
constexpr int kPlatformSurface = 3;
// A platform sits this far in front of its layer; a falling one this far
// behind where its parent put it.
constexpr int kPlatformDepth = 20;
constexpr int kFallingDepth = 50;
// An actor this far above a new platform's top makes it load for the whole
// room (the platform carries it from the start).
constexpr int kRiderReach = 10;

}  // namespace

// The shape's defaults from the parents first (a platform is a one-way
// top the collision scripts meet), then the platform's own: not spawned and
// despawning, its configuration restored, and loaded for the whole room
// when an actor already stands on it.
KWL_EVENT(kwl_Object_pMovingPlatform_Create_0) {
    EventInherited();
    self[collisionType] = kPlatformSurface;
    self[hide] = false;
    Call(object_Variables);
    Call(movingPlatform_ObjectVariables, undefined, undefined, true);
    self[spawningEffect] = false;
    self[isActiveFrame] = -1;
    Call(object_GloballyLoad, 0, 0);
    Call(movingPlatform_ObjectVariables, true);
    self[depth] = self[depth] - kPlatformDepth;
    if (IsTrue(Call(fn::place_meeting, self[x], self[y] - kRiderReach, AssetRef(REF_OBJECT, a::pActor)))) {
        Call(object_GloballyLoad, 1, 0, 0);
    }
}

KWL_EVENT(kwl_Object_pMovingPlatform_Destroy_0) { Call(object_GarbageCollect); }

KWL_EVENT(kwl_Object_pMovingPlatform_Other_5) { Call(object_GarbageCollect); }

// A placed moving platform is in play and active from the start.
KWL_EVENT(kwl_Object_oPlatform_Move_Create_0) {
    EventInherited();
    self[isSpawned] = true;
    self[saved_isActive] = true;
    Call(movingPlatform_ObjectVariables, true, undefined, true);
}

// Drawn one step ahead of its position, except while platforms are paused.
KWL_EVENT(kwl_Object_oPlatform_Move_Draw_0) {
    if (Not(self[isSpawned])) return;
    Val drawY = IsTrue(self[pausePlatforms]) ? Val(self[y]) : Val(self[y] + self[speed_V]);
    Call(fn::draw_sprite, self[sprite_index], self[image_index], self[x], drawY);
}

// Waits for a player as a falling platform, with a sound emitter of its own.
KWL_EVENT(kwl_Object_oPlatform_Fall_Create_0) {
    EventInherited();
    Call(movingPlatform_ObjectVariables, true, true);
    Call(emitter_Create);
    self[depth] = self[depth] + kFallingDepth;
}
