// input_axis_threshold_set: a player's thresholds for an axis, changed in the
// record the player keeps, so earlier readers see the new pair.
#include "game/names/Names.h"

// function input_axis_threshold_set(axis, min, max, player = 0)
KWL_ROUTINE(kwl_Script_input_axis_threshold_set, 4) {
    Val player = arg(3, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(axis_threshold_set_, arg(0), arg(1), arg(2)));
}
