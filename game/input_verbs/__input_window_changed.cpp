// __input_window_changed: whether the window's fullscreen state, position or
// size differs from what the previous call saw.
#include "game/names/Names.h"

// function __input_window_changed()
KWL_ROUTINE(kwl_Script___input_window_changed, 0) {
    Val now = Call(fn::array_create, 5, 0);
    now[0] = Call(fn::window_get_fullscreen);
    now[1] = Call(fn::window_get_x);
    now[2] = Call(fn::window_get_y);
    now[3] = Call(fn::window_get_width);
    now[4] = Call(fn::window_get_height);
    Val changed = false;
    if (Has(g::input_window_last_)) {
        for (Val i = 0; Lt(i, 5); i += 1) {
            if (Ne(global[g::input_window_last_][i], now[i])) changed = true;
        }
    }
    global[g::input_window_last_] = now;
    Return(changed);
}
