// input_gamepad_check: whether a control of a gamepad is held, while game
// input and gamepads are read.
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepad_check(index, constant)
KWL_ROUTINE(kwl_Script_input_gamepad_check, 2) {
    Val state = Call(input_global_);
    if (Not(state[game_input_allowed_]) || Not(state[gamepad_allowed_])) {
        Return(false);
        return;
    }
    Val record = InputGamepadRecord(*this, arg(0));
    Return(IsUndefined(record) ? Val(false) : Of(record).Call(get_held, arg(1)));
}
