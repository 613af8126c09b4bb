// What the library's public per-player routines share: the player slot or
// cursor of a checked player index, and the test for an argument that falls
// back on a library value.
#pragma once

#include "game/names/Names.h"

// The player slot of a player index that passes the library's check; false
// after the check's error.
inline bool InputPlayerOf(kwl::Frame& f, const kwl::Val& player, kwl::Val* slot) {
    if (Not(f.Call(input_player_index_check_, player))) return false;
    *slot = f.Call(input_global_)[players_][player];
    return true;
}

// That player's cursor.
inline bool InputCursorOf(kwl::Frame& f, const kwl::Val& player, kwl::Val* cursor) {
    kwl::Val slot;
    if (!InputPlayerOf(f, player, &slot)) return false;
    *cursor = slot[cursor_];
    return true;
}

// An argument or stored value counts as given unless it is undefined or a
// null pointer: 0, false and the empty string are used as they are.
inline bool InputAbsent(kwl::Frame& f, const kwl::Val& value) {
    return IsUndefined(value) || (IsTrue(f.Call(fn::is_ptr, value)) && Not(value));
}

// Writes a cursor's eight limit members (box left, top, right, bottom;
// circle x, y, radius; boundary margin) as given and applies the limit at
// once. (The cursor class's file.)
void InputCursorLimitWrite(kwl::Frame& f, kwl::Val cursor, const kwl::Val (&limit)[8]);

// The cursor routines' answer for the routine running in f (player = 0,
// coord_space = the cursor's own): member axis of the cursor's position, or
// of its movement since its last tick, converted into that space. (The
// cursor class's file.)
void InputCursorPoint(kwl::Frame& f, bool movement, const kwl::Var& axis);
