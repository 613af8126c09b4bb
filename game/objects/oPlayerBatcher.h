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

    // ---- the bucket passes' sections and the minigame modes' locals and
    // sections (oPlayerBatcher_Buckets.cpp, oPlayerBatcher_Minigame*.cpp) ----
    Val inWater;   // modes 1 and 4: the player is in water this frame
    Val turnPose;  // mode 4: the pose shown while the player turns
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
    // The movement and state logic of a player the pause gate lets through.
    void OnFootMovement();
    // The middle of the movement: the horizontal speed model, the action and
    // jump dispatch, the vertical motion with the kill plane and the partner
    // actions (oPlayerBatcher_OnFootSpeed.cpp).
    void OnFootSpeedAndDispatch();
    // The dance, heal, piggyback and tag-team animations after every mount
    // branch (oPlayerBatcher_Pairs.cpp).
    void PairAnimations();
};
