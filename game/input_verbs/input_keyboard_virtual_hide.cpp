// input_keyboard_virtual_hide: closes the on-screen keyboard while the
// runner shows it.
#include "game/names/Names.h"

// function input_keyboard_virtual_hide()
KWL_ROUTINE(kwl_Script_input_keyboard_virtual_hide, 0) {
    Call(input_global_);
    if (IsTrue(Call(fn::keyboard_virtual_status))) Call(fn::keyboard_virtual_hide);
}

// The script file's top level: the routine under its global name.
KWL_ROUTINE(kwl_GlobalScript_input_keyboard_virtual_hide, 0) {
    global[g::input_keyboard_virtual_hide] = Method(kwl_Script_input_keyboard_virtual_hide);
}
