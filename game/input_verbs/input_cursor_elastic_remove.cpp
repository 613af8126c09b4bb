// input_cursor_elastic_remove: a player's cursor without an elastic pull,
// as a new cursor is.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_elastic_remove(player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_elastic_remove, 1) {
    Val player = arg(0, 0);
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    cursor[elastic_x_] = undefined;
    cursor[elastic_y_] = undefined;
    cursor[elastic_strength_] = 0;
}
