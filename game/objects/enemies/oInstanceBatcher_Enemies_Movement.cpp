// The enemy batcher's passes over the walking families (the stalkers with
// gravity, the swoopers that react to nearness, the walkers and hoppers with
// their rules per kind) and over the cannon riders, which a cannon pulls in
// and fires out in a straight line.
#include "game/objects/enemies/oInstanceBatcher_Enemies.h"

#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The in-water state of actors.
constexpr int kStateWater = 34;
// A roller rolling out gets its upward kick when its countdown reaches this.
constexpr int kRollerKick = 30;
// A rider is pulled into its cannon by this many pixels a frame, to this far
// below the cannon's origin.
constexpr int kPullStep = 4;
constexpr int kPullBelow = 5;

}  // namespace

void EnemyBatcherEndStep::Stalkers() {
    for (auto enemy : With(Obj(a::pEnemy_3_Stalking))) {
        if (!Control() || !Control(1) || !Control(3)) continue;
        Do(applyWaitUntilInView);
        bool collide = Not(self[isTurning]);
        Gravity();
        Control(4);
        Do(applyDeflect);
        Do(lockMovement);
        Do(applyCollisionH, collide);
        Do(applyCollisionV);
        Do(applySpeedV);
        Do(applyTurning);
        Do(applySprite);
    }
}

void EnemyBatcherEndStep::CannonRiders() {
    for (auto enemy : With(Obj(a::pEnemy_3_Static))) {
        if (!Control()) continue;
        if (Eq(self[baseObject], Obj(a::oThrillNeckCannon))) CannonRider();
        Do(applySprite);
    }
}

// Flying out, being pulled in, or being fired.
void EnemyBatcherEndStep::CannonRider() {
    if (IsTrue(self[pause_Action2])) {
        if (Ge(self[fire_Distance], self[fire_Distance_Max])) {
            Gravity();
            Do(applySpeedV, 0.81);
        } else {
            if (Ne(self[fire_Direction_V], 0)) {
                self[fire_Distance] += Abs(self[speed_V]);
            } else if (Ne(self[fire_Direction_H], 0)) {
                self[fire_Distance] += Abs(self[speed_H]);
            }
            if (Ge(self[fire_Distance], self[fire_Distance_Max])) self[pause_Action2] = 9999;
        }
        self[x] += self[speed_H];
        self[y] += self[speed_V];
        return;
    }
    if (Not(self[pause_Action])) return;
    for (auto cannon : With(self[state_CANNON_ID])) {
        for (auto rider : With(other)) {
            Val targetX = other[x];
            Val targetY = other[y] + kPullBelow;
            if (Le(Abs(targetX - self[x]), kPullStep)) {
                self[x] = targetX;
            } else {
                self[x] += Sign(targetX - self[x]) * kPullStep;
                Val facing = other[fire_Direction_H];
                if (Ne(facing, 0)) Call(set_Direction, facing, facing);
            }
            if (Le(Abs(targetY - self[y]), kPullStep)) {
                self[y] = targetY;
            } else {
                self[y] += Sign(targetY - self[y]) * kPullStep;
            }
            self[speed_V] = 0;
            self[speed_H] = 0;
        }
    }
    self[pause_Action] -= 1;
    if (IsTrue(self[pause_Action])) return;
    for (auto cannon : With(self[state_CANNON_ID])) {
        bool ownCannon = Eq(self[object_index], Obj(a::pCannon));
        Val front = Spr(ownCannon ? a::kSpriteCannonSmokeFront : a::kSpriteRiderSmokeFront);
        Val back = Spr(ownCannon ? a::kSpriteCannonSmokeBack : a::kSpriteRiderSmokeBack);
        bool fired = false;
        Val scaleY;
        Val angle;
        if (Ne(self[fire_Direction_V], 0)) {
            other[speed_V] = self[fire_Direction_V] * 4;
            other[fire_Distance] = 0;
            other[fire_Distance_Max] = self[fire_Distance];
            other[fire_Direction_V] = self[fire_Direction_V];
            scaleY = -self[fire_Direction_V];
            fired = true;
        } else if (Ne(self[fire_Direction_H], 0)) {
            other[speed_H] = self[fire_Direction_H] * 2.65;
            other[fire_Distance] = 0;
            other[fire_Distance_Max] = self[fire_Distance];
            other[fire_Direction_H] = self[fire_Direction_H];
            angle = self[fire_Direction_H] * -90;
            fired = true;
        }
        if (fired) {
            Val riderDepth = other[depth];
            for (const Val* sprite : {&front, &back}) {
                Val smokeDepth = sprite == &front ? riderDepth + 1 : riderDepth - 1;
                Val smoke = Call(effect, Obj(a::oEffect), *sprite, self[x], self[y] + 1, smokeDepth, undefined, undefined,
                                 undefined, 0);
                if (IsUndefined(angle)) {
                    Of(smoke)[image_yscale] = scaleY;
                } else {
                    Of(smoke)[image_angle] = angle;
                }
            }
        }
        Call(squish_Set, 1.2, 1.2);
        other[pause_Action2] = 1;
        other[state_CANNON_ID] = -4;
        for (auto rider : With(other)) Call(sfx_Play, Snd(a::kSoundShot), 90, 0, 0.4);
    }
}

// The swoopers move only with a player near; the path swooper's collision
// follows its charge, the others' their swoop.
void EnemyBatcherEndStep::Swoopers() {
    for (auto enemy : With(Obj(a::pEnemy_3_Swooping))) {
        if (!Control() || !Control(1) || !Control(3)) continue;
        Do(applyWaitUntilInView);
        bool collide;
        if (Eq(self[baseObject], Obj(a::kPathSwooper))) {
            collide = Control(8) && Gt(self[InProximity], 1) && Ne(self[speed_H], 0);
        } else {
            collide = Control(7) && Gt(self[InProximity], 1);
            Do(applyDeflect);
            Do(applyTurning);
            Do(applySpeedH);
            Do(lockMovement);
            if (Ge(Abs(self[speed_H]), Abs(self[move_Speed]))) {
                self[speed_H] = self[move_Speed] * self[object_Direction];
            }
        }
        Do(applyCollisionH, collide && Not(self[isTurning]));
        Do(applyCollisionV);
        Do(applySprite);
    }
}

// A walker whose walking speed is negative (an alter marker turned it round,
// or sent it the other way) walks against its facing, so every turn it starts
// reaches its half still facing the old way: the first half's reversed speed
// points that way, and the turn's flip there changes nothing. Left so, it
// turns in place for good, a few frames one way and a few the other. When a
// turn reaches its half with the facing unchanged and the speed negative, the
// walker takes the speed's size and faces the other way, so it walks on the
// way the turn began to carry it.
void EnemyBatcherEndStep::TurnAboutOnANegativeSpeed(const Val& facingBefore) {
    if (Ne(self[isTurning], self[isTurning_Window_Half]) || Ne(self[object_Direction], facingBefore)) return;
    if (!Lt(self[move_Speed], 0) || Eq(self[move_Pattern], 5)) return;
    self[move_Speed] = -self[move_Speed];
    Call(set_Direction, -facingBefore, undefined);
}

void EnemyBatcherEndStep::Walkers() {
    for (auto enemy : With(Obj(a::pEnemy_3_Walking))) {
        if (!Control()) continue;
        Control(2, undefined, undefined, undefined, playerX);
        if (!Control(3)) continue;
        Do(applyWaitUntilInView);
        Gravity();
        if (Control(4)) continue;
        Do(applyDeflect);
        Val facing = self[object_Direction];
        Do(applyTurning);
        TurnAboutOnANegativeSpeed(facing);
        Do(applySpeedH);
        Do(lockMovement);
        Val collide = 1;
        if (Control(9)) WalkerRule(collide);
        Do(applyCollisionH, IsTrue(collide) && Not(self[isTurning]));
        Do(applyCollisionV);
        Do(applySpeedV);
        Do(applySprite);
    }
}

// The rules of the hoppers, the psychic walker and the roller.
void EnemyBatcherEndStep::WalkerRule(Val& collide) {
    Val base = self[baseObject];
    if (Eq(base, Obj(a::kTrackReplacement)) || Eq(base, Obj(a::kAccessoryJumperA)) ||
        Eq(base, Obj(a::kAccessoryJumperB))) {
        if (IsTrue(self[pause_Action])) {
            if (IsTrue(self[onGround])) self[pause_Action] -= 1;
            return;
        }
        bool falling = IsTrue(self[onGround]) ? Ge(self[speed_V], hopGravity) : Gt(self[speed_V], g);
        if (Ge(self[frameCount_Spawn], 30) && Lt(self[speed_V], 3) && falling &&
            Not(Call(fn::place_meeting, self[x] + self[object_Direction] * 10, self[y] + 5, Obj(a::pCollision)))) {
            self[pause_Action] = self[pause_Action_Window] * 0.8;
            self[speed_V] = -3.5;
            Call(sfx_Play, Snd(a::kSoundJumpDuck), 100, 0, 0.3);
        }
    } else if (Eq(base, Obj(a::kPsychic))) {
        if (IsTrue(self[isActive])) self[speed_V] = 0;
    } else if (Eq(base, Obj(a::kKnockable))) {
        self[isTurning_Window] = 8;
        self[isTurning_Window_Half] = 4;
        self[ledgePush] = Eq(self[baseState], kStateWater) ? 5 : 7;
        if (Not(self[isActive])) {
            self[dealsDamage] = 1;
            return;
        }
        // The kick out of the stun comes once, on the visit whose countdown
        // reaches it: applied again on every visit after it, while the
        // rising roller's count holds still, it would lift the roller out
        // of the room for good.
        bool counted = false;
        if (Lt(self[isActive], 9999)) {
            if (Gt(self[speed_V], 0.3) || IsTrue(self[onGround])) {
                self[isActive] -= 1;
                counted = true;
            }
            collide = 0;
            self[dealsDamage] = 0;
            self[bowlCount] = -1;
        } else {
            collide = 1;
            self[dealsDamage] = 1;
            self[isTurning_Window] = 2;
            self[isTurning_Window_Half] = 1;
            self[ledgeChecks] = 0;
        }
        if (counted && Eq(self[isActive], kRollerKick)) {
            self[speed_V] = Eq(self[baseState], kStateWater) ? -0.7 : -0.7 * 3;
            self[move_Speed] = self[saved_move_Speed];
        }
    }
}
