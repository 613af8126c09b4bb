// Grid operations over rectangles and disks: updates, copies between grids,
// statistics and searches. Areas are clipped to the grid and visited x outer,
// y inner, each from its lowest index.
#include <math.h>

#include "runner/base/Console.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/function/DsContainers.h"

namespace {

// Both corners belong to the area, so a single cell has x0 == x1 and y0 == y1. Code that counts
// cells from a Rect has to add 1 to each difference.
struct Rect {
    int32_t x0, y0, x1, y1;  // inclusive; empty when x0 > x1 or y0 > y1
};

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// The corners may come in either order, because Min and Max sort them before the clip. On a grid
// 10 wide, x1 = 12 and x2 = 7 give columns 7 to 9. An area wholly outside comes out empty: x1 = 12
// and x2 = 15 give x0 = 12 and x1 = 9, so the loops over it never start. A grid of width 0 gives
// x1 = -1 in the same way.
Rect Clip(const CDS_Grid& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {Max(0, Min(x1, x2)), Max(0, Min(y1, y2)), Min(g.width - 1, Max(x1, x2)), Min(g.height - 1, Max(y1, y2))};
}

// Visits the cells of a rectangle; the visitor gives false to stop.
template <typename F>
void ForRect(CDS_Grid& g, const Rect& r, F&& visit) {
    if (g.cells == nullptr) return;
    for (int32_t x = r.x0; x <= r.x1; ++x) {
        for (int32_t y = r.y0; y <= r.y1; ++y) {
            if (!visit(x, y, g.Cell(x, y))) return;
        }
    }
}

// Visits the cells of a disk: the candidates of its bounding box within
// (x - xm)^2 + (y - ym)^2 <= r^2.
template <typename F>
void ForDisk(CDS_Grid& g, double xm, double ym, double r, F&& visit) {
    if (g.cells == nullptr) return;
    // Rounding outwards keeps every candidate column and row; the distance test below then picks
    // the exact cells. For xm = 2.5 and r = 1 the columns are 1 to 4, and on the row y = ym only 2
    // and 3 pass, since 0.25 <= 1 but 2.25 is not.
    double fx0 = floor(xm - r), fx1 = ceil(xm + r), fy0 = floor(ym - r), fy1 = ceil(ym + r);
    // The box is clipped as doubles first, so a huge radius cannot overflow.
    int32_t x0 = fx0 > 0 ? (fx0 < g.width ? static_cast<int32_t>(fx0) : g.width) : 0;
    // A start past the grid becomes the height, one more than the last row, so the loop is empty.
    // A NaN bound fails the comparisons and falls to the grid's own edge, leaving the distance
    // test to reject the cells.
    int32_t y0 = fy0 > 0 ? (fy0 < g.height ? static_cast<int32_t>(fy0) : g.height) : 0;
    // An end left of the grid becomes -1, below the lowest possible start of 0. Only values from 0
    // up to below width - 1 reach the cast, so it stays within int32_t.
    int32_t x1 = fx1 < g.width - 1 ? (fx1 >= 0 ? static_cast<int32_t>(fx1) : -1) : g.width - 1;
    int32_t y1 = fy1 < g.height - 1 ? (fy1 >= 0 ? static_cast<int32_t>(fy1) : -1) : g.height - 1;
    double r2 = r * r;
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            double dx = x - xm, dy = y - ym;
            // Written as "not inside" so a NaN centre or radius holds no cell.
            if (!(dx * dx + dy * dy <= r2)) continue;
            if (!visit(x, y, g.Cell(x, y))) return;
        }
    }
}

// Greatest (max) or least cell of the visits; the warning when strings and
// other values were mixed (checked mode only, and null for none).
template <typename Walk>
void BestOf(RValue* result, bool max, const char* warning, Walk&& walk) {
    RValue* best = nullptr;
    bool mixed = false;
    walk([&](int32_t, int32_t, RValue* cell) {
        if (best == nullptr) {
            best = cell;
            return true;
        }
        if (g_DsChecked && ((best->kind == VALUE_STRING) != (cell->kind == VALUE_STRING))) mixed = true;
        int32_t c = Ds_Compare(best, cell);
        // A tie keeps the cell visited first. The two tests are not mirror images: max moves on at
        // any negative result, while min moves on only at exactly 1, so the return values of
        // Ds_Compare matter here.
        if (max ? c < 0 : c == 1) best = cell;
        return true;
    });
    if (best == nullptr) return;
    if (mixed && warning != nullptr) OutputConsole->Output("%s", warning);
    Value_Free(result);
    Value_Copy(result, best);
    // Bits above the plain kind, such as nesting marks, stay with the cell and are not handed out
    // with the copy.
    result->kind &= kValueKindMask;
}

void SetResultNumber(RValue* result, double d) {
    Value_Free(result);
    result->flags = 0;
    Value_InitReal(result, d);
}

// Position of the first cell equal to the value: 0 exists, 1 x, 2 y.
template <typename Walk>
void Search(RValue* result, int32_t what, const RValue* value, Walk&& walk) {
    int32_t fx = -1, fy = -1;
    walk([&](int32_t x, int32_t y, RValue* cell) {
        if (Ds_Compare(cell, value) != 0) return true;
        fx = x;
        fy = y;
        return false;
    });
    double answer = what == 0 ? (fx >= 0 ? 1.0 : 0.0) : (what == 1 ? fx : fy);
    SetResultNumber(result, answer);
}

}  // namespace

void CDS_Grid::ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) {
    // The proxy has to exist before the hold below is built from it, otherwise the first
    // collectable value stored in this grid would be written with a hold on null. Once made, it is
    // reused by later calls.
    if (proxy == nullptr && Ds_IsCollectable(value)) Ds_EnsureProxy(&proxy, DS_KIND_GRID, this);
    DsRootHold hold(proxy);
    ForRect(*this, Clip(*this, x1, y1, x2, y2), [&](int32_t, int32_t, RValue* cell) {
        DsGrid_ApplyOp(op, cell, value);
        return true;
    });
}

void CDS_Grid::ApplyDisk(int32_t op, double xm, double ym, double r, const RValue* value) {
    if (proxy == nullptr && Ds_IsCollectable(value)) Ds_EnsureProxy(&proxy, DS_KIND_GRID, this);
    DsRootHold hold(proxy);
    ForDisk(*this, xm, ym, r, [&](int32_t, int32_t, RValue* cell) {
        DsGrid_ApplyOp(op, cell, value);
        return true;
    });
}

void CDS_Grid::ApplyGridRegion(int32_t op, CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t xpos, int32_t ypos) {
    if (source == nullptr || source->cells == nullptr || cells == nullptr) return;
    int64_t sx0 = Max(0, Min(x1, x2)), sx1 = Min(source->width - 1, Max(x1, x2));
    int64_t sy0 = Max(0, Min(y1, y2)), sy1 = Min(source->height - 1, Max(y1, y2));
    int64_t tx0 = Max(xpos, 0), ty0 = Max(ypos, 0);
    // A negative target start skips the source columns that would land left of the grid. With xpos
    // = -3 and sx0 = 0, source column 3 goes to target column 0. The 64-bit sums keep extreme
    // positions from overflowing.
    if (xpos < 0) sx0 -= static_cast<int64_t>(xpos);
    if (ypos < 0) sy0 -= static_cast<int64_t>(ypos);
    // Cuts the source to what fits in the target. With width 10, xpos 8 and source columns 0 to 4,
    // 8 + 4 exceeds 9, so sx1 becomes 1 and two columns are left. A start beyond the grid makes
    // sx1 smaller than sx0, which the next check catches.
    if (tx0 + (sx1 - sx0) > width - 1) sx1 = sx0 + (width - 1 - tx0);
    if (ty0 + (sy1 - sy0) > height - 1) sy1 = sy0 + (height - 1 - ty0);
    if (sx0 > sx1 || sy0 > sy1) return;
    // The cells are not inspected one by one as they are copied; a proxy on the source is taken as
    // the sign that this grid needs one too.
    if (proxy == nullptr && source->proxy != nullptr) Ds_EnsureProxy(&proxy, DS_KIND_GRID, this);
    DsRootHold hold(proxy);
    // Source and target may be the same grid with overlapping areas, so the walk runs away from
    // the cells still to be read, as memmove does. With source columns 0 to 2 going to 1 to 3, the
    // order is 2, 1, 0; going forward, column 1 would be overwritten before it was read.
    bool columnsBackward = sx0 < tx0;
    bool rowsBackward = sy0 < ty0;
    int64_t columns = sx1 - sx0 + 1;
    int64_t rows = sy1 - sy0 + 1;
    for (int64_t ci = 0; ci < columns; ++ci) {
        int64_t dx = columnsBackward ? columns - 1 - ci : ci;
        int64_t sx = sx0 + dx, tx = tx0 + dx;
        for (int64_t ri = 0; ri < rows; ++ri) {
            int64_t dy = rowsBackward ? rows - 1 - ri : ri;
            int64_t sy = sy0 + dy, ty = ty0 + dy;
            if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
            if (sx < 0 || sy < 0 || sx >= source->width || sy >= source->height) continue;
            DsGrid_ApplyOp(op, Cell(static_cast<int32_t>(tx), static_cast<int32_t>(ty)),
                           source->Cell(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
        }
    }
}

void CDS_Grid::GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Rect r = Clip(*this, x1, y1, x2, y2);
    BestOf(result, true, "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n",
           [&](auto&& visit) { ForRect(*this, r, visit); });
}

void CDS_Grid::GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Rect r = Clip(*this, x1, y1, x2, y2);
    BestOf(result, false, "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n",
           [&](auto&& visit) { ForRect(*this, r, visit); });
}

// Passes no warning text, so mixed strings and numbers go unreported here, unlike in the other
// three extreme searches.
void CDS_Grid::GetDiskMax(RValue* result, double xm, double ym, double r) {
    BestOf(result, true, nullptr, [&](auto&& visit) { ForDisk(*this, xm, ym, r, visit); });
}

void CDS_Grid::GetDiskMin(RValue* result, double xm, double ym, double r) {
    BestOf(result, false, "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n",
           [&](auto&& visit) { ForDisk(*this, xm, ym, r, visit); });
}

// Every visited cell counts towards n, whatever its kind, because each is read through Arg_GetReal
// as a one-element argument array. The result is made a real 0 first, which is the answer for an
// empty area and lets the last line assign the number directly.
void CDS_Grid::GetMean(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    SetResultNumber(result, 0);
    double sum = 0;
    int32_t n = 0;
    ForRect(*this, Clip(*this, x1, y1, x2, y2), [&](int32_t, int32_t, RValue* cell) {
        sum += Arg_GetReal(cell, 0);
        ++n;
        return true;
    });
    if (n > 0) result->real = sum / n;
}

void CDS_Grid::GetSum(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    SetResultNumber(result, 0);
    double sum = 0;
    ForRect(*this, Clip(*this, x1, y1, x2, y2), [&](int32_t, int32_t, RValue* cell) {
        sum += Arg_GetReal(cell, 0);
        return true;
    });
    result->real = sum;
}

void CDS_Grid::GetDiskMean(RValue* result, double xm, double ym, double r) {
    SetResultNumber(result, 0);
    double sum = 0;
    int32_t n = 0;
    ForDisk(*this, xm, ym, r, [&](int32_t, int32_t, RValue* cell) {
        // Unlike GetMean, only cells whose kind is exactly VALUE_REAL enter the sum and the count.
        // Cells 2, "a" and 4 give 6 / 2 = 3, and a disk without reals gives 0.
        if (cell->kind == VALUE_REAL) {
            sum += cell->real;
            ++n;
        }
        return true;
    });
    if (n > 0) result->real = sum / n;
}

void CDS_Grid::GetDiskSum(RValue* result, double xm, double ym, double r) {
    SetResultNumber(result, 0);
    double sum = 0;
    ForDisk(*this, xm, ym, r, [&](int32_t, int32_t, RValue* cell) {
        if (cell->kind == VALUE_REAL) sum += cell->real;
        return true;
    });
    result->real = sum;
}

void CDS_Grid::ValueExists(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) {
    Rect r = Clip(*this, x1, y1, x2, y2);
    Search(result, 0, value, [&](auto&& visit) { ForRect(*this, r, visit); });
}

void CDS_Grid::ValueX(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) {
    Rect r = Clip(*this, x1, y1, x2, y2);
    Search(result, 1, value, [&](auto&& visit) { ForRect(*this, r, visit); });
}

void CDS_Grid::ValueY(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) {
    Rect r = Clip(*this, x1, y1, x2, y2);
    Search(result, 2, value, [&](auto&& visit) { ForRect(*this, r, visit); });
}

void CDS_Grid::ValueDiskExists(RValue* result, double xm, double ym, double r, const RValue* value) {
    Search(result, 0, value, [&](auto&& visit) { ForDisk(*this, xm, ym, r, visit); });
}

void CDS_Grid::ValueDiskX(RValue* result, double xm, double ym, double r, const RValue* value) {
    Search(result, 1, value, [&](auto&& visit) { ForDisk(*this, xm, ym, r, visit); });
}

void CDS_Grid::ValueDiskY(RValue* result, double xm, double ym, double r, const RValue* value) {
    Search(result, 2, value, [&](auto&& visit) { ForDisk(*this, xm, ym, r, visit); });
}
