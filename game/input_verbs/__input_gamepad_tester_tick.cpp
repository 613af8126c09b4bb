// __input_gamepad_tester_tick: the gamepad tester's per-frame work. Least
// form: the tester has nothing to show yet.
#include "game/names/Names.h"

// function __input_gamepad_tester_tick()
KWL_ROUTINE(kwl_Script___input_gamepad_tester_tick, 0) {}
