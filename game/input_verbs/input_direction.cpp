// input_direction: the angle of input_xy's vector in degrees (0 right, 90
// up), or the given default while there is no input.
#include "game/names/Names.h"

// function input_direction(default, left, right, up, down, player, most_recent = false)
KWL_ROUTINE(kwl_Script_input_direction, 7) {
    if (IsTrue(Call(fn::is_string, arg(0)))) {
        Call(input_error_, "Usage of input_direction() has changed. Please refer to documentation for details"_s);
        return;
    }
    Val vector = Call(input_xy, arg(1), arg(2), arg(3), arg(4), arg(5), arg(6, false));
    if (Eq(vector[names::x], 0) && Eq(vector[names::y], 0)) {
        Return(arg(0));
        return;
    }
    Return(PointDirection(0, 0, vector[names::x], vector[names::y]));
}
