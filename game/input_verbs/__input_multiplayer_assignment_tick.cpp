// __input_multiplayer_assignment_tick: the join mode's per-frame work. Least
// form: nothing joins yet.
#include "game/names/Names.h"

// function __input_multiplayer_assignment_tick()
KWL_ROUTINE(kwl_Script___input_multiplayer_assignment_tick, 0) {}
