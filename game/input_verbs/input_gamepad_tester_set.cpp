// input_gamepad_tester_set: turns the gamepad tester's view on or off.
#include "game/names/Names.h"

// function input_gamepad_tester_set(state)
KWL_ROUTINE(kwl_Script_input_gamepad_tester_set, 1) {
    Val state = Call(input_global_);
    if (Not(state[allow_gamepad_tester_])) {
        Call(input_error_, "Gamepad tester not available on Kilnworks versions before 2023.8"_s);
        return;
    }
    Val data = state[gamepad_tester_data_];
    // Reduced to a plain boolean so that it can be compared with the stored flag.
    Val on = IsTrue(arg(0));
    // Asking for the current state does nothing, which keeps the view from being built twice or
    // destroyed when it is not there.
    if (Eq(on, data[enabled_])) return;
    if (IsTrue(on)) {
        Call(input_gamepad_tester_build_gui_);
        data[enabled_] = true;
    } else {
        Call(input_gamepad_tester_destroy_gui_);
        data[enabled_] = false;
    }
}
