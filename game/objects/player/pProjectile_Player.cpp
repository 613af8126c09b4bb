// The player projectile parent, pProjectile_Player: everything a player
// character shoots or throws flies, trails, leaves, wakes what it touches,
// hits enemies, crates, walls and attack pillars by the events here; the
// kinds (lob, head, tongue, floater, spout floater) differ by object index.
#include "game/names/Names.h"
#include "game/scripts/EnemyReplace.h"
#include "game/assets/Assets.h"

using game::assets::kPoppingHazardA;
using game::assets::kPoppingHazardB;
using game::assets::kSawTarget0;
using game::assets::kPoppingHazardC;
using game::assets::kPoppingHazardD;
using game::assets::kSawTarget3;

namespace {

using game::assets::kBouncingShot;
using game::assets::kOwnedShot;
using game::assets::oHueTongue;
using game::assets::kFallingShot;
using game::assets::kTagTeamSpout;

using game::assets::pCollision_Solid;  // stops and pops a floater
using game::assets::kEnemy;  // with its descendants, what a projectile damages
using game::assets::kPushedEnemy;  // cannot die; pushed by hits
using game::assets::kStillEnemy;  // cannot die; a still one becomes a pushed one
using game::assets::kWakes;  // wakes when a projectile touches it
using game::assets::oWaterSpout;
using game::assets::oEffect;
const int32_t kPoppingHazards[] = {kPoppingHazardA, kPoppingHazardB, kSawTarget0, kPoppingHazardC, kPoppingHazardD,
                                   kSawTarget3};

using game::assets::kSpriteProjectilePuff;
using game::assets::kPopSprite;
using game::assets::kWokenMask;
using game::assets::kPopSound;
using game::assets::kSpoutSound;

// Steps between two trail puffs of a floater.
constexpr int32_t kTrailSteps = 8;
// How far outside the room a projectile may fly before it is removed.
constexpr int32_t kRoomMargin = 20;
// A floater's vertical drift: its change per step and its limit.
constexpr double kDrift = 0.05;
constexpr double kDriftMax = 1.325;
// The lob's share of gravity and its fall limits (lower in base state 34).
constexpr double kLobGravity = 0.35;
constexpr double kLobFall = 4;
constexpr double kLobFallSlow = 2;
constexpr int32_t kSlowFallState = 34;
// The minimum push of a hit enemy that cannot die, and its share of the
// enemy's own speed.
constexpr double kPushShare = 0.8;
// A touch counts only this far into a crate or pillar from above, and this
// far inside a pillar's sides.
constexpr int32_t kTopMargin = 5;
constexpr int32_t kSideMargin = 10;
constexpr int32_t kPillarPause = 60;
// Strength of a hit on a crate or a wall.
constexpr double kCrateStrength = 0.66;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

}  // namespace

struct ProjectileStep : kwl::Frame {
    int32_t kind = 0;  // the projectile's object index

    void Run();
    void Lob();
    void Floater();
    void Trail();
    void Leave();
    void Wake();
    void Hit();
    // With the enemy as self and the projectile as other: false when the
    // head refuses an enemy it cannot harm, and then no hit reaction runs.
    bool Damage();
};

KWL_EVENT(kwl_Object_pProjectile_Player_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[isInView] = 1;
    self[collisionPause] = 0;
    self[hide] = 0;
    self[direction_H] = 0;
    self[direction_V] = 0;
    self[trailTimer] = kTrailSteps;
    self[dealsDamage] = 1;
    self[tracker] = -4;
    self[dontDestroy] = 0;
    Call(emitter_Create);
    self[pEmitter] = 1;
}

KWL_EVENT_FRAME(kwl_Object_pProjectile_Player_Step_0, ProjectileStep);

void ProjectileStep::Run() {
    if (IsTrue(global[g::pause_All])) return;
    kind = ToInt(self[object_index]);
    Call(emitter_Position);
    if (kind == kBouncingShot) {
        Lob();
    } else if (kind == kOwnedShot) {
    } else if (kind == kTagTeamSpout || kind == kFallingShot) {
        if (kind == kTagTeamSpout && Lt(self[image_index], 4)) self[image_speed] = Call(imageSpeed_Scale, 2);
        Floater();
    } else {
        Call(set_Direction, Sign(self[speed_H]));
    }
    self[x] += self[speed_H];
    self[y] += self[speed_V];
    Leave();
    Wake();
    if (IsTrue(self[dealsDamage])) Hit();
}

// The lob falls by a share of gravity and moves by its speed here as well as
// in the common move: twice per step.
void ProjectileStep::Lob() {
    Call(set_Direction, Sign(self[speed_H]));
    self[speed_V] += global[g::gravity] * kLobGravity;
    Call(collision_Actor, undefined, undefined, undefined, true);
    if (Eq(self[baseState], kSlowFallState)) {
        if (Ge(self[speed_V], kLobFallSlow)) self[speed_V] = kLobFallSlow;
    } else if (Ge(self[speed_V], kLobFall)) {
        self[speed_V] = kLobFall;
    }
    self[x] += self[speed_H];
    self[y] += self[speed_V];
    if (IsTrue(self[collisionPause])) {
        self[image_speed] = Call(imageSpeed_Scale, 1.5);
        self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 125);
    }
    Call(set_Direction, 1, 1);
}

void ProjectileStep::Floater() {
    Call(set_Direction, Sign(self[speed_H]));
    if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(pCollision_Solid)))) {
        if (Not(Call(fn::place_meeting, self[x], self[y] - self[speed_V], Obj(pCollision_Solid)))) {
            self[y] -= self[speed_V];
            self[speed_V] = 0;
        } else {
            if (kind == kTagTeamSpout) {
                for (auto thrower : With(self[tracker])) {
                    if (IsTrue(self[wasGliding])) self[wasGliding] = 6;
                }
            }
            Call(object_Destroy);
        }
    } else {
        self[speed_V] = Clamp(self[speed_V] + self[direction_V] * kDrift, -kDriftMax, kDriftMax);
    }
    Trail();
}

void ProjectileStep::Trail() {
    if (Not(self[trailTimer])) return;
    self[trailTimer] -= 1;
    if (IsTrue(self[trailTimer])) return;
    self[trailTimer] = kTrailSteps;
    Val a = IRandomRange(-7, 7);
    Val b = IRandomRange(-1, 1);
    if (Eq(b, 0)) b = 1;
    Val h = self[speed_H] * (0.75 + b * 0.1);
    Val lower = kind == kTagTeamSpout ? 8 : 0;
    Val puff = Call(effect, Obj(oEffect), Spr(kSpriteProjectilePuff), self[x] - h, self[y] + lower, self[depth] + a * b);
    for (auto each : With(puff)) {
        self[y] += a;
        self[image_xscale] = other[object_Direction];
        self[speed_H] = h;
        self[speed_V] = Sign(a) * -0.1;
    }
}

void ProjectileStep::Leave() {
    if (IsTrue(self[dontDestroy])) return;
    bool outside = Not(self[isInView]) || Lt(self[x], -kRoomMargin) ||
                   Gt(self[x], self[room_width] + kRoomMargin) || Lt(self[y], -kRoomMargin) ||
                   Gt(self[y], self[room_height] + kRoomMargin);
    if (!outside) return;
    self[isInView] = 0;
    Call(object_Destroy);
}

// Every instance of the waking object that the projectile touches wakes,
// and the projectile reacts as to a hit without an impact pause.
void ProjectileStep::Wake() {
    for (auto sleeper : With(Obj(kWakes))) {
        if (Not(Call(fn::place_meeting, self[x], self[y], other[id]))) continue;
        self[mask_index] = Spr(kWokenMask);
        self[isActive] = 1;
        self[depth] = global[g::layer_Player] - 50;
        for (auto projectile : With(other)) Call(collision_Projectile_Player, 0, undefined, undefined, 1);
    }
}

void ProjectileStep::Hit() {
    if (IsTrue(self[collisionPause])) {
        if (kind == kBouncingShot) return;
        self[collisionPause] -= 1;
        if (kind == kFallingShot) Call(object_Destroy);
        return;
    }
    for (auto enemy : With(Obj(kEnemy))) {
        if (Not(self[isSpawned]) || IsTrue(self[regenerating])) continue;
        if (Not(Call(fn::place_meeting, self[x], self[y], other[id]))) continue;
        if (!Damage()) return;
        for (auto projectile : With(other)) Call(collision_Projectile_Player);
        return;
    }
}

bool ProjectileStep::Damage() {
    Val direction = Sign(other[speed_H]);
    if (IsTrue(self[canDie])) {
        // An enemy's own shot is never damaged by a player projectile (nor
        // taken off the room's enemy count), but the hit reaction still runs:
        // this comes before the head's refusal below.
        if (IsTrue(self[isProjectile])) return true;
        if (kind == kOwnedShot && (Not(self[canBeAttacked_Front]) || Not(self[canBeAttacked_Back]))) return false;
        Call(enemy_Damage, undefined, undefined, undefined, direction, undefined, undefined);
        return true;
    }
    const int32_t enemyKind = ToInt(self[object_index]);
    if (enemyKind == kPushedEnemy) {
        self[speed_H] = direction * Abs(self[saved_move_Speed] * kPushShare);
        if (Lt(Abs(self[speed_H]), 1)) self[speed_H] = Sign(self[speed_H]);
    } else if (enemyKind == kStillEnemy) {
        if (Eq(self[move_Speed], 0)) {
            Val pushed = game::enemy::Replace(*this, kPushedEnemy);
            Of(pushed)[destroyOnDespawn] = 1;
            Call(object_Destroy);
        }
    } else {
        Call(enemy_Damage, undefined, 0, 0, 0, undefined, undefined);
    }
    return true;
}

KWL_EVENT(kwl_Object_pProjectile_Player_Destroy_0) {
    EventInherited();
    const int32_t kind = ToInt(self[object_index]);
    if (kind == kFallingShot) {
        if (Not(self[isInView])) return;
        Call(sfx_Play, Snd(kPopSound), 100, 0);
        Call(effect, Obj(oEffect), Spr(kPopSprite), self[x], self[y], global[g::layer_Water_Front] + 10);
    } else if (kind == kTagTeamSpout) {
        for (auto thrower : With(self[tracker])) self[tracker_WaterSpout] = -4;
        if (Not(self[isInView])) return;
        Call(sfx_Play, Snd(kSpoutSound), 100, 0, 0.6);
        Val n = Call(fn::instance_number, Obj(oWaterSpout));
        Val spout = Call(fn::instance_create_layer, self[x], self[y], "Objects"_s, Obj(oWaterSpout));
        Of(spout)[depth] += 10 - n;
        Of(spout)[tracker] = self[tracker];
        for (auto thrower : With(self[tracker])) self[waterSpouts][0] = spout;
    }
}

namespace {

// Whether a touch hits: never during the projectile's pause; a tongue only
// from above the target's top, a spout floater never.
bool Counts(kwl::Frame& f, int32_t kind) {
    if (IsTrue(f.self[collisionPause])) return false;
    if (kind == oHueTongue) return Gt(f.self[bbox_bottom], f.other[bbox_top] + kTopMargin);
    return kind != kTagTeamSpout;
}

}  // namespace

KWL_EVENT(kwl_Object_pProjectile_Player_Collision_pCrate) {
    if (!Counts(*this, ToInt(self[object_index]))) return;
    Call(collision_Projectile_Player, kCrateStrength);
    Call(collision_Destructible, other[id], 1);
}

KWL_EVENT(kwl_Object_pProjectile_Player_Collision_pBreakableWall) {
    if (IsTrue(self[collisionPause]) || ToInt(self[object_index]) != kOwnedShot) return;
    Call(collision_Projectile_Player, kCrateStrength);
    Call(collision_Destructible, other[id], 1);
}

KWL_EVENT(kwl_Object_pProjectile_Player_Collision_pHazard) {
    if (ToInt(self[object_index]) != kFallingShot) return;
    const int32_t hazard = ToInt(other[object_index]);
    for (int32_t popping : kPoppingHazards) {
        if (hazard == popping) {
            Call(fn::instance_destroy);
            return;
        }
    }
}

KWL_EVENT(kwl_Object_pProjectile_Player_Collision_pPlatform_AttackPillar) {
    for (auto pillar : With(other)) {
        if (IsTrue(global[g::pause_All]) || IsTrue(self[collisionPause])) return;
        if (Le(other[bbox_bottom], self[bbox_top] + kTopMargin)) return;
        if (Le(other[x], self[bbox_left] + kSideMargin) || Ge(other[x], self[bbox_right] - kSideMargin)) return;
        self[collisionPause] = kPillarPause;
        self[collisionSuccess] = other[id];
        if (Not(other[dealsDamage])) return;
        Call(attackPillar_Activate);
        for (auto projectile : With(other)) Call(collision_Projectile_Player);
    }
}
