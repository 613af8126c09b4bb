// input_cursor_translate: sends a player's cursor on a glide to (x, y), or
// by (x, y) when relative, over duration frames of the library's clock; an
// undefined axis is left out of the glide.
#include "game/input_verbs/__input_player_routine.h"

// function input_cursor_translate(x = undefined, y = undefined, duration, player = 0, relative = false)
KWL_ROUTINE(kwl_Script_input_cursor_translate, 5) {
    Val player = arg(3, 0);
    Val relative = arg(4, false);
    Val cursor;
    if (!InputCursorOf(*this, player, &cursor)) return;
    Return(Of(cursor).Call(translate_, arg(0), arg(1), arg(2), relative));
}
