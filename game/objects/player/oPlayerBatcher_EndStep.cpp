// The player batcher's end step: after the step and the collision events,
// one pass over every player in the runner's order. In normal play a living
// player that no one drives runs the companion block; every living player
// then settles its pose into a sprite. Every player then gets the companion's
// blinking, its draw values and the collision view's mouse drag.
#include "game/objects/player/oPlayerBatcher_EndStep.h"
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::pPlayer;
using game::assets::oCamera;

// The chaos modifier that makes the players invincible.
constexpr int kInvincible = 72;

// The mouse buttons the drag reads.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 3;

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oInstanceBatcher_Player_Step_2, PlayerBatcherEndStep);

void PlayerBatcherEndStep::Run() {
    EventInherited();
    wrapH = self[g_Room_WrapH];
    for (auto each : With(Obj(pPlayer))) {
        if (PlayerPass()) return;
    }
}

bool PlayerBatcherEndStep::PlayerPass() {
    // Moth mode and the room's first frames draw no player and end the pass.
    if (IsTrue(self[mothMode]) || Le(global[g::frameCount_Room], 1)) {
        self[draw] = 0;
        return true;
    }
    Val minigame = global[g::mode_Minigame];
    if ((Eq(minigame, 0) || Eq(minigame, 5)) && Not(global[g::player_isDead][self[player]])) {
        pausePlayer = global[g::pause_Player];
        if (Not(self[isPlayer]) && Not(global[g::pause_All])) {
            if (Companion()) return true;
        }
        PoseStep();
    }
    Blinking();
    Call(preDraw_Player);
    DebugDrag();
    return false;
}

// The pose becomes a sprite unless a lock holds it; lock 1 asks for this one
// more resolution and then holds.
void PlayerBatcherEndStep::PoseStep() {
    Val lock = self[lock_Pose];
    if (Not(lock) || Eq(lock, 1)) {
        if (Eq(lock, 1)) self[lock_Pose] = 2;
        Call(setSprite, undefined, 1);
    }
    Call(pause_Sprite, pausePlayer);
}

// The companion blinks with its leader's invincibility and hides while the
// leader rides a mount.
void PlayerBatcherEndStep::Blinking() {
    if (IsTrue(global[g::pause_All]) || Not(self[isCompanion]) || IsTrue(self[isDead])) return;
    self[visible] = 1;
    self[image_alpha] = 1;
    Val partner = self[otherPlayer];
    // Reading a missing leader's invincibility would stop the game with a
    // runtime error; a companion with no leader just stays shown.
    if (Not(Call(fn::instance_exists, partner))) return;
    Val inv = Of(partner)[invincibility];
    if (IsTrue(inv)) {
        if (IsTrue(Call(isEven, inv))) {
            self[visible] = 0;
        } else if (IsTrue(global[g::option_Assist_Invincibility_Player]) || IsTrue(Call(modifier_Check, kInvincible))) {
            self[image_alpha] = 0.66;
        }
    }
    for (auto each : With(partner)) {
        if (IsTrue(self[state_MOUNT_ID])) other[visible] = 0;
    }
}

// In the collision debug view the held left button pulls every player, and
// the camera after it, toward the mouse; the middle and right buttons each
// add speed.
void PlayerBatcherEndStep::DebugDrag() {
    if (Not(global[g::option_Debug]) || Not(global[g::option_Debug_Collision])) return;
    if (Not(Call(fn::mouse_check_button, kLeftButton))) return;
    self[cooldown_Waterline] = -1;
    Val mouseX = self[mouse_x];
    Val mouseY = self[mouse_y];
    // Farther from the view's centre, bigger steps.
    double sx = 2;
    double sy = 2;
    Val awayX = Abs(mouseX - (global[g::view_X] + 160));
    Val awayY = Abs(mouseY - (global[g::view_Y] + 90));
    if (Gt(awayX, 50)) sx = 4;
    if (Gt(awayX, 200)) sx = 8;
    if (Gt(awayY, 50)) sy = 4;
    if (Gt(awayY, 200)) sy = 8;
    double m = 1;
    if (IsTrue(Call(fn::mouse_check_button, kMiddleButton))) m += 1;
    if (IsTrue(Call(fn::mouse_check_button, kRightButton))) m += 1;
    double stepX = sx * 2 * m;
    double stepY = sy * 2 * 0.75 * m;
    self[x] += Sign(mouseX - self[x]) * stepX;
    self[y] += Sign(mouseY - self[y]) * stepY;
    if (Lt(Abs(mouseX - self[x]), stepX)) self[x] = mouseX;
    if (Lt(Abs(mouseY - self[y]), stepY)) self[y] = mouseY;
    for (auto camera : With(Obj(oCamera))) {
        self[x] += Sign(other[x] - self[x]) * sx;
        self[y] += Sign(other[y] - self[y]) * sy;
        if (Lt(Abs(other[x] - self[x]), sx)) self[x] = other[x];
        if (Lt(Abs(other[y] - self[y]), sy)) self[y] = other[y];
    }
    Call(set_State, 4);
    self[speed_H] = 0;
    self[speed_V] = 0;
    Call(set_LastGroundY);
    Call(set_Invincibility, 3);
}
