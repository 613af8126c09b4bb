// input_gamepad_tester_get: whether the gamepad tester's view is on.
#include "game/names/Names.h"

// function input_gamepad_tester_get()
KWL_ROUTINE(kwl_Script_input_gamepad_tester_get, 0) {
    Val state = Call(input_global_);
    Return(IsTrue(state[allow_gamepad_tester_]) && IsTrue(state[gamepad_tester_data_][enabled_]));
}
