// input_color_set: a player's controller light colour, a 24-bit colour
// value, set on every gamepad the player holds and kept for the ones it
// gains later.
#include "game/names/Names.h"

// function input_color_set(color, player_index = 0)
KWL_ROUTINE(kwl_Script_input_color_set, 2) {
    Val player = arg(1, 0);
    if (Not(Call(input_player_index_check_, player))) return;
    Val colour = arg(0);
    if (IsTrue(Call(fn::is_numeric, colour)) && Ge(colour, 0) && Le(colour, 16777215)) {
        Of(Call(input_global_)[players_][player]).Call(color_set_, colour);
    } else {
        Call(input_error_, "Invalid color value "_s, colour);
    }
}
