// __input_trace: the library's diagnostic log hook; it writes nothing.
#include "game/names/Names.h"

// function __input_trace(...)
KWL_ROUTINE(kwl_Script___input_trace, 0) {}
