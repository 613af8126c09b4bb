// input_source_mode_set: the source-assignment mode (0 fixed, 1 join,
// 2 hotswap, 3 mixed, 4 multidevice). Entering hotswap leaves player 0 the
// only player with sources; mixed and multidevice give player 0 every
// allowed source. Any value is stored.
#include "game/names/Names.h"

// function input_source_mode_set(mode)
KWL_ROUTINE(kwl_Script_input_source_mode_set, 1) {
    Val mode = arg(0);
    Val state = Call(input_global_);
    if (Ne(mode, state[source_mode_])) {
        state[previous_source_mode_] = state[source_mode_];
        if (Eq(mode, 1)) {
            Call(input_trace_, "Storing previous source mode ("_s, state[previous_source_mode_], ")"_s);
        } else if (Eq(mode, 2)) {
            Call(input_source_clear, 1);
        } else if (Eq(mode, 3) || Eq(mode, 4)) {
            Call(input_source_set, all, 0, false);
        }
    }
    state[source_mode_] = mode;
}
