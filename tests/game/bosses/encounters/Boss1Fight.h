// The first boss's stage played by key presses, through the real start-up,
// on a save of file 0 that holds the stages before it cleared: the way from
// the first map through the stage before the boss into the boss stage, and
// the steps of its fight (the walk into the front tentacle, the shots struck
// away, the stomps onto the calm octopus), shared by the programs that play
// the encounter and that read back what its fight draws.
#pragma once

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/KeyPlay.h"

namespace boss1fight {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows move, Space jumps, Z attacks.
constexpr int kRight = 39;
constexpr int kLeft = 37;
constexpr int kJump = 32;
constexpr int kAttack = 90;
// The stage before the boss on the map's climb, and the stage numbers.
constexpr int32_t kStageBefore = a::s7;
constexpr double kStageBeforeNumber = 7;
constexpr double kBossStageNumber = 8;
// The stages cleared before the one before the boss, so that the map's
// paths are open up to it.
inline const std::vector<int> kClearedBefore = {61, 1, 2, 3, 4, 5, 6};
// Placed instances of the room the test looks at.
constexpr int32_t kMarker = 104070;
constexpr int32_t kWeatherSpot = 104093;
constexpr int32_t kWeatherZone = 104094;
constexpr int32_t kBucket = 104034;
// The boss's tentacles: the first stands behind it, the second on the side
// that faces the arena's middle, between the boss and the players.
constexpr int32_t kBackTentacle = 104046;
constexpr int32_t kFrontTentacle = 104044;
// The value of stageType once a stage's goal has cleared it.
constexpr double kStageCleared = 10;
// The boss's cinematic stages: the hat blown away, the lost hat, the fight,
// the first outro stage and the sinking.
constexpr double kHatBlown = 11;
constexpr double kHatLost = 12;
constexpr double kFight = 0;
constexpr double kOutro = 100;
// The intro stages of the tentacles' strike and of the pose after it.
constexpr double kStrike = 14;
constexpr double kPose = 15;
// The strike's count on each tentacle once played: the first plays both
// parts of it, the second only its start.
constexpr double kBackStruck = 3;
constexpr double kFrontStruck = 1;
// Steps of contact with a tentacle that a calm boss's anger bears.
constexpr double kCalmAnger = 3;
// The players' cutscene state and the state the ending carries them in.
constexpr double kCutsceneState = 6;
constexpr double kCarriedState = 4;
// The base state of a player riding a bucket.
constexpr double kRiding = 5;
// Frames the steps may take.
constexpr int kStageFrames = 2400;
constexpr int kRoomChangeFrames = 1500;
constexpr int kRestFrames = 240;
constexpr int kFightFrames = 9000;
// A stomp: the run starts this far from the boss's box; a running jump held
// this long carries a player about 69 pixels on, so it is taken once the
// middle of the player's box is this far before the boss box's left edge
// (from the left) or after it (from the right).
constexpr double kRunUp = 150;
constexpr double kTakeOffBefore = 60;
constexpr double kTakeOffAfter = 60;
constexpr int kJumpHeld = 14;
// Frames a walk makes no way before the player jumps.
constexpr int kHeldUp = 20;
// The boss needs this long of its pause left for a stomp to arrive before
// it dives.
constexpr double kStompTime = 100;
// A shot flying at the first player is struck once it is this near.
constexpr double kShotNear = 40;
constexpr int kAttackHeld = 8;

// One step of the encounter: what it is, the frames it may take after the
// step before, and what holds once it is reached.
struct Checkpoint {
    const char* what;
    int within;
    std::function<bool()> reached;
};

class Boss1Fight : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    Val Boss() { return First(a::oDevidoza); }
    Val Director() { return First(a::oCutscene_Boss1_Start); }
    Val Placed(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    double Boss(const kwl::VarAt& name) { return Exists(a::oDevidoza) ? V(Boss(), name) : -1; }
    double Director(const kwl::VarAt& name) { return V(Director(), name); }
    bool Shows(int32_t sprite) {
        return Exists(a::oDevidoza) && Eq(F().Of(Boss())[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, sprite));
    }
    std::string Where() {
        std::string at = " in room " + std::to_string(G().Room());
        if (Exists(a::kPlayerOne)) {
            at += ", player at " + std::to_string(V(Player(), x)) + "," + std::to_string(V(Player(), y)) +
                  " state " + std::to_string(V(Player(), state));
        }
        if (Exists(a::oDevidoza)) {
            at += ", boss at " + std::to_string(Boss(x)) + "," + std::to_string(Boss(y)) + " stage " +
                  std::to_string(Boss(isCutscene_Cinematic)) + " hp " + std::to_string(Boss(hp)) + " angry " +
                  std::to_string(Boss(isAngry)) + " shooting " + std::to_string(Boss(canShoot)) + " diving " +
                  std::to_string(Boss(isDiving)) + " pause " + std::to_string(Boss(pause_Action));
        }
        for (int32_t id : {kBackTentacle, kFrontTentacle}) {
            if (!Alive(Placed(id))) continue;
            at += ", tentacle " + std::to_string(id) + " box " + std::to_string(V(Placed(id), bbox_left)) + ".." +
                  std::to_string(V(Placed(id), bbox_right)) + "," + std::to_string(V(Placed(id), bbox_top)) + ".." +
                  std::to_string(V(Placed(id), bbox_bottom)) + " pose " + std::to_string(V(Placed(id), poseChange));
        }
        if (Exists(a::oDevidoza)) at += " anger " + std::to_string(Boss(meter_Anger));
        if (Exists(a::oCutscene_Boss1_Start)) {
            at += ", director " + std::to_string(Director(isActive)) + " scene " + std::to_string(Director(scene)) +
                  " time " + std::to_string(Director(scene_Time));
        }
        return at + G().Errors(m_errors);
    }
    // Plays the checkpoints in order: each must hold within its frames.
    void Play(const Checkpoint* steps, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            ASSERT_TRUE(Until(steps[k].reached, steps[k].within))
                << "not reached in " << steps[k].within << " frames: " << steps[k].what << Where();
        }
    }

    // A walk right along the floor and a jump onto the goal's spring, which
    // clears the stage. A player held up on the way (by the side of the
    // boss room's pool, from the bucket or the water) jumps out and on.
    void ToTheGoal() {
        const double springLeft = V(First(a::oGoal_Spring), bbox_left);
        IO_OnKeyDown(kRight, 0, false);
        double lastX = V(Player(), x);
        int heldUp = 0, jumping = 0;
        ASSERT_TRUE(Until([&] {
            const double now = V(Player(), x);
            heldUp = now > lastX + 0.5 ? 0 : heldUp + 1;
            lastX = std::max(lastX, now);
            if (jumping > 0 && --jumping == 0) IO_OnKeyUp(kJump, 0);
            if (heldUp >= kHeldUp && jumping == 0) {
                IO_OnKeyDown(kJump, 0, false);
                jumping = kJumpHeld;
                heldUp = 0;
            }
            return now >= springLeft - 24;
        }, kStageFrames)) << Where();
        IO_OnKeyUp(kJump, 0);
        IO_OnKeyDown(kJump, 0, false);
        G().Frames(12);
        IO_OnKeyUp(kRight, 0);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(Until([&] { return ToReal(F().global[g::stageType]) == kStageCleared; }, kRestFrames))
            << "the goal did not clear the stage" << Where();
    }
    // A few frames with the draw events on, so that what the room's
    // instances draw at this point raises its errors.
    void Drawn(int frames) {
        g_DrawEventsEnabled = true;
        G().Frames(frames);
        g_DrawEventsEnabled = false;
    }

    // The save resumed on the first map, the token on the marker of the
    // stage before the boss, and a confirm there; the stage before the boss
    // walked to its goal, back on the map on its marker, the token walked on
    // to the boss stage's marker and the stage entered. The first character
    // plays alone (the first stage's turtle, past its goal, was not met).
    void IntoTheBossRoom() {
        ASSERT_EQ(OnTheFirstMap(ProgressSave(kClearedBefore, "0|-1", 1, int(kStageBeforeNumber))), "") << Where();
        ASSERT_TRUE(OnMarkerTo(kStageBefore)) << Where();
        G().Frames(30);
        Press(kJump);
        ASSERT_TRUE(InRoom(kStageBefore, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
        G().Frames(60);
        ToTheGoal();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the stage before never led back to the map" << Where();
        EXPECT_GE(StageClear(kStageBeforeNumber), 1);
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << Where();
        ASSERT_TRUE(OnMarkerTo(kStageBefore)) << Where();
        // The path to the boss stage opens after the clear's own show.
        G().Frames(120);
        Press(kRight);
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << Where();
        ASSERT_TRUE(OnMarkerTo(a::s8)) << "the token did not reach the boss stage's marker" << Where();
        G().Frames(30);
        Press(kJump);
        ASSERT_TRUE(InRoom(a::s8, kRoomChangeFrames)) << "the marker did not enter the boss stage" << Where();
    }

    // Holds an arrow until the first player has reached x.
    void WalkTo(double to) {
        const int key = V(Player(), x) < to ? kRight : kLeft;
        IO_OnKeyDown(key, 0, false);
        Until([&] { return key == kRight ? V(Player(), x) >= to : V(Player(), x) <= to; }, 600);
        IO_OnKeyUp(key, 0);
        G().Frames(20);
    }
    // The boss floats calm at the surface between volleys, with time left
    // before its next dive.
    bool Stompable() {
        return Exists(a::oDevidoza) && Boss(isCutscene_Cinematic) == kFight && IsTrue(F().Of(Boss())[isActive]) &&
               Boss(isAngry) == 0 && Boss(isDiving) == 0 && Boss(canShoot) == 0 && Boss(pause_Action) > kStompTime;
    }
    // No shot lies between the spot a run starts from and the boss: the
    // shots fly away from the boss, so none meets the jump.
    bool ClearRunFrom(double start) {
        const Val shot = Obj(a::kSelfHurting);
        const int n = int(ToReal(F().Call(fn::instance_number, shot)));
        const double bossX = Boss(x);
        for (int k = 0; k < n; ++k) {
            const double shotX = V(F().Call(fn::instance_find, shot, k), x);
            if (std::abs(shotX - bossX) < std::abs(start - bossX) + 16) return false;
        }
        return true;
    }
    // The boss's shots hurt a player they meet: the first player turns to
    // one closing in on it and strikes it.
    bool ShotNear() {
        const Val shot = Obj(a::kSelfHurting);
        const int n = int(ToReal(F().Call(fn::instance_number, shot)));
        const double px = V(Player(), x);
        for (int k = 0; k < n; ++k) {
            const Val each = F().Call(fn::instance_find, shot, k);
            const double dx = V(each, x) - px;
            if (std::abs(dx) < kShotNear && dx * V(each, shoot_Speed) < 0) {
                m_shotSide = dx < 0 ? kLeft : kRight;
                return true;
            }
        }
        return false;
    }
    void StrikeShot() {
        IO_OnKeyDown(m_shotSide, 0, false);
        G().Frames(1);
        IO_OnKeyUp(m_shotSide, 0);
        IO_OnKeyDown(kAttack, 0, false);
        G().Frames(kAttackHeld);
        IO_OnKeyUp(kAttack, 0);
        G().Frames(kAttackHeld);
    }
    int m_shotSide = kRight;
    // The first player running at the boss, whose box's left edge is at
    // left, has come to the spot the stomp's jump is taken from.
    bool AtTakeOff(double left, bool fromLeft) {
        const double at = MidX(Player());
        return fromLeft ? at >= left - kTakeOffBefore : at <= left + kTakeOffAfter;
    }
    // A run and a jump onto the boss from the side that faces the arena's
    // middle: from the left at the right spot, from the right at the left.
    // The jump lands on the boss's top with the player's x within its box,
    // not past it (a calm boss dives from a player behind it).
    void Stomp() {
        const double left = Boss(bbox_left);
        const bool fromLeft = Boss(position) != 0;
        const double start = fromLeft ? left - kRunUp : left + kRunUp;
        WalkTo(start);
        if (!ClearRunFrom(start) || !Stompable()) return;
        const int key = fromLeft ? kRight : kLeft;
        IO_OnKeyDown(key, 0, false);
        Until([&] { return AtTakeOff(left, fromLeft); }, 120);
        // The jump, until it lands on the boss or has come down.
        const double hpBefore = Boss(hp);
        IO_OnKeyDown(kJump, 0, false);
        for (int n = 0; n < kJumpHeld + 20 && Boss(hp) == hpBefore; ++n) {
            if (n == kJumpHeld) IO_OnKeyUp(kJump, 0);
            G().Frames(1);
        }
        IO_OnKeyUp(kJump, 0);
        IO_OnKeyUp(key, 0);
    }

    // The tentacles and the first player, who stands on the floor.
    Val Tentacle(int32_t id) { return Placed(id); }
    // Within the reach of a player on the floor: its foot stands where the
    // player's feet are, not below them inside the floor, and it rises above.
    bool InReach(int32_t id) {
        return V(Tentacle(id), bbox_bottom) <= V(Player(), bbox_bottom) + 1 &&
               V(Tentacle(id), bbox_top) < V(Player(), bbox_bottom) - 1;
    }
    // Sunk below the players' feet, into the floor.
    bool Sunk(int32_t id) { return V(Tentacle(id), bbox_top) > V(Player(), bbox_bottom); }
    // The first player is not behind the boss, on the side away from the
    // arena's middle, where a calm boss ends its volley for it.
    bool InFrontOfTheBoss() {
        return Boss(position) == 0 ? V(Player(), x) >= Boss(bbox_left) : V(Player(), x) <= Boss(bbox_right);
    }
    // The wait in the middle: a shot flying at the first player is struck,
    // and a player knocked away walks back.
    void WaitInTheMiddle() {
        if (ShotNear()) {
            StrikeShot();
        } else if (std::abs(V(Player(), x) - Middle()) > 24) {
            WalkTo(Middle());
        }
    }
    // One frame's keys of the first player's walk into the front tentacle,
    // towards its middle: a shot flying at the player is struck first; the
    // tentacle knocks a player back, who walks in again.
    void TowardFrontTentacle() {
        if (ShotNear()) {
            LetGoOfTheWalk();
            StrikeShot();
            return;
        }
        const Val t = Tentacle(kFrontTentacle), p = Player();
        const double from = (V(p, bbox_left) + V(p, bbox_right)) / 2, to = (V(t, bbox_left) + V(t, bbox_right)) / 2;
        const int key = from < to ? kRight : kLeft;
        if (m_walkKey == key) return;
        LetGoOfTheWalk();
        IO_OnKeyDown(key, 0, false);
        m_walkKey = key;
    }
    void LetGoOfTheWalk() {
        if (m_walkKey != 0) IO_OnKeyUp(m_walkKey, 0);
        m_walkKey = 0;
    }
    int m_walkKey = 0;
    // Whether the boss was shooting at the frame before.
    bool m_wasShooting = false;

    // The middle of the arena, where the players wait out the boss's volleys
    // and dives: far enough from both spots for it to come up.
    double Middle() { return m_middle; }
    double m_middle = 0;
};

}  // namespace boss1fight
