// The fixture the bucket playing programs share: the players' keys, a file
// resumed on the first map and a stage entered from there, and the first
// player's run and jump into a bucket.
#ifndef TESTS_GAME_ROOMS_BUCKETPLAY_H
#define TESTS_GAME_ROOMS_BUCKETPLAY_H

#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

class BucketPlay : public OwnGamePlay {
protected:
    // The first player's keys: the arrows, Space to jump; and the second's:
    // A and D to walk, K to jump, S for down (the turtle's ground pound in
    // the air).
    static constexpr int kLeft = 37, kRight = 39, kJump = 32;
    static constexpr int kSecondLeft = 65, kSecondRight = 68, kSecondJump = 75, kSecondDown = 83;
    // The base state in a bucket.
    static constexpr double kInBucket = 5;
    static constexpr int kWalkFrames = 600, kMoveFrames = 90, kRestFrames = 240;

    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kSecondLeft, kSecondRight, kSecondJump, kSecondDown}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    std::string Where() {
        return PlayAt(m_errors) + ", first at " + std::to_string(V(One(), x)) + "," + std::to_string(V(One(), y)) +
               " state " + std::to_string(V(One(), state)) + " base " + std::to_string(V(One(), baseState));
    }
    kwl::Val One() { return KeyPlay::First(game::assets::kPlayerOne); }
    kwl::Val Two() { return KeyPlay::First(game::assets::kPlayerTwo); }
    using KeyPlay::First;
    bool OnGround(const kwl::Val& who) { return IsTrue(F().Of(who)[onGround]); }
    void Down(int key) { IO_OnKeyDown(key, 0, false); }
    void Up(int key) { IO_OnKeyUp(key, 0); }
    // A file resumed on the first map, with the duck alone or with both
    // characters ("0|-1", "0|1"), and the stage entered from there.
    void Into(int32_t stage, const std::string& players) {
        const std::string save = ProgressSave({61}, players, 1, 61);
        ASSERT_FALSE(save.empty());
        ASSERT_EQ(OnTheFirstMap(save), "") << PlayAt(m_errors);
        ASSERT_TRUE(G().Enter(stage));
        G().Frames(60);
        ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(One()); }, kRestFrames)) << Where();
    }
    // The same with both characters, two players switched on from the pause
    // menu, the second roaming free under its own keys.
    void IntoAsPair(int32_t stage) {
        Into(stage, "0|1");
        if (HasFatalFailure()) return;
        ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
        G().Frames(30);
        ASSERT_TRUE(IsTrue(F().Of(Two())[isMultiplayer_FreeRoam]) && IsTrue(F().Of(Two())[isPlayer]))
            << "the second player does not roam free" << Where();
    }
    // The first player runs right to the bucket and jumps in.
    void JumpIn(const kwl::Val& bucket) {
        Down(kRight);
        const bool ran = Until([&] { return V(One(), x) >= V(bucket, x) - 40; }, kWalkFrames);
        Down(kJump);
        const bool over = ran && Until([&] { return V(One(), x) >= V(bucket, x) - 8; }, kMoveFrames);
        Up(kJump);
        Up(kRight);
        ASSERT_TRUE(over && Until([&] { return V(One(), baseState) == kInBucket; }, kMoveFrames))
            << "the jump did not drop into the bucket" << Where();
    }
};

}  // namespace gametest

#endif
