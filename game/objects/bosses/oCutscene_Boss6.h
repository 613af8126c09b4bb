// The boss 6 director, oCutscene_Boss6: the invisible object in the boss room
// that runs the sixth encounter as a scene machine in its end step. The end
// step is a frame class told in several files: oCutscene_Boss6_Step.cpp holds
// the frame (the paused health-bar fill, the dispatch, the bars' slide);
// each group of scenes has a file of its own. The create event, alarm 0 and
// the drawing of the two health bars are in oCutscene_Boss6.cpp.
//
// The director reaches the actors by their objects, never by a stored
// instance; inside a visit of another instance it reaches its own variables
// through `me`, its id taken first thing in the frame.
#pragma once

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace boss6 {

namespace a = game::assets;

// The actors of the encounter.
constexpr int32_t kBoss = a::oVirazStorm;
constexpr int32_t kTentacles = a::oPlayer_Devidoza;
constexpr int32_t kPipt = a::oPlayer_CaptPipt;
constexpr int32_t kCarrier = a::oScenery_BossBarrel;
// The actor that leads the chase, and the one that closes the encounter.
constexpr int32_t kLeader = a::oPlayer_Ruzova;
constexpr int32_t kCloser = a::oRuzova;

// The health bars: slot 0 is the left bar, slot 1 the right one; row 1 of
// `healthBar` is a slot's fill frame (0 full, `healthBarFrames` empty).
constexpr int kLeftBar = 0;
constexpr int kRightBar = 1;
constexpr int kRowSprite = 0;
constexpr int kRowFrame = 1;
constexpr int kRowX = 2;
constexpr int kRowY = 3;

// The value of `scene_Time` that holds a scene: a pending or running bar
// fill, and the running middle battle.
constexpr double kHeld = 9999;

// The anchor of the second arena, where the players land in scene 5.
constexpr int32_t kArenaAnchor = 143957;

inline Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
inline Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
inline Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
inline Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

}  // namespace boss6

struct Boss6Step : kwl::Frame {
    void Run();

    // The health bars: the paused fill and its hand-over.
    void FillStep();
    void FillDone();
    // Runs the scene `scene` names; no scene for a value outside 1 to 15.
    void Dispatch();
    // Draws the sliding cover over the view, in and out in `direction`,
    // held until the rebuild behind it shortens it.
    void SlideCover(double direction);

    // Scene 1: the fly-in; scenes 2 and 3: arena entry and the sinking.
    void FlyIn();
    void ArenaEntry();
    void Sinking();
    void SinkStep();
    void DressTentacles();
    // Scene 4: the surfacing.
    void Surfacing();
    // Scene 5: the release and the change of arena.
    void TentacleRelease();
    void BossHover();
    void ReleaseCheck();
    void ChangeArena();
    // Scene 6: the boss rises again and the middle battle.
    void BossReturns();
    void ReturnTimeline();
    void MiddleBattle();
    void BossPatrol(bool piptDefeated);
    // Scenes 7 and 8: the boss withdraws; scene 9: the leader leaves.
    void Withdraw();
    void BossClimbs();
    void LeaderLeaves();
    // Scene 10: the changeover to the chase; scene 11: the chase and its
    // waves; scene 12: the departure and the scenery's hand-over.
    void Changeover();
    void ChaseArena();
    void ChaseStart();
    void Chase();
    void ChaseDefeat();
    void SpawnEnemy();
    void Departure();
    void DepartureArena();
    // Scene 13: the fall; scene 14: the revival; scene 15: the end.
    void Fall();
    void FallTimeline();
    void ClosingPlace();
    void Revival();
    void RevivalFlame();
    void MakeFlame();
    void Farewell();

    Val me;  // the director's id
};
