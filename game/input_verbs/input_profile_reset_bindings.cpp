// input_profile_reset_bindings: a player's profile back to its configured bindings.
#include "game/names/Names.h"

// function input_profile_reset_bindings(profile, player = 0)
KWL_ROUTINE(kwl_Script_input_profile_reset_bindings, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(profile_reset_bindings_, arg(0)));
}
