// input_cursor_x: a player's cursor x in a coordinate space (the
// cursor's own when none is given), converted afresh from the cursor's
// position at every call.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_x(player = 0, coord_space = the cursor's own)
KWL_ROUTINE(kwl_Script_input_cursor_x, 2) { InputCursorPoint(*this, false, names::x); }
