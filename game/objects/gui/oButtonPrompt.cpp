// The button-prompt trigger, oButtonPrompt: an invisible area placed in a
// room. Once a player has stood in it long enough (the player's collision
// counts and activates it), its step asks the prompt object every frame to
// show the binding of its action above that player, until the player leaves
// or loses its footing. Its clearing rule, chosen by its condition, retires it
// for good once the player has shown the move it teaches. The room's creation
// code sets the action, offsets, condition and clearing value after Create.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The action shown when nothing else is chosen: up.
constexpr double kDefaultAction = 153;
constexpr double kDefaultOffsetY = -30;
// Qualifying contact frames before the first activation.
constexpr double kWindow = 36;
constexpr double kNoInstance = -4;
// The mute decision waits for every trigger of the room to exist.
constexpr double kMuteDelay = 5;
// Stage types up to this one (menus, maps, hubs) keep every trigger silent.
constexpr double kLastQuietStageType = 3;
// The clearing value that means "the trigger is never retired", and the one
// that retires a mount trigger when its rider faces left.
constexpr double kNeverCleared = -1;
constexpr double kFacingLeft = -9999;
// The duck condition's state, which the general rule never clears on.
constexpr double kDuckState = 7;
// Player states that count as footing without ground under them.
constexpr double kFootingStateA = 34;
constexpr double kFootingStateB = 10;

}  // namespace

KWL_EVENT(kwl_Object_oButtonPrompt_Create_0) {
    self[isActive] = 0;
    self[isUnlocked] = 1;
    self[buttonPrompt] = kDefaultAction;
    self[offset_X] = 0;
    self[offset_Y] = kDefaultOffsetY;
    self[condition] = -1;
    self[clearCondition] = kNeverCleared;
    self[collisionClear_Window] = kWindow;
    self[collisionClear] = self[collisionClear_Window];
    self[collisionTarget] = kNoInstance;
    self[mute] = 1;
    self[visible] = false;
    self[alarm][0] = kMuteDelay;
}

// Alarm 0: silent in quiet stages; else silent when an audible trigger before
// it in the room's order overlaps it. The visit ends at the first muted one.
KWL_EVENT(kwl_Object_oButtonPrompt_Alarm_0) {
    self[mute] = Le(global[g::stageType_OnEntry], kLastQuietStageType);
    Val me = self[id];
    for (auto trigger : With(Obj(a::oButtonPrompt))) {
        if (IsTrue(self[mute])) break;
        if (Eq(self[id], me)) continue;
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], me))) {
            other[mute] = 1;
            break;
        }
    }
}

KWL_EVENT(kwl_Object_oButtonPrompt_Step_0) {
    if (IsTrue(self[isActive])) {
        Val action = self[buttonPrompt];
        Val dx = self[offset_X];
        Val dy = self[offset_Y];
        Val trigger = self[id];
        for (auto player : With(self[collisionTarget])) {
            bool footing = IsTrue(self[onGround]) || Eq(self[baseState], kFootingStateA) ||
                           Eq(self[baseState], kFootingStateB) || Eq(self[state_MOUNT_ID], Obj(a::kZader));
            if (IsTrue(self[isPlayer]) && footing && IsTrue(Call(fn::place_meeting, self[x], self[y], trigger))) {
                Call(player_ButtonPrompt, action, dx, dy);
            } else {
                other[isActive] = 0;
                other[collisionClear] = other[collisionClear_Window];
            }
        }
    }
    if (Eq(self[clearCondition], kNeverCleared)) return;
    Val wanted = self[condition];
    Val clearing = self[clearCondition];
    bool cleared = false;
    if (Eq(wanted, Obj(a::oVorido))) {
        for (auto player : With(Obj(a::pPlayer))) {
            if (Not(self[isPlayer]) || Ne(self[state_MOUNT_ID], wanted)) continue;
            cleared = Eq(self[substate_ATTACK], clearing) ||
                      (Eq(clearing, kFacingLeft) && Eq(self[object_Direction], Sign(clearing)));
            if (cleared) break;
        }
    } else if (Eq(wanted, Obj(a::kZiv))) {
        if (Eq(clearing, Obj(a::oHueTongue)) && IsTrue(Call(fn::instance_exists, clearing))) {
            for (auto player : With(Obj(a::pPlayer))) {
                cleared = IsTrue(self[isPlayer]) && Eq(self[state_MOUNT_ID], wanted);
                if (cleared) break;
            }
        }
    } else if (Eq(wanted, Obj(a::kRirar))) {
        cleared = (Eq(clearing, Obj(a::kFallingShot)) || Eq(clearing, Obj(a::oWaterSpout))) &&
                  IsTrue(Call(fn::instance_exists, clearing));
    } else if (Eq(wanted, Obj(a::kRivaza))) {
        cleared = false;
    } else if (Eq(wanted, Obj(a::kZader))) {
        cleared = Eq(clearing, Obj(a::kBouncingShot)) && IsTrue(Call(fn::instance_exists, clearing));
    } else if (Ne(clearing, kDuckState)) {
        for (auto player : With(Obj(a::pPlayer))) {
            cleared = IsTrue(self[isPlayer]) && Eq(self[state], clearing);
            if (cleared) break;
        }
    }
    if (cleared && IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::oStage_InView)))) {
        Call(fn::instance_destroy);
    }
}
