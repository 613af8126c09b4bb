// input_verb_consume: marks verb states consumed. Least form: the player
// index is checked; with no verb states made yet there is nothing to mark.
#include "game/names/Names.h"

// function input_verb_consume(verb, player = 0)
KWL_ROUTINE(kwl_Script_input_verb_consume, 2) {
    Val player = arg(1, 0);
    if (Eq(player, -3)) return;
    if (Not(Call(input_player_index_check_, player))) return;
}
