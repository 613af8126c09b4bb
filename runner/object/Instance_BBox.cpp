/*
 * Works out the axis-aligned collision box of an instance from its sprite, mask or skeleton, and
 * tests the instance against other instances, points, lines, rectangles and ellipses. A shape test
 * goes from cheap to costly: the stored box, then the turned box for sprites that collide rotated,
 * then the pixel mask or the skeleton. RefreshBoundingBox decides whether the stored box is still
 * good, and ComputeBoundingBox rewrites it, clears the dirty flag and moves the entry in the
 * spatial tree. The legacy collision option runs through all of it: there the right and bottom
 * bounds name the last pixel inside the box, otherwise the edge just past it.
 */
#include "runner/object/Instance_BBox.h"

#include <math.h>

#include <algorithm>

#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_RegionIndex.h"
#include "runner/object/Object_Class.h"
#include "runner/run/Options.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteMask.h"
#include "runner/debug/Profiler.h"

namespace {

// The runner's degree-to-radian factor (pi to eight figures, as everywhere
// angles turn into radians).
constexpr double kRadiansPerDegree = 3.1415927 / 180.0;
// Outside the legacy mode a line or ellipse ending exactly on the right or
// bottom edge does not reach the box.
constexpr float kOpenEdge = -0.00001f;

inline float Whole(double v) { return static_cast<float>(nearbyint(v)); }

// The deactivated flag is left out: the shape tests below still answer for a deactivated instance,
// so a caller that wants live instances alone has to check that itself.
constexpr uint32_t kGone = kInstDestroyed | kInstDestroyPending;

// The sprite-space local box of step "angle not 0": (x0, y0) - (x1, y1).
// The instance's collision sprite index (mask, else sprite).
int32_t CollisionSpriteIndex(const CInstance* inst) { return inst->maskIndex >= 0 ? inst->maskIndex : inst->spriteIndex; }

// The local box of the instance's collision sprite around its position,
// before rotation. A nine-slice sprite gives its box laid out through its
// slices; legacyEdge adds back the pixel that box leaves off its right and
// bottom in the legacy collision mode.
void LocalBox(const CInstance* inst, const SpriteMaskInfo& s, double* x0, double* y0, double* x1, double* y1,
              bool legacyEdge) {
    float nine[4];
    // The slices are laid out at the given scales, so the result is already in room units around
    // the origin and must not be scaled again.
    if (SpriteMask_NineSliceBox(CollisionSpriteIndex(inst), inst->imageXScale, inst->imageYScale, nine)) {
        // ComputeBoundingBox asks for the edge because it takes one pixel off again after
        // rounding; GetRotatedBox does not take one off and passes false.
        const double edge = legacyEdge && Collision_LegacyMode() ? 1.0 : 0.0;
        *x0 = nine[0];
        *y0 = nine[1];
        *x1 = nine[2] + edge;
        *y1 = nine[3] + edge;
        return;
    }
    // Mask bounds name whole pixels, both ends included, hence the + 1: mask 0 to 15 with origin 8
    // and scale 2 gives -16 to 16. A negative scale leaves x0 greater than x1, so callers must not
    // take the pair as ordered.
    const double xs = inst->imageXScale;
    const double ys = inst->imageYScale;
    *x0 = (std::min(s.maskLeft, s.maskRight) - s.originX) * xs;
    *x1 = (std::max(s.maskLeft, s.maskRight) - s.originX + 1.0) * xs;
    *y0 = (std::min(s.maskTop, s.maskBottom) - s.originY) * ys;
    *y1 = (std::max(s.maskTop, s.maskBottom) - s.originY + 1.0) * ys;
}

// Interval of the four corners projected on (ax, ay).
void Project(const float* xs, const float* ys, int n, double ax, double ay, double* lo, double* hi) {
    *lo = *hi = xs[0] * ax + ys[0] * ay;
    // Corner 0 seeds the interval, so n must be at least 1.
    for (int i = 1; i < n; ++i) {
        const double p = xs[i] * ax + ys[i] * ay;
        *lo = std::min(*lo, p);
        *hi = std::max(*hi, p);
    }
}

// Separated on the axis when one interval lies strictly beyond the other.
bool SeparatedOn(const float* ax, const float* ay, int an, const float* bx, const float* by, int bn, double nx,
                 double ny) {
    // The axis need not have unit length, since both intervals are stretched by the same factor.
    double alo, ahi, blo, bhi;
    Project(ax, ay, an, nx, ny, &alo, &ahi);
    Project(bx, by, bn, nx, ny, &blo, &bhi);
    // Strict comparisons: shapes that just touch are not separated. A zero axis, from an edge of
    // no length, projects everything to 0 and so never separates.
    return ahi < blo || bhi < alo;
}

// Whether two exact boxes share a pixel centre on both axes.
bool CoversPixelCentre(float l, float r, float t, float b) {
    // From 10.2 to 10.4 both sides give 10, so no centre is covered; from 10.2 to 10.6 they give
    // 10 and 11, so 10.5 is. The slightly smaller constant on the near side lets an interval that
    // starts exactly on 10.5 count that centre too.
    if (floor(l + 0.49999) == floor(r + 0.5)) return false;
    return floor(t + 0.49999) != floor(b + 0.5);
}

// The collision sprite's record in the sprite table; null for a sprite that
// only the mask table knows (it carries no pixel masks, so its mask step
// passes and the box answer stands).
const CSprite* CollisionRecord(const CInstance* inst) {
    return Sprite_Get(inst->maskIndex >= 0 ? inst->maskIndex : inst->spriteIndex);
}

// Where an instance's mask stands for the per-pixel tests: the frame is the
// image index cut toward zero; in the legacy mode the position is taken to
// the nearest whole numbers (halves to even).
MaskPlacement Placement(const CInstance* inst, bool legacy) {
    MaskPlacement p;
    p.frame = static_cast<int32_t>(inst->GetImageIndex());
    // The box is copied as it stands, and a dirty one is not recomputed here, so refresh it before
    // asking for a placement.
    p.box[0] = inst->bboxLeft;
    p.box[1] = inst->bboxTop;
    p.box[2] = inst->bboxRight;
    p.box[3] = inst->bboxBottom;
    p.x = legacy ? Whole(inst->x) : inst->x;
    p.y = legacy ? Whole(inst->y) : inst->y;
    p.xscale = inst->imageXScale;
    p.yscale = inst->imageYScale;
    p.angle = inst->imageAngle;
    return p;
}

// The skeleton an instance collides through: its mask's skeleton, or
// without a mask its sprite's when that sprite collides by its skeleton;
// null when it collides by box or mask.
CSkeletonInstance* CollisionSkeleton(CInstance* inst) {
    // A mask overrides the sprite completely: if the mask has no skeleton the answer is null, even
    // when the sprite itself would collide by one.
    if (inst->maskIndex >= 0) return Instance_GetMaskSkeleton(inst);
    const CSprite* sprite = Sprite_Get(inst->spriteIndex);
    if (sprite == nullptr || sprite->collisionKind != kCollisionSkeleton) return nullptr;
    return Instance_GetSkeleton(inst);
}

// The frame a collision skeleton is posed at: 0 for a mask's skeleton, else
// image_index plus the frames wrapped since it was set, which the tests that
// take them use up.
float SkeletonFrame(CInstance* inst, bool takeWraps) {
    if (inst->maskIndex >= 0) return 0;
    // With image_index 1.5 and 8 wrapped frames the skeleton is posed at 9.5.
    const float frame = inst->GetImageIndex() + inst->framesWrapped;
    // Once taken, the wraps are gone: the next call reads image_index alone. A caller that merely
    // looks ahead must pass false.
    if (takeWraps) inst->framesWrapped = 0;
    return frame;
}

// The pose arguments after the frame, in the skeleton routines' order.
struct SkeletonPose {
    float frame, x, y, xs, ys, angle;
};
// With takeWraps this changes the instance, so a test calls it once and passes the stored result
// on.
SkeletonPose PoseOf(CInstance* inst, bool takeWraps) {
    return {SkeletonFrame(inst, takeWraps), inst->x, inst->y, inst->imageXScale, inst->imageYScale, inst->imageAngle};
}

}  // namespace

// Read afresh on each call. Boxes already stored keep the form of the mode they were computed in
// until they are recomputed.
bool Collision_LegacyMode() { return (g_GameOptions.OptionFlags & kOptionLegacyCollision) != 0; }

// False also for a sprite that is known but has no frames. ComputeBoundingBox then shrinks the box
// to a point, and the shape tests answer no.
bool Instance_CollisionSprite(const CInstance* inst, SpriteMaskInfo* out) {
    const int32_t sprite = inst->maskIndex >= 0 ? inst->maskIndex : inst->spriteIndex;
    return SpriteMask_Get(sprite, out) && out->frameCount > 0;
}

// ---- rotated boxes ----

bool RotatedBox::Overlaps(const RotatedBox& o) const {
    // Separating-axis test: two rectangles are apart exactly when some edge direction of one of
    // them keeps their projections apart, so the first such axis settles it.
    const RotatedBox* boxes[2] = {this, &o};
    for (const RotatedBox* b : boxes) {
        // Opposite edges are parallel, so two neighbouring edges per box are enough. This needs
        // the corners stored in order around the box, as GetRotatedBox writes them.
        for (int e = 0; e < 2; ++e) {
            // Edge e (top, then right); projecting on an edge of a rectangle is
            // projecting on the normal of the neighbouring edge.
            const double ex = double(b->x[e + 1]) - b->x[e];
            const double ey = double(b->y[e + 1]) - b->y[e];
            if (SeparatedOn(x, y, 4, o.x, o.y, 4, ex, ey)) return false;
        }
    }
    return true;
}

bool RotatedBox::ContainsPoint(float px, float py) const {
    for (int e = 0; e < 2; ++e) {
        // The point and the corners are projected on the same unnormalised axis, so they compare
        // directly. Both ends are included: a point on the outline is inside.
        const double ex = double(x[e + 1]) - x[e];
        const double ey = double(y[e + 1]) - y[e];
        double lo, hi;
        Project(x, y, 4, ex, ey, &lo, &hi);
        const double p = px * ex + py * ey;
        if (p < lo || p > hi) return false;
    }
    return true;
}

bool RotatedBox::OverlapsLine(float x1, float y1, float x2, float y2) const {
    const float lx[2] = {x1, x2};
    const float ly[2] = {y1, y2};
    // The line is treated as a shape with two corners. If both ends coincide, the normal tested
    // last is zero and separates nothing, so the two box axes alone decide, as for a point.
    for (int e = 0; e < 2; ++e) {
        const double ex = double(x[e + 1]) - x[e];
        const double ey = double(y[e + 1]) - y[e];
        if (SeparatedOn(x, y, 4, lx, ly, 2, ex, ey)) return false;
    }
    // The line's normal.
    return !SeparatedOn(x, y, 4, lx, ly, 2, -(double(y2) - y1), double(x2) - x1);
}

bool RotatedBox::OverlapsEllipse(float cx, float cy, float rx, float ry) const {
    // Squeezing x by |ry / rx| turns the ellipse into a circle of radius |ry|.
    const double k = rx != 0.0f ? fabs(double(ry) / rx) : 1.0;
    // For rx 10 and ry 5, k is 0.5: a corner at x 40 moves to 20, y stays as it is, and the
    // circle's radius is 5.
    const double r = fabs(double(ry));
    float sx[4];
    for (int i = 0; i < 4; ++i) sx[i] = static_cast<float>(x[i] * k);
    const double scx = cx * k;
    for (int e = 0; e < 2; ++e) {
        double ex = double(sx[e + 1]) - sx[e];
        double ey = double(y[e + 1]) - y[e];
        const double len = sqrt(ex * ex + ey * ey);
        // An edge of no length, as from a scale of 0, has no direction and would divide by zero
        // below.
        if (len == 0.0) continue;
        // Here the axis must have unit length, unlike in the other tests, because r is a plain
        // distance compared with projections on it.
        ex /= len;
        ey /= len;
        double lo, hi;
        Project(sx, y, 4, ex, ey, &lo, &hi);
        const double c = scx * ex + cy * ey;
        if (c + r < lo || c - r > hi) return false;
    }
    return true;
}

// ---- boxes ----

void CInstance::ComputeBoundingBox(bool updateTree) {
    const Profiler_EndMarker section(kProfileInternal, kProfileComputeBoundingBox);
    // Taken before any branch overwrites the fields: UpdateInTree needs the box the instance was
    // moved from.
    const float previous[4] = {bboxLeft, bboxTop, bboxRight, bboxBottom};
    const bool legacy = Collision_LegacyMode();
    SpriteMaskInfo s;
    bool moveInTree = updateTree;
    CSkeletonInstance* skeletonBox = CollisionSkeleton(this);
    if (skeletonBox != nullptr) {
        // The skeleton's polygons give the box; the kit's events raised while
        // posing go to this instance.
        float box[4];
        // Put back right after the call, so computing a box in the middle of drawing does not
        // change which instance counts as the one being drawn.
        CInstance* drawing = Draw_CurrentInstance;
        Draw_CurrentInstance = this;
        const SkeletonPose p = PoseOf(this, true);
        const bool found = skeletonBox->GetBoundingBox(p.frame, p.x, p.y, p.xs, p.ys, p.angle, box);
        Draw_CurrentInstance = drawing;
        if (found) {
            bboxLeft = box[0];
            bboxTop = box[1];
            bboxRight = box[2];
            bboxBottom = box[3];
            // Line, rectangle and ellipse tests go on to the skeleton when this flag is set;
            // without it they stop at the box.
            instanceFlags |= kInstPrecise;
        } else {
            // The skeleton gave no box: the bounds collapse to the instance's position and the
            // tree is not updated from them.
            bboxLeft = bboxRight = x;
            bboxTop = bboxBottom = y;
            instanceFlags &= ~kInstPrecise;
            moveInTree = false;
        }
    } else if (!Instance_CollisionSprite(this, &s)) {
        // No usable collision sprite: the box becomes the single point at the instance's position,
        // which is likewise not passed to the tree.
        bboxLeft = bboxRight = x;
        bboxTop = bboxBottom = y;
        instanceFlags &= ~kInstPrecise;
        moveInTree = false;
    } else if (imageAngle != 0.0f) {
        double px0, py0, px1, py1;
        LocalBox(this, s, &px0, &py0, &px1, &py1, true);
        const double a = imageAngle * kRadiansPerDegree;
        const double c = cos(a);
        const double sn = sin(a);
        const double cpx[2] = {c * px0, c * px1};
        const double spy[2] = {sn * py0, sn * py1};
        const double cpy[2] = {c * py0, c * py1};
        const double spx[2] = {sn * px0, sn * px1};
        // A corner (px, py) lands at x + c * px + sn * py and y + c * py - sn * px. Since px and
        // py vary independently, the least sum is the sum of the least terms, which saves building
        // four corners and also copes with negative scales. A box from -16 to 16 by -8 to 8 at 90
        // degrees reaches from x - 8 to x + 8 and from y - 16 to y + 16.
        double l = x + std::min(cpx[0], cpx[1]) + std::min(spy[0], spy[1]);
        double r = x + std::max(cpx[0], cpx[1]) + std::max(spy[0], spy[1]);
        double t = y + std::min(cpy[0], cpy[1]) - std::max(spx[0], spx[1]);
        double b = y + std::max(cpy[0], cpy[1]) - std::min(spx[0], spx[1]);
        // Rounded first, then turned into the last pixel inside: edges at 92 and 108 are stored as
        // 92 and 107.
        if (legacy) {
            l = nearbyint(l);
            t = nearbyint(t);
            r = nearbyint(r) - 1.0;
            b = nearbyint(b) - 1.0;
        }
        bboxLeft = static_cast<float>(l);
        bboxRight = static_cast<float>(r);
        bboxTop = static_cast<float>(t);
        bboxBottom = static_cast<float>(b);
        // The flag follows the sprite's collision kind and is rewritten on each recompute, so a
        // change of sprite or mask shows in it once the box has been computed again.
        instanceFlags = s.collisionKind == kSpriteCollidePrecise ? instanceFlags | kInstPrecise
                                                                  : instanceFlags & ~kInstPrecise;
    } else if (float nine[4]; SpriteMask_NineSliceBox(CollisionSpriteIndex(this), imageXScale, imageYScale, nine)) {
        // Only the position is missing from this box. It is neither rounded nor shortened here, in
        // either mode.
        bboxLeft = nine[0] + x;
        bboxTop = nine[1] + y;
        bboxRight = nine[2] + x;
        bboxBottom = nine[3] + y;
        instanceFlags = s.collisionKind == kSpriteCollidePrecise ? instanceFlags | kInstPrecise
                                                                  : instanceFlags & ~kInstPrecise;
    } else {
        // With mask 0 to 15, origin 8, scale 1 and x 100 this gives 92 to 108. With scale -1, l is
        // 108 and r is 92, which the swap below puts in order.
        float l = (s.maskLeft - s.originX) * imageXScale + x;
        float r = l + (s.maskRight - s.maskLeft + 1.0f) * imageXScale;
        float t = (s.maskTop - s.originY) * imageYScale + y;
        float b = t + (s.maskBottom - s.maskTop + 1.0f) * imageYScale;
        if (legacy) {
            l = Whole(l);
            r = Whole(r);
            t = Whole(t);
            b = Whole(b);
        }
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        // The pixel comes off after the swap, because it belongs to the larger bound: taken off
        // before, a mirrored sprite would lose it on its left or top side.
        if (legacy) {
            r -= 1.0f;
            b -= 1.0f;
        }
        bboxLeft = l;
        bboxRight = r;
        bboxTop = t;
        bboxBottom = b;
        instanceFlags = s.collisionKind == kSpriteCollidePrecise ? instanceFlags | kInstPrecise
                                                                  : instanceFlags & ~kInstPrecise;
    }
    // Cleared whatever the result, so a box with invalid bounds is not recomputed by every later
    // refresh while nothing marks it dirty again.
    instanceFlags &= ~kInstBoxDirty;
    // Comes before the check for finite bounds, so the region index hears of a recompute that ends
    // in the error report too.
    RegionIndex_Touch(this);
    // A NaN or infinite position, scale or angle ends up here. The fields keep the bad values, but
    // the early return keeps them out of the tree.
    if (!isfinite(bboxLeft) || !isfinite(bboxTop) || !isfinite(bboxRight) || !isfinite(bboxBottom)) {
        if (objectRecord != nullptr) {
            Error_ReportRuntime(
                "Attempting to set Instance id %d with Object Index %d (%s) with invalid bound top %f bottom %f left "
                "%f right %f\n",
                id, objectIndex, objectRecord->name != nullptr ? objectRecord->name : "", double(bboxTop),
                double(bboxBottom), double(bboxLeft), double(bboxRight));
        } else {
            Error_ReportRuntime(
                "Attempting to set Instance id %d with Object Index %d with invalid bound top %f bottom %f left %f "
                "right %f\n",
                id, objectIndex, double(bboxTop), double(bboxBottom), double(bboxLeft), double(bboxRight));
        }
        return;
    }
    if (moveInTree) UpdateInTree(previous);
}

void CInstance::RefreshBoundingBox(bool updateTree) {
    Instance_GetMaskSkeleton(this);
    // For an instance without a collision skeleton a clean box ends the work here, which is why
    // the shape tests can call this freely.
    if ((instanceFlags & kInstBoxDirty) == 0) {
        // A clean box still moves with a skeleton whose pose changed.
        CSkeletonInstance* skeleton = CollisionSkeleton(this);
        if (skeleton == nullptr) return;
        // The wraps are left in place: if the pose did change, ComputeBoundingBox takes them and
        // poses at this same frame.
        const SkeletonPose p = PoseOf(this, false);
        if (!skeleton->Pose(p.frame, p.x, p.y, p.xs, p.ys, p.angle, nullptr, Sprite_Get(spriteIndex))) return;
    }
    ComputeBoundingBox(updateTree);
}

void CInstance::GetRotatedBox(RotatedBox* out) const {
    SpriteMaskInfo s;
    // Without a collision sprite the four corners coincide at the position, so the caller still
    // gets defined values.
    if (!Instance_CollisionSprite(this, &s)) {
        for (int i = 0; i < 4; ++i) {
            out->x[i] = x;
            out->y[i] = y;
        }
        return;
    }
    double px0, py0, px1, py1;
    LocalBox(this, s, &px0, &py0, &px1, &py1, false);
    const double a = imageAngle * kRadiansPerDegree;
    const double c = cos(a);
    const double sn = sin(a);
    // The corners go around the box, (x0, y0), (x1, y0), (x1, y1), (x0, y1), so entries 0 to 1 and
    // 1 to 2 are neighbouring edges. The RotatedBox tests rely on this order.
    const double lx[4] = {px0, px1, px1, px0};
    const double ly[4] = {py0, py0, py1, py1};
    for (int i = 0; i < 4; ++i) {
        // y grows downward, so a positive angle turns counter-clockwise on screen: at 90 degrees
        // the local corner (10, 0) lands at (x, y - 10). The corners stay unrounded in both modes.
        out->x[i] = static_cast<float>(x + c * lx[i] + sn * ly[i]);
        out->y[i] = static_cast<float>(y - sn * lx[i] + c * ly[i]);
    }
}

// ---- shape tests ----

bool CInstance::CollideInstance(CInstance* other, bool refreshBoxes) {
    const Profiler_EndMarker section(kProfileInternal, kProfileCollisionInstance);
    if (other == this || other == nullptr) return false;
    if ((instanceFlags & kGone) != 0 || (other->instanceFlags & kGone) != 0) return false;
    // Skeletons go first, from whichever side has one. That path refreshes both boxes itself,
    // whatever refreshBoxes says.
    if (CollisionSkeleton(this) != nullptr) return CollideSkeleton(other, true);
    if (CollisionSkeleton(other) != nullptr) return other->CollideSkeleton(this, true);
    // Without refreshBoxes the stored boxes are used as they are, so the caller must have brought
    // them up to date.
    if (refreshBoxes) {
        RefreshBoundingBox(true);
        other->RefreshBoundingBox(true);
    }
    const bool legacy = Collision_LegacyMode();
    // Legacy boxes store their last pixel, so one is added to get the open edge: 0 to 15 and 15 to
    // 30 overlap, 0 to 15 and 16 to 31 do not.
    const float m = legacy ? 1.0f : 0.0f;
    // Written as a negated "all overlap" so that a NaN bound, which fails every comparison, gives
    // no collision.
    if (!(other->bboxLeft < bboxRight + m && bboxLeft < other->bboxRight + m && other->bboxTop < bboxBottom + m &&
          bboxTop < other->bboxBottom + m)) {
        return false;
    }
    SpriteMaskInfo sa, sb;
    if (!Instance_CollisionSprite(this, &sa) || !Instance_CollisionSprite(other, &sb)) return false;
    // One side is enough: a precise sprite against a plain box still goes through the mask test.
    const bool precise = sa.collisionKind == kSpriteCollidePrecise || sb.collisionKind == kSpriteCollidePrecise;
    const bool rotated = sa.collisionKind == kSpriteCollideRotated || sb.collisionKind == kSpriteCollideRotated;
    // Bounding boxes of turned sprites overlap at their empty corners, so the turned boxes are
    // compared first. Unturned precise sprites skip this, as their turned box would tell nothing
    // more.
    if (rotated || (precise && (imageAngle != 0.0f || other->imageAngle != 0.0f))) {
        RotatedBox ra, rb;
        GetRotatedBox(&ra);
        other->GetRotatedBox(&rb);
        if (!ra.Overlaps(rb)) return false;
    }
    if (precise) {
        const CSprite* ra = CollisionRecord(this);
        const CSprite* rb = CollisionRecord(other);
        // Both records are needed to compare pixels; if either is missing, the box rules below
        // decide.
        if (ra != nullptr && rb != nullptr) {
            const MaskPlacement p = Placement(this, legacy);
            const MaskPlacement q = Placement(other, legacy);
            return legacy ? ra->MaskHitsSpriteInt(p, rb, q) : ra->MaskHitsSprite(p, rb, q);
        }
    }
    if (legacy) return true;
    // Both overlap bounds are taken from the two boxes: the larger left and top, the smaller right
    // and bottom. A sliver from 10.2 to 10.4 passed the box test above but covers no pixel centre
    // and is no hit.
    return CoversPixelCentre(std::max(bboxLeft, other->bboxLeft), std::min(bboxRight, other->bboxRight),
                             std::max(bboxTop, other->bboxTop), std::min(bboxBottom, other->bboxBottom));
}

bool CInstance::CollidePoint(float px, float py, bool precise) {
    RefreshBoundingBox(true);
    // Left and top edges belong to the box, right and bottom do not: a box from 0 to 16 holds 0
    // but not 16. The legacy box 0 to 15 likewise holds 15.9 but not 16.
    if (px < bboxLeft || py < bboxTop) return false;
    if (Collision_LegacyMode()) {
        if (px >= bboxRight + 1.0f || py >= bboxBottom + 1.0f) return false;
    } else if (px >= bboxRight || py >= bboxBottom) {
        return false;
    }
    if ((instanceFlags & kGone) != 0) return false;
    SpriteMaskInfo s;
    if (!Instance_CollisionSprite(this, &s)) return false;
    if (s.collisionKind == kSpriteCollideRotated) {
        RotatedBox rb;
        GetRotatedBox(&rb);
        if (!rb.ContainsPoint(px, py)) return false;
    }
    // A test that is not precise ends here, so an instance with a skeleton is then judged by its
    // box.
    if (!precise) return true;
    if (CSkeletonInstance* skeleton = CollisionSkeleton(this)) {
        const SkeletonPose p = PoseOf(this, true);
        return skeleton->CollidePoint(p.frame, p.x, p.y, p.xs, p.ys, p.angle, px, py);
    }
    if (s.collisionKind != kSpriteCollidePrecise) return true;
    // Past the box a precise point test asks the mask.
    const CSprite* record = CollisionRecord(this);
    if (record == nullptr) return true;
    if (Collision_LegacyMode()) return record->MaskHitsPointInt(Placement(this, true), Whole(px), Whole(py));
    return record->MaskHitsPoint(Placement(this, false), px, py);
}

bool CInstance::CollideLine(float x1, float y1, float x2, float y2, bool precise) {
    RefreshBoundingBox(true);
    const bool legacy = Collision_LegacyMode();
    const float e = legacy ? 1.0f : kOpenEdge;
    if (legacy ? std::min(x1, x2) >= bboxRight + 1.0f : bboxRight <= std::min(x1, x2)) return false;
    if (bboxLeft > std::max(x1, x2)) return false;
    if (legacy ? std::min(y1, y2) >= bboxBottom + 1.0f : bboxBottom <= std::min(y1, y2)) return false;
    if (bboxTop > std::max(y1, y2)) return false;
    if ((instanceFlags & kGone) != 0) return false;
    // Both coordinates are swapped together, so it stays the same line. The clipping below needs
    // x1 to be the left end.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // A vertical line needs no clipping (and must not divide by its width).
    if (bboxLeft > x1 && x2 != x1) {
        // A line from (0, 0) to (20, 10) against a left bound of 4 now starts at (4, 2).
        y1 += (bboxLeft - x1) * (y2 - y1) / (x2 - x1);
        x1 = bboxLeft;
    }
    // The far end is cut at the right edge in the same way, into new names. Moving the start along
    // the line kept its slope, so it can still be used: with g at 10, the end (20, 10) becomes
    // (10, 5).
    const float g = bboxRight + e;
    const float cy2 = x2 > g && x2 != x1 ? y2 + (g - x2) * (y2 - y1) / (x2 - x1) : y2;
    const float cx2 = std::min(x2, g);
    // After clipping, both ends lie within the box's columns. If both are above or both below it,
    // the line passes the box by, although their bounding boxes overlap.
    if (y1 < bboxTop && cy2 < bboxTop) return false;
    if (legacy ? (y1 >= bboxBottom + 1.0f && cy2 >= bboxBottom + 1.0f) : (bboxBottom < y1 && bboxBottom < cy2)) {
        return false;
    }
    SpriteMaskInfo s;
    if (!Instance_CollisionSprite(this, &s)) return false;
    if (s.collisionKind == kSpriteCollideRotated) {
        RotatedBox rb;
        GetRotatedBox(&rb);
        if (!rb.OverlapsLine(x1, y1, cx2, cy2)) return false;
    }
    // The flag was set when the box was last computed, which the refresh at the top has made
    // current. The mask and skeleton tests below get the clipped line.
    if (!precise || (instanceFlags & kInstPrecise) == 0) return true;
    if (CSkeletonInstance* skeleton = CollisionSkeleton(this)) {
        const SkeletonPose p = PoseOf(this, true);
        return skeleton->CollideLine(p.frame, p.x, p.y, p.xs, p.ys, p.angle, x1, y1, cx2, cy2);
    }
    const CSprite* record = CollisionRecord(this);
    if (record == nullptr) return true;
    if (legacy) {
        return record->MaskHitsLineInt(Placement(this, true), Whole(x1), Whole(y1), Whole(cx2), Whole(cy2));
    }
    return record->MaskHitsLine(Placement(this, false), x1, y1, cx2, cy2);
}

bool CInstance::CollideRectangle(float x1, float y1, float x2, float y2, bool precise) {
    RefreshBoundingBox(true);
    const bool legacy = Collision_LegacyMode();
    const float m = legacy ? 1.0f : 0.0f;
    // The corners may come in any order; from here on the sorted bounds are used.
    const float lx = std::min(x1, x2);
    const float hx = std::max(x1, x2);
    const float ly = std::min(y1, y2);
    const float hy = std::max(y1, y2);
    if (lx >= bboxRight + m || bboxLeft > hx || ly >= bboxBottom + m || bboxTop > hy) return false;
    if ((instanceFlags & kGone) != 0) return false;
    SpriteMaskInfo s;
    if (!Instance_CollisionSprite(this, &s)) return false;
    if (s.collisionKind == kSpriteCollideRotated) {
        RotatedBox rb;
        GetRotatedBox(&rb);
        // The corners run around the rectangle, as Overlaps expects.
        RotatedBox q = {{lx, hx, hx, lx}, {ly, ly, hy, hy}};
        if (!rb.Overlaps(q)) return false;
    }
    if (precise && (instanceFlags & kInstPrecise) != 0) {
        if (CSkeletonInstance* skeleton = CollisionSkeleton(this)) {
            const SkeletonPose p = PoseOf(this, true);
            if (legacy) {
                return skeleton->CollideRectangle(p.frame, p.x, p.y, p.xs, p.ys, p.angle, Whole(lx), Whole(ly),
                                                  Whole(hx), Whole(hy));
            }
            return skeleton->CollideRectangle(p.frame, p.x, p.y, p.xs, p.ys, p.angle, lx, ly, hx, hy);
        }
        // Without a sprite record there are no pixels to ask, and control falls through to the box
        // rules.
        if (const CSprite* record = CollisionRecord(this)) {
            if (legacy) {
                const float rect[4] = {Whole(lx), Whole(ly), Whole(hx), Whole(hy)};
                return record->MaskHitsRectInt(Placement(this, true), rect);
            }
            const float rect[4] = {lx, ly, hx, hy};
            return record->MaskHitsRect(Placement(this, false), rect);
        }
    }
    if (legacy) return true;
    // The overlap has to cross a pixel centre: 10.4 to 10.6 gives 10 and 11 and hits, 10.6 to 11.4
    // gives 11 twice and misses. A rectangle of no width or height therefore misses here, while
    // legacy mode has already answered yes.
    if (floor(std::max(lx, bboxLeft) + 0.5) == floor(std::min(hx, bboxRight) + 0.5)) return false;
    return floor(std::max(ly, bboxTop) + 0.5) != floor(std::min(hy, bboxBottom) + 0.5);
}

bool CInstance::CollideEllipse(float x1, float y1, float x2, float y2, bool precise) {
    RefreshBoundingBox(true);
    const bool legacy = Collision_LegacyMode();
    const float e = legacy ? 1.0f : kOpenEdge;
    const float lx = std::min(x1, x2);
    const float hx = std::max(x1, x2);
    const float ly = std::min(y1, y2);
    const float hy = std::max(y1, y2);
    if (lx >= bboxRight + e || bboxLeft > hx || ly >= bboxBottom + e || bboxTop > hy) return false;
    if ((instanceFlags & kGone) != 0) return false;
    const double gx1 = nearbyint(lx);
    const double gx2 = nearbyint(hx);
    const double gy1 = nearbyint(ly);
    const double gy2 = nearbyint(hy);
    // An ellipse that rounds to no width or height, such as x from 3.6 to 4.4, would make a radius
    // of 0 and a division by zero below. It is tested as a rectangle, with the bounds as they were
    // given.
    if (gx1 == gx2 || gy1 == gy2) return CollideRectangle(x1, y1, x2, y2, precise);
    const float cx = (lx + hx) * 0.5f;
    const float cy = (ly + hy) * 0.5f;
    // If the centre lies within the box's columns or rows, overlapping bounds already mean
    // contact. Otherwise the nearest point of the box is a corner, so one corner has to lie inside
    // the ellipse.
    if (!((cx >= bboxLeft && cx <= bboxRight) || (cy >= bboxTop && cy <= bboxBottom))) {
        const double ex = (gx1 + gx2) / 2.0;
        const double rx = (gx2 - gx1) / 2.0;
        const double ey = (gy1 + gy2) / 2.0;
        const double ry = (gy2 - gy1) / 2.0;
        const double cornersX[4] = {bboxLeft, bboxLeft, bboxRight, bboxRight};
        const double cornersY[4] = {bboxTop, bboxBottom, bboxTop, bboxBottom};
        bool reached = false;
        for (int i = 0; i < 4 && !reached; ++i) {
            // Offsets are scaled by the radii, so the outline is at 1. With rx 10 and ry 5, a
            // corner 6 across and 3 down gives 0.72 and is inside; 8 across and 4 down gives 1.28
            // and is outside.
            const double dx = (cornersX[i] - ex) / rx;
            const double dy = (cornersY[i] - ey) / ry;
            reached = dx * dx + dy * dy <= 1.0;
        }
        if (!reached) return false;
    }
    SpriteMaskInfo s;
    if (!Instance_CollisionSprite(this, &s)) return false;
    if (s.collisionKind == kSpriteCollideRotated) {
        RotatedBox rb;
        GetRotatedBox(&rb);
        if (!rb.OverlapsEllipse(cx, cy, (hx - lx) * 0.5f, (hy - ly) * 0.5f)) return false;
    }
    if (!precise || (instanceFlags & kInstPrecise) == 0) return true;
    // Both modes hand the ellipse test whole numbers.
    const float rect[4] = {float(gx1), float(gy1), float(gx2), float(gy2)};
    if (CSkeletonInstance* skeleton = CollisionSkeleton(this)) {
        const SkeletonPose p = PoseOf(this, true);
        return skeleton->CollideEllipse(p.frame, Whole(p.x), Whole(p.y), p.xs, p.ys, p.angle, rect);
    }
    const CSprite* record = CollisionRecord(this);
    if (record == nullptr) return true;
    // The placement is rounded in both modes to match the whole-number rectangle.
    return record->MaskHitsEllipse(Placement(this, true), rect);
}

bool CInstance::CollideSkeleton(CInstance* other, bool precise) {
    CSkeletonInstance* skeleton = CollisionSkeleton(this);
    // The caller must pick the side that has the skeleton: for an instance without one the answer
    // is no, not a box test.
    if (skeleton == nullptr || other == nullptr) return false;
    RefreshBoundingBox(true);
    other->RefreshBoundingBox(true);
    const float e = Collision_LegacyMode() ? 1.0f : kOpenEdge;
    if (other->bboxLeft >= bboxRight + e || bboxLeft >= other->bboxRight + 1.0f || other->bboxTop >= bboxBottom + e ||
        bboxTop >= other->bboxBottom + 1.0f) {
        return false;
    }
    SpriteMaskInfo s;
    // The other instance needs a usable collision sprite even when it collides through a skeleton
    // of its own.
    if (!Instance_CollisionSprite(other, &s)) return false;
    if (!precise) return true;
    const SkeletonPose p = PoseOf(this, true);
    if (CSkeletonInstance* theirs = CollisionSkeleton(other)) {
        const SkeletonPose q = PoseOf(other, true);
        return skeleton->CollideSkeleton(p.frame, p.x, p.y, p.xs, p.ys, p.angle, theirs, q.frame, q.x, q.y, q.xs, q.ys,
                                         q.angle);
    }
    // The other one collides by its box, so the overlap of the boxes found above is the answer.
    if (s.collisionKind != kSpriteCollidePrecise) return true;
    const CSprite* record = CollisionRecord(other);
    if (record == nullptr) return true;
    const float box[4] = {other->bboxLeft, other->bboxTop, other->bboxRight, other->bboxBottom};
    // A mask that is a skeleton sprite stands at frame 0, the same rule SkeletonFrame follows;
    // otherwise the frame is image_index cut toward zero, as in Placement.
    const int32_t frame = other->maskIndex >= 0 && record->collisionKind == kCollisionSkeleton
                              ? 0
                              : int32_t(other->GetImageIndex());
    return skeleton->CollideSprite(p.frame, p.x, p.y, p.xs, p.ys, p.angle, record, box, frame, other->x, other->y,
                                   other->imageXScale, other->imageYScale, other->imageAngle);
}
