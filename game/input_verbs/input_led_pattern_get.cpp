// input_led_pattern_get: the player-indicator light pattern of a gamepad
// (the record's own struct), or the one shared "unknown" pattern.
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_led_pattern_get(index)
KWL_ROUTINE(kwl_Script_input_led_pattern_get, 1) {
    if (!Has(g::input_led_pattern_unknown_)) {
        Val unknown = Struct();
        unknown[value] = 0;
        unknown[pattern] = Call(fn::array_create, 0);
        unknown[layout] = "unknown"_s;
        global[g::input_led_pattern_unknown_] = unknown;
    }
    Val record = InputGamepadRecord(*this, arg(0));
    if (IsUndefined(record) || IsUndefined(record[led_pattern_])) {
        Return(global[g::input_led_pattern_unknown_]);
    } else {
        Return(record[led_pattern_]);
    }
}
