// input_player_import: a player's profiles, thresholds and settings from a
// struct or JSON text of its export.
#include "game/names/Names.h"

// function input_player_import(data, player = 0)
KWL_ROUTINE(kwl_Script_input_player_import, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Of(Call(input_global_)[players_][player]).Call(import_, arg(0));
}
