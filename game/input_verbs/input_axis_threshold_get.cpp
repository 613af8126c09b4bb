// input_axis_threshold_get: a player's thresholds for an axis, the record the
// player keeps; a first read stores the defaults (sticks and d-pad 0.3 to
// 0.95, triggers 0.02 to 1).
#include "game/names/Names.h"

// function input_axis_threshold_get(axis, player = 0)
KWL_ROUTINE(kwl_Script_input_axis_threshold_get, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(axis_threshold_get_, arg(0)));
}
