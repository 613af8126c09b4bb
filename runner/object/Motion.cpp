// Contact, outside and bounce moves, and the linear and potential-field
// planners, all built on the place tests.
#include "runner/object/Motion.h"

#include <math.h>

#include <algorithm>

#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Iterator.h"
#include "runner/object/Path.h"

namespace {

constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;
constexpr double kDegreesPerRadian = 180.0 / 3.1415927;
// How far contact and outside moves go when no positive limit is given.
constexpr int32_t kDefaultMoveSteps = 1000;
// The most pixels one contact or outside move walks: past any room's size, so
// only a distance meant as "until something is met" is cut, and it costs at
// most this many collision tests instead of up to 2^31.
constexpr int32_t kMaxMoveSteps = 100000;
// Advanced bounce tries angles in 10-degree steps, at most 35 on each side
// (just short of a full turn).
constexpr int32_t kBounceAngleStep = 10;
constexpr int32_t kBounceMaxTries = 35;
// A potential path whose length stops growing for this many rounds is stuck.
constexpr int32_t kPotentialStallRounds = 100;
constexpr float kPlannedPointSpeed = 100;

// The two meanings of free used throughout: with all set, no instance may be met at the place;
// otherwise Instance_PlaceFree decides.
bool Free(CInstance* inst, float x, float y, bool all) {
    return all ? Instance_PlaceEmpty(inst, x, y, kTargetAll) : Instance_PlaceFree(inst, x, y);
}

// One collision test a pixel: a NaN distance moves nothing (as the
// processor's conversion of it would), and a distance beyond kMaxMoveSteps
// stops there.
int32_t MoveSteps(float maxDistance) {
    if (maxDistance <= 0) return kDefaultMoveSteps;
    // The negated comparison is also true for NaN, which passes the test above because every
    // ordered comparison with NaN is false. The inner test then tells NaN from a distance that is
    // merely too long.
    if (!(maxDistance < float(kMaxMoveSteps))) return maxDistance != maxDistance ? 0 : kMaxMoveSteps;
    // A small positive distance such as 0.4 rounds to 0 steps and moves nothing; it does not fall
    // back to the default.
    return static_cast<int32_t>(nearbyintf(maxDistance));
}

// The free test of the planners: -3 asks free (solid only unless checkAll);
// any other target asks not meeting it.
bool PlanFree(CInstance* inst, float x, float y, int32_t target, bool checkAll) {
    if (target == kTargetAll) return Free(inst, x, y, checkAll);
    // For a specific target checkAll plays no part: the place is free as long as that target is
    // not met there.
    return Instance_PlaceQuery(inst, x, y, target, nullptr) == nullptr;
}

float DirectionTo(const CInstance* inst, float x, float y) { return Motion_PointDirection(inst->x, inst->y, x, y); }

// Exact comparison works because the last step of a planner sets the goal's own coordinates
// instead of computing them.
bool OnGoal(const CInstance* inst, float x, float y) { return inst->x == x && inst->y == y; }

float Distance(const CInstance* inst, float x, float y) {
    const float dx = x - inst->x;
    const float dy = y - inst->y;
    return sqrtf(dx * dx + dy * dy);
}

// One set of values shared by all instances. The rotations are in degrees, and ahead counts in
// steps, not pixels.
struct PotentialSettings {
    float maxRotation = 30;
    float rotationStep = 10;
    float ahead = 3;
    bool onSpot = true;
};
PotentialSettings g_potential;

// The point one step towards the goal, or the goal when it is that close:
// true in the second case.
bool StepCandidate(const CInstance* inst, float xGoal, float yGoal, float stepSize, float* cx, float* cy) {
    const float d = Distance(inst, xGoal, yGoal);
    // Also keeps a distance of 0 away from the division below. From (0, 0) to (30, 40) with step
    // 10, the distance is 50 and the point is (6, 8).
    if (d <= stepSize) {
        *cx = xGoal;
        *cy = yGoal;
        return true;
    }
    *cx = inst->x + (xGoal - inst->x) * stepSize / d;
    *cy = inst->y + (yGoal - inst->y) * stepSize / d;
    return false;
}

void MoveTowards(CInstance* inst, float x, float y) {
    // The direction must be taken first: once the instance has moved, it would be measured from
    // the new place.
    inst->SetDirection(DirectionTo(inst, x, y));
    inst->SetPosition(x, y);
}

}  // namespace

bool Motion_TryDirection(CInstance* inst, float direction, float stepSize, int32_t target, bool checkAll) {
    // fmodf keeps the sign, so -30 stays -30 and becomes 330 on the next line.
    float a = fmodf(direction, 360.0f);
    if (a < 0) a += 360;
    float diff = fabsf(a - inst->direction);
    // Takes the shorter way round: 350 against 10 differs by 340, which becomes 20.
    if (diff > 180) diff = 360 - diff;
    if (diff > g_potential.maxRotation) return false;
    const float r = a * kRadiansPerDegree;
    const float ux = cosf(r);
    // The sine is negated because y grows downwards while angle 90 points up.
    const float uy = -sinf(r);
    const float far = stepSize * g_potential.ahead;
    // Two places must be free, the look-ahead one and the one stepped to; places between them are
    // not tested. The instance is changed only after both tests pass.
    if (!PlanFree(inst, inst->x + ux * far, inst->y + uy * far, target, checkAll)) return false;
    if (!PlanFree(inst, inst->x + ux * stepSize, inst->y + uy * stepSize, target, checkAll)) return false;
    inst->SetDirection(a);
    inst->SetPosition(inst->x + ux * stepSize, inst->y + uy * stepSize);
    return true;
}

namespace {

// The turning search of a potential step towards the goal.
void PotentialTurn(CInstance* inst, float xGoal, float yGoal, float stepSize, int32_t target, bool checkAll) {
    const float d = DirectionTo(inst, xGoal, yGoal);
    // Tries the goal heading first, then wider offsets on alternate sides: 0, 10, 20 and so on
    // with the default step. Motion_TryDirection turns down headings too far from the current one,
    // so the instance swings round gradually.
    for (float a = 0; a < 180; a += g_potential.rotationStep) {
        if (Motion_TryDirection(inst, d - a, stepSize, target, checkAll)) return;
        if (Motion_TryDirection(inst, d + a, stepSize, target, checkAll)) return;
    }
    // When no heading fits, turning on the spot lets the next step test other headings. Without it
    // the instance keeps both place and direction.
    if (g_potential.onSpot) inst->SetDirection(inst->direction + g_potential.maxRotation);
}

// Position and direction of an instance, put back when a planner has walked it.
struct SavedPlace {
    explicit SavedPlace(CInstance* i) : inst(i), x(i->x), y(i->y), direction(i->direction) {}
    // The planners walk the real instance so that the place tests apply to it, and they return
    // from several points. Restoring in the destructor covers each of them, failures included.
    ~SavedPlace() {
        inst->SetPosition(x, y);
        inst->SetDirection(direction);
    }
    CInstance* inst;
    float x, y, direction;
};

void StartPlannedPath(CPath* path, const CInstance* inst) {
    // The old path is dropped before planning starts, so a planner that fails later leaves a
    // partial route in it.
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
    path->AddPoint(inst->x, inst->y, kPlannedPointSpeed);
}

}  // namespace

void Motion_MoveContact(CInstance* inst, float direction, float maxDistance, bool all) {
    const float r = direction * kRadiansPerDegree;
    const float sx = cosf(r);
    const float sy = -sinf(r);
    if (!Free(inst, inst->x, inst->y, all)) return;
    const int32_t n = MoveSteps(maxDistance);
    for (int32_t i = 0; i < n; ++i) {
        // Tests the next place before moving there, so the instance ends on the last free place.
        // If it is not free to begin with, the check above keeps it where it is.
        if (!Free(inst, inst->x + sx, inst->y + sy, all)) return;
        inst->SetPosition(inst->x + sx, inst->y + sy);
    }
}

void Motion_MoveOutside(CInstance* inst, float direction, float maxDistance, bool all) {
    const float r = direction * kRadiansPerDegree;
    const float sx = cosf(r);
    const float sy = -sinf(r);
    if (Free(inst, inst->x, inst->y, all)) return;
    const int32_t n = MoveSteps(maxDistance);
    for (int32_t i = 0; i < n; ++i) {
        // Moves first and tests afterwards, the reverse of the contact move. If no free place
        // turns up within the limit, the instance stays at the last place tried.
        inst->SetPosition(inst->x + sx, inst->y + sy);
        if (Free(inst, inst->x, inst->y, all)) return;
    }
}

void Motion_MoveBounce(CInstance* inst, bool advanced, bool all) {
    bool stuck = false;
    if (!Free(inst, inst->x, inst->y, all)) {
        inst->SetPosition(inst->xPrevious, inst->yPrevious);
        stuck = true;
    }
    if (!advanced) {
        // All three tests are made before a speed changes, since flipping one speed would shift
        // the places the others look at.
        const bool h = Free(inst, inst->x + inst->hSpeed, inst->y, all);
        const bool v = Free(inst, inst->x, inst->y + inst->vSpeed, all);
        const bool d = Free(inst, inst->x + inst->hSpeed, inst->y + inst->vSpeed, all);
        if (!h) {
            inst->SetHSpeed(-inst->hSpeed);
            if (!v) inst->SetVSpeed(-inst->vSpeed);
        } else if (v) {
            // Each axis is free alone but not both together, as at an outer corner, so both speeds
            // are reversed.
            if (!d) {
                inst->SetHSpeed(-inst->hSpeed);
                inst->SetVSpeed(-inst->vSpeed);
            }
        } else {
            inst->SetVSpeed(-inst->vSpeed);
        }
        return;
    }
    // Rounds the heading to the nearest 10 degrees, for example 47 to 50, so that the tries on
    // both sides lie on the same raster.
    const float r = nearbyintf(inst->direction / kBounceAngleStep) * kBounceAngleStep;
    auto freeAt = [&](float angle) {
        const float a = angle * kRadiansPerDegree;
        return Free(inst, inst->x + cosf(a) * inst->speed, inst->y - sinf(a) * inst->speed, all);
    };
    float left = r;
    bool leftFirst = false;
    for (int32_t i = 1; i <= kBounceMaxTries; ++i) {
        left = r - float(i * kBounceAngleStep);
        if (freeAt(left)) {
            leftFirst = i == 1;
            break;
        }
    }
    float right = r;
    bool rightFirst = false;
    for (int32_t i = 1; i <= kBounceMaxTries; ++i) {
        right = r + float(i * kBounceAngleStep);
        if (freeAt(right)) {
            rightFirst = i == 1;
            break;
        }
    }
    // Free on both sides at the first try means there is nothing to bounce off, unless the
    // instance had to be put back to its previous place.
    if (leftFirst && rightFirst && !stuck) return;
    // Mirrors the reversed heading about the middle of the two free angles. Falling at 300 onto a
    // floor with free angles 180 and 360 gives 180 + 360 - 300 + 180 = 420, the same heading as
    // 60: up and still to the right.
    inst->SetDirection(left + right - r + 180);
}

// ---- planners ----

float Motion_PointDirection(float x1, float y1, float x2, float y2) {
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    // Straight up and down give exactly 90 and 270, and two equal points give 0.
    if (dx == 0) return dy > 0 ? 270.0f : dy < 0 ? 90.0f : 0.0f;
    const double a = atan2(dy, dx) * kDegreesPerRadian;
    // Turns the downward-growing y round and brings the result into 0 to 360: a point one right
    // and one down has a = 45 and gives 315.
    return static_cast<float>(a <= 0 ? -a : 360 - a);
}

bool Motion_LinearStep(CInstance* inst, float xGoal, float yGoal, float stepSize, int32_t target, bool checkAll) {
    if (OnGoal(inst, xGoal, yGoal)) return true;
    float cx, cy;
    const bool reached = StepCandidate(inst, xGoal, yGoal, stepSize, &cx, &cy);
    // A blocked place leaves the instance where it was, and no way round is sought. The result
    // tells only whether the goal lay within one step, not whether the instance got there.
    if (PlanFree(inst, cx, cy, target, checkAll)) MoveTowards(inst, cx, cy);
    return reached;
}

bool Motion_LinearPath(CInstance* inst, int32_t pathIndex, float xGoal, float yGoal, float stepSize, int32_t target,
                       bool checkAll) {
    CPath* path = Path_Get(pathIndex);
    if (path == nullptr || stepSize <= 0) return false;
    SavedPlace saved(inst);
    StartPlannedPath(path, inst);
    for (;;) {
        if (OnGoal(inst, xGoal, yGoal)) {
            path->AddPoint(xGoal, yGoal, kPlannedPointSpeed);
            return true;
        }
        const float bx = inst->x;
        const float by = inst->y;
        if (Motion_LinearStep(inst, xGoal, yGoal, stepSize, target, checkAll)) {
            path->AddPoint(xGoal, yGoal, kPlannedPointSpeed);
            return true;
        }
        // An unchanged position means the step was blocked. Later rounds would repeat the same
        // test, so the loop has to end here.
        if (inst->x == bx && inst->y == by) return false;
        path->AddPoint(inst->x, inst->y, kPlannedPointSpeed);
    }
}

void Motion_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot) {
    g_potential.maxRotation = std::max(maxRotation, 1.0f);
    // PotentialTurn adds this to its loop angle, so a step of 0 would keep it from ending.
    g_potential.rotationStep = std::max(rotationStep, 1.0f);
    g_potential.ahead = std::max(ahead, 1.0f);
    g_potential.onSpot = onSpot;
}

bool Motion_PotentialStep(CInstance* inst, float xGoal, float yGoal, float stepSize, int32_t target, bool checkAll) {
    if (OnGoal(inst, xGoal, yGoal)) return true;
    if (Distance(inst, xGoal, yGoal) > stepSize) {
        PotentialTurn(inst, xGoal, yGoal, stepSize, target, checkAll);
        return false;
    }
    if (PlanFree(inst, xGoal, yGoal, target, checkAll)) MoveTowards(inst, xGoal, yGoal);
    return true;
}

bool Motion_PotentialPath(CInstance* inst, int32_t pathIndex, float xGoal, float yGoal, float stepSize, float factor,
                          int32_t target, bool checkAll) {
    CPath* path = Path_Get(pathIndex);
    // A factor below 1 would allow less than the straight distance, which no route can beat.
    if (path == nullptr || factor < 1 || stepSize <= 0) return false;
    // Taken before the instance is walked. At a distance of 200 a factor of 3 allows a path of
    // 600, which ends routes that circle an obstacle without getting nearer.
    const float limit = Distance(inst, xGoal, yGoal) * factor;
    SavedPlace saved(inst);
    StartPlannedPath(path, inst);
    float lastLength = path->GetLength();
    int32_t stalled = 0;
    for (;;) {
        if (OnGoal(inst, xGoal, yGoal)) {
            path->AddPoint(xGoal, yGoal, kPlannedPointSpeed);
            return true;
        }
        if (Distance(inst, xGoal, yGoal) > stepSize) {
            PotentialTurn(inst, xGoal, yGoal, stepSize, target, checkAll);
            path->AddPoint(inst->x, inst->y, kPlannedPointSpeed);
            const float length = path->GetLength();
            if (length > limit) return false;
            // Rounds that only turn on the spot add no length, and a few of them in a row are
            // normal, so failure needs more than kPotentialStallRounds without a break. Each round
            // either lengthens the path towards the limit or raises this count.
            stalled = length == lastLength ? stalled + 1 : 0;
            if (stalled > kPotentialStallRounds) return false;
            lastLength = length;
            continue;
        }
        if (PlanFree(inst, xGoal, yGoal, target, checkAll)) MoveTowards(inst, xGoal, yGoal);
        path->AddPoint(xGoal, yGoal, kPlannedPointSpeed);
        return true;
    }
}
