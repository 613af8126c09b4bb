// The randomizer's placement grid and placement checks, routines of the
// script file script_globals. The grids keep a room's randomized layout: a
// pass records every moved instance's spot by row, in visiting order, and a
// later pass over the same room hands the rows out again in the same order.
// The checks tell the pass where an instance may stand: on a marked cell of
// the room's placement tilemap, clear of solid collision, near ground, or
// within a distance band of other objects.
#include <cmath>
#include <cstdint>

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

// The gap kept between a drawn spot and each room edge, in pixels.
constexpr int32_t kEdgeMargin = 30;

}  // namespace

// function randomizer_ClearGrid(grid = -1): marks one grid, or both for -1,
// as empty (a new layout is due). Only cell (0, 0) is written.
KWL_ROUTINE(kwl_Script_randomizer_ClearGrid, 1) {
    Val grid = arg(0, -1);
    if (Eq(grid, -1)) {
        DsGrid_Set(global[g::randomizer_Grid][0], 0, 0, -9999);
        DsGrid_Set(global[g::randomizer_Grid][1], 0, 0, -9999);
    } else {
        DsGrid_Set(global[g::randomizer_Grid][ToInt(grid)], 0, 0, -9999);
    }
}

// function randomizer_SetGrid(grid, row): records self's spot in the row and
// keeps self out of later shuffling; answers the next row.
KWL_ROUTINE(kwl_Script_randomizer_SetGrid, 2) {
    const int32_t grid = ToInt(arg(0));
    Val row = arg(1);
    const double cell = std::trunc(ToReal(row));
    DsGrid_Set(global[g::randomizer_Grid][grid], 0, cell, self[x]);
    DsGrid_Set(global[g::randomizer_Grid][grid], 1, cell, self[y]);
    self[canRandomize] = 0;
    row += 1;
    Return(row);
}

// function randomizer_SetCoordinates(grid, row): puts self back on the spot
// recorded in the row; answers the next row.
KWL_ROUTINE(kwl_Script_randomizer_SetCoordinates, 2) {
    const int32_t grid = ToInt(arg(0));
    Val row = arg(1);
    const double cell = std::trunc(ToReal(row));
    self[x] = DsGrid_Get(global[g::randomizer_Grid][grid], 0, cell);
    self[y] = DsGrid_Get(global[g::randomizer_Grid][grid], 1, cell);
    row += 1;
    Return(row);
}

// function randomizer_Position(tilemap, limit = 100): moves self to a random
// spot on a marked cell that does not touch solid collision. Answers the
// number of counted draws; after limit of them self goes back where it was.
// Draws on a marked cell that touch solid collision are not counted, but
// the limit bounds them too: once limit of them were drawn, the next draw
// ends the search. Where every marked cell is covered a search so costs
// limit + 1 draws, where the room pass, which repeats it up to 1000 times an
// instance, would otherwise spend minutes on blocked draws. Every draw takes
// x, then y, from the seeded generator, so a seed always gives the same
// spots.
KWL_ROUTINE(kwl_Script_randomizer_Position, 2) {
    Val tilemap = arg(0);
    Val limit = arg(1, 100);
    Val attempts = 0;
    Val startX = self[x];
    Val startY = self[y];
    Val highX = self[room_width] - kEdgeMargin;
    Val highY = self[room_height] - kEdgeMargin;
    Val solid = AssetRef(REF_OBJECT, a::pCollision_Solid);
    auto draw = [&]() -> Val {
        self[x] = Clamp(IRandom(self[room_width]), kEdgeMargin, highX);
        self[y] = Clamp(IRandom(self[room_height]), kEdgeMargin, highY);
        return Call(fn::tile_get_index, Call(fn::tilemap_get_at_pixel, tilemap, self[x], self[y]));
    };
    Val blocked = 0;
    Val tile = draw();
    if (IsTrue(tile) && IsTrue(Call(fn::place_meeting, self[x], self[y], solid))) {
        tile = 0;
        blocked += 1;
    }
    while (Eq(tile, 0)) {
        tile = draw();
        if (Lt(attempts, limit) && Lt(blocked, limit)) {
            attempts += 1;
        } else {
            self[x] = startX;
            self[y] = startY;
            break;
        }
        if (IsTrue(tile) && IsTrue(Call(fn::place_meeting, self[x], self[y], solid))) {
            tile = 0;
            attempts -= 1;
            blocked += 1;
        }
    }
    Return(attempts);
}

// function randomizer_GroundCheck(depth = 30): 1 when ground lies from 10
// pixels above self down to depth below it, -1 when a probe left the room
// through its bottom first, else 0.
KWL_ROUTINE(kwl_Script_randomizer_GroundCheck, 1) {
    Val depth = arg(0, 30);
    Val ground = AssetRef(REF_OBJECT, a::pCollision);
    for (Val offset = -10; Lt(offset, depth); offset += 10) {
        Val probeY = self[y] + offset;
        if (IsTrue(Call(fn::place_meeting, self[x], probeY, ground))) {
            Return(1);
            return;
        }
        if (Gt(probeY, self[room_height])) {
            Return(-1);
            return;
        }
    }
    Return(0);
}

// function randomizer_DistanceCheck(object, minimum = 0, maximum = 40): true
// when the nearest instance of the object is within the band around self.
KWL_ROUTINE(kwl_Script_randomizer_DistanceCheck, 3) {
    Val distance = Call(fn::distance_to_object, arg(0));
    Val minimum = arg(1, 0);
    Val maximum = arg(2, 40);
    Return(Ge(distance, minimum) && Le(distance, maximum));
}
