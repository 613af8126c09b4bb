// The goal pole's drawing, read back from a surface.
#include "tests/game/StageDraw.h"


namespace {

class GoalDraw : public StageDraw {};

// The spring's base stands on the pole's ground line under the spring: the
// pad moves over it as a lander presses it down and it bounces back, the
// base does not.
TEST_F(GoalDraw, TheSpringBaseStaysOnThePolesLineWhileThePadMoves) {
    Val pole = Create(100, 60, game::assets::oGoal_Pole);
    Of(pole)[isInView] = 1;
    Step();
    Val pad = Of(pole)[spring];
    ASSERT_EQ(V(pad, x), 65);
    const double base = FillRed(game::assets::kSpriteGoalSpringBase);
    for (double padY : {40.0, 30.0, 52.0}) {
        Of(pad)[y] = padY;
        const int32_t s = DrawnOn(pole, 8, 0, 200, 120);
        // The base's placeholder is 16 x 16 from its top-left corner.
        EXPECT_NEAR(Red(s, 67, 62), base, 0.01) << padY;
        EXPECT_NEAR(Red(s, 79, 74), base, 0.01) << padY;
        EXPECT_NE(Red(s, 67, int(padY) + 2), base) << padY;
        Surface_Free(s, true);
    }
}

}  // namespace
