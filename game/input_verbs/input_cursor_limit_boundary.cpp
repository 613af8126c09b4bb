// input_cursor_limit_boundary: keeps a player's cursor a margin (0 by
// default) inside the visible area of its space, from now on and at once;
// any other limit goes. -3 limits every player's.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_limit_boundary(margin = 0, player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_limit_boundary, 2) {
    Val margin = arg(0, 0);
    Val player = arg(1, 0);
    if (Eq(player, all)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_cursor_limit_boundary, margin, p);
        return;
    }
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    const Val limit[8] = {undefined, undefined, undefined, undefined, undefined, undefined, undefined, margin};
    InputCursorLimitWrite(*this, cursor, limit);
}
