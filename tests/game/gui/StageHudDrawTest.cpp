// The stage manager's GUI pass and room-edge bars on the headless device,
// read back pixel by pixel from a surface of every format.
#include <initializer_list>

#include "runner/gfx/Matrix.h"
#include "tests/game/StageDraw.h"

namespace {

class StageHudDraw : public StageDraw {
protected:

    // The manager's event (draw 64: GUI, 73: draw end) drawn on a black
    // 320 x 180 surface of the format; the surface's id.
    int32_t Drawn(int format, int subtype) { return DrawnOn(manager, 8, subtype, 320, 180, format); }
    // The manager with nothing of its HUD shown.
    void QuietManager() {
        Manager();
        Of(manager)[drawStarCoins] = 0;
        Of(manager)[drawMinigame] = 0;
        global[g::isSoulLinked] = 0;
        global[g::frame_Coin] = 0;
    }
};

TEST_F(StageHudDraw, TheGuiPassDrawsTheStarCoinAndTheMinigameLivesInEveryFormat) {
    QuietManager();
    Of(manager)[drawStarCoins] = 1;
    Of(manager)[coin_Star_X] = 7;
    Of(manager)[csY] = 20;
    Of(manager)[drawMinigame] = 1;
    global[g::mode_Minigame] = 1;
    global[g::lives_Minigame] = 3;  // two life icons
    Of(manager)[minigame_Progress_Direction] = 1;
    Of(manager)[collectible_X] = 7;
    Of(manager)[mcY] = 140;
    Of(manager)[mcY2] = 160;
    Of(manager)[mcY6] = 150;
    Of(manager)[mcY13] = 60;
    Of(manager)[mpX] = 200;
    Of(manager)[markerFrame] = 0;
    Of(manager)[markerDir] = 1;
    for (int format : kFormats) {
        SCOPED_TRACE(Surface_FormatName(format));
        const int32_t s = Drawn(format, 64);
        const double tolerance = format == SURFACE_RGBA4UNORM ? 0.04 : 0.01;
        EXPECT_NEAR(Red(s, 14, 27), FillRed(640), tolerance);   // star coin icon at (7, 20)
        EXPECT_NEAR(Red(s, 19, 66), FillRed(1123), tolerance);  // life icons at (12, 60), (12, 71)
        EXPECT_NEAR(Red(s, 19, 84), FillRed(1123), tolerance);
        EXPECT_EQ(Red(s, 19, 90), 0);                            // no third life
        EXPECT_NEAR(Red(s, 207, 167), FillRed(1128), tolerance);  // minigame 1's marker
        EXPECT_EQ(Red(s, 100, 20), 0);
        Surface_Free(s, true);
    }
}

TEST_F(StageHudDraw, TheCollectibleFlashIsWhiteUnderFogOnlyWhileTheHudFlashes) {
    QuietManager();
    Of(manager)[guiCollectible_Animation] = 2;
    Of(manager)[guiCollectible_Type] = Obj(260);
    Of(manager)[guiCollectible_Sprite] = Spr(640);
    Of(manager)[guiCollectible_Frame] = 0;
    Of(manager)[guiCollectible_X] = 100;
    Of(manager)[guiCollectible_Y] = 50;
    Of(manager)[guiCollectible_FlashAlpha] = 1;
    for (double flashes : {1.0, 0.0}) {
        Of(manager)[drawFlashes] = flashes;
        const int32_t s = Drawn(SURFACE_RGBA8UNORM, 64);
        EXPECT_NEAR(Red(s, 107, 57), flashes > 0 ? 1.0 : FillRed(640), 0.01) << flashes;
        Surface_Free(s, true);
    }
}

TEST_F(StageHudDraw, TheRoomEdgeBarLiesJustOutsideTheEdgeTheViewHasReached) {
    QuietManager();
    // The room drawn 20 px to the right on the surface, so that the strip
    // just left of the room (x -20..0) shows at surface x 0..20.
    float shifted[16], identity[16];
    Matrix_Build(shifted, 20, 0, 0, 0, 0, 0, 1, 1, 1);
    Matrix_Identity(identity);
    const auto drawn = [&] {
        GR_SetMatrix(MATRIX_WORLD, shifted);
        const int32_t s = Drawn(SURFACE_RGBA8UNORM, 73);
        GR_SetMatrix(MATRIX_WORLD, identity);
        return s;
    };
    SetView(0, -40);
    Step();
    ASSERT_EQ(M(sgX), 0);
    ASSERT_EQ(M(sgYH), 50);
    int32_t s = drawn();
    // The bar at (-5, 50) scaled (1, 20) lies in room x -10..0, from the
    // view's middle row 100 rows up and down: it ends on the room's edge and
    // reaches nothing of the room.
    for (int y : {0, 100, 125}) {
        SCOPED_TRACE(y);
        // Its outer columns (and its last 20 rows) are the image's darker
        // border, its middle the fill.
        EXPECT_EQ(Red(s, 20 - 11, y), 0);
        EXPECT_GT(Red(s, 20 - 10, y), 0);
        EXPECT_NEAR(Red(s, 20 - 5, y), FillRed(1143), 0.01);
        EXPECT_GT(Red(s, 20 - 1, y), 0);
        for (int x = 20; x < 40; ++x) EXPECT_EQ(Red(s, x, y), 0) << "the bar reaches room x " << x - 20;
    }
    EXPECT_EQ(Red(s, 20 - 5, 152), 0);
    Surface_Free(s, true);
    // Once the view has left the room's left edge, no bar is drawn there.
    SetView(10, -40);
    Step();
    s = drawn();
    EXPECT_EQ(Red(s, 20 - 5, 100), 0);
    Surface_Free(s, true);
}

// The ice floor's values while it is drawn: the surface on a 10-pixel grid
// around the view, the view's corner inside it, the shader's position value.
TEST_F(StageHudDraw, TheIceSurfaceFollowsTheViewOnATenPixelGridAndGoesWithTheIce) {
    QuietManager();
    PastOpening();
    global[g::option_Gameplay_Shaders] = 1;
    global[g::layer_Foreground_Ice] = 100;
    struct Case {
        double viewX, viewY;
        double floorX, floorY, fracX, fracY, position;
    };
    const Case cases[] = {
        {123, 47, 120, 40, 13, 17, 0},
        {-3, 47, -10, 40, 7, 17, 0},
        {9700, 0, 9700, 0, 10, 10, 0},  // vX + vY = 9900: still 0 below 10000
        {9800, 100, 9800, 100, 10, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewX);
        // The scan runs when the five-frame wave is 4; between scans the
        // last decision holds.
        while (G(g::timer_Wave_5) == 3) Step();
        SetView(c.viewX, c.viewY);
        Of(manager)[draw] = 1;
        Step();
        ASSERT_EQ(M(draw), 1);
        EXPECT_EQ(M(floorVX), c.floorX);
        EXPECT_EQ(M(floorVY), c.floorY);
        EXPECT_EQ(M(floorVX_Offset), c.floorX - 10);
        EXPECT_EQ(M(floorVY_Offset), c.floorY - 10);
        EXPECT_NEAR(M(fracVX), c.fracX, 1e-9);
        EXPECT_NEAR(M(fracVY), c.fracY, 1e-9);
        EXPECT_EQ(M(uniform_Position), c.position);
        EXPECT_TRUE(IsTrue(frame->Call(fn::surface_exists, Of(manager)[surface_Ice])));
    }
    // The gloss bands of the first sprite: the second band moves 1.1 times as
    // far across and half as far down.
    EXPECT_NEAR(M(gloss1X2) - M(fracVX), (M(gloss1X1) - M(fracVX)) * 1.1, 1e-9);
    EXPECT_NEAR(M(gloss1Y2) - M(fracVY), (M(gloss1Y1) - M(fracVY)) * 0.5, 1e-9);
    Val surface = Of(manager)[surface_Ice];
    global[g::layer_Foreground_Ice] = -1;
    Step();
    EXPECT_EQ(M(draw), 0);
    EXPECT_FALSE(IsTrue(frame->Call(fn::surface_exists, surface)));
}

// The hitbox view tints the box of each listed object in view, and leaves
// out the ones out of view.
TEST_F(StageHudDraw, HitboxesAreDrawnOnlyForInstancesInView) {
    QuietManager();
    SetView(0, 0);
    Step();
    global[g::option_Debug_Hitboxes] = 1;
    Val bucket = Create(40, 40, 220);
    Of(bucket)[sprite_index] = Spr(kBox);
    // The one white pixel of sprite 1529 stretched over the box from its
    // top-left corner (40, 40) by the box's size (15, from the left edge to
    // the right one), in colour 8052214 (red 246) at alpha 0.75 over black.
    for (double inView : {0.0, 1.0}) {
        Of(bucket)[isInView] = inView;
        const int32_t s = Drawn(SURFACE_RGBA8UNORM, 73);
        EXPECT_NEAR(Red(s, 45, 45), inView * 246.0 / 255 * 0.75, 0.02) << inView;
        EXPECT_NEAR(Red(s, 60, 45), 0, 0.02) << inView;
        Surface_Free(s, true);
    }
}

}  // namespace
