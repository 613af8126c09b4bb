// input_cursor_dy: how far a player's cursor moved along y since the
// start of its last tick, in a coordinate space (the cursor's own when none
// is given). The movement is converted as a point would be, so an offset
// between the spaces (a view's corner, a letterbox) enters the result.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_dy(player = 0, coord_space = the cursor's own)
KWL_ROUTINE(kwl_Script_input_cursor_dy, 2) { InputCursorPoint(*this, true, names::y); }
