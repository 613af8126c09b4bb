// What the walk-through tests share: a stage of the stand-in package started
// in afresh and walked by key presses alone, from its start point along the
// floor, jumping where the walk wants it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "tests/game/rooms/KeyPlay.h"

namespace walkthrough {

namespace a = game::assets;
using kwl::Val;

// The default controls: the right arrow walks, Space jumps.
constexpr int kRight = 39;
constexpr int kJump = 32;
// The stage room walked.
constexpr int32_t kStage = a::s2;
// Frames the walks may take.
constexpr int kWalkFrames = 900;
constexpr int kWarpFrames = 600;

class WalkThrough : public gametest::OneGamePlay {
protected:
    double PlayerX() { return V(First(a::kPlayerOne), x); }
    // A jump: Space held for a few frames while the walk goes on.
    void Jump() {
        IO_OnKeyDown(kJump, 0, false);
        G().Frames(12);
        IO_OnKeyUp(kJump, 0);
    }
    // Starts in the stage, afresh, and lets its players drop onto the floor.
    void EnterStage(int32_t stage = kStage) {
        ASSERT_EQ(EnteredAfresh(stage), "");
        G().Frames(60);
        ASSERT_EQ(G().Room(), stage);
    }
    // From the stage's start, a walk right to under its first bonus warp
    // (the one nearest the start) and a jump into it, until the warp has
    // taken the players into a bonus room; the warp.
    kwl::Val IntoTheFirstBonusWarp(int32_t stage) {
        const Val warp = First(a::oBonus_Warp);
        const double warpMiddle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
        IO_OnKeyDown(kRight, 0, false);
        EXPECT_TRUE(Until([&] { return PlayerX() + 8 >= warpMiddle; }, kWalkFrames)) << Where();
        IO_OnKeyUp(kRight, 0);
        Jump();
        EXPECT_TRUE(Until([&] { return IsTrue(F().global[g::player_Warping]); }, 60))
            << "the jump did not reach the warp" << Where();
        EXPECT_TRUE(Until([&] { return G().Room() != stage && InBonusRoom(); }, kWarpFrames))
            << "no bonus room was entered" << Where();
        return warp;
    }
    bool InBonusRoom() {
        return std::string(game::KindOf(a::PackageName(a::Game(), a::Kind::Room, G().Room())).name) == "bonus";
    }
    // The pause menu's row now chosen.
    double Chosen() {
        const Val menu = First(a::oMenu);
        return ToReal(F().Of(menu)[option][F().Of(menu)[selectedOption]]);
    }
    std::string Where() { return " at x " + std::to_string(PlayerX()) + G().Errors(m_errors); }
};

}  // namespace walkthrough
