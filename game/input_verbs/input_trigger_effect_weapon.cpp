// input_trigger_effect_weapon: a trigger of a player's gamepad resists
// between two positions and gives way past the second (all 0 .. 1).
#include "game/names/Names.h"

// function input_trigger_effect_weapon(trigger, start_position, end_position, strength, player_index = 0)
KWL_ROUTINE(kwl_Script_input_trigger_effect_weapon, 5) {
    Val player = arg(4, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val effect = New(input_class_trigger_effect_weapon_, arg(0), arg(1), arg(2), arg(3));
    Of(Call(input_global_)[players_][player]).Call(trigger_effect_set_, arg(0), effect, true);
}
