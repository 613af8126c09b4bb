// input_keyboard_virtual_show: opens the on-screen keyboard of a kind (0 by
// default) unless the runner already shows it.
#include "game/names/Names.h"

// function input_keyboard_virtual_show(type = 0)
KWL_ROUTINE(kwl_Script_input_keyboard_virtual_show, 1) {
    Val kind = arg(0, 0);
    Call(input_global_);
    if (Not(Call(fn::keyboard_virtual_status))) Call(fn::keyboard_virtual_show, kind, 0, 2, false);
}

// The script file's top level: the routine under its global name.
KWL_ROUTINE(kwl_GlobalScript_input_keyboard_virtual_show, 0) {
    global[g::input_keyboard_virtual_show] = Method(kwl_Script_input_keyboard_virtual_show);
}
