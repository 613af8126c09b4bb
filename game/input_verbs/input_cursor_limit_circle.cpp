// input_cursor_limit_circle: keeps a player's cursor within a radius of a
// centre (in the cursor's space), from now on and at once; any other limit
// goes. -3 limits every player's.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_limit_circle(x, y, radius, player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_limit_circle, 4) {
    Val cx = arg(0);
    Val cy = arg(1);
    Val radius = arg(2);
    Val player = arg(3, 0);
    if (Eq(player, all)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_cursor_limit_circle, cx, cy, radius, p);
        return;
    }
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    const Val limit[8] = {undefined, undefined, undefined, undefined, cx, cy, radius, undefined};
    InputCursorLimitWrite(*this, cursor, limit);
}
