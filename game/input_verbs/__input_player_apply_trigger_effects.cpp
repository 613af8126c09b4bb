// __input_player_apply_trigger_effects: sends a player's stored trigger
// effects, left then right, to its gamepad once more, unless the player's
// effects are paused. What is stored stays as it is.
#include "game/names/Names.h"

// function __input_player_apply_trigger_effects(player): -3 for every player
KWL_ROUTINE(kwl_Script___input_player_apply_trigger_effects, 1) {
    Val index = arg(0);
    if (Eq(index, -3)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_player_apply_trigger_effects_, p);
        return;
    }
    if (Not(Call(input_player_index_check_, index))) return;
    Val player = Call(input_global_)[players_][index];
    if (IsTrue(player[trigger_effect_paused_])) return;
    Of(player).Call(trigger_effect_set_, 32775, player[trigger_effect_left_], false);
    Of(player).Call(trigger_effect_set_, 32776, player[trigger_effect_right_], false);
}
