// __input_gamepad_tester_init: the gamepad tester's data, off.
#include "game/names/Names.h"

// function __input_gamepad_tester_init()
KWL_ROUTINE(kwl_Script___input_gamepad_tester_init, 0) {
    Val data = Struct();
    data[enabled_] = false;
    data[block_input_] = false;
    Call(input_global_)[gamepad_tester_data_] = data;
}
