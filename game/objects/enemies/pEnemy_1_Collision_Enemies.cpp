// What enemies do to each other when they overlap: which kinds hurt which,
// which push each other away or turn, how a launched knockable slides into a
// row of enemies knocking them out with a rising sound, and how stacking
// jumpers ride on each other's heads. The runner performs the event on both
// enemies of a pair; every rule is written from the side of self.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// isActive of a knockable that has been launched and slides along.
constexpr int kLaunched = 9999;
// Speeds of a launch and of a hop away.
constexpr double kLaunchSpeed = 2.35;
constexpr double kHop = -2.4;

struct EnemyMeet : kwl::Frame {
    Val victim = -1;
    bool award = true;
    Val knock = 0;
    Val dx;
    Val coolDown;
    void Run();
    void Dispatch();
    void BreakingShots();
    void Attacker(bool fromAccessoryJumper);
    void LoopingWalker();
    void Pushers();
    void Stack();
    void Knockable();
    bool FacesOther() {
        bool right = IsTrue(self[object_Direction]);
        return (right && Lt(self[x], other[x])) || (!right && Gt(self[x], other[x]));
    }
    bool Meets() { return Ne(self[object_Direction], other[object_Direction]) || FacesOther(); }
    void Cool() { self[collisionPause2] = coolDown; }
    void Impact() { Call(effect_Impact_Attack, -self[object_Direction] * 20, -3, 0, undefined); }
    bool Is(const Val& base, int32_t object) { return Eq(base, Obj(object)); }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_pEnemy_1_Collision_Collision_pEnemy_1_Collision, EnemyMeet);
void EnemyMeet::Run() {
    if (IsTrue(global[g::room_JustStarted])) return;
    if (IsTrue(global[g::pause_All]) || IsTrue(self[collisionPause2]) || Le(self[hp], 0)) return;
    if (Not(self[isSpawned]) || Not(other[isSpawned])) return;
    dx = self[x] - other[x];
    coolDown = self[collisionPause_Window] * 2;
    Val base = self[baseObject];
    // These kinds are never affected by touching another enemy.
    if (Is(base, a::kHardShellB) || Is(base, a::kHardShellC) || Is(base, a::kNoPacifistA)) return;
    Dispatch();
    if (!IsTrue(victim)) return;
    for (auto hurt : With(victim)) {
        Call(enemy_Damage, undefined, undefined, undefined, knock, undefined, undefined);
        if (award && Not(self[pointsAwarded])) Call(minigame_UpdateScore, 100, 1, undefined, undefined);
    }
}

void EnemyMeet::Dispatch() {
    Val kind = other[baseObject];
    Val base = self[baseObject];
    if (Is(kind, a::kHardShellA) || Is(kind, a::kHopper)) {
        if (Is(base, a::kNoBonusA)) victim = self[id];
    } else if (Is(kind, a::kBreakingShot)) {
        BreakingShots();
    } else if (Is(kind, a::kEnemyHeavy)) {
        if (Is(base, a::kAccessoryJumperB) && Not(self[onGround])) return;
        if (Is(base, a::kTrackReplacement) || Is(base, a::kAccessoryJumperB)) Attacker(false);
    } else if (Is(kind, a::kLoopingWalker)) {
        LoopingWalker();
    } else if (Is(kind, a::kAccessoryJumperA) || Is(kind, a::kAccessoryJumperB)) {
        if (Is(base, a::kEnemyHeavy)) Attacker(true);
    } else if (Is(kind, a::kEnemyNoSplash) || Is(kind, a::kPushedEnemy) || Is(kind, a::kStillEnemy)) {
        Pushers();
    } else if (Is(kind, a::kHardShellB) || Is(kind, a::kHardShellC)) {
        victim = self[id];
        Cool();
    } else if (Is(kind, a::kStackingJumper) || Is(kind, a::kSlowFlyer)) {
        if (Is(base, a::kStackingJumper)) Stack();
    } else if (Is(kind, a::kKnockable)) {
        Knockable();
    }
}

// Breaking shots hurt the kind 187; two shots that meet both break, thrown
// apart along the first one's shot direction, for no points.
void EnemyMeet::BreakingShots() {
    Val base = self[baseObject];
    if (Is(base, a::kNoBonusA)) {
        victim = self[id];
    } else if (Is(base, a::kBreakingShot)) {
        victim = self[id];
        award = false;
        knock = -Sign(self[shoot_Speed]);
        for (auto each : With(other)) Call(enemy_Damage, undefined, undefined, undefined, -knock, undefined, undefined);
    }
}

// The sleeping attacker (other, when it touches a track walker it faces from
// more than 10 px; self, when an accessory jumper touches it) strikes.
void EnemyMeet::Attacker(bool fromAccessoryJumper) {
    if (fromAccessoryJumper) {
        bool strikes = Eq(other[object_index], Obj(a::kAccessoryJumperA)) ||
                       (Eq(other[object_index], Obj(a::kAccessoryJumperB)) && Not(self[onGround]) && Gt(self[speed_V], 0));
        if (!strikes) return;
        for (auto each : With(other)) {
            self[isAttacking] = 60;
            Call(sfx_Play, Snd(a::kSoundScreech), 100, 0);
        }
        victim = self[id];
        return;
    }
    bool facesSelf = (Eq(other[object_Direction], -1) && Gt(other[x] - 10, self[x])) ||
                     (Eq(other[object_Direction], 1) && Lt(other[x] + 10, self[x]));
    if (!IsTrue(other[InProximity]) || !facesSelf) return;
    for (auto each : With(other)) {
        self[isAttacking] = 60;
        Call(sfx_Play, Snd(a::kSoundAttackerAttack), 100, 0);
    }
    victim = self[id];
}

// The looping walker hurts every kind but the pushers and itself; a launched
// knockable passes.
void EnemyMeet::LoopingWalker() {
    Val base = self[baseObject];
    if (Is(base, a::kLoopingWalker) || Is(base, a::kEnemyNoSplash) || Is(base, a::kPushedEnemy) ||
        Is(base, a::kStillEnemy)) {
        return;
    }
    if (!Is(base, a::kKnockable) || Ne(self[isActive], kLaunched)) victim = self[id];
    Cool();
}

// Meeting a pusher: the no-splash kind bounces or turns, the pushed kind
// bounces, a knockable is launched (or reversed when already sliding), the
// rest are hurt.
void EnemyMeet::Pushers() {
    Val base = self[baseObject];
    if (Is(base, a::kEnemyNoSplash)) {
        if (!Meets()) return;
        if (Eq(self[move_Pattern], 5)) {
            Call(sfx_Play, Snd(a::kSoundDeflect), 100, 0, 0.5);
            self[speed_H] = Sign(dx) * Abs(self[speed_H]);
            self[speed_V] = kHop;
        } else {
            self[isTurning] = self[isTurning_Window] * self[canTurn];
        }
        Cool();
    } else if (Is(base, a::kPushedEnemy)) {
        if (!Meets()) return;
        Call(sfx_Play, Snd(a::kSoundDeathStillEnemy), 100, 0, 0.5);
        Cool();
        self[speed_H] = Sign(dx) * Abs(self[speed_H]);
        self[speed_V] = IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::oWater))) ? -1.2 : kHop;
        if (Lt(Abs(self[speed_H]), 1)) self[speed_H] = Sign(self[speed_H]);
    } else if (Is(base, a::kKnockable)) {
        if (IsTrue(self[isActive])) {
            if (Eq(self[isActive], kLaunched)) {
                Val facing = self[object_Direction];
                self[speed_H] = Abs(self[speed_H]) * -facing;
                Call(set_Direction, -facing, -facing);
            } else {
                self[move_Speed] = Sign(dx) * kLaunchSpeed;
                Call(set_Direction, Sign(self[move_Speed]), undefined);
                self[move_Speed] = Abs(self[move_Speed]);
                self[isActive] = kLaunched;
            }
            self[speed_V] = kHop;
            Call(sfx_Play, Snd(a::kSoundKnocked), 100, 0, 0.75);
            Impact();
        } else {
            victim = self[id];
        }
        Cool();
    } else {
        victim = self[id];
        Cool();
    }
}

// A stacking jumper on top of another rides along with it, or jumps off
// when its carrier falls through the air.
void EnemyMeet::Stack() {
    Val rise = -other[speed_V];
    Val hop = other[image_index] * other[isJumping];
    if (Gt(hop, other[image_number] - 3)) hop = 0;
    Val lift = hop * 2;
    bool onTop = Lt(self[bbox_top], other[bbox_top]) && Gt(self[bbox_bottom] + lift, other[bbox_top] - rise);
    if (!onTop) return;
    self[onGround] = 1;
    if (Not(self[isTethered])) Call(squish_Set, 1.2, 0.6);
    self[isTethered] = 4;
    if (Le(other[speed_V], 0) || IsTrue(other[onGround])) {
        self[y] = other[roundY] - self[object_Height] - rise + 2 + lift;
        Val goal = other[x] - self[object_Direction] + Sign(hop * self[object_Direction]);
        Val half = (self[x] - goal) * 0.5;
        if (Gt(Abs(half), 1)) {
            self[x] = self[x] - half;
        } else {
            self[x] = goal;
        }
        self[roundY] = self[y];
        self[speed_V] = 0;
        self[pause_Action] = 0;
        self[pause_Action2] = 2;
        self[pause_Action3] = 2;
        Call(set_Direction, other[object_Direction], other[object_Direction]);
        self[depth] = other[depth] + 1;
        return;
    }
    self[depth] = global[g::layer_Enemies];
    if (IsTrue(self[pause_Action3]) && Le(self[pause_Action3], 2)) {
        self[pause_Action2] = 0;
        self[pause_Action3] = 0;
        self[isJumping] = 1;
        Val object = self[object_index];
        if (Eq(object, Obj(a::kStackerD))) {
            self[sprite_index] = Spr(a::kSpriteStackerDJump);
        } else if (Eq(object, Obj(a::kStackerC))) {
            self[sprite_index] = Spr(a::kSpriteStackerCJump);
        } else if (Eq(object, Obj(a::kStackerA))) {
            self[sprite_index] = Spr(a::kSpriteStackerAJump);
        } else if (Eq(object, Obj(a::kStackerB))) {
            self[sprite_index] = Spr(a::kSpriteStackerBJump);
        }
        self[image_index] = self[image_number] - 4;
    }
}

// A launched knockable: the no-splash kind turns or hops, the pushed kind
// bounces, two knockables bounce apart (or the sliding one hurts a still
// one), and everything else is knocked out with a rising sound.
void EnemyMeet::Knockable() {
    Val base = self[baseObject];
    bool launched = Eq(other[isActive], kLaunched);
    if (Is(base, a::kEnemyNoSplash)) {
        if (!launched) return;
        if (FacesOther()) {
            if (IsTrue(self[onGround])) self[isTurning] = self[isTurning_Window] * self[canTurn];
        } else {
            self[speed_V] = kHop;
        }
        Cool();
    } else if (Is(base, a::kPushedEnemy)) {
        if (!launched) return;
        self[speed_H] = Sign(dx) * Abs(self[speed_H]);
        self[speed_V] = kHop;
        Cool();
    } else if (Is(base, a::kKnockable)) {
        if (Ne(self[isActive], kLaunched)) return;
        if (IsTrue(other[isActive])) {
            Val away = self[move_Speed] * -Sign(dx);
            for (auto each : With(other)) {
                self[isActive] = kLaunched;
                self[move_Speed] = away;
                Val s = Sign(self[move_Speed]);
                Call(set_Direction, s, s);
                self[speed_H] = Abs(self[speed_H]) * s;
                self[move_Speed] = Abs(self[move_Speed]);
            }
            self[move_Speed] = self[move_Speed] * Sign(dx);
            Val s = Sign(self[move_Speed]);
            Call(set_Direction, s, s);
            self[speed_H] = Abs(self[speed_H]) * s;
            self[move_Speed] = Abs(self[move_Speed]);
            self[speed_V] = kHop;
            other[speed_V] = kHop;
            Call(sfx_Play, Snd(a::kSoundKnocked), 100, 0, 0.75);
            Impact();
        } else {
            victim = other[id];
        }
        Cool();
        other[collisionPause2] = coolDown;
    } else {
        if (launched) {
            for (auto each : With(other)) {
                self[bowlCount] = Clamp(self[bowlCount] + 1, 0, 8);
                Call(effect_Impact_Attack, undefined, undefined, 0, undefined);
                Call(sfx_Play, Snd(a::kSoundDeathKnockable), 100, 0, undefined, undefined, undefined, undefined, undefined,
                     self[bowlCount] / 8 + 1);
            }
            victim = self[id];
        }
        Cool();
    }
}
