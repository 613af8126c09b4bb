// CPath: control-point edits, the polyline computation and the position
// lookup along it.
#include <math.h>

#include <algorithm>
#include <utility>

#include "runner/object/Path.h"

namespace {

// Smooth pieces whose control point lies within 4 pixels (16 squared) of an
// end are not split further: the curve is already as fine as a pixel grid shows.
constexpr float kMinSubdivideDistanceSquared = 16.0f;
// A curve piece of depth d yields at most 2^d - 1 points: 15 at the default depth of 4, 255 at
// this limit.
constexpr int32_t kMaxPrecision = 8;
// Room made for a few inserts at a time, as the capacity of a point list grows.
constexpr size_t kInsertGrowth = 5;
constexpr double kRadiansPerDegree = 3.1415927 / 180.0;

// The speed is averaged along with the coordinates, so it blends along a smooth path just as the
// position does.
PathPoint Mid(PathPoint a, PathPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2}; }

// Left squared to save a root; compare it only with squared limits.
float DistanceSquared(PathPoint a, PathPoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

}  // namespace

// Each edit rebuilds the whole polyline, so a long list added point by point costs a full pass per
// point. Load takes a list in one pass.
int32_t CPath::AddPoint(float x, float y, float speed) {
    m_points.push_back({x, y, speed});
    Compute();
    return static_cast<int32_t>(m_points.size()) - 1;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed) {
    // An index equal to the count is allowed and inserts at the end, unlike in ChangePoint and
    // DeletePoint, which need an existing point.
    if (index < 0 || index > GetPointCount()) return;
    if (m_points.size() == m_points.capacity()) m_points.reserve(m_points.size() + kInsertGrowth);
    m_points.insert(m_points.begin() + index, {x, y, speed});
    Compute();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index >= GetPointCount()) return;
    m_points[static_cast<size_t>(index)] = {x, y, speed};
    Compute();
}

void CPath::DeletePoint(int32_t index) {
    if (index < 0 || index >= GetPointCount()) return;
    m_points.erase(m_points.begin() + index);
    Compute();
}

// Sets by hand what Compute would give for no points: an empty polyline and length 0. The shrink
// calls also ask for the memory back, which clear alone does not.
void CPath::Clear() {
    m_points.clear();
    m_points.shrink_to_fit();
    m_computed.clear();
    m_computed.shrink_to_fit();
    m_length = 0;
}

void CPath::SetKind(int32_t kind) {
    // The unsigned cast catches negatives with the same comparison: -1 becomes 4294967295, which
    // is not below 2, so the kind is 0.
    m_kind = static_cast<uint32_t>(kind) < 2 ? kind : 0;
    Compute();
}

void CPath::SetClosed(bool closed) {
    m_closed = closed;
    Compute();
}

void CPath::SetPrecision(int32_t precision) {
    m_precision = std::clamp(precision, 0, kMaxPrecision);
    Compute();
}

// The other path's points are joined on where they lie, without being moved to this path's end.
// This path keeps its own kind, closedness and precision.
void CPath::Append(const CPath& other) {
    // A copy first: a path may be appended to itself.
    std::vector<PathPoint> points = other.m_points;
    m_points.insert(m_points.end(), points.begin(), points.end());
    Compute();
}

void CPath::Assign(const CPath& other) {
    // Nothing would change, so the polyline already fits.
    if (&other == this) return;
    m_kind = other.m_kind;
    m_closed = other.m_closed;
    m_precision = other.m_precision;
    m_points = other.m_points;
    Compute();
}

// A kind other than 1 computes as straight but is kept as read: 7 gives straight lines, and
// GetKind still answers 7.
void CPath::Load(int32_t kind, bool closed, int32_t precision, std::vector<PathPoint> points) {
    m_kind = kind;
    m_closed = closed;
    m_precision = precision;
    m_points = std::move(points);
    Compute();
}

// The centre is that of the bounding box of the control points, not their average: x values 0, 0
// and 10 give 5, not 3.3.
void CPath::Centre(float* cx, float* cy) const {
    if (m_points.empty()) {
        *cx = *cy = 0;
        return;
    }
    float minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
    for (const PathPoint& p : m_points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    *cx = (minX + maxX) / 2;
    *cy = (minY + maxY) / 2;
}

void CPath::Shift(float dx, float dy) {
    for (PathPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    Compute();
}

void CPath::Flip() {
    float cx, cy;
    Centre(&cx, &cy);
    // Reflects y about the centre: with points at 10 and 30 the centre is 20, so 10 becomes 30 and
    // 30 becomes 10. The box stays the same, so a second flip restores the path up to rounding.
    for (PathPoint& p : m_points) p.y = 2 * cy - p.y;
    Compute();
}

void CPath::Mirror() {
    float cx, cy;
    Centre(&cx, &cy);
    for (PathPoint& p : m_points) p.x = 2 * cx - p.x;
    Compute();
}

// The pivot is found anew from the bounding box on each call, so for an uneven shape two turns of
// 45 degrees need not equal one of 90.
void CPath::Rotate(float degrees) {
    float cx, cy;
    Centre(&cx, &cy);
    const double r = degrees * kRadiansPerDegree;
    const float c = static_cast<float>(cos(r));
    const float s = static_cast<float>(sin(r));
    for (PathPoint& p : m_points) {
        // Both offsets are taken before p.x is overwritten, as the line for p.y needs the old x.
        // At 90 degrees the offset (10, 0) becomes (0, -10).
        const float x = p.x - cx;
        const float y = p.y - cy;
        p.x = cx + c * x + s * y;
        p.y = cy + c * y - s * x;
    }
    Compute();
}

// A factor of 0 flattens the path onto its centre line and a negative one also mirrors it.
void CPath::Scale(float sx, float sy) {
    float cx, cy;
    Centre(&cx, &cy);
    for (PathPoint& p : m_points) {
        p.x = cx + (p.x - cx) * sx;
        p.y = cy + (p.y - cy) * sy;
    }
    Compute();
}

// On a closed path the start moves too: A, B, C runs A B C A before and C B A C after.
void CPath::Reverse() {
    std::reverse(m_points.begin(), m_points.end());
    Compute();
}

PathPoint CPath::GetPoint(int32_t i) const {
    if (i < 0 || i >= GetPointCount()) return {0, 0, 1};
    return m_points[static_cast<size_t>(i)];
}

// ---- computation ----

void CPath::AddComputed(PathPoint p) { m_computed.push_back({p.x, p.y, p.speed, 0}); }

// Splits a quadratic curve from p0 to p2 with control point p1. It emits only points between the
// ends, never p0 or p2, and in order along the curve: first half, middle, second half. Compute
// sums distances in that order, so the three steps can't be swapped.
void CPath::SubdivideCurve(int32_t depth, PathPoint p0, PathPoint p1, PathPoint p2) {
    if (depth == 0) return;
    // The curve's point halfway: for x values 0, 100 and 100 it is (0 + 200 + 100) / 4 = 75.
    const PathPoint m = {(p0.x + 2 * p1.x + p2.x) / 4, (p0.y + 2 * p1.y + p2.y) / 4,
                         (p0.speed + 2 * p1.speed + p2.speed) / 4};
    if (DistanceSquared(p1, p0) > kMinSubdivideDistanceSquared) SubdivideCurve(depth - 1, p0, Mid(p0, p1), m);
    AddComputed(m);
    if (DistanceSquared(p1, p2) > kMinSubdivideDistanceSquared) SubdivideCurve(depth - 1, m, Mid(p1, p2), p2);
}

void CPath::Compute() {
    m_computed.clear();
    const int32_t n = GetPointCount();
    // Every kind but 1 takes the straight branch, unknown values from the chunk included.
    if (m_kind != 1) {
        for (const PathPoint& p : m_points) AddComputed(p);
        // The repeated first point adds the closing side to the length: a square of side 10
        // measures 40 closed and 30 open.
        if (m_closed && n > 0) AddComputed(m_points[0]);
    } else if (n > 0) {
        if (!m_closed) AddComputed(m_points[0]);
        // A precision loaded from the package is kept as read, but subdivides
        // no deeper than the setter allows: each level doubles the points, so
        // a large precision in a package would ask for memory without bound.
        const int32_t depth = std::clamp(m_precision, 0, kMaxPrecision);
        // Each piece runs from the middle of one side to the middle of the next, bending towards
        // the control point between them. Five points give 3 pieces when open (0 to 2) and 5 when
        // closed, the last built from points 4, 0 and 1. With fewer than 3 points an open path has
        // no pieces, just its two ends.
        const int32_t last = m_closed ? n - 1 : n - 3;
        for (int32_t i = 0; i <= last; ++i) {
            const PathPoint a = m_points[static_cast<size_t>(i % n)];
            const PathPoint b = m_points[static_cast<size_t>((i + 1) % n)];
            const PathPoint c = m_points[static_cast<size_t>((i + 2) % n)];
            SubdivideCurve(depth, Mid(a, b), b, Mid(b, c));
        }
        if (m_closed) {
            // A closed curve need not touch the first control point, so the first computed point
            // is repeated to close it. At depth 0 the pieces add nothing and there is no point to
            // repeat.
            if (!m_computed.empty()) m_computed.push_back(m_computed[0]);
        } else {
            AddComputed(m_points[static_cast<size_t>(n - 1)]);
        }
    }
    // The distances never decrease, which the search in GetPosition relies on. Points (0, 0), (3,
    // 4) and (3, 10) get 0, 5 and 11, and the length is 11.
    float total = 0;
    for (size_t i = 0; i < m_computed.size(); ++i) {
        if (i > 0) {
            const float dx = m_computed[i].x - m_computed[i - 1].x;
            const float dy = m_computed[i].y - m_computed[i - 1].y;
            total += sqrtf(dx * dx + dy * dy);
        }
        m_computed[i].distance = total;
    }
    m_length = total;
}

void CPath::GetPosition(float t, float* x, float* y, float* speed) const {
    const int32_t count = GetComputedCount();
    if (count == 0) {
        *x = *y = 0;
        *speed = 100;
        return;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    const PathComputedPoint* p = m_computed.data();
    // One point or zero length leaves no segment to interpolate on, so the first point answers for
    // every position.
    if (count == 1 || m_length == 0 || t <= 0) {
        *x = p[0].x;
        *y = p[0].y;
        *speed = p[0].speed;
        return;
    }
    if (t == 1) {
        *x = p[count - 1].x;
        *y = p[count - 1].y;
        *speed = p[count - 1].speed;
        return;
    }
    const float d = m_length * t;
    // The last segment is the default, so a distance at or beyond the last but one point needs no
    // match in the loop. The strict comparison puts a distance that falls exactly on a point into
    // the segment starting there.
    int32_t s = count - 2;
    for (int32_t i = 0; i <= count - 3; ++i) {
        if (d < p[i + 1].distance) {
            s = i;
            break;
        }
    }
    const float span = p[s + 1].distance - p[s].distance;
    // Only the last segment can have no length here, when the path ends in two equal points; a
    // segment found by the loop ends beyond d and starts at or before it.
    if (span == 0) {
        *x = p[s].x;
        *y = p[s].y;
        *speed = p[s].speed;
        return;
    }
    // With distances 0, 5 and 11 and t = 0.5, d is 5.5, so s is 1 and f is 0.5 / 6, about 0.083: y
    // goes from 4 to 4.5.
    const float f = (d - p[s].distance) / span;
    *x = p[s].x + (p[s + 1].x - p[s].x) * f;
    *y = p[s].y + (p[s + 1].y - p[s].y) * f;
    *speed = p[s].speed + (p[s + 1].speed - p[s].speed) * f;
}

// Runs the whole search for one coordinate. Code that needs several values at one position does
// better with a single GetPosition.
float CPath::GetX(float t) const {
    float x, y, s;
    GetPosition(t, &x, &y, &s);
    return x;
}

float CPath::GetY(float t) const {
    float x, y, s;
    GetPosition(t, &x, &y, &s);
    return y;
}

float CPath::GetSpeed(float t) const {
    float x, y, s;
    GetPosition(t, &x, &y, &s);
    return s;
}
