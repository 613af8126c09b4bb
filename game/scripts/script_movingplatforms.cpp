// The script file script_movingplatforms: the motion of moving and falling
// platforms, and the sag, settling and give of rope bridges. Each runs with
// the platform or plank as self; moving a platform by its speeds is its
// caller's job (the object batcher's begin step).
#include <initializer_list>

#include "game/names/Names.h"

#include "game/scripts/CollisionObjects.h"

namespace {

namespace o = game::collision;

// Frames a platform rests at each end of its travel.
constexpr int kEndPause = 45;
// Frames a reset platform waits before it moves again.
constexpr int kActivationWait = 45;
// A capped platform slows by this factor per frame inside the last 10
// pixels before an end.
constexpr double kEndSlowDown = 0.75;
constexpr int kEndSlowRange = 10;
// Planks are 10 pixels wide; the sinking is measured in 10-pixel bands up to 90.
constexpr int kPlankWidth = 10;
constexpr int kSinkReach = 90;
// How far one step sinks or lifts a plank, and the frames it then holds.
constexpr double kSinkStep = 0.25;
constexpr int kSinkHold = 5;

// The deepest a plank may hang below its rest height, by its distance band
// from the plank under the actor.
double SinkLimit(int band) {
    switch (band) {
    case 0: return 0.5;
    case 10: return 0.4;
    case 20: return 0.25;
    default: return 0.1;
    }
}

}  // namespace

// function movingPlatform_ObjectVariables(reset = 0, falling = 0, noSnap = 1):
// the platform's first-time motion variables, or a reset to its saved
// configuration, or the start of a fall.
KWL_ROUTINE(kwl_Script_movingPlatform_ObjectVariables, 3) {
    Val reset = arg(0, 0);
    Val falling = arg(1, 0);
    self[noSnap] = arg(2, 1);
    if (IsTrue(reset)) {
        if (IsTrue(falling)) {
            self[isFalling] = falling;
            self[distance_V] = 0;
            self[direction_V] = 1;
            self[saved_Direction_V] = 1;
            self[maxSpeed] = self[saved_move_Speed];
            self[isDelayed] = self[saved_isDelayed];
            self[fallDuration] = 0;
        } else {
            self[isActive] = self[saved_isActive];
            self[isFalling] = falling;
            self[direction_H] = self[saved_Direction_H];
            self[direction_V] = self[saved_Direction_V];
            self[distance_H] = self[saved_Distance_H];
            self[distance_V] = self[saved_Distance_V];
            self[onLanding_Invert_H] = self[saved_onLanding_Invert_H];
        }
        self[speed_H] = 0;
        self[speed_V] = 0;
        self[isActive_TimeOut] = self[isActive_TimeOut_Window];
        return;
    }
    self[isActive_TimeOut] = 0;
    self[isActive_TimeOut_Window] = kActivationWait;
    self[despawnTimer_Max] = 180;
    self[actorType] = 6;
    self[isActive] = 0;
    self[onLanding_Invert_H] = 0;
    self[isFalling] = 0;
    self[addSpeed_H] = 0.15;
    self[addSpeed_V] = 0.15;
    self[direction_H] = 0;
    self[direction_V] = 0;
    self[distance_H] = 0;
    self[distance_V] = 0;
    self[saved_move_Speed] = 1.5;
    self[maxSpeed] = self[saved_move_Speed];
    self[pause_H] = 0;
    self[pause_V] = 0;
    self[slow_H] = 0;
    self[slow_V] = 0;
    self[saved_isActive] = 0;
    self[saved_isDelayed] = 18;
    self[saved_Direction_H] = 0;
    self[saved_Direction_V] = 0;
    self[saved_Distance_H] = 0;
    self[saved_Distance_V] = 0;
    self[saved_onLanding_Invert_H] = 0;
    self[activatedBy_Player] = 1;
    self[activatedBy_Enemy] = 0;
    self[activatedBy_Helper] = 0;
}

namespace {

// movingPlatform_Move's frame: both axes run the same motion, the vertical
// one with the fall's differences.
struct PlatformMove : kwl::Frame {
    void Run();
    void Axis(const kwl::Var& position, const kwl::Var& speed, const kwl::Var& direction, const kwl::Var& addSpeed,
              const kwl::Var& pause, const kwl::Var& slow, const kwl::Var& origin, const kwl::Var& distance,
              bool vertical);
};

}  // namespace

// function movingPlatform_Move(): one frame of the platform's speeds on both
// axes: a rest at each end, acceleration to the top speed, a slow-down near
// the ends once capped, and at an end a clamp, a stop, a rest and a turn.
KWL_ROUTINE_FRAME(kwl_Script_movingPlatform_Move, PlatformMove, 0);

void PlatformMove::Run() {
    Axis(x, speed_H, direction_H, addSpeed_H, pause_H, slow_H, origin_X, distance_H, false);
    Axis(y, speed_V, direction_V, addSpeed_V, pause_V, slow_V, origin_Y, distance_V, true);
}

// One axis. The end test uses the position before this frame's move (the
// caller moves afterwards), so a platform passes an end by at most one
// frame's speed and is put back on it the next frame. A falling platform
// keeps its direction at the end, and holds still while delayed.
void PlatformMove::Axis(const kwl::Var& position, const kwl::Var& speed, const kwl::Var& direction,
                        const kwl::Var& addSpeed, const kwl::Var& pause, const kwl::Var& slow, const kwl::Var& origin,
                        const kwl::Var& distance, bool vertical) {
    if (IsTrue(self[pause])) {
        self[pause] -= 1;
        return;
    }
    if (Eq(self[direction], 0)) return;
    self[speed] += self[addSpeed] * self[direction];
    if (Gt(Abs(self[speed]) - self[maxSpeed], 0)) {
        self[speed] = self[maxSpeed] * Sign(self[speed]);
        self[slow] = 1;
    }
    Val low = self[origin] - self[distance];
    Val high = self[origin] + self[distance];
    if (Lt(self[position], low) || Gt(self[position], high)) {
        self[position] = Lt(self[position], low) ? low : high;
        if (!vertical || Not(self[isFalling])) self[direction] = -self[direction];
        self[slow] = 0;
        self[speed] = 0;
        self[pause] = kEndPause;
    } else {
        Val inner = self[distance] - kEndSlowRange;
        if ((Lt(self[position], self[origin] - inner) || Gt(self[position], self[origin] + inner)) && IsTrue(self[slow])) {
            self[speed] = self[speed] * kEndSlowDown;
        }
    }
    if (vertical && IsTrue(self[isFalling]) && IsTrue(self[isDelayed])) self[speed] = 0;
}

// function ropeBridge_Physics(): once, right after the build, a plank that
// hangs more than 2 pixels low rises a pixel when most planks around its
// height hang a pixel higher; afterwards a plank holds while colliding
// and then springs back to its rest height.
KWL_ROUTINE(kwl_Script_ropeBridge_Physics, 0) {
    if (Eq(self[bridge_Built], 1)) {
        if (Gt(self[y], self[bridge_StartY] + 2)) {
            Val level = 0;
            Val raised = 0;
            for (int32_t planks : {o::kPlank, o::kPlankBroken}) {
                for (auto plank : With(planks)) {
                    if (Gt(self[x], self[bridge_StartX] + self[bridge_Length] * kPlankWidth)) continue;
                    if (Eq(self[y], other[y])) level += 1;
                    if (Eq(self[y], other[y] - 1)) raised += 1;
                }
            }
            if (Lt(level, raised * 0.5)) self[y] -= 1;
            self[zb] = self[y];
        }
        for (auto follower : With(self[child])) self[y] = other[y];
        self[bridge_Built] += 1;
        return;
    }
    if (IsTrue(self[colliding])) {
        self[colliding] -= 1;
    } else if (Gt(self[y], self[zb])) {
        self[y] -= kSinkStep;
        for (auto follower : With(self[child])) self[y] = other[y];
    }
}

// function ropeBridge_Build(): lowers the plank to its place on the sag,
// deeper towards the middle, and mirrors the planks of the second half.
KWL_ROUTINE(kwl_Script_ropeBridge_Build, 0) {
    Val walker = self[bridge_StartX];
    Val depth = 1;
    Val count = 0;
    Val step = 1;
    Val index = 0;
    Val half = self[bridge_Length] * 0.5;
    while (Lt(walker, self[x])) {
        count += step;
        if (Ge(count, depth) || Le(count, 0)) {
            depth += step;
            count = Eq(step, 1) ? Val(0) : depth;
        }
        walker += kPlankWidth;
        index += 1;
        if (Ge(index, half) && Eq(step, 1)) {
            step = -1;
            self[image_xscale] = -1;
            self[x] += kPlankWidth;
            for (auto follower : With(self[child])) {
                self[image_xscale] = -1;
                self[x] += kPlankWidth;
            }
        }
    }
    self[y] += depth + 1;
    self[zb] = self[y];
    self[bridge_Built] = 1;
    for (auto follower : With(self[child])) self[y] = other[y];
}

// function ropeBridge_Shift(): with the plank under an actor as other, this
// plank sinks a step towards the depth its distance band allows, then holds.
KWL_ROUTINE(kwl_Script_ropeBridge_Shift, 0) {
    if (IsTrue(self[colliding])) return;
    Val distance = Abs(self[x] - other[x]);
    if (Ge(distance, kSinkReach)) return;
    for (int band = 0; band < kSinkReach; band += kPlankWidth) {
        if (Gt(distance, band)) continue;
        self[colliding] = kSinkHold;
        if (Lt(self[y], self[zb] + SinkLimit(band))) {
            self[y] += kSinkStep;
            for (auto follower : With(self[child])) self[y] = other[y];
        }
        break;
    }
}

// ---- the file's top-level code ----

namespace {

// The file's routines in the file's order, each bound to the instance that
// runs the top-level code (the global object).
struct Binding {
    const kwl::Global& name;
    KwlRoutine routine;
};
const Binding kBindings[] = {
    {g::movingPlatform_Move, kwl_Script_movingPlatform_Move},
    {g::movingPlatform_ObjectVariables, kwl_Script_movingPlatform_ObjectVariables},
    {g::ropeBridge_Physics, kwl_Script_ropeBridge_Physics},
    {g::ropeBridge_Build, kwl_Script_ropeBridge_Build},
    {g::ropeBridge_Shift, kwl_Script_ropeBridge_Shift},
};

}  // namespace

KWL_ROUTINE(kwl_GlobalScript_script_movingplatforms, 0) {
    for (const Binding& binding : kBindings) global[binding.name] = Method(binding.routine);
}
