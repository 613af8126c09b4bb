// Motion-planning grids: rectangles of cells over the room, each free (0) or
// blocked (-1), and the breadth-first search that writes the shortest route
// through free cells into a path.
//
// Cells are stored column by column: the cell in column h and row v is at
// v + h * vertical count. Positive values exist only during a search (the
// distance from the start cell plus 1); every search leaves the grid holding
// 0 and -1 only.
//
// Main thread only; searches share one queue and must not be nested.
#pragma once

#include <stdint.h>

#include <vector>

class CInstance;
class CPath;

class CGrid {
public:
    CGrid(int32_t left, int32_t top, int32_t hCells, int32_t vCells, int32_t cellWidth, int32_t cellHeight);
    virtual ~CGrid() = default;

    int32_t Get(int32_t h, int32_t v) const;  // -1 outside the grid
    void Set(int32_t h, int32_t v, int32_t value);  // ignored outside the grid
    void ClearAll();
    // The cells a room rectangle (corners in either order) touches.
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    void AddInstance(CInstance* inst, bool precise);
    // Writes the route from the start to the goal position into path: false
    // (path unchanged) when there is none.
    bool FindPath(CPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool diagonal);

    int32_t left, top;
    int32_t cellWidth, cellHeight;
    int32_t hCells, vCells;
    std::vector<int32_t> cells;
};

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t hCells, int32_t vCells, int32_t cellWidth,
                          int32_t cellHeight);
void MotionGrid_Destroy(int32_t id);
CGrid* MotionGrid_Get(int32_t id);  // null outside the table or for an empty slot
void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid);
// Blocks the cells whose ds_grid value is true (through the function when one
// is given, called with cell value, x and y).
void MotionGrid_FromDsGrid(int32_t id, int32_t dsGrid, const struct RValue* function);
// The number of grids, the highest used index (-1 none) and the table size.
void MotionGrid_GetStats(int32_t* count, int32_t* highest, int32_t* size);
void MotionGrid_FreeAll();

// Registers the mp_grid_* built-ins and the ds_grid_to_mp_grid conversion.
void MotionGrid_RegisterBuiltins();
