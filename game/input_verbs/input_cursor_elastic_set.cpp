// input_cursor_elastic_set: anchors a player's cursor at (x, y) with an
// elastic pull of a strength (the share of the distance closed per frame).
// Relative (the default), a moved anchor takes the cursor along, keeping
// its offset and its movement; otherwise the pull alone brings it over.
// -3 anchors every player's.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_elastic_set(x, y, strength, player = 0, relative = true)
KWL_ROUTINE(kwl_Script_input_cursor_elastic_set, 5) {
    Val px = arg(0);
    Val py = arg(1);
    Val pull = arg(2);
    Val player = arg(3, 0);
    Val relative = arg(4, true);
    if (Eq(player, all)) {
        for (Val p = 0; Lt(p, 2); p += 1) Call(input_cursor_elastic_set, px, py, pull, p, relative);
        return;
    }
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    if (IsTrue(relative) && !IsUndefined(cursor[elastic_x_]) && !IsUndefined(cursor[elastic_y_])) {
        Of(cursor).Call(set_, px - cursor[elastic_x_], py - cursor[elastic_y_], true);
    }
    cursor[elastic_x_] = px;
    cursor[elastic_y_] = py;
    cursor[elastic_strength_] = pull;
}
