// input_player_using_keyboard: whether a player holds the keyboard source.
#include "game/names/Names.h"

// function input_player_using_keyboard(player = 0)
KWL_ROUTINE(kwl_Script_input_player_using_keyboard, 1) {
    Return(Call(input_source_using, Call(input_global_)[source_keyboard_], arg(0, 0)));
}
