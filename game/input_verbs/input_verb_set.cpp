// input_verb_set: a value a verb takes on the player's next evaluation, as
// if a source had produced it.
#include "game/names/Names.h"

// function input_verb_set(verb, value, player = 0, analogue = true)
KWL_ROUTINE(kwl_Script_input_verb_set, 4) {
    Val player = arg(2, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Of(Call(input_global_)[players_][player]).Call(verb_set_, arg(0), arg(1), arg(3, true));
}
