// The motion built-ins (motion_*, move_*, distance_to_*), path_start and
// path_end, and the straight-line and potential-field planners (mp_linear_*,
// mp_potential_*). Each acts on self, which must be an instance.
#include <math.h>

#include <algorithm>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Value.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Iterator.h"
#include "runner/object/Motion.h"
#include "runner/object/Path.h"
#include "runner/room/Room.h"
#include "runner/run/Random.h"

namespace {

// Every built-in has this one signature, so that Builtin_Register can take each of them, template
// instances included. Arguments come in args by position and the answer goes through result. A
// function that casts result to void leaves it as the caller passed it.
#define MOTION_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

constexpr char kNotInstance[] = "current self is not an instance";
// Tries of move_random before it gives up and leaves the instance in place.
constexpr int32_t kRandomTries = 100;
// The single-precision 1/sqrt(2) of the diagonal slide steps.
constexpr float kHalfDiagonal = 0.70710677f;
// Used when the iterations argument is left out or undefined. The count also sets how wide the
// sideways search of move_and_collide may get, not only how finely the motion is cut.
constexpr int32_t kDefaultCollideIterations = 4;

// Null means that the error has already been reported, so callers return without a message of
// their own. The message is passed as an argument to "%s", so a percent sign in it is not read as
// a format.
CInstance* SelfInstance(ZBObjectBase* self, const char* message = kNotInstance) {
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) Error_ReportRuntime("%s", message);
    return inst;
}

// A target argument as a number: references give their index.
int32_t TargetOf(const RValue* v) {
    // The kinds are tried in this order because only the last step reads the value as a plain
    // number. An instance passed as an object becomes its id; a negative target constant passed as
    // a number comes through unchanged.
    if (Value_Kind(v) == VALUE_REF) return Value_RefIndex(v);
    CInstance* inst = Value_Kind(v) == VALUE_OBJECT ? Instance_From(v->obj) : nullptr;
    if (inst != nullptr) return inst->id;
    return Value_AsInt32(v);
}

// Nearest integer, halves to even.
float RoundEven(float v) { return nearbyintf(v); }

// ---- motion ----

MOTION_BUILTIN(F_MotionSet) {
    (void)result, (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    if (inst == nullptr) return;
    inst->SetDirection(Arg_GetFloat(args, 0));
    inst->SetSpeed(Arg_GetFloat(args, 1));
}

MOTION_BUILTIN(F_MotionAdd) {
    (void)result, (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    if (inst == nullptr) return;
    inst->AddMotion(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
}

MOTION_BUILTIN(F_MoveTowardsPoint) {
    (void)result, (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    if (inst == nullptr) return;
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const float speed = Arg_GetFloat(args, 2);
    // The offsets to the point serve as speed components only to give the motion its direction.
    // SetSpeed has to come last, since it replaces the length they produced, which would be the
    // whole distance to the point.
    inst->SetHSpeed(x - inst->x);
    inst->SetVSpeed(y - inst->y);
    inst->SetSpeed(speed);
}

MOTION_BUILTIN(F_MoveSnap) {
    (void)result, (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    if (inst == nullptr) return;
    const float sx = Arg_GetFloat(args, 0);
    const float sy = Arg_GetFloat(args, 1);
    float x = inst->x;
    float y = inst->y;
    // A grid size of 0 or less leaves that axis as it is, which also avoids dividing by zero. With
    // a grid of 16, x = 24 gives 1.5, which rounds to 2 and so to 32; x = 40 gives 2.5, which also
    // rounds to 2, and so to 32 again.
    if (sx > 0) x = RoundEven(x / sx) * sx;
    if (sy > 0) y = RoundEven(y / sy) * sy;
    inst->SetPosition(x, y);
}

MOTION_BUILTIN(F_MoveWrap) {
    (void)result, (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    if (inst == nullptr || CurrentRoom == nullptr) return;
    const bool horizontal = Arg_GetBool(args, 0);
    const bool vertical = Arg_GetBool(args, 1);
    const float margin = Arg_GetFloat(args, 2);
    const float w = float(CurrentRoom->width);
    const float h = float(CurrentRoom->height);
    if (horizontal) {
        // The shift is the room size plus the margin on both sides, so an instance leaving on one
        // side appears just within the margin on the other. With a width of 640 and a margin of
        // 16, x = -20 becomes 652, which is not above 656, so the next test does not send it back.
        // Each call shifts by one such span at most, however far out the instance is.
        if (inst->x < -margin) inst->SetPosition(inst->x + w + 2 * margin, inst->y);
        if (inst->x > w + margin) inst->SetPosition(inst->x - (w + 2 * margin), inst->y);
    }
    if (vertical) {
        if (inst->y < -margin) inst->SetPosition(inst->x, inst->y + h + 2 * margin);
        if (inst->y > h + margin) inst->SetPosition(inst->x, inst->y - (h + 2 * margin));
    }
}

// The flag is fixed at registration, so the _solid and _all built-ins share one body and differ
// only in the last argument passed on.
template <bool All>
MOTION_BUILTIN(F_MoveContact) {
    (void)result, (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    if (inst != nullptr) Motion_MoveContact(inst, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), All);
}

template <bool All>
MOTION_BUILTIN(F_MoveOutside) {
    (void)result, (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    if (inst != nullptr) Motion_MoveOutside(inst, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), All);
}

template <bool All>
MOTION_BUILTIN(F_MoveBounce) {
    (void)result, (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    if (inst != nullptr) Motion_MoveBounce(inst, Arg_GetBool(args, 0), All);
}

// One coordinate of move_random: a random whole number of [start, end), or
// start when that range is empty (the box does not fit in the room), snapped
// down to the grid.
float RandomCoordinate(int32_t start, int32_t end, int32_t snap) {
    // An end below start gives a negative width, which must not reach the random generator; it is
    // handled like an empty range.
    const int32_t width = end - start;
    int32_t v = start + (width > 0 ? static_cast<int32_t>(Random_IRandom(width)) : 0);
    // The division is done in double and floored because integer division would round negative
    // values towards zero. With a snap of 16, 37 becomes 32 and -5 becomes -16, not 0.
    if (snap > 0) v = snap * static_cast<int32_t>(floor(double(v) / snap));
    return float(v);
}

MOTION_BUILTIN(F_MoveRandom) {
    (void)result, (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    if (inst == nullptr || CurrentRoom == nullptr) return;
    const int32_t snapX = Arg_GetInt32(args, 0);
    const int32_t snapY = Arg_GetInt32(args, 1);
    // Without a sprite or mask there is no box to keep inside, so the origin itself may land
    // anywhere in the room.
    int32_t x0 = 0, x1 = CurrentRoom->width, y0 = 0, y1 = CurrentRoom->height;
    if (inst->spriteIndex >= 0 || inst->maskIndex >= 0) {
        // The ranges below are computed from the box fields, so these must match the current
        // position and shape first.
        inst->RefreshBoundingBox(true);
        // The limits are for the origin, shifted so that the whole box stays in the room. At x =
        // 100 with a box from 84 to 115 and a room 640 wide, x0 is 16 and x1 is 625.
        x0 = int32_t(RoundEven(inst->x - inst->bboxLeft));
        x1 = int32_t(RoundEven(float(CurrentRoom->width) + inst->x - inst->bboxRight));
        y0 = int32_t(RoundEven(inst->y - inst->bboxTop));
        y1 = int32_t(RoundEven(float(CurrentRoom->height) + inst->y - inst->bboxBottom));
    }
    for (int32_t i = 0; i < kRandomTries; ++i) {
        const float x = RandomCoordinate(x0, x1, snapX);
        const float y = RandomCoordinate(y0, y1, snapY);
        // Only solid instances block a try. When every try is blocked, the loop runs out and the
        // position has not been touched.
        if (Instance_PlaceFree(inst, x, y)) {
            inst->SetPosition(x, y);
            return;
        }
    }
}

// ---- move_and_collide ----

struct CollideRun {
    CInstance* inst;
    const RValue* target;
    RValue* result;
    // Both the number of blockers in the result array and the index where the next one goes.
    int32_t found = 0;
    // The position at the start of the call, not of the current step, so the limits bound the
    // total displacement.
    float x0, y0;
    float xLimit, yLimit;  // in force when 0 or more

    // With x0 = 100 and xLimit = 5, x is held between 95 and 105. A limit of 0 locks the axis, and
    // a negative one switches the clamp off.
    void Clamp(float* x, float* y) const {
        if (xLimit >= 0) *x = std::clamp(*x, x0 - xLimit, x0 + xLimit);
        if (yLimit >= 0) *y = std::clamp(*y, y0 - yLimit, y0 + yLimit);
    }
    // True when (x, y), clamped, is free of the target; otherwise the blocker
    // joins the result unless it is there already.
    bool TryAt(float x, float y, float* cx, float* cy) {
        // Clamping comes before the test, and the clamped point is handed back, so that the caller
        // moves to exactly the position that was tested.
        Clamp(&x, &y);
        *cx = x;
        *cy = y;
        RValue hit;
        if (!Instance_CollideTarget(inst, x, y, target, &hit)) return true;
        for (int32_t i = 0; i < found; ++i) {
            // The same blocker is often met again by the next candidate or step. Comparing kind
            // and raw bits keeps it listed once, in the order of first contact.
            const RValue& e = result->arr->elements[i];
            if (e.kind == hit.kind && e.bits == hit.bits) return false;
        }
        Value_SetArrayElement(result, &hit, inst, found++);
        return false;
    }
};

// An argument passed as undefined counts as left out, so a script can skip an optional one and
// still give those after it.
bool ArgGiven(int argc, RValue* args, int i) { return argc > i && Value_Kind(&args[i]) != VALUE_UNDEFINED; }

MOTION_BUILTIN(F_MoveAndCollide) {
    CInstance* inst = SelfInstance(self, "Error:: move_and_collide::current self is not an instance");
    if (inst == nullptr) return;
    // The result becomes an empty array before anything is checked, so each later early return
    // still hands the script an array.
    Value_Free(result);
    result->kind = VALUE_ARRAY;
    result->flags = 0;
    result->arr = Array_Create();

    const float dx = Arg_GetFloat(args, 0);
    const float dy = Arg_GetFloat(args, 1);
    int32_t iterations = ArgGiven(argc, args, 3) ? Arg_GetInt32(args, 3) : kDefaultCollideIterations;
    float slideX = 0, slideY = 0, xLimit = -1, yLimit = -1;
    // The slide components, and below them the limits, are read in pairs: unless both arguments of
    // a pair were passed, neither is looked at. An undefined one keeps its default.
    if (argc >= 6) {
        if (ArgGiven(argc, args, 4)) slideX = Arg_GetFloat(args, 4);
        if (ArgGiven(argc, args, 5)) slideY = Arg_GetFloat(args, 5);
    }
    if (argc >= 8) {
        if (ArgGiven(argc, args, 6)) xLimit = Arg_GetFloat(args, 6);
        if (ArgGiven(argc, args, 7)) yLimit = Arg_GetFloat(args, 7);
    }
    RValue* target = &args[2];
    if (Value_Kind(target) == VALUE_REAL) {
        const int32_t t = Value_AsInt32(target);
        // Self and other are replaced by a concrete instance id in the argument slot itself, which
        // run.target points to. Noone can block nothing and ends the call without any movement.
        if (t == kTargetSelf) {
            Value_InitReal(target, inst->id);
        } else if (t == kTargetOther) {
            CInstance* o = Instance_From(other);
            if (o != nullptr) Value_InitReal(target, o->id);
        } else if (t == kTargetNoone) {
            return;
        }
    }

    // The initialiser follows the member order of CollideRun, so fields added or moved there must
    // be matched here.
    CollideRun run{inst, target, result, 0, inst->x, inst->y, xLimit, yLimit};
    RValue hit;
    // An instance that already overlaps the target does not move. This test bypasses TryAt, so the
    // overlapping instance is not added to the result.
    if (Instance_CollideTarget(inst, inst->x, inst->y, target, &hit)) return;
    // These two returns guard the divisions below: by the length of the motion and by the number
    // of iterations.
    if (fabs(dx) < g_RuntimeEpsilon && fabs(dy) < g_RuntimeEpsilon) return;
    if (iterations <= 0) return;

    float sx = 0, sy = 0;
    const bool slide = slideX != 0 || slideY != 0;
    if (slide) {
        // The slide direction is reduced to unit length, so only its direction counts. For (0, 0)
        // this would divide zero by zero, hence the test.
        const float n = sqrtf(slideX * slideX + slideY * slideY);
        sx = slideX / n;
        sy = slideY / n;
    }
    // The distance still to be spent. For dx = 6, dy = 8 and 4 iterations it starts at 10, the
    // unit direction is (0.6, 0.8) and each step is 2.5 long.
    float remaining = sqrtf(dx * dx + dy * dy);
    const float ux = dx / remaining;
    const float uy = dy / remaining;
    const float stepLength = remaining / float(iterations);

    // Bounds the sideways search and shrinks with every step, straight ones included. With 4
    // iterations the first step may try j from 1 to 4, the last one only j = 1.
    int32_t k = iterations + 1;
    for (int32_t it = 0; it < iterations; ++it, --k) {
        if (remaining <= 0) return;
        // The final step is cut to what is left, so the straight motion does not overshoot.
        const float d = stepLength > remaining ? remaining : stepLength;
        float cx, cy;
        // The straight step is tried first; the sideways search below runs only when it is
        // blocked, and by then the blocker is in the result.
        if (run.TryAt(inst->x + d * ux, inst->y + d * uy, &cx, &cy)) {
            inst->SetPosition(cx, cy);
            remaining -= d;
            continue;
        }
        if (k < 2) return;
        // Without a slide direction the first free diagonal ends the search.
        // With one, every free candidate moves self and the search goes on
        // from there with the next, wider one until j reaches k.
        bool moved = false;
        bool done = false;
        for (int32_t j = 1; j < k && !done; ++j) {
            const float fj = float(j);
            if (!slide) {
                // The candidates lie on either side of the motion, along (uy, -ux) and then its
                // opposite. Moving right with d = 2, j = 1 tries (+1.41, -1.41) and then (+1.41,
                // +1.41), both 2 long; j = 2 doubles only the sideways part. The || stops at the
                // first free one, so cx and cy hold that point.
                if (run.TryAt(inst->x + kHalfDiagonal * d * (ux + fj * uy), inst->y + kHalfDiagonal * d * (uy - fj * ux),
                              &cx, &cy) ||
                    run.TryAt(inst->x + kHalfDiagonal * d * (ux - fj * uy), inst->y + kHalfDiagonal * d * (uy + fj * ux),
                              &cx, &cy)) {
                    inst->SetPosition(cx, cy);
                    // A wider candidate costs j whole steps of the distance. This can take
                    // remaining below zero, which ends the call at the top of the next iteration.
                    remaining -= fj * d;
                    moved = true;
                    done = true;
                }
            } else if (run.TryAt(inst->x + kHalfDiagonal * d * (ux + fj * sx), inst->y + kHalfDiagonal * d * (uy + fj * sy),
                                 &cx, &cy)) {
                // done stays false here, so several candidates can be taken in one step, each
                // charged to remaining and each measured from the position the previous one
                // reached.
                remaining -= fj * d;
                inst->SetPosition(cx, cy);
                moved = true;
            }
        }
        // Nothing was free in any direction tried, and later steps would search a narrower range
        // from the same place, so the call ends here.
        if (!moved) return;
    }
}

// ---- paths ----

MOTION_BUILTIN(F_PathStart) {
    (void)result, (void)other, (void)argc;
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) {
        Error_ReportRuntime("path_start :: function cannot be called from outside the scope of an instance");
        return;
    }
    const int32_t path = Arg_GetRef(args, 0, REF_PATH, Path_GetCount(), nullptr, false, false);
    const float speed = Arg_GetFloat(args, 1);
    const int32_t endAction = Arg_GetInt32(args, 2);
    const bool absolute = Arg_GetBool(args, 3);
    // The script's flag means absolute while StartPath is given the opposite sense, hence the
    // negation.
    inst->StartPath(path, speed, 1, 0, !absolute, endAction);
}

MOTION_BUILTIN(F_PathEnd) {
    (void)result, (void)other, (void)argc, (void)args;
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) {
        Error_ReportRuntime("path_end :: function cannot be called from outside the scope of an instance");
        return;
    }
    // Ending a path goes through the same call as starting one, with -1 as the path and a speed of
    // 0.
    inst->StartPath(-1, 0, 1, 0, false, 0);
}

// ---- planners ----

// The path argument of the path planners: false (result left undefined)
// after reporting a path that does not exist.
bool PlannerPath(RValue* args, int32_t* path) {
    *path = Arg_GetRef(args, 0, REF_PATH, Path_GetCount(), nullptr, true, false);
    if (Path_Exists(*path)) return true;
    Error_ReportRuntime("Trying to assign to a non-existing path.");
    return false;
}

// The plain and the _object forms differ only in what the last argument means: the checkall flag,
// or the target to avoid. With a target, all is fixed to true, so passing kTargetAll to the
// _object form tests against all instances, not only solid ones.
template <bool WithTarget>
MOTION_BUILTIN(F_LinearStep) {
    (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    if (inst == nullptr) return;
    const int32_t target = WithTarget ? TargetOf(&args[3]) : kTargetAll;
    const bool all = WithTarget ? true : Arg_GetBool(args, 3);
    const bool done = Motion_LinearStep(inst, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                        target, all);
    Value_InitReal(result, done ? 1 : 0);
}

template <bool WithTarget>
MOTION_BUILTIN(F_LinearPath) {
    (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    int32_t path;
    // The path is checked before the planner runs, since the planner writes its steps into it. On
    // failure the result is not set.
    if (inst == nullptr || !PlannerPath(args, &path)) return;
    const int32_t target = WithTarget ? TargetOf(&args[4]) : kTargetAll;
    const bool all = WithTarget ? true : Arg_GetBool(args, 4);
    const bool done = Motion_LinearPath(inst, path, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                        Arg_GetFloat(args, 3), target, all);
    Value_InitReal(result, done ? 1 : 0);
}

// Self is not needed: the settings are passed on without an instance, so they are not tied to the
// one that calls this.
MOTION_BUILTIN(F_PotentialSettings) {
    (void)result, (void)self, (void)other, (void)argc;
    Motion_PotentialSettings(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                             Arg_GetBool(args, 3));
}

template <bool WithTarget>
MOTION_BUILTIN(F_PotentialStep) {
    (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    if (inst == nullptr) return;
    const int32_t target = WithTarget ? TargetOf(&args[3]) : kTargetAll;
    const bool all = WithTarget ? true : Arg_GetBool(args, 3);
    const bool done = Motion_PotentialStep(inst, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                                           Arg_GetFloat(args, 2), target, all);
    Value_InitReal(result, done ? 1 : 0);
}

template <bool WithTarget>
MOTION_BUILTIN(F_PotentialPath) {
    (void)other, (void)argc;
    CInstance* inst = SelfInstance(self);
    int32_t path;
    if (inst == nullptr || !PlannerPath(args, &path)) return;
    // The factor argument, which the linear form lacks, moves the target or flag from position 4
    // to 5.
    const int32_t target = WithTarget ? TargetOf(&args[5]) : kTargetAll;
    const bool all = WithTarget ? true : Arg_GetBool(args, 5);
    const bool done = Motion_PotentialPath(inst, path, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                           Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), target, all);
    Value_InitReal(result, done ? 1 : 0);
}

}  // namespace

// The template argument must agree with the name: false for _solid and true for _all in the move
// functions, false for the plain planners and true for their _object forms. A mix-up would still
// compile, because all instances have the same signature.
void Motion_RegisterBuiltins() {
    Builtin_Register("move_random", F_MoveRandom, 2);
    Builtin_Register("move_snap", F_MoveSnap, 2);
    Builtin_Register("move_towards_point", F_MoveTowardsPoint, 3);
    Builtin_Register("move_contact_solid", F_MoveContact<false>, 2);
    Builtin_Register("move_contact_all", F_MoveContact<true>, 2);
    Builtin_Register("move_outside_solid", F_MoveOutside<false>, 2);
    Builtin_Register("move_outside_all", F_MoveOutside<true>, 2);
    Builtin_Register("move_and_collide", F_MoveAndCollide, 5);
    Builtin_Register("move_bounce_solid", F_MoveBounce<false>, 1);
    Builtin_Register("move_bounce_all", F_MoveBounce<true>, 1);
    Builtin_Register("move_wrap", F_MoveWrap, 3);
    Builtin_Register("motion_set", F_MotionSet, 2);
    Builtin_Register("motion_add", F_MotionAdd, 2);
    Builtin_Register("path_start", F_PathStart, 4);
    Builtin_Register("path_end", F_PathEnd, 0);
    Builtin_Register("mp_linear_step", F_LinearStep<false>, 4);
    Builtin_Register("mp_linear_path", F_LinearPath<false>, 5);
    Builtin_Register("mp_linear_step_object", F_LinearStep<true>, 4);
    Builtin_Register("mp_linear_path_object", F_LinearPath<true>, 5);
    Builtin_Register("mp_potential_settings", F_PotentialSettings, 4);
    Builtin_Register("mp_potential_step", F_PotentialStep<false>, 4);
    Builtin_Register("mp_potential_path", F_PotentialPath<false>, 6);
    Builtin_Register("mp_potential_step_object", F_PotentialStep<true>, 4);
    Builtin_Register("mp_potential_path_object", F_PotentialPath<true>, 6);
}
