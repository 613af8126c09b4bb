// input_profile_create: a new profile for a player, every binding empty.
#include "game/names/Names.h"

// function input_profile_create(profile, player = 0)
KWL_ROUTINE(kwl_Script_input_profile_create, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(profile_create_, arg(0)));
}
