// input_profile_export: one profile of a player as a struct or JSON text.
#include "game/names/Names.h"

// function input_profile_export(profile, player = 0, output_string = true, prettify = false)
KWL_ROUTINE(kwl_Script_input_profile_export, 4) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(profile_export_, arg(0), arg(2, true), arg(3, false)));
}
