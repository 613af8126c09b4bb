// input_gamepad_get_description: the description of a gamepad, "Unknown" for
// an empty slot.
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepad_get_description(index)
KWL_ROUTINE(kwl_Script_input_gamepad_get_description, 1) {
    Val record = InputGamepadRecord(*this, arg(0));
    Return(IsUndefined(record) ? Val("Unknown"_s) : Val(record[description]));
}
