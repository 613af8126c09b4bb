// input_x: the horizontal part of input_xy, right positive.
#include "game/names/Names.h"

// function input_x(left, right, up, down, player = 0, most_recent = false)
KWL_ROUTINE(kwl_Script_input_x, 6) {
    Return(Call(input_xy, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5))[names::x]);
}
