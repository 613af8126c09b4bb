// input_source_clear: a player (or every player, for -3) reads no source.
#include "game/names/Names.h"

// function input_source_clear(player = 0)
KWL_ROUTINE(kwl_Script_input_source_clear, 1) {
    Val player = arg(0, 0);
    Val state = Call(input_global_);
    if (Eq(player, all)) {
        Val p;
        for (p = 0; Lt(p, 2); p += 1) Of(state[players_][p]).Call(sources_clear_);
        return;
    }
    if (Not(Call(input_player_index_check_, player))) return;
    Of(state[players_][player]).Call(sources_clear_);
}
