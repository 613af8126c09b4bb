// __input_class_cursor: a player's cursor. Least form: the record and its
// owner; the cursor does not move yet.
#include "game/names/Names.h"

// __tick(): the cursor's frame.
KWL_METHOD(input_cursor_tick, "__tick", 1, "__input_class_cursor", 0) {}

// function __input_class_cursor() constructor
KWL_CONSTRUCTOR(kwl_Script___input_class_cursor, 0) {
    if (StaticsFirst()) {
        Static(tick_) = Unbound(input_cursor_tick);
    }
    self[player_] = undefined;
}
