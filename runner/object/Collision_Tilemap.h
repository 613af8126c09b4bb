// Tilemap targets of the collision and place queries: whether a point, a
// rectangle, an ellipse, a line or an instance placed somewhere touches a
// non-empty tile of a tilemap.
//
// Tilemaps belong to the room layers, which answer a tilemap's data through
// the lookup installed with Tilemap_SetLookup; until one is installed no
// tilemap exists and every test is false. Tileset images without pixel masks
// count as full (SpriteMask.h), so a precise test of a precise tileset
// reduces to the cell's overlap with the shape.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

class CInstance;

// What the tests read of a tilemap element, its layer and its tileset.
struct TilemapView {
    float elementX = 0;               // the element's own position
    float elementY = 0;
    float originX = 0;                // element x + layer x offset
    float originY = 0;                // element y + layer y offset
    int32_t width = 0;                // in cells
    int32_t height = 0;
    const uint32_t* cells = nullptr;  // row by row: (column, row) at row * width + column
    uint32_t mask = 0xFFFFFFFFu;      // the tilemap's own cell mask
    float animationFrame = 0;
    int32_t tileWidth = 0;            // of the tileset
    int32_t tileHeight = 0;
    int32_t framesPerTile = 1;
    // tile index * frames per tile + frame -> shown tile (0 none); may lie
    // unaligned in the package
    const int32_t* frameTable = nullptr;
    int32_t frameTableCount = 0;
    int32_t imageSprite = -1;         // the tileset's image
};

enum class TilemapLookupResult { Found, NoTilemap, NoTileset };
// Fills *out for the tilemap layer element with that id in the room the
// layer built-ins act on.
using TilemapLookup = TilemapLookupResult (*)(int32_t elementId, TilemapView* out);
void Tilemap_SetLookup(TilemapLookup lookup);

// The global tile mask (tilemap_set_global_mask); 0x7FFFFFFF at start.
extern uint32_t g_TileGlobalMask;

// Each appends the tilemap reference to hits (when given) on a hit.
bool Tilemap_PointPlace(float x, float y, int32_t tilemap, std::vector<int32_t>* hits);
bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int32_t tilemap, std::vector<int32_t>* hits,
                           bool precise);
bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int32_t tilemap, std::vector<int32_t>* hits,
                              bool precise);
bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int32_t tilemap, std::vector<int32_t>* hits,
                           bool precise);
bool Tilemap_InstancePlace(CInstance* inst, float x, float y, int32_t tilemap, std::vector<int32_t>* hits,
                           bool precise);
// The tilemap element's position, for ordered result lists.
bool Tilemap_Position(int32_t tilemap, float* x, float* y);
