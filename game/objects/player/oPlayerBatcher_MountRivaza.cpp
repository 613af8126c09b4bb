// The player batcher's Rivaza mount model: Rivaza charges ahead on its own.
// The input only sets the top speed (forward faster, backward slower) and
// never turns it; running into a wall bumps the rider back with a hop; a head
// instance ahead of the rider hurts what it touches while on the ground; down
// and piggyback both pet the mount, which stops it.
#include "game/objects/player/oPlayerBatcher.h"

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kOwnedShot;
using game::assets::kHeadSprite;
using game::assets::kHeadMask;
using game::assets::kSoundMountJump;
using game::assets::kBumpSound;

// The run builds up by this much in each speed part every frame.
constexpr double kAutoRun = 0.025;
// Caps of the walking parts with no input, held forward and held backward.
struct Caps {
    double move, run;
};
constexpr Caps kCapsFree = {2.03, 1.26};
constexpr Caps kCapsForward = {2.9, 1.8};
constexpr Caps kCapsBackward = {1.813, 1.125};
// Petting is refused at this walking speed and above.
constexpr double kPettingSpeed = 2;
// In a cannon the speed stays within this.
constexpr double kCannonSpeedMax = 4;

}  // namespace

bool PlayerBatcherStep::MountRivaza() {
    if (!RideGate()) return false;
    DecayMomentum(accel_Attack);
    RideFrameStart();
    RideSwimOrFall();
    inWater = Eq(self[baseState], 34);
    Caps caps = kCapsFree;
    if (Eq(move_H, 0)) {
        allow_SpeedParticles = 0;
    } else if (Eq(move_H, self[object_Direction])) {
        caps = kCapsForward;
    } else {
        caps = kCapsBackward;
        allow_SpeedParticles = 0;
    }
    moveCap = caps.move;
    runCap = caps.run;
    DecayMomentum(accel_Deflect);
    RideStickyFloor();
    if (Eq(self[state], 16)) {
        RideKnockedBack();
        for (auto head : With(self[tracker_NuggetHead])) self[dealsDamage] = 0;
    } else {
        RivazaRun();
        if (IsTrue(Call(modifier_Check, 52))) self[act_Jump] = Call(isEven, global[g::frameCount_WithoutPauses]);
        RivazaHead();
        if (IsTrue(self[onGround]) && Not(self[isPetting])) {
            if (IsTrue(self[substate_STICKY_FLOOR])) self[speed_H] *= 0.5;
            self[substate_COYOTETIME] = 6;
            self[check_LANDING] = Max(self[check_LANDING] - 1, 0);
            self[check_ONGROUND] = Max(self[check_ONGROUND] - 1, 0);
            self[depth] = playerDepth;
        } else {
            // In the air or stopped for petting, Rivaza is drawn in front.
            self[substate_COYOTETIME] = Max(self[substate_COYOTETIME] - 1, 0);
            self[check_LANDING] = 8;
            self[check_ONGROUND] = 3;
            self[depth] = global[g::layer_Objects_Front] + 10;
        }
        bool allowed = IsTrue(allow_Jump) || Ne(self[substate_COYOTETIME], 0);
        if (!RideJumpButton(allowed, &PlayerBatcherStep::RivazaJump) && IsTrue(self[onGround])) {
            Call(reset_Jump, undefined);
        }
        RivazaBump();
    }
    RideCloseFrame();
    RivazaPose();
    Call(player_Minigame_SetSprite, undefined, undefined, turnPose, undefined);
    return false;
}

void PlayerBatcherStep::RivazaRun() {
    Val s = self[state];
    if (Eq(s, 8) || Eq(s, 37)) {
        self[speed_H] = Clamp(RideWalkSpeed(), -kCannonSpeedMax, kCannonSpeedMax);
        return;
    }
    self[accel_Move] += self[object_Direction] * kAutoRun;
    self[accel_Run] += self[object_Direction] * kAutoRun;
    abs_AccelMove = Abs(self[accel_Move]);
    RivazaPetting(self[act_Down], hold_Down_Lock);
    RivazaPetting(self[act_Piggyback], hold_Piggyback_Lock);
    if (IsTrue(self[isPetting])) {
        // Petted, the mount stands still (isPetting is -1, false, on a frame
        // with input activity).
        self[accel_Move] = 0;
        self[accel_Run] = 0;
        self[accel_Attack] = 0;
        self[speed_H] = 0;
    } else {
        self[accel_Move] = Clamp(self[accel_Move], -moveCap, moveCap);
        self[accel_Run] = Clamp(self[accel_Run], -runCap, runCap);
        if (Not(inCutscene)) self[speed_H] = RideWalkSpeed();
    }
    Call(particles_StarSpeed, allow_SpeedParticles, Abs(self[speed_H]), undefined, undefined,
         Not(global[g::option_Gameplay_Particles]));
}

// One petting button with its latch: petting starts on a fresh press below
// full speed and with the jump permission (standing on the ground).
void PlayerBatcherStep::RivazaPetting(const Val& pressed, const kwl::Var& lock) {
    if (Not(pressed)) {
        self[lock] = 0;
        return;
    }
    if (Eq(self[lock], 0) && Lt(abs_AccelMove, kPettingSpeed) && IsTrue(allow_Jump)) Call(player_Petting, 1);
    self[lock] = 1;
}

// The head follows the rider 12 pixels ahead; it is made on the first frame
// and placed from the next.
void PlayerBatcherStep::RivazaHead() {
    if (Eq(self[tracker_NuggetHead], -4)) {
        self[tracker_NuggetHead] = Call(fn::instance_create_layer, self[x], self[y], "Player"_s, Obj(kOwnedShot));
        Val rider = self[id];
        for (auto head : With(self[tracker_NuggetHead])) self[tracker] = rider;
        return;
    }
    for (auto head : With(self[tracker_NuggetHead])) {
        self[sprite_index] = Spr(kHeadSprite);
        self[mask_index] = Spr(kHeadMask);
        Call(set_Direction, other[object_Direction], undefined);
        self[x] = other[x] + self[object_Direction] * 12;
        self[y] = other[y] - 10;
        self[dealsDamage] = IsTrue(other[onGround]) ? 1 : 0;
    }
}

// A swim stroke is weak and raises no dust; on land the dust rises even in
// coyote time.
void PlayerBatcherStep::RivazaJump() {
    if (IsTrue(inWater)) {
        Call(action_Jump, 0.2, undefined);
    } else {
        Call(action_Jump, 1.5, undefined);
        Call(effect_Jump, "Player"_s, self[object_index], undefined, undefined, undefined);
    }
    self[sfx_Action] = Call(sfx_Play, Snd(kSoundMountJump), 100, 0, 0.6, self[sfx_Action]);
}

// A wall just ahead, with the rider itself clear of it, knocks the rider
// back with a hop, facing unchanged.
void PlayerBatcherStep::RivazaBump() {
    Val ahead = self[object_Direction] * 5 - Abs(self[speed_H]);
    if (Eq(Call(collision_Lister, undefined, ahead, -6, 0, 1, 2), -1)) return;
    if (Ne(Call(collision_Lister, undefined, undefined, -6, 0, 1, 2), -1)) return;
    Call(object_Deflected, self[id], 48, 2, -3);
    self[sfx_Action] = Call(sfx_Play, Snd(kBumpSound), 100, 0, 0.6, self[sfx_Action]);
}

void PlayerBatcherStep::RivazaPose() {
    if (RidePoseOfState() || RidePettingPose()) return;
    if (Ne(self[wasGliding], 0) || Eq(move_H, self[object_Direction])) {
        self[object_Sprite] = 1;
    } else if (Eq(self[speed_H], 0)) {
        self[object_Sprite] = 35;
    } else if (Ne(move_H, 0)) {
        self[object_Sprite] = 73;  // held backward: braking
    } else {
        self[object_Sprite] = 72;
    }
    if (Not(self[onGround]) && Eq(self[substate_COYOTETIME], 0)) {
        self[object_Sprite] = Gt(self[speed_V], -0.5) ? 23 : 42;
        self[sprite_Loop] = 0;
    }
}
