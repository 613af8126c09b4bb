// input_profile_try_exists: whether a player has a profile of that name;
// undefined stands for the current profile and always passes. The player
// "default" asks the default player; any other index goes through the
// player index check, a text one compared as the runtime compares it.
#include "game/names/Names.h"

// function input_profile_try_exists(profile, player = 0)
KWL_ROUTINE(kwl_Script_input_profile_try_exists, 2) {
    Val player = arg(1, 0);
    Val state = Call(input_global_);
    if (Eq(player, "default"_s)) {
        Return(Of(state[default_player_]).Call(profile_try_exists_, arg(0)));
        return;
    }
    if (Not(Call(input_player_index_check_, player))) return;
    Return(Of(state[players_][player]).Call(profile_try_exists_, arg(0)));
}
