// input_player_reset: a player's bindings, thresholds and settings back to
// their defaults; its sources and flags stay.
#include "game/names/Names.h"

// function input_player_reset(player = 0)
KWL_ROUTINE(kwl_Script_input_player_reset, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Of(Call(input_global_)[players_][player]).Call(reset_);
}
