// input_verb_consume: marks verb states consumed. Least form: the player
// index is checked; with no verb states made yet there is nothing to mark.
#include "game/names/Names.h"

// function input_verb_consume(verb, player = 0)
KWL_ROUTINE(kwl_Script_input_verb_consume, 2) {
    Val player = arg(1, 0);
    if (Eq(player, -3)) return;
    if (Lt(player, 0)) {
        Call(input_error_, "Invalid player index provided ("_s, player, ")"_s);
        return;
    }
    if (Ge(player, 2)) {
        Call(input_error_, "Player index too large ("_s, player, " must be less than "_s, 2,
             ")\nIncrease INPUT_MAX_PLAYERS to support more players"_s);
    }
}
