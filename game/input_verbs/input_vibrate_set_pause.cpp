// input_vibrate_set_pause: pauses or resumes a player's vibration. While
// paused, queued events wait where they stand and new ones are turned away,
// unless they are forced.
#include "game/names/Names.h"

// function input_vibrate_set_pause(state, player_index = 0): -3 for every player
KWL_ROUTINE(kwl_Script_input_vibrate_set_pause, 2) {
    Val player = arg(1, 0);
    if (Eq(player, -3)) {
        Call(input_vibrate_set_pause, arg(0), 0);
        Call(input_vibrate_set_pause, arg(0), 1);
        return;
    }
    if (Not(Call(input_player_index_check_, player))) return;
    Call(input_global_)[players_][player][vibration_paused_] = arg(0);
}
