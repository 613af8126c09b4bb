// Precise tests of rectangles, ellipses, lines and instance masks against
// one tile: world samples are mapped onto the tile's image in the tileset
// sprite and looked up in the tileset's mask.
#include <math.h>

#include <algorithm>

#include "runner/code/Code_Operators.h"
#include "runner/sprite/MaskGrid.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/TileMask.h"
#include "runner/debug/Profiler.h"

namespace {

// The world-to-image mapping of a tile and its image bounds.
struct TileMap {
  const TileQuads& q;
  float dudx, dvdx, dudy, dvdy;
  float umin, umax, vmin, vmax;

  explicit TileMap(const TileQuads& quads) : q(quads) {
    dudx = (q.u[1] - q.u[0]) / (q.x[1] - q.x[0]);
    dvdx = (q.v[1] - q.v[0]) / (q.x[1] - q.x[0]);
    dudy = (q.u[3] - q.u[0]) / (q.y[3] - q.y[0]);
    dvdy = (q.v[3] - q.v[0]) / (q.y[3] - q.y[0]);
    umin = std::min({q.u[0], q.u[1], q.u[2]});
    umax = std::max({q.u[0], q.u[1], q.u[2]});
    vmin = std::min({q.v[0], q.v[1], q.v[2]});
    vmax = std::max({q.v[0], q.v[1], q.v[2]});
  }
  // Worked out from the tile's corner at each sample. A tile maps one world
  // pixel onto one image pixel (the increments are 1, -1 or 0), so adding
  // them along a row or column would give the same values wherever a sample
  // can lie near a pixel edge.
  void At(float x, float y, float* u, float* v) const {
    *u = q.u[0] + (x - q.x[0]) * dudx + (y - q.y[0]) * dudy;
    *v = q.v[0] + (x - q.x[0]) * dvdx + (y - q.y[0]) * dvdy;
  }
  bool InBounds(float u, float v) const { return u >= umin && u < umax && v >= vmin && v < vmax; }
};

// A sample inside the image bounds on a solid tile pixel (every pixel is
// solid without a mask).
bool TileSolid(const CSprite* tileset, const uint8_t* mask, const TileMap& map, float x, float y) {
  float u, v;
  map.At(x, y, &u, &v);
  if (!map.InBounds(u, v)) return false;
  return mask == nullptr || tileset->TestMaskPixel(int32_t(u), int32_t(v), mask);
}

bool RectOrEllipse(const CSprite* tileset, const uint8_t* mask, const TileQuads& q, float l, float t, float r,
                   float b, bool ellipse) {
  const TileMap map(q);
  const float cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  return MaskGrid_Visit(std::max(l, q.x[0]), std::min(r, q.x[2]), ellipse, [&](float x) {
    return MaskGrid_Visit(std::max(t, q.y[0]), std::min(b, q.y[2]), ellipse, [&](float y) {
      if (ellipse) {
        const float ex = (x - cx) / rx, ey = (y - cy) / ry;
        if (!(ex * ex + ey * ey <= 1.0f)) return false;
      }
      return TileSolid(tileset, mask, map, x, y);
    });
  });
}

}  // namespace

bool Tile_MaskHitsRect(const CSprite* tileset, const uint8_t* mask, const TileQuads& q, float l, float t, float r,
                       float b) {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  return RectOrEllipse(tileset, mask, q, l, t, r, b, false);
}

bool Tile_MaskHitsEllipse(const CSprite* tileset, const uint8_t* mask, const TileQuads& q, float l, float t, float r,
                          float b) {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  return RectOrEllipse(tileset, mask, q, l, t, r, b, true);
}

bool Tile_MaskHitsLine(const CSprite* tileset, const uint8_t* mask, const TileQuads& q, float x1, float y1, float x2,
                       float y2) {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  const TileMap map(q);
  // Bounds inclusive; a sample on the far edge reads the last pixel.
  auto sample = [&](float x, float y) {
    float u, v;
    map.At(x, y, &u, &v);
    if (u < map.umin || u > map.umax || v < map.vmin || v > map.vmax) return false;
    if (mask == nullptr) return true;
    const int32_t c = int32_t(u) == int32_t(map.umax) ? int32_t(map.umax - 1) : int32_t(u);
    const int32_t r = int32_t(v) == int32_t(map.vmax) ? int32_t(map.vmax - 1) : int32_t(v);
    return tileset->TestMaskPixel(c, r, mask);
  };
  if (x1 == x2 && y1 == y2) return sample(x1, y1);
  // The line's other coordinate is worked out at the first step and then
  // advanced by the slope a step, so the walk's rounding decides a sample
  // that falls on a pixel edge.
  if (fabsf(x2 - x1) >= fabsf(y2 - y1)) {
    const int32_t first = int32_t(std::max(q.x[0], x1)), last = int32_t(std::min(q.x[1], x2));
    float y = y1 + (float(first) - x1) * (y2 - y1) / (x2 - x1);
    const float step = (y1 - y2) / (x1 - x2);
    for (int32_t i = first; i <= last; ++i, y += step) {
      if (sample(float(i), y)) return true;
    }
    return false;
  }
  if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  const float end = std::min(q.y[2], y2);
  float y = std::max(q.y[0], y1);
  float x = x1 + (y - y1) / (y2 - y1) * (x2 - x1);
  const float step = (x2 - x1) / (y2 - y1);
  for (; y <= end; y += 1.0f, x += step) {
    if (sample(x, y)) return true;
  }
  return false;
}

bool Tile_MaskHitsInstance(const CSprite* sprite, int32_t frame, const float* box, float x, float y, float xscale,
                           float yscale, float angle, const TileQuads& q, const uint8_t* mask,
                           const CSprite* tileset) {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  // The sampled part of the sprite, in its own pixels.
  float L = sprite->bboxLeft, T = sprite->bboxTop, R = sprite->bboxRight + 1, D = sprite->bboxBottom + 1;
  if (sprite->collisionKind == kCollisionMask) {
    R = std::min(R, float(sprite->width));
    D = std::min(D, float(sprite->height));
    T = std::max(T, 0.0f);
    L = std::max(L, 0.0f);
  }
  const uint8_t* own = sprite->GetMaskData(frame);
  const TileMap map(q);
  const float ix = 1.0f / xscale, iy = 1.0f / yscale;
  const bool rotated = fabsf(angle) > float(g_RuntimeEpsilon);
  const float theta = -angle * 3.1415927f / 180.0f;
  const float sinT = sinf(theta), cosT = cosf(theta);
  // Unrotated, the local x is taken at the first column and advanced by
  // 1 / xscale a column.
  bool firstColumn = true;
  float column = 0;
  return MaskGrid_Visit(std::max(box[0], q.x[0]), std::min(box[2], q.x[2]), false, [&](float sx) {
    column = firstColumn ? (sx - x) * ix + float(sprite->originX) : column + ix;
    firstColumn = false;
    if (!rotated && !(column >= L && column < R)) return false;
    return MaskGrid_Visit(std::max(box[1], q.y[0]), std::min(box[3], q.y[2]), false, [&](float sy) {
      if (rotated) {
        const float dx = sx - x, dy = sy - y;
        const float lx = (dy * sinT + dx * cosT) * ix + float(sprite->originX);
        const float ly = (dy * cosT - dx * sinT) * iy + float(sprite->originY);
        if (!(lx >= L && lx < R && ly >= T && ly < D)) return false;
        if (own != nullptr && !sprite->TestMaskPixel(int32_t(lx), int32_t(ly), own)) return false;
        return TileSolid(tileset, mask, map, sx, sy);
      }
      if (own != nullptr) {
        const float ly = (sy - y) * iy + float(sprite->originY);
        if (!(ly >= T && ly < D) || !sprite->TestMaskPixel(int32_t(column), int32_t(ly), own)) return false;
      }
      return mask == nullptr || TileSolid(tileset, mask, map, sx, sy);
    });
  });
}
