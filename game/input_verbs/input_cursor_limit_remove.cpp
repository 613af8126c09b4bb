// input_cursor_limit_remove: a player's cursor free of any limit; -3 frees
// every player's.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_limit_remove(player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_limit_remove, 1) {
    Val player = arg(0, 0);
    if (Eq(player, all)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_cursor_limit_remove, p);
        return;
    }
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    const Val limit[8];
    InputCursorLimitWrite(*this, cursor, limit);
}
