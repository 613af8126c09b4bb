// __input_binding_get_label: the display label of an input: the key's name,
// or a fixed lower-case text for mouse, wheel, gamepad and virtual inputs.
#include "game/names/Names.h"

// function __input_binding_get_label(type, value, axis_negative)
KWL_ROUTINE(kwl_Script___input_binding_get_label, 3) {
    Val kind = arg(0);
    Val code = arg(1);
    // Matters only for the stick axis codes 32785 to 32788; a binding that was never given an axis
    // passes undefined here, and no other branch reads it.
    bool negative = IsTrue(arg(2));
    // These kind strings must match, letter for letter, the ones the binding record's setters
    // store in its type; a kind spelled otherwise drops to the last branch.
    if (Eq(kind, "key"_s)) {
        Return(Call(input_key_get_name_, code));
    } else if (Eq(kind, "mouse button"_s)) {
        // The record's setter refuses only 0, so a code outside 1 to 5, such as 6, can still
        // arrive and gets the unknown text.
        if (Eq(code, 1)) {
            Return("mouse button left"_s);
        } else if (Eq(code, 2)) {
            Return("mouse button right"_s);
        } else if (Eq(code, 3)) {
            Return("mouse button middle"_s);
        } else if (Eq(code, 4)) {
            Return("mouse button back"_s);
        } else if (Eq(code, 5)) {
            Return("mouse button forward"_s);
        } else {
            Return("mouse button unknown"_s);
        }
    } else if (Eq(kind, "mouse wheel up"_s)) {
        // The direction is in the kind itself; the code is ignored, since the wheel setters leave
        // the record's old value in place.
        Return("mouse wheel up"_s);
    } else if (Eq(kind, "mouse wheel down"_s)) {
        Return("mouse wheel down"_s);
    } else if (Eq(kind, "gamepad button"_s) || Eq(kind, "gamepad axis"_s)) {
        // The guide, misc, touchpad and paddle codes are read from the library state at each call;
        // importing a saved binding maps its older codes to these same members, so both agree.
        Val state = Call(input_global_);
        Val label = "gamepad input unknown"_s;
        // Buttons and axes share one chain, and the first match wins, with the fixed codes ahead
        // of those from the state. On a vertical axis negative means up: 32786 gives "gamepad
        // thumbstick l up" when negative is true, else "gamepad thumbstick l down".
        if (Eq(code, 32769)) label = "gamepad face south"_s;
        else if (Eq(code, 32770)) label = "gamepad face east"_s;
        else if (Eq(code, 32771)) label = "gamepad face west"_s;
        else if (Eq(code, 32772)) label = "gamepad face north"_s;
        else if (Eq(code, 32773)) label = "gamepad shoulder l"_s;
        else if (Eq(code, 32774)) label = "gamepad shoulder r"_s;
        else if (Eq(code, 32775)) label = "gamepad trigger l"_s;
        else if (Eq(code, 32776)) label = "gamepad trigger r"_s;
        else if (Eq(code, 32777)) label = "gamepad select"_s;
        else if (Eq(code, 32778)) label = "gamepad start"_s;
        else if (Eq(code, 32779)) label = "gamepad thumbstick l click"_s;
        else if (Eq(code, 32780)) label = "gamepad thumbstick r click"_s;
        else if (Eq(code, 32781)) label = "gamepad dpad up"_s;
        else if (Eq(code, 32782)) label = "gamepad dpad down"_s;
        else if (Eq(code, 32783)) label = "gamepad dpad left"_s;
        else if (Eq(code, 32784)) label = "gamepad dpad right"_s;
        else if (Eq(code, 32785)) label = negative ? "gamepad thumbstick l left"_s : "gamepad thumbstick l right"_s;
        else if (Eq(code, 32786)) label = negative ? "gamepad thumbstick l up"_s : "gamepad thumbstick l down"_s;
        else if (Eq(code, 32787)) label = negative ? "gamepad thumbstick r left"_s : "gamepad thumbstick r right"_s;
        else if (Eq(code, 32788)) label = negative ? "gamepad thumbstick r up"_s : "gamepad thumbstick r down"_s;
        else if (Eq(code, state[gp_guide_])) label = "gamepad guide"_s;
        else if (Eq(code, state[gp_misc1_])) label = "gamepad misc 1"_s;
        else if (Eq(code, state[gp_touchpad_])) label = "gamepad touchpad click"_s;
        else if (Eq(code, state[gp_paddle1_])) label = "gamepad paddle 1"_s;
        else if (Eq(code, state[gp_paddle2_])) label = "gamepad paddle 2"_s;
        else if (Eq(code, state[gp_paddle3_])) label = "gamepad paddle 3"_s;
        else if (Eq(code, state[gp_paddle4_])) label = "gamepad paddle 4"_s;
        Return(label);
    } else if (Eq(kind, "virtual button"_s)) {
        Return("virtual button"_s);
    } else {
        // An undefined kind ends here too, so relabelling an empty record without a given label
        // replaces its "empty binding" with this text.
        Return("binding unknown"_s);
    }
}
