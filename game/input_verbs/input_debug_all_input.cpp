// input_debug_all_input: the bindings of every key, mouse button, wheel step
// and gamepad input active now on the given sources (the keyboard and every
// gamepad by default), less the ignored inputs and, with an allow list, only
// those it names. Keys in ascending code order, then mouse buttons 1, 3, 2,
// 4, 5, the wheel, then gamepad inputs, source by source.
#include "game/input_verbs/input_debug_all_input.h"


// Collects a binding for what is pressed or deflected at the moment of the call and returns the
// lot as one array. Run fills the frame's shared fields state, result, ignore and allow, then
// ScanAll checks the source list entry by entry and Scan picks the device scanners for it. The
// scanners ask Passes about a candidate and push onto result, so the order of the source list
// shapes the order of the output. Those fields must be set before ScanAll runs; player stays
// undefined here, which selects the fixed thresholds in ScanGamepad.
KWL_ROUTINE_FRAME(kwl_Script_input_debug_all_input, InputDebugAllInput, 3);

// function input_debug_all_input(ignore_array, allow_array, source_filter)
void InputDebugAllInput::Run() {
    state = Call(input_global_);
    result = Call(fn::array_create, 0);
    ignore = FilterStruct(arg(0));
    allow = FilterStruct(arg(1));
    Val filter = arg(2);
    if (IsUndefined(filter)) {
        filter = Call(fn::array_create, 0);
        Call(fn::array_push, filter, state[source_keyboard_]);
        // Gamepad slots without a record can stay in the list: input_gamepad_is_axis and
        // input_gamepad_check both give false for them, so they add nothing.
        for (Val i = 0; Lt(i, Call(fn::array_length, state[source_gamepad_])); i += 1) {
            Call(fn::array_push, filter, state[source_gamepad_][i]);
        }
    }
    // A lone source not wrapped in an array gets the empty result, not an error.
    if (Not(Call(fn::is_array, filter)) || Eq(Call(fn::array_length, filter), 0)) {
        Return(result);
        return;
    }
    ScanAll(filter);
    Return(result);
}

// A list's inputs as the members of a struct; a one-letter text names a key
// by its character.
Val InputDebugScan::FilterStruct(const In& given) {
    Val list = Val(given.ptr());
    // Undefined means no filter at all, whereas an empty list becomes an empty struct: as allow
    // that blocks everything, as ignore nothing.
    if (IsUndefined(list)) return Val();
    if (Not(Call(fn::is_array, list))) {
        Val one = Call(fn::array_create, 1, list);
        list = one;
    }
    Val out = Struct();
    Val input;
    for (Val i = 0; Lt(i, Call(fn::array_length, list)); i += 1) {
        input = list[i];
        // The scans work on key codes, so "A" becomes 65 and is stored as member "65", the same
        // text Passes builds from the code; the two wheel names are looked up as text and stay as
        // they are.
        if (IsTrue(Call(fn::is_string, input)) && Ne(input, "mouse wheel up"_s) && Ne(input, "mouse wheel down"_s)) {
            input = Call(fn::ord, input);
        }
        out[Member(Call(fn::string, input))] = true;
    }
    return out;
}

bool InputDebugScan::Passes(const In& input) {
    Val name = Call(fn::string, input.ptr());
    // Ignore is tested first, so an input on both lists is rejected.
    if (IsTrue(Call(fn::is_struct, ignore)) && IsTrue(Call(fn::variable_struct_exists, ignore, name))) return false;
    if (IsTrue(Call(fn::is_struct, allow)) && Not(Call(fn::variable_struct_exists, allow, name))) return false;
    return true;
}

void InputDebugScan::ScanAll(const In& given) {
    Val filter = Val(given.ptr());
    Val entry;
    bool isSource;
    for (Val i = 0; Lt(i, Call(fn::array_length, filter)); i += 1) {
        entry = filter[i];
        if (IsTrue(state[use_is_instanceof_])) {
            isSource = IsTrue(Call(fn::is_instanceof, entry, input_class_source_.id));
        } else {
            isSource = Eq(Call(fn::instanceof, entry), "__input_class_source"_s);
        }
        if (!isSource) {
            Call(input_error_, "Value in filter array is not a source (index "_s, i, ", "_s, entry, ")"_s);
            // Leaving here drops the remaining entries too; bindings from earlier entries stay in
            // result.
            return;
        }
        Scan(entry);
    }
}

void InputDebugScan::Scan(const In& given) {
    Val source = Val(given.ptr());
    // The three tests are independent, so a source equal to both the keyboard and the mouse source
    // gets both scans.
    if (Eq(source, state[source_keyboard_]) && IsTrue(state[any_keyboard_binding_defined_])) ScanKeyboard();
    if (Eq(source, state[source_mouse_])) ScanMouse();
    if (Eq(source[source_], 2) && IsTrue(state[any_gamepad_binding_defined_])) ScanGamepad(source);
}

// Codes 8 to 255 in order, then the held key when its code is above 256.
void InputDebugScan::ScanKeyboard() {
    Val key = 8;
    Val candidate;
    for (Val step = 0; Lt(step, 249); step += 1) {
        candidate = key;
        // The last step brings key to 8 + 248 = 256, which stands in for the key reported by
        // input_keyboard_key_; a code of 256 or below ends the scan, since 8 to 255 were already
        // checked.
        if (Eq(key, 256)) {
            candidate = Call(input_keyboard_key_);
            if (Le(candidate, 256)) return;
        }
        if (IsTrue(Call(fn::keyboard_check, candidate)) && Ge(candidate, 8) && Le(candidate, 57343) &&
            Not(Call(input_key_is_ignored_, candidate)) && Passes(candidate)) {
            Call(fn::array_push, result, Of(New(input_class_binding_)).Call(set_key_, candidate, true));
        }
        key += 1;
    }
}

void InputDebugScan::ScanMouse() {
    // This gate covers the buttons; the wheel checks further down run outside it.
    bool allowed = IsTrue(state[mouse_allowed_]) && Not(state[window_focus_block_mouse_]);
    if (!IsUndefined(player)) allowed = allowed && IsTrue(state[game_input_allowed_]);
    if (allowed) {
        Val buttons = Call(fn::string_split, "1 3 2 4 5"_s, " "_s);
        Val button;
        for (Val i = 0; Lt(i, 5); i += 1) {
            button = Call(fn::real, buttons[i]);
            if (Passes(button) && IsTrue(Call(fn::mouse_check_button, button))) {
                Call(fn::array_push, result, Call(input_binding_mouse_button, button));
            }
        }
    }
    if (IsTrue(Call(fn::mouse_wheel_up)) && Passes("mouse wheel up"_s)) {
        Call(fn::array_push, result, Call(input_binding_mouse_wheel_up));
    }
    if (IsTrue(Call(fn::mouse_wheel_down)) && Passes("mouse wheel down"_s)) {
        Call(fn::array_push, result, Call(input_binding_mouse_wheel_down));
    }
}

// The 27 gamepad constants in check-list order: axes past their threshold,
// buttons held.
void InputDebugScan::ScanGamepad(const In& given) {
    Val source = Val(given.ptr());
    Val gamepad = source[gamepad_];
    Val checks = Call(fn::string_split, "32769 32770 32771 32772 32781 32782 32783 32784 32773 32774 32775 32776 32778 32777 32779 32780 32785 32786 32787 32788"_s, " "_s);
    Val c;
    Val v;
    Val threshold;
    Val binding;
    for (Val i = 0; Lt(i, Call(fn::array_length, checks)); i += 1) checks[i] = Call(fn::real, checks[i]);
    Call(fn::array_push, checks, state[gp_paddle1_]);
    Call(fn::array_push, checks, state[gp_paddle2_]);
    Call(fn::array_push, checks, state[gp_paddle3_]);
    Call(fn::array_push, checks, state[gp_paddle4_]);
    Call(fn::array_push, checks, state[gp_guide_]);
    Call(fn::array_push, checks, state[gp_touchpad_]);
    Call(fn::array_push, checks, state[gp_misc1_]);
    for (Val i = 0; Lt(i, Call(fn::array_length, checks)); i += 1) {
        c = checks[i];
        // The variable outlives the pass, so without this reset an idle control would push the
        // previous control's binding again.
        binding = undefined;
        if (IsTrue(Call(input_gamepad_is_axis, gamepad, c))) {
            v = Call(input_gamepad_value, gamepad, c);
            if (IsUndefined(player)) {
                threshold = IsTrue(Call(input_axis_is_directional_, c)) ? Val(0.3) : Val(0.02);
            } else {
                threshold = Call(input_axis_threshold_get, c, player)[mini];
            }
            // The comparison is strict and the sign is passed on to the binding: with threshold
            // 0.3, a value of -0.5 gives a binding flagged negative, while -0.2 gives none. With
            // game input or gamepads switched off, input_gamepad_value yields 0.
            if (Gt(Abs(v), threshold) && Passes(c)) binding = Call(input_binding_gamepad_axis, c, Lt(v, 0));
        } else if (IsTrue(Call(input_gamepad_check, gamepad, c)) && Passes(c)) {
            binding = Call(input_binding_gamepad_button, c);
        }
        if (IsUndefined(binding)) continue;
        if (Eq(state[source_mode_], 4)) Of(binding).Call(gamepad_set_, gamepad);
        Call(fn::array_push, result, binding);
    }
}
