// input_profile_import: one profile of a player from a struct or JSON text of its
// export; the profile is made when missing.
#include "game/names/Names.h"

// function input_profile_import(data, profile, player = 0)
KWL_ROUTINE(kwl_Script_input_profile_import, 3) {
    Val player = arg(2, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(Call(input_global_)[players_][player]).Call(profile_import_, arg(0), arg(1)));
}
