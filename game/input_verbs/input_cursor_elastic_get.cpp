// input_cursor_elastic_get: a snapshot of a player's cursor's elastic pull:
// its anchor (x, y) and strength.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_elastic_get(player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_elastic_get, 1) {
    Val player = arg(0, 0);
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    Val snapshot = Struct();
    snapshot[names::x] = cursor[elastic_x_];
    snapshot[names::y] = cursor[elastic_y_];
    snapshot[strength] = cursor[elastic_strength_];
    Return(snapshot);
}
