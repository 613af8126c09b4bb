// The second boss's encounter director's end step: the travel scenery, the
// start gate and the scene machine around the fight. oCutscene_Boss2.cpp
// holds the director's events and its scenes before and after the fight;
// oCutscene_Boss2_Fight.cpp holds the fight itself, scene 4.
#pragma once

#include "game/names/Names.h"

struct Boss2Director : kwl::Frame {
    Val me;         // the director, reached from inside blocks for other instances
    Val lastFrame;  // scene 2: the marker of a boss animation held on its last frame
    Val soundCue;   // scenes 7 and 8: a carrier sound plays on this frame
    Val firstFrame; // scene 8: its first frame

    void Run();
    void NextScene();
    void Scenery();
    void Wait();
    void Jumps();
    void SetUpFight();
    void SlideToStop();
    void Pause();
    void CarrierIn();
    void RideAway();
    void End();

    // The fight (scene 4).
    void Fight();
    void NormalMode();
    void JumpReaction();
    void Walk();
    void Flight();
    void Swoop();
    void Cruise();
    void Spawner();
    void Defeat();
    void Charge();
    void RecoveryHop();
    void PoseBox();
    void BossGravity();
    bool AtWall(const Val& left, const Val& right);
};
