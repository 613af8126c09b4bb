// A helper statue drawn on the headless device: the pedestal at the
// statue's place, the figure above it by its rise, each with its own alpha.
#include "tests/game/StageDraw.h"

namespace {

using HelperStatueDraw = StageDraw;

TEST_F(HelperStatueDraw, ThePedestalAndTheRisenFigureAreDrawnEachWithItsAlpha) {
    global[g::gravity] = 0;
    global[g::modifier_Chaos_SIZE_X] = 1;
    global[g::modifier_Chaos_SIZE_Y] = 1;
    Val statue = Create(8, 30, a::oHelperStatue_Hue);
    Of(statue)[sprite_index] = Spr(a::kSpriteFigureHue);
    Of(statue)[mask_index] = Spr(kBox);
    Of(statue)[drawOffset_Y3] = 20;
    global[g::room_JustStarted] = 0;
    global[g::pause_All] = 0;
    for (auto each : frame->With(statue)) frame->Call(fn::event_perform, 3, 2);
    ASSERT_EQ(V(statue, drawOffset_Y2), 10);
    ASSERT_NE(FillRed(a::kSpritePedestal), FillRed(a::kSpriteFigureHue));

    int32_t s = DrawnOn(statue, 8, 0, 64, 64);
    EXPECT_NEAR(Red(s, 12, 40), FillRed(a::kSpritePedestal), 0.01);  // below the figure
    EXPECT_NEAR(Red(s, 12, 12), FillRed(a::kSpriteFigureHue), 0.01);  // above the pedestal
    EXPECT_NEAR(Red(s, 12, 5), 0, 0.01);

    // A faded figure leaves the pedestal as it was.
    Of(statue)[drawAlpha] = 0;
    s = DrawnOn(statue, 8, 0, 64, 64);
    EXPECT_NEAR(Red(s, 12, 12), 0, 0.01);
    EXPECT_NEAR(Red(s, 12, 40), FillRed(a::kSpritePedestal), 0.01);
}

}  // namespace
