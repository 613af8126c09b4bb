// The enemy batcher's pass over the special actors (the slider with its
// trail, the actor that dies with what it tracks, the bouncer, the riser)
// and its looping-sound pass.
#include "game/objects/enemies/oInstanceBatcher_Enemies.h"

#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// A bouncer falls faster by this much a frame up to its top fall speed, and
// bounces up at the bounce speed.
constexpr double kBounceFall = 0.1;
constexpr double kBounceTopFall = 2.4;
constexpr double kBounceSpeed = -1.96;
// Frames between the bouncer's and the riser's trail effects.
constexpr int kBounceTrail = 6;
constexpr int kRiseTrail = 8;

// The boss-room objects whose loops the sound pass keeps running, in the
// order it walks them.
constexpr int32_t kBossLoopers[] = {a::oDevidoza, a::oCaptPipt, a::oRuzova};

}  // namespace

void EnemyBatcherEndStep::Specials() {
    for (auto actor : With(Obj(a::pProjectile))) {
        Val base = self[baseObject];
        if (!Control(undefined, undefined, undefined, undefined, undefined, Ne(base, Obj(a::oCork)))) continue;
        // The shot motion of the step has already counted this frame of the
        // shot's own pause; the pause gate would count it a second time.
        if (IsTrue(self[pause_Frames])) continue;
        if (!Control(3)) continue;
        if (Eq(base, Obj(a::kBreakingShot))) {
            Slider();
        } else if (Eq(base, Obj(a::oCork))) {
            Tracked();
        } else if (Eq(base, Obj(a::kNoBonusC))) {
            Bouncer();
        } else if (Eq(base, Obj(a::kSelfHurting))) {
            Riser();
        }
    }
}

// A trail spaced by the slide speed: slower slides leave sparser trails.
void EnemyBatcherEndStep::Slider() {
    if (IsTrue(self[trailTimer])) {
        self[trailTimer] -= 1;
        if (Not(self[trailTimer])) {
            Val n = Call(fn::floor, Abs(self[speed_H]));
            if (Lt(n, 1)) n = 1;
            if (Gt(n, self[maxTrailTime])) n = self[maxTrailTime];
            self[trailTimer] = (self[maxTrailTime] / n) * 4;
            Val trail = Call(effect, Obj(a::oEffect), Spr(a::kSpriteStickyEffect), self[x], self[y] - 1, self[depth] + 10);
            Of(trail)[image_xscale] = self[object_Direction];
        }
    }
    Call(collision_Actor, 0, undefined, undefined, 1);
}

// Dies once when the instance it tracks is gone.
void EnemyBatcherEndStep::Tracked() {
    if (IsTrue(self[collisionPause])) {
        self[collisionPause] -= 1;
        if (Eq(self[collisionPause], 0)) self[collisionSuccess] = -1;
    }
    if (Eq(wave5, 1) && Not(Call(fn::instance_exists, self[tracker])) && Ne(self[canDie], 9999)) {
        self[canDie] = 9999;
        Call(enemy_Damage, undefined, 0, 0, Sign(self[speed_H]), undefined, 1);
    }
}

// Falls, bounces off ground and moving platforms, is hurt by walls (and by
// water in its third region), and leaves a trail.
void EnemyBatcherEndStep::Bouncer() {
    if (IsTrue(self[dealsDamage]) && Eq(self[regionVariant], 3)) Do(applySFX);
    if (Eq(wave2, 1)) Call(enemy_Sprite);
    if (Lt(self[speed_V], kBounceTopFall)) self[speed_V] += kBounceFall;
    if (IsTrue(Call(collision_Actor, 0)) || IsTrue(Call(fn::place_meeting, self[x], self[y] + 1, Obj(a::pCollision)))) {
        self[speed_V] = kBounceSpeed;
    } else {
        for (auto platform : With(Obj(a::kMovingPlatforms))) {
            if (IsTrue(self[isSpawned]) && IsTrue(Call(fn::place_meeting, self[x], self[y] - 1, other[id]))) {
                other[speed_V] = kBounceSpeed;
                break;
            }
        }
    }
    bool wall = IsTrue(Call(collision_Actor, 1));
    if (wall || (Eq(self[regionVariant], 3) && IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::oWater))))) {
        Call(enemy_Damage, undefined, 0, 0, -Sign(self[speed_H]));
    }
    if (IsTrue(self[trailTimer])) {
        self[trailTimer] -= 1;
        if (Not(self[trailTimer])) {
            self[trailTimer] = kBounceTrail;
            Val r = IRandomRange(-1, 1);
            if (Eq(r, 0)) r = 1;
            Val s = self[shoot_Speed] * (r * 0.1 + 0.5);
            Val trail = Call(effect, Obj(a::oEffect), self[trailSprite], self[x], self[y] - 8,
                             self[depth] + IRandomRange(-10, 10));
            for (auto each : With(trail)) {
                self[x] -= s * 10;
                self[y] -= other[speed_V] * 3;
                self[image_xscale] = other[object_Direction];
                self[speed_H] = s * 0.75;
                self[speed_V] = Sign(other[speed_V]) * -0.1;
            }
        }
    }
}

// Rises to its threshold, dies when its life span runs out, leaves a trail.
void EnemyBatcherEndStep::Riser() {
    if (IsTrue(self[lifeSpan])) {
        self[lifeSpan] -= 1;
        if (Eq(self[lifeSpan], 0)) Call(enemy_Damage, undefined, undefined, undefined, undefined, undefined, undefined);
    }
    if (Lt(self[upwardPush], self[upwardPushThreshold])) {
        self[y] -= self[upwardPushIncrement];
        self[upwardPush] += self[upwardPushIncrement];
    }
    if (IsTrue(self[trailTimer])) {
        self[trailTimer] -= 1;
        if (Not(self[trailTimer])) {
            self[trailTimer] = kRiseTrail;
            Val o = IRandomRange(-7, 7);
            Val r = IRandomRange(-1, 1);
            if (Eq(r, 0)) r = 1;
            Val s = self[shoot_Speed] * (r * 0.1 + 0.5);
            Val trail = Call(effect, Obj(a::oEffect), Spr(a::kSpriteRiserTrail), self[x] - s, self[y], self[depth] + o * r);
            for (auto each : With(trail)) {
                self[y] += o;
                self[image_xscale] = other[object_Direction];
                if (Eq(other[shoot_Direction], 1)) {
                    self[speed_H] = s;
                    self[speed_V] = Sign(o) * -0.1;
                } else {
                    self[speed_H] = Sign(o) * -0.1;
                    self[speed_V] = s;
                }
            }
        }
    }
}

// On the first beat of two, the boss rooms' loopers keep their loops; on the
// second, outside boss rooms, spawned enemies refresh their sounds and the
// others stop theirs.
void EnemyBatcherEndStep::LoopingSounds() {
    if (Eq(wave2, 1)) {
        if (Not(bossRoom)) return;
        for (int32_t object : kBossLoopers) {
            for (auto each : With(Obj(object))) {
                self[isInView] = 1;
                Do(applySFX, 1);
            }
        }
        for (auto each : With(Obj(a::kBossLocked))) {
            self[isInView] = 1;
            self[soundLoops] = 1;
            Do(applySFX);
        }
        for (auto each : With(Obj(a::kDamagingShooterA))) {
            self[isInView] = 1;
            Do(applySFX, 1);
        }
    } else if (Eq(wave2, 2)) {
        if (IsTrue(bossRoom)) return;
        for (auto enemy : With(Obj(a::pEnemy_1_Collision))) {
            if (IsTrue(self[isSpawned])) {
                Do(applySFX, 0);
            } else {
                Call(sfxAction_Stop);
            }
        }
    }
}
