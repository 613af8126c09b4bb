// The grid container: width x height values, rows contiguous.
#include <stdlib.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/function/DsContainers.h"
#include "runner/run/Random.h"

namespace {
// Two strings added in a cell are joined in a buffer of this size; a longer
// join keeps the first 1023 bytes.
constexpr size_t kGridJoinBuffer = 1024;
// Shuffling makes this many swap passes per cell.
constexpr int32_t kShufflePassesPerCell = 8;

// A real is read straight from its field; a value of another kind goes through the Value_ToReal
// conversion.
double AsNumber(const RValue* v) { return Value_Kind(v) == VALUE_REAL ? v->real : Value_ToReal(v); }

// The caller works out d before the call, so releasing the old content first cannot disturb the
// sum or product being stored.
void SetNumber(RValue* cell, double d) {
    Value_Free(cell);
    cell->flags = 0;
    Value_InitReal(cell, d);
}
}  // namespace

// Changes one cell in place and takes no hold itself, so the caller must hold the proxy around it,
// as ApplyAt does. Adding 4 to a cell of 3 gives 7, and adding "cd" to "ab" gives "abcd"; a string
// added to a number, or a number to a string, leaves the cell as it was. An unknown op does
// nothing.
void DsGrid_ApplyOp(int32_t op, RValue* cell, const RValue* value) {
    switch (op) {
    case DS_GRID_SET: Ds_StoreHeld(cell, value); break;
    case DS_GRID_ADD: {
        uint32_t a = Value_Kind(cell);
        uint32_t b = Value_Kind(value);
        if (cell->kind == VALUE_STRING && value->kind == VALUE_STRING) {
            char joined[kGridJoinBuffer];
            const char* left = Value_GetText(cell);
            const char* right = Value_GetText(value);
            size_t n = strlen(left);
            if (n > kGridJoinBuffer - 1) n = kGridJoinBuffer - 1;
            memcpy(joined, left, n);
            size_t m = strlen(right);
            // The right text gets what room is left: after 1000 bytes on the left, a right text of
            // 50 is cut to 23, and the terminator takes the last byte of the buffer.
            if (m > kGridJoinBuffer - 1 - n) m = kGridJoinBuffer - 1 - n;
            memcpy(joined + n, right, m);
            joined[n + m] = '\0';
            // Both texts are in the buffer by now, so the cell's old text may go, even when value
            // is the cell itself.
            Value_AssignString(cell, joined);
        } else if (a != VALUE_OBJECT && b != VALUE_OBJECT && a != VALUE_STRING && b != VALUE_STRING) {
            SetNumber(cell, AsNumber(cell) + AsNumber(value));
        }
        break;
    }
    case DS_GRID_MULTIPLY:
        if (Value_Kind(cell) == VALUE_STRING || Value_Kind(value) == VALUE_STRING) break;
        SetNumber(cell, AsNumber(cell) * AsNumber(value));
        break;
    default: break;
    }
}

// SetSize tests cells before it assigns it, so the field must already be null when this body runs.
CDS_Grid::CDS_Grid(int32_t w, int32_t h) { SetSize(w, h); }

// The cells are released while width and height still give their count; only then are the fields
// cleared and the proxy detached.
CDS_Grid::~CDS_Grid() {
    ReleaseCells();
    Memory_Free(cells, 0);
    cells = nullptr;
    width = 0;
    height = 0;
    Ds_DetachProxy(&proxy);
}

// Releases the values but keeps the block. Each cell is left undefined, so a second pass over the
// same block finds nothing more to release.
void CDS_Grid::ReleaseCells() {
    if (cells == nullptr) return;
    int64_t n = static_cast<int64_t>(width) * height;
    for (int64_t i = 0; i < n; ++i) {
        Value_Free(&cells[i]);
        Value_InitUndefined(&cells[i]);
    }
}

// Discards the old content; Resize is the form that keeps it. The release must come before the new
// sizes are written, because it counts cells by the old ones. With a zero side there is no block
// although the sizes are recorded: 0 x 5 has height 5 and null cells, hence the null tests in the
// other methods.
void CDS_Grid::SetSize(int32_t w, int32_t h) {
    ReleaseCells();
    width = w;
    height = h;
    if (w <= 0 || h <= 0) {
        Memory_Free(cells, 0);
        cells = nullptr;
        return;
    }
    size_t bytes = sizeof(RValue) * static_cast<size_t>(w) * static_cast<size_t>(h);
    Memory_ReallocField(reinterpret_cast<void**>(&cells), bytes, __FILE__, __LINE__);
    memset(cells, 0, bytes);  // every cell the number 0
}

void CDS_Grid::Assign(const CDS_Grid* source) {
    // A grid copied onto itself keeps its cells: SetSize releases and zeroes
    // every cell first, which would zero the source as well.
    if (source == this) return;
    SetSize(source->width, source->height);
    // The source's proxy is the sign that it may hold collectable values, so the target gets its
    // own before the first store, and the hold covers the whole loop.
    if (proxy == nullptr && source->proxy != nullptr) Ds_EnsureProxy(&proxy, DS_KIND_GRID, this);
    DsRootHold hold(proxy);
    if (cells == nullptr || source->cells == nullptr) return;
    int64_t n = static_cast<int64_t>(width) * height;
    for (int64_t i = 0; i < n; ++i) Ds_StoreHeld(&cells[i], &source->cells[i]);
}

void CDS_Grid::Clear(const RValue* value) {
    if (cells == nullptr) return;
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) Store(Cell(x, y), value);
    }
}

// Detaching the old block and zeroing the sizes first keeps SetSize from releasing the values that
// are still to be copied. Old cells are indexed by the old width: going from 4 to 6 columns, cell
// (1,2) moves from index 9 to 13. Cells outside the old size stay 0.
void CDS_Grid::Resize(int32_t w, int32_t h) {
    RValue* oldCells = cells;
    int32_t oldWidth = width;
    int32_t oldHeight = height;
    cells = nullptr;
    width = 0;
    height = 0;
    SetSize(w, h);
    if (oldCells != nullptr && cells != nullptr) {
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                if (x < oldWidth && y < oldHeight) Store(Cell(x, y), &oldCells[x + y * oldWidth]);
            }
        }
    }
    // Every old value is released here, the carried ones too, so each new cell must own its own
    // reference by this point.
    if (oldCells != nullptr) {
        int64_t n = static_cast<int64_t>(oldWidth) * oldHeight;
        for (int64_t i = 0; i < n; ++i) Value_Free(&oldCells[i]);
        Memory_Free(oldCells, 0);
    }
}

// The id serves only the message. The proxy must exist before the hold is taken, and the hold must
// cover the operation.
void CDS_Grid::ApplyAt(int32_t id, int32_t op, int32_t x, int32_t y, const RValue* value) {
    if (!Inside(x, y)) {
        OutputConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y, width,
                              height);
        return;
    }
    if (proxy == nullptr && Ds_IsCollectable(value)) Ds_EnsureProxy(&proxy, DS_KIND_GRID, this);
    DsRootHold hold(proxy);
    DsGrid_ApplyOp(op, Cell(x, y), value);
}

namespace {
// A qsort comparison receives no context of its own, so Sort passes the cells, width, column and
// direction through these. They serve one sort at a time.
const RValue* g_sortCells = nullptr;
int32_t g_sortWidth = 0;
int32_t g_sortColumn = 0;
int32_t g_sortDirection = 1;

// The sorted elements are row numbers, not cells; a direction of -1 reverses the order.
int CompareRows(const void* a, const void* b) {
    int32_t ra = *static_cast<const int32_t*>(a);
    int32_t rb = *static_cast<const int32_t*>(b);
    return Ds_Compare(&g_sortCells[g_sortColumn + ra * g_sortWidth], &g_sortCells[g_sortColumn + rb * g_sortWidth]) *
           g_sortDirection;
}
}  // namespace

// Orders row numbers by the key column, then moves whole rows. Keys 30, 10, 20 sorted upward give
// rows 1, 2, 0, so old row 1 lands in row 0. Rows with equal keys may come out in any order, as
// qsort is not stable.
void CDS_Grid::Sort(int32_t column, int32_t direction) {
    if (column < 0 || column >= width || cells == nullptr) return;
    int32_t* rows = static_cast<int32_t*>(Memory_Alloc(sizeof(int32_t) * static_cast<size_t>(height), __FILE__, __LINE__, false));
    for (int32_t j = 0; j < height; ++j) rows[j] = j;
    g_sortCells = cells;
    g_sortWidth = width;
    g_sortColumn = column;
    g_sortDirection = direction;
    qsort(rows, static_cast<size_t>(height), sizeof(int32_t), CompareRows);
    size_t rowBytes = sizeof(RValue) * static_cast<size_t>(width);
    // The rows move as raw bytes. Each row number occurs once, so no reference is lost or doubled,
    // and the scratch copy is freed without releasing its values.
    RValue* scratch = static_cast<RValue*>(Memory_Alloc(rowBytes * static_cast<size_t>(height), __FILE__, __LINE__, false));
    memcpy(scratch, cells, rowBytes * static_cast<size_t>(height));
    for (int32_t j = 0; j < height; ++j) {
        if (rows[j] != j) memcpy(&cells[j * width], &scratch[rows[j] * width], rowBytes);
    }
    Memory_Free(scratch, 0);
    Memory_Free(rows, 0);
}

void CDS_Grid::Shuffle() {
    // Counted in 64 bits: 20000 x 20000 cells make 3.2 billion passes, more than an int32_t holds.
    int64_t passes = static_cast<int64_t>(width) * height * kShufflePassesPerCell;
    if (cells == nullptr) return;
    for (int64_t pass = 0; pass < passes; ++pass) {
        int32_t x1 = static_cast<int32_t>(Random_IRandom(width));
        int32_t x2 = static_cast<int32_t>(Random_IRandom(width));
        int32_t y1 = static_cast<int32_t>(Random_IRandom(height));
        int32_t y2 = static_cast<int32_t>(Random_IRandom(height));
        if (x1 == x2 && y1 == y2) continue;
        // A raw swap: both values keep their references and the proxy, if any,
        // already stands for both.
        RValue t = *Cell(x1, y1);
        *Cell(x1, y1) = *Cell(x2, y2);
        *Cell(x2, y2) = t;
    }
}
