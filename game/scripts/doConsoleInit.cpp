// The script file doConsoleInit: gives the console globals their start
// values and starts the services of the console the game runs on. Run once
// by the port controller's create event, with the controller as self; on the
// desktop it only picks the first pad.
#include "game/names/Names.h"

namespace {
// The Switch's performance configurations: docked and handheld.
constexpr double kSwitchDockedMode = 1;
constexpr double kSwitchDockedConfig = 65537;
constexpr double kSwitchHandheldMode = 0;
constexpr double kSwitchHandheldConfig = 131076;
// Joy-Con set-up: handheld activation mode, default assignment, and the
// supported styles (full key, handheld, dual Joy-Con).
constexpr int kSwitchHandheldActivation = 0;
constexpr int kSwitchJoyconAssignment = 0;
constexpr int kSwitchSupportedStyles = 7;
}  // namespace

// function doConsoleInit()
KWL_ROUTINE(kwl_Script_doConsoleInit, 0) {
    global[g::playing_index] = 0;
    Call(fn::show_debug_message, "console 3"_s);
    if (Eq(global[g::_platform], "PS"_s)) {
        Call(fn::show_debug_message, "console 4"_s);
        global[g::_enablePS5] = false;
        global[g::ps4_accept_button] = "cross"_s;
        Val info = Call(fn::os_get_info);
        global[g::ps4_accept_button] =
            Eq(Call(fn::ds_map_find_value, info, "enter_button_assign"_s), 0) ? "circle"_s : "cross"_s;
        global[g::ps_last_active] = 0;
        Call(fn::ps4_touchpad_mouse_enable, false);
        Call(fn::show_debug_message, "console 5"_s);
        if (IsTrue(global[g::_enablePS5])) {
            global[g::ps_activities] = Call(fn::ds_map_create);
            global[g::current_PS5_activations] = Call(fn::ds_queue_create);
            global[g::current_PS5_activations_NAMES] = Call(fn::ds_queue_create);
            global[g::do_ps_activity] = ""_s;
            self[is_currently_pending_PS5] = false;
        } else {
            Call(fn::show_debug_message, "console 6"_s);
            // The console title's credentials belong to a console build.
            self[title_id] = ""_s;
            self[np_title_secret] = ""_s;
            self[np_passphrase] = ""_s;
            Call(fn::show_debug_message, "console 7"_s);
        }
        Call(fn::psn_load_modules);
        if (Not(global[g::_enablePS5])) {
            Call(fn::psn_init_np_libs, self[title_id], self[np_title_secret], self[np_passphrase]);
        }
        Call(fn::show_debug_message, "console 8"_s);
    }
    if (Eq(global[g::_platform], "SWITCH"_s)) {
        Call(fn::switch_set_performance_config, kSwitchDockedMode, kSwitchDockedConfig);
        Call(fn::switch_set_performance_config, kSwitchHandheldMode, kSwitchHandheldConfig);
        Call(fn::switch_controller_set_handheld_activation_mode, kSwitchHandheldActivation);
        Call(fn::switch_controller_set_default_joycon_assignment, kSwitchJoyconAssignment);
        Call(fn::switch_controller_set_supported_styles, kSwitchSupportedStyles);
        global[g::_handheld_attached] = false;
        global[g::_handheld_clone] = -1;
    }
    if (Eq(global[g::_platform], "XBOX"_s)) {
        global[g::xbox_user_id] = -1;
        self[async_event_id] = -1;
        self[did_show_x] = false;
        self[do_jump_skip] = false;
        self[showing_account_picker] = false;
        self[didsettings] = 0;
        self[temp_pad_index] = -1;
    }
}

KWL_ROUTINE(kwl_GlobalScript_doConsoleInit, 0) {
    global[g::doConsoleInit] = Method(kwl_Script_doConsoleInit);
}
