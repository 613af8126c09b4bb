// input_keyboard_check_released: whether a key went up during the last
// frame, through the gates of input_keyboard_check_pressed.
#include "game/input_verbs/__input_device_query.h"

// function input_keyboard_check_released(key)
KWL_ROUTINE(kwl_Script_input_keyboard_check_released, 1) {
    InputKeyboardMomentaryQuery(*this, fn::keyboard_check_released);
}

// The script file's top level: the routine under its global name.
KWL_ROUTINE(kwl_GlobalScript_input_keyboard_check_released, 0) {
    global[g::input_keyboard_check_released] = Method(kwl_Script_input_keyboard_check_released);
}
