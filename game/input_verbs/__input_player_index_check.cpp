// __input_player_index_check: raises the library's error for a player index
// outside 0 .. INPUT_MAX_PLAYERS - 1; true when the index is good. The
// optional prefixes name which of two indices a routine refused ("source ",
// "A " and so on: the invalid and the too-large texts differ in where they
// put it).
#include "game/names/Names.h"

// function __input_player_index_check(player, invalid_text = "Invalid player index provided (", large_text = "Player index too large (")
KWL_ROUTINE(kwl_Script___input_player_index_check, 3) {
    Val player = arg(0);
    Val invalid_text = arg(1, "Invalid player index provided ("_s);
    Val large_text = arg(2, "Player index too large ("_s);
    if (Lt(player, 0)) {
        Call(input_error_, invalid_text, player, ")"_s);
        Return(false);
        return;
    }
    if (Ge(player, 2)) {
        Call(input_error_, large_text, player, " must be less than "_s, 2,
             ")\nIncrease INPUT_MAX_PLAYERS to support more players"_s);
        Return(false);
        return;
    }
    Return(true);
}
