// The slot check of the public gamepad routines: the gamepad record in the
// slot an index names (a fractional index reads the slot below it), or
// undefined for a missing or out-of-range index and an empty slot.
#pragma once

#include "game/names/Names.h"

inline Val InputGamepadRecord(kwl::Frame& f, const In& index) {
    Val state = f.Call(input_global_);
    if (IsUndefined(index) || Lt(index, 0) || Ge(index, f.Call(fn::array_length, state[gamepads_]))) return undefined;
    Val record = state[gamepads_][ToInt(index)];
    if (Not(f.Call(fn::is_struct, record))) return undefined;
    return record;
}
