// __input_class_gamepad_mapping: one mapped control of a gamepad. It ties an
// engine gamepad constant to the raw button, axis or hat (or pair of them)
// that produces it, says how the raw reading is transformed, and keeps the
// control's state of this frame: value, held, pressed, released and the
// change of value since the last frame.
//
// Types: 0 button, 1 axis, 2 hat, 3 hat pair, 4 button pair, 5 split axis;
// any other type reads 0. A control is held while |value| > 0.2.
#include "game/names/Names.h"

// tick(device, process): reads the control, or puts it at rest without an
// event when process is false.
KWL_METHOD(input_gamepad_mapping_tick, "tick", 1, "__input_class_gamepad_mapping", 2) {
    Val device = arg(0);
    self[held_previous] = self[held];
    if (!IsUndefined(self[value_previous_])) self[value_previous_] = self[value];
    self[value] = 0;
    self[held] = false;
    self[press] = false;
    self[release] = false;
    if (Not(arg(1))) return;

    // Input is read while the game may read it, or while the gamepad tester
    // shows it in the open debug overlay.
    Val state = Static(global_);
    if (IsTrue(state[game_input_allowed_]) ||
        (IsTrue(state[allow_gamepad_tester_]) && IsTrue(state[gamepad_tester_data_][enabled_]) &&
         IsTrue(Call(fn::is_debug_overlay_open)))) {
        Val type = self[names::type];
        Val v = 0;
        if (Eq(type, 0)) {
            v = Call(fn::gamepad_button_check, device, self[raw]);
        } else if (Eq(type, 1)) {
            v = Call(fn::gamepad_axis_value, device, self[raw]);
        } else if (Eq(type, 2)) {
            v = (ToInt(Call(fn::gamepad_hat_value, device, self[raw])) & ToInt(self[hat_mask])) > 0;
        } else if (Eq(type, 3)) {
            v = ((ToInt(Call(fn::gamepad_hat_value, device, self[raw_positive])) & ToInt(self[hat_mask_positive])) > 0 ? 1 : 0) -
                ((ToInt(Call(fn::gamepad_hat_value, device, self[raw_negative])) & ToInt(self[hat_mask_negative])) > 0 ? 1 : 0);
        } else if (Eq(type, 4)) {
            v = Call(fn::gamepad_button_check, device, self[raw_positive]) - Call(fn::gamepad_button_check, device, self[raw_negative]);
        } else if (Eq(type, 5)) {
            Val positive = Call(fn::gamepad_axis_value, device, self[raw_positive]);
            Val negative = Call(fn::gamepad_axis_value, device, self[raw_negative]);
            if (IsTrue(self[positive_clamp_negative])) positive = Clamp(positive, -1, 0);
            if (IsTrue(self[positive_clamp_positive])) positive = Clamp(positive, 0, 1);
            if (IsTrue(self[negative_clamp_negative])) negative = Clamp(negative, -1, 0);
            if (IsTrue(self[negative_clamp_positive])) negative = Clamp(negative, 0, 1);
            v = positive - negative;
        }

        if (IsTrue(self[limited_range])) v = 2 * v - 1;
        if (IsTrue(self[extended_range])) v = 0.5 + 0.5 * v;
        if (IsTrue(self[names::reverse])) v = -v;
        if (IsTrue(self[clamp_negative])) v = Clamp(v, -1, 0);
        if (IsTrue(self[clamp_positive])) v = Clamp(v, 0, 1);
        if (IsTrue(self[invert])) v = 1 - v;
        v = Clamp(ToReal(self[scale]) * ToReal(v), -1, 1);
        self[value] = v;

        if (IsUndefined(self[value_previous_])) self[value_previous_] = v;
        self[value_delta_] = v - self[value_previous_];
        self[held] = Gt(Abs(v), 0.2);
    }

    if (Ne(self[held_previous], self[held])) {
        if (IsTrue(self[held])) {
            self[press] = true;
        } else {
            self[release] = true;
        }
    }
}

// function __input_class_gamepad_mapping(kw, raw, type, sdl_name) constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_gamepad_mapping, 4) {
    if (StaticsFirst()) {
        Static(global_) = Call(input_global_);
        Static(tick) = Unbound(input_gamepad_mapping_tick);
    }
    self[kw] = arg(0);
    self[raw] = arg(1);
    self[names::type] = arg(2);
    self[sdl_name] = arg(3);
    self[invert] = false;
    self[clamp_negative] = false;
    self[clamp_positive] = false;
    self[names::reverse] = false;
    self[limited_range] = false;
    self[extended_range] = false;
    self[hat_mask] = undefined;
    self[scale] = 1;
    self[raw_negative] = undefined;
    self[raw_positive] = undefined;
    self[hat_mask_negative] = undefined;
    self[hat_mask_positive] = undefined;
    self[positive_clamp_negative] = false;
    self[positive_clamp_positive] = false;
    self[negative_clamp_negative] = false;
    self[negative_clamp_positive] = false;
    self[held_previous] = false;
    self[value] = 0;
    self[held] = false;
    self[press] = false;
    self[release] = false;
    self[value_previous_] = undefined;
    self[value_delta_] = 0;
}
