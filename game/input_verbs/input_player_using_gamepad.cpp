// input_player_using_gamepad: whether a player holds any gamepad source.
#include "game/names/Names.h"

// function input_player_using_gamepad(player = 0)
KWL_ROUTINE(kwl_Script_input_player_using_gamepad, 1) {
    Return(Call(input_source_using, Call(input_global_)[source_gamepad_], arg(0, 0)));
}
