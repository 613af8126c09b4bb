// input_radial_sector: whether input_xy's vector points into a sector, from
// the start angle counter-clockwise to the end angle, at a distance above
// the minimum and up to the maximum.
#include "game/names/Names.h"

// function input_radial_sector(left, right, up, down, start = 0, end = 360, min = 0, max = 1, player)
KWL_ROUTINE(kwl_Script_input_radial_sector, 9) {
    Val start = arg(4, 0);
    Val end = arg(5, 360);
    Val vector = Call(input_xy, arg(0), arg(1), arg(2), arg(3), arg(8), false);
    Val d = Call(fn::point_distance, 0, 0, vector[names::x], vector[names::y]);
    if (Le(d, Max(0, arg(6, 0))) || Gt(d, arg(7, 1))) {
        Return(false);
        return;
    }
    if (Eq(Call(fn::angle_difference, start, end), 0)) {
        Return(true);
        return;
    }
    Val s = start % 360;
    if (Lt(s, 0)) s += 360;
    Val width = end % 360 - s;
    while (Lt(width, 0)) width += 360;
    Val a = PointDirection(0, 0, vector[names::x], vector[names::y]) - s;
    if (Lt(a, 0)) a += 360;
    Return(Lt(a, width));
}
