// input_cursor_mouse_enabled_set: whether the mouse may steer a player's
// cursor.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_mouse_enabled_set(state, player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_mouse_enabled_set, 2) {
    Val on = arg(0);
    Val player = arg(1, 0);
    Val slot;
    if (!InputPlayerOf(*this, player, &slot)) return;
    Of(slot).Call(mouse_enabled_set_, on);
}
