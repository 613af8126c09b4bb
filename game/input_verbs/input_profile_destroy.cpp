// input_profile_destroy: removes a player's custom profile.
#include "game/names/Names.h"

// function input_profile_destroy(profile, player = 0)
KWL_ROUTINE(kwl_Script_input_profile_destroy, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(profile_destroy_, arg(0)));
}
