// The boss 4 director, oCutscene_Boss4: the invisible object in the boss
// room that runs the fight as a scene machine. Its step event is a frame
// class told in several files: oCutscene_Boss4_Step.cpp holds the frame (snow
// level, pause, waiting pose, ground line, damage smoke, dispatch, pose
// update) and the entrance scenes; oCutscene_Boss4_Fight.cpp the fight cycle
// and the bee waves; oCutscene_Boss4_Defeat.cpp the defeat and the release.
// The create, collision and room-end events and the director's methods are
// in oCutscene_Boss4.cpp.
//
// The director reaches the boss and the other actors by their objects, never
// by a stored instance; inside a visit of another instance it reaches its own
// variables through `me`, its id taken first thing in the frame.
#pragma once

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace boss4 {

namespace a = game::assets;

// The boss of the encounter.
constexpr int32_t kBoss = a::oBV;
// The frame value of a scene that has no table entry: no scene runs.
constexpr double kLastScene = 5;

inline Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
inline Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
inline Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
inline Val PathRef(int32_t index) { return kwl::Frame::AssetRef(REF_PATH, index); }

}  // namespace boss4

struct Boss4Step : kwl::Frame {
    void Run();

    // The frame around the scenes.
    void Waiting();
    void GroundLine();
    void Smoke();
    // Runs the scene `scene` names; true when the scene ended the whole step.
    bool Dispatch();
    void BossPose();

    // Scenes 1 and 2: the entrance.
    void Opening();
    void Rise();

    // Scene 3: the fight cycle, run per boss with the boss as self.
    void Fight();
    void FightUpkeep();
    void ReturnToCentre();
    void SummonAnimation();
    void WaitForWave();
    void StartFlight();
    void FlyPath();
    void Cannon();
    void ComeBack();
    // Action 2: the bee waves, as the director (the boss is other).
    void BeeWaves();
    void PlaceBee(const Val& beeX, const Val& beeY, bool firstColumn);

    // Scene 4: the defeat; true when the scene ends (and with it the step).
    bool Defeat();
    void Burst();
    void LeadBee();
    void Escort();
    // Scene 5: the release.
    void Release();

    Val me;        // the director's id
    Val actionNow;  // the fight's action as the step began
    Val phaseSpeed;  // the visited boss's phase speed
};
