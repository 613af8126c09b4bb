// __input_player_index_check: raises the library's error for a player index
// outside 0 .. INPUT_MAX_PLAYERS - 1; true when the index is good.
#include "game/names/Names.h"

// function __input_player_index_check(player)
KWL_ROUTINE(kwl_Script___input_player_index_check, 1) {
    Val player = arg(0);
    if (Lt(player, 0)) {
        Call(input_error_, "Invalid player index provided ("_s, player, ")"_s);
        Return(false);
        return;
    }
    if (Ge(player, 2)) {
        Call(input_error_, "Player index too large ("_s, player, " must be less than "_s, 2,
             ")\nIncrease INPUT_MAX_PLAYERS to support more players"_s);
        Return(false);
        return;
    }
    Return(true);
}
