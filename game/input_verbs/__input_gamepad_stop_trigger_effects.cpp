// __input_gamepad_stop_trigger_effects: turns adaptive-trigger effects off.
// Least form: no gamepad plays trigger effects yet.
#include "game/names/Names.h"

// function __input_gamepad_stop_trigger_effects(gamepad)
KWL_ROUTINE(kwl_Script___input_gamepad_stop_trigger_effects, 1) {}
