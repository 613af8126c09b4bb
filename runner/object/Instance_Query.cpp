// The instance query, activation and geometry built-ins: finding, counting
// and measuring instances, switching them off and on, and testing points and
// rectangles against simple shapes.
#include <math.h>

#include <algorithm>
#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Iterator.h"
#include "runner/object/Instance_Query.h"
#include "runner/object/Instance_RegionIndex.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"

namespace {

// distance_to_object's answer when the target has no instance to measure.
constexpr double kNoDistance = 1000000.0;

// Anything that is not an instance, such as a struct or the global object, counts as not live.
bool Live(ZBObjectBase* object) {
    CInstance* inst = Instance_From(object);
    return inst != nullptr && inst->IsLive();
}

// A target argument: an instance gives its id, a reference its index,
// anything else its whole number.
int32_t TargetOf(const RValue* v) {
    // An object that is no instance falls through to the number conversion at the end.
    if (Value_Kind(v) == VALUE_OBJECT) {
        CInstance* inst = Instance_From(v->obj);
        if (inst != nullptr) return inst->id;
    }
    if (Value_Kind(v) == VALUE_REF) return Value_RefIndex(v);
    return Value_AsInt32(v);
}

// A null instance is answered with a reference to noone, so callers get the same kind of value
// whether or not something was found.
void ReturnInstance(RValue* result, const CInstance* inst) {
    Value_InitRefTyped(result, REF_INSTANCE, inst != nullptr ? inst->id : kTargetNoone);
}

// ---- finding and counting ----

void F_InstanceFind(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    const int32_t target = TargetOf(&args[0]);
    int32_t n = Arg_GetInt32(args, 1);
    if (n >= 0) {
        for (InstanceIterator it(target, self, other, false); it.Current() != nullptr; it.Advance()) {
            // Dead and deactivated instances do not use up a place: n = 2 gives the third live
            // instance of the walk, even if others lie in between.
            if (!Live(it.Current())) continue;
            if (n-- == 0) return ReturnInstance(result, Instance_From(it.Current()));
        }
    }
    ReturnInstance(result, nullptr);
}

// Undefined, an array or a reference to anything but an instance or an
// object names no instance at all.
bool NamesNoInstance(const RValue* target) {
    const uint32_t kind = Value_Kind(target);
    if (kind == VALUE_UNDEFINED || kind == VALUE_ARRAY) return true;
    return kind == VALUE_REF && Value_RefType(target) != REF_INSTANCE && Value_RefType(target) != REF_OBJECT;
}

void F_InstanceExists(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    bool exists = false;
    if (!NamesNoInstance(&args[0])) {
        // The walk the target names: an instance whose object change is
        // still pending is met under its old object too.
        for (InstanceIterator it(TargetOf(&args[0]), self, other, false); it.Current() != nullptr; it.Advance()) {
            if (Live(it.Current())) {
                exists = true;
                break;
            }
        }
    }
    Value_InitReal(result, exists ? 1 : 0);
}

void F_InstanceNumber(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    const int32_t target = TargetOf(&args[0]);
    int32_t count;
    // Self and other are answered here because Instance_Count takes only the target number and
    // knows neither object.
    if (target == kTargetSelf) {
        count = Live(self) ? 1 : 0;
    } else if (target == kTargetOther) {
        count = Live(other) ? 1 : 0;
    } else {
        count = Instance_Count(target);
    }
    Value_InitReal(result, count);
}

// The live instance of target nearest to (furthest from) (x, y); first on ties.
void NearestOrFurthest(RValue* result, RValue* args, bool furthest) {
    const double x = Arg_GetFloat(args, 0);
    const double y = Arg_GetFloat(args, 1);
    const int32_t target = TargetOf(&args[2]);
    CInstance* best = nullptr;
    double bestDistance = furthest ? -1.0 : INFINITY;
    auto consider = [&](CInstance* inst) {
        if (!inst->IsLive()) return;
        const double d = (inst->x - x) * (inst->x - x) + (inst->y - y) * (inst->y - y);
        if (furthest ? d > bestDistance : d < bestDistance) {
            bestDistance = d;
            best = inst;
        }
    };
    if (target == kTargetAll) {
        if (CurrentRoom != nullptr) {
            for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) consider(inst);
        }
    } else if (target >= 0 && target < kFirstInstanceIdTarget) {
        CObject* object = Object_FindByIndex(target);
        if (object != nullptr) {
            for (SLinkedListNode* n = object->instancesRecursive.head; n != nullptr; n = n->next) consider(n->instance);
        }
    }
    ReturnInstance(result, best);
}

void F_InstanceNearest(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    NearestOrFurthest(result, args, false);
}

void F_InstanceFurthest(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    NearestOrFurthest(result, args, true);
}

void F_InstanceIdGet(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    int32_t n = Arg_GetInt32(args, 0);
    // Unlike instance_find, this counts every instance of the active list, live or not, in list
    // order. The range test also saves walking the list for a number it cannot reach.
    if (CurrentRoom != nullptr && n >= 0 && n < CurrentRoom->activeCount) {
        for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) {
            if (n-- == 0) return ReturnInstance(result, inst);
        }
    }
    ReturnInstance(result, nullptr);
}

// ---- activation ----

// Outside the region: the box (or, without sprite and mask, the position)
// lies wholly beyond one of its edges.
struct Region {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool inside = false;
};
// The region of the call in progress. It is shared because OutsideRegion and its callers are
// handed on as plain functions taking just an instance, so SetRegion has to run before any of
// them.
Region g_region;

// The comparisons are strict, so touching an edge counts as meeting the region: with a right edge
// at 100, a box whose left is 100 is not outside and one whose left is 101 is. Activation passes
// true and measures an instance without sprite and mask by its position; deactivation passes false
// and uses the box for every instance.
bool OutsideRegion(CInstance* inst, bool positionWithoutSprite) {
    if (positionWithoutSprite && inst->spriteIndex < 0 && inst->maskIndex < 0) {
        return inst->y > g_region.bottom || g_region.top > inst->y || inst->x > g_region.right ||
               inst->x < g_region.left;
    }
    // The edges below are read straight from the instance, so the box must be brought up to date
    // first.
    inst->RefreshBoundingBox(true);
    return inst->bboxTop > g_region.bottom || g_region.top > inst->bboxBottom || inst->bboxLeft > g_region.right ||
           g_region.left > inst->bboxRight;
}

void SetRegion(RValue* args, bool inside) {
    g_region.left = Arg_GetFloat(args, 0);
    g_region.top = Arg_GetFloat(args, 1);
    // Arguments 2 and 3 are width and height, not edges: a left of 10 with a width of 200 gives a
    // right of 210.
    g_region.right = g_region.left + Arg_GetFloat(args, 2);
    g_region.bottom = g_region.top + Arg_GetFloat(args, 3);
    g_region.inside = inside;
}

// Self comes back after a deactivation that was to leave it alone.
void KeepSelf(ZBObjectBase* self) {
    CInstance* inst = Instance_From(self);
    // A destroyed instance, or one waiting for its deferred destroy, is not brought back.
    if (inst != nullptr && (inst->instanceFlags & (kInstDestroyed | kInstDestroyPending)) == 0) inst->Activate();
}

// Calls fn for every instance that sits in the room's deactivated list and
// is live again (activated during this step): the region index knows them,
// else the list is walked.
template <typename Fn>
void ForEachLiveInDeactivatedList(Fn fn) {
    // The two ways differ in what they hand over: the plain walk passes every instance of the
    // list, live or not. So fn must test IsLive itself, as both callers do. CurrentRoom must not
    // be null.
    std::vector<CInstance*> live;
    if (RegionIndex_LiveInDeactivatedList(&live)) {
        for (CInstance* inst : live) fn(inst);
        return;
    }
    for (CInstance* inst = CurrentRoom->deactivatedHead; inst != nullptr; inst = inst->roomNext) fn(inst);
}

void F_InstanceDeactivateAll(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    const bool excludeSelf = Arg_GetBool(args, 0);
    if (CurrentRoom == nullptr) return;
    auto deactivate = [](CInstance* inst) {
        if (inst->IsLive()) inst->Deactivate();
    };
    for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) deactivate(inst);
    // Instances activated during this step are live too, though the room
    // has not moved them back to its active list yet.
    ForEachLiveInDeactivatedList(deactivate);
    // Self is deactivated with the rest and then woken, rather than left out of the walks.
    if (excludeSelf) KeepSelf(self);
}

void F_InstanceDeactivateObject(RValue*, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    const int32_t target = TargetOf(&args[0]);
    for (InstanceIterator it(target, self, other, false); it.Current() != nullptr; it.Advance()) {
        CInstance* inst = Instance_From(it.Current());
        if (inst != nullptr && inst->IsLive()) inst->Deactivate();
    }
}

void DeactivateIfMet(CInstance* inst) {
    // With inside set, what meets the region goes to sleep; without it, what lies outside does.
    // For a box beyond the right edge OutsideRegion is true, so it stays awake when inside is true
    // and is deactivated when it is false.
    if (inst->IsLive() && OutsideRegion(inst, false) != g_region.inside) inst->Deactivate();
}

void F_InstanceDeactivateRegion(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    SetRegion(args, Arg_GetBool(args, 4));
    const bool excludeSelf = Arg_GetBool(args, 5);
    if (CurrentRoom == nullptr) return;
    for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) DeactivateIfMet(inst);
    ForEachLiveInDeactivatedList(DeactivateIfMet);
    if (excludeSelf) KeepSelf(self);
}

// Both conditions are needed, since a destroyed instance may carry the deactivated flag as well
// and must not wake again.
bool Reactivatable(const CInstance* inst) {
    return (inst->instanceFlags & kInstDeactivated) != 0 &&
           (inst->instanceFlags & (kInstDestroyed | kInstDestroyPending)) == 0;
}

// Calls fn for every deactivated instance of the room: those in the
// deactivated list and those deactivated during this step. The room's lists
// are walked at each call rather than kept in arrays between calls: an array
// kept over a region deactivation would miss the instances it deactivated,
// and instance_activate_all right after it would leave them asleep.
template <typename Fn>
void ForEachDeactivated(Fn fn) {
    if (CurrentRoom == nullptr) return;
    // An instance deactivated during this step still sits in the active list, hence the second
    // head.
    for (CInstance** head : {&CurrentRoom->deactivatedHead, &CurrentRoom->activeHead}) {
        for (CInstance* inst = *head; inst != nullptr;) {
            // Read before fn runs, so the walk does not depend on the link that activation leaves
            // in the instance.
            CInstance* next = inst->roomNext;
            if (Reactivatable(inst)) fn(inst);
            inst = next;
        }
    }
}

void F_InstanceActivateAll(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    ForEachDeactivated([](CInstance* inst) { inst->Activate(); });
}

void F_InstanceActivateObject(RValue*, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    Instance_Activate(self, other, TargetOf(&args[0]));
}

void ActivateIfMet(CInstance* inst) {
    // The mirror of DeactivateIfMet: with inside set it wakes what meets the region, else what
    // lies outside. Callers have already checked that the instance may be woken.
    if (OutsideRegion(inst, true) != g_region.inside) inst->Activate();
}

void F_InstanceActivateRegion(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetRegion(args, Arg_GetBool(args, 4));
    if (CurrentRoom == nullptr) return;
    // Activating what touches the region, the region index gives what can:
    // the deactivated instances whose box meets it and those whose box is
    // not known yet, in the order of the whole scan.
    std::vector<CInstance*> found;
    // The index serves only the inside case, because it looks up boxes that meet the region;
    // waking what lies outside needs the full scan. Its answers are candidates, some with unknown
    // boxes, so each still goes through ActivateIfMet.
    if (g_region.inside &&
        RegionIndex_Activatable(g_region.left, g_region.top, g_region.right, g_region.bottom, &found)) {
        for (CInstance* inst : found) {
            if (Reactivatable(inst)) ActivateIfMet(inst);
        }
        return;
    }
    ForEachDeactivated(ActivateIfMet);
}

// ---- distances ----

double BoxDistance(const CInstance* a, const CInstance* b) {
    // Each axis adds only the gap between the boxes and stays 0 where they overlap. A right edge
    // of 10 against a left of 13 and a bottom of 20 against a top of 24 give gaps of 3 and 4, so a
    // distance of 5.
    double dx = 0;
    double dy = 0;
    if (a->bboxRight < b->bboxLeft) dx = double(b->bboxLeft) - a->bboxRight;
    if (b->bboxRight < a->bboxLeft) dx = double(a->bboxLeft) - b->bboxRight;
    if (a->bboxBottom < b->bboxTop) dy = double(b->bboxTop) - a->bboxBottom;
    if (b->bboxBottom < a->bboxTop) dy = double(a->bboxTop) - b->bboxBottom;
    return sqrt(dx * dx + dy * dy);
}

// Without an instance for self there is nothing to measure from: 0.
void F_DistanceToPoint(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) return Value_InitReal(result, 0);
    inst->RefreshBoundingBox(true);
    const double x = Arg_GetReal(args, 0);
    const double y = Arg_GetReal(args, 1);
    // The offsets stay 0 while the point lies within the box on that axis, so a point inside the
    // box is at distance 0. From a box ending at (10, 10), the point (13, 14) is 5 away.
    double dx = 0;
    double dy = 0;
    if (x < inst->bboxLeft) dx = inst->bboxLeft - x;
    if (x > inst->bboxRight) dx = x - inst->bboxRight;
    if (y < inst->bboxTop) dy = inst->bboxTop - y;
    if (y > inst->bboxBottom) dy = y - inst->bboxBottom;
    Value_InitReal(result, sqrt(dx * dx + dy * dy));
}

void F_DistanceToObject(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) return Value_InitReal(result, kNoDistance);
    inst->RefreshBoundingBox(true);
    double best = kNoDistance;
    for (InstanceIterator it(TargetOf(&args[0]), self, other, false); it.Current() != nullptr; it.Advance()) {
        CInstance* o = Instance_From(it.Current());
        // The instance itself is left out; otherwise measuring to its own object would always give
        // 0.
        if (o == nullptr || o == inst || !o->IsLive()) continue;
        o->RefreshBoundingBox(true);
        // The search starts at kNoDistance and only goes down, so an instance further away than
        // that is also answered with 1000000.
        best = std::min(best, BoxDistance(inst, o));
    }
    Value_InitReal(result, best);
}

// ---- geometry ----

void F_PointInRectangle(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const float px = Arg_GetFloat(args, 0);
    const float py = Arg_GetFloat(args, 1);
    // All four edges belong to the rectangle. The corners are not sorted: with a first x of 10 and
    // a second of 0, no point can pass.
    const bool in = Arg_GetFloat(args, 2) <= px && px <= Arg_GetFloat(args, 4) && Arg_GetFloat(args, 3) <= py &&
                    py <= Arg_GetFloat(args, 5);
    Value_InitReal(result, in ? 1 : 0);
}

void F_PointInCircle(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const float dx = Arg_GetFloat(args, 0) - Arg_GetFloat(args, 2);
    const float dy = Arg_GetFloat(args, 1) - Arg_GetFloat(args, 3);
    const float r = Arg_GetFloat(args, 4);
    // The rim belongs to the circle: offsets of 3 and 4 with radius 5 give 1. The root is compared
    // instead of the squares because a radius of -5 would pass as 25 <= 25.
    Value_InitReal(result, sqrtf(dx * dx + dy * dy) <= r ? 1 : 0);
}

void F_PointInTriangle(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    double a[8];
    for (int i = 0; i < 8; ++i) a[i] = Arg_GetReal(args, i);
    Value_InitReal(result, Geometry_PointInTriangle(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]) ? 1 : 0);
}

// Needs x1 <= x2 and y1 <= y2; F_RectangleInRectangle sorts its corners before calling this.
bool PointIn(float px, float py, float x1, float y1, float x2, float y2) {
    return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

// Whether the segments (a, b) and (c, d) cross.
bool SegmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
    auto side = [](double ox, double oy, double px, double py, double qx, double qy) {
        return (px - ox) * (qy - oy) - (py - oy) * (qx - ox);
    };
    // Each value tells by its sign on which side of one segment an end of the other lies. For (0,
    // 0)-(4, 4) and (0, 4)-(4, 0) they are -16, 16, 16 and -16, so each segment parts the other's
    // ends and they cross. An end exactly on the other line gives 0, and segments that merely
    // touch do not count.
    const double d1 = side(cx, cy, dx, dy, ax, ay);
    const double d2 = side(cx, cy, dx, dy, bx, by);
    const double d3 = side(ax, ay, bx, by, cx, cy);
    const double d4 = side(ax, ay, bx, by, dx, dy);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Answers 1 when the first rectangle lies wholly in the second, 2 when they only overlap and 0
// when they are apart. The first one holding the second is also 2, as the two are not treated
// alike.
void F_RectangleInRectangle(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    float s[4], d[4];
    for (int i = 0; i < 4; ++i) {
        s[i] = Arg_GetFloat(args, i);
        d[i] = Arg_GetFloat(args, 4 + i);
    }
    if (s[0] > s[2]) std::swap(s[0], s[2]);
    if (s[1] > s[3]) std::swap(s[1], s[3]);
    if (d[0] > d[2]) std::swap(d[0], d[2]);
    if (d[1] > d[3]) std::swap(d[1], d[3]);
    // The corners go round the outline, so corner i and corner (i + 1) % 4 always form an edge in
    // the loop below.
    const float sx[4] = {s[0], s[2], s[2], s[0]};
    const float sy[4] = {s[1], s[1], s[3], s[3]};
    const float dx[4] = {d[0], d[2], d[2], d[0]};
    const float dy[4] = {d[1], d[1], d[3], d[3]};
    int inside = 0;
    bool overlap = false;
    for (int i = 0; i < 4; ++i) {
        if (PointIn(sx[i], sy[i], d[0], d[1], d[2], d[3])) ++inside;
        if (PointIn(dx[i], dy[i], s[0], s[1], s[2], s[3])) overlap = true;
    }
    if (inside == 4) return Value_InitReal(result, 1);
    overlap = overlap || inside > 0;
    // Two rectangles can cross without holding any corner of each other: (0, 4)-(10, 6) and (4,
    // 0)-(6, 10) form a plus sign. Only the edge test finds that case, and it stops at the first
    // crossing.
    for (int i = 0; i < 4 && !overlap; ++i) {
        for (int j = 0; j < 4 && !overlap; ++j) {
            overlap = SegmentsCross(sx[i], sy[i], sx[(i + 1) % 4], sy[(i + 1) % 4], dx[j], dy[j], dx[(j + 1) % 4],
                                    dy[(j + 1) % 4]);
        }
    }
    Value_InitReal(result, overlap ? 2 : 0);
}

// Answers 1 when the whole rectangle lies in the circle, 2 when part of it does and 0 when none
// does.
void F_RectangleInCircle(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const float x1 = Arg_GetFloat(args, 0);
    const float y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2);
    const float y2 = Arg_GetFloat(args, 3);
    const float cx = Arg_GetFloat(args, 4);
    const float cy = Arg_GetFloat(args, 5);
    const float r = Arg_GetFloat(args, 6);
    // Distances, not their squares, against r: a negative radius holds no
    // point. The rectangle is taken as given (from x1 to x2, y1 to y2).
    auto within = [&](float px, float py) { return sqrtf((px - cx) * (px - cx) + (py - cy) * (py - cy)) <= r; };
    auto clampTo = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    // The point of the rectangle nearest to the centre; if even that is beyond r, nothing of the
    // rectangle is inside. For (0, 0)-(10, 10) and a centre at (13, 14) it is (10, 10), at
    // distance 5, so radius 5 gives 2 and radius 4 gives 0.
    const float nx = clampTo(cx, x1, x2);
    const float ny = clampTo(cy, y1, y2);
    if (!within(nx, ny)) return Value_InitReal(result, 0);
    // A circle has no dents, so with all four corners within it the whole rectangle is.
    const bool all = within(x1, y1) && within(x2, y1) && within(x2, y2) && within(x1, y2);
    Value_InitReal(result, all ? 1 : 2);
}

// Counts the rectangle's corners in the triangle first: four give 1, one to three give 2. With
// none inside they may still overlap, for instance when the triangle lies within the rectangle,
// and the projections below decide between 2 and 0.
void F_RectangleInTriangle(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    double a[10];
    for (int i = 0; i < 10; ++i) a[i] = Arg_GetReal(args, i);
    const double cx[4] = {a[0], a[2], a[2], a[0]};
    const double cy[4] = {a[1], a[1], a[3], a[3]};
    int in = 0;
    for (int i = 0; i < 4; ++i) in += Geometry_PointInTriangle(cx[i], cy[i], a[4], a[5], a[6], a[7], a[8], a[9]) ? 1 : 0;
    if (in == 4) return Value_InitReal(result, 1);
    if (in > 0) return Value_InitReal(result, 2);
    const float rect[8] = {float(cx[0]), float(cy[0]), float(cx[1]), float(cy[1]),
                           float(cx[2]), float(cy[2]), float(cx[3]), float(cy[3])};
    const float tri[6] = {float(a[4]), float(a[5]), float(a[6]), float(a[7]), float(a[8]), float(a[9])};
    // Two convex shapes are apart exactly when their projections are apart on the normal of some
    // edge. The rectangle needs only the two axis directions; the loop adds the normal (-ey, ex)
    // of each triangle edge in rows 2 to 4.
    float axes[5][2] = {{0, 1}, {1, 0}};
    for (int e = 0; e < 3; ++e) {
        const float ex = tri[((e + 1) % 3) * 2] - tri[e * 2];
        const float ey = tri[((e + 1) % 3) * 2 + 1] - tri[e * 2 + 1];
        axes[2 + e][0] = -ey;
        axes[2 + e][1] = ex;
    }
    for (const auto& axis : axes) {
        float rlo, rhi, tlo, thi;
        Geometry_ProjectPolygon(rect, 4, axis[0], axis[1], &rlo, &rhi);
        Geometry_ProjectPolygon(tri, 3, axis[0], axis[1], &tlo, &thi);
        // Meeting at a single value counts as apart, so shapes that merely touch give 0 here. One
        // separating axis is enough to stop.
        if (rhi <= tlo || thi <= rlo) return Value_InitReal(result, 0);
    }
    Value_InitReal(result, 2);
}

}  // namespace

// Writes the point as corner 1 plus u times the side to corner 2 plus v times the side to corner
// 3. For (0, 0), (10, 0), (0, 10) and the point (2, 3), det is 100, u is 0.2 and v is 0.3, so it
// is inside. Dividing by det makes the corners' turning direction irrelevant.
bool Geometry_PointInTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3) {
    const double ax = x2 - x1;
    const double ay = y2 - y1;
    const double bx = x3 - x1;
    const double by = y3 - y1;
    const double det = ax * by - ay * bx;
    // The corners lie on one line: there is no area to be in, and the divisions below would fail.
    if (det == 0.0) return false;
    const double qx = px - x1;
    const double qy = py - y1;
    const double u = (qx * by - qy * bx) / det;
    const double v = (ax * qy - ay * qx) / det;
    // The two sides meeting at corner 1 belong to the triangle, the side opposite does not: (5, 5)
    // in the example gives u + v = 1 and is out.
    return u >= 0.0 && v >= 0.0 && u + v < 1.0;
}

void Geometry_ProjectPolygon(const float* xy, int32_t count, float ax, float ay, float* lo, float* hi) {
    *lo = *hi = xy[0] * ax + xy[1] * ay;
    // Starts at the second point, as the first has set both ends; count must therefore be at least
    // 1. The axis need not have length 1: a longer one scales the projections of both shapes
    // alike, which leaves their order as it was.
    for (int32_t i = 1; i < count; ++i) {
        const float p = xy[i * 2] * ax + xy[i * 2 + 1] * ay;
        *lo = std::min(*lo, p);
        *hi = std::max(*hi, p);
    }
}

int32_t Instance_Count(int32_t target) {
    if (target == kTargetAll) {
        int32_t n = 0;
        if (CurrentRoom == nullptr) return 0;
        for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) n += inst->IsLive();
        return n;
    }
    if (target >= kFirstInstanceIdTarget) {
        CInstance* inst = Instance_FindById(target);
        return inst != nullptr && inst->IsLive() ? 1 : 0;
    }
    CObject* object = Object_FindByIndex(target);
    if (object == nullptr) return 0;
    int32_t n = 0;
    for (SLinkedListNode* node = object->instancesRecursive.head; node != nullptr; node = node->next) {
        const CInstance* inst = node->instance;
        // An instance whose object changed during this step may still be listed under its old
        // object. It is skipped here and counted by the next loop under the object it has now, so
        // it is counted once.
        if (inst->IsLive() && (inst->instanceFlags & kInstPendingChange) == 0) ++n;
    }
    for (CInstance* inst : g_PendingObjectChanges) {
        if (inst->IsLive() && Instance_IsA(inst, target)) ++n;
    }
    for (CInstance* inst : g_PendingActivations) {
        // The flag limits this to instances activated but not yet moved out of the deactivated
        // list.
        if (inst->IsLive() && (inst->instanceFlags & kInstInDeactivatedList) != 0 && Instance_IsA(inst, target)) {
            ++n;
        }
    }
    return n;
}

// The guard of the built-in is kept: read as a number, undefined would name
// object 0.
bool Instance_Exists(ZBObjectBase* self, ZBObjectBase* other, const RValue* target) {
    if (NamesNoInstance(target)) return false;
    // An object is answered directly, without going through an id lookup.
    if (Value_Kind(target) == VALUE_OBJECT) return Live(target->obj);  // an instance or a struct
    const int32_t index = TargetOf(target);
    if (index == kTargetOther) return Live(other);
    if (index == kTargetSelf) return Live(self);
    return Instance_Count(index) > 0;
}

// Each kind of target takes the shortest way to its instances, and each way wakes only what
// Reactivatable allows. Self and other are handled ahead of the test that drops the remaining
// negative targets.
void Instance_Activate(ZBObjectBase* self, ZBObjectBase* other, int32_t target) {
    if (target == kTargetSelf || target == kTargetOther) {
        CInstance* inst = Instance_From(target == kTargetSelf ? self : other);
        if (inst != nullptr && Reactivatable(inst)) inst->Activate();
        return;
    }
    if (target == kTargetAll) {
        ForEachDeactivated([](CInstance* inst) { inst->Activate(); });
        return;
    }
    if (target >= kFirstInstanceIdTarget) {
        CInstance* inst = Instance_FindById(target);
        if (inst != nullptr && Reactivatable(inst)) inst->Activate();
        return;
    }
    if (target < 0) return;
    // The region index knows the deactivated instances by object.
    std::vector<CInstance*> found;
    if (RegionIndex_OfObject(target, &found)) {
        // What the index gives is checked again for flags and object before it is woken; the scan
        // below makes the same checks when the index has no answer.
        for (CInstance* inst : found) {
            if (Reactivatable(inst) && Instance_IsA(inst, target)) inst->Activate();
        }
        return;
    }
    ForEachDeactivated([target](CInstance* inst) {
        if (Instance_IsA(inst, target)) inst->Activate();
    });
}

void Query_RegisterBuiltins() {
    // The number is how many arguments the function reads. The functions index args without
    // looking at the count they are passed, so the two must be changed together.
    Builtin_Register("instance_find", F_InstanceFind, 2);
    Builtin_Register("instance_exists", F_InstanceExists, 1);
    Builtin_Register("instance_number", F_InstanceNumber, 1);
    Builtin_Register("instance_nearest", F_InstanceNearest, 3);
    Builtin_Register("instance_furthest", F_InstanceFurthest, 3);
    Builtin_Register("instance_id_get", F_InstanceIdGet, 1);
    Builtin_Register("instance_deactivate_all", F_InstanceDeactivateAll, 1);
    Builtin_Register("instance_deactivate_object", F_InstanceDeactivateObject, 1);
    Builtin_Register("instance_deactivate_region", F_InstanceDeactivateRegion, 6);
    Builtin_Register("instance_activate_all", F_InstanceActivateAll, 0);
    Builtin_Register("instance_activate_object", F_InstanceActivateObject, 1);
    Builtin_Register("instance_activate_region", F_InstanceActivateRegion, 5);
    Builtin_Register("distance_to_point", F_DistanceToPoint, 2);
    Builtin_Register("distance_to_object", F_DistanceToObject, 1);
    Builtin_Register("point_in_rectangle", F_PointInRectangle, 6);
    Builtin_Register("point_in_triangle", F_PointInTriangle, 8);
    Builtin_Register("point_in_circle", F_PointInCircle, 5);
    Builtin_Register("rectangle_in_rectangle", F_RectangleInRectangle, 8);
    Builtin_Register("rectangle_in_triangle", F_RectangleInTriangle, 10);
    Builtin_Register("rectangle_in_circle", F_RectangleInCircle, 7);
}
