// input_source_mode_set: the source-assignment mode (0 fixed, 1 join,
// 2 hotswap, 3 mixed, 4 multidevice). Least form: the mode is recorded; the
// set-up of each mode comes with the sources library.
#include "game/names/Names.h"

// function input_source_mode_set(mode)
KWL_ROUTINE(kwl_Script_input_source_mode_set, 1) {
    Val state = Call(input_global_);
    if (!IsUndefined(state[source_mode_])) state[previous_source_mode_] = state[source_mode_];
    state[source_mode_] = arg(0);
}
