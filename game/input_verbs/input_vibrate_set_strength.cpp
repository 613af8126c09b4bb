// input_vibrate_set_strength: scales everything a player's gamepad motors
// get, 0 .. 1.
#include "game/names/Names.h"

// function input_vibrate_set_strength(strength, player_index = 0)
KWL_ROUTINE(kwl_Script_input_vibrate_set_strength, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Call(input_global_)[players_][player][vibration_strength_] = Clamp(arg(0), 0, 1);
}
