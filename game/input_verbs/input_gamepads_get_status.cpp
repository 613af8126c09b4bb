// input_gamepads_get_status: the library's own connection status struct
// (codes per slot and this frame's changes), not a copy.
#include "game/input_verbs/__input_gamepad_slot.h"

// function input_gamepads_get_status()
KWL_ROUTINE(kwl_Script_input_gamepads_get_status, 0) {
    Return(Call(input_global_)[gamepads_status_]);
}
