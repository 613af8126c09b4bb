// input_profile_auto: a player takes the profile its sources call for.
#include "game/names/Names.h"

// function input_profile_auto(player = 0)
KWL_ROUTINE(kwl_Script_input_profile_auto, 1) {
    Val player = arg(0, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(profile_set_auto_));
}
