// __input_gamepad_reset_color: a gamepad's light back to its own colour.
// Least form: no gamepad light is set yet.
#include "game/names/Names.h"

// function __input_gamepad_reset_color(gamepad)
KWL_ROUTINE(kwl_Script___input_gamepad_reset_color, 1) {}
