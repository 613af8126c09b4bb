// input_trigger_effect_set_strength: scales a player's trigger effects,
// 0 .. 1; a new strength sends the stored effects again.
#include "game/names/Names.h"

// function input_trigger_effect_set_strength(strength, player_index = 0): -3 for every player
KWL_ROUTINE(kwl_Script_input_trigger_effect_set_strength, 2) {
    Val player = arg(1, 0);
    if (Eq(player, -3)) {
        Call(input_trigger_effect_set_strength, arg(0), 0);
        Call(input_trigger_effect_set_strength, arg(0), 1);
        return;
    }
    if (Not(Call(input_player_index_check_, player))) return;
    Val strength = Clamp(arg(0), 0, 1);
    Val record = Call(input_global_)[players_][player];
    if (Ne(record[trigger_effect_strength_], strength)) {
        record[trigger_effect_strength_] = strength;
        Call(input_player_apply_trigger_effects_, player);
    }
}
