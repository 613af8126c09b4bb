// input_trigger_effect_set_pause: pauses a player's trigger effects (the
// triggers pull freely, the effects stay stored) or resumes them.
#include "game/names/Names.h"

// function input_trigger_effect_set_pause(state, player_index = 0): -3 for every player
KWL_ROUTINE(kwl_Script_input_trigger_effect_set_pause, 2) {
    Val player = arg(1, 0);
    if (Eq(player, -3)) {
        Call(input_trigger_effect_set_pause, arg(0), 0);
        Call(input_trigger_effect_set_pause, arg(0), 1);
        return;
    }
    if (Not(Call(input_player_index_check_, player))) return;
    Of(Call(input_global_)[players_][player]).Call(trigger_effect_pause_, arg(0));
}
