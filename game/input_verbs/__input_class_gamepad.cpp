// __input_class_gamepad: the library's record of one gamepad slot. It is made
// in the frame the library first sees a device in an empty slot and settles
// at once who the device is (ids, description, type, blocklist) and how its
// raw buttons, axes and hats map to the engine's gamepad constants; every
// frame its tick reads the device through that mapping. It is dropped in the
// sixth frame in a row that finds the slot empty.
#include "game/names/Names.h"

namespace {

// The engine's gamepad constants the record's methods name.
constexpr int kFace1 = 32769;
constexpr int kFace2 = 32770;
constexpr int kShoulderLB = 32775;
constexpr int kShoulderRB = 32776;
constexpr int kAxisRH = 32787;
constexpr int kAxisRV = 32788;
// Mapping types.
constexpr int kButton = 0;
constexpr int kAxis = 1;
constexpr int kHat = 2;
// Controls read only once the record is this old (milliseconds): a device
// that has just appeared may report a burst of stale input.
constexpr int kScanDelay = 250;
// Frames a slot may read empty before its record is dropped.
constexpr int kDisconnectionFrames = 5;
// XInput trigger ranges: the partial range, and the full one.
constexpr double kTriggerRangePartial = 0.99609375;

}  // namespace

// discover(): identity, database entry, type, blocklist, mapping, Steam
// Input pairing, lights, A/B swap, rumble and motion, in that order; each
// step reads what the ones before it wrote.
KWL_METHOD(input_gamepad_discover, "discover", 1, "__input_class_gamepad", 0) {
    Val state = Static(global_);
    self[mapping_kw_to_raw] = Struct();
    self[mapping_array] = Call(fn::array_create, 0);
    self[button_count] = Call(fn::gamepad_button_count, self[names::index]);
    self[axis_count] = Call(fn::gamepad_axis_count, self[names::index]);
    self[hat_count] = Call(fn::gamepad_hat_count, self[names::index]);
    Call(input_gamepad_set_vid_pid_);
    Call(input_gamepad_set_description_);
    Call(input_gamepad_find_in_sdl2_database_);
    Call(input_gamepad_set_type_);
    Call(input_gamepad_set_blacklist_);
    Call(input_gamepad_set_mapping_);
    Of(self).Call(virtual_set);
    Of(self).Call(led_set);
    Of(self).Call(swap_ab);
    Of(self).Call(vibration_initialize_);
    self[disconnection_frame_] = undefined;
    if (IsTrue(state[gamepad_motion_support_])) self[motion_] = New(input_class_gamepad_motion_, self[names::index]);
    Call(input_trace_, "Gamepad "_s, self[names::index], " discovered, type = \""_s, self[simple_type], "\" ("_s,
         self[raw_type], ", guessed="_s, self[guessed_type], "), description = \""_s, self[description],
         "\" (vendor="_s, self[vendor], ", product="_s, self[product], ")"_s);
}

// __get_any_pressed(): whether a button was pressed this frame; the sticks
// never count, a trigger only when it is mapped as a button.
KWL_METHOD(input_gamepad_get_any_pressed, "__get_any_pressed", 2, "__input_class_gamepad", 0) {
    Val state = Call(input_global_);
    Val controls = Call(fn::array_create, 0);
    for (Val c = 32769; Le(c, 32772); c += 1) Call(fn::array_push, controls, c);
    for (Val c = 32781; Le(c, 32784); c += 1) Call(fn::array_push, controls, c);
    Call(fn::array_push, controls, 32773);
    Call(fn::array_push, controls, 32774);
    Call(fn::array_push, controls, 32778);
    Call(fn::array_push, controls, 32777);
    Call(fn::array_push, controls, 32779);
    Call(fn::array_push, controls, 32780);
    Call(fn::array_push, controls, state[gp_guide_]);
    Call(fn::array_push, controls, state[gp_misc1_]);
    Call(fn::array_push, controls, state[gp_touchpad_]);
    Call(fn::array_push, controls, state[gp_paddle1_]);
    Call(fn::array_push, controls, state[gp_paddle2_]);
    Call(fn::array_push, controls, state[gp_paddle3_]);
    Call(fn::array_push, controls, state[gp_paddle4_]);
    for (Val i = 0; Lt(i, Call(fn::array_length, controls)); i += 1) {
        if (IsTrue(Of(self).Call(get_pressed, controls[i]))) {
            Return(true);
            return;
        }
    }
    if (Not(Of(self).Call(is_axis, kShoulderLB)) && IsTrue(Of(self).Call(get_pressed, kShoulderLB))) {
        Return(true);
        return;
    }
    Return(Not(Of(self).Call(is_axis, kShoulderRB)) && IsTrue(Of(self).Call(get_pressed, kShoulderRB)));
}

// get_held(constant) and its siblings: the state the last tick left in the
// constant's mapping; false (or 0) when the constant is not mapped.
KWL_METHOD(input_gamepad_get_held, "get_held", 3, "__input_class_gamepad", 1) {
    Val mapping = Call(fn::variable_struct_get, self[mapping_kw_to_raw], arg(0));
    Return(IsUndefined(mapping) ? Val(false) : Val(mapping[held]));
}

KWL_METHOD(input_gamepad_get_pressed, "get_pressed", 4, "__input_class_gamepad", 1) {
    Val mapping = Call(fn::variable_struct_get, self[mapping_kw_to_raw], arg(0));
    Return(IsUndefined(mapping) ? Val(false) : Val(mapping[press]));
}

KWL_METHOD(input_gamepad_get_released, "get_released", 5, "__input_class_gamepad", 1) {
    Val mapping = Call(fn::variable_struct_get, self[mapping_kw_to_raw], arg(0));
    Return(IsUndefined(mapping) ? Val(false) : Val(mapping[release]));
}

KWL_METHOD(input_gamepad_get_value, "get_value", 6, "__input_class_gamepad", 1) {
    Val mapping = Call(fn::variable_struct_get, self[mapping_kw_to_raw], arg(0));
    Return(IsUndefined(mapping) ? Val(0) : Val(mapping[value]));
}

KWL_METHOD(input_gamepad_get_delta, "get_delta", 7, "__input_class_gamepad", 1) {
    Val mapping = Call(fn::variable_struct_get, self[mapping_kw_to_raw], arg(0));
    Return(IsUndefined(mapping) ? Val(0) : Val(mapping[value_delta_]));
}

KWL_METHOD(input_gamepad_is_axis_method, "is_axis", 8, "__input_class_gamepad", 1) {
    Val mapping = Call(fn::variable_struct_get, self[mapping_kw_to_raw], arg(0));
    Return(!IsUndefined(mapping) && Eq(mapping[names::type], kAxis));
}

// __set_custom_mapping(): the library maps the device itself, so the
// runner's own mapping of it goes and raw indices address the device.
KWL_METHOD(input_gamepad_set_custom_mapping, "__set_custom_mapping", 9, "__input_class_gamepad", 0) {
    self[custom_mapping_] = true;
    if (IsTrue(Static(global_)[on_desktop_])) {
        Call(input_trace_, "Gamepad "_s, self[names::index],
             IsTrue(self[blacklisted]) ? Val(" is blacklisted"_s) : Val(" has a custom mapping"_s),
             ", clearing Kilnworks's native mapping string"_s);
        Call(fn::gamepad_remove_mapping, self[names::index]);
    }
}

// set_mapping(kw, raw, type, sdl_name, raw_is_index = true): a new mapping
// record for the constant; it replaces the constant's record for the
// queries, while the old one stays in mapping_array and is still ticked.
KWL_METHOD(input_gamepad_set_mapping_method, "set_mapping", 10, "__input_class_gamepad", 5) {
    Val rawIsIndex = arg(4);
    if (IsUndefined(rawIsIndex)) rawIsIndex = true;
    if (IsTrue(rawIsIndex) && Not(self[custom_mapping_])) Of(self).Call(set_custom_mapping_);
    Val mapping = New(input_class_gamepad_mapping_, arg(0), arg(1), arg(2), arg(3));
    self[mapping_kw_to_raw][Member(Call(fn::string, arg(0)))] = mapping;
    Call(fn::array_push, self[mapping_array], mapping);
    Return(mapping);
}

// set_dpad_and_thumbstick_mapping(): the d-pad on hat 0, the sticks on axes
// 0 to 3.
KWL_METHOD(input_gamepad_set_dpad_and_thumbstick_mapping, "set_dpad_and_thumbstick_mapping", 11, "__input_class_gamepad", 0) {
    Of(self).Call(set_dpad_hat_mapping);
    Of(self).Call(set_thumbstick_axis_mapping);
}

// set_dpad_hat_mapping(): the four d-pad directions on the bits of hat 0.
KWL_METHOD(input_gamepad_set_dpad_hat_mapping, "set_dpad_hat_mapping", 12, "__input_class_gamepad", 0) {
    Of(self).Call(set_mapping, 32781, 0, kHat, "dpup"_s)[hat_mask] = 1;
    Of(self).Call(set_mapping, 32784, 0, kHat, "dpright"_s)[hat_mask] = 2;
    Of(self).Call(set_mapping, 32782, 0, kHat, "dpdown"_s)[hat_mask] = 4;
    Of(self).Call(set_mapping, 32783, 0, kHat, "dpleft"_s)[hat_mask] = 8;
}

// set_thumbstick_axis_mapping(left_only = false)
KWL_METHOD(input_gamepad_set_thumbstick_axis_mapping, "set_thumbstick_axis_mapping", 13, "__input_class_gamepad", 1) {
    Of(self).Call(set_mapping, 32785, 0, kAxis, "leftx"_s);
    Of(self).Call(set_mapping, 32786, 1, kAxis, "lefty"_s);
    if (IsTrue(arg(0, false))) return;
    Of(self).Call(set_mapping, kAxisRH, 2, kAxis, "rightx"_s);
    Of(self).Call(set_mapping, kAxisRV, 3, kAxis, "righty"_s);
}

// tick(connected): false once the slot has read empty for five frames, when
// the record is to be dropped.
KWL_METHOD(input_gamepad_tick, "tick", 14, "__input_class_gamepad", 1) {
    Val state = Static(global_);
    Val device = self[names::index];
    bool connected = IsTrue(arg(0));
    if (connected) {
        self[disconnection_frame_] = undefined;

        // XInput triggers report a narrow range until the driver shows a
        // wider one: the trigger scale follows the widest reading seen.
        if (Lt(self[xinput_trigger_range_], 1)) {
            Val widest = Max(Call(fn::gamepad_axis_value, device, 4106), Call(fn::gamepad_axis_value, device, 4107));
            if (Gt(widest, self[xinput_trigger_range_])) {
                if (Gt(widest, kTriggerRangePartial)) {
                    Call(input_trace_, "Fully extending XInput trigger scale for gamepad "_s, device);
                    self[xinput_trigger_range_] = 1;
                } else {
                    Call(input_trace_, "Partially extending XInput trigger scale for gamepad "_s, device);
                    self[xinput_trigger_range_] = kTriggerRangePartial;
                }
                Call(fn::variable_struct_get, self[mapping_kw_to_raw], kShoulderLB)[scale] = 1 / self[xinput_trigger_range_];
                Call(fn::variable_struct_get, self[mapping_kw_to_raw], kShoulderRB)[scale] = 1 / self[xinput_trigger_range_];
            }
        }

        // A Stadia controller whose triggers show as separate axes gets its
        // right stick and triggers remapped, once.
        if (IsTrue(self[stadia_trigger_test_]) &&
            (Ne(Call(fn::gamepad_axis_value, device, 1), Call(fn::gamepad_axis_value, device, 2)) ||
             Ne(Call(fn::gamepad_axis_value, device, 4), Call(fn::gamepad_axis_value, device, 5)))) {
            Call(input_trace_, "Setting Stadia controller to analogue trigger mapping for gamepad "_s, device);
            self[stadia_trigger_test_] = false;
            Of(self).Call(set_mapping, kAxisRH, 2, Call(fn::int64, kAxis), "rightx"_s);
            Of(self).Call(set_mapping, kAxisRV, 3, Call(fn::int64, kAxis), "righty"_s);
            Of(self).Call(set_mapping, kShoulderRB, 4, Call(fn::int64, kAxis), "righttrigger"_s)[extended_range] = true;
            Of(self).Call(set_mapping, kShoulderLB, 5, Call(fn::int64, kAxis), "lefttrigger"_s)[extended_range] = true;
        }
    } else if (IsUndefined(self[disconnection_frame_])) {
        self[disconnection_frame_] = state[frame_];
    }

    // The mappings read the device without the runner's dead zone; the
    // slot's dead zone is back before anyone else reads it.
    Val deadzone = Call(fn::gamepad_get_axis_deadzone, device);
    if (Ne(deadzone, 0)) Call(fn::gamepad_set_axis_deadzone, device, 0);
    bool active = connected && Gt(self[current_time], self[scan_start_time_]);
    Val mappings = self[mapping_array];
    Val count = Call(fn::array_length, mappings);
    for (Val i = 0; Lt(i, count); i += 1) Of(mappings[i]).Call(tick, device, active);
    if (Ne(deadzone, 0)) Call(fn::gamepad_set_axis_deadzone, device, deadzone);

    if (!connected && Ge(state[frame_] - self[disconnection_frame_], kDisconnectionFrames)) {
        Return(false);
        return;
    }

    // A rumble strength lasts one tick: the motors stop in the first tick
    // without a new one, and while the game has no focus. The strengths go
    // to the pad only when they differ from the last ones sent: the game's
    // own rumble sets the motors directly and stops them when its time runs
    // out, and a stop sent again every tick would cut that rumble to a
    // single frame.
    if (IsTrue(self[vibration_support_])) {
        Val left = 0;
        Val right = 0;
        if (connected && IsTrue(self[vibration_received_this_frame_]) && IsTrue(Call(input_game_has_focus))) {
            left = self[vibration_scale_] * self[vibration_left_];
            right = self[vibration_scale_] * self[vibration_right_];
        }
        if (Ne(left, self[vibration_sent_left_]) || Ne(right, self[vibration_sent_right_])) {
            Call(fn::gamepad_set_vibration, device, left, right);
            self[vibration_sent_left_] = left;
            self[vibration_sent_right_] = right;
        }
        self[vibration_received_this_frame_] = false;
    }
    Return(true);
}

// swap_ab(): exchanges the raw buttons of face 1 and face 2 on controller
// types whose A and B sit the other way round.
KWL_METHOD(input_gamepad_swap_ab, "swap_ab", 15, "__input_class_gamepad", 0) {
    if (Not(Call(input_gamepad_type_swap_ab_, self[simple_type]))) return;
    Val a = Call(fn::variable_struct_get, self[mapping_kw_to_raw], kFace1);
    Val b = Call(fn::variable_struct_get, self[mapping_kw_to_raw], kFace2);
    if (Not(Call(fn::is_struct, a)) || Not(Call(fn::is_struct, b))) return;
    Val raw_a = a[raw];
    Of(self).Call(set_mapping, kFace1, b[raw], Call(fn::int64, kButton), "a"_s);
    Of(self).Call(set_mapping, kFace2, raw_a, Call(fn::int64, kButton), "b"_s);
}

// virtual_set(): pairs an XInput gamepad with its Steam Input handle and
// takes the controller type Steam Input reports for it.
KWL_METHOD(input_gamepad_virtual_set, "virtual_set", 16, "__input_class_gamepad", 0) {
    Val state = Static(global_);
    if (Not(state[using_steamworks_])) return;
    bool xinput = IsTrue(self[names::xinput]);
    self[steam_handle_] = Call(fn::extension_stubfunc_real, self[names::index]);  // SteamInputHandleForGamepad
    if (!xinput || Not(Call(fn::is_numeric, self[steam_handle_])) || Le(self[steam_handle_], 0)) {
        self[steam_handle_] = undefined;
        return;
    }
    self[steam_handle_index_] = Call(fn::extension_stubfunc_real, self[steam_handle_]);  // SteamInputGamepadForHandle
    if (Eq(self[steam_handle_index_], -1)) return;
    Val type = Call(fn::extension_stubfunc_real, self[steam_handle_]);  // SteamInputTypeForHandle
    if (Not(Call(fn::is_numeric, type)) || Lt(type, 0)) return;
    Val name = Call(fn::variable_struct_get, state[steam_type_to_name_], type);
    if (IsUndefined(name)) return;
    Val rawType = Call(fn::variable_struct_get, state[steam_type_to_raw_], type);
    if (IsUndefined(rawType)) return;
    Val simpleType = Call(fn::variable_struct_get, state[simple_type_lookup_], rawType);
    if (IsUndefined(simpleType)) return;
    self[description] = name;
    self[raw_type] = rawType;
    self[simple_type] = simpleType;
}

// led_set(): the player-indicator light pattern of the controller type, for
// a gamepad Steam Input drives.
KWL_METHOD(input_gamepad_led_set, "led_set", 17, "__input_class_gamepad", 0) {
    self[led_pattern_] = undefined;
    if (Not(Call(fn::is_numeric, self[steam_handle_]))) return;
    Val family = "xbox 360"_s;
    Val layout = undefined;
    Val type = self[simple_type];
    if (Eq(type, "ps5"_s)) {
        layout = "horizontal"_s;
        family = "ps5"_s;
    } else if (Eq(type, "switch"_s) || Eq(type, "switch joycon left"_s) || Eq(type, "switch joycon right"_s)) {
        layout = Eq(self[raw_type], "SwitchJoyConPair"_s) ? Val("vertical"_s) : Val("horizontal"_s);
    } else if (Eq(type, "xbox 360"_s)) {
        layout = "radial"_s;
    }
    if (IsUndefined(layout)) return;
    Val pattern = Struct();
    pattern[value] = self[names::index] + 1;
    pattern[names::pattern] = Call(fn::variable_struct_get, Static(global_)[gamepad_led_pattern_dict_], family)[self[names::index]];
    pattern[names::layout] = layout;
    self[led_pattern_] = pattern;
}

// __color_set(colour): the light colour, through Steam Input; undefined
// turns the light back to the system's own.
KWL_METHOD(input_gamepad_color_set, "__color_set", 18, "__input_class_gamepad", 1) {
    if (Not(Static(global_)[using_steamworks_])) return;
    Val colour = arg(0);
    Val flags = 0;
    if (IsUndefined(colour)) {
        colour = 0;
        flags = 1;
    }
    if (IsTrue(Call(fn::is_numeric, self[steam_handle_]))) {
        Call(fn::extension_stubfunc_real, self[steam_handle_], colour, flags);  // SteamInputSetLightColour
    }
}

// __vibration_initialize(): rumble on XInput pads, softer on Joy-Cons.
KWL_METHOD(input_gamepad_vibration_initialize, "__vibration_initialize", 19, "__input_class_gamepad", 0) {
    self[vibration_support_] = IsTrue(Static(global_)[vibration_allowed_]) && IsTrue(self[names::xinput]);
    if (Not(self[vibration_support_])) return;
    self[vibration_scale_] = IsTrue(Call(input_string_contains_, self[raw_type], "JoyCon"_s, "SwitchHandheld"_s)) ? 0.4 : 1;
    Call(fn::gamepad_set_vibration, self[names::index], 0, 0);
    self[vibration_sent_left_] = 0;
    self[vibration_sent_right_] = 0;
}

// __vibration_set(left, right): this frame's motor strengths, sent by the
// next tick.
KWL_METHOD(input_gamepad_vibration_set, "__vibration_set", 20, "__input_class_gamepad", 2) {
    self[vibration_left_] = arg(0);
    self[vibration_right_] = arg(1);
    self[vibration_received_this_frame_] = true;
}

// __trigger_effect_apply(trigger, effect, strength): an adaptive trigger
// effect, through Steam Input; false where it cannot be sent.
KWL_METHOD(input_gamepad_trigger_effect_apply, "__trigger_effect_apply", 21, "__input_class_gamepad", 3) {
    Val state = Static(global_);
    Val trigger = arg(0);
    Val effect = arg(1);
    Val which = 1;
    if (Eq(trigger, kShoulderLB)) {
        which = 0;
    } else if (Ne(trigger, kShoulderRB)) {
        Call(input_error_, "Value "_s, trigger, " not a gamepad trigger"_s);
        Return(false);
        return;
    }
    if (Not(state[using_steamworks_]) || IsTrue(state[on_wine_])) {
        Return(false);
        return;
    }
    Val commands = Call(fn::array_create, 0);
    for (Val i = 0; Lt(i, 2); i += 1) {
        Val entry = Struct();
        entry[mode] = 0;
        entry[command_data] = Struct();
        Call(fn::array_push, commands, entry);
    }
    Val params = effect[params_];
    commands[which][mode] = Call(fn::variable_struct_get, state[steam_trigger_mode_], effect[mode_]);
    commands[which][command_data][Member(Call(fn::string, effect[mode_name_]) + "_param"_s)] = params;
    if (!IsUndefined(Call(fn::variable_struct_get, params, "strength"_s))) {
        params[strength] *= arg(2);
    } else if (!IsUndefined(Call(fn::variable_struct_get, params, "amplitude"_s))) {
        params[amplitude] *= arg(2);
    }
    Val command = Struct();
    command[names::command] = commands;
    command[trigger_mask] = Eq(which, 1) ? 2 : 1;
    if (IsTrue(Call(fn::is_numeric, self[steam_handle_]))) {
        Return(Call(fn::extension_stubfunc_real, self[steam_handle_], command));  // SteamInputSetTriggerEffect
    } else {
        Return(false);
    }
}

// function __input_class_gamepad(index) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_gamepad, 1) {
    if (StaticsFirst()) {
        Static(global_) = Call(input_global_);
        Static(discover) = Unbound(input_gamepad_discover);
        Static(get_any_pressed_) = Unbound(input_gamepad_get_any_pressed);
        Static(get_held) = Unbound(input_gamepad_get_held);
        Static(get_pressed) = Unbound(input_gamepad_get_pressed);
        Static(get_released) = Unbound(input_gamepad_get_released);
        Static(get_value) = Unbound(input_gamepad_get_value);
        Static(get_delta) = Unbound(input_gamepad_get_delta);
        Static(is_axis) = Unbound(input_gamepad_is_axis_method);
        Static(set_custom_mapping_) = Unbound(input_gamepad_set_custom_mapping);
        Static(set_mapping) = Unbound(input_gamepad_set_mapping_method);
        Static(set_dpad_and_thumbstick_mapping) = Unbound(input_gamepad_set_dpad_and_thumbstick_mapping);
        Static(set_dpad_hat_mapping) = Unbound(input_gamepad_set_dpad_hat_mapping);
        Static(set_thumbstick_axis_mapping) = Unbound(input_gamepad_set_thumbstick_axis_mapping);
        Static(tick) = Unbound(input_gamepad_tick);
        Static(swap_ab) = Unbound(input_gamepad_swap_ab);
        Static(virtual_set) = Unbound(input_gamepad_virtual_set);
        Static(led_set) = Unbound(input_gamepad_led_set);
        Static(color_set_) = Unbound(input_gamepad_color_set);
        Static(vibration_initialize_) = Unbound(input_gamepad_vibration_initialize);
        Static(vibration_set_) = Unbound(input_gamepad_vibration_set);
        Static(trigger_effect_apply_) = Unbound(input_gamepad_trigger_effect_apply);
    }
    self[names::index] = arg(0);
    self[description] = Call(fn::gamepad_get_description, arg(0));
    self[guid] = Call(fn::gamepad_get_guid, arg(0));
    self[names::xinput] = undefined;
    self[raw_type] = undefined;
    self[simple_type] = undefined;
    self[sdl2_definition] = undefined;
    self[guessed_type] = false;
    self[blacklisted] = false;
    self[vendor] = undefined;
    self[product] = undefined;
    self[button_count] = undefined;
    self[axis_count] = undefined;
    self[hat_count] = undefined;
    self[mapping_] = Call(fn::gamepad_get_mapping, arg(0));
    self[custom_mapping_] = false;
    self[xinput_trigger_range_] = 1;
    self[stadia_trigger_test_] = false;
    self[steam_handle_index_] = undefined;
    self[steam_handle_] = undefined;
    self[vibration_support_] = false;
    self[vibration_scale_] = 1;
    self[vibration_left_] = 0;
    self[vibration_right_] = 0;
    self[vibration_received_this_frame_] = false;
    self[vibration_sent_left_] = 0;
    self[vibration_sent_right_] = 0;
    self[led_pattern_] = undefined;
    self[motion_] = undefined;
    self[mapping_kw_to_raw] = Struct();
    self[mapping_array] = Call(fn::array_create, 0);
    self[connection_time_] = self[current_time];
    self[scan_start_time_] = self[connection_time_] + kScanDelay;
    self[disconnection_frame_] = undefined;
    Of(self).Call(discover);
}
