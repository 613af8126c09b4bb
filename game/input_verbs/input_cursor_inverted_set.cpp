// input_cursor_inverted_set: whether a player's cursor moves with inverted
// vertical movement; -3 sets every player's.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_inverted_set(state, player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_inverted_set, 2) {
    Val on = arg(0);
    Val player = arg(1, 0);
    if (Eq(player, all)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_cursor_inverted_set, on, p);
        return;
    }
    Val slot;
    if (!InputPlayerOf(*this, player, &slot)) return;
    slot[cursor_inverted_] = on;
}
