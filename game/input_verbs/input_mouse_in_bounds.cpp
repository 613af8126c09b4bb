// input_mouse_in_bounds: whether the pointer lies inside the window's client
// area right now (the left and top edges inside, the right and bottom
// edges outside), whatever the library measured this frame.
#include "game/names/Names.h"

// function input_mouse_in_bounds()
KWL_ROUTINE(kwl_Script_input_mouse_in_bounds, 0) {
    Val px = Call(fn::display_mouse_get_x) - Call(fn::window_get_x);
    Val py = Call(fn::display_mouse_get_y) - Call(fn::window_get_y);
    Return(!(Lt(px, 0) || Ge(px, Call(fn::window_get_width)) || Lt(py, 0) || Ge(py, Call(fn::window_get_height))));
}
