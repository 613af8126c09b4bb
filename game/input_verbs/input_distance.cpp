// input_distance: the length of input_xy's vector, 0 to 1.
#include "game/names/Names.h"

// function input_distance(left, right, up, down, player, most_recent = false)
KWL_ROUTINE(kwl_Script_input_distance, 6) {
    Val vector = Call(input_xy, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5, false));
    Return(Call(fn::point_distance, 0, 0, vector[names::x], vector[names::y]));
}
