// input_player_export: a player's profiles, thresholds and settings as a
// struct or as JSON text.
#include "game/names/Names.h"

// function input_player_export(player = 0, output_string = true, prettify = false)
KWL_ROUTINE(kwl_Script_input_player_export, 3) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(export_, arg(1, true), arg(2, false)));
}
