// input_cursor_mouse_enabled_get: whether the mouse may steer a player's
// cursor, as stored.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_mouse_enabled_get(player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_mouse_enabled_get, 1) {
    Val player = arg(0, 0);
    Val slot;
    if (!InputPlayerOf(*this, player, &slot)) return;
    Return(slot[mouse_enabled_]);
}
