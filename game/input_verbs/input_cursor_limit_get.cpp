// input_cursor_limit_get: a snapshot of a player's cursor's limit: the box,
// the circle and the boundary margin, undefined where not set.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_limit_get(player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_limit_get, 1) {
    Val player = arg(0, 0);
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    Val snapshot = Struct();
    snapshot[left] = cursor[limit_l_];
    snapshot[top] = cursor[limit_t_];
    snapshot[right] = cursor[limit_r_];
    snapshot[bottom] = cursor[limit_b_];
    snapshot[circle_x] = cursor[limit_x_];
    snapshot[circle_y] = cursor[limit_y_];
    snapshot[circle_radius] = cursor[limit_radius_];
    snapshot[boundary_margin] = cursor[limit_boundary_margin_];
    Return(snapshot);
}
