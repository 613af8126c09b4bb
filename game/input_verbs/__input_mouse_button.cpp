// __input_mouse_button: the mouse button the library sees held, 0 while the
// mouse is not read.
#include "game/names/Names.h"

// function __input_mouse_button()
KWL_ROUTINE(kwl_Script___input_mouse_button, 0) {
    Val state = Call(input_global_);
    if (Not(state[mouse_allowed_]) || Not(state[game_input_allowed_]) || IsTrue(state[window_focus_block_mouse_])) {
        Return(0);
        return;
    }
    Return(self[mouse_button]);
}
