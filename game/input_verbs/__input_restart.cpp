// __input_restart: records the restart time and clears all input; the tick
// keeps clearing it for the next 1000 milliseconds.
#include "game/names/Names.h"

// function __input_restart()
KWL_ROUTINE(kwl_Script___input_restart, 0) {
    Val state = Call(input_global_);
    state[restart_time_] = state[current_time_];
    Call(input_clear_all_);
    // A restart ends the watchdog's time source: the library's next call
    // starts it again (__input_initialize).
    global[g::input_watchdog_rearm_] = true;
}
