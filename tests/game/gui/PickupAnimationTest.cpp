// The pick-up animation on the stand-in package: the flight's easing, snap
// and fade, its fixed length, the count on landing by kind of pick-up
// (coins, bonus collectibles, minigame coins with their roll-over), pausing,
// the unset placeholder, and the picture drawn at its GUI position.
#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

namespace {
std::vector<std::string>* g_pickupCalls = nullptr;
}  // namespace

KWL_ROUTINE_NAMED(pickuptest_Score, "pickuptest_Score", 4) {
    if (g_pickupCalls != nullptr) g_pickupCalls->push_back(gametest::DescribeCall("score", *this));
}
KWL_ROUTINE_NAMED(pickuptest_Lives, "pickuptest_Lives", 1) {
    if (g_pickupCalls != nullptr) g_pickupCalls->push_back(gametest::DescribeCall("lives", *this));
}

namespace {

class Pickup : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_pickupCalls = &calls;
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(minigame_UpdateScore, pickuptest_Score));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(minigame_UpdateLives, pickuptest_Lives));
        global[g::pause_All] = 0;
        global[g::coins] = 0;
        global[g::mode_Minigame] = 0;
        global[g::coins_Minigame] = 0;
        global[g::coins_Minigame_Collected] = 0;
        global[g::Bonus_Collectibles] = 3;
    }
    void TearDown() override {
        g_pickupCalls = nullptr;
        swaps.clear();
        StageDraw::TearDown();
    }
    // A picture set up as the collection script sets it up.
    Val Flying(double px, double py, int32_t kind) {
        Val p = Create(-9999, -9999, a::oGUI_Collectibles_Animation);
        Of(p)[posX] = px;
        Of(p)[posY] = py;
        Of(p)[collectible] = Obj(kind);
        Of(p)[sprite_index] = Spr(kBox);
        Of(p)[isActive] = 1;
        return p;
    }
    void EndStep(const Val& p, int frames = 1) {
        for (int n = 0; n < frames; ++n) {
            for (auto each : frame->With(p)) frame->Call(fn::event_perform, 3, 2);
        }
    }
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
};

// Every flight lasts 39 animated frames, from near the corner or far from
// it; a far one lands where it has got to. An axis snaps to the corner once
// closer than a quarter pixel while the other keeps easing, and the picture
// shrinks over its last four pixels.
TEST_F(Pickup, FlightEasesSnapsAndLandsAfterItsFixedTime) {
    for (double start : {5.1, 300.0}) {
        global[g::coins] = 0;
        Val p = Flying(start, start, a::oCoin);
        EndStep(p, 38);
        EXPECT_EQ(Real(global[g::coins]), 0) << start;
        EXPECT_TRUE(Active(p)) << start;
        EndStep(p);
        EXPECT_EQ(Real(global[g::coins]), 1) << start;
        EXPECT_FALSE(Active(p)) << start;
    }
    Val p = Flying(5.2, 100, a::oCoin);
    EndStep(p);
    EXPECT_EQ(Real(Of(p)[posX]), 5);
    EXPECT_NEAR(Real(Of(p)[posY]), 100 + (5 - 100) / 9.0, 1e-9);
    EXPECT_EQ(Real(Of(p)[sScale]), 1);
    Of(p)[posY] = 9;  // 4 away: eases to 5 + 4 * 8 / 9, a mean distance of 16 / 9
    EndStep(p);
    EXPECT_NEAR(Real(Of(p)[sScale]), (4 * 8 / 9.0) * 0.5 / 4, 1e-9);
}

// On landing, by kind: coins count up to their cap as whole numbers and
// bounce the stage's counter; bonus collectibles count down and bounce the
// countdown's; minigame coins score, and every hundredth turns into a life
// and a thousand points except in the score-only minigame.
TEST_F(Pickup, LandingCountsByKind) {
    Val stage = Create(0, 0, a::oStage);
    Of(stage)[squish_YScale] = 1;
    global[g::coins] = 99999;
    Val p = Flying(5, 5, a::oCoin);
    EndStep(p, 39);
    EXPECT_EQ(Real(global[g::coins]), 99999);
    EXPECT_NEAR(Real(Of(stage)[squish_YScale]), 1.33, 1e-9);
    global[g::coins] = 10.5;
    EndStep(Flying(5, 5, a::oCoin), 39);
    EXPECT_EQ(Real(global[g::coins]), 11);

    Val countdown = Create(0, 0, a::oGUI_Bonus_Countdown);
    Of(countdown)[squish_YScale] = 1;
    EndStep(Flying(5, 5, a::oBonus_Collectible), 39);
    EXPECT_EQ(Real(global[g::Bonus_Collectibles]), 2);
    EXPECT_NEAR(Real(Of(countdown)[squish_YScale]), 1.33, 1e-9);

    struct Case {
        double mode, coins;
        double coinsAfter;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {0, 10, 11, {"score(10,u,u,0)"}},
        {0, 99, 0, {"lives(u)", "score(1000,u,u,0)"}},
        {5, 99, 100, {"score(10,u,u,0)"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        global[g::mode_Minigame] = c.mode;
        global[g::coins_Minigame] = c.coins;
        global[g::coins_Minigame_Collected] = 0;
        EndStep(Flying(5, 5, a::oMinigame_Collectible), 39);
        EXPECT_EQ(Real(global[g::coins_Minigame]), c.coinsAfter) << c.mode << " " << c.coins;
        EXPECT_EQ(Real(global[g::coins_Minigame_Collected]), 1) << c.mode << " " << c.coins;
        EXPECT_EQ(calls, c.heard) << c.mode << " " << c.coins;
    }
}

// Paused frames do not count unless the flight is to finish; an unset
// picture never moves, never lands and still draws nothing while waiting.
TEST_F(Pickup, PausedAndUnsetPicturesHold) {
    Val p = Flying(200, 100, a::oCoin);
    EndStep(p);
    const double x = Real(Of(p)[posX]);
    global[g::pause_All] = 1;
    EndStep(p, 50);
    EXPECT_EQ(Real(Of(p)[posX]), x);
    EXPECT_EQ(Real(Of(p)[gTimer]), 1);
    EXPECT_EQ(Real(Of(p)[image_speed]), 0);
    Of(p)[finishUp] = 1;
    EndStep(p, 38);
    EXPECT_FALSE(Active(p));
    EXPECT_EQ(Real(global[g::coins]), 1);

    global[g::pause_All] = 0;
    Val unset = Create(-9999, -9999, a::oGUI_Collectibles_Animation);
    Of(unset)[posX] = 100;
    EndStep(unset, 60);
    EXPECT_TRUE(Active(unset));
    EXPECT_EQ(Real(Of(unset)[posX]), 100);
    EXPECT_EQ(Real(Of(unset)[gTimer]), 0);
}

// Drawn at its GUI position with its scale as size and alpha, only while
// set up.
TEST_F(Pickup, DrawsThePictureAtItsPosition) {
    Val p = Flying(100, 50, a::oCoin);
    const double fill = FillRed(kBox);
    int32_t s = DrawnOn(p, 8, 64, 320, 180, SURFACE_RGBA8UNORM, 0);
    EXPECT_NEAR(Red(s, 108, 58), fill, 0.01);
    EXPECT_EQ(Red(s, 120, 58), 0);
    Of(p)[sScale] = 0.5;
    s = DrawnOn(p, 8, 64, 320, 180, SURFACE_RGBA8UNORM, 0);
    EXPECT_NEAR(Red(s, 103, 53), fill * 0.5, 0.02);
    EXPECT_EQ(Red(s, 110, 53), 0);
    Of(p)[isActive] = 0;
    s = DrawnOn(p, 8, 64, 320, 180, SURFACE_RGBA8UNORM, 0);
    EXPECT_EQ(Red(s, 103, 53), 0);
}

}  // namespace
