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
    Val speedFactor_H = 1;
    Val jumpFactor = 1;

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
    // The on-foot movement's frame locals: the factors, signs and absolute
    // values taken at its start, the forced direction and the scaled move
    // input the speed model reads, and the scratch of the paused branch, the
    // charged spin and the horizontal input.
    Val forcedMove = 0;
    Val sign_AccelMove = 0;
    Val abs_AccelDeflect = 0;
    Val sign_SpeedH = 0;
    Val sign_SpeedV = 0;
    Val abs_AccelAttack = 0;
    Val move_Scaled = 0;
    Val turnAgainstInertia = 0;
    Val spinCharge_Threshold;
    Val halfHeight;
    Val liftStep;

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

    // ---- the bucket passes' sections and the minigame modes' locals and
    // sections (oPlayerBatcher_Buckets.cpp, oPlayerBatcher_Minigame*.cpp) ----
    Val inWater;   // modes 1 and 4 and the mounts: the player is in water this frame
    Val turnPose;  // mode 4 and the mounts: the pose shown while the player turns
    void RiderDepth();
    void BucketFloat();
    void BucketNeighbourDepth(const Val& riders, Val& partDepth);
    void SailWithTheDrift();
    void BucketTilt(const Val& push);
    void ChooseWake(const Val& facing);
    void RunWake();
    // Steps the four modes share.
    bool MinigameLanding();
    void MinigameAirborne();
    bool MinigameTurn();
    void MinigameClosing(bool collide);
    void EndMinigameMultiplier();
    // Mode 1: charged jump; mode 2: auto-runner; mode 3: climbing meter
    // (body while unpaused, closing every frame); mode 4: swimmer (true ends
    // the event).
    void ChargedJump();
    void AutoRunner();
    void AutoRunnerBoostSound();
    void AutoRunnerJump();
    void ClimbingMeter();
    void ClimbingKnockBack();
    void ClimbingControls();
    void ClimbingClose();
    bool Swimmer();
    void SwimmerHorizontal();
    void SwimmerJump();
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
    void PausedGroundPound();
    void PiggybackThrow();
    // The movement and state logic of a player the pause gate lets through
    // (oPlayerBatcher_OnFootMove.cpp): the factors and gravity, the ground
    // contact around the attack timing, the horizontal input, then the speed
    // model and dispatch, and last the turn and the pose.
    void OnFootMovement();
    void MovementFactors();
    void DropDashCountdown();
    void Swimming();
    void LandingResets();
    void WallCling();
    void AttackTiming();
    void ChargedSpin();
    void GroundContact();
    void Grounded();
    void FreeRoamHandBack();
    void OnGroundWindow();
    void Airborne();
    void HorizontalInput();
    void TurnAndPose();
    void BreathCloud();
    // The middle of the movement: the horizontal speed model, the action and
    // jump dispatch, the vertical motion with the kill plane and the partner
    // actions (oPlayerBatcher_OnFootSpeed.cpp).
    void OnFootSpeedAndDispatch();
    // The dance, heal, piggyback and tag-team animations after every mount
    // branch (oPlayerBatcher_Pairs.cpp).
    void PairAnimations();

    // ---- pair animations (oPlayerBatcher_Pairs.cpp) ----
    // The player's form for the pair poses (swapped by the form-swap chaos
    // modifier) and whether that modifier is on.
    Val turtleForm;
    Val formSwap;
    void DanceAnimation();
    void HealAnimation();
    void ClimbOnAnimation();
    void GetOffAnimation();
    void PartnerHop(double height);
    void TagTeamAnimation();
    void TagTeamApproach(bool fromWaterOrCannon);
    void TagTeamPass(bool fromWaterOrCannon);
    void TagTeamEnd();
    bool NothingBelow();
    // ---- on-foot speed model and dispatch (oPlayerBatcher_OnFootSpeed.cpp) ----
    // Set here.
    Val jumpSoundPending = 0;  // the default take-off sound is still to play
    Val carryingPartner = 0;   // the piggyback request found the partner already carried
    void SpeedAccelerations();
    void SpeedSum();
    void StateCorrections();
    void AttackFriction();
    void ActionDispatch();
    void PiggybackThrowStart();
    void GroundPoundStart();
    void JumpDispatch();
    void JumpPreparation();
    void WallJump();
    void TakeOffSound();
    void JumpHold();
    void VerticalMotion();
    void Climb();
    void GravityAdjustments();
    void VerticalLimits();
    void AttackClash();
    void CatchUpWarp();
    void PartnerDispatch();
    void Piggyback();
    void PartnerCall();
    // ---- the Vorido and Zader mounts (oPlayerBatcher_MountVorido.cpp,
    // oPlayerBatcher_MountZader.cpp) ----
    // The Vorido's locals of one rider's frame (inWater and sign_SpeedH are
    // the step's shared locals, set afresh by each branch that reads them).
    Val splashColour;   // the water's splash colour, a little paler
    Val friction;       // damping of the speed parts: water, ice or land (every mount)
    Val restSink;       // the slow sink speed_V settles to in water
    Val chargeFrames;   // held frames of a full charge (30 hasty, else 45)
    Val moveLimit;      // the bound of accel_Move
    Val runAnimRate;    // |accel_Run| scaled to the animation speed
    Val attackActive;   // the lunge runs
    Val dashActive;     // the dash runs
    Val endDash;        // the dash turns into a lunge this frame
    // The Zader's locals: the damping factor and whether it flies in water.
    Val flightDamping;
    Val flightInWater;
    // Shared by both: a momentum part (accel_Attack, accel_Deflect) decays by
    // 5 percent a frame and is dropped below 0.5; the poses of the states
    // every mount shows alike (true when one of them applied).
    void DecayMomentum(kwl::Var& part);
    bool MountStatePose();
    void VoridoMove();
    void VoridoCharge();
    void VoridoChargingSwim();
    void VoridoWaterSwim();
    void VoridoLandFlop();
    void VoridoBookkeeping();
    void VoridoPose();
    void ZaderSteering();
    void ZaderVertical();
    void ZaderScreech();
    void ZaderButtons();
    void ZaderFall();
    void ZaderPose();
    void ZaderEcho();

    // ---- the rides of Ziv, Rivaza and Rirar: their frame locals, the steps
    // the mounts share (oPlayerBatcher_Ride.cpp) and each mount's own
    // sections (oPlayerBatcher_MountZiv.cpp, _MountRivaza.cpp,
    // _MountRirar.cpp); they also use inWater, turnPose, sign_SpeedH and
    // friction above ----
    Val canSteer;       // Ziv: the input steers (not with the tongue out on the ground)
    Val facing;         // Ziv: the facing the tongue is placed from
    Val moveCap;        // Rivaza: the walking parts' caps this frame
    Val runCap;
    Val abs_AccelMove;  // Rivaza: |accel_Move| after this frame's push
    // The pause gate every ride opens with; false when the frame stops here.
    bool RideGate();
    void RideFrameStart();
    // The fall of one frame with the given strength (none in a cannon).
    void RideFall(const Val& strength);
    void RideSwimOrFall();
    void RideLandFall();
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
    // The pose's defaults, then the poses every mount shares (cannon, hurt,
    // knocked back); true when one of them is taken.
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
