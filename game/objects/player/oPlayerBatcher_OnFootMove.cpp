// The player batcher's on-foot movement: the frame of a player on foot whom
// the pause gate lets through. It sets the frame's speed and jump factors and
// the gravity from the state, settles what touching or leaving the ground
// ends and re-arms, runs the attack's timing and the duck's charged spin,
// turns the horizontal input into the walking direction, hands over to the
// speed model and the dispatch, and last chooses the pose.
//
// The attack timing sits in the middle of the ground-contact bookkeeping: the
// landing resets and the wall cling run before it, the sticky floor and the
// grounded and airborne windows after it.
#include "game/objects/player/oPlayerBatcher.h"

#include <initializer_list>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

// Objects by role.
using game::assets::oEffect;
using game::assets::oGrabba;
using game::assets::oSticky_H;
using game::assets::oStage;
using game::assets::kMovingPlatforms;

// Sprites and sounds of the charged spin and the breath cloud.
using game::assets::kSplashSprite;
using game::assets::kSpriteBreathCloud;
using game::assets::kSoundChargeOnFoot;
using game::assets::kDiveSound;

// Counters run down to 0 and never past the top of their range.
constexpr double kCountMax = 9999;

// The charge that marks a spin started from a full hold of the button.
constexpr double kFullCharge = 9999;

// The frames that qualify for breathing before the first cloud.
constexpr double kBreathInterval = 180;

}  // namespace

void PlayerBatcherStep::OnFootMovement() {
    if (Eq(self[baseState], 40)) {
        // The warp towards the partner moves the player on its own.
        Call(player_WarpMovement, undefined);
    } else {
        MovementFactors();
        LandingResets();
        WallCling();
        AttackTiming();
        GroundContact();
        HorizontalInput();
        OnFootSpeedAndDispatch();
    }
    TurnAndPose();
}

// ---- factors, gravity and swimming ----

void PlayerBatcherStep::MovementFactors() {
    // The turtle is slower, except flying out of a cannon.
    speedFactor_H = IsTrue(self[isTurtle]) && Ne(self[baseState], 8) ? 0.925 : 1;
    jumpFactor = 1;
    forcedMove = 0;
    sign_AccelMove = Sign(self[accel_Move]);
    abs_AccelDeflect = Abs(self[accel_Deflect]);
    sign_SpeedH = Sign(self[speed_H]);
    sign_SpeedV = Sign(self[speed_V]);
    bucketActive = global[g::activeBucket];
    Val roomGravity = global[g::gravity];
    self[gravity_Strength] = IsTrue(self[isCeilingDrop]) ? Val(roomGravity * 0.95) : roomGravity;
    if (Lt(self[buffer_PebbleTime], self[buffer_PebbleTime_Window])) self[buffer_PebbleTime] += 1;

    Val st = self[state];
    if (Eq(st, 3)) {
        // A spin from a full charge falls at the room's plain gravity.
        if (Eq(self[hold_Attack_Charge], kFullCharge)) self[gravity_Strength] = roomGravity;
    } else if (Eq(st, 9)) {
        self[gravity_Strength] *= 0.95;
    } else if (Eq(st, 11)) {
        speedFactor_H -= IsTrue(self[isTurtle]) ? 0.35 : 0.3;
    } else if (Eq(st, 17)) {
        DropDashCountdown();
    }

    Val base = self[baseState];
    if (Eq(base, 10)) {
        self[move_Direction_V] = move_V;
    } else if (Eq(base, 21)) {
        self[gravity_Strength] *= 20;
        self[buffer_PebbleTime] = self[buffer_PebbleTime_Window];
    } else if (Eq(base, 26)) {
        // Carrying the partner is slower and jumps lower; the turtle loses less.
        speedFactor_H -= 0.15 - 0.1 * self[isTurtle];
        jumpFactor -= 0.1 - 0.05 * self[isTurtle];
    } else if (Eq(base, 34)) {
        Swimming();
    }

    abs_AccelAttack = Abs(self[accel_Attack]);
    // Falling at full attack speed floats a little.
    if (Gt(self[speed_V], 0) && Gt(abs_AccelAttack, self[accel_Attack_Max] * 2.5)) self[gravity_Strength] *= 0.66;
    Call(outOfBounds, other[g_Room_WrapH], undefined);
    if (Not(self[substate_STICKY_FLOOR])) {
        if (IsTrue(global[g::option_Gameplay_Particles])) {
            Call(particles_StarSpeed, allow_SpeedParticles, abs_AccelAttack, undefined, undefined, undefined);
            Call(particles_Glide);
        } else {
            Call(particles_StarSpeed, allow_SpeedParticles, abs_AccelAttack, undefined, undefined, 1);
        }
    }
}

// A running drop-dash keeps the player in the air and slows by 1/18 of a
// pixel per frame; when its frames are spent its speed becomes the walk and
// run and the dash ends in an attack.
void PlayerBatcherStep::DropDashCountdown() {
    if (Eq(self[state_DROPDASH_REMAINING], 0)) return;
    self[onGround] = 0;
    self[state_DROPDASH_REMAINING] -= 1;
    if (Gt(self[state_DROPDASH_REMAINING], 0)) {
        Val dash = self[accel_DropDash];
        if (Gt(Abs(dash), 0.1)) self[accel_DropDash] = dash - Sign(dash) / Val(18);
        if (Le(self[effect_Cooldown], 5)) Call(effect_Dropdash, "Player"_s, 0, undefined, undefined);
        return;
    }
    self[accel_Move] = self[accel_DropDash];
    self[accel_Run] = self[accel_DropDash];
    sign_AccelMove = Sign(self[accel_Move]);
    abs_AccelRun = Abs(self[accel_Run]);
    self[accel_Attack] = self[accel_Attack_Max] * self[object_Direction];
    self[accel_DropDash] = 0;
    Call(set_State_Conditionally, 1, 0, 17);
}

// In the water: slower sideways, a jump as strong as the rise is slow, a
// light gravity that diving and the vertical input scale; no drop-dash,
// climb, glide or attack.
void PlayerBatcherStep::Swimming() {
    speedFactor_H = IsTrue(self[isDuck]) ? Val(0.65 + 0.1 * self[wasGliding]) : Val(0.75);
    Val rise = self[speed_V];
    if (Ge(rise, 1.08)) {
        jumpFactor = 0.35;
    } else if (Gt(rise, 0.54)) {
        jumpFactor = 0.4;
    } else if (Ge(rise, -1)) {
        jumpFactor = 0.5;
    } else {
        jumpFactor = 0.55;
    }
    self[gravity_Strength] = 0.03375;
    if (IsTrue(self[state_SWIM_DIVING])) {
        self[gravity_Strength] *= 14;
    } else {
        self[buffer_PebbleTime] = 0;
    }
    double jump = IsTrue(self[act_Jump]) ? 1 : 0;
    if (IsTrue(self[act_Down])) {
        self[gravity_Strength] *= 3 - 1.5 * jump;
    } else if (IsTrue(self[act_Up])) {
        self[gravity_Strength] *= 0.99 - 0.04 * jump;
        jumpFactor += 0.125;
    } else {
        self[gravity_Strength] *= 1 - 0.05 * jump;
    }
    self[onGround] = 0;
    self[distance_FromGround] = 9999;
    self[buffer_DropDash] = 0;
    Call(reset_DropDash, undefined);
    if (Eq(self[baseState], 26) || Ge(self[speed_V], 0)) Call(reset_Piggyback, undefined, 0, undefined);
    Call(reset_Climb, undefined, undefined);
    self[flag_Glide] = 0;
    self[hold_Attack_Lock] = 1;
}

// ---- landing, take-off and ground contact ----

// Up to three frames after leaving the ground, each frame that counts as
// grounded (standing, or swimming, climbing, pounding, in the bucket, on a
// hook, dashing or spinning) ends glides and cannon flights.
void PlayerBatcherStep::LandingResets() {
    if (Eq(self[check_LANDING], 0)) return;
    Val base = self[baseState];
    Val st = self[state];
    bool grounded = IsTrue(self[onGround]) || Eq(st, 17) || Eq(st, 3);
    for (int wide : {34, 10, 21, 5, 19}) grounded = grounded || Eq(base, wide);
    if (!grounded) return;
    self[flag_Style] = 0;
    self[slipping_Duration] = 0;
    if (Not(self[state_SWIM_DIVING])) Call(reset_Glide, undefined);
    if (Eq(self[baseState], 20)) {
        Call(set_State, 0);
        self[hold_Glide_Lock] = 1;
    }
    if (Ne(self[wasGliding], 0) && Ne(self[baseState], 34)) self[wasGliding] = 0;
    self[cannon_Inertia_H] = 0;
    self[cannon_TrailTimer] = 0;
    self[substate_CANNON_GROUNDLOCK] = 0;
    Call(reset_Fired);
    sign_AccelMove = Sign(self[accel_Move]);
    self[check_LANDING] -= 1;
}

// Clinging to a wall: no dash, glide or partner on the back; the player
// slides down at 0.3 pixels per frame pressed towards the side it faces.
void PlayerBatcherStep::WallCling() {
    if (Ne(self[baseState], 33)) return;
    Call(reset_DropDash, undefined);
    Call(reset_Glide, undefined);
    Call(reset_Piggyback, undefined, 0, 2);
    if (Ge(self[speed_V], 0.3)) {
        self[speed_H] = 0;
        self[speed_V] = 0.3;
        Call(reset_Walk);
        self[accel_Move] = self[object_Direction];
    }
}

void PlayerBatcherStep::GroundContact() {
    bool sticky = IsTrue(self[onGround]) &&
                  IsTrue(Call(fn::place_meeting, self[x], self[y] + self[direction_V], Obj(oSticky_H)));
    self[substate_STICKY_FLOOR] = sticky ? 1 : 0;
    if (IsTrue(self[onGround])) {
        Grounded();
    } else {
        Airborne();
    }
}

void PlayerBatcherStep::Grounded() {
    if (Not(self[substate_STICKY_FLOOR]) && Not(self[direction_V])) {
        // Upside down on an ordinary floor: back to normal gravity, moved
        // down to where the upright player stands.
        self[direction_V] = 1;
        self[y] += 25 + 3 * self[isDuck];
    }
    for (auto manager : With(Obj(oStage))) self[minigame_Multiplier] = 0;
    Call(set_LastGroundY, undefined, undefined, undefined);
    for (kwl::Var* counter : {&buffer_DropDash, &substate_GROUNDPOUND_LANDING}) {
        self[*counter] = Clamp(self[*counter] - 1, 0, kCountMax);
    }
    if (IsTrue(self[substate_STICKY_FLOOR])) {
        self[accel_Run] = 0;
        speedFactor_H -= 0.3 + 0.1 * self[isDuck];
    }
    FreeRoamHandBack();
    if (Ne(self[check_ONGROUND], 0)) OnGroundWindow();
}

// In free roam, a player standing level with its partner hands control back
// to it when the partner stands on something too.
void PlayerBatcherStep::FreeRoamHandBack() {
    if (Not(self[isMultiplayer_FreeRoam]) || IsTrue(inCutscene) || Not(self[hasCompanion])) return;
    if (Eq(self[baseState], 26) || Ne(self[substate_THROW_PLAYER], 0)) return;
    // Seated in a cannon, the player keeps the control until the shot: the
    // cannon took it from the partner so that one player aims and fires.
    // Handed back here, the partner would jump in its seat (the trade makes
    // it jump), the cannon would take that for a fresh entry, lock its shot
    // again and take the control back, every frame, and the pair would stay
    // in it for good. They trade back once they land after the flight.
    if (Eq(self[baseState], 7)) return;
    Val partner = self[otherPlayer];
    // A partner that is gone (its player left in the middle of a frame) has
    // no control to hand back: reading it would end the game with a report.
    if (Not(Call(fn::instance_exists, partner)) || IsTrue(Of(partner)[hasControl])) return;
    if (Not(Lt(Abs(Of(partner)[y] - self[y]), 20))) return;
    bool standing = false;
    for (auto each : With(partner)) {
        Val below = 5 * self[direction_V];
        standing = Ne(Call(collision_Lister, undefined, undefined, below, 0, 1, 3, 4, 5, 6, 7, undefined, undefined,
                           undefined, undefined, undefined),
                      -1) ||
                   IsTrue(Call(fn::place_meeting, self[x], self[y] + below, Obj(kMovingPlatforms)));
    }
    if (standing) Call(tradeControl, 1, undefined, undefined);
}

// The first three grounded frames: landings end the air states, and the
// coyote time and the take-off window are re-armed.
void PlayerBatcherStep::OnGroundWindow() {
    self[isTrapdoor] = Clamp(self[isTrapdoor], 0, 5);
    Val st = self[state];
    if (Eq(st, 2)) {
        Call(reset_DropDash, undefined);
        Call(clear_AerialAttack);
    } else if (Eq(st, 27) || Eq(st, 28) || Eq(st, 30) || Eq(st, 31)) {
        Call(reset_DropDash, undefined);
        Call(set_State, 26);
    }
    Val base = self[baseState];
    if (Eq(base, 0)) {
        if (IsTrue(bucketActive) && Not(inBucket)) global[g::activeBucket] = 2;
        // The guard a grabber's let-go sets against its catch ends on the
        // ground only once the lander is out of every grabber: let go at the
        // floor with a short hop, the walker lands still inside the grabber,
        // which caught it again at once on each let-go and never let it pass.
        if (Not(Call(fn::place_meeting, self[x], self[y], Obj(oGrabba)))) self[wasHook] = 0;
        self[substate_CANNON_POUNDLOCK] = 0;
        self[isGusting] = 0;
        self[lock_Direction_H] = 0;
        Call(reset_DropDash, undefined);
        Call(reset_Glide, undefined);
    } else if (Eq(base, 4) || Eq(base, 24) || Eq(base, 18)) {
        Call(reset_DropDash, undefined);
        Call(set_State, 0);
    } else if (Eq(base, 20)) {
        Call(set_State, 0);
    } else if (Eq(base, 19)) {
        self[onGround] = 0;
    } else if (Eq(base, 21)) {
        // A ground pound on a trapdoor goes on through it.
        if (Eq(self[isTrapdoor], 0)) Call(set_State, 0);
    }
    Call(reset_DropDash, self[accel_DropDash]);
    self[flag_Style] = 0;
    self[flag_AttackJump] = 0;
    self[substate_COYOTETIME] = 6;
    self[check_OFFGROUND] = 3;
    self[check_ONGROUND] -= 1;
}

void PlayerBatcherStep::Airborne() {
    // Half a conveyor's speed carries into the air once, as momentum.
    if (Ne(self[baseState], 34) && Ne(self[isConveyor], 0) && Not(onConveyor)) {
        self[accel_Attack] += self[isConveyor] * 0.5;
        self[isConveyor] = 0;
    }
    self[drawSlopeOffset_Y] *= 0.99;
    if (Not(self[direction_V]) && Le(self[speed_V], self[gravity_Strength] * -4) &&
        Not(Call(fn::place_meeting, self[x], self[y] - 1, Obj(oSticky_H)))) {
        Call(player_CeilingDrop);
    }
    self[substate_COYOTETIME] = Clamp(self[substate_COYOTETIME] - 1, 0, kCountMax);
    if (Ne(self[check_OFFGROUND], 0)) {
        // The first three airborne frames: a partner call ends, and the
        // landing windows are re-armed.
        Call(set_State_Conditionally, 0, undefined, 6);
        if (Le(self[speed_V], 0)) self[lock_Direction_H] = 0;
        self[check_LANDING] = 3;
        self[check_ONGROUND] = 3;
        self[check_OFFGROUND] -= 1;
    }
    if (Ge(self[speed_V], 1)) self[isCeilingDrop] = Clamp(self[isCeilingDrop] - 1, 0, kCountMax);
}

// ---- attack timing and the charged spin ----

void PlayerBatcherStep::AttackTiming() {
    Val base = self[baseState];
    if (Eq(base, 1)) {
        Val st = self[state];
        if (Ne(st, 3) && Ne(st, 17)) {
            // Only the duck charges the spin.
            if (IsTrue(self[act_Attack]) && IsTrue(self[isDuck]) && Not(self[hold_Attack_Charge_Lock])) {
                self[hold_Attack_Charge] += 1;
            }
            self[buffer_Attack] += 1;
            if (Not(self[substate_STICKY_FLOOR]) &&
                Lt(Abs(self[accel_Attack]), self[accel_Attack_Max])) {
                self[accel_Attack] += 0.15 * self[object_Direction];
            }
            if (IsTrue(self[onGround])) {
                Val window = self[buffer_Attack_Window];
                Val frames = self[buffer_Attack];
                if (Ge(frames, window) || (Lt(self[image_index], 1) && Ge(frames, window * 0.75))) {
                    Call(set_State, 0);
                    self[accel_Move] *= 0.5;
                    self[accel_Run] *= 0.5;
                    self[accel_Attack] *= 0.75;
                    self[wasAttacking] = 10;
                    self[buffer_Attack] = window;
                }
                Call(clear_AerialAttack);
                if (Gt(Abs(self[speed_H]), self[maxSpeed_H] * 0.5) && Eq(self[effect_Cooldown], 0) &&
                    Not(self[substate_STICKY_FLOOR])) {
                    Call(effect_DirectionChange, "Player"_s, 0, undefined, undefined, undefined, undefined);
                }
            } else {
                // Falling fast turns the attack into the aerial one at once;
                // otherwise the count is held at 3 until it passes 5.
                if (Gt(self[speed_V], 3)) {
                    self[buffer_Attack] = 6;
                } else if (Gt(self[buffer_Attack], 3)) {
                    self[buffer_Attack] -= 1;
                }
                if (Gt(self[buffer_Attack], 5)) Call(set_State, 2);
            }
        }
        spinCharge_Threshold = 23 - 9 * self[isHasty];
        if (Gt(self[hold_Attack_Charge], spinCharge_Threshold)) ChargedSpin();
    } else if (Eq(base, 10)) {
        Call(reset_Squish);
        Call(reset_DropDash, undefined);
        self[flag_Glide] = 1;
        self[buffer_DropDash] = 0;
    } else if (Eq(base, 16)) {
        Call(reset_Glide, undefined);
    } else if (Eq(base, 19)) {
        Call(reset_Walk);
        Call(reset_DropDash, undefined);
        self[speed_V] = 0;
        self[onGround] = 1;
    }
    // Letting go of the button clears the charge and unlocks the next one.
    if (Not(self[act_Attack])) {
        self[hold_Attack_Charge] = 0;
        self[hold_Attack_Charge_Lock] = 0;
    }
}

// The spin holds state 3 while the button is held, slowing every speed; letting
// go, or a fresh jump, releases it into a dashing attack.
void PlayerBatcherStep::ChargedSpin() {
    if (Not(Call(fn::audio_is_playing, self[sfx_Action2]))) {
        Call(sfxAction_Stop);
        self[sfx_Action2] = Call(sfx_Play, Snd(kSoundChargeOnFoot), 100, 1, 0.4, self[sfx_Action2], undefined, undefined,
                                 undefined, 1.1);
    }
    self[hold_Attack_Charge] = kFullCharge;
    self[hold_Attack_Charge_Lock] = 1;
    self[isSmearing] = 1;
    Call(set_State, 3);
    static kwl::Var* const speeds[] = {&accel_Move, &accel_Run, &accel_Attack, &accel_DropDash};
    double friction = 0.975;
    if (IsTrue(self[onGround])) {
        if (Not(self[substate_STICKY_FLOOR])) {
            Call(effect_DirectionChange, "Player"_s, 0, undefined, self[object_Direction] * -4, undefined,
                 self[object_Direction]);
        }
        friction = 0.95;
    }
    for (kwl::Var* speed : speeds) self[*speed] *= friction;
    for (kwl::Var* speed : speeds) {
        if (Lt(Abs(self[*speed]), 0.05)) self[*speed] = 0;
    }
    if (Not(self[act_Jump])) Call(reset_Jump, undefined);
    if (IsTrue(self[act_Attack]) && (Not(self[act_Jump]) || IsTrue(self[hold_Jump_Lock]))) return;
    self[sfx_Action] =
        Call(sfx_Play, Snd(kDiveSound), 100, 0, 0.8, self[sfx_Action], undefined, undefined, undefined, undefined);
    Call(reset_Walk);
    self[accel_DropDash] = 0;
    self[speed_H] = 0;
    if (Ne(move_H, 0)) Call(set_Direction, move_H, move_H);
    if (Not(self[substate_STICKY_FLOOR])) {
        Val burst = Call(effect, Obj(oEffect), Spr(kSplashSprite), self[x], self[y] + self[object_Height] * 2,
                         global[g::layer_Player] - 1, undefined, undefined, 0, undefined);
        Of(burst)[image_xscale] = self[object_Direction];
    }
    Call(action_Attack_Success, 0, 1, undefined);
    self[state_ATTACK_SPIN_REMAINING] = 0;
    Call(set_State, 1);
}

// ---- horizontal input ----

void PlayerBatcherStep::HorizontalInput() {
    if (IsTrue(self[isTurtle]) && Ge(self[speed_V], 0)) {
        self[substate_THROW_PLAYER] = 0;
    } else if (Gt(self[substate_THROW_PLAYER], 1) && IsTrue(self[hasCompanion])) {
        self[substate_THROW_PLAYER] -= 1;
    }
    // The chaos rule that keeps the player running.
    if (Eq(allow_Move, 0)) {
        allow_Move = Call(modifier_Check, 55);
        if (IsTrue(allow_Move)) allow_Duck = 0;
    }
    if (IsTrue(allow_Move)) {
        if (IsTrue(Call(player_PushPose, move_H))) {
            if (Eq(move_H, 0)) move_H = self[object_Direction];
        } else {
            move_H = 0;  // pushing against a wall
        }
        self[move_Direction_H] = move_H;
    } else {
        if (IsTrue(groundPoundOnDown) && Ne(self[move_Direction_H], 0) && IsTrue(self[act_GroundPound])) {
            self[hold_GroundPound_Lock] = 0;
        }
        self[move_Direction_H] = 0;
    }
    // Steering against a cannon's momentum brakes it; a small rest is dropped.
    Val inertia = self[cannon_Inertia_H];
    turnAgainstInertia =
        Ne(self[move_Direction_H], 0) && Ne(self[move_Direction_H], Sign(inertia));
    if (Ge(Abs(inertia), 0.5)) {
        if (IsTrue(turnAgainstInertia)) self[cannon_Inertia_H] *= 0.75;
    } else {
        self[cannon_Inertia_H] = 0;
    }
    if (IsTrue(inCutscene)) {
        // The player keeps moving the way it already moves.
        forcedMove = 1;
        Call(lock_Actions, undefined, undefined, undefined);
        self[move_Direction_H] = sign_SpeedH;
    } else if (Eq(bucketActive, 1) && Ne(waterDriftH, 0) && (Not(self[onGround]) || IsTrue(inBucket))) {
        // The current carries a player in the air or in the bucket.
        forcedMove = 1;
        self[move_Direction_H] = sign_SpeedH;
    }
    if (Eq(self[move_Direction_H], 0)) {
        self[hold_Move_Lock] = 0;
    } else {
        self[hold_Move_Lock] += Abs(self[move_Direction_H]);
    }
    for (kwl::Var* counter : {&wasClimbing_H, &wasClimbing_V, &cooldown_ClimbingSwitch}) {
        self[*counter] = Clamp(self[*counter] - 1, 0, kCountMax);
    }
    if (Not(self[force_Piggyback])) {
        self[hold_Move_Lock] = Clamp(self[hold_Move_Lock], 0, 1);
        move_Scaled = self[move_Direction_H] * 0.3;
    }
}

// ---- turning, pose choice and idle poses ----

void PlayerBatcherStep::TurnAndPose() {
    Val direction = self[move_Direction_H];
    if (Ne(direction, self[object_Direction]) &&
        (Ne(direction, 0) || (Eq(self[state], 12) && Ge(self[hold_Move_Lock], 1)))) {
        self[isTurning] = 4;
    }
    Call(player_Pose, inCutscene, inCinematic, abs_AccelRun, inBucket, move_H);
    Val pose = self[object_Sprite];
    if (Ne(self[isTurning], 0)) {
        // The turning variant is the pose right after its base pose.
        self[isTurning] -= 1;
        for (int standing : {13, 50, 51, 71, 72, 75, 93, 94}) {
            if (Eq(pose, standing)) pose = 35;
        }
        if (Eq(pose, 63)) pose = 61;
        self[object_Sprite] = pose + 1;
        self[sprite_Loop] = 0;
        return;
    }
    if (Eq(pose, 90) || Eq(pose, 91)) return;
    if (Eq(pose, 35)) {
        // Two cycles of the stand bring the idle pose.
        if (Ge(self[idleTimer], 2)) self[object_Sprite] = IsTrue(self[substate_STICKY_FLOOR]) ? 91 : 90;
        BreathCloud();
    } else if (Eq(pose, 40)) {
        BreathCloud();
    } else {
        self[idleTimer] = 0;
    }
}

// On ice or in settled snow a fresh stand breathes out a small cloud now and
// then.
void PlayerBatcherStep::BreathCloud() {
    if (Ne(self[idleTimer], 0)) return;
    Val snow = global[g::weather_Snow];
    bool cold = IsTrue(self[onIce]) || (IsTrue(snow) && Not(Call(isFrac, Call(fn::frac, snow))));
    if (!cold) return;
    if (Lt(self[breathTimer], kBreathInterval)) {
        self[breathTimer] += 1;
        return;
    }
    self[breathTimer] = IRandomRange(1, 60);
    Val offset = 3 * self[isTurtle];
    Val facing = self[object_Direction];
    Val cloud = Call(effect, Obj(oEffect), Spr(kSpriteBreathCloud), self[x] + offset * facing, self[y] + offset,
                     self[depth] - 10, undefined, 0.7, undefined, undefined);
    for (auto each : With(cloud)) Call(set_Direction, facing, facing);
}
