// input_is_virtual: whether a value is a live virtual button.
#include "game/names/Names.h"

// function input_is_virtual(value)
KWL_ROUTINE(kwl_Script_input_is_virtual, 1) {
    if (Not(Call(fn::is_struct, arg(0)))) {
        Return(false);
        return;
    }
    Return(Not(arg(0)[destroyed_]));
}
