// __input_hotswap_tick: the hotswap mode's per-frame work. Least form:
// nothing is swapped yet.
#include "game/names/Names.h"

// function __input_hotswap_tick()
KWL_ROUTINE(kwl_Script___input_hotswap_tick, 0) {}
