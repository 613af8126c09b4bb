// __input_axis_is_directional: the d-pad directions and the four stick axes.
#include "game/names/Names.h"

// function __input_axis_is_directional(constant)
KWL_ROUTINE(kwl_Script___input_axis_is_directional, 1) {
    Return(IsTrue(Call(fn::is_numeric, arg(0))) && Ge(arg(0), 32781) && Le(arg(0), 32788));
}
