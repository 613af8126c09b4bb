// input_cursor_inverted_get: whether a player's cursor moves with inverted
// vertical movement, as stored.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_inverted_get(player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_inverted_get, 1) {
    Val player = arg(0, 0);
    Val slot;
    if (!InputPlayerOf(*this, player, &slot)) return;
    Return(slot[cursor_inverted_]);
}
