// input_mouse_y: the pointer's y position, in a coordinate space (the
// library's mouse space when none is given), as the system tick measured it.
#include "game/input_verbs/__input_player_routine.h"

// function input_mouse_y(coord_space = the library's mouse space)
KWL_ROUTINE(kwl_Script_input_mouse_y, 1) {
    Val state = Call(input_global_);
    Val space = arg(0);
    if (InputAbsent(*this, space)) space = state[pointer_coord_space_];
    Return(state[pointer_y_][ToInt(space)]);
}
