// input_gamepad_value: the value of a control of a gamepad, while game
// input and gamepads are read.
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepad_value(index, constant)
KWL_ROUTINE(kwl_Script_input_gamepad_value, 2) {
    Val state = Call(input_global_);
    if (Not(state[game_input_allowed_]) || Not(state[gamepad_allowed_])) {
        Return(0);
        return;
    }
    Return(Call(input_gamepad_value_internal_, arg(0), arg(1)));
}
