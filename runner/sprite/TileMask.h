// Precise tests of a query against one tile of a tilemap: the tileset
// sprite's mask (frame 0) says which pixels of each tile are solid. The
// tilemap collision code walks the cells a query overlaps and asks these
// tests for each precise tile; each stops at its first hit.
#pragma once

#include <stdint.h>

class CSprite;

// A tile's four world corners (top-left, top-right, bottom-right,
// bottom-left) and the matching points of its image in the tileset sprite's
// pixels, already permuted by the cell's mirror, flip and rotate bits.
struct TileQuads {
  float x[4], y[4];
  float u[4], v[4];
};

// The tileset's mask may be null: every pixel of the tile is then solid.
bool Tile_MaskHitsRect(const CSprite* tileset, const uint8_t* mask, const TileQuads& q, float l, float t, float r,
                       float b);
// The ellipse inscribed in the rectangle.
bool Tile_MaskHitsEllipse(const CSprite* tileset, const uint8_t* mask, const TileQuads& q, float l, float t, float r,
                          float b);
// The caller passes x1 <= x2.
bool Tile_MaskHitsLine(const CSprite* tileset, const uint8_t* mask, const TileQuads& q, float x1, float y1, float x2,
                       float y2);
// An instance's sprite mask placed at (x, y) with its scales and angle
// (degrees); box is the instance's world box (left, top, right, bottom).
bool Tile_MaskHitsInstance(const CSprite* sprite, int32_t frame, const float* box, float x, float y, float xscale,
                           float yscale, float angle, const TileQuads& q, const uint8_t* mask, const CSprite* tileset);
