// The script file doXboxBeginStep: each frame on the Xbox, keeps a signed-in
// user bound to the pad that plays and opens the account picker when none
// is. Run by the port controller's begin step, with the controller as self.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::oGUI_PressAnyButton;
using game::assets::rmBoot;
using game::assets::sTitle;

namespace {
kwl::Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
kwl::Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }
// The pad button that lets the player choose the user again (the fourth
// face button).
constexpr int kForgetUserButton = 32772;
}  // namespace

// function doXboxBeginStep()
KWL_ROUTINE(kwl_Script_doXboxBeginStep, 0) {
    if (Ne(global[g::_platform], "XBOX"_s)) return;
    if (IsTrue(Call(fn::xboxone_is_suspending))) Call(fn::xboxone_suspend);
    if (Eq(self[room], Rm(rmBoot))) return;
    bool inTitle = Eq(self[room], Rm(sTitle));
    bool pressScreen = IsTrue(Call(fn::instance_exists, Obj(oGUI_PressAnyButton)));
    if (inTitle && !pressScreen) {
        int pads = ToInt(Call(fn::gamepad_get_device_count));
        for (int pad = 0; pad < pads; ++pad) {
            if (Not(Call(fn::gamepad_is_connected, pad))) continue;
            if (IsTrue(Call(fn::gamepad_button_check_released, pad, kForgetUserButton))) {
                global[g::xbox_user_id] = -1;
            }
        }
    }
    if (IsTrue(self[showing_account_picker])) return;
    if (inTitle && pressScreen) return;
    if (IsTrue(Call(fn::gamepad_is_connected, global[g::playing_index])) &&
        IsTrue(Call(fn::xboxone_user_is_signed_in, global[g::xbox_user_id])) && Ne(global[g::xbox_user_id], -1)) {
        return;
    }
    int pads = ToInt(Call(fn::gamepad_get_device_count));
    for (int pad = 0; pad < pads; ++pad) {
        if (Not(Call(fn::gamepad_is_connected, pad)) || IsTrue(self[showing_account_picker])) continue;
        Val user = Call(fn::xboxone_user_for_pad, pad);
        if (Eq(user, global[g::xbox_user_id]) && IsTrue(Call(fn::xboxone_user_is_signed_in, user))) {
            global[g::playing_index] = pad;
            Call(fn::show_debug_message, "pad disconnected button pressed"_s);
            continue;
        }
        self[async_event_id] = Call(fn::xboxone_show_account_picker, pad, 0);
        self[showing_account_picker] = true;
    }
}

KWL_ROUTINE(kwl_GlobalScript_doXboxBeginStep, 0) {
    global[g::doXboxBeginStep] = Method(kwl_Script_doXboxBeginStep);
}
