// Motion-planning grids: the grid table, the breadth-first route search, the
// conversions to and from ds_grids and the mp_grid_* built-ins.
#include "runner/object/MPGrid.h"

#include <math.h>

#include <algorithm>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_BBox.h"
#include "runner/object/Instance_Iterator.h"
#include "runner/object/Path.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/SpriteMask.h"

namespace {

// Both values reach scripts through mp_grid_get_cell and MotionGrid_ToDsGrid. The search relies on
// them being below 1, because it numbers reached cells from 1 upwards in the same array.
constexpr int32_t kFree = 0;
constexpr int32_t kBlocked = -1;
constexpr float kRoutePointSpeed = 100;
// Box edges are pulled in by this much so that an instance whose box ends
// exactly on a cell border does not block the next cell.
constexpr float kBoxBorder = 0.0001f;
// Cell colours of mp_grid_draw (blue-green-red order): red blocked, green free.
constexpr uint32_t kBlockedColour = 0x0000FF;
constexpr uint32_t kFreeColour = 0x008000;

// Owns the grids. The index of a slot is the grid's id, and a null slot belongs to a destroyed
// grid and waits for reuse.
std::vector<CGrid*> g_grids;
// The search queue, kept between searches so that a search allocates nothing
// once the queue has grown to the largest frontier seen.
std::vector<int32_t> g_queue;

}  // namespace

// ---- CGrid ----

CGrid::CGrid(int32_t left_, int32_t top_, int32_t hCells_, int32_t vCells_, int32_t cellWidth_, int32_t cellHeight_)
    : left(left_),
      top(top_),
      cellWidth(cellWidth_),
      cellHeight(cellHeight_),
      // A grid with a negative count, or cells without size, has no cells: a
      // zero cell size would divide by zero in every position lookup.
      hCells(cellWidth_ > 0 && cellHeight_ > 0 ? std::max(hCells_, 0) : 0),
      vCells(cellWidth_ > 0 && cellHeight_ > 0 ? std::max(vCells_, 0) : 0) {
    // Leaves the array empty when either count is 0, which includes cells without size.
    // SetRectangle, AddInstance and FindPath test for an empty array before they divide, so a grid
    // that has cells must also have positive cell sizes.
    cells.assign(static_cast<size_t>(hCells) * static_cast<size_t>(vCells), kFree);
}

// Reporting blocked outside the grid gives the search a closed border: FindPath looks at the
// neighbours of edge cells without range checks of its own.
int32_t CGrid::Get(int32_t h, int32_t v) const {
    if (h < 0 || h >= hCells || v < 0 || v >= vCells) return kBlocked;
    // With 3 rows, column 2 and row 1 give 1 + 2 * 3 = 7. FindPath builds and splits the same
    // index by hand, so a change of layout has to be made there too.
    return cells[static_cast<size_t>(v + h * vCells)];
}

void CGrid::Set(int32_t h, int32_t v, int32_t value) {
    if (h < 0 || h >= hCells || v < 0 || v >= vCells) return;
    cells[static_cast<size_t>(v + h * vCells)] = value;
}

void CGrid::ClearAll() { std::fill(cells.begin(), cells.end(), kFree); }

// Converts room positions to cell ranges with both ends included, then clamps them to the grid.
// With left 0 and cells 32 wide, x from 40 to 100 gives columns 1 to 3, and an end at exactly 96
// still takes column 3. A rectangle wholly to the right of or below the grid gives a first index
// above the last, so the loops do nothing.
void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    if (cells.empty()) return;
    const int32_t h0 = std::max((std::min(x1, x2) - left) / cellWidth, 0);
    const int32_t h1 = std::min((std::max(x1, x2) - left) / cellWidth, hCells - 1);
    const int32_t v0 = std::max((std::min(y1, y2) - top) / cellHeight, 0);
    const int32_t v1 = std::min((std::max(y1, y2) - top) / cellHeight, vCells - 1);
    for (int32_t h = h0; h <= h1; ++h) {
        for (int32_t v = v0; v <= v1; ++v) Set(h, v, value);
    }
}

// Blocks the cells under the instance's bounding box, or, when precise, only those of them where
// the instance passes a collision test with the cell's rectangle. It only adds blocked cells, so
// several instances can be added one after another.
void CGrid::AddInstance(CInstance* inst, bool precise) {
    if (cells.empty()) return;
    // With left 0 and cells 32 wide, a box from 32 to 64 ends at 63.9999 and takes column 1 alone.
    // In legacy mode the border is 0, so the same box reaches 64 / 32 = 2 and takes column 2 as
    // well.
    const float e = Collision_LegacyMode() ? 0.0f : kBoxBorder;
    // The box fields are read directly below, so the refresh has to come before the cell range is
    // worked out.
    inst->RefreshBoundingBox(true);
    const int32_t h0 = std::max(static_cast<int32_t>((inst->bboxLeft + e - float(left)) / float(cellWidth)), 0);
    const int32_t h1 =
        std::min(static_cast<int32_t>((inst->bboxRight - e - float(left)) / float(cellWidth)), hCells - 1);
    const int32_t v0 = std::max(static_cast<int32_t>((inst->bboxTop + e - float(top)) / float(cellHeight)), 0);
    const int32_t v1 =
        std::min(static_cast<int32_t>((inst->bboxBottom - e - float(top)) / float(cellHeight)), vCells - 1);
    // The lookup reads the collision kind of spriteIndex, so it is made only when maskIndex names
    // no other sprite. It can turn precise on against the caller's wish, but not off.
    if (!precise && inst->maskIndex < 0) {
        // A rotated-rectangle sprite covers less than its box: test it.
        SpriteMaskInfo s;
        if (SpriteMask_Get(inst->spriteIndex, &s) && s.collisionKind == kSpriteCollideRotated) precise = true;
    }
    for (int32_t h = h0; h <= h1; ++h) {
        for (int32_t v = v0; v <= v1; ++v) {
            if (!precise) {
                Set(h, v, kBlocked);
                continue;
            }
            // A blocked cell cannot change any more here, so the costlier collision test is
            // skipped.
            if (Get(h, v) == kBlocked) continue;
            const float x1 = float(left + h * cellWidth);
            const float y1 = float(top + v * cellHeight);
            // The far edges are one less than the cell size, so neighbouring cells do not share an
            // edge: column 1 of a grid at 0 with cells 32 wide is tested from 32 to 63.
            if (inst->CollideRectangle(x1, y1, x1 + float(cellWidth) - 1, y1 + float(cellHeight) - 1, true)) {
                Set(h, v, kBlocked);
            }
        }
    }
}

// Floods outwards from the start cell, writing each reached cell's distance plus 1 into the grid
// itself, then walks from the goal back down the numbers. The path is touched only after the goal
// has been reached.
bool CGrid::FindPath(CPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool diagonal) {
    if (cells.empty()) return false;
    const int32_t sh = (xStart - left) / cellWidth;
    const int32_t sv = (yStart - top) / cellHeight;
    const int32_t gh = (xGoal - left) / cellWidth;
    const int32_t gv = (yGoal - top) / cellHeight;
    if (sh < 0 || sh >= hCells || sv < 0 || sv >= vCells || gh < 0 || gh >= hCells || gv < 0 || gv >= vCells) {
        return false;
    }
    // The early exits up to here come before the first mark is written, so they need no clean-up.
    if (Get(sh, sv) == kBlocked || Get(gh, gv) == kBlocked) return false;

    const int32_t start = sv + sh * vCells;
    const int32_t goal = gv + gh * vCells;
    // The start counts as 1 rather than 0, since 0 means free and the flood would enter it again.
    cells[static_cast<size_t>(start)] = 1;
    g_queue.clear();
    g_queue.push_back(start);
    bool found = false;
    // Cells stay in the queue and only the head index moves on. The size is read again each round
    // because the body appends, and c is a copy because appending may move the vector's storage.
    for (size_t head = 0; head < g_queue.size(); ++head) {
        const int32_t c = g_queue[head];
        if (c == goal) {
            found = true;
            break;
        }
        // Undoes the column-by-column index: with 10 rows, cell 34 is column 3, row 4.
        const int32_t h = c / vCells;
        const int32_t v = c % vCells;
        const int32_t next = cells[static_cast<size_t>(c)] + 1;
        // Numbers a cell at the moment it is queued, so no cell is queued twice and the first
        // number it gets is its lowest. The result is true only if this very call took the cell;
        // one that is blocked, outside or already numbered gives false.
        auto reach = [&](int32_t nh, int32_t nv) {
            if (Get(nh, nv) != kFree) return false;
            Set(nh, nv, next);
            g_queue.push_back(nv + nh * vCells);
            return true;
        };
        const bool l = reach(h - 1, v);
        const bool r = reach(h + 1, v);
        const bool u = reach(h, v - 1);
        const bool d = reach(h, v + 1);
        // A diagonal is tried only when both straight cells beside it were taken in this same
        // round, so a route does not cut across the corner of a blocked cell. The four straight
        // calls must therefore run first.
        if (diagonal) {
            if (l && d) reach(h - 1, v + 1);
            if (l && u) reach(h - 1, v - 1);
            if (r && d) reach(h + 1, v + 1);
            if (r && u) reach(h + 1, v - 1);
        }
    }

    if (found) {
        path->Clear();
        path->SetKind(0);
        path->SetClosed(false);
        // The walk runs from goal to start, so the points are added backwards and reversed at the
        // end. The two end points are the exact positions asked for, while the cells between them
        // give their centres.
        path->AddPoint(float(xGoal), float(yGoal), kRoutePointSpeed);
        int32_t h = gh;
        int32_t v = gv;
        while (h != sh || v != sv) {
            // Each step looks for a neighbour numbered one lower, down to 1 at the start. The
            // start cell ends the loop, so the wanted number is at least 1 and cannot match a
            // free, blocked or outside cell.
            const int32_t want = Get(h, v) - 1;
            auto isStep = [&](int32_t nh, int32_t nv) { return Get(nh, nv) == want; };
            auto open = [&](int32_t nh, int32_t nv) { return Get(nh, nv) != kBlocked; };
            int32_t nh = h, nv = v;
            // Straight neighbours come before diagonal ones, so where both hold the wanted number
            // the route goes straight. A diagonal also needs both cells beside it to be open, the
            // same corner rule as in the flood.
            if (isStep(h - 1, v)) {
                nh = h - 1;
            } else if (isStep(h + 1, v)) {
                nh = h + 1;
            } else if (isStep(h, v - 1)) {
                nv = v - 1;
            } else if (isStep(h, v + 1)) {
                nv = v + 1;
            } else if (diagonal && isStep(h - 1, v + 1) && open(h - 1, v) && open(h, v + 1)) {
                nh = h - 1, nv = v + 1;
            } else if (diagonal && isStep(h + 1, v + 1) && open(h + 1, v) && open(h, v + 1)) {
                nh = h + 1, nv = v + 1;
            } else if (diagonal && isStep(h - 1, v - 1) && open(h - 1, v) && open(h, v - 1)) {
                nh = h - 1, nv = v - 1;
            } else if (diagonal && isStep(h + 1, v - 1) && open(h + 1, v) && open(h, v - 1)) {
                nh = h + 1, nv = v - 1;
            } else {
                break;  // cannot happen: every reached cell has a predecessor
            }
            h = nh;
            v = nv;
            // The start cell's centre is left out because the exact start position is added after
            // the loop. When start and goal share a cell, the loop does not run and the path has
            // just those two points.
            if (h != sh || v != sv) {
                path->AddPoint(float(left + h * cellWidth + cellWidth / 2), float(top + v * cellHeight + cellHeight / 2),
                               kRoutePointSpeed);
            }
        }
        path->AddPoint(float(xStart), float(yStart), kRoutePointSpeed);
        path->Reverse();
    }
    // Runs after failed searches too. A number left behind would count as neither free nor
    // blocked, and the next search could not enter that cell.
    for (int32_t& cell : cells) {
        if (cell > 0) cell = kFree;
    }
    return found;
}

// ---- the grid table ----

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t hCells, int32_t vCells, int32_t cellWidth,
                          int32_t cellHeight) {
    // The lowest empty slot is used before the table grows, so ids are recycled: after ids 0 to 2
    // exist and 1 is destroyed, the next grid gets 1 and the one after it 3. An old id kept by a
    // script may thus come to name a new grid.
    CGrid* grid = new CGrid(left, top, hCells, vCells, cellWidth, cellHeight);
    for (size_t i = 0; i < g_grids.size(); ++i) {
        if (g_grids[i] == nullptr) {
            g_grids[i] = grid;
            return static_cast<int32_t>(i);
        }
    }
    g_grids.push_back(grid);
    return static_cast<int32_t>(g_grids.size()) - 1;
}

// The table keeps ownership. The pointer holds until MotionGrid_Destroy is called for this id or
// MotionGrid_FreeAll runs.
CGrid* MotionGrid_Get(int32_t id) {
    if (id < 0 || id >= static_cast<int32_t>(g_grids.size())) return nullptr;
    return g_grids[static_cast<size_t>(id)];
}

void MotionGrid_Destroy(int32_t id) {
    CGrid* grid = MotionGrid_Get(id);
    if (grid == nullptr) return;
    delete grid;
    // The slot is emptied instead of erased, because erasing would shift the ids of the grids
    // behind it. Destroying the same id again then finds null and does nothing.
    g_grids[static_cast<size_t>(id)] = nullptr;
}

void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->SetRectangle(x1, y1, x2, y2, kBlocked);
}

void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->SetRectangle(x1, y1, x2, y2, kFree);
}

namespace {

// Fetches the table and its size on each call, so calling it again after a script has run shows
// whether the ds_grid still exists.
CDS_Grid* DsGridById(int32_t id) {
    int32_t count = 0;
    void** table = DsGrid_GetTable(&count);
    if (table == nullptr || id < 0 || id >= count) return nullptr;
    return static_cast<CDS_Grid*>(table[id]);
}

}  // namespace

void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid) {
    CGrid* grid = MotionGrid_Get(id);
    CDS_Grid* ds = DsGridById(dsGrid);
    if (grid == nullptr || ds == nullptr) {
        Error_ReportRuntime("Invalid source or destination grid");
        return;
    }
    // Columns must match width and rows must match height exactly; nothing is cropped or padded,
    // and on a mismatch the ds_grid is left as it was.
    if (ds->width != grid->hCells || ds->height != grid->vCells) {
        Error_ReportRuntime("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    for (int32_t y = 0; y < ds->height; ++y) {
        for (int32_t x = 0; x < ds->width; ++x) {
            RValue v;
            Value_InitReal(&v, grid->Get(x, y));
            DsGrid_Set(dsGrid, x, y, &v);
        }
    }
}

void MotionGrid_FromDsGrid(int32_t id, int32_t dsGrid, const RValue* function) {
    CGrid* grid = MotionGrid_Get(id);
    CDS_Grid* ds = DsGridById(dsGrid);
    if (grid == nullptr || ds == nullptr) {
        Error_ReportRuntime("ds_grid_to_mp_grid :: Invalid source or destination grid");
        return;
    }
    if (ds->width != grid->hCells || ds->height != grid->vCells) {
        Error_ReportRuntime("ds_grid_to_mp_grid :: Error, grid sizes do not match");
        return;
    }
    for (int32_t y = 0; y < ds->height; ++y) {
        for (int32_t x = 0; x < ds->width; ++x) {
            bool blocked;
            if (function != nullptr) {
                RValue args[3];
                // The function gets its own copy of the cell value, which is freed after the call.
                // The two coordinates are plain numbers and need no freeing.
                Value_Copy(&args[0], ds->Cell(x, y));
                Value_InitReal(&args[1], x);
                Value_InitReal(&args[2], y);
                RValue answer;
                Value_InitUndefined(&answer);
                RValue method = *function;
                Method_InvokeBound(nullptr, nullptr, &answer, &method, 3, args);
                // The answer has to be turned into a bool before it is freed.
                blocked = Value_ToBool(&answer);
                Value_Free(&answer);
                Value_Free(&args[0]);
                // The callback may have resized or destroyed the ds grid.
                ds = DsGridById(dsGrid);
                // Stops without an error once the current cell is gone. Cells converted so far
                // keep their new state and the rest keep their old one.
                if (ds == nullptr || !ds->Inside(x, y)) return;
            } else {
                const RValue* cell = ds->Cell(x, y);
                const double n = Value_ToReal(cell);
                // Without a function any number but 0 blocks, such as 0.2 or -1, and so does NaN.
                // A grid written out by MotionGrid_ToDsGrid therefore reads back the same.
                blocked = n != 0 || isnan(n);
            }
            grid->Set(x, y, blocked ? kBlocked : kFree);
        }
    }
}

// The size includes empty slots: a table holding grid, empty, grid, empty gives count 2, highest 2
// and size 4.
void MotionGrid_GetStats(int32_t* count, int32_t* highest, int32_t* size) {
    *count = 0;
    *highest = -1;
    for (size_t i = 0; i < g_grids.size(); ++i) {
        if (g_grids[i] == nullptr) continue;
        ++*count;
        *highest = static_cast<int32_t>(i);
    }
    *size = static_cast<int32_t>(g_grids.size());
}

// Empty slots need no check, as deleting null does nothing. Clearing the table makes ids start
// from 0 again.
void MotionGrid_FreeAll() {
    for (CGrid* grid : g_grids) delete grid;
    g_grids.clear();
}

// ---- built-ins ----

namespace {

#define GRID_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

// A grid or ds_grid id: a reference gives its index.
int32_t IdArg(RValue* args, int i) {
    if (Value_Kind(&args[i]) == VALUE_REF) return Value_RefIndex(&args[i]);
    return Arg_GetInt32(args, i);
}

GRID_BUILTIN(F_GridCreate) {
    (void)self, (void)other, (void)argc;
    Value_InitReal(result, MotionGrid_Create(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                             Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5)));
}

GRID_BUILTIN(F_GridDestroy) {
    (void)result, (void)self, (void)other, (void)argc;
    MotionGrid_Destroy(IdArg(args, 0));
}

GRID_BUILTIN(F_GridClearAll) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CGrid* grid = MotionGrid_Get(IdArg(args, 0))) grid->ClearAll();
}

GRID_BUILTIN(F_GridClearCell) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CGrid* grid = MotionGrid_Get(IdArg(args, 0))) grid->Set(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), kFree);
}

GRID_BUILTIN(F_GridAddCell) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CGrid* grid = MotionGrid_Get(IdArg(args, 0))) grid->Set(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), kBlocked);
}

GRID_BUILTIN(F_GridGetCell) {
    (void)self, (void)other, (void)argc;
    CGrid* grid = MotionGrid_Get(IdArg(args, 0));
    // A missing grid reads as blocked, the same answer as a cell outside an existing grid.
    Value_InitReal(result, grid != nullptr ? grid->Get(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)) : kBlocked);
}

GRID_BUILTIN(F_GridClearRectangle) {
    (void)result, (void)self, (void)other, (void)argc;
    MotionGrid_ClearRectangle(IdArg(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                              Arg_GetInt32(args, 4));
}

GRID_BUILTIN(F_GridAddRectangle) {
    (void)result, (void)self, (void)other, (void)argc;
    MotionGrid_AddRectangle(IdArg(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                            Arg_GetInt32(args, 4));
}

GRID_BUILTIN(F_GridAddInstances) {
    (void)result, (void)argc;
    CGrid* grid = MotionGrid_Get(IdArg(args, 0));
    if (grid == nullptr) return;
    const int32_t target = IdArg(args, 1);
    const bool precise = Arg_GetBool(args, 2);
    for (InstanceIterator it(target, self, other, false); it.Current() != nullptr; it.Advance()) {
        CInstance* inst = Instance_From(it.Current());
        // The iterator may yield instances that are no longer live; those must not block cells.
        if (inst != nullptr && inst->IsLive()) grid->AddInstance(inst, precise);
    }
}

GRID_BUILTIN(F_GridPath) {
    (void)self, (void)other, (void)argc;
    const int32_t id = IdArg(args, 0);
    const int32_t path = IdArg(args, 1);
    // The path is checked before the grid. A missing path is reported as an error and result is
    // not written here, while a missing grid quietly gives 0, just like a route that was not
    // found.
    if (!Path_Exists(path)) {
        Error_ReportRuntime("Trying to assign to a non-existing path.");
        return;
    }
    CGrid* grid = MotionGrid_Get(id);
    const bool found = grid != nullptr && grid->FindPath(Path_Get(path), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                                                         Arg_GetInt32(args, 4), Arg_GetInt32(args, 5),
                                                         Arg_GetBool(args, 6));
    Value_InitReal(result, found ? 1 : 0);
}

GRID_BUILTIN(F_GridDraw) {
    (void)result, (void)self, (void)other, (void)argc;
    CGrid* grid = MotionGrid_Get(IdArg(args, 0));
    if (grid == nullptr) return;
    for (int32_t h = 0; h < grid->hCells; ++h) {
        for (int32_t v = 0; v < grid->vCells; ++v) {
            // Draws one rectangle per cell, so the cost grows with columns times rows.
            const uint32_t c = grid->Get(h, v) == kBlocked ? kBlockedColour : kFreeColour;
            const float x1 = float(grid->left + h * grid->cellWidth);
            const float y1 = float(grid->top + v * grid->cellHeight);
            Draw_RectangleColour(x1, y1, x1 + float(grid->cellWidth), y1 + float(grid->cellHeight), c, c, c, c, false);
        }
    }
}

GRID_BUILTIN(F_GridToDsGrid) {
    (void)result, (void)self, (void)other;
    // Without a second argument the id becomes -1, which DsGridById rejects, so the call ends in
    // the runtime error for an invalid grid.
    MotionGrid_ToDsGrid(IdArg(args, 0), argc > 1 ? IdArg(args, 1) : -1);
}

// Handed to the ds_grid code as a callback by MotionGrid_RegisterBuiltins. The destination id
// comes first and the source second.
void CopyFromDsGrid(int32_t mpGridId, int32_t dsGridId, const RValue* function) {
    MotionGrid_FromDsGrid(mpGridId, dsGridId, function);
}

}  // namespace

// Most handlers read args without looking at argc, so the number given here has to cover the
// highest index they use: mp_grid_path reads args[0] to args[6] and registers 7.
void MotionGrid_RegisterBuiltins() {
    Builtin_Register("mp_grid_create", F_GridCreate, 6);
    Builtin_Register("mp_grid_destroy", F_GridDestroy, 1);
    Builtin_Register("mp_grid_clear_all", F_GridClearAll, 1);
    Builtin_Register("mp_grid_clear_cell", F_GridClearCell, 3);
    Builtin_Register("mp_grid_clear_rectangle", F_GridClearRectangle, 5);
    Builtin_Register("mp_grid_add_cell", F_GridAddCell, 3);
    Builtin_Register("mp_grid_get_cell", F_GridGetCell, 3);
    Builtin_Register("mp_grid_add_rectangle", F_GridAddRectangle, 5);
    Builtin_Register("mp_grid_add_instances", F_GridAddInstances, 3);
    Builtin_Register("mp_grid_path", F_GridPath, 7);
    Builtin_Register("mp_grid_draw", F_GridDraw, 1);
    Builtin_Register("mp_grid_to_ds_grid", F_GridToDsGrid, 1);
    DsGrid_SetMpGridCopy(CopyFromDsGrid);
}
