// The player batcher, oInstanceBatcher_Player: the one controller that runs
// the per-frame logic of every player character. Its step event is a frame
// class told in several files: oPlayerBatcher.cpp holds the frame, the loop
// head, the capability table, the cannon upkeep, the normal-play common steps,
// the death fall and the end of a player's pass; the bucket passes, the
// minigame modes, the mounts, the on-foot model and the pair animations each
// add their sections in files of their own (oPlayerBatcher_*.cpp).
//
// A section that can end the whole step event early returns true; the caller
// then returns at once, leaving the rest of the frame's players and the final
// bucket pass for the next frame.
#pragma once

#include "game/names/Names.h"

struct PlayerBatcherStep : kwl::Frame {
    // Event-level locals: read once at the start of the event and shared by
    // every bucket and player of the frame.
    Val allPaused;
    Val playerDepth;
    Val bucketActive;
    Val groundPoundSeen;
    Val riddenBucket;
    Val bucketRider;
    Val minigameMode;
    Val waterDriftH;

    // Locals of one player's pass.
    Val pauseAll;
    Val pausePlayer;
    Val inCutscene;
    Val inCinematic;
    Val isActivePlayer;
    Val controls_Mirror;
    Val move_H;
    Val move_V;
    Val inBucket;
    Val roundedImageIndex;
    Val onConveyor;
    Val conveyorDirection;
    // The on-foot model's frame factors (the cannon flight sets them too).
    Val speedFactor_H;
    Val jumpFactor;

    // The capability flags: what the player may start this frame.
    Val allow_Attack;
    Val allow_Duck;
    Val allow_Attack_GroundPound;
    Val allow_Glide;
    Val allow_GroundPound;
    Val allow_Jump;
    Val allow_Move;
    Val allow_Piggyback;
    Val allow_PartnerCall;
    Val allow_TagTeam;
    Val allow_PiggybackAttack;
    Val allow_WarpToPartner;
    Val jump_Footing;
    Val allow_Gravity;
    Val allow_SpeedParticles;
    Val notDiving;
    // The on-foot input stage's scratch and the player's control device.
    Val pressValid;
    Val controlDevice;
    Val groundPoundOnDown;
    Val abs_AccelRun;

    void Run();
    bool PlayerPass();
    // The loop head: everything before the life test; true ends the event.
    bool LoopHead();
    void Countdowns();
    void LivingHead();
    void Capabilities();
    void CapabilityGrants();
    void ChargedSpinGrants();
    void GlideLanding();
    void ChaosWithdrawals();
    void CannonUpkeep();
    // Normal play; true ends the event.
    bool NormalPlay();
    void CommonSteps();
    void Assists();
    void CheckpointAssist();
    void HealAssist();
    void DeathFall();
    void StageDeath();
    void MinigameDeath();
    void DeathPose();
    void EndOfUpdate();

    // Buckets (oPlayerBatcher_Buckets.cpp).
    void BucketPrePass();
    void BucketFloatPass();
    void FinalBucketPass();
    // The minigame modes 1 to 4 (oPlayerBatcher_Minigames.cpp); true ends the
    // event.
    bool Minigame(int mode);
    // The mounts (oPlayerBatcher_Mount<name>.cpp); true ends the event.
    bool MountZiv();
    bool MountRivaza();
    bool MountRirar();
    bool MountVorido();
    bool MountZader();
    // On foot (oPlayerBatcher_OnFoot.cpp).
    void OnFoot();
    void OnFootFacing();
    void DropDashTint();
    void PausedLocks();
    void InputStage();
    void AttackButton();
    void DownButton();
    void GlideButton();
    void GroundPoundButton();
    void JumpButton();
    void MovePermission();
    void PiggybackButton();
    void TagTeamButton();
    void MenuAndChaos();
    void IdleMeasure();
    // The frame while the pause gate holds the player (paused branch).
    void OnFootPaused();
    // The movement and state logic of a player the pause gate lets through.
    void OnFootMovement();
    // The middle of the movement: the horizontal speed model, the action and
    // jump dispatch, the vertical motion with the kill plane and the partner
    // actions (oPlayerBatcher_OnFootSpeed.cpp).
    void OnFootSpeedAndDispatch();
    // The dance, heal, piggyback and tag-team animations after every mount
    // branch (oPlayerBatcher_Pairs.cpp).
    void PairAnimations();

    // ---- the rides of Ziv, Rivaza and Rirar: their frame locals, the steps
    // they share (oPlayerBatcher_Ride.cpp) and each mount's own sections
    // (oPlayerBatcher_MountZiv.cpp, _MountRivaza.cpp, _MountRirar.cpp) ----
    Val inWater;        // the rider swims this frame
    Val friction;       // the walking speed's damping factor
    Val canSteer;       // Ziv: the input steers (not with the tongue out on the ground)
    Val facing;         // Ziv: the facing the tongue is placed from
    Val turnPose;       // the pose shown while turning
    Val moveCap;        // Rivaza: the walking parts' caps this frame
    Val runCap;
    Val abs_AccelMove;  // Rivaza: |accel_Move| after this frame's push
    Val sign_SpeedH;    // Rirar: the motion's sign before the input
    // The pause gate every ride opens with; false when the frame stops here.
    bool RideGate();
    void RideFrameStart();
    // The fall of one frame with the given strength (none in a cannon).
    void RideFall(const Val& strength);
    void RideSwimOrFall();
    void RideLandFall();
    void RideFade(const kwl::Var& part);
    void RideStickyFloor();
    void RideKnockedBack();
    Val RideWalkSpeed();
    void RideChaosButtons();
    // The piggyback button gets off the mount; true when it did (the event ends).
    bool RideDismountButton();
    // The jump button: a jump is started through jump() when allowed and not
    // held on from before; true when the button is down.
    bool RideJumpButton(bool allowed, void (PlayerBatcherStep::*jump)());
    void RideCloseFrame();
    // The poses every ride shares first: cannon, hurt, knocked back; true when
    // one of them is taken.
    bool RidePoseOfState();
    bool RidePettingPose();
    // Ziv.
    void ZivWalk();
    void ZivGroundAndJump();
    void ZivJump();
    void ZivActions();
    void ZivTongueShot();
    void ZivTongueStep();
    void ZivTongueCancel();
    void ZivPose();
    // Rivaza.
    void RivazaRun();
    void RivazaPetting(const Val& pressed, const kwl::Var& lock);
    void RivazaHead();
    void RivazaJump();
    void RivazaBump();
    void RivazaPose();
    // Rirar.
    void RirarPuffTicks();
    void RirarSwimGravity();
    void RirarWalk();
    void RirarGroundCounters();
    void RirarSpouts();
    void RirarAttackSpout();
    void RirarTagTeamSpout();
    void RirarJump();
    void RirarPose();
};
