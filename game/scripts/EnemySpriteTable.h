// Reading an enemy's sprite table [variant][layer][pose]. An enemy whose
// kind has no entry in the table keeps the number -1 in place of the table;
// its readers take that as "no sprite" in every cell rather than indexing a
// number, which the runtime reports as an error on every frame.
//
// The table's rows are as long as its kind's entry makes them, while the
// region variant, the accessory layers and the pose come from elsewhere: a
// shot takes its shooter's region (an ice shooter's region 2 on a shot whose
// table holds one variant row), so a reader may ask for a cell past the end
// of a row. Such a cell is read as "no sprite" too, as the table's -1 cells
// are, rather than indexing past the row (an out-of-bounds runtime error
// when such a shot dies against a wall).
#pragma once

#include "game/names/Names.h"

namespace game::enemy {

// The cell of table at [variant][layer][pose], or `missing` (-1 unless
// given) when table is not an array (the enemy has no table) or holds no
// such cell. A cell the table holds is given as it is, a -1 in it too.
inline Val SpriteCell(kwl::Frame& f, Val table, const Val& variant, const Val& layer, const Val& pose,
                      const Val& missing = Val(-1)) {
    // Whether row is an array holding index.
    const auto holds = [&f](const Val& row, const Val& index) {
        if (!kwl::IsTrue(f.Call(fn::is_array, row))) return false;
        const double i = kwl::ToReal(index);
        return i >= 0 && i < kwl::ToReal(f.Call(fn::array_length, row));
    };
    if (!holds(table, variant)) return missing;
    Val rows = table[variant];
    if (!holds(rows, layer)) return missing;
    Val cells = rows[layer];
    if (!holds(cells, pose)) return missing;
    return cells[pose];
}

}  // namespace game::enemy
