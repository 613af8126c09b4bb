// The middle of a player's on-foot movement: the horizontal speed model, the
// action and jump dispatch, the vertical motion with the kill plane and the
// partner actions.
//
// The horizontal speed is the sum of five accelerations kept on the player
// (accel_Move walking, accel_Run the run build-up, accel_Attack the speed of
// attacks and wall jumps, accel_Deflect knock-back, accel_DropDash the
// drop-dash), each with its own gain, caps and decay, times the frame's
// factor. While the partner is being forced onto the player's back
// (force_Piggyback) none of the movement runs: the speeds stay as they are
// and the player is not moved; only the partner requests are dispatched.
#include "game/objects/player/oPlayerBatcher.h"

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::kSoundWaterExit;
using game::assets::kSoundCannonLand;
using game::assets::kSoundDuckHop;
using game::assets::kSoundDuckHopOff;
using game::assets::kSoundJumpDuck;
using game::assets::kSoundJumpTurtle;
using game::assets::kSoundStickyTakeOff;
using game::assets::kSoundTurtleHop;
using game::assets::kSoundTurtleHopOff;
using game::assets::kSoundWarpToPartner;
using game::assets::kSpriteSpeedBurst;

namespace {

using game::assets::pPlayer;
using game::assets::oEffect;
using game::assets::oSticky_H;
using game::assets::kClimbable;

// The walking and running caps; the climb, wall and cannon pushes are given
// in the same units.
constexpr double kWalkMax = 1.45;
constexpr double kRunMax = 0.9;
// The walking cap while flying out of a cannon with input held.
constexpr double kCannonWalkMax = 2.17;

// The freezes the dispatch puts on the player, in frames.
constexpr double kPiggybackThrowFreeze = 15;
constexpr double kGroundPoundFreeze = 20;

// The partner-call counter in array_Events[0] stops here.
constexpr double kCallsMax = 10;

// A partner moving faster than this cannot be called.
constexpr double kCallPartnerSpeedMax = 1.45;

// A player left behind in free roam is this far from its partner.
constexpr double kBehindVertical = 190;
constexpr double kBehindHorizontal = 330;
constexpr double kBelowView = 40;

}  // namespace

void PlayerBatcherStep::OnFootSpeedAndDispatch() {
    if (Not(self[force_Piggyback])) {
        SpeedAccelerations();
        ActionDispatch();
        JumpDispatch();
        VerticalMotion();
    }
    PartnerDispatch();
}

// ---- the horizontal speed model ----

void PlayerBatcherStep::SpeedAccelerations() {
    Val st = self[state];
    if (Eq(st, 3) || Eq(st, 17)) {
        // The spin and the drop-dash carry the player the way it faces.
        self[move_Direction_H] = self[object_Direction];
        return;
    }
    bool grounded = IsTrue(self[onGround]);
    bool onIceFloor = grounded && IsTrue(self[onIce]);
    if (Eq(st, 9) || Ne(self[accel_Move], 0)) {
        self[accel_Run] += move_Scaled * 0.1;
    } else if (grounded) {
        self[accel_Run] -= move_Scaled * 0.2;
    }
    abs_AccelRun = Abs(self[accel_Run]);
    // With no input this clears the move direction, a forced one too:
    // respawn and landing set lock_Direction_H to 0.
    if (Eq(move_H, self[lock_Direction_H])) self[move_Direction_H] = 0;

    Val base = self[baseState];
    if (Eq(self[cannon_Inertia_H], 0) && Ne(base, 33) && Ne(base, 19)) {
        double step = 0;
        if (Ne(move_H, 0)) {
            if (Eq(sign_SpeedH, move_H) || Eq(self[speed_H], 0)) {
                // Speeding up.
                step = onIceFloor ? 0.175 : 0.4;
                self[accel_Move] += move_Scaled * step;
                if (Eq(base, 34)) self[accel_Attack] *= 0.99;
            } else {
                // Turning against the motion.
                step = 0.15;
                if (grounded || Eq(base, 20)) {
                    self[accel_Attack] *= 0.95;
                    if (Ne(base, 20)) {
                        if (IsTrue(Call(check_State_BUCKET, undefined))) {
                            step = 0.08;
                        } else if (IsTrue(self[onIce])) {
                            step = 0.03;
                        } else if (Not(self[substate_STICKY_FLOOR])) {
                            Call(effect_DirectionChange, "Player"_s, 0, undefined, undefined, undefined, undefined);
                        }
                    }
                }
                if (Eq(self[state], 11)) step = 0.15;
                self[accel_Move] -= sign_AccelMove * step;
                self[accel_Run] = 0;
                self[accel_Attack] *= 0.2;
                self[accel_DropDash] = 0;
            }
            if (Ne(Sign(self[accel_Run]), move_H)) self[accel_Run] = 0;
        } else {
            if (Ne(self[speed_H], 0) || IsTrue(inBucket)) {
                if (onIceFloor) {
                    step = 0.01;
                } else if (grounded) {
                    step = IsTrue(inBucket) ? 0.04 : 0.08;
                    self[accel_Attack] *= 0.95;
                } else {
                    step = 0.05;
                }
            }
            if (!onIceFloor) self[accel_Attack] *= 0.95;
            if (Eq(self[state], 11)) step = 0.15;
            self[accel_Move] -= sign_AccelMove * step;
            self[accel_Run] = 0;
        }
    }

    // Knock-back decays fast while strong, then linearly.
    if (Ne(abs_AccelDeflect, 0)) {
        if (Gt(abs_AccelDeflect, 4)) {
            self[accel_Deflect] *= 0.95;
        } else if (Gt(abs_AccelDeflect, 0.2)) {
            self[accel_Deflect] -= Sign(self[accel_Deflect]) * 0.2;
        } else {
            self[accel_Deflect] = 0;
        }
    }
    if (Eq(self[move_Direction_H], 0) && Lt(Abs(self[accel_Move]), 0.1)) self[accel_Move] = 0;

    double walkMax = (Eq(self[state], 9) && Ne(move_H, 0)) ? kCannonWalkMax : kWalkMax;
    if (IsTrue(onConveyor)) walkMax *= 2;
    if (Gt(Abs(self[accel_Move]), walkMax)) self[accel_Move] = sign_AccelMove * walkMax;

    // A held jump rises higher at run speed.
    self[speed_Jump_Add_Run] = 0.03;
    if (Ne(abs_AccelRun, 0) || IsTrue(forcedMove)) {
        if (Gt(abs_AccelRun, kRunMax)) {
            self[accel_Run] = Sign(self[accel_Run]) * kRunMax;
            self[speed_Jump_Add_Run] = 0.06;
        } else if (Gt(abs_AccelRun, 0.09)) {
            self[speed_Jump_Add_Run] = 0.06;
        }
        abs_AccelRun = Abs(self[accel_Run]);
        if (IsTrue(forcedMove) || Eq(self[baseState], 4) || Eq(self[state], 28)) self[speed_Jump_Add_Run] = 0.06;
    }
    if (IsTrue(inBucket)) {
        self[accel_Run] *= 0.85;
        self[accel_Attack] *= 0.85;
    }
}

void PlayerBatcherStep::SpeedSum() {
    Val dir = self[move_Direction_H];
    if (Ge(self[wasClimbing_V], 14) && Ne(self[state], 24)) {
        // Jumping off a vertical climb pushes away at full walking speed.
        self[accel_Move] = dir * kWalkMax;
        self[accel_Run] = dir * kRunMax;
    }
    if (IsTrue(inBucket)) speedFactor_H = 0.7;
    if (IsTrue(forcedMove)) {
        if (IsTrue(inCutscene)) {
            if (IsTrue(inBucket) && Ne(self[speed_H], 0)) self[speed_H] = self[object_Direction] * 0.6;
        } else if (Ne(waterDriftH, 0)) {
            self[speed_H] = waterDriftH;
        }
        return;
    }
    self[speed_H] = (self[accel_Attack] + self[accel_Deflect] + self[accel_DropDash] + self[accel_Move] +
                     self[accel_Run]) *
                    speedFactor_H;
}

void PlayerBatcherStep::StateCorrections() {
    Val st = self[state];
    if (Eq(st, 17)) {
        // The drop-dash moves by the attack, knock-back and dash speeds only.
        self[speed_H] -= self[accel_Move] + self[accel_Run];
    } else if (Eq(st, 21)) {
        self[cannon_Inertia_H] = 0;
        self[speed_H] = 0;
        self[accel_Attack] = 0;
        Call(reset_Walk);
        self[fire_Distance] = self[fire_Distance_Max];
    } else if (Not(self[act_Down]) && Ge(self[wasClimbing_H], self[wasClimbing_H_to_V])) {
        // Leaving a sideways climb pushes on at half speed.
        Val dir = self[move_Direction_H];
        self[accel_Move] = dir * kWalkMax * 0.5;
        self[accel_Run] = dir * kRunMax * 0.5;
    }
}

// Attack speed wears off against the way the player moves: faster on the
// ground, a little faster for the duck, with no input and while gliding.
void PlayerBatcherStep::AttackFriction() {
    if (Eq(self[baseState], 1)) return;
    double friction = IsTrue(self[onGround]) ? 0.028 : 0;
    self[accel_Attack] -= (self[isDuck] * 0.0015 + friction) * sign_SpeedH;
    if (Eq(self[move_Direction_H], 0)) self[accel_Attack] -= sign_SpeedH * 0.01;
    if (Eq(self[baseState], 20)) self[accel_Attack] -= sign_SpeedH * 0.003;
    if (Ne(Sign(self[speed_H]), Sign(self[accel_Attack]))) self[accel_Attack] = 0;
}

// ---- the action dispatch ----

// One of four branches runs, in this order of priority.
void PlayerBatcherStep::ActionDispatch() {
    if (IsTrue(allow_PiggybackAttack)) {
        PiggybackThrowStart();
    } else if (IsTrue(allow_Attack_GroundPound)) {
        Call(action_Attack, undefined);
        // Out of a ground pound the attack launches the player itself.
        if (Ne(self[baseState], 1)) allow_Jump = 0;
    } else if (IsTrue(allow_Glide)) {
        Call(action_Glide);
    } else {
        if (IsTrue(allow_Attack)) Call(action_Attack, undefined);
        if (IsTrue(allow_Duck)) {
            Call(set_State, 14);
        } else {
            Call(set_State_Conditionally, 38, undefined, 14);
        }
        if (IsTrue(allow_GroundPound)) GroundPoundStart();
    }
}

// The carrier lifts the partner and freezes while the throw plays out.
void PlayerBatcherStep::PiggybackThrowStart() {
    Call(pause_Target, 1, 1, 0, undefined);
    self[pause_Piggyback_Throw] = kPiggybackThrowFreeze;
    global[g::player_PauseFrames][self[player]] = self[pause_Piggyback_Throw];
    self[image_index] = 0;
    self[isTurning] = 0;
    Val partner = self[otherPlayer];
    Of(partner)[y] = self[y] - 7;
    if (IsTrue(inBucket) && IsTrue(self[isDuck])) {
        Call(action_Jump, 0.5, undefined);
        self[squish_XScale] = 1;
    }
    Call(set_State, 24);
    if (Le(self[direction_V], 0)) {
        // Under a sticky ceiling the partner lets go; the turtle drops too.
        if (Not(self[isDuck])) Call(player_CeilingDrop);
        for (auto each : With(partner)) Call(player_CeilingDrop);
    }
}

void PlayerBatcherStep::GroundPoundStart() {
    if (IsTrue(Call(fn::place_meeting, self[x], self[y] + self[speed_V], Obj(kClimbable)))) {
        // Right above a climbable object the press waits in the buffer.
        self[buffer_GroundPound] = 4;
        return;
    }
    // Out from under a platform first, a pixel at a time.
    while (Ne(Call(collision_Lister, undefined, undefined, -2, 0, 1, 2, 7), -1)) self[y] += 1;
    global[g::player_PauseFrames][self[player]] = kGroundPoundFreeze;
    if (Ne(self[wasHook], 0)) self[wasHook] += global[g::player_PauseFrames][self[player]];
    Call(player_AddSmear, 1);
    self[speed_H] = 0;
    Call(reset_Walk);
    Call(reset_Attack);
    Call(reset_Fired);
    self[substate_CANNON_GROUNDLOCK] = 0;
    if (Ne(self[wasClimbing_H], 0)) self[wasClimbing_H] = 3;
    self[sfx_Action] = Call(sfx_Play, Snd(kSoundCannonLand), 100, 0, 0.8, self[sfx_Action]);
    self[buffer_DropDash] = 20;
    self[speed_V] = 0;
    Call(canNoLonger, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
    Call(gamepad_Vibrate, 0.1, 0.1, 0.2, undefined);
    Call(set_State, 21);
    if (IsTrue(global[g::activeBucket])) global[g::activeBucket] = 2;
}

// ---- the jump dispatch ----

void PlayerBatcherStep::JumpDispatch() {
    if (Not(allow_Jump)) {
        JumpHold();
        return;
    }
    JumpPreparation();
    // In the air only the infinite-jump assist (with the button let go in
    // between) or the chaos modifier grant another jump.
    if (IsTrue(self[flag_AttackJump])) return;
    bool airJump = Not(self[hold_Jump_Lock]) && IsTrue(global[g::option_Assist_Infinite_Jump]);
    if (Eq(self[baseState], 24) && !airJump && Not(Call(modifier_Check, 71))) return;
    if (IsTrue(self[substate_STICKY_FLOOR]) && Le(self[direction_V], 0)) {
        // Upside down on a sticky ceiling the jump only lets go.
        Call(player_CeilingDrop);
        return;
    }
    if (Eq(self[baseState], 33)) WallJump();
    if (Gt(self[direction_V], 0)) TakeOffSound();
    Call(action_Jump, jumpFactor, undefined);
}

// Climbs and hooks are left before the jump proper.
void PlayerBatcherStep::JumpPreparation() {
    Val st = self[state];
    if (Eq(st, 11) || Eq(st, 19)) {
        // Down held lets go downwards with a weak hop.
        if (Not(self[act_Down])) return;
        if (Eq(st, 11)) {
            self[wasClimbing_V] = self[wasClimbing_H_Window];
            self[wasClimbing_H] = self[wasClimbing_H_Window];
        } else {
            self[wasHook] = self[wasClimbing_H_Window];
        }
        Call(action_Jump, 0.7, undefined);
        self[hold_Attack_Lock] = 1;
    } else if (Eq(st, 12)) {
        if (Eq(move_H, 0)) {
            self[accel_Move] = self[object_Direction] * 1.0875;
            jumpFactor -= 0.1;
        } else {
            self[accel_Move] = move_H * kWalkMax;
            self[accel_Run] = move_H * kRunMax;
            Call(set_Direction, move_H, undefined);
        }
    }
}

// Off a wall: input away from it turns and pushes at half attack speed;
// input towards it kicks off twice as hard with four times the attack speed.
void PlayerBatcherStep::WallJump() {
    if (Ne(move_H, 0) && Ne(move_H, self[object_Direction])) {
        Call(set_Direction, move_H, undefined);
        Val dir = self[object_Direction];
        self[accel_Move] = IsTrue(turnAgainstInertia) ? Val(0) : Val(dir * kWalkMax);
        self[accel_Run] = dir * kRunMax;
        self[accel_Attack] = self[accel_Attack_Max] * dir * 0.5;
        return;
    }
    Val away = -self[object_Direction];
    self[accel_Move] = IsTrue(turnAgainstInertia) ? Val(0) : Val(away * kWalkMax);
    if (Eq(move_H, 0)) {
        self[accel_Run] = 0;
        self[accel_Attack] = 0;
    } else {
        self[accel_Move] *= 2;
        self[accel_Run] = away * kRunMax;
        self[accel_Attack] = self[accel_Attack_Max] * away * 4;
    }
    Call(set_Direction, away, away);
}

void PlayerBatcherStep::TakeOffSound() {
    if (IsTrue(self[substate_STICKY_FLOOR]) || Eq(self[baseState], 33) ||
        IsTrue(Call(fn::place_meeting, self[x], self[y] + self[direction_V] * 3, Obj(oSticky_H)))) {
        self[sfx_Action] = Call(sfx_Play, Snd(kSoundStickyTakeOff), 100, 0, undefined, self[sfx_Action]);
        return;
    }
    jumpSoundPending = 1;
    Val base = self[baseState];
    if (Eq(base, 1)) {
        self[flag_AttackJump] = 1;
    } else if (Eq(base, 5) || Eq(base, 10)) {
        if (Eq(self[state], 11)) {
            self[wasClimbing_H] = self[wasClimbing_H_to_V];
            jumpFactor -= 0.2;
        }
    } else if (Eq(base, 34)) {
        // A swim stroke instead of the take-off sound.
        Val n = Call(fn::ceil, IRandomRange(1, 3));
        // The three stroke sounds follow the water-exit sound.
        int32_t strokeSound = kSoundWaterExit + ToInt(n);
        self[sfx_Action] = Call(sfx_Play, Snd(strokeSound), 100, 0, 0.6, self[sfx_Action]);
        jumpSoundPending = 0;
        if (Gt(self[image_index], 5)) self[image_index] = 0;
    } else {
        Call(effect_Jump, "Player"_s, self[object_index], undefined, undefined, undefined);
    }
    if (IsTrue(jumpSoundPending)) {
        Val sound = IsTrue(self[isDuck]) ? Snd(kSoundJumpDuck) : Snd(kSoundJumpTurtle);
        self[sfx_Action] = Call(sfx_Play, sound, 100, 0, 0.5, self[sfx_Action]);
    }
}

// A rising player's held jump keeps adding height; the turtle throwing its
// partner keeps it with attack held instead.
void PlayerBatcherStep::JumpHold() {
    if (Ge(self[speed_V], 0)) return;
    if (IsTrue(self[isTurtle]) && Ne(self[substate_THROW_PLAYER], 0) && IsTrue(self[act_Attack]) &&
        Not(self[act_Jump])) {
        Call(action_Jump_Add);
    } else if (IsTrue(self[act_Jump]) && Eq(self[wasHook], 0) && Lt(self[wasClimbing_H], self[wasClimbing_H_to_V])) {
        Call(action_Jump_Add);
    }
}

// ---- the vertical motion ----

void PlayerBatcherStep::VerticalMotion() {
    if (Eq(self[state], 12)) {
        Climb();
    } else {
        SpeedSum();
    }
    Val st = self[state];
    if (Eq(st, 11)) {
        self[speed_V] = 0;
    } else {
        StateCorrections();
        if (Ne(st, 17) && Ne(st, 21)) GravityAdjustments();
    }

    self[speed_V] += self[gravity_Strength] * self[gravity_Direction] * self[direction_V] * allow_Gravity;
    sign_SpeedH = Sign(self[speed_H]);
    sign_SpeedV = Sign(self[speed_V]);
    VerticalLimits();

    st = self[state];
    if (Eq(st, 17)) {
        // The drop-dash hovers on a whole pixel, sinking a little at its end.
        Val left = self[state_DROPDASH_REMAINING];
        self[speed_V] = Le(left, 5) ? Val(0.01 - left * 0.001) : Val(0.001);
        self[y] = Call(fn::round, self[y]);
    } else if (Ne(st, 8) && Ne(st, 37)) {
        AttackFriction();
        Call(player_ShellJump, inBucket);
    }

    Call(collision_Actor, undefined, undefined, undefined, undefined, Eq(self[state], 17), Eq(self[baseState], 34),
         undefined, undefined);

    Val killPlane = Call(player_KillPlane, undefined, 0);
    if (Gt(self[y], killPlane)) {
        Call(player_Damage, 2, undefined);
    } else {
        CatchUpWarp();
    }
}

// On a vertical climb the input builds a climbing speed of up to 1.4 pixels
// per frame (1.3 for the turtle); without input it settles to a stop.
void PlayerBatcherStep::Climb() {
    if (Ne(move_V, 0)) {
        Call(reset_Walk);
        self[speed_Climb_Add_Run] += 0.1;
        self[speed_V] += move_V;
        sign_SpeedV = Sign(self[speed_V]);
        if (IsTrue(self[isTurning])) {
            self[speed_V] *= 0.1;
            self[speed_Climb_Add_Run] = 0;
        }
    }
    if (Eq(move_V, 0) || Ne(move_V, sign_SpeedV)) {
        self[speed_V] *= 0.75;
        self[speed_Climb_Add_Run] *= 0.3;
    }
    Val speed = Abs(self[speed_V]);
    if (Le(speed, self[gravity_Strength])) {
        self[speed_V] = 0;
    } else if (Gt(speed, 1)) {
        self[speed_V] = sign_SpeedV + (self[speed_Climb_Add_Run] - self[isTurtle] * 0.1) * move_V;
    }
    self[speed_Climb_Add_Run] = Clamp(self[speed_Climb_Add_Run], 0, 0.3);
}

// Holding jump softens the top of a jump; an airborne attack falls lighter.
void PlayerBatcherStep::GravityAdjustments() {
    Val base = self[baseState];
    Val vspeed = self[speed_V];
    if (Eq(base, 1)) {
        if (Not(self[onGround])) self[gravity_Strength] *= 0.85;
    } else if (Eq(base, 34)) {
        if (IsTrue(self[act_Jump]) && Gt(vspeed, -1) && Lt(vspeed, 0)) self[gravity_Strength] *= 0.75;
    } else if (IsTrue(self[act_Jump]) && Gt(vspeed, -0.5) && Lt(vspeed, 0)) {
        self[gravity_Strength] *= 0.5;
    }
}

void PlayerBatcherStep::VerticalLimits() {
    Val base = self[baseState];
    if (Eq(base, 1)) {
        // An attack hangs in the air for its first frames.
        if (Le(self[buffer_Attack], 2) && Not(self[substate_STICKY_FLOOR])) self[speed_V] = 0;
        if (IsTrue(self[isMultiplayer_FreeRoam])) AttackClash();
    } else if (Eq(base, 20)) {
        self[speed_V] = Clamp(self[speed_V], -9999, self[speed_Glide]);
    } else if (Eq(base, 34) && Gt(self[speed_V], 0)) {
        Val sink = self[speed_Swim];
        if (IsTrue(self[wasGroundPounding])) sink *= 2;
        if (IsTrue(onConveyor)) sink *= 2;
        if (Gt(self[speed_V], sink)) self[speed_V] = sink;
    }
    self[speed_V] = Clamp(self[speed_V], -9999, self[maxSpeed_Fall]);
}

// ---- the partner ----

// Two free-roaming players attacking into each other both bounce off, once
// until the flag is cleared.
void PlayerBatcherStep::AttackClash() {
    Val partner = self[otherPlayer];
    Val reach = self[object_Width] * 0.5;
    if (Ne(self[collisionPause], 0) || Not(Of(partner)[isPlayer]) || Ne(Of(partner)[baseState], 1)) return;
    Val ahead = self[x] + self[speed_H];
    if (Not(Call(fn::place_meeting, ahead - reach, self[y], partner)) &&
        Not(Call(fn::place_meeting, ahead + reach, self[y], partner))) {
        return;
    }
    for (auto each : With(Obj(pPlayer))) {
        Call(action_Attack_Success, 1, undefined, undefined);
        self[collisionPause] = 1;
    }
}

// A free-roaming player left out of view, below it or far from its partner,
// warps to the partner; which side counts as behind depends on the stage type.
void PlayerBatcherStep::CatchUpWarp() {
    if (Not(self[isMultiplayer_FreeRoam]) || Eq(self[state], 40) || IsTrue(global[g::cutscene])) return;
    if (IsTrue(Call(inView, undefined, undefined, 0, undefined))) return;
    Val partner = self[otherPlayer];
    bool behind = Gt(self[y], global[g::view_Y2] + kBelowView);
    if (!behind && IsTrue(self[hasCompanion]) && Eq(Call(outOfBounds, 0, 1), 0)) {
        Val px = Of(partner)[x];
        Val py = Of(partner)[y];
        behind = Gt(Call(fn::point_distance, self[x], self[y], self[x], py), kBehindVertical) ||
                 Gt(Call(fn::point_distance, self[x], self[y], px, self[y]), kBehindHorizontal);
    }
    if (!behind) return;
    Val stage = global[g::stageType];
    bool mounted = Ne(Of(partner)[state_MOUNT_ID], -4);
    Val py = Of(partner)[y];
    bool trailing = (Eq(stage, 8) || Eq(stage, 9)) ? Le(self[y], py) : Ge(self[y], py);
    if (trailing || mounted) Call(player_WarpToOtherPlayer, -1, undefined);
}

void PlayerBatcherStep::PartnerDispatch() {
    if (IsTrue(allPaused)) {
        // The whole game is paused: presses made now do not count later.
        if (IsTrue(self[hold_TagTeam_Lock])) {
            self[hold_TagTeam_Lock] = 0;
            self[buffer_TagTeam] = 0;
        }
        if (IsTrue(self[hold_Piggyback_Lock])) {
            self[hold_Piggyback_Lock] = 0;
            self[buffer_Piggyback] = 0;
        }
        return;
    }
    if (Not(self[hasCompanion]) && Le(self[activePlayers], 1)) return;
    if (IsTrue(allow_Piggyback) || IsTrue(self[force_Piggyback])) Piggyback();
    PartnerCall();
    if (IsTrue(allow_WarpToPartner)) Call(player_WarpToOtherPlayer, -1, 0);
    if (Ne(allow_TagTeam, 0)) Call(action_TagTeam, Eq(allow_TagTeam, 2));
}

// The partner climbs on, or gets off when already carried. With two players
// the partner must be within reach unless it has no control of its own.
void PlayerBatcherStep::Piggyback() {
    carryingPartner = Eq(self[baseState], 26);
    bool forced = IsTrue(self[force_Piggyback]);
    Val partner = self[otherPlayer];
    if (Gt(self[activePlayers], 1)) {
        bool possible = IsTrue(carryingPartner) || forced || Not(Of(partner)[hasControl]);
        if (!possible && IsTrue(global[g::player_Active][Of(partner)[player]])) {
            Val reach = self[object_Width] * 0.75;
            possible = IsTrue(Call(fn::place_meeting, self[x] - reach, self[y], partner)) ||
                       IsTrue(Call(fn::place_meeting, self[x] + reach, self[y], partner));
        }
        if (possible) {
            self[image_yscale] = Sign(self[image_yscale]);
            Of(partner)[image_yscale] = self[image_yscale];
            if (Not(carryingPartner)) Call(tradeControl, 0, undefined, undefined);
            allow_Piggyback = 1;
        } else {
            allow_Piggyback = 0;
        }
    }
    if (Not(allow_Piggyback)) return;
    Call(player_AddSmear, 1);
    Call(pause_Target, 1, 1, 0, undefined);
    Call(player_Animation, "PIGGYBACK"_s, carryingPartner + 1);
    Call(set_State, 26);
    self[state_DROPDASH_REMAINING] = 0;
    self[accel_DropDash] = 0;
    self[animation_Counter_1] = 0;
    self[animation_Counter_2] = 0;
    bool duck = IsTrue(self[isDuck]);
    Val sound = IsTrue(carryingPartner) ? (duck ? Snd(kSoundDuckHopOff) : Snd(kSoundTurtleHopOff)) : (duck ? Snd(kSoundDuckHop) : Snd(kSoundTurtleHop));
    self[sfx_Action] = Call(sfx_Play, sound, 100, 0, undefined, self[sfx_Action]);
    Call(animation_PlayerCoordinates);
}

// The duck on the ground calls its partner, which warps to it.
void PlayerBatcherStep::PartnerCall() {
    if (Not(allow_PartnerCall) || Not(self[isDuck])) return;
    if (Not(self[onGround]) && Not(inBucket)) return;
    Val partner = self[otherPlayer];
    if (Gt(Abs(Of(partner)[speed_H]), kCallPartnerSpeedMax)) return;
    Call(player_AddSmear, 1);
    Call(canNoLonger, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
    if (IsTrue(self[isMultiplayer_FreeRoam])) Call(tradeControl, 1, undefined, undefined);
    for (auto each : With(partner)) {
        Val calls = global[g::array_Events][0];
        if (IsTrue(self[isExposed]) && Ge(calls, 2) && Lt(calls, kCallsMax)) global[g::array_Events][0] += 1;
        Call(player_WarpToOtherPlayer, -1, 0);
    }
    self[sfx_Action] = Call(sfx_Play, Snd(kSoundWarpToPartner), 100, 0, undefined, self[sfx_Action]);
    Val top = Gt(self[direction_V], 0) ? Val(self[y] + 3) : Val(self[y] + 33);
    Val burst = Call(effect, Obj(oEffect), Spr(kSpriteSpeedBurst), self[x], top, playerDepth - 1, undefined, undefined, undefined,
                     undefined);
    for (auto each : With(burst)) {
        self[image_xscale] = other[object_Direction];
        self[x] += other[speed_H] * 4;
    }
    Call(set_State, 6);
    Call(gamepad_Vibrate, 0.1, 0.1, 0.1, undefined);
    if (Lt(global[g::array_Events][0], kCallsMax)) global[g::array_Events][0] += 1;
}
