// input_player_ghost_set: makes a player (every player for -3) a ghost, which
// counts as connected without sources; becoming one drops its sources.
#include "game/names/Names.h"

// function input_player_ghost_set(state, player = 0)
KWL_ROUTINE(kwl_Script_input_player_ghost_set, 2) {
    Val ghost = arg(0);
    Val player = arg(1, 0);
    if (Eq(player, all)) {
        Val p;
        for (p = 0; Lt(p, 2); p += 1) Call(input_player_ghost_set, ghost, p);
        return;
    }
    if (Not(Call(input_player_index_check_, player))) return;
    Val player_struct = Call(input_global_)[players_][player];
    if (Eq(player_struct[ghost_], ghost)) return;
    player_struct[ghost_] = ghost;
    if (IsTrue(ghost)) Call(input_source_clear, player);
}
