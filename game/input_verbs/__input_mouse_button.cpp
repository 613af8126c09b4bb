// __input_mouse_button: the mouse button the library sees held now, 0 while
// the mouse is not read. A touch pointer reports only its press, as the
// left button; a tap may count as a left click.
#include "game/names/Names.h"

// function __input_mouse_button()
KWL_ROUTINE(kwl_Script___input_mouse_button, 0) {
    Val state = Call(input_global_);
    if (Not(state[mouse_allowed_]) || Not(state[game_input_allowed_]) || IsTrue(state[window_focus_block_mouse_])) {
        Return(0);
        return;
    }
    if (Gt(state[pointer_index_], 0)) {
        Return(IsTrue(Call(fn::device_mouse_check_button, state[pointer_index_], 1)) ? 1 : 0);
        return;
    }
    if (Eq(self[mouse_button], 0)) {
        Return(IsTrue(state[tap_click_]) ? 1 : 0);
        return;
    }
    Return(self[mouse_button]);
}
