// input_cursor_limit_aabb: keeps a player's cursor inside a box (in the
// cursor's space), from now on and at once; any other limit goes. -3
// limits every player's.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_limit_aabb(left, top, right, bottom, player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_limit_aabb, 5) {
    Val left = arg(0);
    Val top = arg(1);
    Val right = arg(2);
    Val bottom = arg(3);
    Val player = arg(4, 0);
    if (Eq(player, all)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_cursor_limit_aabb, left, top, right, bottom, p);
        return;
    }
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    const Val limit[8] = {left, top, right, bottom, undefined, undefined, undefined, undefined};
    InputCursorLimitWrite(*this, cursor, limit);
}
