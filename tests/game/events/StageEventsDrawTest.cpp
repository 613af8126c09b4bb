// What the stage events draw, read back from the headless device: the ship's
// white flash (only while flashes are allowed), the intro's dark silhouette,
// and the chase's crossing preview (only while it is crossing).
#include "tests/game/StageDraw.h"

namespace {

class EventsDraw : public StageDraw {};

constexpr int kDraw = 8;
constexpr int kDrawEnd = 73;

TEST_F(EventsDraw, ShipFlashesWhiteOnlyWhileFlashesAreAllowed) {
    Val ship = Create(0, 0, a::oCutscene_PipShip);
    Of(ship)[sprite_index] = Spr(kBox);
    Of(ship)[drawFlash] = 3;
    global[g::option_Gameplay_Flashes] = 1;
    EXPECT_NEAR(Red(DrawnOn(ship, kDraw, 0, 32, 32), 4, 4), 1, 1e-6);
    global[g::option_Gameplay_Flashes] = 0;
    EXPECT_NEAR(Red(DrawnOn(ship, kDraw, 0, 32, 32), 4, 4), FillRed(kBox), 1e-6);
    Of(ship)[drawFlash] = 0;
    global[g::option_Gameplay_Flashes] = 1;
    EXPECT_NEAR(Red(DrawnOn(ship, kDraw, 0, 32, 32), 4, 4), FillRed(kBox), 1e-6);
}

TEST_F(EventsDraw, IntroSilhouetteIsOneFlatDarkColourMirroredAtItsPlace) {
    global[g::array_Events][8] = 0;
    Val intro = Create(0, 0, a::oCutscene_Intro);
    Of(intro)[virazX] = 20;
    Of(intro)[virazY] = 0;
    const int32_t s = DrawnOn(intro, kDraw, kDrawEnd, 32, 32);
    // Mirrored: it lies left of its x.
    EXPECT_NEAR(Red(s, 10, 4), 15.0 / 255, 1e-6);
    EXPECT_EQ(Red(s, 24, 4), 0);
}

TEST_F(EventsDraw, ChasePreviewIsDrawnOnlyWhileItCrosses) {
    Val chaser = Create(200, 200, a::kEdgeCharger);
    Of(chaser)[spriteArray][0][0][3] = Spr(kBox);
    Val e = Create(300, 300, a::oEvent_VizivoZudoziChase);
    Of(e)[isActive] = 1;
    Of(e)[reappearing] = 1;
    Of(e)[drawOffset_X] = 20;
    Of(e)[drawOffset_Y] = 0;
    // Facing against the chase (direction 1): mirrored, left of its place.
    EXPECT_NEAR(Red(DrawnOn(e, kDraw, 0, 32, 32), 10, 4), FillRed(kBox), 1e-6);
    Of(e)[reappearing] = 0;
    EXPECT_EQ(Red(DrawnOn(e, kDraw, 0, 32, 32), 10, 4), 0);
}

}  // namespace
