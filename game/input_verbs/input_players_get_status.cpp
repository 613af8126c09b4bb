// input_players_get_status: the players' connection report, the struct the
// library's tick refreshes every frame.
#include "game/names/Names.h"

// function input_players_get_status()
KWL_ROUTINE(kwl_Script_input_players_get_status, 0) {
    Return(Call(input_global_)[players_status_]);
}
