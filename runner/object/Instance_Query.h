// Instance counts, existence and activation by target, and the geometry
// helpers of the shape built-ins. Targets: -1 self, -2 other, -3 all, an
// object index with its descendants, an instance id; only live instances
// count.
//
// Main thread only.
#pragma once

#include <stdint.h>

class ZBObjectBase;
struct RValue;

int32_t Instance_Count(int32_t target);
// instance_exists as game code calls it directly: -1 self and -2 other when
// live, any other target when Instance_Count finds one; so an instance whose
// object change is pending counts under its new object only. Undefined, an
// array or a reference to anything but an instance or object is 0, as for
// the built-in.
bool Instance_Exists(ZBObjectBase* self, ZBObjectBase* other, const RValue* target);
// Activates the deactivated instances of the target (not destroyed or pending).
void Instance_Activate(ZBObjectBase* self, ZBObjectBase* other, int32_t target);

// With (u, v) the coordinates of p - p1 in the basis (p2 - p1, p3 - p1): true
// when u >= 0, v >= 0 and u + v < 1; a degenerate triangle holds no point.
bool Geometry_PointInTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3);
// The interval of a polygon (x, y pairs) projected on (ax, ay).
void Geometry_ProjectPolygon(const float* xy, int32_t count, float ax, float ay, float* lo, float* hi);
