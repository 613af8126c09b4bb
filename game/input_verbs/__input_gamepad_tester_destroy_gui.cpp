// __input_gamepad_tester_destroy_gui: removes the gamepad tester's view.
#include "game/names/Names.h"

// function __input_gamepad_tester_destroy_gui()
KWL_ROUTINE(kwl_Script___input_gamepad_tester_destroy_gui, 0) {
    Val data = Call(input_global_)[gamepad_tester_data_];
    if (IsUndefined(data[view_pointer_])) return;
    Call(fn::dbg_view_delete, data[view_pointer_]);
    data[view_pointer_] = undefined;
}
