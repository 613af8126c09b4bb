// __input_restart_get: whether a restart was recorded at the library's
// current time (a game restart rather than another loss of the controller).
#include "game/names/Names.h"

// function __input_restart_get()
KWL_ROUTINE(kwl_Script___input_restart_get, 0) {
    Val state = Call(input_global_);
    Return(Eq(state[restart_time_], state[current_time_]));
}
