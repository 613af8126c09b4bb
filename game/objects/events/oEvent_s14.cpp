// Stage 14's sky: the raybow event keeps a family of background elements
// drifting sideways and bobbing, wraps each one around the view when it
// drifts out, and makes the camera re-place the parallax layers every step;
// its isActive is a height added to every bob, which the ship scene raises
// and lowers. The ship event is a zone: a player's touch brings the ship in
// to hover, counts 600 steps, then lets it sink away with the family below it.
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace {

using stage_events::Placed;

using game::assets::kRaybowFamily;
using game::assets::kShipFamily;
using game::assets::oCamera;
using game::assets::oEvent_s14_Raybow;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The placed ship.
constexpr int32_t kShip = 103160;

// The ship's scenes.
constexpr int kWaiting = 0;
constexpr int kComingIn = 1;
constexpr int kHovering = 2;
constexpr int kLeaving = 3;
constexpr int kDone = 4;

// Where the ship hovers and the family settles, and their easing per step.
constexpr double kHoverHeight = 180;
constexpr double kShipEase = 0.025;
constexpr double kFamilyHeight = 230;
constexpr double kFamilyEase = 0.03;
// Steps the ship hovers; its sinking's growth per step; where it is gone.
constexpr double kHoverSteps = 600;
constexpr double kSinkGrowth = 0.025;
constexpr double kGoneHeight = 450;
// The raybow height: its rise per running step, its limit, its fall while
// the ship leaves.
constexpr double kRaybowRise = 0.3;
constexpr double kRaybowTop = 60;
constexpr double kRaybowFall = 0.85;
// The margin beyond each side of the view past which an element wraps.
constexpr double kWrapMargin = 30;
// How far a wrapped element moves: the view's width and both margins.
constexpr double kWrapDistance = 320 + 2 * kWrapMargin;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s14_PipShip_Create_0) {
    EventInherited();
    self[scene_Time] = 0;
}

KWL_EVENT(kwl_Object_oEvent_s14_PipShip_Collision_pPlayer) {
    if (Not(self[isActive]) && IsTrue(other[isPlayer])) self[isActive] = kComingIn;
}

KWL_EVENT(kwl_Object_oEvent_s14_PipShip_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    if (Eq(self[isActive], kWaiting)) return;
    if (Eq(self[isActive], kDone)) {
        Call(fn::instance_destroy);
        return;
    }
    if (Not(Call(fn::instance_exists, Placed(kShip)))) return;
    Val t = global[g::frameCount_WithoutPauses];
    for (auto ship : With(Placed(kShip))) {
        self[startX] += 0.25 + 0.025 * Call(fn::sin, 0.0125 * t);
        self[startY] += 0.125 * Call(fn::sin, 0.025 * t);
    }
    for (auto element : With(Obj(kShipFamily))) {
        self[startX] += 0.35 + 0.025 * Call(fn::sin, 0.0125 * t);
        self[scrollY] = 32 * Call(fn::sin, 0.045 * t);
    }
    for (auto raybow : With(Obj(oEvent_s14_Raybow))) {
        self[isActive] = Clamp(self[isActive] + kRaybowRise, 0, kRaybowTop);
    }
    if (Eq(self[isActive], kComingIn)) {
        for (auto ship : With(Placed(kShip))) {
            self[startY] += (kHoverHeight - self[startY]) * kShipEase;
            if (Lt(Abs(kHoverHeight - self[startY]), 1)) other[isActive] = kHovering;
        }
        for (auto element : With(Obj(kShipFamily))) self[startY] += (kFamilyHeight - self[startY]) * kFamilyEase;
    } else if (Eq(self[isActive], kHovering)) {
        if (Ge(self[scene_Time], kHoverSteps)) {
            self[isActive] = kLeaving;
            self[scene_Time] = 0;
        } else {
            self[scene_Time] += 1;
        }
    } else if (Eq(self[isActive], kLeaving)) {
        Val d = self[scene_Time];
        for (auto ship : With(Placed(kShip))) {
            self[startY] += d;
            other[scene_Time] += kSinkGrowth;
            if (Ge(self[startY], kGoneHeight)) other[isActive] = kDone;
        }
        for (auto element : With(Obj(kShipFamily))) self[startY] += d;
        for (auto raybow : With(Obj(oEvent_s14_Raybow))) {
            self[isActive] = Clamp(self[isActive] - kRaybowFall * Sign(self[isActive]), 0, kRaybowTop);
        }
    }
}

KWL_EVENT(kwl_Object_oEvent_s14_Raybow_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[vW] = kWrapDistance;
    self[speed_H] = 0.3;
    self[sinScale] = 1;
    self[sinSpeed] = 1;
    self[includeRainbow] = 0;
}

KWL_EVENT(kwl_Object_oEvent_s14_Raybow_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    Val t = global[g::frameCount_WithoutPauses];
    Val left = global[g::view_X] - kWrapMargin;
    Val right = global[g::view_X2] + kWrapMargin;
    for (auto camera : With(Obj(oCamera))) self[last_PositionX] = -1;
    const int passes = int(ToReal(Call(fn::floor, self[includeRainbow]))) + 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (auto element : With(Obj(pass == 0 ? kRaybowFamily : kShipFamily))) {
            self[startX] += other[speed_H];
            Val shift = 0;
            if (Lt(self[drawOffset_X], left)) {
                shift = other[vW];
            } else if (Gt(self[drawOffset_X], right)) {
                shift = -other[vW];
            }
            if (Ne(shift, 0)) {
                self[startX] += shift;
                self[sinHeight] = IRandomRange(25, 32) * other[sinScale];
                self[speed_H] = IRandomRange(2, 4) * 0.1;
            }
            self[scrollY] = Call(fn::sin, (t + self[sinOffset]) * 0.045 * other[sinSpeed]) * self[sinHeight] + other[isActive];
        }
    }
}
