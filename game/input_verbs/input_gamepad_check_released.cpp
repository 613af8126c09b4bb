// input_gamepad_check_released: whether a control of a gamepad was released this
// frame, while game input and gamepads are read and input is not cleared.
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepad_check_released(index, constant)
KWL_ROUTINE(kwl_Script_input_gamepad_check_released, 2) {
    Val state = Call(input_global_);
    if (Not(state[game_input_allowed_]) || Not(state[gamepad_allowed_]) || IsTrue(state[cleared_])) {
        Return(false);
        return;
    }
    Val record = InputGamepadRecord(*this, arg(0));
    Return(IsUndefined(record) ? Val(false) : Of(record).Call(get_released, arg(1)));
}
