// Rarer branches of the Rirar and of the swimmer on foot, met in play by key
// presses alone from the rooms' own starts: the Rirar of stage 49 falling
// into its pool unpuffed sinks at most 2 a frame, pushing against the
// room's end wall it gains no speed, and the piggyback button does not take
// it off while the stage turns every player into one; a swimmer in stage
// 38's bonus pool holding the up button falls a little more slowly and
// strokes higher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads pixels.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kJump = 32;       // Space
constexpr int kPiggyback = 88;  // X
// The player's swimming state.
constexpr double kSwimming = 34;
// A swimmer's gravity with no button held.
constexpr double kSwimGravity = 0.03375;

class MountFootRows : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kUp, kRight, kDown, kJump, kPiggyback}) IO_OnKeyUp(key, 0);
        StagePlay::TearDown();
    }
    std::string Where() {
        return PlayAt(m_errors) + ", state " + std::to_string(Of(state)) + ", base " + std::to_string(Of(baseState)) +
               ", at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " v " + std::to_string(Of(speed_V)) +
               " puff " + std::to_string(Of(flag_Style)) + " mount " + std::to_string(Of(state_MOUNT_ID));
    }
    // Stage 49 entered afresh, its start's Rirar put on by the room's entry
    // and standing, ready for input.
    void OnStage49sRirar() {
        ASSERT_EQ(EnteredAfresh(a::s49), "");
        ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::kRirar && OnGround() && TakesInput(); }, 120))
            << Where();
        ASSERT_TRUE(IsTrue(F().Of(P())[mountTransformation])) << "the stage turned no one into a Rirar";
    }
};

// Jumped off the land into the pool, the Rirar is still unpuffed when it
// comes down into the water (on land it falls at up to 3.65): there its
// sink doubles up until it is capped at 2, and it stays at that cap to the
// pool's bottom.
TEST_F(MountFootRows, TheRirarJumpingIntoItsPoolUnpuffedSinksAtMostTwo) {
    OnStage49sRirar();
    if (HasFatalFailure()) return;
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(bbox_left) >= 375; }, 300)) << Where();
    Down(kJump);
    double fastestOnLand = 0, fastestSink = 0;
    int capped = 0;
    const bool landed = Until([&] {
        if (Of(baseState) != kSwimming) {
            fastestOnLand = std::max(fastestOnLand, Of(speed_V));
        } else if (!OnGround()) {
            EXPECT_EQ(Of(flag_Style), 0) << "the Rirar puffed up" << Where();
            fastestSink = std::max(fastestSink, Of(speed_V));
            if (Of(speed_V) == 2) ++capped;
        }
        return Of(baseState) == kSwimming && OnGround();
    }, 200);
    Up(kJump);
    Up(kRight);
    ASSERT_TRUE(landed) << "the Rirar never came down in the pool" << Where();
    EXPECT_EQ(fastestSink, 2) << "the unpuffed sink was not capped at 2";
    EXPECT_GE(capped, 3) << "the sink never held at its cap";
    EXPECT_LT(fastestOnLand, 2) << "the Rirar came into the water already falling fast";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Walked on to the room's end wall, the Rirar pushes against it: the walk
// adds nothing to its motion there, which stays at rest while the arrow is
// held.
TEST_F(MountFootRows, TheRirarPushingAgainstTheRoomsEndWallGainsNoSpeed) {
    OnStage49sRirar();
    if (HasFatalFailure()) return;
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(substate_PUSHING) != 0; }, 1200)) << "it never pushed a wall" << Where();
    for (int n = 0; n < 20; ++n) {
        G().Frames(1);
        EXPECT_NE(Of(substate_PUSHING), 0) << "frame " << n << Where();
        EXPECT_EQ(Of(accel_Move), 0) << "frame " << n;
        EXPECT_EQ(Of(accel_Run), 0) << "frame " << n;
        EXPECT_EQ(Of(speed_H), 0) << "frame " << n;
    }
    Up(kRight);
    EXPECT_EQ(Of(state_MOUNT_ID), a::kRirar) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The piggyback button, which gets a rider off a mount it got on, does not
// take a player off the Rirar the stage turned it into.
TEST_F(MountFootRows, ThePiggybackButtonDoesNotTakeOffTheStagesRirar) {
    OnStage49sRirar();
    if (HasFatalFailure()) return;
    for (int press = 0; press < 2; ++press) {
        Down(kPiggyback);
        G().Frames(5);
        Up(kPiggyback);
        G().Frames(5);
    }
    EXPECT_EQ(Of(state_MOUNT_ID), a::kRirar) << "the piggyback button took the stage's Rirar off" << Where();
    EXPECT_FALSE(Exists(a::kRirar)) << "a Rirar was left behind";
    EXPECT_TRUE(IsTrue(F().Of(P())[mountTransformation]));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On the pool's bottom in stage 38's second bonus room, a swimmer holding
// the up button falls with gravity eased to 0.99 of the swimmer's; its
// stroke there goes up faster than a stroke without it, by the up button's
// eighth added to the half strength of a stroke from rest.
TEST_F(MountFootRows, ASwimmerHoldingUpFallsMoreSlowlyAndStrokesHigher) {
    EnterAfreshOnFoot(a::s38b2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(baseState) == kSwimming && OnGround() && Of(x) > 240; }, 300)) << Where();
    Up(kRight);
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 60)) << Where();
    G().Frames(2);
    EXPECT_EQ(Of(gravity_Strength), kSwimGravity) << Where();
    // The stroke's first rise from the bottom, with or without Up held.
    auto stroke = [&](bool up) {
        if (up) {
            Down(kUp);
            G().Frames(1);
            EXPECT_DOUBLE_EQ(Of(gravity_Strength), kSwimGravity * 0.99) << "Up held did not ease the gravity";
        }
        Down(kJump);
        G().Frames(1);
        const double rise = Of(speed_V);
        Up(kJump);
        Up(kUp);
        EXPECT_TRUE(Until([&] { return OnGround() && Of(baseState) == kSwimming; }, 400)) << Where();
        G().Frames(2);
        return rise;
    };
    const double plain = stroke(false);
    const double withUp = stroke(true);
    ASSERT_LT(plain, 0) << "the stroke did not go up" << Where();
    EXPECT_NEAR(withUp / plain, 0.625 / 0.5, 0.05) << "plain " << plain << ", with Up " << withUp;
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
