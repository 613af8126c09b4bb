// __input_axis_is_directional: the four d-pad directions and the four stick
// axes (gp_padu to gp_axisrv).
#include "game/names/Names.h"

// function __input_axis_is_directional(constant)
KWL_ROUTINE(kwl_Script___input_axis_is_directional, 1) {
    Val c;
    for (c = 32781; Le(c, 32788); c += 1) {
        if (Eq(arg(0), c)) {
            Return(true);
            return;
        }
    }
    Return(false);
}
