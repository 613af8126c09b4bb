// input_cursor_y: a player's cursor y in a coordinate space (the
// cursor's own when none is given), converted afresh from the cursor's
// position at every call.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_y(player = 0, coord_space = the cursor's own)
KWL_ROUTINE(kwl_Script_input_cursor_y, 2) { InputCursorPoint(*this, false, names::y); }
