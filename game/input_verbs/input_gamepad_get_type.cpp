// input_gamepad_get_type: the simple controller type of a gamepad,
// "unknown" for an empty slot.
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepad_get_type(index)
KWL_ROUTINE(kwl_Script_input_gamepad_get_type, 1) {
    Val record = InputGamepadRecord(*this, arg(0));
    Return(IsUndefined(record) ? Val("unknown"_s) : Val(record[simple_type]));
}
