// input_player_reset: resets one player slot's settings.
#include "game/names/Names.h"

// function input_player_reset(player = 0)
KWL_ROUTINE(kwl_Script_input_player_reset, 1) {
    Val player = arg(0, 0);
    if (Lt(player, 0)) {
        Call(input_error_, "Invalid player index provided ("_s, player, ")"_s);
        return;
    }
    if (Ge(player, 2)) {
        Call(input_error_, "Player index too large ("_s, player, ")\nIncrease INPUT_MAX_PLAYERS to support more players"_s);
        return;
    }
    Of(Call(input_global_)[players_][player]).Call(reset_);
}
