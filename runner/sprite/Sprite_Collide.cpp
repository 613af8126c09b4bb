// Precise collision tests on sprite masks: whether a set mask pixel of a
// placed frame is touched by another placed frame, a point, a line, a
// rectangle or an ellipse. The callers have already found overlapping boxes;
// the scans stay inside them and stop at the first hit. Single precision
// throughout, as the boxes are.
#include <math.h>

#include <algorithm>

#include "runner/code/Code_Operators.h"
#include "runner/sprite/MaskGrid.h"
#include "runner/sprite/Sprite.h"
#include "runner/debug/Profiler.h"

namespace {

constexpr float kPi = 3.1415927f;

float Epsilon() { return float(g_RuntimeEpsilon); }

// World to frame pixels for one placement: the position taken back through
// the rotation, then the scale, then moved by the origin.
//
// The instance tests and the float rectangle test scale by the reciprocals
// of the scales (taken once per call); the point, line, integer rectangle and
// ellipse tests divide by the scales. The two differ by a rounding step, which
// decides a sample that lies on a pixel edge, so each test keeps its own.
struct LocalMap {
  float sinT = 0, cosT = 1;
  float sx = 1, sy = 1;
  float ix = 1, iy = 1;  // 1 / sx, 1 / sy
  float ox = 0, oy = 0;

  LocalMap(const CSprite& s, const MaskPlacement& p)
      : sx(p.xscale), sy(p.yscale), ix(1.0f / p.xscale), iy(1.0f / p.yscale), ox(float(s.originX)),
        oy(float(s.originY)) {
    const float t = -p.angle * kPi / 180.0f;
    sinT = sinf(t);
    cosT = cosf(t);
  }
  // The rotation rule for an offset from the reference position, dividing
  // by the scales.
  void Rotated(float dx, float dy, float* lx, float* ly) const {
    *lx = (dy * sinT + dx * cosT) / sx + ox;
    *ly = (dy * cosT - dx * sinT) / sy + oy;
  }
  // The same multiplying by the reciprocals.
  void RotatedByReciprocals(float dx, float dy, float* lx, float* ly) const {
    *lx = (dy * sinT + dx * cosT) * ix + ox;
    *ly = (dy * cosT - dx * sinT) * iy + oy;
  }
};

// Within the sprite's mask box, half-open on the far edges.
bool InMaskBox(const CSprite& s, float lx, float ly) {
  return lx >= s.bboxLeft && lx < s.bboxRight + 1.0f && ly >= s.bboxTop && ly < s.bboxBottom + 1.0f;
}

bool Outside(float v) { return v < -Epsilon() || v > Epsilon(); }

bool NearlyOne(float v) { return v >= 1.0f - Epsilon() && v <= 1.0f + Epsilon(); }

// The integer-mode reference position: one pixel back on a mirrored axis.
float Reference(float position, float scale) { return 1.0f / scale < 0.0f ? position - 1.0f : position; }

}  // namespace

bool CSprite::MaskHitsSpriteInt(const MaskPlacement& p, const CSprite* other, const MaskPlacement& q) const {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  if (other == nullptr || frameCount <= 0 || other->frameCount <= 0) return false;
  if (p.xscale == 0 || p.yscale == 0 || q.xscale == 0 || q.yscale == 0) return false;
  const uint8_t* m1 = GetMaskData(p.frame);
  const uint8_t* m2 = other->GetMaskData(q.frame);
  const int32_t i0 = int32_t(std::max(p.box[0], q.box[0])), i1 = int32_t(std::min(p.box[2], q.box[2]));
  const int32_t j0 = int32_t(std::max(p.box[1], q.box[1])), j1 = int32_t(std::min(p.box[3], q.box[3]));
  const bool unit = NearlyOne(p.xscale) && NearlyOne(p.yscale) && NearlyOne(q.xscale) && NearlyOne(q.yscale);
  const bool rotated = Outside(p.angle) || Outside(q.angle);
  const LocalMap a(*this, p), b(*other, q);
  const float ax = Reference(p.x, p.xscale), ay = Reference(p.y, p.yscale);
  const float bx = Reference(q.x, q.xscale), by = Reference(q.y, q.yscale);
  for (int32_t i = i0; i <= i1; ++i) {
    for (int32_t j = j0; j <= j1; ++j) {
      if (unit && !rotated) {
        if (TestMaskPixel(i + originX - int32_t(rintf(p.x)), j + originY - int32_t(rintf(p.y)), m1) &&
            other->TestMaskPixel(i + other->originX - int32_t(rintf(q.x)), j + other->originY - int32_t(rintf(q.y)),
                                 m2)) {
          return true;
        }
      } else if (rotated) {
        float lx, ly;
        a.RotatedByReciprocals(float(i) - ax, float(j) - ay, &lx, &ly);
        if (lx < 0 || lx >= float(width) || ly < 0 || ly >= float(height)) continue;
        if (!TestMaskPixel(int32_t(lx), int32_t(ly), m1)) continue;
        b.RotatedByReciprocals(float(i) - bx, float(j) - by, &lx, &ly);
        if (lx < 0 || lx >= float(other->width) || ly < 0 || ly >= float(other->height)) continue;
        if (other->TestMaskPixel(int32_t(lx), int32_t(ly), m2)) return true;
      } else {
        const int32_t l1 = int32_t((float(i) - ax) * a.ix + a.ox);
        const int32_t r1 = int32_t((float(j) - ay) * a.iy + a.oy);
        const int32_t l2 = int32_t((float(i) - bx) * b.ix + b.ox);
        const int32_t r2 = int32_t((float(j) - by) * b.iy + b.oy);
        if (TestMaskPixel(l1, r1, m1) && other->TestMaskPixel(l2, r2, m2)) return true;
      }
    }
  }
  return false;
}

bool CSprite::MaskHitsSprite(const MaskPlacement& p, const CSprite* other, const MaskPlacement& q) const {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  if (other == nullptr) return false;
  if (p.xscale == 0 || p.yscale == 0 || q.xscale == 0 || q.yscale == 0) return false;
  const uint8_t* m1 = GetMaskData(p.frame);
  const uint8_t* m2 = other->GetMaskData(q.frame);
  const LocalMap a(*this, p), b(*other, q);
  const bool aRotated = Outside(p.angle), bRotated = Outside(q.angle);
  // An unrotated side's local x depends on the column only; when neither
  // side is rotated it is taken at the first column and then advanced by
  // 1 / xscale a column.
  const bool advance = !aRotated && !bRotated;
  bool firstColumn = true;
  float ax = 0, bx = 0;
  // One side's sample: inside its mask box and on a set pixel.
  auto sideHits = [](const CSprite& s, const LocalMap& map, const MaskPlacement& at, bool rotated, float lx,
                     const uint8_t* mask, float x, float y) {
    float ly;
    if (rotated) {
      map.RotatedByReciprocals(x - at.x, y - at.y, &lx, &ly);
    } else {
      ly = (y - at.y) * map.iy + map.oy;
    }
    return InMaskBox(s, lx, ly) && s.TestMaskPixel(int32_t(lx), int32_t(ly), mask);
  };
  auto columnIn = [](const CSprite& s, float lx) { return lx >= s.bboxLeft && lx < s.bboxRight + 1.0f; };
  return MaskGrid_Visit(std::max(p.box[0], q.box[0]), std::min(p.box[2], q.box[2]), false, [&](float x) {
    if (advance && !firstColumn) {
      ax += a.ix;
      bx += b.ix;
    } else {
      ax = (x - p.x) * a.ix + a.ox;
      bx = (x - q.x) * b.ix + b.ox;
    }
    firstColumn = false;
    if ((!aRotated && !columnIn(*this, ax)) || (!bRotated && !columnIn(*other, bx))) return false;
    return MaskGrid_Visit(std::max(p.box[1], q.box[1]), std::min(p.box[3], q.box[3]), false, [&](float y) {
      return sideHits(*this, a, p, aRotated, ax, m1, x, y) && sideHits(*other, b, q, bRotated, bx, m2, x, y);
    });
  });
}

bool CSprite::MaskHitsPointInt(const MaskPlacement& p, float px, float py) const {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  if (frameCount <= 0) return false;
  const float dx = px - (p.x - 0.5f), dy = py - (p.y - 0.5f);
  float lx = dx / p.xscale + float(originX), ly = dy / p.yscale + float(originY);
  if (fabsf(p.angle) >= 0.0001f) LocalMap(*this, p).Rotated(dx, dy, &lx, &ly);
  return TestMaskPixel(int32_t(floorf(lx)), int32_t(floorf(ly)), GetMaskData(p.frame));
}

bool CSprite::MaskHitsPoint(const MaskPlacement& p, float px, float py) const {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  if (frameCount <= 0) return false;
  const float dx = px - p.x, dy = py - p.y;
  float lx = dx / p.xscale + float(originX), ly = dy / p.yscale + float(originY);
  if (fabsf(p.angle) >= 0.0001f) LocalMap(*this, p).Rotated(dx, dy, &lx, &ly);
  return TestMaskPixel(int32_t(floorf(lx)), int32_t(floorf(ly)), GetMaskData(p.frame));
}

bool CSprite::MaskHitsLineInt(const MaskPlacement& p, float x1, float y1, float x2, float y2) const {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  const uint8_t* mask = GetMaskData(p.frame);
  if (mask == nullptr) return true;
  if (frameCount < 1) return false;
  if (x1 == x2 || y1 == y2) {
    const float rect[4] = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    return MaskHitsRectInt(p, rect);
  }
  const LocalMap map(*this, p);
  const float cx = p.x - 0.5f, cy = p.y - 0.5f;
  auto sample = [&](float x, float y) {
    float lx, ly;
    map.Rotated(x - cx, y - cy, &lx, &ly);
    return TestMaskPixel(int32_t(floorf(lx)), int32_t(floorf(ly)), mask);
  };
  if (fabsf(x2 - x1) < fabsf(y2 - y1)) {
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    const float step = (x2 - x1) / (y2 - y1);
    for (int32_t j = int32_t(std::max(p.box[1], y1)); j <= int32_t(std::min(p.box[3], y2)); ++j) {
      if (sample(x1 + (float(j) - y1) * step, float(j))) return true;
    }
    return false;
  }
  if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  const float step = (y2 - y1) / (x2 - x1);
  for (int32_t i = int32_t(std::max(p.box[0], x1)); i <= int32_t(std::min(p.box[2], x2)); ++i) {
    if (sample(float(i), y1 + (float(i) - x1) * step)) return true;
  }
  return false;
}

// A line of one point is the point test at that point, measured from the
// instance's position truncated to whole pixels.
bool CSprite::MaskHitsLine(const MaskPlacement& p, float x1, float y1, float x2, float y2) const {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  const uint8_t* mask = GetMaskData(p.frame);
  if (mask == nullptr) return true;
  if (frameCount <= 0) return false;
  if (x1 == x2 && y1 == y2) {
    MaskPlacement whole = p;
    whole.x = truncf(p.x);
    whole.y = truncf(p.y);
    return MaskHitsPoint(whole, x1, y1);
  }
  const LocalMap map(*this, p);
  auto sample = [&](float x, float y) {
    float lx, ly;
    map.Rotated(x - p.x, y - p.y, &lx, &ly);
    return TestMaskPixel(int32_t(floorf(lx)), int32_t(floorf(ly)), mask);
  };
  if (fabsf(x2 - x1) >= fabsf(y2 - y1)) {
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    const float end = std::min(p.box[2], x2);
    for (float x = std::max(p.box[0], x1); x <= end; x += 1.0f) {
      if (sample(x, (x - x1) * (y2 - y1) / (x2 - x1) + y1)) return true;
    }
    return false;
  }
  if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  const float end = std::min(p.box[3], y2);
  for (float y = std::max(p.box[1], y1); y <= end; y += 1.0f) {
    if (sample((y - y1) * (x2 - x1) / (y2 - y1) + x1, y)) return true;
  }
  return false;
}

bool CSprite::MaskHitsRectInt(const MaskPlacement& p, const float* rect) const {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  const uint8_t* mask = GetMaskData(p.frame);
  if (mask == nullptr) return true;
  if (frameCount <= 0) return false;
  const float cx = p.x - 0.5f, cy = p.y - 0.5f;
  const bool transformed = p.xscale != 1.0f || p.yscale != 1.0f || fabsf(p.angle) >= 0.0001f;
  const LocalMap map(*this, p);
  for (int32_t i = int32_t(std::max(p.box[0], rect[0])); i <= int32_t(std::min(p.box[2], rect[2])); ++i) {
    for (int32_t j = int32_t(std::max(p.box[1], rect[1])); j <= int32_t(std::min(p.box[3], rect[3])); ++j) {
      if (transformed) {
        float lx, ly;
        map.Rotated(float(i) - cx, float(j) - cy, &lx, &ly);
        if (TestMaskPixel(int32_t(floorf(lx)), int32_t(floorf(ly)), mask)) return true;
      } else if (TestMaskPixel(int32_t(float(i) - cx + float(originX)), int32_t(float(j) - cy + float(originY)),
                               mask)) {
        return true;
      }
    }
  }
  return false;
}

bool CSprite::MaskHitsRect(const MaskPlacement& p, const float* rect) const {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  const uint8_t* mask = GetMaskData(p.frame);
  if (mask == nullptr) return true;
  if (frameCount <= 0) return false;
  const bool rotated = fabsf(p.angle) > Epsilon();
  const LocalMap map(*this, p);
  // Unrotated, the local x is taken at the first column and advanced by
  // 1 / xscale a column, columns outside the rectangle included.
  bool firstColumn = true;
  float columnX = 0;
  return MaskGrid_Visit(std::max(p.box[0], rect[0]), std::min(p.box[2], rect[2]), false, [&](float x) {
    columnX = firstColumn ? (x - p.x) * map.ix + map.ox : columnX + map.ix;
    firstColumn = false;
    if (x < rect[0] || x > rect[2]) return false;
    if (!rotated && !(columnX >= bboxLeft && columnX < bboxRight + 1.0f)) return false;
    return MaskGrid_Visit(std::max(p.box[1], rect[1]), std::min(p.box[3], rect[3]), false, [&](float y) {
      if (y < rect[1] || y > rect[3]) return false;
      float lx = columnX, ly;
      if (rotated) {
        map.RotatedByReciprocals(x - p.x, y - p.y, &lx, &ly);
      } else {
        ly = (y - p.y) * map.iy + map.oy;
      }
      return InMaskBox(*this, lx, ly) && TestMaskPixel(int32_t(lx), int32_t(ly), mask);
    });
  });
}

bool CSprite::MaskHitsEllipse(const MaskPlacement& p, const float* rect) const {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  const uint8_t* mask = GetMaskData(p.frame);
  if (mask == nullptr) return true;
  if (frameCount <= 0) return false;
  const float cx = (rect[0] + rect[2]) / 2, cy = (rect[1] + rect[3]) / 2;
  const float rx = (rect[2] - rect[0]) / 2, ry = (rect[3] - rect[1]) / 2;
  const bool plain = p.xscale == 1.0f && p.yscale == 1.0f && fabsf(p.angle) < 0.0001f;
  const LocalMap map(*this, p);
  for (int32_t i = int32_t(std::max(p.box[0], rect[0])); i <= int32_t(std::min(p.box[2], rect[2])); ++i) {
    for (int32_t j = int32_t(std::max(p.box[1], rect[1])); j <= int32_t(std::min(p.box[3], rect[3])); ++j) {
      const float ex = (float(i) - cx) / rx, ey = (float(j) - cy) / ry;
      if (!(ex * ex + ey * ey <= 1.0f)) continue;
      if (plain) {
        if (TestMaskPixel(originX + i - int32_t(p.x), j + originY - int32_t(p.y), mask)) return true;
        continue;
      }
      float lx, ly;
      map.Rotated(float(i) - (p.x - 0.5f), float(j) - (p.y - 0.5f), &lx, &ly);
      if (TestMaskPixel(int32_t(floorf(lx)), int32_t(floorf(ly)), mask)) return true;
    }
  }
  return false;
}
