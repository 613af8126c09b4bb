// input_mouse_moved: whether mouse input is allowed and the pointer moved
// more than 2 device pixels during the last frame.
#include "game/names/Names.h"

// function input_mouse_moved()
KWL_ROUTINE(kwl_Script_input_mouse_moved, 0) {
    Val state = Call(input_global_);
    Return(IsTrue(state[mouse_allowed_]) && IsTrue(state[pointer_moved_]));
}
