// input_cursor_coord_space_get: the coordinate space a player's cursor keeps
// its position in.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_coord_space_get(player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_coord_space_get, 1) {
    Val player = arg(0, 0);
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    Return(cursor[coord_space_]);
}
