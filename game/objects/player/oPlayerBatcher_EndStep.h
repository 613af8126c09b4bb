// The player batcher's end step: a pass over every player that runs the
// companion (the character no player drives follows its leader along a
// recorded trail), settles every player's pose and sprite, blinks the
// companion while its leader is invincible, prepares the draw values and
// drags players with the mouse in the collision debug view.
//
// oPlayerBatcher_EndStep.cpp holds the pass; oPlayerBatcher_Companion.cpp the
// companion: hand-offs, trail, thrown motion, offset correction and poses.
// A section that can end the whole event early returns true.
#pragma once

#include <initializer_list>

#include "game/names/Names.h"

struct PlayerBatcherEndStep : kwl::Frame {
    // The batcher's horizontal room wrap, read before the pass.
    Val wrapH;
    // The copy of pause_Player taken at the start of an instance's pass.
    Val pausePlayer;

    // The leader (the companion's otherPlayer) as it stood before the
    // companion's block of this frame ran.
    Val leader;
    Val leader_baseState;
    Val leader_state;
    Val leader_mount;
    Val leader_throw;
    Val leader_dance;
    Val leader_onGround;
    Val leader_isTurning;
    Val leader_pauseThrow;
    Val leader_speedH;
    Val leader_speedV;
    Val leader_onMovingPlatform;
    Val leader_isNotIdle;
    Val leader_player;
    Val leader_moveDirectionH;
    Val leader_spriteAlt;
    Val leader_pushing;
    Val leader_directionV;
    Val leader_x;  // roundX, or x while the leader carries (base state 26)
    Val leader_y;
    Val leader_sprite;
    Val leader_direction;
    Val leader_spriteLoop;
    Val leader_imageSpeed;
    Val leader_xscale;
    Val leader_yscale;

    // Pose flags of the companion's replayed pose: climbing poses 5-8 while
    // the leader is in state 11, the poses 9-12, the plain poses 35 or 13.
    bool climbFlag = false;
    bool turnFlag = false;
    bool plainFlag = false;

    void Run();
    // One player's pass; true ends the event.
    bool PlayerPass();
    void PoseStep();
    void Blinking();
    void DebugDrag();

    // ---- the companion (oPlayerBatcher_Companion.cpp) ----
    // The whole block for a player no one drives; true ends the event.
    bool Companion();
    void Snapshot();
    // Piggyback request, state copy, free-roam trades and the hop-off from
    // a mount; true when the hop-off ends the event.
    bool HandOffs();
    // The companion's own cannon (7) and warp (40) states; true when one
    // took the place of the trail.
    bool OwnStates();
    void PoseFlags();
    void DelayAndOffset();
    void ThrownMotion();
    void Recording();
    void DeflectTimer();
    // True when a record was replayed.
    bool Replay();
    void Park();
    void OffsetCorrection();
    void RidingPoses();
    void PoseOverrides();
    // Whether a solid of the listed collision types lies at the offset.
    bool SolidAt(const Val& dx, const Val& dy, std::initializer_list<int> types);
};
