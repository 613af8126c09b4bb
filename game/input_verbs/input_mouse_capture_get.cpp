// input_mouse_capture_get: a snapshot of the mouse capture: whether it is
// requested, its sensitivity and whether the window's placement blocks it.
#include "game/names/Names.h"

// function input_mouse_capture_get()
KWL_ROUTINE(kwl_Script_input_mouse_capture_get, 0) {
    Val state = Call(input_global_);
    Val snapshot = Struct();
    snapshot[capture] = state[mouse_capture_];
    snapshot[sensitivity] = state[mouse_capture_sensitivity_];
    snapshot[blocked] = state[mouse_capture_blocked_];
    Return(snapshot);
}
