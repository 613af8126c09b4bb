// The warp-back marker, oBonus_Warpback: where the players reappear in a
// stage room after a bonus room. It keeps them out of checkpoints while its
// animation runs; at sub-image 15 it launches each of them with a hop that
// depends on what it rides, turns them toward the goal pole (or the facing a
// reverse checkpoint marker gave it) and removes itself when the animation
// ends. Coins lying on it are cleared away outside randomizer mode.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::kSoundWarpbackStart;
using game::assets::kWarpArrivalSound;
using game::assets::kZader;
using game::assets::kZiv;
using game::assets::oGoal_Pole;
using game::assets::oStage;
using game::assets::oWater;
using game::assets::pPlayer;

namespace {

// The sub-image at which the players are launched; the screen shakes over
// the sub-images before it.
constexpr double kLaunchFrame = 15;
constexpr double kShakeFirst = 8;
constexpr double kShakeLast = 12;
// The players' state after the hop: in the air.
constexpr double kStateAir = 4;

}  // namespace

KWL_EVENT(kwl_Object_oBonus_Warpback_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[sfx] = 0;
    self[forceDirection] = 0;
}

KWL_EVENT(kwl_Object_oBonus_Warpback_Step_0) {
    if (IsTrue(global[g::pause_All]) || IsTrue(self[isActive])) return;
    if (Not(self[sfx])) {
        for (auto manager : With(Obj(oStage))) Call(sfx_Play, Snd(kSoundWarpbackStart), 100, 0, 0.8);
        self[sfx] = 1;
    }
    Val frame = Call(fn::floor, self[image_index]);
    if (Ge(frame, kShakeFirst) && Le(frame, kShakeLast) &&
        IsTrue(Call(isEven, global[g::frameCount_WithoutPauses] * 0.5))) {
        Val shakeX = IRandomRange(-1, 1);
        Val shakeY = IRandomRange(-1, 1);
        Call(screenshake_Impact, shakeX, shakeY);
    }
    if (Lt(frame, kLaunchFrame)) {
        for (auto each : With(Obj(pPlayer))) self[checkpointLockout] = 1;
        return;
    }
    self[isActive] = 1;
    // Shared by the players: once the first has set it, it is not 0 any more.
    Val direction = self[forceDirection];
    for (auto each : With(Obj(pPlayer))) {
        if (Eq(self[state_MOUNT_ID], Obj(kZader))) {
            Call(action_Jump, 0.25);
        } else if (Eq(self[state_MOUNT_ID], Obj(kZiv))) {
            Call(action_Jump, 1.25);
            self[substate_GROUNDPOUND_LANDING] = 0;
        } else if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oWater)))) {
            Call(action_Jump, 0.5);
        } else {
            Call(action_Jump, 1.25);
            Call(set_State, kStateAir);
        }
        self[hold_Jump] = self[hold_Jump_Window];
        global[g::player_PauseFrames][self[player]] = 0;
        Call(clear_CheckpointLockout);
        if (Eq(direction, 0)) {
            direction = 1;
            Call(fn::instance_activate_object, Obj(oGoal_Pole));
            Val playerX = self[x];
            for (auto pole : With(Obj(oGoal_Pole))) direction = Sign(self[x] - playerX);
            if (Eq(direction, 0)) direction = 1;
        }
        Call(set_Direction, direction, direction);
        Call(set_LastGroundY, undefined, self[y], noone);
    }
    for (auto manager : With(Obj(oStage))) Call(sfx_Play, Snd(kWarpArrivalSound), 100, 0, 0.8);
}

KWL_EVENT(kwl_Object_oBonus_Warpback_Step_2) { Call(predraw_Warp); }

KWL_EVENT(kwl_Object_oBonus_Warpback_Draw_0) { Call(drawEvent_Warp); }

KWL_EVENT(kwl_Object_oBonus_Warpback_Other_7) { Call(object_Destroy, 0); }

KWL_EVENT(kwl_Object_oBonus_Warpback_Collision_oCheckpoint_Reverse) {
    self[forceDirection] = -other[image_xscale];
    for (auto marker : With(other)) Call(fn::instance_destroy);
}

KWL_EVENT(kwl_Object_oBonus_Warpback_Collision_oCoin) {
    if (IsTrue(global[g::mode_Randomizer])) return;
    for (auto coin : With(other)) Call(object_Destroy);
}

KWL_EVENT(kwl_Object_oBonus_Warpback_Collision_oCoin_Cluster) {
    if (IsTrue(global[g::mode_Randomizer])) return;
    for (auto coin : With(other)) Call(object_Destroy);
}
