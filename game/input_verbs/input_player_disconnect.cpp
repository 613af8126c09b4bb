// input_player_disconnect: a player (every player for -3) reads no source.
#include "game/names/Names.h"

// function input_player_disconnect(player = 0)
KWL_ROUTINE(kwl_Script_input_player_disconnect, 1) {
    Call(input_source_clear, arg(0, 0));
}
