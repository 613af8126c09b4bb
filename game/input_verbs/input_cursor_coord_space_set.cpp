// input_cursor_coord_space_set: the coordinate space a player's cursor
// keeps its position in. A new space puts the cursor on the pointer there
// (the old position is dropped, not converted), with the pointer's last
// movement as the cursor's until its next tick. -3 sets every player's.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_coord_space_set(coord_space, player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_coord_space_set, 2) {
    Val space = arg(0);
    Val player = arg(1, 0);
    if (Eq(player, all)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_cursor_coord_space_set, space, p);
        return;
    }
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    if (Eq(cursor[coord_space_], space)) return;
    Val state = Call(input_global_);
    const int32_t at = ToInt(space);
    cursor[x_] = state[pointer_x_][at];
    cursor[y_] = state[pointer_y_][at];
    cursor[prev_x_] = cursor[x_] - state[pointer_dx_][at];
    cursor[prev_y_] = cursor[y_] - state[pointer_dy_][at];
    cursor[coord_space_] = space;
}
