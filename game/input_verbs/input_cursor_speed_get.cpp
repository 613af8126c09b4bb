// input_cursor_speed_get: how far a player's cursor moves per frame at full
// deflection of the aim verbs.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_speed_get(player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_speed_get, 1) {
    Val player = arg(0, 0);
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    Return(cursor[speed_]);
}
