// __input_clear_all: all input counts as cleared for the rest of the frame,
// and every verb of every player is consumed.
#include "game/names/Names.h"

// function __input_clear_all()
KWL_ROUTINE(kwl_Script___input_clear_all, 0) {
    Val state = Call(input_global_);
    state[cleared_] = true;
    Call(input_verb_consume, -3, -3);
}
