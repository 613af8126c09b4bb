// input_profile_set: a player's current profile.
#include "game/names/Names.h"

// function input_profile_set(profile, player = 0)
KWL_ROUTINE(kwl_Script_input_profile_set, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(profile_set_, arg(0)));
}
