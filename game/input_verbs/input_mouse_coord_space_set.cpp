// input_mouse_coord_space_set: the coordinate space the mouse readers answer
// in when they are given none. Stored as given; a bad value shows at the
// next reader that falls back on it.
#include "game/names/Names.h"

// function input_mouse_coord_space_set(coord_space)
KWL_ROUTINE(kwl_Script_input_mouse_coord_space_set, 1) {
    Val state = Call(input_global_);
    state[pointer_coord_space_] = arg(0);
}
