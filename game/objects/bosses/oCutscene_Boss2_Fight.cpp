// The second boss's fight, scene 4 of its director's end step. Each frame
// the players' last ground height is pinned to the arena floor and the boss
// is driven by its mode: normal (a walk from wall to wall at 3 hit points, a
// walk that reacts to a jumping player at 2, a flight between the turning
// lines with swoops across the floor and an enemy spawner at 1, the defeat
// at none), the charge after a hit, the recovery hop after the charge hits
// the wall, and the reaction to a jumping player. The pose box follows the
// boss and is stretched to its pose.
//
// Hits are counted outside (the enemy contact script lowers hp and starts
// the charge); the boss's own animation ends complete some changes of mode.
#include "game/assets/Assets.h"
#include "game/objects/bosses/oCutscene_Boss2.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;
using stage_events::Placed;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The pose box, the two room instances removed at the defeat, the spawned
// enemy, the solid that stops the charge and the hop, the effect object.
constexpr int32_t kPoseBox = 122606;
constexpr int32_t kRemovedA = 122934;
constexpr int32_t kRemovedB = 122935;
constexpr int32_t kSpawnedEnemy = a::kTrackReplacement;
constexpr int32_t kSolid = a::pCollision_Solid;
constexpr int32_t kEffect = a::oEffect;

// isAngry.
constexpr double kNormal = 0;
constexpr double kCharge = 1;
constexpr double kHop = 2;
constexpr double kReacting = 5;
constexpr double kReactionEnd = 6;
constexpr double kDefeated = -9999;

constexpr double kPriority = 90;
constexpr double kLast = 9999;
// The players' last ground height, below the arena's bottom edge.
constexpr double kGroundBelow = 6;
// The walk: acceleration and top speed.
constexpr double kWalkAccel = 0.1;
constexpr double kWalkMax = 1.813;
// The jump reaction's hold.
constexpr double kReactHold = 90;
// The flight: the rise's change of speed, its limits, the swoop's and
// cruise's acceleration and top speeds, and the braking at a wall.
constexpr double kFlightAccel = 0.27;
constexpr double kRiseMin = -1;
constexpr double kRiseMax = -2;
constexpr double kFallMax = 4;
constexpr double kSwoopV = 2.65;
constexpr double kSwoopFloorV = 0.5;
constexpr double kMoveAccel = 0.1;
constexpr double kMoveMin = -0.25;
constexpr double kSwoopDownMax = 1.45;
constexpr double kSwoopUpMax = 1.74;
constexpr double kCruiseMax = 2.175;
constexpr double kBrake = 0.25;
constexpr double kPastMiddle = 30;
// isActive in the flight.
constexpr double kTakeOff = 0;
constexpr double kRising = 2;
constexpr double kCruiseA = 3;
constexpr double kCruiseB = 4;
constexpr double kSwooping = 5;
// The spawner: at most 3 enemies, one each 45 frames per enemy alive, 30
// beyond the arena's side.
constexpr double kEnemiesMax = 3;
constexpr double kSpawnGap = 45;
constexpr double kSpawnBeyond = 30;
constexpr double kOtherEvent = 7;
constexpr double kRoomStart = 4;
// The defeat: the burst's depth behind the water front and its alpha, the
// throw toward the middle.
constexpr double kBurstBehind = 11;
constexpr double kBurstAlpha = 0.66;
constexpr double kDefeatGain = 0.7;
constexpr double kThrowH = 2.35;
constexpr double kThrowV = -2.8;
// The charge, its wall impact and the debris speeds.
constexpr double kChargeSpeed = 4.35;
constexpr double kImpactGain = 0.9;
constexpr double kImpactHold = 90;
constexpr double kDebrisLow = 4;
constexpr double kDebrisHigh = 8;
// The recovery hop (the double result of -6 x 0.7) and its landing.
constexpr double kHopSpeedH = 2.9;
constexpr double kHopSpeedV = -4.199999999999999;
constexpr double kAirborne = -1;
constexpr double kLandHold = 30;
constexpr double kLandGain = 0.7;
// The pose box's stretches.
constexpr double kStandW = 8;
constexpr double kStandH = 36;
constexpr double kFlyW = 38;
constexpr double kFlyH = 16;
constexpr double kReactEndCall1 = 10;
constexpr double kReactEndCall2 = 29;
constexpr double kCallGuard = 10;

}  // namespace

// The frame of scene 4: the players' ground, then every boss.
void Boss2Director::Fight() {
    for (auto player : With(Obj(a::pPlayer))) Call(set_LastGroundY, undefined, other[bbox_bottom] + kGroundBelow);
    for (auto boss : With(Obj(a::oCaptPipt))) {
        Call(squish_Return);
        Val mode = self[isAngry];
        if (Eq(mode, kDefeated)) {
            BossGravity();
        } else if (Eq(mode, kNormal)) {
            NormalMode();
        } else if (Eq(mode, kCharge)) {
            Charge();
        } else if (Eq(mode, kHop)) {
            RecoveryHop();
        } else if (Eq(mode, kReacting)) {
            self[speed_H] = 0;
            BossGravity();
        } else if (Eq(mode, kReactionEnd)) {
            if (Gt(self[pause_Action], 0)) self[pause_Action] -= 1;
            self[speed_H] = 0;
            BossGravity();
        }
        PoseBox();
        self[mask_index] = Spr(a::kSpriteCaptMask);
    }
}

// At a wall: past the left line facing left, or past the right line facing
// right.
bool Boss2Director::AtWall(const Val& left, const Val& right) {
    return (Lt(self[bbox_left], left) && Eq(self[object_Direction], -1)) ||
           (Gt(self[bbox_right], right) && Eq(self[object_Direction], 1));
}

// The normal mode: held while pause_Action runs down (never past the frame
// after a defeat), otherwise the phase of the boss's hit points.
void Boss2Director::NormalMode() {
    self[pause_Action] = Clamp(self[pause_Action] - 1, 0, kLast);
    self[pause_Action2] = Clamp(self[pause_Action2] - 1, 0, kLast);
    if (Ne(self[pause_Action], 0)) {
        if (Eq(self[hp], 0)) self[pause_Action] = 0;
        self[speed_H] = 0;
        self[accel_Move] = 0;
        BossGravity();
        return;
    }
    Val hits = self[hp];
    if (Eq(hits, 2)) {
        JumpReaction();
        if (Ne(self[isAngry], kNormal)) return;
        Walk();
    } else if (Eq(hits, 3)) {
        Walk();
    } else if (Eq(hits, 1)) {
        Flight();
    } else {
        Defeat();
    }
}

// The first player found moving up makes the boss react.
void Boss2Director::JumpReaction() {
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer]) || Ge(self[speed_V], 0)) continue;
        for (auto boss : With(other)) {
            self[isAngry] = kReacting;
            self[pause_Action] = kReactHold;
            self[sprite_index] = Spr(a::kSpriteCaptReact);
            self[image_index] = 0;
            Call(sfx_Play, Snd(a::kSoundCaptReact), kPriority, 0);
        }
        break;
    }
}

// The walk from wall to wall; a turn flips the facing halfway through.
void Boss2Director::Walk() {
    bool full = Eq(self[hp], 3);
    if (Ne(self[isTurning], 0)) {
        self[isTurning] -= 1;
        self[speed_H] = 0;
        self[accel_Move] = 0;
        if (Eq(self[isTurning], self[isTurning_Window_Half])) {
            Val flipped = -Val(self[object_Direction]);
            Call(set_Direction, flipped, flipped);
        }
        bool turning = Ne(self[isTurning], 0);
        int32_t pose = full ? (turning ? a::kSpriteCaptTurn : a::kSpriteCaptWalk)
                            : (turning ? a::kSpriteCaptTurnHurt : a::kSpriteCaptWalkHurt);
        self[sprite_index] = Spr(pose);
    } else {
        Call(set_Direction, Sign(self[image_xscale]), undefined);
        self[accel_Move] = Clamp(self[accel_Move] + kWalkAccel, 0, kWalkMax);
        self[speed_H] = self[accel_Move] * self[object_Direction];
        if (AtWall(Of(me)[bbox_left], Of(me)[bbox_right])) {
            self[isTurning] = self[isTurning_Window] * self[canTurn];
            self[speed_H] = 0;
        }
        self[sprite_index] = Spr(full ? a::kSpriteCaptWalk : a::kSpriteCaptWalkHurt);
    }
    BossGravity();
}

// The flight: take-off, the rise to the ceiling line, then cruising and
// swooping; the director moves the boss itself.
void Boss2Director::Flight() {
    Val step = self[isActive];
    if (Eq(step, kTakeOff)) {
        self[sprite_index] = Spr(a::kSpriteCaptTakeOff);
        Call(sfx_Play, Snd(a::kSoundCaptTakeOff), kPriority, 0);
        self[isActive] = 1;
    } else if (Eq(step, kRising)) {
        if (Lt(self[bbox_top], Of(me)[hSlow])) {
            self[speed_V] = Clamp(self[speed_V] + kFlightAccel, -kLast, kRiseMin);
            if (Lt(self[bbox_top], Of(me)[hStop])) self[isActive] = kCruiseA;
        } else {
            self[speed_V] = Clamp(self[speed_V] - kFlightAccel, kRiseMax, kFallMax);
        }
        self[y] += self[speed_V];
    } else if (Eq(step, kSwooping)) {
        Swoop();
        Cruise();
    } else if (Eq(step, kCruiseA) || Eq(step, kCruiseB)) {
        Cruise();
    }
}

// The swoop: down to the floor line, skimming it until past the middle,
// then up to the ceiling line.
void Boss2Director::Swoop() {
    if (Eq(self[sDirection], 1)) {
        self[accel_Move] = Clamp(self[accel_Move] + kMoveAccel, kMoveMin, kSwoopDownMax);
        if (Gt(self[bbox_bottom], Of(me)[sSlow])) {
            self[speed_V] = Clamp(self[speed_V] - kFlightAccel, kSwoopFloorV, kSwoopV);
            if (Gt(self[bbox_bottom], Of(me)[sStop])) {
                self[speed_V] = 0;
                Val middle = Of(me)[midpoint];
                if ((Gt(self[bbox_left], middle + kPastMiddle) && Eq(self[object_Direction], 1)) ||
                    (Lt(self[bbox_right], middle - kPastMiddle) && Eq(self[object_Direction], -1))) {
                    self[sDirection] = -Val(self[sDirection]);
                }
            }
        } else {
            self[speed_V] = Clamp(self[speed_V] + kFlightAccel, -kLast, kSwoopV);
        }
    } else {
        self[accel_Move] = Clamp(self[accel_Move] + kMoveAccel, kMoveMin, kSwoopUpMax);
        if (Lt(self[bbox_top], Of(me)[hSlow])) {
            self[speed_V] = Clamp(self[speed_V] + kFlightAccel, -kLast, kRiseMin);
            if (Lt(self[bbox_top], Of(me)[hStop])) self[speed_V] = 0;
        } else {
            self[speed_V] = Clamp(self[speed_V] - kFlightAccel, -kSwoopV, kSwoopV);
        }
    }
    self[y] += self[speed_V];
}

// Cruising between the turning lines: the spawner, the speed, and a turn at
// each line (braking first, so the boss overshoots it); every second turn
// starts a swoop.
void Boss2Director::Cruise() {
    Spawner();
    if (Ne(self[isActive], kSwooping)) {
        self[accel_Move] = Clamp(self[accel_Move] + kMoveAccel, kMoveMin, kCruiseMax);
        self[move_Direction] = 1;
        Call(hover_Update, self[visualHover]);
    }
    self[speed_H] = self[accel_Move] * self[object_Direction];
    Val left = Of(me)[hLeft];
    Val right = Of(me)[hRight];
    if (Gt(self[accel_Move], 0) && AtWall(left, right)) {
        self[accel_Move] -= kBrake;
    } else if (AtWall(left, right)) {
        self[speed_H] = 0;
        self[accel_Move] = 0;
        Call(set_Direction, -Val(self[object_Direction]), undefined);
        self[sDirection] = 1;
        if (Eq(self[isActive], kSwooping)) {
            self[isActive] = kCruiseA;
        } else {
            self[isActive] += 1;
            if (Eq(self[isActive], kSwooping)) Call(sfx_Play, Snd(a::kSoundCaptSwoop), kPriority, 0);
        }
    }
    self[x] += self[speed_H];
}

// The enemy spawner on the director: fewer than three enemies alive, one
// comes every 45 frames per enemy alive (at once when none is), from the
// side away from the first player.
void Boss2Director::Spawner() {
    for (auto director : With(me)) {
        Val alive = Call(fn::instance_number, Obj(kSpawnedEnemy));
        if (Ge(alive, kEnemiesMax)) continue;
        Val before = self[mouseSpawner];
        self[mouseSpawner] += 1;
        if (Lt(before, alive * kSpawnGap)) continue;
        Val spawnX = self[bbox_left] - kSpawnBeyond;
        Val spawnDir = 1;
        for (auto player : With(Obj(a::pPlayer))) {
            if (Not(self[isPlayer])) continue;
            if (Lt(self[x], Of(me)[midpoint])) {
                spawnX = Of(me)[bbox_right] + kSpawnBeyond;
                spawnDir = -1;
            }
            break;
        }
        Val enemy = Call(fn::instance_create_layer, spawnX, self[sStop], "Enemies"_s, Obj(kSpawnedEnemy));
        for (auto spawned : With(enemy)) {
            EventPerform(kOtherEvent, kRoomStart);
            Call(set_Direction, spawnDir, spawnDir);
            self[isSpawned] = 1;
            self[minigame_ChosenOne] = 1;
            self[accessoryVariants][0] = self[minigame_ChosenOne];
            self[destroyOnDespawn] = 1;
        }
        self[mouseSpawner] = 0;
    }
}

// The defeat: a burst at the boss's feet, the boss thrown toward the middle
// facing away from its motion, the players stopped, the room's fight
// instances removed, the spawned enemies knocked out, cinematic mode on and
// on to scene 5.
void Boss2Director::Defeat() {
    Call(effect, Obj(kEffect), Spr(a::kSpriteCaptDefeatBurst), self[x], self[bbox_bottom],
         global[g::layer_Water_Front] + kBurstBehind, undefined, kBurstAlpha, 0, 0);
    Call(effect_Crate_Explode);
    Call(music_Stop);
    Call(sfx_Play, Snd(a::kSoundCrashBreak), kPriority, 0, kDefeatGain);
    self[sprite_index] = Spr(a::kSpriteCaptDefeated);
    self[dealsDamage] = 0;
    self[speed_H] = Lt(self[x], Of(me)[midpoint]) ? kThrowH : -kThrowH;
    Val away = -Sign(self[speed_H]);
    Call(set_Direction, away, away);
    self[speed_V] = kThrowV;
    self[onGround] = 0;
    self[canBeJumped] = 1;
    for (auto player : With(Obj(a::pPlayer))) {
        Call(reset_Walk);
        self[speed_H] = 0;
    }
    self[isAngry] = kDefeated;
    for (auto director : With(me)) {
        for (int32_t placed : {kRemovedA, kRemovedB, kPoseBox}) {
            if (IsTrue(Call(fn::instance_exists, Placed(placed)))) Call(fn::instance_destroy, Placed(placed));
        }
        for (auto enemy : With(Obj(kSpawnedEnemy))) {
            if (IsTrue(self[isSpawned])) Call(enemy_Damage, self[id]);
        }
        Call(cutscene, 1, 1);
        self[scene] += 1;
    }
}

// The charge: straight ahead until the wall, where the impact shakes the
// screen, throws debris back from the wall (and the spike ring at the last
// hit point) and turns the boss for its hop.
void Boss2Director::Charge() {
    self[speed_H] = self[object_Direction] * kChargeSpeed;
    if (IsTrue(Call(fn::place_meeting, self[x] + self[speed_H], self[y] - 2, Obj(kSolid)))) {
        Call(screenshake_Impact, self[speed_H], self[speed_H] * 0.5);
        Call(sfx_Play, Snd(a::kSoundCrashBreak), kPriority, 0, kImpactGain);
        Val r = IRandomRange(kDebrisLow, kDebrisHigh) * 0.5;
        if (Gt(self[bbox_right], Of(me)[bbox_right])) r = -r;
        Call(effect_Crate_Explode, r, -1.2);
        Call(effect_Crate_Explode, r * 0.9, -1.6);
        if (Eq(self[hp], 1)) Call(effect_Boss2_SpikeRing, Sign(r));
        self[speed_H] = 0;
        Val flipped = -Val(self[object_Direction]);
        Call(set_Direction, flipped, flipped);
        self[isAngry] = kHop;
        self[pause_Action] = kImpactHold;
    }
    BossGravity();
}

// The recovery hop: after the wait, a hop that lands on the solid and goes
// back to the normal mode with a short hold.
void Boss2Director::RecoveryHop() {
    if (Gt(self[pause_Action], 0)) self[pause_Action] -= 1;
    bool second = Eq(self[hp], 2);
    if (Eq(self[pause_Action], 0)) {
        self[speed_H] = self[object_Direction] * kHopSpeedH;
        self[speed_V] = kHopSpeedV;
        self[pause_Action] = kAirborne;
        Call(sfx_Play, Snd(a::kSoundCaptJump), kPriority, 0);
    } else if (Eq(self[pause_Action], kAirborne)) {
        if (Ge(self[speed_V], 0)) {
            if (IsTrue(Call(fn::place_meeting, self[x], self[y] + 1, Obj(kSolid)))) {
                self[isAngry] = kNormal;
                self[pause_Action] = kLandHold;
                Call(sfx_Play, Snd(a::kSoundCrashThud), kPriority, 0, kLandGain);
            }
            self[sprite_index] = Spr(second ? a::kSpriteCaptHopFall : a::kSpriteCaptHopFallLast);
        } else {
            self[sprite_index] = Spr(second ? a::kSpriteCaptHopRise : a::kSpriteCaptHopRiseLast);
        }
    }
    BossGravity();
}

// The pose box: on the boss, stretched to its standing or flying pose; the
// end of the reaction calls out twice.
void Boss2Director::PoseBox() {
    double scaleX = 1;
    double scaleY = 1;
    Val pose = self[sprite_index];
    Val frameAt = self[image_index];
    if ((Eq(pose, Spr(a::kSpriteCaptReact)) && Ge(frameAt, 2)) || Eq(pose, Spr(a::kSpriteCaptReactHold))) {
        scaleX = kStandW;
        scaleY = kStandH;
    } else if (Eq(pose, Spr(a::kSpriteCaptReactEnd))) {
        if (Lt(frameAt, 2)) {
            scaleX = kStandW;
            scaleY = kStandH;
        } else {
            if (Ge(frameAt, kReactEndCall1) && Lt(frameAt, kReactEndCall1 + 1) && Eq(self[pause_Action2], 0)) {
                self[pause_Action2] = kCallGuard;
                Call(sfx_Play, Snd(a::kSoundCaptLand), kPriority, 0);
            }
            if (Ge(frameAt, kReactEndCall2) && Lt(frameAt, kReactEndCall2 + 1) && Eq(self[pause_Action2], 0)) {
                self[pause_Action2] = kCallGuard;
                Call(sfx_Play, Snd(a::kSoundCaptCall), kPriority, 0);
            }
        }
    } else if ((Eq(pose, Spr(a::kSpriteCaptTakeOff)) && Ge(frameAt, 2)) || Eq(pose, Spr(a::kSpriteCaptHover))) {
        scaleX = kFlyW;
        scaleY = kFlyH;
    }
    Val boxX = self[x];
    Val boxY = self[y];
    for (auto box : With(Placed(kPoseBox))) {
        self[x] = boxX;
        self[y] = boxY;
        self[image_xscale] = scaleX;
        self[image_yscale] = scaleY;
    }
}
