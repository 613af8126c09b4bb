// input_profile_get_array: the names of a player's profiles.
#include "game/names/Names.h"

// function input_profile_get_array(player = 0)
KWL_ROUTINE(kwl_Script_input_profile_get_array, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(profile_get_array_));
}
