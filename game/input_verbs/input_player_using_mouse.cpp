// input_player_using_mouse: whether a player holds the mouse source.
#include "game/names/Names.h"

// function input_player_using_mouse(player = 0)
KWL_ROUTINE(kwl_Script_input_player_using_mouse, 1) {
    Return(Call(input_source_using, Call(input_global_)[source_mouse_], arg(0, 0)));
}
