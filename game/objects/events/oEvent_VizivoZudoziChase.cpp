// The chase trigger of the chase stages: idle until a character touches it,
// then every frame it drives the room's chaser. The edge charger waits at the
// rear edge of the view, charges across it, and before each return a
// mirrored preview of it slides across the view; the alternating charger
// waits wobbling and comes back from the opposite side each pass; the
// surface swimmer has a file of its own. The event keeps the chase's timing,
// speed and placement in its own variables; the chaser is an ordinary enemy.
#include "game/objects/events/oEvent_VizivoZudoziChase.h"

#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The start line lies this far inside the view edge the chaser comes from.
constexpr double kStartInset = 40;
// A parked chaser waits this far from the view's centre (160 px beyond the
// view), and the preview starts this far from it on the far side (53 px
// beyond the view).
constexpr double kParkOffset = 320;
constexpr double kPreviewStart = 213;
// The preview's slide per frame.
constexpr double kPreviewSpeed = 2.175;
// An approaching chaser closes a tenth of its distance to the start line,
// at most this much, and arrives within a pixel of it.
constexpr double kApproachReach = 20;
constexpr double kApproachShare = 0.1;
constexpr double kArrived = 1;
// The frames at the start line before a charge; the edge charger's warning
// comes at this count.
constexpr double kCountdown = 60;
constexpr double kWarningCount = 45;
// The charges' acceleration and top speeds.
constexpr double kChargeAccel = 0.15;
constexpr double kEdgeTopSpeed = 5.8;
constexpr double kAlternatingTopSpeed = 4.35;
// The alternating charger's wobble: its growth per frame, greatest amplitude
// and rate.
constexpr double kWobbleStep = 0.025;
constexpr double kWobbleMax = 3;
constexpr double kWobbleRate = 0.1;
// The alternating charger hovers this far above the player it tracks.
constexpr double kHoverAbove = 15;
// The tracked height varies by up to this much.
constexpr double kHeightJitter = 10;
// The sounds' priority and gains.
constexpr double kSoundPriority = 90;
constexpr double kChargerGain = 0.8;
constexpr double kAlternatingGain = 1;
// The surface swimmer is drawn this far behind its water.
constexpr double kBehindWater = 50;
// The preview shows the chaser's pose 3.
constexpr int kPreviewPose = 3;
// The chase state's phases.
constexpr double kWaitingPhase = 0;
constexpr double kRunningPhase = 1;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_VizivoZudoziChase_Create_0) {
    EventInherited();
    self[isActive] = 0;
    Call(draw_Variables);
    // Deactivated chasers count in the tests below.
    Call(fn::instance_activate_object, Obj(a::pEnemy_1_Collision));
    if (IsTrue(Call(fn::instance_exists, Obj(a::kEdgeCharger)))) {
        self[target_Object] = Obj(a::kEdgeCharger);
        self[direction_H] = 1;
    } else if (IsTrue(Call(fn::instance_exists, Obj(a::kBehindWaterActor)))) {
        self[target_Object] = Obj(a::kBehindWaterActor);
        self[direction_H] = 1;
    } else {
        self[target_Object] = Obj(a::kAlternatingCharger);
        self[direction_H] = -1;
    }
    self[reappearing] = 0;
    self[canDeactivate] = 1;
    self[countdown] = 1;
    self[charging] = 0;
    self[speed_H] = 0;
    self[target_Water] = kwl::noone;
    self[waterY_Offset] = 0;
    self[waterY_Limit] = 15;
    self[bleed] = 80;
    self[activationDistance] = 210;
    self[lavaWait] = 0;
    self[sinX] = 0;
    self[sinXIntensity] = 0;
}

KWL_EVENT_FRAME(kwl_Object_oEvent_VizivoZudoziChase_Step_2, ChaseStep);

void ChaseStep::Run() {
    d = self[direction_H];
    viewX = global[g::view_X];
    viewX1 = global[g::view_X1];
    viewX2 = global[g::view_X2];
    viewY = global[g::view_Y];
    frameCount = global[g::frameCount_Room];
    paused = global[g::pause_All];
    E = IsTrue(d) ? viewX + kStartInset : viewX2 - kStartInset;
    I = self[id];
    P = I;
    if (Eq(self[isActive], kWaitingPhase)) {
        Waiting();
    } else if (Eq(self[isActive], kRunningPhase)) {
        Running();
    }
}

// The first live character to touch the event starts the chase and takes
// every other chase event of the room away; until then the chaser waits out
// of sight, level with the tracked character.
void ChaseStep::Waiting() {
    for (auto character : With(Obj(a::pPlayer))) {
        P = self[id];
        if (Not(self[isDead]) && IsTrue(Call(fn::place_meeting, self[x], self[y], I))) {
            Of(I)[isActive] = kRunningPhase;
            Of(I)[canDeactivate] = 1;
            for (auto event : With(Obj(a::kWaterChaseEvent))) {
                if (Ne(self[id], I)) Call(fn::instance_destroy);
            }
            break;
        }
    }
    Val target = self[target_Object];
    Call(fn::instance_activate_object, target);
    Val water = self[target_Water];
    for (auto chaser : With(target)) {
        self[x] = viewX - kStartInset;
        self[isInView] = 0;
        self[phasedOut] = 0;
        if (Eq(self[object_index], Obj(a::kBehindWaterActor))) {
            if (IsTrue(Call(fn::instance_exists, water))) self[depth] = Of(water)[depth] + kBehindWater;
            self[x] = Of(P)[x];
        }
    }
}

void ChaseStep::Running() {
    for (auto character : With(Obj(a::pPlayer))) {
        P = self[id];
        if (IsTrue(self[isPlayer])) break;
    }
    Val target = self[target_Object];
    Call(fn::instance_activate_object, target);
    if (Eq(target, Obj(a::kEdgeCharger))) {
        EdgeCharger();
    } else if (Eq(target, Obj(a::kAlternatingCharger))) {
        AlternatingCharger();
    } else if (Eq(target, Obj(a::kBehindWaterActor))) {
        SurfaceSwimmer();
    }
}

bool ChaseStep::CommonStart() {
    self[visible] = 1;
    self[despawns] = 0;
    self[isSpawned] = 1;
    self[draw] = 9999;
    return Not(paused);
}

Val ChaseStep::FirstPlayerY() {
    Val found;
    for (auto character : With(Obj(a::pPlayer))) {
        if (IsTrue(self[isPlayer])) {
            found = self[y];
            break;
        }
    }
    return found;
}

// Leaving, crossing (the preview slides over the view), approaching the
// start line, waiting there, charging.
void ChaseStep::EdgeCharger() {
    for (auto chaser : With(Of(I)[target_Object])) {
        if (!CommonStart()) return;
        if (Eq(d, 0)) continue;
        Val chaserId = self[id];
        if (IsTrue(Of(I)[reappearing])) {
            self[phasedOut] = 1;
            Of(I)[drawOffset_X] -= d * kPreviewSpeed;
            Of(I)[charging] = 0;
            Of(I)[speed_H] = 0;
            Val preview = Of(I)[drawOffset_X];
            if ((Eq(d, 1) && Lt(preview, viewX)) || (Eq(d, -1) && Gt(preview, viewX2))) {
                Val gap = Clamp(E - self[x], -kApproachReach, kApproachReach);
                if ((Eq(d, 1) && Le(gap, kArrived)) || (Eq(d, -1) && Ge(gap, -kArrived))) {
                    self[isInView] = 1;
                    self[x] = E;
                    self[phasedOut] = 0;
                    Of(I)[reappearing] = 0;
                    Of(I)[countdown] = kCountdown;
                } else {
                    self[isInView] = 0;
                    for (auto camera : With(Obj(a::oCamera))) Of(chaserId)[x] += gap * kApproachShare + self[speed_H];
                }
            } else {
                self[x] = viewX1 - d * kParkOffset;
            }
        }
        if (IsTrue(self[isInView])) {
            if (IsTrue(Of(I)[charging])) {
                Of(I)[speed_H] = Clamp(Of(I)[speed_H] + kChargeAccel, 0, kEdgeTopSpeed);
                self[x] += Of(I)[speed_H] * d;
            } else {
                self[x] = E;
                self[y] += (Of(P)[y] - self[y]) * kApproachShare;
                if (Ne(Of(I)[countdown], 0)) {
                    if (Eq(Of(I)[countdown], kWarningCount) && Not(self[isAttacking])) {
                        self[isAttacking] = 1;
                        Call(sfx_Play, Snd(a::kSoundChaseWarning), kSoundPriority, false, kChargerGain);
                    }
                    Of(I)[countdown] -= 1;
                    if (Eq(Of(I)[countdown], 0)) {
                        Of(I)[charging] = 1;
                        Call(sfx_Play, Snd(a::kSoundChaseCharge), kSoundPriority, false, kChargerGain);
                    }
                }
            }
        } else {
            if (Not(Of(I)[reappearing])) {
                if (IsTrue(Of(I)[canDeactivate])) {
                    Of(I)[canDeactivate] -= 1;
                    if (Eq(Of(I)[canDeactivate], 0)) {
                        // Re-armed: parked out of sight while the preview
                        // crosses from the far side.
                        self[x] = viewX1 - d * kParkOffset;
                        self[isAttacking] = 0;
                        Call(enemy_Sprite);
                        Of(I)[reappearing] = 1;
                        Of(I)[drawOffset_X] = viewX1 + d * kPreviewStart;
                        Of(I)[drawOffset_Y] = viewY;
                        Val playerY = FirstPlayerY();
                        if (!IsUndefined(playerY)) {
                            Of(I)[drawOffset_Y] = playerY + IRandomRange(-kHeightJitter, kHeightJitter);
                        }
                    }
                } else {
                    Of(I)[canDeactivate] = 1;
                }
            }
            self[y] += (Of(P)[y] - self[y]) * kApproachShare;
        }
    }
}

// Approaching, waiting with a wobble, charging, then reversed and parked on
// the other side.
void ChaseStep::AlternatingCharger() {
    for (auto chaser : With(Of(I)[target_Object])) {
        if (!CommonStart()) return;
        if (Eq(d, 0)) continue;
        Val chaserId = self[id];
        if (Not(Of(I)[canDeactivate])) {
            Of(I)[charging] = 0;
            Of(I)[speed_H] = 0;
            Val gap = Clamp(E - self[x], -kApproachReach, kApproachReach);
            Of(I)[speed_H] = Clamp(Of(I)[speed_H] - kChargeAccel, 0, kAlternatingTopSpeed);
            if ((Eq(d, 1) && Le(gap, kArrived)) || (Eq(d, -1) && Ge(gap, -kArrived))) {
                self[isInView] = 1;
                self[x] = E;
                Of(I)[countdown] = kCountdown;
                Of(I)[canDeactivate] = 1;
            } else {
                self[isInView] = 0;
                for (auto camera : With(Obj(a::oCamera))) Of(chaserId)[x] += gap * kApproachShare + self[speed_H];
            }
        }
        self[saved_move_Speed] = Of(I)[speed_H];
        if (IsTrue(self[isInView])) {
            if (IsTrue(Of(I)[charging])) {
                Of(I)[speed_H] = Clamp(Of(I)[speed_H] + kChargeAccel, 0, kAlternatingTopSpeed);
                self[x] += Of(I)[speed_H] * d;
                Of(I)[sinXIntensity] = Clamp(Of(I)[sinXIntensity] - kWobbleStep, 0, kWobbleMax);
            } else {
                Of(I)[sinXIntensity] = Clamp(Of(I)[sinXIntensity] + kWobbleStep, 0, kWobbleMax);
                Of(I)[sinX] = Call(fn::sin, frameCount * kWobbleRate) * Of(I)[sinXIntensity];
                self[x] = E + Of(I)[sinX];
                self[y] += (Of(P)[y] - kHoverAbove - self[y]) * kApproachShare;
                if (Ne(Of(I)[countdown], 0)) {
                    Of(I)[countdown] -= 1;
                    if (Eq(Of(I)[countdown], 0)) {
                        if (Not(self[isAttacking])) {
                            self[isAttacking] = 1;
                            Call(sfx_Play, Snd(a::kSoundChaseReturn), kSoundPriority, false, kAlternatingGain);
                        }
                        Of(I)[charging] = 1;
                    }
                }
            }
        } else {
            if (IsTrue(Of(I)[canDeactivate])) {
                Of(I)[canDeactivate] = 0;
                Of(I)[direction_H] = -Of(I)[direction_H];
                Val turned = Of(I)[direction_H];
                self[x] = viewX1 - turned * kParkOffset;
                self[isAttacking] = 0;
                Call(enemy_Sprite);
                Call(set_Direction, turned, turned);
                Val playerY = FirstPlayerY();
                if (!IsUndefined(playerY)) {
                    Of(I)[drawOffset_Y] = playerY + IRandomRange(-kHeightJitter, kHeightJitter);
                }
            }
            self[y] += (Of(P)[y] - kHoverAbove - self[y]) * kApproachShare;
            Of(I)[sinX] = 0;
        }
    }
}

// The preview of the edge charger: its pose 3, facing against the chase, at
// the preview's place.
KWL_EVENT(kwl_Object_oEvent_VizivoZudoziChase_Draw_0) {
    if (Not(self[isActive]) || Not(self[reappearing])) return;
    Val event = self[id];
    for (auto chaser : With(self[target_Object])) {
        Call(fn::draw_sprite_ext, self[spriteArray][0][0][kPreviewPose], self[image_index], Of(event)[drawOffset_X],
             Of(event)[drawOffset_Y], -Of(event)[direction_H], self[image_yscale], self[image_angle],
             self[image_blend], self[image_alpha]);
    }
}
