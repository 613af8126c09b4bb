// The enemy parent, pEnemy_1_Collision: its Create gives every enemy its
// variables, counts it among the room's enemies, configures one made after
// the room began, and binds the thirteen behaviour methods the enemy batcher
// calls each frame. The motion methods (turning, facing, waiting, gravity,
// speeds, knock-back, collision passes, movement lock) and the sprite and
// sound methods live here too; the controller has a file of its own.
#include "game/names/Names.h"
#include "game/assets/Assets.h"
#include "game/objects/enemies/pEnemy_1_Collision.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The in-water state of actors.
constexpr int kStateWater = 34;

// Event type and number of Room Start, performed on an enemy made after its
// room began.
constexpr int kEventOther = 7;
constexpr int kOtherRoomStart = 4;

}  // namespace

// ---- the motion methods ----

// applyFacesPlayer(faces = 1, targetX = 0): an inactive enemy turns toward
// the target x; the turn's countdown flips the facing at its half.
KWL_ROUTINE_NAMED(enemy_applyFacesPlayer, "kwl_Script_applyFacesPlayer@kwl_Object_pEnemy_1_Collision_Create_0", 2) {
    Val faces = arg(0, 1);
    Val targetX = arg(1, 0);
    if (Not(faces) || IsTrue(self[isActive]) || IsTrue(self[regenerating])) return;
    if (Ne(self[isTurning], 0)) {
        self[isTurning] -= 1;
        if (Eq(self[isTurning], self[isTurning_Window_Half])) Call(set_Direction, Sign(targetX - self[x]), undefined);
        return;
    }
    if (Ne(targetX, 0)) {
        // A screen wrap touching a player hides where the player really is.
        for (auto wrap : With(Obj(a::oEvent_ScreenWrap))) {
            if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::pPlayer)))) {
                targetX = 0;
                break;
            }
        }
    }
    if (Ne(targetX, 0)) {
        Val d = targetX - self[x];
        if (Gt(Abs(d), 5) && Ne(Sign(d), self[object_Direction])) {
            self[isTurning] = self[isTurning_Window] * self[canTurn];
        }
    }
}

// applyGravity(dryGravity, waterGravity, waterGravitySpecial): the gravity of
// this frame, lighter in water (the knockable kind lighter still); gives it.
KWL_ROUTINE_NAMED(enemy_applyGravity, "kwl_Script_applyGravity@kwl_Object_pEnemy_1_Collision_Create_0", 3) {
    if (Not(self[ignoresWater]) && Eq(self[baseState], kStateWater)) {
        if (Eq(self[baseObject], Obj(a::kKnockable))) {
            self[gravity_Strength] = arg(2);
            self[nerf_Speed_H] = 0.7;
            self[nerf_Speed_V] = 0;
        } else {
            self[gravity_Strength] = arg(1);
            self[nerf_Speed_H] = 0.7;
            self[nerf_Speed_V] = 0.4;
        }
    } else {
        self[gravity_Strength] = arg(0);
    }
    Return(self[gravity_Strength]);
}

// applyWaitUntilInView(countDown = 1): the wait before acting runs down while
// the enemy is in view or spawn-linked.
KWL_ROUTINE_NAMED(enemy_applyWaitUntilInView, "kwl_Script_applyWaitUntilInView@kwl_Object_pEnemy_1_Collision_Create_0", 1) {
    Val countDown = arg(0, 1);
    if (IsTrue(countDown) && (IsTrue(self[isSpawnLinked]) || IsTrue(self[isInView]))) {
        self[waitUntilInView] = Clamp(self[waitUntilInView] - 1, 0, 9999);
    }
}

// applyCollisionH(enabled): the horizontal pass. Half the knock-back stays out
// of the speed the collision script moves and tests with.
KWL_ROUTINE_NAMED(enemy_applyCollisionH, "kwl_Script_applyCollisionH@kwl_Object_pEnemy_1_Collision_Create_0", 1) {
    if (Not(arg(0))) return;
    if (IsTrue(self[canCollide])) {
        Val k = self[accel_Deflect] * 0.5;
        self[speed_H] -= k;
        Call(collision_Actor, 1, self[ledgePush]);
        self[speed_H] += k;
    } else {
        self[x] += self[speed_H];
    }
}

// applyCollisionV(): the vertical pass, then whether the enemy stands on a
// sticky floor.
KWL_ROUTINE_NAMED(enemy_applyCollisionV, "kwl_Script_applyCollisionV@kwl_Object_pEnemy_1_Collision_Create_0", 0) {
    if (IsTrue(self[canCollide])) {
        Call(collision_Actor, 0);
        bool sticky = IsTrue(self[onGround]) &&
                      IsTrue(Call(fn::place_meeting, self[x], self[y] + self[direction_V], Obj(a::oSticky_H)));
        self[substate_STICKY_FLOOR] = sticky;
    } else {
        self[y] += self[speed_V];
    }
}

// applyDeflect(): a knock-back shrinks by 5 % a frame down to 4, then by 0.1
// a frame, and snaps to 0 at 0.1.
KWL_ROUTINE_NAMED(enemy_applyDeflect, "kwl_Script_applyDeflect@kwl_Object_pEnemy_1_Collision_Create_0", 0) {
    Val size = Abs(self[accel_Deflect]);
    if (Gt(size, 0.1)) {
        if (Gt(size, 4)) self[accel_Deflect] *= 0.95;
        if (Gt(self[accel_Deflect], 0)) {
            self[accel_Deflect] -= 0.1;
        } else {
            self[accel_Deflect] += 0.1;
        }
    } else {
        self[accel_Deflect] = 0;
    }
}

// applySpeedH(): the walking speed along the facing plus the knock-back,
// reversed in the first half of a turn; a chaser (pattern 5) takes only a
// knock-back and otherwise keeps the speed its controller gave it.
KWL_ROUTINE_NAMED(enemy_applySpeedH, "kwl_Script_applySpeedH@kwl_Object_pEnemy_1_Collision_Create_0", 0) {
    if (Eq(self[move_Pattern], 5) && Ne(self[accel_Deflect], 0)) {
        self[speed_H] = self[accel_Deflect];
        return;
    }
    if (IsTrue(self[substate_STICKY_FLOOR])) self[nerf_Speed_H] *= 0.75;
    if (Ne(self[move_Pattern], 5)) {
        self[speed_H] = self[move_Speed] * self[object_Direction] * self[nerf_Speed_H] + self[accel_Deflect];
        if (Gt(self[isTurning], self[isTurning_Window_Half])) self[speed_H] = -self[speed_H];
    }
}

// applySpeedV(maxFall = 4): gravity into the vertical speed, the fall limited
// (by the swimming speed in water).
KWL_ROUTINE_NAMED(enemy_applySpeedV, "kwl_Script_applySpeedV@kwl_Object_pEnemy_1_Collision_Create_0", 1) {
    Val maxFall = arg(0, 4);
    self[speed_V] += self[gravity_Strength] * self[gravity_Direction];
    if (Eq(self[baseState], kStateWater) && Gt(self[speed_V], self[speed_Swim])) {
        self[speed_V] = self[speed_Swim];
    } else if (Gt(self[speed_V], maxFall)) {
        self[speed_V] = maxFall;
    }
}

// applyTurning(turn = 1, speed = speed_H): the slow-down and turn countdowns
// run down; a speed against the facing starts a turn, which flips the facing
// at its half.
KWL_ROUTINE_NAMED(enemy_applyTurning, "kwl_Script_applyTurning@kwl_Object_pEnemy_1_Collision_Create_0", 2) {
    Val turn = arg(0, 1);
    Val speed = arg(1, self[speed_H]);
    self[isSlowing] -= Sign(self[isSlowing]);
    self[isTurning] = Clamp(self[isTurning] - 1, 0, 9999);
    if (!IsTrue(turn) || Eq(speed, 0)) return;
    Val s = Sign(speed);
    if (Ne(self[isTurning], 0)) {
        if (Eq(self[isTurning], self[isTurning_Window_Half])) Call(set_Direction, s, undefined);
    } else if (Ne(self[object_Direction], s)) {
        self[isTurning] = self[isTurning_Window] * self[canTurn];
        self[accel_Deflect] = 0;
    }
}

// lockMovement(): a locked enemy stands still; gives whether it is locked.
KWL_ROUTINE_NAMED(enemy_lockMovement, "kwl_Script_lockMovement@kwl_Object_pEnemy_1_Collision_Create_0", 0) {
    if (IsTrue(self[lock_Movement])) {
        self[speed_H] = 0;
        self[speed_V] = 0;
        Return(1);
        return;
    }
    Return(0);
}

// ---- the sprite and sound methods ----

// applySprite(): every second frame while in view the sprite is chosen and
// mirrored to the facing; the activity timer follows the psychic platforms;
// in the air the last fall speed is kept and the slope offset eases off.
KWL_ROUTINE_NAMED(enemy_applySprite, "kwl_Script_applySprite@kwl_Object_pEnemy_1_Collision_Create_0", 0) {
    Val wave = global[g::timer_Wave_2];
    Val psychic = global[g::platform_Psychic];
    if (Eq(wave, 1) && IsTrue(self[isInView])) {
        if (Not(self[spriteControlled])) Call(enemy_Sprite);
        Call(set_Direction, undefined, self[object_Direction]);
        self[image_yscale] = Sign(self[image_yscale]);
    }
    if (Ne(self[isActive_Timer], 0)) self[isActive_Timer] = Abs(psychic);
    if (Not(self[onGround])) {
        self[last_speed_V] = self[speed_V];
        self[drawSlopeOffset_Y] = Clamp(self[drawSlopeOffset_Y] - Sign(self[drawSlopeOffset_Y]), 0, 10);
    }
}

namespace {

struct EnemySfx : kwl::Frame {
    void Run();
    void Periodic();
    void ActionSound();
    void FrameSounds();
    Val Play(int32_t sound, const Val& gain, const Val& stop = Val(), const Val& pitch = Val(), int loops = 0) {
        return Call(sfx_Play, Snd(sound), 100, loops, gain, stop, undefined, undefined, undefined, pitch);
    }
};

}  // namespace

// applySFX(positionOnly = 0): the emitters follow the enemy; then the
// periodic sound of its kind, its looping action sound while in view and
// active, and the sounds of given animation frames.
KWL_ROUTINE_WITH_(enemy_applySFX, "kwl_Script_applySFX@kwl_Object_pEnemy_1_Collision_Create_0", EnemySfx, 1);
void EnemySfx::Run() {
    Call(emitter_Position);
    if (IsTrue(arg(0, 0))) {
        Return(1);
        return;
    }
    if (Ne(self[sound_Timer], 0)) Periodic();
    ActionSound();
    FrameSounds();
}

// A periodic sound every sound_Timer / 2 calls, louder when more of the kind
// are about (the crowd factor runs from 1 alone toward 1 in a crowd, dipping
// to 0.5 at five).
void EnemySfx::Periodic() {
    if (Lt(self[sound_Time], self[sound_Timer])) {
        self[sound_Time] += 2;
        return;
    }
    self[sound_Time] = 0;
    Val crowd = -3;
    for (auto each : With(self[baseObject])) crowd += 1;
    Val f = crowd;
    if (Gt(crowd, 0)) f = 1 - Val(1) / crowd;
    if (Le(f, 0)) f = 1;
    Val base = self[baseObject];
    if (Eq(base, Obj(a::kIceWalkerA))) {
        Play(a::kSoundIceWalker, 1 - f * 0.5, undefined, 0.6);
    } else if (Eq(base, Obj(a::kIceWalkerB))) {
        Play(a::kSoundIceWalker, 1 - f * 0.5);
    } else if (Eq(base, Obj(a::kDoubleClang))) {
        Play(a::kSoundDoubleClang, 0.7 - f * 0.35);
    } else if (Eq(base, Obj(a::kTrackReplacement)) || Eq(base, Obj(a::kAccessoryJumperA)) ||
               Eq(base, Obj(a::kAccessoryJumperB)) || Eq(base, Obj(a::kEnemyNoSplash))) {
        Play(a::kSoundTrackWalker, 0.75 - f * 0.35);
    }
}

// The looping action sound runs while the enemy is in view and active (or
// loops regardless); a new loop starts at a random whole second so that
// loops started together do not play in step.
void EnemySfx::ActionSound() {
    if (Not(self[isInView]) || (Not(self[isActive]) && Not(self[soundLoops]))) {
        Call(sfxAction_Stop);
        return;
    }
    if (IsTrue(Call(fn::audio_is_playing, self[sfx_Action]))) return;
    Val base = self[baseObject];
    int32_t sound = -1;
    double gain = 1;
    if (Eq(base, Obj(a::kHardShellA))) {
        sound = a::kSoundHardShellLoop;
    } else if (Eq(base, Obj(a::kBossLocked))) {
        if (IsTrue(self[isAngry])) sound = a::kSoundBossLoopA;
    } else if (Eq(base, Obj(a::kNoBonusC))) {
        sound = Eq(IRandomRange(1, 2), 1) ? a::kSoundBossLoopA : a::kSoundBossLoopB;
    } else if (Eq(base, Obj(a::kRegeneratorB)) || Eq(base, Obj(a::kRegenerator))) {
        sound = a::kSoundRegeneratorLoop;
    } else if (Eq(base, Obj(a::kHookTrade))) {
        sound = a::kSoundHookTradeLoop;
        gain = 0.7;
    } else if (Eq(base, Obj(a::kLoopingWalker))) {
        sound = a::kSoundLoopingWalkerLoop;
    } else if (Eq(base, Obj(a::kEnemyNoSplash))) {
        sound = a::kSoundNoSplashLoop;
    } else if (Eq(base, Obj(a::kBumper))) {
        sound = a::kSoundBumperLoop;
        gain = 0.025;
    }
    if (sound < 0) return;
    self[sfx_Action] = Play(sound, gain, self[sfx_Action], undefined, 1);
    if (IsTrue(Call(fn::audio_is_playing, self[sfx_Action]))) {
        Val last = Call(fn::floor, Call(fn::audio_sound_length, self[sfx_Action]) * 0.9);
        Call(fn::audio_sound_set_track_position, self[sfx_Action], IRandomRange(0, last));
    }
}

// A sound when the animation leaves certain frames, chosen by the frame left.
void EnemySfx::FrameSounds() {
    Val frameNow = Call(fn::floor, self[image_index]);
    if (Eq(self[last_Frame], frameNow)) return;
    Val left = self[last_Frame];
    Val base = self[baseObject];
    if (Eq(base, Obj(a::kHopper))) {
        bool watching = Not(self[InProximity]) || Eq(self[InProximity], 3);
        if (watching && Eq(self[sprite_index], Spr(a::kSpriteHopperHop)) && Eq(left, 0)) Play(a::kSoundHopperHop, 0.4);
    } else if (Eq(base, Obj(a::kDamagingShooterB))) {
        if (IsTrue(self[pause_Action3])) {
            if (Eq(left, 0)) {
                Play(a::kSoundShooterFrame0, 1);
            } else if (Eq(left, 7)) {
                Play(a::kSoundShooterFrame7, 0.7);
            } else if (Eq(left, 10)) {
                Play(a::kSoundShooterFrame10, 0.7);
            }
        }
    } else if (Eq(base, Obj(a::kChosenDropperA))) {
        bool climbing = Eq(self[sprite_index], Spr(a::kSpriteSlowDropperClimbA)) ||
                        Eq(self[sprite_index], Spr(a::kSpriteSlowDropperClimbB));
        if (climbing && (Eq(left, 1) || Eq(left, 3))) Play(a::kClimbSound, 0.8);
    } else if (Eq(base, Obj(a::kPushedEnemy))) {
        if (Eq(left, 0)) {
            Play(a::kSoundPushedStepA, 0.4);
        } else if (Eq(left, 3)) {
            Play(a::kSoundPushedStepB, 0.4);
        }
    }
    self[last_Frame] = frameNow;
}

// ---- the Create ----

KWL_EVENT(kwl_Object_pEnemy_1_Collision_Create_0) {
    EventInherited();
    Call(object_Variables);
    Call(enemy_Variables);
    Call(enemy_SpriteMatrix);
    Call(enemy_SpriteSize);
    global[g::Bonus_Enemies] += 1;
    self[destroy] = 0;
    self[last_speed_V] = 0;
    self[hp] = 1;
    self[isBoss] = 0;
    self[bossExists] = 0;
    self[isUntouchable] = 0;
    self[isAngry] = 0;
    self[meter_Anger] = 0;
    self[isActive] = 0;
    self[isSlowing] = 0;
    self[isSlowing_Reset] = 0;
    self[isTurning_Window] = 8;
    self[isTurning_Window_Half] = 4;
    self[canTurn] = 1;
    self[lock_Movement] = 0;
    self[destroyOnDespawn] = 0;
    self[sprite_Loop] = 1;
    self[last_X] = self[x];
    self[last_Y] = self[y];
    self[saved_offset_X] = 0;
    self[saved_offset_Y] = 0;
    self[saved_Rotation_Offset] = 0;
    self[saved_IgnoresWater] = 0;
    self[customMovementApplied] = 0;
    self[collisionTarget] = -1;
    Call(enemy_Vulnerabilities);
    Call(enemy_Movement, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    Call(spawn_EnemyAttributes);
    self[ignoreSolids] = 0;
    self[cork] = -1;
    self[cork_ShootSpeed] = 2.25;
    self[cork_DistanceThreshold] = 50;
    // No shot delay until a kind's own set-up gives one: a shooter whose kind
    // gives none (the damaging shooter) reloads at once and fires with each
    // run of its firing animation, where reading an unset delay would leave
    // its shot timer unset and the shooter broken for good.
    self[fireDelay] = 0;
    Call(emitter_Create);
    self[pEmitter] = 1;
    self[ledgeChecks] = 0;
    self[cooldown_LedgeChecks] = 15;
    self[ignoreTriggers] = 0;
    self[spawningEffect] = 0;
    self[regenerates] = 0;
    self[regenerating] = 0;
    self[swimming_WaterType] = -1;
    self[regionTransition] = 0;
    self[pointsAwarded] = 0;
    self[phasedOut] = 0;
    // One made after its room began configures itself as placed ones do at
    // room start (before its methods exist).
    if (Not(global[g::room_JustStarted])) EventPerform(kEventOther, kOtherRoomStart);
    self[enemyController] = Method(enemy_Controller);
    self[applyFacesPlayer] = Method(enemy_applyFacesPlayer);
    self[applyGravity] = Method(enemy_applyGravity);
    self[applyWaitUntilInView] = Method(enemy_applyWaitUntilInView);
    self[applyCollisionH] = Method(enemy_applyCollisionH);
    self[applyCollisionV] = Method(enemy_applyCollisionV);
    self[applyDeflect] = Method(enemy_applyDeflect);
    self[applySFX] = Method(enemy_applySFX);
    self[applySpeedH] = Method(enemy_applySpeedH);
    self[applySpeedV] = Method(enemy_applySpeedV);
    self[applySprite] = Method(enemy_applySprite);
    self[applyTurning] = Method(enemy_applyTurning);
    self[lockMovement] = Method(enemy_lockMovement);
}
