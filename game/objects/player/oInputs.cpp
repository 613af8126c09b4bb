// The game's input object, oInputs. Its begin step runs before any step
// event: it has the input layer fill both players' action flags for the
// frame (and clears them in a room's first 30 frames), turns the moth hut's
// exit buttons into a screen transition, and captures a new binding for the
// in-game menu's rebinding request.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;

namespace {

using kwl::Val;

// The two player character objects, walked in this order.
constexpr int32_t kPlayerObjects[] = {kPlayerOne, kPlayerTwo};
// Every player instance.
using game::assets::pPlayer;
// The screen transition: while one runs, no exit fires.
using game::assets::oGUI_ScreenTransition;
// The overworld stage panel; its open moth menu swallows an exit.
using game::assets::oGUI_Overworld;
// The in-game menu that asks for a rebinding.
using game::assets::oMenu;
// The owner of the menu sound.
using game::assets::oStage;
using game::assets::kSoundExit;
using game::assets::kSpriteTransition;
// The overworld map the leave-map exit returns to.
using game::assets::m0;
// A room's first frames read no input.
constexpr int kOpeningFrames = 30;
// Frames of the settle before the capture, counted down to 1.
constexpr int kSettleFrames = 5;
// Empty capture frames before a rebinding gives up.
constexpr int kRebindTimeout = 150;

}  // namespace

// function resetRebind(): the capture state back to idle.
KWL_ROUTINE_NAMED(kwl_Script_resetRebind_oInputs, "kwl_Script_resetRebind@kwl_Object_oInputs_Step_1", 0) {
    self[confirmLifted] = 0;
    self[rebindPause] = 0;
    self[rebind_Timeout] = 0;
}

KWL_EVENT(kwl_Object_oInputs_Create_0) {
    self[confirmLifted] = 0;
    self[rebindPause] = 0;
    self[rebind_Timeout] = 0;
}

namespace {

struct InputsBeginStep : kwl::Frame {
    using kwl::Frame::Frame;

    Val leaveRoom, leaveMap, exits, playerIndex, targetRoom;
    Val request, device, slot, active, confirmHeld, setting, done, input;

    void Run() {
        if (Lt(global[g::frameCount_Room], kOpeningFrames)) {
            for (auto each : With(AssetRef(REF_OBJECT, pPlayer))) {
                Call(inputs_Clear);
                Call(inputs_Menu_Clear);
            }
        } else {
            if (Gt(global[g::cutscene_Cinematic], -1)) {
                if (!Players()) return;
            }
            Rebinding();
        }
        self[resetRebind] = Method(kwl_Script_resetRebind_oInputs);
    }

    // The player section; false when an open moth menu swallowed the exit
    // and the begin step ends here.
    bool Players() {
        bool moth = IsTrue(global[g::mothMode][0]);
        leaveRoom = moth && !IsTrue(global[g::overworldMode][0]);
        leaveMap = moth && IsTrue(global[g::overworldMode][0]);
        exits = 0;
        playerIndex = 0;
        for (int32_t object : kPlayerObjects) {
            for (auto each : With(AssetRef(REF_OBJECT, object))) {
                Call(inputs_Player);
                bool noTransition = !IsTrue(Call(fn::instance_exists, AssetRef(REF_OBJECT, oGUI_ScreenTransition)));
                if (IsTrue(leaveRoom) && noTransition &&
                    (IsTrue(self[act_Pause]) || IsTrue(self[act_Jump]) || IsTrue(self[act_Confirm]) ||
                     IsTrue(self[act_Cancel]))) {
                    targetRoom = global[g::overworldMode][1];
                    exits += 1;
                    break;
                }
                if (IsTrue(leaveMap) && Not(self[hold_Menu_Lock]) && noTransition &&
                    (IsTrue(self[act_Pause]) || IsTrue(self[act_Cancel]))) {
                    targetRoom = AssetRef(REF_ROOM, m0);
                    global[g::overworldMode][2] = Call(overworld_HutToStage, global[g::mothHut]);
                    exits += 1;
                    break;
                }
                self[hold_Menu_Lock] = 0;
            }
            playerIndex += 1;
        }
        if (IsTrue(exits)) {
            for (auto panel : With(AssetRef(REF_OBJECT, oGUI_Overworld))) {
                if (IsTrue(self[mothMenu]) && IsTrue(self[menuCooldown])) return false;
            }
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundExit), undefined, undefined, AssetRef(REF_OBJECT, oStage),
                 undefined);
            Call(cutscene, 1, 1);
            Val fade = AssetRef(REF_SPRITE, kSpriteTransition);
            Val transition = Call(screenTransition, 60, undefined, 9999, fade, fade, undefined, undefined, 6, 6,
                                  undefined, undefined, undefined, undefined, undefined, undefined, undefined);
            Of(transition)[warp] = targetRoom;
        }
        return true;
    }

    // resetRebind, run on this instance: the routine itself rather than the
    // method value, which is only set at the end of the first begin step.
    void ResetRebind() { CallMethod(Method(kwl_Script_resetRebind_oInputs)); }

    // The rebinding section: awaiting the confirm release, the settle, then
    // one capture step a frame.
    void Rebinding() {
        Val menu = AssetRef(REF_OBJECT, oMenu);
        if (!IsTrue(Call(fn::instance_exists, menu))) {
            ResetRebind();
            return;
        }
        request = 0;
        device = 0;
        slot = -1;
        active = 0;
        confirmHeld = 0;
        for (auto each : With(menu)) {
            device = self[rebind];
            request = Ne(device, -1);
            // The slot matters only to a requested capture.
            if (IsTrue(request)) slot = self[rebindSlot];
            if (IsTrue(request) && IsTrue(self[rebindActive])) {
                active = 1;
                for (auto player : With(AssetRef(REF_OBJECT, pPlayer))) confirmHeld += self[act_Confirm_Hold];
            }
        }
        if (Not(active)) return;
        if (Not(confirmHeld)) self[confirmLifted] = 1;
        if (Not(self[confirmLifted])) return;
        if (Not(self[rebindPause])) self[rebindPause] = kSettleFrames;
        if (Gt(self[rebindPause], 1)) {
            self[rebindPause] -= 1;
            return;
        }
        for (auto each : With(menu)) setting = self[option][self[selectedOption]];
        done = 0;
        if (Ge(self[rebind_Timeout], kRebindTimeout)) {
            self[rebind_Timeout] = 0;
            done = 1;
        } else {
            for (auto each : With(menu)) {
                if (Lt(slot, 0)) slot = 0;
                if (Gt(slot, 1)) slot = 1;
                self[rebindSlot] = slot;
                self[menuInputLockout] = 10;
                input = 0;
                if (Eq(device, 0)) {
                    input = self[keyboard_key];
                    done = Call(inputs_Rebind, input, self[rebindSlot], setting);
                }
                if (Eq(device, 1)) {
                    input = Call(check_GamePadInputs);
                    done = Call(inputs_Rebind, input, self[rebindSlot] + 2, setting);
                }
            }
        }
        if (IsTrue(done)) {
            for (auto each : With(menu)) {
                self[rebindActive] = 0;
                Call(menu_SelectSetting, setting);
            }
            for (auto player : With(AssetRef(REF_OBJECT, pPlayer))) Call(inputs_Menu_Clear);
            ResetRebind();
        }
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oInputs_Step_1, InputsBeginStep);
