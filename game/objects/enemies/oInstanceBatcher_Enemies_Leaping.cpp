// The enemy batcher's passes over the families that stand and leap (the
// attack jumpers and the jumpers) and over the families whose motion lives
// in the enemy controller (droppers, hoverers by movement pattern, mimics).
#include "game/objects/enemies/oInstanceBatcher_Enemies.h"

#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The hang before the attack leap, and the take-off frames before it.
constexpr int kAttackHang = 15;
// The two counts overlap. A hop sets this count to 8 and the hang to 15. On the eighth later visit
// the take-off ends and the hang drops to 14, so an enemy that stays airborne leaps 22 visits
// after its hop.
constexpr int kTakeOffFrames = 8;
// A jumper arms its wind-up this many frames before its interval ends.
constexpr int kWindUpArm = 10;
// After reversing before a leap a jumper holds still this long.
constexpr int kReverseHold = 6;

}  // namespace

// Stand while the interval runs, hop and take off, hang while attacking,
// then leap.
void EnemyBatcherEndStep::AttackJumpers() {
    // An enemy that fails either controller call is skipped whole for this frame: no timer,
    // gravity, collision or sprite step runs for it. The second call is not made when the first
    // answers false.
    for (auto enemy : With(Obj(a::pEnemy_3_AttackJump))) {
        if (!Control() || !Control(3)) continue;
        Do(applyWaitUntilInView, self[onGround]);
        Gravity();
        Do(applyDeflect);
        Do(applyTurning);
        Do(applySpeedH);
        Do(lockMovement);
        // Stays false when action 9 is refused; the collision, speed and sprite steps after the
        // block still run then.
        bool collide = false;
        if (Control(9)) {
            if (IsTrue(self[onGround]) && Not(self[pause_Action2])) {
                collide = false;
                // The interval counts down only here, on the ground and outside a hang, so time
                // spent in the air never shortens the next wait.
                if (Not(self[waitUntilInView])) self[pause_Action] -= 1;
            } else {
                collide = Not(self[isTurning]);
            }
            // The ground flag is cleared on each take-off visit, after the standing test above has
            // read it. The hang below needs it cleared, since it counts only off the ground.
            if (IsTrue(self[isTakeOff])) {
                self[isTakeOff] -= 1;
                self[onGround] = 0;
                if (Not(self[isTakeOff])) {
                    self[isAttacking] = 1;
                    if (Eq(self[baseObject], Obj(a::kAttackJumper))) Call(sfx_Play, Snd(a::kSoundAttackJumpTakeOff), 100, 0, 0.7);
                }
            }
            // Tested after the take-off step, so the count set here is first lowered on the next
            // visit. The interval is refilled at once but rests until the hang has run out.
            if (Not(self[pause_Action])) {
                self[pause_Action] = self[pause_Action_Window];
                self[pause_Action2] = kAttackHang;
                self[speed_V] = -1;
                self[isTakeOff] = kTakeOffFrames;
                if (IsTrue(self[onLanding_Invert_H])) self[speed_H] = -self[speed_H];
            }
            // Waiting for isAttacking keeps the hang at its full count during take-off.
            if (IsTrue(self[pause_Action2]) && IsTrue(self[isAttacking]) && Not(self[onGround])) {
                self[pause_Action2] -= 1;
                if (Not(self[pause_Action2])) {
                    self[isAttacking] = 0;
                    // Replaces the vertical speed outright, so whatever gravity built up during
                    // the hang does not weaken the leap.
                    self[speed_V] = self[power_Jump];
                    if (Eq(self[baseObject], Obj(a::kAttackJumper))) Call(sfx_Play, Snd(a::kSoundAttackJumpLeap), 100, 0);
                }
            }
        }
        Do(applyCollisionH, collide);
        Do(applyCollisionV);
        Do(applySpeedV);
        Do(applySprite);
    }
}

// Stand while the interval runs, wind up, jump; a tethered one hangs, a
// stranded swimmer is hurt out of water.
void EnemyBatcherEndStep::Jumpers() {
    for (auto enemy : With(Obj(a::pEnemy_3_Jumping))) {
        if (!Control() || !Control(3)) continue;
        Val base = self[baseObject];
        // A tethered enemy of this kind passes the same true value to the view wait as one
        // standing on the ground.
        bool tetheredStacker = Eq(base, Obj(a::kStackingJumper)) && IsTrue(self[isTethered]);
        Do(applyWaitUntilInView, IsTrue(self[onGround]) || tetheredStacker);
        // While the tether count runs, gravity, deflection, turning and horizontal speed are
        // skipped, but the jump timers and the collision steps below go on.
        if (IsTrue(self[isTethered])) {
            self[isTethered] -= 1;
        } else {
            Gravity();
            Do(applyDeflect);
            Do(applyTurning);
            Do(applySpeedH);
            Do(lockMovement);
        }
        bool collide = false;
        double fallLimit = Eq(base, Obj(a::kStillSpriteEnemy)) ? 2.65 : 4;
        if (Control(9)) {
            collide = Not(self[onGround]) && Not(self[waitUntilInView]) && Not(self[isTurning]);
            if (Not(self[isTurning])) {
                // This hold freezes everything in the other branch: interval, wind-up and jump all
                // wait for it.
                if (IsTrue(self[pause_Action2])) {
                    self[pause_Action2] -= 1;
                } else {
                    // With turning and the view wait ruled out, a false collide can only mean the
                    // enemy is on the ground, so the interval does not run in the air.
                    if (Not(self[waitUntilInView]) && !collide) self[pause_Action] -= 1;
                    if (Eq(base, Obj(a::kChosenJumperA)) && IsTrue(self[onGround]) &&
                        Not(Call(fn::place_meeting, self[x], self[y], Obj(a::oWater)))) {
                        Call(enemy_Damage);
                    }
                    // The exact match arms the wind-up once as the count passes 10. If the speed
                    // is reversed here, the hold keeps a grounded jumper at 10 for six visits
                    // before it reaches 9.
                    if (IsTrue(self[pause_Action]) && Eq(self[pause_Action], kWindUpArm)) {
                        if (IsTrue(self[onLanding_Invert_H])) {
                            self[speed_H] = -self[speed_H];
                            self[pause_Action2] = kReverseHold;
                        }
                        bool longWindUp = Eq(base, Obj(a::kChosenJumperA)) || Eq(base, Obj(a::kStackerA)) ||
                                          Eq(base, Obj(a::kStackerB)) || Eq(base, Obj(a::kStackerC)) ||
                                          Eq(base, Obj(a::kStackerD));
                        self[pause_Action3] = longWindUp ? 60 : 30;
                    }
                    // The wind-up starts on the same visit the interval reaches zero. The sounds
                    // below are tied to exact counts: with a wind-up of 30, a cue at 15 plays
                    // halfway through.
                    if (Not(self[pause_Action]) && IsTrue(self[pause_Action3])) {
                        self[pause_Action3] -= 1;
                        if (Eq(base, Obj(a::kChosenJumperB)) && Eq(self[pause_Action3], 12)) {
                            Call(sfx_Play, Snd(a::kSoundChargeMinigame), 100, 0);
                        }
                        if (Eq(base, Obj(a::kStackingJumper)) && Eq(self[pause_Action3], 15)) {
                            int32_t sound = Eq(self[regionVariant], 1) ? a::kSoundStackerWindUpA : a::kSoundStackerWindUpB;
                            Call(sfx_Play, Snd(sound), 100, 0);
                        }
                        self[isJumping] = 1;
                    }
                    // Tested again after the wind-up was lowered, so the visit that brings it to
                    // zero also jumps.
                    if (Not(self[pause_Action]) && Not(self[pause_Action3])) {
                        // Stays -1 for kinds without a jump sound, and the call is then skipped.
                        int32_t sound = -1;
                        if (Eq(base, Obj(a::kChosenJumperA))) {
                            sound = a::kSoundSwimJump;
                        } else if (Eq(base, Obj(a::kChosenJumperB))) {
                            sound = a::kLeapSound;
                        } else if (Eq(base, Obj(a::kStackingJumper))) {
                            sound = IsTrue(Call(isOdd, self[regionVariant])) ? a::kSoundStackerJumpA : a::kSoundStackerJumpB;
                        }
                        if (sound >= 0) Call(sfx_Play, Snd(sound), 100, 0);
                        // Later waits start from half the window: a window of 120 restarts at 60.
                        self[pause_Action] = self[pause_Action_Window] * 0.5;
                        self[speed_V] = self[power_Jump] * self[nerf_Speed_V];
                    }
                }
            }
        }
        Do(applyCollisionH, collide);
        Do(applyCollisionV);
        Do(applySpeedV, fallLimit);
        Do(applySprite);
    }
}

// No timers are kept here. The answers to actions 2 and 5 are ignored; only the first call and
// action 3 can end an enemy's visit early.
void EnemyBatcherEndStep::Droppers() {
    for (auto enemy : With(Obj(a::pEnemy_3_Dropping))) {
        if (!Control()) continue;
        // The undefined values hold the places of unused arguments so that the player's x lands in
        // its own; the mimics fill the place just before it with the player's action.
        Control(2, undefined, undefined, undefined, playerX);
        if (!Control(3)) continue;
        Do(applyWaitUntilInView);
        Gravity();
        Control(5);
        Do(applyCollisionH, false);
        Do(applyCollisionV);
        Do(applySpeedV);
        Do(applyTurning);
        Do(applySprite);
    }
}

// Hoverers move by their pattern in the controller; patterns 0 and 3 also
// wobble and turn by their own speed (or facing when their direction is 2).
void EnemyBatcherEndStep::Hoverers() {
    // Unlike the other passes here, this one applies no gravity, horizontal collision or vertical
    // speed step.
    for (auto enemy : With(Obj(a::pEnemy_3_Flying))) {
        if (!Control()) continue;
        Control(2, undefined, undefined, undefined, playerX);
        if (!Control(3)) continue;
        Do(applyWaitUntilInView);
        Control(4);
        Control(6);
        Do(applyDeflect);
        bool turn = Not(self[facesPlayer]);
        if (Eq(self[move_Pattern], 0) || Eq(self[move_Pattern], 3)) {
            Call(hover_Update, self[visualHover]);
            // With a move_Speed of -1 and a facing of 1, the turn is given -1, or 1 when
            // move_Direction is 2.
            Val towards = self[move_Speed];
            if (Eq(self[move_Direction], 2)) towards = self[object_Direction];
            Do(applyTurning, turn, towards);
        } else {
            Do(applyTurning, turn, self[object_Direction]);
        }
        Do(applySpeedH);
        Do(lockMovement);
        Do(applyCollisionV);
        Do(applySprite);
    }
}

// Mimics act only with a player near, copying its attack or jump.
void EnemyBatcherEndStep::Mimics() {
    // Action 1 must pass before the player's action is handed over, so an enemy refused there is
    // never told of it on that frame.
    for (auto enemy : With(Obj(a::pEnemy_3_Mimic))) {
        if (!Control() || !Control(1)) continue;
        Control(2, undefined, undefined, playerAction, playerX);
        if (!Control(3)) continue;
        Do(applyWaitUntilInView);
        Gravity();
        Do(applyDeflect);
        Do(applyTurning);
        Do(applySpeedH);
        Do(lockMovement);
        Do(applyCollisionH, false);
        Do(applyCollisionV);
        Do(applySpeedV);
        Do(applySprite);
    }
}
