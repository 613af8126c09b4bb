// A player's death pose read back from the frames drawn: a file played
// alone whose settings bind the restart to R, resumed on the first map and
// its second stage entered. The restart's death, pressed facing right or
// facing left, shows the dead body's first frame over the player's own box,
// whichever way it faces, as every other pose stands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

constexpr int kLeftKey = 37, kRightKey = 39;
constexpr int kSettleFrames = 60, kWalkFrames = 20;
// The death pose's number in the player's sprite table.
constexpr double kDeathPose = 20;

class DeathPoseDrawn : public drawtest::DrawnFrames<gametest::OwnStagePlay> {
protected:
    void TearDown() override {
        for (int key : {kLeftKey, kRightKey, kRestartKey}) Up(key);
        OwnStagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    // A file played alone whose settings bind the restart to R, resumed on
    // the first map, and stage 2 entered.
    void InStageTwoWithTheRestartKey() {
        AloneOnTheFirstMapWithTheRestartKey();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(G().Enter(a::s2)) << Where();
        ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 4 * kSettleFrames)) << Where();
    }
    // Walked a little with the arrow, then R: the dead body's first frame,
    // drawn, covers the player's box and nothing beside it.
    void DiesFacing(int key, double direction) {
        InStageTwoWithTheRestartKey();
        if (HasFatalFailure()) return;
        Down(key);
        G().Frames(kWalkFrames);
        Up(key);
        ASSERT_TRUE(Until([&] { return std::abs(Of(speed_H)) < 0.01 && OnGround(); }, kSettleFrames)) << Where();
        ASSERT_EQ(Of(object_Direction), direction) << Where();
        Down(kRestartKey);
        const bool died = Until([&] { return IsTrue(Of(isDying)) && Of(object_Sprite) == kDeathPose; }, kSettleFrames);
        Up(kRestartKey);
        ASSERT_TRUE(died) << "the restart brought no death" << Where();
        const Shown shown = DrawnFrame();
        ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
        ASSERT_EQ(Of(object_Sprite), kDeathPose) << "the body had left its death pose" << Where();
        const uint32_t body = Colour(F().Of(P())[sprite_index], Of(image_index));
        const double top = Of(bbox_top), bottom = Of(bbox_bottom);
        const int within = shown.Count(body, Of(bbox_left), top, Of(bbox_right), bottom);
        const int beside = shown.Count(body, Of(bbox_left) - 16, top, Of(bbox_left) - 1, bottom) +
                           shown.Count(body, Of(bbox_right) + 1, top, Of(bbox_right) + 16, bottom);
        EXPECT_GE(within, 12 * 12) << "the dead body does not cover its box" << Where();
        EXPECT_EQ(beside, 0) << "the dead body is drawn beside its box" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
};

TEST_F(DeathPoseDrawn, TheRestartsDeadBodyFacingRightIsDrawnOverItsBox) { DiesFacing(kRightKey, 1); }

TEST_F(DeathPoseDrawn, TheRestartsDeadBodyFacingLeftIsDrawnOverItsBox) { DiesFacing(kLeftKey, -1); }


}  // namespace
