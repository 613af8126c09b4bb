// input_player_get_invalid_gamepad_bindings: the slots of a player's profile
// whose binding its gamepads' mappings do not provide.
#include "game/names/Names.h"

// function input_player_get_invalid_gamepad_bindings(player = 0, profile = undefined)
KWL_ROUTINE(kwl_Script_input_player_get_invalid_gamepad_bindings, 2) {
    Val player = arg(0, 0);
    Val profile_name = arg(1);
    if (Not(Call(input_player_index_check_, player))) return;
    if (Not(Call(input_profile_try_exists, profile_name, player))) {
        Call(input_error_, "Profile name \""_s, profile_name, "\" doesn't exist"_s);
        return;
    }
    Return(Of(Call(input_global_)[players_][player]).Call(get_invalid_gamepad_bindings_, profile_name));
}
