// input_clear_momentary: hides presses, releases and the other one-frame
// events for the rest of the frame (true), or shows them again (false).
#include "game/names/Names.h"

// function input_clear_momentary(state)
KWL_ROUTINE(kwl_Script_input_clear_momentary, 1) {
    Call(input_global_)[cleared_] = arg(0);
}
