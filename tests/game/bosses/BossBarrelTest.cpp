// The storm fight's barrels on the stand-in package: their creation, the
// figure's flight with the director's values, the impact once landed, the
// animation that stops on its last frame, and the drawing read back from the
// headless device. The shake and the sounds are recorded.
#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/StageDraw.h"

namespace {

// Shared by the recorder routines and the tests, in call order. The recorders run as script
// routines with no way to reach the fixture, so the list lives at file scope and has to be emptied
// around each test.
std::vector<std::string> g_barrelCalls;

}  // namespace

// Each call noted with the object of the instance it ran as.
#define BARREL_RECORDER(name)                                                             \
    KWL_ROUTINE_NAMED(barreltest_##name, "barreltest_" #name, 0) {                        \
        g_barrelCalls.push_back(gametest::DescribeCall(#name, *this) + "@" +              \
                                std::to_string(int(ToReal(self[object_index]))));         \
    }

BARREL_RECORDER(sfx_Play)
BARREL_RECORDER(screenshake_Impact)

namespace {

// Event type and number pairs handed to event_perform. The two sevens are different things: the
// "other" event type, and the animation end within it.
constexpr int kStepEvent = 3, kEndStep = 2, kOtherEvent = 7, kAnimationEnd = 7, kDrawEvent = 8;
// Values of a barrel's isActive. Creation leaves it at 0, the waiting state, so a test picks the
// later states by hand.
constexpr double kFlight = 1, kLanded = 2;

class BossBarrel : public StageDraw {
protected:
    // A fatal failure in the base set-up only returns from the base's own function, so it is
    // checked here before anything relies on the stage.
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_barrelCalls.clear();
        swaps.push_back(std::make_unique<Swap>(sfx_Play, barreltest_sfx_Play));
        swaps.push_back(std::make_unique<Swap>(screenshake_Impact, barreltest_screenshake_Impact));
        global[g::pause_All] = 0;
    }
    void TearDown() override {
        swaps.clear();
        g_barrelCalls.clear();
        StageDraw::TearDown();
    }
    // A barrel with the values the director gives the n-th living player's
    // barrel (a player whose index is the given one).
    Val Barrel(double x, double y, double playerIndex) {
        Val barrel = Create(x, y, a::oScenery_BossBarrel);
        Of(barrel)[playerSprite] = Spr(a::kSpriteTurtlePose60);
        // Staggers the figures by 15 steps per player index: 0 for the first, 15 for the second.
        Of(barrel)[pause_Action] = 15 * playerIndex;
        Of(barrel)[drawPlayer] = 1;
        Of(barrel)[speed_H] = 200;
        Of(barrel)[speed_V] = 400;
        Of(barrel)[playerX] = x + 200;
        Of(barrel)[playerY] = y - 400 - 25;
        Of(barrel)[travelDistance] = 120;
        // Until here the speeds hold whole distances; dividing by travelDistance, which must
        // already be set, makes them per-step. 200 / 120 is about 1.67 across and 400 / 120 about
        // 3.33 down, so 120 moves end at x and y - 25.
        Of(barrel)[speed_H] = Of(barrel)[speed_H] / Of(barrel)[travelDistance];
        Of(barrel)[speed_V] = Of(barrel)[speed_V] / Of(barrel)[travelDistance];
        return barrel;
    }
    // Performs only the End Step event, on this barrel alone, rather than running whole frames.
    // Counts in the tests are therefore exact numbers of that event.
    void EndStep(const Val& barrel, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            for (auto each : frame->With(barrel)) frame->Call(fn::event_perform, kStepEvent, kEndStep);
        }
    }

    std::vector<std::unique_ptr<Swap>> swaps;
};

TEST_F(BossBarrel, StartsWaitingWithTheDefaultFigureUnplaced) {
    Val barrel = Create(50, 60, a::oScenery_BossBarrel);
    EXPECT_EQ(V(barrel, isActive), 0);  // from the parent's creation
    EXPECT_EQ(V(barrel, sprite_Loop), 0);
    EXPECT_EQ(V(barrel, drawPlayer), 1);
    for (auto* v : {&playerX, &playerY, &speed_H, &speed_V, &travelDistance}) EXPECT_EQ(V(barrel, *v), -1);
    EXPECT_EQ(V(barrel, playerSprite), a::kSpriteBarrelFigure);
    EXPECT_EQ(V(barrel, playerFrame), 0);
    EXPECT_EQ(V(barrel, pause_Action), 0);
    // Waiting: frozen on its first frame, the figure where it is.
    Of(barrel)[image_index] = 0.6;
    EndStep(barrel, 3);
    EXPECT_EQ(V(barrel, image_index), 0);
    EXPECT_EQ(V(barrel, playerX), -1);
}

TEST_F(BossBarrel, TheFigureFliesInAfterItsWaitAndVanishesOnTheHundredAndTwentyFirstMove) {
    for (double playerIndex : {0.0, 1.0}) {
        SCOPED_TRACE(playerIndex);
        Val barrel = Barrel(200, 300, playerIndex);
        Of(barrel)[isActive] = kFlight;
        // A pause of 15 gives 14 still steps, because the fifteenth already moves the figure.
        const double wait = playerIndex == 0 ? 0 : 14;  // steps without a move
        EndStep(barrel, int(wait));
        EXPECT_EQ(V(barrel, playerX), 400);
        EndStep(barrel, 120);
        // The last step that draws it leaves it on the barrel, 25 above.
        EXPECT_NEAR(V(barrel, playerX), 200, 1e-9);
        EXPECT_NEAR(V(barrel, playerY), 275, 1e-9);
        EXPECT_EQ(V(barrel, travelDistance), 0);
        EXPECT_EQ(V(barrel, drawPlayer), 1);
        EXPECT_EQ(V(barrel, isActive), kFlight);
        // With travelDistance already at 0, this step lands the barrel instead of drawing the
        // figure again. playerFrame still gains its half, giving 60.5 for both players, so the
        // wait adds nothing to it.
        EndStep(barrel);
        EXPECT_EQ(V(barrel, isActive), kLanded);
        EXPECT_EQ(V(barrel, drawPlayer), 0);
        EXPECT_DOUBLE_EQ(V(barrel, playerFrame), 121 * 0.5);
        EXPECT_TRUE(g_barrelCalls.empty());
        frame->Call(fn::instance_destroy, barrel);
    }
}

TEST_F(BossBarrel, LandingShakesAndSoundsOnceAsTheStageManager) {
    Manager();
    Val barrel = Barrel(200, 300, 0);
    Of(barrel)[isActive] = kLanded;
    // A landed barrel at 0 still owes its impact; the step that handles it sets 1, which is why
    // three steps record one set of calls.
    Of(barrel)[pause_Action] = 0;
    Of(barrel)[image_index] = 0.6;
    EndStep(barrel, 3);
    // The suffix proves the calls ran with the stage manager as self, not the barrel.
    const std::string asManager = "@" + std::to_string(a::oStage);
    EXPECT_EQ(g_barrelCalls, (std::vector<std::string>{"screenshake_Impact(3,-2)" + asManager,
                                                       "sfx_Play(143,90,0,0.7)" + asManager,
                                                       "sfx_Play(96,100,0,0.7)" + asManager}));
    EXPECT_EQ(V(barrel, pause_Action), 1);
    EXPECT_NEAR(V(barrel, image_index), 0.6, 1e-6);  // its own animation runs

    // Without a stage manager there is no impact, and none is tried later.
    frame->Call(fn::instance_destroy, manager);
    g_barrelCalls.clear();
    Val alone = Barrel(100, 300, 0);
    Of(alone)[isActive] = kLanded;
    Of(alone)[pause_Action] = 0;
    EndStep(alone);
    EXPECT_EQ(V(alone, pause_Action), 1);
    Manager();
    EndStep(alone);
    EXPECT_TRUE(g_barrelCalls.empty());
}

TEST_F(BossBarrel, NothingMovesWhileTheGameIsPaused) {
    Manager();
    Val flying = Barrel(200, 300, 0);
    Of(flying)[isActive] = kFlight;
    Val landed = Barrel(100, 300, 0);
    // Its pause_Action is 0 here, so a single unpaused step would fire the impact and set it to 1.
    Of(landed)[isActive] = kLanded;
    global[g::pause_All] = 1;
    EndStep(flying, 5);
    EndStep(landed, 5);
    EXPECT_EQ(V(flying, playerX), 400);
    EXPECT_EQ(V(flying, travelDistance), 120);
    EXPECT_EQ(V(landed, pause_Action), 0);
    EXPECT_TRUE(g_barrelCalls.empty());
}

TEST_F(BossBarrel, TheAnimationStopsOnItsLastFrameUnlessItLoops) {
    for (double loop : {0.0, 1.0}) {
        Val barrel = Barrel(200, 300, 0);
        Of(barrel)[sprite_Loop] = loop;
        Of(barrel)[image_speed] = 1;
        // Starts away from the last frame, so a barrel that merely stopped would stay at 0.4 and
        // fail the check below.
        Of(barrel)[image_index] = 0.4;
        for (auto each : frame->With(barrel)) frame->Call(fn::event_perform, kOtherEvent, kAnimationEnd);
        EXPECT_EQ(V(barrel, image_speed), loop == 0 ? 0 : 1) << loop;
        EXPECT_NEAR(V(barrel, image_index), loop == 0 ? V(barrel, image_number) - 1 : 0.4, 1e-6) << loop;
    }
}

TEST_F(BossBarrel, DrawsTheBarrelAndTheFigureOverItUntilItHasLanded) {
    Val barrel = Barrel(10, 10, 0);
    // The samples tell the sprites apart by their red level alone, so equal fills would make the
    // checks below meaningless.
    ASSERT_NE(FillRed(a::kSpriteBossBarrel), FillRed(a::kSpriteTurtlePose60));
    // Puts the figure beside the barrel, so each can be sampled 5 pixels in from its own position
    // without overlap.
    Of(barrel)[playerX] = 40;
    Of(barrel)[playerY] = 10;
    int32_t s = DrawnOn(barrel, kDrawEvent, 0, 64, 64);
    EXPECT_NEAR(Red(s, 15, 15), FillRed(a::kSpriteBossBarrel), 0.01);
    EXPECT_NEAR(Red(s, 45, 15), FillRed(a::kSpriteTurtlePose60), 0.01);
    Surface_Free(s, true);
    // isActive stays at waiting throughout; drawPlayer alone hides the figure.
    Of(barrel)[drawPlayer] = 0;
    s = DrawnOn(barrel, kDrawEvent, 0, 64, 64);
    EXPECT_NEAR(Red(s, 15, 15), FillRed(a::kSpriteBossBarrel), 0.01);
    EXPECT_EQ(Red(s, 45, 15), 0);
    Surface_Free(s, true);
}

}  // namespace
