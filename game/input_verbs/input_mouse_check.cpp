// input_mouse_check: whether a mouse button (-1 for any) is held, while the
// game reads the mouse. Least form: the pointer is the system mouse.
#include "game/names/Names.h"

// function input_mouse_check(button)
KWL_ROUTINE(kwl_Script_input_mouse_check, 1) {
    Val state = Call(input_global_);
    if (Not(state[mouse_allowed_]) || Not(state[game_input_allowed_]) || IsTrue(state[window_focus_block_mouse_])) {
        Return(false);
        return;
    }
    Return(Call(fn::mouse_check_button, arg(0)));
}
