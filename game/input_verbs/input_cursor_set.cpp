// input_cursor_set: places a player's cursor in its own space, at once;
// relative moves it by (x, y). -3 places every player's.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_set(x, y, player = 0, relative = false)
KWL_ROUTINE(kwl_Script_input_cursor_set, 4) {
    Val px = arg(0);
    Val py = arg(1);
    Val player = arg(2, 0);
    Val relative = arg(3, false);
    if (Eq(player, all)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_cursor_set, px, py, p, relative);
        return;
    }
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    Return(Of(cursor).Call(set_, px, py, relative));
}
