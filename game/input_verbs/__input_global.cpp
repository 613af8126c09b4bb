// __input_global, __input_get_time, __input_get_previous_time: the input
// library's one run-wide state struct and its clock, counted in frames.
//
// The struct is made on the first call and kept for the run in a global of
// the library; no routine ever replaces it. Every call also runs
// __input_initialize, which does its work on the first call only, so
// whichever library routine runs first initialises the library.
#include "game/names/Names.h"

// function __input_global()
KWL_ROUTINE(kwl_Script___input_global, 0) {
    if (!Has(g::input_global_struct_)) global[g::input_global_struct_] = Struct();
    Call(input_initialize_);
    Return(global[g::input_global_struct_]);
}

// function __input_get_time(): the library's time is its frame counter.
KWL_ROUTINE(kwl_Script___input_get_time, 0) {
    Val state = Call(input_global_);
    Return(state[frame_]);
}

// function __input_get_previous_time()
KWL_ROUTINE(kwl_Script___input_get_previous_time, 0) {
    Val state = Call(input_global_);
    Return(state[frame_] - 1);
}
