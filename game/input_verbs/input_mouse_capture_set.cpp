// input_mouse_capture_set: turns mouse capture (relative mouse) on or off
// with a sensitivity. Least form: the state is recorded; the cursor and the
// window are left to the cursor library.
#include "game/names/Names.h"

// function input_mouse_capture_set(state, sensitivity = 1)
KWL_ROUTINE(kwl_Script_input_mouse_capture_set, 2) {
    Val state = Call(input_global_);
    if (Not(state[on_desktop_])) return;
    state[mouse_capture_] = IsTrue(arg(0));
    state[mouse_capture_sensitivity_] = arg(1, 1);
    state[mouse_capture_frame_] = state[frame_];
    state[mouse_capture_blocked_] = false;
}
