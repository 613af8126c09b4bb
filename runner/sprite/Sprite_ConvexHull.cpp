// The convex hull of a sprite's first frame: the outline of its opaque
// pixels as a convex polygon, optionally simplified to a corner count.
#include <math.h>

#include <algorithm>
#include <vector>

#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Sprite.h"

namespace {

float Cross(const HullPoint& o, const HullPoint& a, const HullPoint& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float EdgeLength(const std::vector<HullPoint>& hull, size_t i) {
  const HullPoint& a = hull[i];
  const HullPoint& b = hull[(i + 1) % hull.size()];
  return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
}

// Merges the shortest edge into its midpoint until at most `limit` corners
// are left. Edge i runs from corner i to corner i + 1 (the last one closes
// the polygon).
void Reduce(std::vector<HullPoint>* hull, size_t limit) {
  std::vector<float> lengths(hull->size());
  for (size_t i = 0; i < hull->size(); ++i) lengths[i] = EdgeLength(*hull, i);
  while (hull->size() > limit) {
    const size_t e = size_t(std::min_element(lengths.begin(), lengths.end()) - lengths.begin());
    const size_t n = hull->size();
    const size_t second = (e + 1) % n;
    HullPoint& first = (*hull)[e];
    first.x = (first.x + (*hull)[second].x) * 0.5f;
    first.y = (first.y + (*hull)[second].y) * 0.5f;
    hull->erase(hull->begin() + std::ptrdiff_t(second));
    lengths.erase(lengths.begin() + std::ptrdiff_t(e));
    // The merged corner now sits at index e (or at the end when the closing
    // edge merged and the first corner went away).
    const size_t m = hull->size();
    const size_t merged = second == 0 ? m - 1 : e;
    if (second == 0) lengths.erase(lengths.begin()), lengths.push_back(0);
    lengths[merged] = EdgeLength(*hull, merged);
    const size_t before = (merged + m - 1) % m;
    lengths[before] = EdgeLength(*hull, before);
  }
}

}  // namespace

std::vector<HullPoint> Sprite_ConvexHull(int32_t index, int32_t maxPoints) {
  std::vector<HullPoint> hull;
  CSprite* s = Sprite_Get(index);
  if (s == nullptr) return hull;
  if (s->bitmaps == nullptr || s->bitmapCount <= 0) s->GenerateBitmaps();
  if (s->bitmaps == nullptr || s->bitmapCount <= 0 || s->bitmaps[0] == nullptr) return hull;
  const CBitmap32* frame = s->bitmaps[0];
  const uint32_t* px = frame->GetBits().pixels;
  const int32_t w = frame->GetWidth(), h = frame->GetHeight();
  if (px == nullptr || w <= 0 || h <= 0) return hull;

  // Bottom-up, the rightmost then the leftmost opaque pixel of each row.
  std::vector<HullPoint> points;
  for (int32_t y = int32_t(s->bboxBottom); float(y) >= s->bboxTop; --y) {
    if (y < 0 || y >= h) continue;
    int32_t first = -1, last = -1;
    for (int32_t x = std::max(0, int32_t(s->bboxLeft)); float(x) <= s->bboxRight && x < w; ++x) {
      if ((px[y * w + x] >> 24) == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    if (last != first) points.push_back({float(last), float(y), 0});
    points.push_back({float(first), float(y), 0});
  }
  if (points.empty()) return hull;

  // Angles about the first point; points on its row sort last.
  const HullPoint p0 = points[0];
  points[0].angle = 8;
  for (size_t i = 1; i < points.size(); ++i) {
    HullPoint& p = points[i];
    p.angle = p.y != p0.y ? atan2f(p.y - p0.y, p.x - p0.x) : -6.2831855f;
  }
  std::sort(points.begin(), points.end(), [](const HullPoint& a, const HullPoint& b) { return a.angle > b.angle; });

  for (const HullPoint& p : points) {
    while (hull.size() >= 2 && Cross(hull[hull.size() - 2], hull.back(), p) >= 0) hull.pop_back();
    hull.push_back(p);
  }
  if (maxPoints > 0 && hull.size() > size_t(maxPoints)) Reduce(&hull, size_t(maxPoints));
  return hull;
}
