// input_gamepad_check: whether an input is held on a gamepad, while game
// input and gamepads are read.
#include "game/names/Names.h"

// function input_gamepad_check(gamepad, constant)
KWL_ROUTINE(kwl_Script_input_gamepad_check, 2) {
    Val state = Call(input_global_);
    Val gamepad = arg(0);
    if (Not(state[game_input_allowed_]) || Not(state[gamepad_allowed_]) || IsUndefined(gamepad) || Lt(gamepad, 0) ||
        Not(Call(fn::is_struct, state[gamepads_][gamepad]))) {
        Return(false);
        return;
    }
    Return(Call(fn::gamepad_button_check, gamepad, arg(1)));
}
