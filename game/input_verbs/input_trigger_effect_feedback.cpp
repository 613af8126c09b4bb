// input_trigger_effect_feedback: a trigger of a player's gamepad resists
// from a position onward (position and strength 0 .. 1).
#include "game/names/Names.h"

// function input_trigger_effect_feedback(trigger, position, strength, player_index = 0)
KWL_ROUTINE(kwl_Script_input_trigger_effect_feedback, 4) {
    Val player = arg(3, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val effect = New(input_class_trigger_effect_feedback_, arg(1), arg(2));
    Of(Call(input_global_)[players_][player]).Call(trigger_effect_set_, arg(0), effect, true);
}
