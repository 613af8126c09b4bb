// The ds_grid_* built-ins, the checked and release-mode cell accessors, and
// the direct cell entry points of compiled code. No grid operation takes
// DsMutex.
#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/function/Ds.h"
#include "runner/function/DsBuiltins.h"
#include "runner/function/DsTables.h"

namespace {

// Null until DsGrid_SetMpGridCopy installs a function; while it is null, ds_grid_to_mp_grid copies
// nothing.
DsGridToMpGridFn g_mpGridCopy = nullptr;

// Turns argument i into a grid by way of its slot. The slot is handed out even when no grid is
// found, so callers go by the returned pointer, which they must test for null.
CDS_Grid* GridArg(RValue* args, int i = 0, int32_t* slotOut = nullptr) {
    int32_t slot = Ds_ResolveArg(args, i, DS_KIND_GRID, true);
    if (slotOut != nullptr) *slotOut = slot;
    return Ds_At<CDS_Grid>(DS_KIND_GRID, slot);
}

// Only prints: no runtime error is raised, and the calling built-in simply returns. The wording
// matches the message of CDS_Grid::ApplyAt.
void PrintBounds(const char* verb, int32_t id, int32_t x, int32_t y, const CDS_Grid* g) {
    OutputConsole->Output("Grid %d, index out of bounds %s [%d,%d] - size is [%d,%d]\n", id, verb, x, y, g->width,
                          g->height);
}

// The cell store: the proxy made for a collectable value and held around it.
void StoreCell(CDS_Grid* g, int32_t x, int32_t y, const RValue* value) {
    // The order matters: the hold takes the proxy pointer as it stands, so a proxy made after it
    // would not be held during the store.
    if (g->proxy == nullptr && Ds_IsCollectable(value)) Ds_EnsureProxy(&g->proxy, DS_KIND_GRID, g);
    DsRootHold hold(g->proxy);
    Ds_StoreHeld(g->Cell(x, y), value);
}

// Grid and cell of a checked set form; null after the bounds message.
CDS_Grid* CheckedCell(RValue* args, int32_t* x, int32_t* y, const char* verb) {
    // Kept for the message, which names the resolved slot rather than the raw argument.
    int32_t slot = -1;
    CDS_Grid* g = GridArg(args, 0, &slot);
    if (g == nullptr) return nullptr;
    *x = Arg_GetInt32(args, 1);
    *y = Arg_GetInt32(args, 2);
    // The coordinates are written before this test but are fit for use only when a grid is
    // returned; callers leave x and y uninitialized until then.
    if (!g->Inside(*x, *y)) {
        PrintBounds(verb, slot, *x, *y, g);
        return nullptr;
    }
    return g;
}

// The size is checked in DsGrid_Create, which also sets the result when it refuses.
DS_BUILTIN(F_DsGridCreate) { DsGrid_Create(result, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }

// Destruction goes by slot rather than by grid pointer; a negative slot means the argument was
// refused.
DS_BUILTIN(F_DsGridDestroy) {
    int32_t slot = Ds_ResolveArg(args, 0, DS_KIND_GRID, true);
    if (slot >= 0) Ds_DestroyAt(DS_KIND_GRID, slot);
}

// The target comes first and the source second. Both must resolve before anything changes, since
// Assign throws away the target's size and content.
DS_BUILTIN(F_DsGridCopy) {
    CDS_Grid* target = GridArg(args);
    if (target == nullptr) return;
    if (CDS_Grid* source = GridArg(args, 1)) target->Assign(source);
}

DS_BUILTIN(F_DsGridResize) {
    CDS_Grid* g = GridArg(args);
    if (g == nullptr) return;
    int32_t width = Arg_GetInt32(args, 1), height = Arg_GetInt32(args, 2);
    // More cells than one container array can hold would make an allocation
    // the engine allocator cannot record: such a size is refused as a
    // runtime error in the create built-in's words, and the grid stays.
    if (static_cast<int64_t>(width) * height > kDsMaxSlots && width > 0 && height > 0) {
        Error_ReportRuntime("ds_grid_resize :: invalid ds_grid size (%d, %d)", width, height);
        return;
    }
    g->Resize(width, height);
}

// The 0 is stored first, so a refused grid still reads as a width of 0.
DS_BUILTIN(F_DsGridWidth) {
    Ds_ReturnNumber(result, 0);
    if (CDS_Grid* g = GridArg(args)) Ds_ReturnNumber(result, g->width);
}

// Unlike the width, a refused grid leaves the height's result undefined.
DS_BUILTIN(F_DsGridHeight) {
    if (CDS_Grid* g = GridArg(args)) Ds_ReturnNumber(result, g->height);
}

DS_BUILTIN(F_DsGridClear) {
    if (CDS_Grid* g = GridArg(args)) g->Clear(&args[1]);
}

// Returns nothing; the pre and post forms below make the same store and also hand back a value.
DS_BUILTIN(F_DsGridSet) {
    int32_t x, y;
    if (CDS_Grid* g = CheckedCell(args, &x, &y, "writing")) StoreCell(g, x, y, &args[3]);
}

// Returns the cell as it stands after the store: with 5 in the cell and 6 written, the result is
// 6. The copy must therefore follow the store.
DS_BUILTIN(F_DsGridSetPre) {
    int32_t x, y;
    CDS_Grid* g = CheckedCell(args, &x, &y, "writing");
    if (g == nullptr) return;
    StoreCell(g, x, y, &args[3]);
    Ds_ReturnCopy(result, g->Cell(x, y));
}

// Returns the cell as it was before the store: with 5 in the cell and 6 written, the result is 5.
// Storing first would lose the old value.
DS_BUILTIN(F_DsGridSetPost) {
    int32_t x, y;
    CDS_Grid* g = CheckedCell(args, &x, &y, "writing");
    if (g == nullptr) return;
    Ds_ReturnCopy(result, g->Cell(x, y));
    StoreCell(g, x, y, &args[3]);
}

// Outside the grid the message is printed and the result is left untouched, unlike DsGrid_Get,
// which sets it to undefined.
DS_BUILTIN(F_DsGridGet) {
    int32_t x, y;
    if (CDS_Grid* g = CheckedCell(args, &x, &y, "reading")) Ds_ReturnCopy(result, g->Cell(x, y));
}

// The release-mode forms skip the bounds message; they still never step
// outside the cells.
DS_BUILTIN(DsGrid_SetUnchecked) {
    CDS_Grid* g = GridArg(args);
    if (g == nullptr) return;
    int32_t x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    // A write outside the grid is dropped silently.
    if (g->Inside(x, y)) StoreCell(g, x, y, &args[3]);
}

DS_BUILTIN(DsGrid_GetUnchecked) {
    CDS_Grid* g = GridArg(args);
    if (g == nullptr) return;
    int32_t x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    // A read outside the grid leaves the result as it came in.
    if (g->Inside(x, y)) Ds_ReturnCopy(result, g->Cell(x, y));
}

// Does not use CheckedCell, because ApplyAt tests the bounds and prints the message itself; the
// slot is passed along for that message.
void ApplyAtArgs(RValue* args, int32_t op) {
    int32_t slot = -1;
    CDS_Grid* g = GridArg(args, 0, &slot);
    if (g != nullptr) g->ApplyAt(slot, op, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &args[3]);
}

DS_BUILTIN(F_DsGridAdd) { ApplyAtArgs(args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiply) { ApplyAtArgs(args, DS_GRID_MULTIPLY); }

// Shared by the set, add and multiply forms, which differ only in op. Four coordinates come before
// the value, which is therefore args[5]. No bounds are tested here: the coordinates reach
// ApplyRegion as given.
void RegionArgs(RValue* args, int32_t op) {
    if (CDS_Grid* g = GridArg(args)) {
        g->ApplyRegion(op, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                       &args[5]);
    }
}

DS_BUILTIN(F_DsGridSetRegion) { RegionArgs(args, DS_GRID_SET); }
DS_BUILTIN(F_DsGridAddRegion) { RegionArgs(args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiplyRegion) { RegionArgs(args, DS_GRID_MULTIPLY); }

// The three numbers are read as reals, so a 2.5 keeps its fraction until it reaches ApplyDisk.
// With one number fewer than a region, the value sits in args[4].
void DiskArgs(RValue* args, int32_t op) {
    if (CDS_Grid* g = GridArg(args)) {
        g->ApplyDisk(op, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3), &args[4]);
    }
}

DS_BUILTIN(F_DsGridSetDisk) { DiskArgs(args, DS_GRID_SET); }
DS_BUILTIN(F_DsGridAddDisk) { DiskArgs(args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiplyDisk) { DiskArgs(args, DS_GRID_MULTIPLY); }

// Nothing changes unless both grids resolve. The two arguments may name the same grid, as no test
// here excludes it, so ApplyGridRegion can receive its own grid as the source.
void GridRegionArgs(RValue* args, int32_t op) {
    CDS_Grid* g = GridArg(args);
    if (g == nullptr) return;
    CDS_Grid* source = GridArg(args, 1);
    if (source == nullptr) return;
    g->ApplyGridRegion(op, source, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                       Arg_GetInt32(args, 5), Arg_GetInt32(args, 6), Arg_GetInt32(args, 7));
}

DS_BUILTIN(F_DsGridSetGridRegion) { GridRegionArgs(args, DS_GRID_SET); }
DS_BUILTIN(F_DsGridAddGridRegion) { GridRegionArgs(args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiplyGridRegion) { GridRegionArgs(args, DS_GRID_MULTIPLY); }

// Pointers to members let one helper unpack the arguments for a whole family of queries. A new
// query must match one of these four signatures to be passed to its helper.
typedef void (CDS_Grid::*RectStat)(RValue*, int32_t, int32_t, int32_t, int32_t);
typedef void (CDS_Grid::*DiskStat)(RValue*, double, double, double);
typedef void (CDS_Grid::*RectSearch)(RValue*, int32_t, int32_t, int32_t, int32_t, const RValue*);
typedef void (CDS_Grid::*DiskSearch)(RValue*, double, double, double, const RValue*);

// Only the chosen member writes the result, so a refused grid leaves it untouched. The same holds
// for the three helpers that follow.
void RectStatArgs(RValue* result, RValue* args, RectStat stat) {
    if (CDS_Grid* g = GridArg(args)) {
        (g->*stat)(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
    }
}

void DiskStatArgs(RValue* result, RValue* args, DiskStat stat) {
    if (CDS_Grid* g = GridArg(args)) (g->*stat)(result, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3));
}

// The value sought is the last argument and is passed by address, with its kind intact: args[5]
// here, args[4] in the disk form.
void RectSearchArgs(RValue* result, RValue* args, RectSearch search) {
    if (CDS_Grid* g = GridArg(args)) {
        (g->*search)(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                     &args[5]);
    }
}

void DiskSearchArgs(RValue* result, RValue* args, DiskSearch search) {
    if (CDS_Grid* g = GridArg(args)) {
        (g->*search)(result, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3), &args[4]);
    }
}

DS_BUILTIN(F_DsGridGetSum) { RectStatArgs(result, args, &CDS_Grid::GetSum); }
DS_BUILTIN(F_DsGridGetMax) { RectStatArgs(result, args, &CDS_Grid::GetMax); }
DS_BUILTIN(F_DsGridGetMin) { RectStatArgs(result, args, &CDS_Grid::GetMin); }
DS_BUILTIN(F_DsGridGetMean) { RectStatArgs(result, args, &CDS_Grid::GetMean); }
DS_BUILTIN(F_DsGridGetDiskSum) { DiskStatArgs(result, args, &CDS_Grid::GetDiskSum); }
DS_BUILTIN(F_DsGridGetDiskMax) { DiskStatArgs(result, args, &CDS_Grid::GetDiskMax); }
DS_BUILTIN(F_DsGridGetDiskMin) { DiskStatArgs(result, args, &CDS_Grid::GetDiskMin); }
DS_BUILTIN(F_DsGridGetDiskMean) { DiskStatArgs(result, args, &CDS_Grid::GetDiskMean); }
DS_BUILTIN(F_DsGridValueExists) { RectSearchArgs(result, args, &CDS_Grid::ValueExists); }
DS_BUILTIN(F_DsGridValueX) { RectSearchArgs(result, args, &CDS_Grid::ValueX); }
DS_BUILTIN(F_DsGridValueY) { RectSearchArgs(result, args, &CDS_Grid::ValueY); }
DS_BUILTIN(F_DsGridValueDiskExists) { DiskSearchArgs(result, args, &CDS_Grid::ValueDiskExists); }
DS_BUILTIN(F_DsGridValueDiskX) { DiskSearchArgs(result, args, &CDS_Grid::ValueDiskX); }
DS_BUILTIN(F_DsGridValueDiskY) { DiskSearchArgs(result, args, &CDS_Grid::ValueDiskY); }

DS_BUILTIN(F_DsGridShuffle) {
    if (CDS_Grid* g = GridArg(args)) g->Shuffle();
}

DS_BUILTIN(F_DsGridWrite) {
    if (CDS_Grid* g = GridArg(args)) Ds_ReturnText(result, g->WriteToString());
}

DS_BUILTIN(F_DsGridRead) {
    CDS_Grid* g = GridArg(args);
    if (g == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // The third argument is optional, and argc is tested before it is read. Left out, zero or
    // negative, it gives false.
    bool legacy = argc > 2 && Arg_GetInt32(args, 2) > 0;
    g->ReadFromString(text, legacy);
}

// True gives direction 1 and false gives -1, by which CompareRows multiplies each comparison. A
// column outside the grid is ignored by Sort without a message.
DS_BUILTIN(F_DsGridSort) {
    if (CDS_Grid* g = GridArg(args)) g->Sort(Arg_GetInt32(args, 1), Arg_GetBool(args, 2) ? 1 : -1);
}

// Neither number is resolved to a grid here; both go on as plain indices. The script names the ds
// grid first, while the installed function takes the mp grid first, so the two swap places in the
// call.
DS_BUILTIN(F_DsGridToMpGrid) {
    int32_t dsGrid = Real_TruncateInt32(Arg_GetReal(args, 0));
    int32_t mpGrid = Real_TruncateInt32(Arg_GetReal(args, 1));
    // A script or built-in index serves as a function too: it is turned into
    // a method first.
    const RValue* function = nullptr;
    // With two arguments the function stays null and the copy still runs. A third argument that
    // yields no method stops the built-in before anything is copied.
    if (argc > 2) {
        function = Arg_GetMethod(args, 2, self, other);
        if (function == nullptr) return;
    }
    if (g_mpGridCopy != nullptr) g_mpGridCopy(mpGrid, dsGrid, function);
}

}  // namespace

// A later call replaces the earlier function, and null turns the copy off again.
void DsGrid_SetMpGridCopy(DsGridToMpGridFn copy) { g_mpGridCopy = copy; }

// The result is made a reference to -1 at once, so a refused size returns that instead of whatever
// the result held before.
void DsGrid_Create(RValue* result, int32_t width, int32_t height) {
    Ds_MakeRef(result, DS_KIND_GRID, -1);
    // Besides a negative size, one of more cells than a container array can
    // hold is refused the same way: its allocation could not be recorded.
    if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > kDsMaxSlots) {
        Error_ReportRuntime("ds_grid_create :: invalid ds_grid size (%d, %d)", width, height);
        return;
    }
    // The slot is claimed first, the new grid is put into it, and only then does the result change
    // from -1 to the real reference.
    int32_t slot = DsTable_Allocate(DS_KIND_GRID);
    DsTable_Put(DS_KIND_GRID, slot, new CDS_Grid(width, height));
    Ds_MakeRef(result, DS_KIND_GRID, slot);
}

namespace {
// The grid and cell of a direct access; null when refused (reported or
// printed in checked mode only).
CDS_Grid* DirectCell(int32_t id, int32_t x, int32_t y, const char* verb) {
    // The id becomes a slot and the slot a grid, and the null test below covers a failure of
    // either step. Despite the name, what comes back is the grid; the caller fetches the cell with
    // the same coordinates.
    int32_t slot = Ds_SlotOfId(DS_KIND_GRID, id);
    CDS_Grid* g = Ds_At<CDS_Grid>(DS_KIND_GRID, slot);
    if (g == nullptr) {
        if (g_DsChecked) Error_ReportRuntime("Data structure with index does not exist.");
        return nullptr;
    }
    // Cast to unsigned, a negative coordinate becomes a huge one, -1 turning into 4294967295, so
    // one comparison per axis refuses both ends: in a grid 10 wide, -1 and 10 both fail.
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(g->width) ||
        static_cast<uint32_t>(y) >= static_cast<uint32_t>(g->height)) {
        // A bad cell only prints, whereas a missing grid above raises a runtime error.
        if (g_DsChecked) PrintBounds(verb, id, x, y, g);
        return nullptr;
    }
    return g;
}
}  // namespace

void DsGrid_Get(RValue* result, int32_t id, int32_t x, int32_t y) {
    if (CDS_Grid* g = DirectCell(id, x, y, "reading")) {
        Ds_ReturnCopy(result, g->Cell(x, y));
        return;
    }
    // A refused read overwrites the result with undefined, so compiled code never sees a stale
    // value. The old content is released first, which means the result must already be a valid
    // value on entry.
    Value_Free(result);
    result->flags = 0;
    Value_InitUndefined(result);
}

// Shares StoreCell with the built-ins, so a collectable value gets its proxy and hold here too. A
// refused write is dropped.
void DsGrid_Set(int32_t id, int32_t x, int32_t y, const RValue* value) {
    if (CDS_Grid* g = DirectCell(id, x, y, "writing")) StoreCell(g, x, y, value);
}

// Switches both ways of reaching a cell together: the flag governs the direct calls through
// DirectCell, the rebinding governs calls by name. Changing only one would make them disagree
// about messages. Only the plain set and get have a quiet form; the pre, post, add and multiply
// forms print in either mode.
void DsGrid_RebindBuiltins(bool checked) {
    g_DsChecked = checked;
    Builtin_Rebind("ds_grid_set", checked ? F_DsGridSet : DsGrid_SetUnchecked);
    Builtin_Rebind("ds_grid_get", checked ? F_DsGridGet : DsGrid_GetUnchecked);
}

// The number after each handler counts its arguments, grid included: a region form has 6 (grid,
// four coordinates, value), a disk form 5. It must cover the highest args index that the handler
// reads without testing argc. The set and get handlers installed here are the checked ones, and
// g_DsChecked is left alone.
void DsGrid_RegisterBuiltins() {
    Builtin_Register("ds_grid_create", F_DsGridCreate, 2);
    Builtin_Register("ds_grid_destroy", F_DsGridDestroy, 1);
    Builtin_Register("ds_grid_copy", F_DsGridCopy, 2);
    Builtin_Register("ds_grid_resize", F_DsGridResize, 3);
    Builtin_Register("ds_grid_width", F_DsGridWidth, 1);
    Builtin_Register("ds_grid_height", F_DsGridHeight, 1);
    Builtin_Register("ds_grid_clear", F_DsGridClear, 2);
    Builtin_Register("ds_grid_set", F_DsGridSet, 4);
    Builtin_Register("ds_grid_set_pre", F_DsGridSetPre, 4);
    Builtin_Register("ds_grid_set_post", F_DsGridSetPost, 4);
    Builtin_Register("ds_grid_add", F_DsGridAdd, 4);
    Builtin_Register("ds_grid_multiply", F_DsGridMultiply, 4);
    Builtin_Register("ds_grid_set_region", F_DsGridSetRegion, 6);
    Builtin_Register("ds_grid_add_region", F_DsGridAddRegion, 6);
    Builtin_Register("ds_grid_multiply_region", F_DsGridMultiplyRegion, 6);
    Builtin_Register("ds_grid_set_disk", F_DsGridSetDisk, 5);
    Builtin_Register("ds_grid_add_disk", F_DsGridAddDisk, 5);
    Builtin_Register("ds_grid_multiply_disk", F_DsGridMultiplyDisk, 5);
    Builtin_Register("ds_grid_set_grid_region", F_DsGridSetGridRegion, 8);
    Builtin_Register("ds_grid_add_grid_region", F_DsGridAddGridRegion, 8);
    Builtin_Register("ds_grid_multiply_grid_region", F_DsGridMultiplyGridRegion, 8);
    Builtin_Register("ds_grid_get", F_DsGridGet, 3);
    Builtin_Register("ds_grid_get_sum", F_DsGridGetSum, 5);
    Builtin_Register("ds_grid_get_max", F_DsGridGetMax, 5);
    Builtin_Register("ds_grid_get_min", F_DsGridGetMin, 5);
    Builtin_Register("ds_grid_get_mean", F_DsGridGetMean, 5);
    Builtin_Register("ds_grid_get_disk_sum", F_DsGridGetDiskSum, 4);
    Builtin_Register("ds_grid_get_disk_max", F_DsGridGetDiskMax, 4);
    Builtin_Register("ds_grid_get_disk_min", F_DsGridGetDiskMin, 4);
    Builtin_Register("ds_grid_get_disk_mean", F_DsGridGetDiskMean, 4);
    Builtin_Register("ds_grid_value_exists", F_DsGridValueExists, 6);
    Builtin_Register("ds_grid_value_x", F_DsGridValueX, 6);
    Builtin_Register("ds_grid_value_y", F_DsGridValueY, 6);
    Builtin_Register("ds_grid_value_disk_exists", F_DsGridValueDiskExists, 5);
    Builtin_Register("ds_grid_value_disk_x", F_DsGridValueDiskX, 5);
    Builtin_Register("ds_grid_value_disk_y", F_DsGridValueDiskY, 5);
    Builtin_Register("ds_grid_shuffle", F_DsGridShuffle, 1);
    Builtin_Register("ds_grid_write", F_DsGridWrite, 1);
    Builtin_Register("ds_grid_read", F_DsGridRead, 2);
    Builtin_Register("ds_grid_sort", F_DsGridSort, 3);
    // Registered with -1 instead of a fixed count, as the handler takes two or three arguments and
    // tells them apart by argc.
    Builtin_Register("ds_grid_to_mp_grid", F_DsGridToMpGrid, -1);
}
