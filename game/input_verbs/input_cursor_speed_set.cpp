// input_cursor_speed_set: a player's cursor speed, stored as given; -3 sets
// every player's.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_speed_set(speed, player = 0)
KWL_ROUTINE(kwl_Script_input_cursor_speed_set, 2) {
    Val speed = arg(0);
    Val player = arg(1, 0);
    if (Eq(player, all)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_cursor_speed_set, speed, p);
        return;
    }
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    cursor[speed_] = speed;
}
