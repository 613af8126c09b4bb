// input_gamepad_is_axis: whether the constant reads as an axis on the
// gamepad: the four stick axes and the two triggers.
#include "game/names/Names.h"

// function input_gamepad_is_axis(gamepad, constant)
KWL_ROUTINE(kwl_Script_input_gamepad_is_axis, 2) {
    Val gamepad = arg(0);
    if (IsUndefined(gamepad) || Lt(gamepad, 0) || Not(Call(fn::is_struct, Call(input_global_)[gamepads_][gamepad]))) {
        Return(false);
        return;
    }
    Return((Ge(arg(1), 32785) && Le(arg(1), 32788)) || Eq(arg(1), 32775) || Eq(arg(1), 32776));
}
