// Reading an enemy's sprite table [variant][layer][pose]. An enemy whose
// kind has no entry in the table keeps the number -1 in place of the table;
// its readers take that as "no sprite" in every cell rather than indexing a
// number, which the runtime reports as an error on every frame.
#pragma once

#include "game/names/Names.h"

namespace game::enemy {

// The cell of table at [variant][layer][pose], or -1 when table is not an
// array (the enemy has no table).
inline Val SpriteCell(kwl::Frame& f, Val table, const Val& variant, const Val& layer, const Val& pose) {
    if (!kwl::IsTrue(f.Call(fn::is_array, table))) return Val(-1);
    return table[variant][layer][pose];
}

}  // namespace game::enemy
