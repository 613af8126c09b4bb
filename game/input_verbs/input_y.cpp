// input_y: the vertical part of input_xy, down positive.
#include "game/names/Names.h"

// function input_y(left, right, up, down, player = 0, most_recent = false)
KWL_ROUTINE(kwl_Script_input_y, 6) {
    Return(Call(input_xy, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5))[names::y]);
}
