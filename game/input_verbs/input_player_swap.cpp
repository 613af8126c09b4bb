// input_player_swap: two player slots trade their records, with everything
// each holds; every record keeps the index of the slot it is in.
#include "game/names/Names.h"

// function input_player_swap(player_a, player_b)
KWL_ROUTINE(kwl_Script_input_player_swap, 2) {
    Val a = arg(0);
    Val b = arg(1);
    if (Not(Call(input_player_index_check_, a, "Invalid player index A provided ("_s, "Player index A too large ("_s))) return;
    if (Not(Call(input_player_index_check_, b, "Invalid player index B provided ("_s, "Player index B too large ("_s))) return;
    Val players = Call(input_global_)[players_];
    Val record_a = players[a];
    Val record_b = players[b];
    record_a[index_] = b;
    record_b[index_] = a;
    Call(input_global_)[players_][a] = record_b;
    Call(input_global_)[players_][b] = record_a;
}
