// input_gamepad_value: the current value of an input on a gamepad, while
// game input and gamepads are read.
#include "game/names/Names.h"

// function input_gamepad_value(gamepad, constant)
KWL_ROUTINE(kwl_Script_input_gamepad_value, 2) {
    Val state = Call(input_global_);
    if (Not(state[game_input_allowed_]) || Not(state[gamepad_allowed_])) {
        Return(0);
        return;
    }
    if (Ge(arg(1), 32785) && Le(arg(1), 32788)) {
        Return(Call(fn::gamepad_axis_value, arg(0), arg(1)));
    } else {
        Return(Call(fn::gamepad_button_value, arg(0), arg(1)));
    }
}
