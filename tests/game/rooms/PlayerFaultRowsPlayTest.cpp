// Faults seen in play, each played by input: a rider who keeps the Ziv from
// an earlier room as far as the map and goes on into the arcade's
// minigame, the Ziv's jump off the ground, which raises a puff, and a jump
// out of a swaying hook's hold, pushed the way the hook travels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls.
constexpr int kLeft = 37, kRight = 39, kJump = 32;
constexpr int kWalkFrames = 600, kMoveFrames = 120;

class FaultRows : public gametest::OneGamePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump}) IO_OnKeyUp(key, 0);
        // Out of a minigame by the arcade hub, which ends its mode.
        if (ToReal(F().global[g::mode_Minigame]) != 0) {
            EXPECT_TRUE(G().Enter(a::m0));
            EXPECT_TRUE(Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, 30));
        }
        OneGamePlay::TearDown();
    }
    Val P() { return Controlled(); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    // The room entered afresh by way of the title and the first map, which
    // set a rider of an earlier case down.
    void EnterStage(int32_t room) {
        ASSERT_EQ(EnteredFromTheTitle(room), "") << PlayAt(m_errors);
        G().Frames(60);
        ASSERT_EQ(G().Room(), room);
    }
    // Stage 16: a walk right bumps the Hue statue, which lets a Ziv out; a
    // jump onto it rides it.
    void RideTheZiv() {
        EnterStage(a::s16);
        if (HasFatalFailure()) return;
        IO_OnKeyDown(kRight, 0, false);
        const bool bumped = Until([&] {
            return Exists(a::oHelperStatue_Hue) && V(First(a::oHelperStatue_Hue), collisionSuccess) != -4;
        }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(bumped) << "the walk never bumped the Hue statue" << Where();
        ASSERT_TRUE(Until([&] { return Exists(a::kZiv) && IsTrue(F().Of(First(a::kZiv))[onGround]); }, 400))
            << "the statue let no Ziv out" << Where();
        IO_OnKeyDown(kJump, 0, false);
        const bool riding = Until([&] { return Of(state_MOUNT_ID) == a::kZiv; }, kMoveFrames);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(riding) << "the jump never landed on the Ziv" << Where();
    }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

}  // namespace

// A rider keeps the Ziv from stage 16 as far as the map: the map sets the
// players down, so the arcade hub behind it and the auto-runner of stage 92
// are played on foot, without a runtime error. (Only the map, the level
// select and the title lead towards the hub, and each sets a rider down.)
TEST_F(FaultRows, ARiderLeavingForTheMapComesIntoTheMinigameOnFoot) {
    RideTheZiv();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::w1)) << "the map was not entered";
    G().Frames(30);
    ASSERT_TRUE(G().Enter(a::m1)) << "the moth hut was not entered";
    G().Frames(30);
    ASSERT_TRUE(G().Enter(a::m0)) << "the hub was not entered";
    G().Frames(30);
    EXPECT_EQ(Of(state_MOUNT_ID), -4) << "the rider came into the hub mounted" << Where();
    ASSERT_TRUE(G().Enter(a::s92));
    ASSERT_TRUE(Until([&] { return G().Room() == a::s92 && ToReal(F().global[g::mode_Minigame]) == 2; }, 30));
    G().Frames(120);
    EXPECT_EQ(Of(state_MOUNT_ID), -4) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On the Ziv let out of stage 16's statue: a jump off the ground raises a
// puff of dust behind the rider's feet.
TEST_F(FaultRows, TheZivsJumpOffTheGroundRaisesAPuff) {
    RideTheZiv();
    if (HasFatalFailure()) return;
    auto puffs = [&] {
        std::vector<double> at;
        for (const Val& e : All(a::oEffect)) {
            const double sprite = V(e, sprite_index);
            if (sprite == a::kSpriteJumpPuffSlow || sprite == a::kSpriteJumpPuffFast) at.push_back(V(e, x));
        }
        return at;
    };
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[onGround]) && TakesInput(); }, kMoveFrames)) << Where();
    G().Frames(20);
    ASSERT_TRUE(puffs().empty()) << "a puff was left from the mounting";
    const double feetX = Of(x), facing = Of(object_Direction);
    IO_OnKeyDown(kJump, 0, false);
    const bool up = Until([&] { return Of(speed_V) < 0 && !IsTrue(F().Of(P())[onGround]); }, 4);
    const std::vector<double> made = puffs();
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(up) << "the Ziv did not jump" << Where();
    ASSERT_EQ(made.size(), 1u) << "the Ziv's jump off the ground raised no puff" << Where();
    EXPECT_NEAR(made[0], feetX - facing * 7, 3) << "the puff is not behind the feet" << Where();
    G().Frames(30);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 29's first bonus room: past its three hooks a fourth sways along a
// horizontal path. The player is caught by it and jumps out of its hold,
// once while it travels right and once while it travels left: each jump
// carries half the hook's speed the way the hook was travelling.
TEST_F(FaultRows, AJumpOutOfTheSwayingHookIsPushedTheWayTheHookTravels) {
    for (const double way : {1.0, -1.0}) {
        SCOPED_TRACE(way > 0 ? "travelling right" : "travelling left");
        EnterStage(a::s29b1);
        if (HasFatalFailure()) return;
        std::string failure;
        const Val hook = CaughtByTheSwayingHook(failure);
        ASSERT_EQ(failure, "") << Where();
        // Held on until the hook travels the way wanted, at its full sway.
        double last = V(hook, x), step = 0;
        const bool travels = Until([&] {
            step = V(hook, x) - last;
            last = V(hook, x);
            return Of(baseState) != 19 || (step * way > 0.5 && std::abs(V(hook, speed_H)) >= 0.5);
        }, 400);
        ASSERT_TRUE(travels && Of(baseState) == 19) << "the hook never travelled that way with the player held"
                                                   << Where();
        const double sway = std::abs(V(hook, speed_H));
        IO_OnKeyDown(kJump, 0, false);
        const bool jumped = Until([&] { return Of(state) == 24; }, 3);
        const double push = Of(accel_Move);
        G().Frames(8);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(jumped) << "no jump out of the hook's hold" << Where();
        EXPECT_DOUBLE_EQ(push, way * sway * 0.5) << "the jump was not pushed the way the hook travels" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}
