// input_gamepad_is_any_connected: whether any gamepad slot counts connected.
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepad_is_any_connected()
KWL_ROUTINE(kwl_Script_input_gamepad_is_any_connected, 0) {
    Val count = Call(fn::array_length, Call(input_global_)[gamepads_]);
    for (Val i = 0; Lt(i, count); i += 1) {
        if (IsTrue(Call(input_gamepad_is_connected, i))) {
            Return(true);
            return;
        }
    }
    Return(false);
}
