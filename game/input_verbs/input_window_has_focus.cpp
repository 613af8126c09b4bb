// input_window_has_focus: the window has focus and the runner is not paused.
// Kept for older game code; input_game_has_focus is the one to use.
#include "game/names/Names.h"

// function input_window_has_focus()
KWL_ROUTINE(kwl_Script_input_window_has_focus, 0) {
    if (!Has(g::input_window_focus_warned_)) {
        global[g::input_window_focus_warned_] = true;
        Call(input_trace_, "Warning! input_window_has_focus() has been deprecated. Please use input_game_has_focus()"_s);
    }
    Val state = Call(input_global_);
    Return(IsTrue(state[window_focus_]) && Not(Call(fn::os_is_paused)));
}
