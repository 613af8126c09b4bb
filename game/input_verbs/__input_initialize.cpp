// __input_initialize: brings the input library into a usable state once per
// run. The first call gives every member of the library global state its
// first value, probes the runtime's features, loads the controller files,
// makes the players and sources, finalises the default profiles and starts
// the frame time source whose watchdog keeps the controller object alive.
// Later calls return at once; the once-flag is set before anything else, so
// the library routines called from here see the state as far as it is made.
#include "game/input_verbs/__input_initialize.h"

#include "game/assets/Assets.h"

using game::assets::input_controller_object;

RValue* input_controller_watchdog(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);

KWL_ROUTINE_FRAME(kwl_Script___input_initialize, InputInitialize, 0);

void InputInitialize::Run() {
    if (Has(g::input_initialized_) && IsTrue(global[g::input_initialized_])) {
        if (Has(g::input_watchdog_rearm_) && IsTrue(global[g::input_watchdog_rearm_])) Rearm();
        return;
    }
    global[g::input_initialized_] = true;
    Call(defineDefaultControls, undefined, 1);
    state = Call(input_global_);
    text = Call(fn::date_datetime_string, Call(fn::date_current_datetime));
    text = Call(fn::string_replace_all, text, ":"_s, "-"_s);
    text = Call(fn::string_replace_all, text, " "_s, "___"_s);
    state[debug_log_] = "input___"_s + text + ".txt"_s;
    Call(input_trace_, "Welcome to Zurer by the Zurer team, version "_s, "6.2.5"_s, ", "_s, "2024-05-18"_s);
    if (IsUndefined(self[infinity])) {
        Call(input_error_, "Error!\nKW constant 'infinity' is undefined. Please file a bug with ZumbelGames.\n"_s,
             "Zurer by the Zurer team\n"_s, "2024-05-18"_s);
    }
    Probes();
    state[allow_gamepad_enumerate_] = false;
    StartWatchdog();
    text = Call(fn::parameter_string, 0);
    if (Gt(Call(fn::string_pos, "127.0.0.1"_s, text), 0) || Gt(Call(fn::string_pos, "localhost"_s, text), 0)) {
        Call(fn::show_message, "Due to changes in security policy, some browsers may not permit the use of gamepads when testing locally.\n \nPlease host on a remote web service (such as a web-game host or your own server) if you are encountering problems."_s);
    }
    Members();
    ControllerFiles();
    state[gamepad_led_pattern_dict_] = LedPatterns();
    state[ps_region_swap_] = false;
    KeyboardLocale();
    KeyNames();
    IgnoredKeys();
    Steam();
    Call(fn::device_mouse_dbclick_enable, false);
    state[profile_array_] = undefined;
    state[profile_dict_] = undefined;
    state[default_profile_dict_] = undefined;
    state[verb_to_group_dict_] = Struct();
    state[group_to_verbs_dict_] = Struct();
    state[verb_group_array_] = Call(fn::array_create, 0);
    state[icons_] = Struct();
    Sources();
    Call(input_finalize_default_profiles_);
    Call(input_finalize_verb_groups_);
    Call(input_source_mode_set, Call(fn::int64, 2));
    Call(input_validate_macros_);
    Return(true);
}

// The frame time source that runs the controller watchdog from the next
// time-source pass on, once every frame, without end.
void InputInitialize::StartWatchdog() {
    state[time_source_] = Call(fn::time_source_create, 0, 1, 1, Method(input_controller_watchdog), Call(fn::array_create, 0), -1);
    Call(fn::time_source_start, state[time_source_]);
}

// A game restart ends every time source, the watchdog's among them, and the
// persistent controller with the game, while the library's state and its
// once-flag live on: left alone, no controller would come back and the
// library would never tick again, with all input cleared by the game end.
// So after the controller's game end (__input_restart) the first library
// call that finds the watchdog's source gone starts a new one, and the
// controller is back on the next frame. While the source still exists (the
// game end is still under way) the flag stays; the watchdog clears it when
// it runs. The new source is unbound: the caller's self may not outlive it.
void InputInitialize::Rearm() {
    state = global[g::input_global_struct_];
    if (IsTrue(Call(fn::time_source_exists, state[time_source_]))) return;
    global[g::input_watchdog_rearm_] = false;
    state[time_source_] = Call(fn::time_source_create, 0, 1, 1, Unbound(input_controller_watchdog), Call(fn::array_create, 0), -1);
    Call(fn::time_source_start, state[time_source_]);
}

// Which runtime features exist; a probe that throws leaves its fallback.
void InputInitialize::Probes() {
    state[use_is_instanceof_] = false;
    KWL_TRY {
        state[use_is_instanceof_] = Call(fn::is_instanceof, Call(input_binding_empty), input_class_binding_.id);
    } KWL_CATCH(e) {
        state[use_is_instanceof_] = false;
    }
    if (IsTrue(state[use_is_instanceof_])) {
        Call(input_trace_, "Using is_instanceof() for comparisons"_s);
    } else {
        Call(input_trace_, "is_instanceof() unavailable, using legacy comparisons"_s);
    }
    state[use_gp_extended_] = false;
    KWL_TRY {
        state[use_gp_extended_] = IsTrue(Call(fn::is_numeric, 32799)) && IsTrue(Call(fn::is_numeric, 32800)) &&
                                  IsTrue(Call(fn::is_numeric, 32804)) && IsTrue(Call(fn::is_numeric, 32805)) &&
                                  IsTrue(Call(fn::is_numeric, 32806)) && IsTrue(Call(fn::is_numeric, 32807)) &&
                                  IsTrue(Call(fn::is_numeric, 32808));
    } KWL_CATCH(e) {
        state[use_gp_extended_] = false;
    }
    if (IsTrue(state[use_gp_extended_])) {
        state[gp_guide_] = 32799;
        state[gp_misc1_] = 32800;
        state[gp_touchpad_] = 32808;
        state[gp_paddle1_] = 32804;
        state[gp_paddle2_] = 32805;
        state[gp_paddle3_] = 32806;
        state[gp_paddle4_] = 32807;
        Call(input_trace_, "Using native extended gamepad values"_s);
    } else {
        state[gp_guide_] = 32889;
        state[gp_misc1_] = 32890;
        state[gp_touchpad_] = 32891;
        state[gp_paddle1_] = 32892;
        state[gp_paddle2_] = 32893;
        state[gp_paddle3_] = 32894;
        state[gp_paddle4_] = 32895;
        Call(input_trace_, "Native extended gamepad values unavailable"_s);
    }
    state[use_debug_overlay_status_] = false;
    KWL_TRY {
        state[use_debug_overlay_status_] = Call(fn::is_bool, Call(fn::is_debug_overlay_open));
    } KWL_CATCH(e) {
        state[use_debug_overlay_status_] = false;
    }
    if (IsTrue(state[use_debug_overlay_status_])) {
        Call(input_trace_, "Using debug overlay status to block input"_s);
    } else {
        Call(input_trace_, "Debug overlay status is unavailable"_s);
    }
    // The gamepad tester shows its values through references to struct
    // members.
    state[allow_gamepad_tester_] = false;
    KWL_TRY {
        made = Struct();
        made[a] = 0;
        Call(fn::ref_create, made, "a"_s);
        state[allow_gamepad_tester_] = true;
    } KWL_CATCH(e) {
        state[allow_gamepad_tester_] = false;
    }
    if (IsTrue(state[allow_gamepad_tester_])) {
        Call(input_trace_, "Allowing native gamepad tester"_s);
        Call(input_gamepad_tester_init_);
    } else {
        Call(input_trace_, "Native gamepad tester is unavailable"_s);
    }
}

// Time, focus, pointer, capture, permissions, registries, players and
// gamepad slots.
void InputInitialize::Members() {
    state[frame_] = 0;
    state[current_time_] = self[current_time];
    state[previous_current_time_] = self[current_time];
    state[restart_time_] = -self[infinity];
    state[enumeration_time_] = -self[infinity];
    state[cleared_] = false;
    state[window_focus_] = true;
    state[overlay_focus_] = false;
    state[game_input_allowed_] = true;
    state[toggle_momentary_dict_] = Struct();
    state[toggle_momentary_state_] = false;
    state[cooldown_dict_] = Struct();
    state[cooldown_state_] = false;
    state[tap_presses_] = 0;
    state[tap_releases_] = 0;
    state[tap_click_] = false;
    state[pointer_index_] = 0;
    state[pointer_index_previous_] = 0;
    state[pointer_pressed_] = false;
    state[pointer_released_] = false;
    state[pointer_pressed_index_] = undefined;
    state[pointer_coord_space_] = Call(fn::int64, 0);
    state[pointer_held_time_] = Call(fn::array_create, 11, -1);
    state[pointer_held_buffer_] = Call(fn::array_create, 11, false);
    state[pointer_x_] = Call(fn::array_create, Call(fn::int64, 3), 0);
    state[pointer_y_] = Call(fn::array_create, Call(fn::int64, 3), 0);
    state[pointer_dx_] = Call(fn::array_create, Call(fn::int64, 3), 0);
    state[pointer_dy_] = Call(fn::array_create, Call(fn::int64, 3), 0);
    state[pointer_moved_] = false;
    state[mouse_capture_] = false;
    state[mouse_capture_blocked_] = false;
    state[mouse_capture_sensitivity_] = 1;
    state[mouse_capture_frame_] = 0;
    state[combo_params_] = Struct();
    Call(input_combo_params_reset);
    state[combo_verb_dict_] = Struct();
    state[on_desktop_] = 1;
    state[on_mobile_] = 0;
    state[strict_binding_check_] = false;
    state[any_keyboard_binding_defined_] = false;
    state[any_mouse_binding_defined_] = false;
    state[any_touch_binding_defined_] = false;
    state[any_gamepad_binding_defined_] = false;
    // Devices by platform: desktop keyboard, mouse and gamepads; mobile
    // gamepads only.
    state[gamepad_allowed_] = (IsTrue(state[on_desktop_]) && true) || (IsTrue(state[on_mobile_]) && true);
    state[keyboard_allowed_] = (IsTrue(state[on_desktop_]) && true) || (IsTrue(state[on_mobile_]) && false);
    state[mouse_allowed_] = (IsTrue(state[on_desktop_]) && true) || (IsTrue(state[on_mobile_]) && false);
    state[touch_allowed_] = IsTrue(state[on_mobile_]);
    state[vibration_allowed_] = false;
    if (IsTrue(state[gamepad_allowed_])) state[vibration_allowed_] = 1;
    if (IsTrue(state[mouse_allowed_]) && IsTrue(state[touch_allowed_])) state[touch_allowed_] = false;
    state[window_focus_block_mouse_] = false;
    state[window_focus_frame_] = -self[infinity];
    state[cursor_verbs_valid_] = false;
    state[all_verb_dict_] = Struct();
    state[all_verb_array_] = Call(fn::array_create, 0);
    state[basic_verb_dict_] = Struct();
    state[basic_verb_array_] = Call(fn::array_create, 0);
    state[chord_verb_dict_] = Struct();
    state[chord_verb_array_] = Call(fn::array_create, 0);
    state[combo_verb_array_] = Call(fn::array_create, 0);
    state[key_name_dict_] = Struct();
    state[ignore_key_dict_] = Struct();
    state[ignore_gamepad_types_] = Struct();
    state[virtual_array_] = Call(fn::array_create, 0);
    made = Call(input_virtual_create);
    state[virtual_background_] = Of(made).Call(set_as_background_);
    state[virtual_order_dirty_] = false;
    state[touch_player_] = undefined;
    slots = 12;
    made = Struct();
    made[any_changed] = false;
    made[new_connections] = Call(fn::array_create, 0);
    made[new_disconnections] = Call(fn::array_create, 0);
    made[names::players] = Call(fn::array_create, 2, Call(fn::int64, 0));
    state[players_status_] = made;
    made = Struct();
    made[any_changed] = false;
    made[new_connections] = Call(fn::array_create, 0);
    made[new_disconnections] = Call(fn::array_create, 0);
    made[names::gamepads] = Call(fn::array_create, slots, Call(fn::int64, 0));
    state[gamepads_status_] = made;
    state[default_player_] = New(input_class_player_);
    state[players_] = Call(fn::array_create, 2, undefined);
    for (i = 0; Lt(i, 2); i += 1) {
        made = New(input_class_player_);
        for (auto player : With(made)) {
            state[players_][i] = self.get();
            self[index_] = i;
        }
    }
    state[source_mode_] = undefined;
    state[previous_source_mode_] = Call(fn::int64, 2);
    state[hotswap_callback_] = undefined;
    state[join_player_min_] = 1;
    state[join_player_max_] = 2;
    state[join_leave_verb_] = "cancel"_s;
    state[join_abort_callback_] = undefined;
    state[join_drop_down_] = true;
    state[gamepads_] = Call(fn::array_create, slots, undefined);
    state[gamepad_connections_native_] = Call(fn::array_create, slots, false);
    state[gamepad_connections_internal_] = Call(fn::array_create, slots, false);
    made = Struct();
    made[by_guid] = Struct();
    made[by_vendor_product] = Struct();
    made[by_description] = Struct();
    state[sdl2_database_] = made;
    state[sdl2_look_up_table_] = SdlNameTable();
}

// The controller database, the controller types and the blocklist, each
// read from its file when the game's folder or save area holds it.
void InputInitialize::ControllerFiles() {
    if (IsTrue(state[on_desktop_])) {
        if (IsTrue(Call(file_try_exists, "sdl2.txt"_s))) {
            Call(input_load_sdl2_from_file_, "sdl2.txt"_s);
        } else {
            Call(input_trace_, "Warning! \"sdl2.txt\" not found in Included Files"_s);
        }
        text = Call(fn::environment_get_variable, "SDL_GAMECONTROLLERCONFIG"_s);
        if (Ne(text, ""_s)) {
            Call(input_trace_, "External SDL2 string found"_s);
            KWL_TRY {
                Call(input_load_sdl2_from_string_, text);
            } KWL_CATCH(e) {
                Call(input_trace_loud_, "Error!\n\n%SDL_GAMECONTROLLERCONFIG% could not be parsed.\nYou may see unexpected behaviour when using gamepads.\n\nTo remove this error, clear %SDL_GAMECONTROLLERCONFIG%\n\nInput "_s,
                     "6.2.5"_s, " by the Zurer team "_s, "2024-05-18"_s);
            }
        }
    } else {
        Call(input_trace_, "Skipping loading SDL database"_s);
    }
    Call(input_define_gamepad_types_);
    state[raw_type_dictionary_] = Struct();
    if (IsTrue(Call(file_try_exists, "controllertypes.csv"_s))) {
        Call(input_load_type_csv_, "controllertypes.csv"_s);
    } else {
        Call(input_trace_, "Warning! \"controllertypes.csv\" not found in Included Files"_s);
    }
    state[blacklist_dictionary_] = Struct();
    if (IsTrue(state[on_desktop_])) {
        if (IsTrue(Call(file_try_exists, "controllerblacklist.csv"_s))) {
            Call(input_load_blacklist_csv_, "controllerblacklist.csv"_s);
        } else {
            Call(input_trace_, "Warning! \"controllerblacklist.csv\" not found in Included Files"_s);
        }
    } else {
        Call(input_trace_, "Skipping loading controller blacklist database"_s);
    }
}

// Steam Input is not used here; the Steam Deck and the button-label choice
// come from the environment, else from the video adapter.
void InputInitialize::Steam() {
    state[steam_switch_labels_] = false;
    state[using_steamworks_] = false;
    state[on_steam_deck_] = false;
    state[on_wine_] = false;
    state[steam_handles_] = Call(fn::array_create, 0);
    state[steam_type_to_raw_] = Struct();
    state[steam_type_to_name_] = Struct();
    state[steam_trigger_mode_] = Struct();
    text = Call(fn::environment_get_variable, "SteamDeck"_s);
    if (Ne(text, ""_s)) {
        state[on_steam_deck_] = Eq(text, "1"_s);
    } else {
        made = Call(fn::os_get_info);
        if (IsTrue(Call(fn::ds_exists, made, 1))) {
            text = Call(fn::ds_map_find_value, made, "video_adapter_description"_s);
            if (!IsUndefined(text) && IsTrue(Call(input_string_contains_, text, "AMD Custom GPU 04"_s))) {
                state[on_steam_deck_] = true;
            }
            Call(fn::ds_map_destroy, made);
        }
    }
    text = Call(fn::environment_get_variable, "SDL_GAMECONTROLLER_USE_BUTTON_LABELS"_s);
    if (Ne(text, ""_s)) {
        state[steam_switch_labels_] = Eq(text, "1"_s);
    } else {
        state[steam_switch_labels_] = state[on_steam_deck_];
    }
    state[keyboard_type_] = IsTrue(state[on_mobile_]) ? "virtual"_s : "keyboard"_s;
    if (IsTrue(state[on_steam_deck_]) || IsTrue(state[on_mobile_]) || IsTrue(state[touch_allowed_])) {
        state[pointer_type_] = "touch"_s;
    } else {
        state[pointer_type_] = "mouse"_s;
    }
    state[gamepad_motion_support_] = IsTrue(state[using_steamworks_]);
}

// One source for the keyboard and the mouse together, one for touch, one
// per gamepad slot.
void InputInitialize::Sources() {
    state[source_keyboard_] = New(input_class_source_, Call(fn::int64, 0));
    state[source_mouse_] = state[source_keyboard_];
    state[source_touch_] = New(input_class_source_, Call(fn::int64, 3));
    state[source_gamepad_] = Call(fn::array_create, slots, undefined);
    for (i = 0; Lt(i, slots); i += 1) {
        state[source_gamepad_][i] = New(input_class_source_, Call(fn::int64, 2), i);
    }
}

// The controller watchdog, run every frame by the library's time source:
// the controller object exists, is persistent and stays at its depth.
KWL_ROUTINE_NAMED(input_controller_watchdog, "kwl_Script___input_controller_watchdog@__input_initialize", 0) {
    // Its time source is alive: nothing to start again after a restart.
    global[g::input_watchdog_rearm_] = false;
    if (Not(Call(fn::instance_exists, input_controller_object))) {
        Call(fn::instance_activate_object, input_controller_object);
        if (IsTrue(Call(fn::instance_exists, input_controller_object))) {
            Call(input_trace_, "Warning! input_controller_object has been deactivated. Please ensure that input_controller_object is never deactivated. You may need to use instance_activate_object(input_controller_object)"_s);
        } else {
            if (Has(g::input_controller_created_) && IsTrue(global[g::input_controller_created_])) {
                if (IsTrue(Call(input_restart_get_))) {
                    Call(input_trace_, "Warning! Please consider an alternative method to reset game state: avoid using \"game_restart()\""_s);
                } else {
                    Call(input_trace_, "Warning! input_controller_object has been destroyed. Please ensure that input_controller_object is never destroyed"_s);
                }
            } else {
                global[g::input_controller_created_] = true;
            }
            Call(fn::instance_create_depth, 0, -16001, 16001, input_controller_object);
        }
    }
    if (Not(Of(input_controller_object)[persistent])) {
        Call(input_trace_, "Warning! input_controller_object has been set as non-persistent. Please ensure that input_controller_object is always persistent"_s);
        Of(input_controller_object)[persistent] = true;
    }
    if (Ne(Of(input_controller_object)[depth], 16001)) {
        Call(input_trace_, "Warning! input_controller_object depth has been changed (expected "_s, 16001, ", got "_s,
             Of(input_controller_object)[depth], ")\nPlease ensure that input_controller_object is never manually created and depth is not manually set"_s);
        Of(input_controller_object)[depth] = 16001;
    }
}

// The file's top-level code: the library initialises as the game starts.
KWL_ROUTINE(kwl_GlobalScript___input_initialize, 0) {
    Call(input_initialize_);
}
