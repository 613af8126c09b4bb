// input_trigger_effect_off: frees a trigger of a player's gamepad of its
// adaptive effect.
#include "game/names/Names.h"

// function input_trigger_effect_off(trigger, player_index = 0)
KWL_ROUTINE(kwl_Script_input_trigger_effect_off, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val effect = New(input_class_trigger_effect_off_);
    Of(Call(input_global_)[players_][player]).Call(trigger_effect_set_, arg(0), effect, true);
}
