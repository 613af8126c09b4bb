// input_profile_verify: whether data would import into a player's profile;
// the profile is left as it was either way.
#include "game/names/Names.h"

// function input_profile_verify(data, profile, player = 0)
KWL_ROUTINE(kwl_Script_input_profile_verify, 3) {
    Val profile_name = arg(1);
    Val player = arg(2, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val backup = Call(input_profile_export, profile_name, player, false);
    Val caught = undefined;
    {
        KWL_TRY {
            Of(Call(input_global_)[players_][player]).Call(profile_import_, arg(0), profile_name);
        } KWL_CATCH(e) {
            caught = e;
            Call(input_trace_, "input_profile_verify() failed with the following error: "_s, e);
        }
    }
    Call(input_profile_import, backup, profile_name, player);
    Return(IsUndefined(caught));
}
