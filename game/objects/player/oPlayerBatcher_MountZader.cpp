// The player batcher's Zader mount: a flyer that glides under low gravity,
// flaps up on every press of the jump button, steers with momentum, slows its
// fall or dives with Up and Down, and screeches with the attack button (a
// projectile thrown ahead). In water (state 34) the same controls are weaker.
// Every 150 frames its echo senses the nearest uncollected item in view.
#include "game/objects/player/oPlayerBatcher.h"

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kEchoSprite;
using game::assets::kSpriteEchoBandMiddle;
using game::assets::kSpriteEchoBandNear;
using game::assets::kBouncingShot;
using game::assets::kSoundScreech;
using game::assets::kSoundScreechStart;
using game::assets::kSoundScreechStartWater;
using game::assets::kSoundFlap;
using game::assets::kSoundFlapWater;

// The flight's pull and its calm-air fall cap.
constexpr double kFlightGravity = 0.03375;
constexpr double kFlightFallCap = 2;
// The steering caps in air and water.
constexpr double kAirSteerCap = 2.65;
constexpr double kWaterSteerCap = 1.325;
// Frames before the next screech may start.
constexpr double kScreechCooldown = 30;

// The echo: frames between scans, the indicator sprites by distance band,
// and a distance close enough to end a scan early.
constexpr double kEchoPeriod = 150;
constexpr double kEchoNone = 9999;
constexpr double kEchoNearEnough = 100;
struct EchoBand {
    double below;
    int32_t sprite;
};
constexpr EchoBand kEchoBands[] = {{80, kSpriteEchoBandNear}, {150, kSpriteEchoBandMiddle}, {250, kEchoSprite}};
using game::assets::kSpriteWakeFirstFrame;

}  // namespace

bool PlayerBatcherStep::MountZader() {
    if (!RideGate()) return false;
    DecayMomentum(accel_Attack);
    ZaderEcho();
    // The piggyback button pets the mount, once per press.
    if (IsTrue(self[act_Piggyback])) {
        if (Not(self[hold_Piggyback_Lock]) && IsTrue(allow_Jump)) Call(player_Petting, 5);
        self[hold_Piggyback_Lock] = 1;
    } else {
        self[hold_Piggyback_Lock] = 0;
    }
    RideFrameStart();
    self[gravity_Strength] = kFlightGravity;
    self[maxSpeed_Fall] = kFlightFallCap;
    flightDamping = 0.96;
    sign_SpeedH = Sign(self[speed_H]);
    flightInWater = Eq(self[state], 34);
    ZaderSteering();
    ZaderVertical();
    if (IsTrue(Call(modifier_Check, 51))) self[act_Attack] = Call(isEven, global[g::frameCount_WithoutPauses]);
    DecayMomentum(accel_Deflect);
    if (Eq(self[state], 16)) {
        // The knock-back ends once its push has decayed.
        if (Eq(self[accel_Deflect], 0)) Call(set_State, 0);
        self[speed_H] = self[accel_Move] + self[accel_Run] + self[accel_Attack] + self[accel_Deflect];
        self[speed_V] += self[gravity_Strength];
    } else {
        ZaderScreech();
        ZaderFall();
    }
    // The last ground line: in water only on the ground or below it.
    if (Not(flightInWater) || IsTrue(self[onGround]) || Gt(self[y], self[last_GroundY])) {
        Call(set_LastGroundY, undefined, undefined, undefined);
    }
    Call(player_ShellJump, undefined);
    Call(outOfBounds, other[g_Room_WrapH], undefined);
    Call(collision_Actor, undefined, 10, undefined, undefined, undefined, undefined, undefined, undefined);
    Call(player_KillPlane, undefined, undefined);
    ZaderPose();
    Call(player_Minigame_SetSprite, undefined, undefined, undefined, undefined);
    return false;
}

// Left and right with momentum: input against the facing starts a turn (only
// below 1.813 pixels per frame) and brakes; no input lets the speed drift out.
void PlayerBatcherStep::ZaderSteering() {
    if (Ne(move_H, 0)) {
        if (IsTrue(allow_Move) && Not(self[substate_CANNON_GROUNDLOCK])) {
            if (Ne(move_H, self[object_Direction])) {
                if (Eq(self[isTurning], 0) && Lt(Abs(self[speed_H]), 1.813)) self[isTurning] = 6;
                self[accel_Move] *= flightDamping;
            }
            self[accel_Move] += move_H * 0.1;
        }
    } else if (IsTrue(Call(modifier_Check, 55))) {
        self[accel_Move] += self[object_Direction] * 0.1;
    } else if (Ge(Abs(self[accel_Move]), 0.5)) {
        self[accel_Move] *= flightDamping;
    } else {
        self[accel_Move] = 0;
    }
}

// Up (or a petting) slows the fall, Down dives; water weakens both.
void PlayerBatcherStep::ZaderVertical() {
    bool up = Lt(move_V, 0) || IsTrue(self[isPetting]);
    bool down = !up && Gt(move_V, 0);
    if (IsTrue(flightInWater)) {
        double fall = up ? 0.35 : down ? 0.85 : 0.6;
        double pull = up ? 0.65 : down ? 0.8 : 0.7;
        self[maxSpeed_Fall] *= fall;
        self[gravity_Strength] *= pull;
    } else if (up) {
        self[maxSpeed_Fall] = 1.325;
        self[gravity_Strength] *= 0.75;
    } else if (down) {
        self[maxSpeed_Fall] = 2.65;
        self[gravity_Strength] *= 1.25;
        // Diving while still rising pulls twice.
        if (Lt(self[speed_V], 0)) self[speed_V] += self[gravity_Strength];
    }
}

// The state's own work: no gravity in the cannon flight, the screech's
// wind-up and its shot, nothing in its recovery, else the buttons.
void PlayerBatcherStep::ZaderScreech() {
    Val s = self[state];
    if (Eq(s, 8) || Eq(s, 37)) {
        self[gravity_Strength] = 0;
    } else if (Eq(s, 14)) {
        self[isTurning] = 0;
        if (Gt(self[speed_V], 0.5)) self[speed_V] *= 0.8;
        if (Ge(self[image_index], 3)) {
            Call(sfx_Play, Snd(kSoundScreech), 100, 0, 0.8, undefined, undefined, undefined, undefined, undefined);
            Val shot = Call(fn::instance_create_layer, self[x] + self[speed_H] + self[object_Direction] * 30,
                            self[y] + self[speed_V] - 10, "Water_Front"_s, Obj(kBouncingShot));
            Call(screenshake_Impact, -self[object_Direction] * 3, undefined);
            // The projectile takes half of the rider's horizontal speed.
            for (auto made : With(shot)) {
                self[depth] += 10;
                self[speed_H] = other[object_Direction] * 2.65 + other[speed_H] * 0.5;
                self[speed_V] = -1;
            }
            Call(set_State, 38);
        }
    } else if (Ne(s, 38)) {
        ZaderButtons();
    }
    if (Not(self[act_Attack])) self[hold_Attack_Lock] = 0;
    if (Not(self[act_Jump])) self[hold_Jump_Lock] = 0;
}

// The attack button starts a screech (in water only its sound); the jump
// button flaps on every fresh press and floats while held.
void PlayerBatcherStep::ZaderButtons() {
    if (IsTrue(self[act_Attack]) && Not(self[hold_Attack_Lock])) {
        self[hold_Attack_Lock] = 1;
        if (IsTrue(allow_Attack) && Eq(self[wasGliding], 0)) {
            self[sfx_Action] = Call(sfx_Play, Snd(kSoundScreechStart), 100, 0, 0.3, self[sfx_Action], undefined,
                                    undefined, undefined, undefined);
            if (IsTrue(flightInWater)) {
                Call(sfx_Play, Snd(kSoundScreechStartWater), 100, 0, 0.3, undefined, undefined, undefined, undefined,
                     undefined);
            } else {
                Call(set_State, 14);
            }
            self[image_index] = 0;
            self[wasGliding] = kScreechCooldown;
        }
    }
    if (IsTrue(self[act_Jump])) {
        self[gravity_Strength] *= 0.95;
        if (Not(self[hold_Jump_Lock])) {
            self[hold_Jump_Lock] = 1;
            if (IsTrue(allow_Jump)) {
                if (Lt(self[image_index], 2)) {
                    self[image_index] = 2;
                } else if (Gt(self[image_index], 2)) {
                    self[image_index] = 0;
                }
                self[speed_V] = -1.75 + move_V * 0.5;
                Val sound = Snd(IsTrue(flightInWater) ? kSoundFlapWater : kSoundFlap);
                self[sfx_Action] = Call(sfx_Play, sound, 100, 0, 0.9, self[sfx_Action], undefined, undefined, 1, undefined);
            }
        }
    }
}

// The speeds of the frame: the steering cap, the horizontal sum, gravity and
// the fall cap, which snaps speeds within a gravity step of it and eases
// faster falls down instead of cutting them.
void PlayerBatcherStep::ZaderFall() {
    double cap = IsTrue(flightInWater) ? kWaterSteerCap : kAirSteerCap;
    self[accel_Move] = Clamp(self[accel_Move], -cap, cap);
    if (Not(inCutscene)) self[speed_H] = self[accel_Move] + self[accel_Attack] + self[accel_Deflect];
    self[speed_V] += self[gravity_Strength];
    Val fallCap = self[maxSpeed_Fall];
    if (Lt(Abs(Abs(self[speed_V]) - fallCap), self[gravity_Strength])) {
        self[speed_V] = fallCap * Sign(self[speed_V]);
    }
    if (Gt(self[speed_V], fallCap)) self[speed_V] *= flightDamping * flightDamping;
}

void PlayerBatcherStep::ZaderPose() {
    self[object_Sprite] = 35;
    self[object_Hitbox] = 35;
    self[sprite_Loop] = 1;
    if (IsTrue(self[isPetting])) {
        self[object_Sprite] = 49;
        self[sprite_Loop] = 0;
        return;
    }
    if (MountStatePose()) return;
    if (Eq(self[state], 14) || Eq(self[state], 38)) {
        self[object_Sprite] = 1;
        self[sprite_Loop] = 0;
    }
}

// The echo: a scan every 150 frames picks the indicator by the distance to
// the nearest uncollected item in view; between scans it fades and animates.
void PlayerBatcherStep::ZaderEcho() {
    self[check_OFFGROUND] = Clamp(self[check_OFFGROUND] - 1, 0, 9999);
    if (Eq(self[check_OFFGROUND], 0)) {
        self[check_OFFGROUND] = kEchoPeriod;
        Val best = kEchoNone;
        Val length = self[echoObject_ArrayLength];
        Val i = length;
        // Slots are visited from the last; an item near enough ends the scan.
        for (Val n = 0; Lt(n, length) && !Lt(best, kEchoNearEnough); n += 1) {
            i -= 1;
            Val kind = self[echoObject][i];
            for (auto item : With(kind)) {
                if (Not(self[collected]) && IsTrue(self[isInView])) {
                    Val dist = Call(fn::point_distance, other[x], other[y], self[x], self[y]);
                    if (Lt(dist, best)) best = dist;
                    if (Lt(best, kEchoNearEnough)) break;
                }
            }
        }
        self[check_ONGROUND] = 1;
        bool found = false;
        for (const EchoBand& band : kEchoBands) {
            if (Lt(best, band.below)) {
                self[drawEcho][1] = Spr(band.sprite);
                found = true;
                break;
            }
        }
        if (!found) {
            self[check_ONGROUND] = 0;
            self[drawEcho][1] = Spr(kSpriteWakeFirstFrame);
        }
    }
    self[drawEcho][5] = Clamp((self[check_OFFGROUND] - 75) / 60, 0, 1);
    self[drawEcho][2] += self[drawEcho][3];
    if (Gt(self[drawEcho][2], self[drawEcho][4])) self[drawEcho][2] = 0;
}
