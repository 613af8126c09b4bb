// The enemy batcher's shooting pass: shooters that fire straight shots on a
// timer, and shooters that wait for a player in range and in front and fire
// a cork, which this pass flies out, slows, turns, flies back and catches.
#include "game/objects/enemies/oInstanceBatcher_Enemies.h"

#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The firing animation: set while it runs, cleared by the enemy's animation.
constexpr int kFiring = 9999;
// A shot fired from in front of the shooter is drawn this far in front.
constexpr int kShotDepth = 10;
// The cork slows by this factor a frame past its turn distance, turns at the
// given speed, and comes back faster by the return factor a frame.
constexpr double kCorkSlow = 0.8;
constexpr double kCorkTurnSpeed = 0.05;
constexpr double kCorkReturn = 1.3;
// A horizontal cork is caught this many pixels before it reaches the shooter.
constexpr int kCatchLead = 5;

}  // namespace

void EnemyBatcherEndStep::Shooters() {
    for (auto enemy : With(Obj(a::pEnemy_3_Shooting))) {
        if (!Control() || !Control(3)) continue;
        Do(applyWaitUntilInView);
        Gravity();
        if (Control(9)) Shooter();
        Do(applyCollisionH, false);
        Do(applyCollisionV);
        Do(applySpeedV);
        Do(applyTurning);
        Do(applySprite);
    }
}

// One shooter's timer, cork and shot.
void EnemyBatcherEndStep::Shooter() {
    bool corks = IsTrue(self[shoot_InProximity]);
    if (!corks) {
        if (Not(self[waitUntilInView])) self[pause_Action] -= 1;
    } else if (IsTrue(self[pause_Action2])) {
        if (Eq(self[shoot_Direction], 1) || Eq(self[shoot_Direction], 2)) CorkFlight();
    } else {
        if (IsTrue(self[cork])) {
            self[isInView] = 1;
            for (auto cork : With(self[cork])) {
                self[x] = other[x];
                self[y] = other[y];
                self[visible] = 0;
                self[isInView] = 0;
                self[mask_index] = Spr(a::kSpriteWakeFirstFrame);
            }
        }
        if (Not(self[waitUntilInView])) {
            ProximityScan();
            if (IsTrue(self[InProximity]) || Gt(self[pause_Action], 1)) self[pause_Action] -= 1;
        }
    }
    if (IsTrue(self[pause_Action])) return;
    if (Not(self[pause_Action3])) {
        self[image_index] = 0;
        self[pause_Action3] = kFiring;
    }
    bool ready = false;
    Val shotDepth = self[depth] + kShotDepth;
    bool flip = false;
    Val base = self[baseObject];
    if (Eq(base, Obj(a::kDamagingShooterB))) {
        if (Ge(self[image_index], 11)) {
            ready = true;
            shotDepth = self[depth] - kShotDepth;
        }
    } else if (Eq(base, Obj(a::oPShooterDown)) || Eq(base, Obj(a::oPShooterSide))) {
        if (Ge(self[image_index], 0.5)) {
            ready = true;
            Call(sfx_Play, Snd(a::kSoundBreakingShot), 100, 0, 0.6);
        }
    } else if (Eq(base, Obj(a::oPCorkerDown)) || Eq(base, Obj(a::oPCorkerSide))) {
        flip = Eq(base, Obj(a::oPCorkerDown));
        if (Ge(self[image_index], 0.5)) {
            Call(sfx_Play, Snd(a::kSoundCorkPop), 100, 0, 1);
            ready = true;
            shotDepth = self[depth] - kShotDepth;
        }
    } else {
        ready = true;
    }
    if (!ready) return;
    if (Eq(self[shoot_Direction], 1)) {
        self[move_Speed] = Abs(self[move_Speed]) * self[object_Direction];
    } else {
        flip = true;
    }
    self[pause_Action] = self[fireDelay];
    if (corks) {
        self[pause_Action2] = 1;
        self[cork] = Call(action_Shoot, self[shoot_BulletType], self[shoot_Direction], 0, self[x] + self[shoot_OffsetX],
                          self[y] + self[shoot_OffsetY], shotDepth, Sign(self[move_Speed]));
        for (auto cork : With(self[cork])) {
            Call(object_GloballyLoad, 1, 0, 0);
            self[visible] = 1;
            self[mask_index] = self[sprite_index];
            self[image_angle] = other[drawAngle];
            if (flip) {
                self[cork_Direction] = 1;
                self[squish_YScale] = -1;
            } else {
                self[cork_Direction] = other[object_Direction];
            }
            self[cork_Speed] = other[cork_ShootSpeed];
            self[cork_Distance] = 0;
        }
    } else {
        Call(action_Shoot, self[shoot_BulletType], self[shoot_Direction], self[move_Speed], self[x] + self[shoot_OffsetX],
             self[y] + self[shoot_OffsetY], shotDepth);
    }
}

// Whether a player is in range, then whether one that can be met is in
// front (sideways shooters) or below (downward shooters).
void EnemyBatcherEndStep::ProximityScan() {
    Val t = self[cork_DistanceThreshold];
    bool sideways = Eq(self[shoot_Direction], 1);
    if (!sideways && Ne(self[shoot_Direction], 2)) return;
    Val reachH = sideways ? t + 60 : t * 0.5 + 20;
    Val reachV = sideways ? t * 0.5 + 40 : t + 40;
    for (auto player : With(playerTarget)) {
        bool near = IsTrue(Call(player_ProximityFlag)) &&
                    Le(Call(fn::point_distance, self[x], 0, other[x], 0), reachH) &&
                    Le(Call(fn::point_distance, 0, self[y], 0, other[y]), reachV);
        other[InProximity] = near;
        if (near) break;
    }
    if (Not(self[InProximity])) return;
    int count = 0;
    for (auto player : With(playerTarget)) {
        if (Not(Call(player_CanInteract))) continue;
        bool inFront;
        if (sideways) {
            inFront = Eq(other[object_Direction], -1) ? Lt(self[x], other[x]) : Gt(self[x], other[x]);
        } else {
            inFront = Gt(self[y], other[bbox_bottom]);
        }
        if (inFront) {
            count = 1;
            break;
        }
    }
    self[InProximity] = count;
}

// The cork out: it flies at its launch speed to the turn distance, slows and
// turns, then comes back faster up to the top speed until the shooter
// catches it.
void EnemyBatcherEndStep::CorkFlight() {
    for (auto cork : With(self[cork])) {
        Val facing = other[object_Direction];
        Val topSpeed = other[cork_ShootSpeed];
        Val turnDistance = other[cork_DistanceThreshold];
        bool sideways = Eq(other[shoot_Direction], 1);
        if (Gt(self[cork_Speed], 0)) {
            Val step = self[cork_Speed] * self[cork_Direction];
            if (sideways) {
                self[x] += step;
                self[y] = other[y] + other[shoot_OffsetY] + other[speed_V] * (1 - other[onGround]);
            } else {
                self[x] = other[x] + other[shoot_OffsetX];
                self[y] += step;
            }
            self[cork_Distance] += self[cork_Speed];
            if (IsTrue(self[isActive])) {
                if (Lt(self[cork_Speed], topSpeed)) self[cork_Speed] *= kCorkReturn;
                if (Gt(self[cork_Speed], topSpeed)) self[cork_Speed] = topSpeed;
                Val probeX = sideways ? self[x] - Sign(step) * kCatchLead : self[x];
                if (IsTrue(Call(fn::place_meeting, probeX, self[y], other[id]))) {
                    self[isActive] = 0;
                    self[cork_Speed] = 0;
                    self[cork_Distance] = 0;
                    for (auto shooter : With(other)) {
                        self[pause_Action] = self[fireDelay];
                        self[pause_Action2] = 0;
                        Call(squish_Set, 0.85, 1.05);
                        Call(sfx_Play, Snd(a::kSoundCannonEnter), 90, 0, 0.5);
                    }
                }
            } else if (Ge(self[cork_Distance], turnDistance)) {
                self[cork_Speed] *= kCorkSlow;
                if (Le(self[cork_Speed], kCorkTurnSpeed)) {
                    self[cork_Direction] = -self[cork_Direction];
                    self[cork_Distance] = 0;
                    self[isActive] = 1;
                }
            }
        }
        Call(set_Direction, facing);
    }
}
