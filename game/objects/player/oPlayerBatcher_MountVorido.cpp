// The player batcher's Vorido mount: a dolphin that swims freely in water,
// flops on land, is petted with the jump button and dismounted with the
// piggyback button. Holding the tag-team button charges; a full charge let go
// starts the dash, and the attack button starts the lunge.
//
// The Vorido's action lives in substate_ATTACK (0 idle, 35 lunge, 36 dash);
// substate_COYOTETIME is its charge counter, not coyote time.
#include "game/objects/player/oPlayerBatcher.h"

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oEffect;
using game::assets::oWater;
using game::assets::pCollision_Solid;
using game::assets::kSplashSprite;
using game::assets::kSoundChargeLoop;
using game::assets::kSoundChargeStart;
using game::assets::kSoundDash;

// Gravity in water: a sixteenth of the usual pull, so a resting mount sinks
// slowly instead of dropping.
constexpr double kWaterGravity = 0.016875;
// The vertical swimming cap, and the lower one while lunging or dashing.
constexpr double kSwimCap = 1.325;
constexpr double kAttackSwimCap = 0.8;
// The poses of the Vorido's own moves.
constexpr int kPoseStroke = 1;
constexpr int kPoseFullCharge = 2;
constexpr int kPoseIdle = 35;
constexpr int kPosePetting = 49;

}  // namespace

bool PlayerBatcherStep::MountVorido() {
    if (Not(self[isPlayer])) return false;
    splashColour = Call(fn::merge_color, global[g::water_Colour_Splash], 16777215, 0.35);
    if (IsTrue(Call(player_PauseHandler, pauseAll, pausePlayer))) {
        Call(pause_ImpactHandler);
        return false;
    }
    if (IsTrue(pauseAll)) return false;
    DecayMomentum(accel_Attack);
    // The piggyback button gets off the mount; nothing more of this frame's
    // event runs after a dismount.
    if (Eq(self[wasGliding_Reglide], 0) && RideDismountButton()) return true;
    // The jump button pets the mount, once per press.
    if (IsTrue(self[act_Jump])) {
        if (Eq(self[hold_Jump_Lock], 0)) Call(player_Petting, undefined);
        self[hold_Jump_Lock] = 1;
    } else {
        self[hold_Jump_Lock] = 0;
    }
    VoridoMove();
    return false;
}

// A momentum part decays by 5 percent a frame and is dropped below 0.5.
void PlayerBatcherStep::DecayMomentum(kwl::Var& part) {
    if (Ge(Abs(self[part]), 0.5)) {
        self[part] *= 0.95;
    } else {
        self[part] = 0;
    }
}

// The poses every mount shows alike: the cannon flight and the warp, inside
// a cannon, and the knock-back. True when one of them applied.
bool PlayerBatcherStep::MountStatePose() {
    Val s = self[state];
    if (Eq(s, 8) || Eq(s, 9) || Eq(s, 37) || Eq(s, 40)) {
        self[object_Sprite] = 77;
        self[isTurning] = 0;
    } else if (Eq(s, 7)) {
        self[object_Sprite] = 59;
        self[isTurning] = 0;
    } else if (Eq(s, 16)) {
        self[object_Sprite] = 21;
        self[sprite_Loop] = 0;
    } else {
        return false;
    }
    return true;
}

// The rider's movement once the gates let it through: the swim or flop, the
// charge and attacks, the speed, the collision and the pose.
void PlayerBatcherStep::VoridoMove() {
    attackActive = Ne(self[wasAttacking], 0) ? Val(0) : Val(Eq(self[substate_ATTACK], 35));
    inWater = Eq(self[baseState], 34);
    dashActive = Eq(self[substate_ATTACK], 36);
    restSink = IsTrue(onConveyor) ? 1.25 : 0.25;
    if (IsTrue(inWater)) {
        friction = 0.96;
    } else if (IsTrue(self[onIce]) && (Eq(move_H, 0) || Eq(move_H, self[object_Direction]))) {
        friction = 0.95;
    } else {
        friction = 0.85;
    }
    chargeFrames = IsTrue(self[isHasty]) ? 30 : 45;
    Val s = self[state];
    // Inside a cannon and in its flight only the speed is summed up.
    if (Ne(s, 7) && Ne(s, 8) && Ne(s, 37)) {
        DecayMomentum(accel_Deflect);
        if (Eq(s, 16)) {
            // The knock-back slides out before the mount is steered again.
            if (Eq(self[accel_Deflect], 0)) Call(set_State, 0);
        } else {
            VoridoCharge();
            if (IsTrue(attackActive)) self[accel_Move] += self[object_Direction] * 0.05;
            sign_SpeedH = Sign(self[speed_H]);
            RideFrameStart();
            if (Ne(self[substate_COYOTETIME], 0)) {
                VoridoChargingSwim();
            } else if (IsTrue(inWater)) {
                VoridoWaterSwim();
            } else {
                VoridoLandFlop();
            }
        }
        VoridoBookkeeping();
    }
    if (Not(inCutscene)) {
        self[speed_H] = self[accel_Move] + self[accel_Run] + self[accel_Attack] + self[accel_Deflect];
    }
    Call(set_LastGroundY, undefined, undefined, undefined);
    Call(player_ShellJump, undefined);
    Call(outOfBounds, other[g_Room_WrapH], undefined);
    Call(collision_Actor, undefined, undefined, undefined, undefined, 1, 1, undefined, undefined);
    Call(player_KillPlane, undefined, undefined);
    // A platform sinking under the swimming mount lets go of it.
    if (IsTrue(inWater)) {
        for (auto platform : With(self[onMovingPlatform])) {
            if (Gt(self[speed_V], 0)) {
                other[onMovingPlatform] = -4;
                other[onMovingPlatform_TimeOut] = 0;
                other[speed_V] = -0.1;
            }
        }
    }
    VoridoPose();
    Call(player_Minigame_SetSprite, undefined, undefined, undefined, undefined);
}

// Charging, the dash and the lunge.
void PlayerBatcherStep::VoridoCharge() {
    if (IsTrue(dashActive)) {
        endDash = 0;
        // A torrent keeps its own speed; otherwise the dash speed is renewed.
        if (Not(onConveyor)) {
            self[accel_Move] = self[object_Direction] * 4;
            self[accel_Run] = self[accel_Attack_Max] * 4 * self[object_Direction];
        }
        if (IsTrue(inWater)) {
            Call(effect_Dropdash, "Player"_s, 0, splashColour, undefined);
        } else {
            endDash = 1;
        }
        // A fresh press of either button ends the dash.
        if (IsTrue(self[act_Attack])) {
            if (Eq(self[hold_Attack_Lock], 0)) {
                self[hold_Attack_Lock] = 1;
                endDash = 1;
            }
        } else {
            self[hold_Attack_Lock] = 0;
        }
        if (IsTrue(self[act_TagTeam])) {
            if (Eq(self[hold_TagTeam_Lock], 0)) {
                self[hold_TagTeam_Lock] = 1;
                endDash = 1;
            }
        } else {
            self[hold_TagTeam_Lock] = 0;
        }
        if (IsTrue(endDash)) {
            // The dash becomes a lunge that keeps the dash's speed.
            attackActive = 1;
            dashActive = 0;
            self[substate_ATTACK] = 35;
        }
        if (Eq(self[image_index], 0)) {
            Call(effect_Bubble, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
        }
        return;
    }
    if (IsTrue(Call(modifier_Check, 51))) self[act_Attack] = Call(isEven, global[g::frameCount_WithoutPauses]);
    // A turn leaves the charge, its latch and its sound as they are.
    if (Ne(self[isTurning], 0)) return;
    if (IsTrue(self[act_TagTeam])) {
        if (Ne(self[hold_TagTeam_Lock], 0)) return;  // it ended a dash and is still held
        if (Eq(self[substate_COYOTETIME], 0)) {
            self[sfx_Action2] = Call(sfx_Play, Snd(kSoundChargeStart), 100, 0, 0.8, self[sfx_Action2]);
        } else if (Not(Call(fn::audio_is_playing, self[sfx_Action2]))) {
            self[sfx_Action2] = Call(sfx_Play, Snd(kSoundChargeLoop), 100, 1, 0.8, self[sfx_Action2]);
        }
        if (Lt(self[substate_COYOTETIME], chargeFrames)) self[substate_COYOTETIME] += 1;
        self[accel_Move] *= friction;
        if (IsTrue(inWater)) self[speed_V] *= friction;
        return;
    }
    if (Ge(self[substate_COYOTETIME], chargeFrames)) {
        // A full charge let go: the dash, with a splash behind in water.
        self[sfx_Action] = Call(sfx_Play, Snd(kSoundDash), 100, 0, 0.8, self[sfx_Action]);
        dashActive = 1;
        self[substate_ATTACK] = 36;
        self[hold_Attack_Lock] = 1;
        if (IsTrue(inWater)) {
            Val splash = Call(effect, Obj(oEffect), Spr(kSplashSprite), self[x] - self[object_Direction] * 10,
                              self[y] + self[object_Height] + 10, playerDepth - 1, splashColour, undefined, 0, undefined);
            Val facing = self[object_Direction];
            for (auto made : With(splash)) Call(set_Direction, facing, facing);
        }
    } else if (IsTrue(self[act_Attack])) {
        if (Eq(self[hold_Attack_Lock], 0)) {
            self[hold_Attack_Lock] = 1;
            if (Not(attackActive) && IsTrue(allow_Attack)) attackActive = Call(action_Attack_Dolphin, undefined);
        }
    } else {
        self[hold_Attack_Lock] = 0;
    }
    // Without the button held the charge and its sound are let go.
    if (IsTrue(Call(fn::audio_is_playing, self[sfx_Action2]))) {
        self[sfx_Action2] = Call(sfx_Play, -1, 100, 0, undefined, self[sfx_Action2]);
    }
    self[substate_COYOTETIME] = 0;
    self[hold_TagTeam_Lock] = 0;
}

// Charging: no input moves the mount; in water it is damped and stopped at
// the surface, on land it falls and settles.
void PlayerBatcherStep::VoridoChargingSwim() {
    if (IsTrue(inWater)) {
        self[speed_V] *= friction;
        if (Lt(self[speed_V], 0) && Not(Call(fn::place_meeting, self[x], self[y] - 20, Obj(oWater)))) {
            self[speed_V] *= 0.8;
            if (Not(Call(fn::place_meeting, self[x], self[y] - 8, Obj(oWater)))) self[speed_V] = 0;
        }
        if (Eq(self[image_index], 0)) {
            Call(effect_Bubble, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
        }
        return;
    }
    self[speed_V] += self[gravity_Strength];
    if (Le(restSink, self[speed_V]) && Le(self[speed_V], restSink * 2)) {
        self[speed_V] = restSink;
    } else {
        self[speed_V] *= friction;
    }
}

// Free swimming in every direction.
void PlayerBatcherStep::VoridoWaterSwim() {
    self[gravity_Strength] = kWaterGravity;
    bool steers = IsTrue(allow_Move) && Eq(self[substate_CANNON_GROUNDLOCK], 0);
    bool attacking = IsTrue(attackActive) || IsTrue(dashActive);
    if (Ne(move_H, 0)) {
        self[onGround] = 0;
        if (steers) {
            if (attacking) {
                // Steering against the dash stops it.
                if (IsTrue(dashActive) && Ne(move_H, self[object_Direction]) && Gt(Abs(self[speed_H]), 1)) {
                    self[substate_ATTACK] = 0;
                }
            } else {
                bool against = IsTrue(onConveyor) ? Ne(move_H, self[object_Direction])
                                                  : Ne(sign_SpeedH, 0) && Ne(sign_SpeedH, self[object_Direction]);
                if (Eq(self[isTurning], 0) && against) self[isTurning] = 6;
                self[accel_Move] += move_H * 0.1;
            }
        }
    } else if (IsTrue(Call(modifier_Check, 55))) {
        if (!attacking) self[accel_Move] += self[object_Direction] * 0.1;
    } else if (Not(onConveyor)) {
        // Without input the swim slows down; a torrent keeps the speed.
        if (Ge(Abs(self[accel_Move]), 0.5)) {
            self[accel_Move] *= friction;
        } else {
            self[accel_Move] = 0;
        }
    }
    if (Ne(move_V, 0) && IsTrue(Call(fn::place_meeting, self[x], self[y] + move_V, Obj(pCollision_Solid)))) move_V = 0;
    if (Ne(move_V, 0)) {
        if (steers) self[speed_V] += move_V * 0.1;
        double cap = attacking ? kAttackSwimCap : kSwimCap;
        self[speed_V] = Clamp(self[speed_V], -cap, cap);
        // Rising towards the surface: braked within 20 pixels of it, stopped
        // within 8 (forced swimming lets it through).
        if (Lt(self[speed_V], 0) && Not(Call(fn::place_meeting, self[x], self[y] - 20, Obj(oWater))) &&
            Not(Call(modifier_Check, 78))) {
            self[speed_V] *= 0.8;
            if (Not(Call(fn::place_meeting, self[x], self[y] - 8, Obj(oWater)))) self[speed_V] = 0;
        }
        return;
    }
    if (Eq(move_H, 0) && !attacking && Not(onConveyor)) {
        self[speed_V] += self[gravity_Strength];
        if (Ne(sign_SpeedH, 0)) {
            self[speed_V] *= friction + 0.035;
        } else {
            self[speed_V] *= friction;
        }
    } else {
        self[speed_V] *= friction;
        if (Gt(self[speed_V], 0) && Le(self[speed_V], restSink)) {
            if (Le(self[speed_V], restSink * 0.1)) self[speed_V] = 0;
            self[onGround] = 0;
        }
    }
    // A sinking mount settles to the slow sink; on the ground it rests.
    if (Gt(self[speed_V], 0)) {
        if (Le(restSink, self[speed_V]) && Le(self[speed_V], restSink * 2)) {
            self[speed_V] = restSink;
        } else {
            self[speed_V] *= friction;
        }
        if (IsTrue(self[onGround])) self[speed_V] = 0;
    }
}

// On land the mount cannot walk: the input only turns it over.
void PlayerBatcherStep::VoridoLandFlop() {
    if (Ne(move_H, 0)) {
        if (IsTrue(attackActive) || IsTrue(dashActive)) {
            self[onGround] = 0;
        } else if (Eq(self[isTurning], 0) && Ne(move_H, self[object_Direction])) {
            self[isTurning] = 6;
            if (IsTrue(self[onGround])) {
                Call(effect_DirectionChange, "Player"_s, 1, undefined, undefined, undefined, undefined);
            }
        }
    }
    self[gravity_Strength] = global[g::gravity];
    if (Gt(Abs(self[accel_Move]), 0.1)) {
        self[accel_Move] *= friction;
    } else {
        self[accel_Move] = 0;
    }
    self[speed_V] = Min(self[speed_V] + self[gravity_Strength], 4);
}

// The bounds and damping of the speed parts, and the end of a lunge once a
// stroke finishes slowed down.
void PlayerBatcherStep::VoridoBookkeeping() {
    moveLimit = IsTrue(onConveyor) ? 4 : 2;
    self[accel_Move] = Clamp(self[accel_Move], -moveLimit, moveLimit);
    runAnimRate = Abs(self[accel_Run]) * Call(imageSpeed_Scale, undefined, undefined);
    if (Not(dashActive)) self[accel_Run] *= friction;
    if (Eq(self[image_index], 0)) {
        bool slowed = Le(runAnimRate, self[accel_Attack_Max] * self[image_speed]);
        bool slipsAway = Not(inWater) && IsTrue(self[onIce]) && Ne(move_H, self[object_Direction]);
        if (slowed || slipsAway) {
            if (Le(runAnimRate, 0.1)) self[accel_Run] = 0;
            if (IsTrue(attackActive)) self[wasAttacking] = 10;
        }
    }
    if (Eq(self[wasAttacking], 1)) self[substate_ATTACK] = 0;
}

void PlayerBatcherStep::VoridoPose() {
    self[object_Sprite] = kPoseIdle;
    self[object_Hitbox] = kPoseIdle;
    self[sprite_Loop] = 1;
    if (MountStatePose()) return;
    // A petting runs while the count is up; the loop head's -1 only marks a
    // frame with input and shows no petting.
    if (IsTrue(self[isPetting])) {
        self[object_Sprite] = kPosePetting;
        self[sprite_Loop] = 0;
    } else if (IsTrue(attackActive) || IsTrue(dashActive)) {
        self[object_Sprite] = kPoseStroke;
    } else if (Ge(self[substate_COYOTETIME], chargeFrames)) {
        // A full charge in water splashes every 16 frames.
        if (IsTrue(inWater)) Call(effect_Dropdash, "Player"_s, -8, splashColour, undefined);
        self[object_Sprite] = kPoseFullCharge;
        self[onGround] = 0;
    } else if (Ne(self[substate_COYOTETIME], 0)) {
        self[object_Sprite] = kPoseStroke;
        self[onGround] = 0;
    }
}
