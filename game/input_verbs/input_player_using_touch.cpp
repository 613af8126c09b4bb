// input_player_using_touch: whether a player holds the touch source.
#include "game/names/Names.h"

// function input_player_using_touch(player = 0)
KWL_ROUTINE(kwl_Script_input_player_using_touch, 1) {
    Return(Call(input_source_using, Call(input_global_)[source_touch_], arg(0, 0)));
}
