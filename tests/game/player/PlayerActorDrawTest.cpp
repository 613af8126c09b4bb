// The player-side actors' draws read back pixel by pixel from surfaces: the
// silhouettes of foreground players in every pixel format a surface can
// have, and the tutorial ghost's and turtle's sprites.
#include <cmath>
#include <string>

#include "tests/game/StageDraw.h"

namespace {

constexpr int32_t kPlayerTwo = 698;
constexpr int32_t kDuckTint = 1379872;    // red 32, green 14, blue 21
constexpr int32_t kTurtleTint = 2890503;  // red 7, green 27, blue 44

class ActorDraw : public StageDraw {
protected:
    // A 160 x 90 surface of the format, cleared to opaque black (or to black
    // of alpha 0), on which an event of the instance (kind, subtype) drew.
    int32_t Drawn(const Val& inst, int kind, int subtype, int format = SURFACE_RGBA8UNORM, float alpha = 1) {
        return DrawnOn(inst, kind, subtype, 160, 90, format, alpha);
    }
    // A human-driven player of the object with its box sprite at (x, y),
    // facing right, shown in the foreground.
    Val Foreground(int32_t object, double x, double y) {
        Val p = Actor(x, y, object);
        Of(p)[isPlayer] = 1;
        Of(p)[isCompanion] = 0;
        Of(p)[isTurtle] = 0;
        Of(p)[player_Foreground] = 1;
        Of(p)[image_index] = 0;
        Of(p)[object_Direction] = 1;
        Of(p)[image_alpha] = 1;
        return p;
    }
    Val Drawer() { return Create(0, 0, a::oSilhouette); }
};

// Red of half the tint, as the fog colour gives it.
double TintRed(int32_t tint) { return double((tint & 0xFF) / 2) / 255; }

TEST_F(ActorDraw, ASilhouetteIsTheDarkenedTintInEveryFormat) {
    const struct {
        int format;
        double tolerance;
    } formats[] = {{SURFACE_RGBA8UNORM, 0.01},  {SURFACE_R16FLOAT, 0.01},   {SURFACE_R32FLOAT, 0.01},
                   {SURFACE_RGBA4UNORM, 0.04},  {SURFACE_R8UNORM, 0.01},    {SURFACE_RG8UNORM, 0.01},
                   {SURFACE_RGBA16FLOAT, 0.01}, {SURFACE_RGBA32FLOAT, 0.01}};
    Val drawer = Drawer();
    Val duck = Foreground(kPlayerTwo, 40, 40);
    Val turtle = Foreground(kPlayerTwo, 100, 40);
    Of(turtle)[isTurtle] = 1;
    for (const auto& f : formats) {
        const int32_t s = Drawn(drawer, 8, 73, f.format);
        EXPECT_NEAR(Red(s, 48, 48), TintRed(kDuckTint), f.tolerance) << f.format;
        EXPECT_NEAR(Red(s, 108, 48), TintRed(kTurtleTint), f.tolerance) << f.format;
        EXPECT_EQ(Red(s, 70, 48), 0) << f.format;
        Surface_Free(s, true);
    }
    // Where nothing was drawn before (alpha 0), the silhouette leaves no trace.
    const int32_t s = Drawn(drawer, 8, 73, SURFACE_RGBA8UNORM, 0);
    EXPECT_EQ(Red(s, 48, 48), 0);
    Surface_Free(s, true);
}

TEST_F(ActorDraw, OnlyForegroundPlayersAndCompanionsAreDrawnAndTheStateIsRestored) {
    Val drawer = Drawer();
    struct Case {
        const char* what;
        double isPlayer, isCompanion, foreground;
        bool drawn;
    };
    const Case cases[] = {
        {"player", 1, 0, 1, true},
        {"companion", 0, 1, 1, true},
        {"neither", 0, 0, 1, false},
        {"not in the foreground", 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        Val p = Foreground(kPlayerTwo, 40, 40);
        Of(p)[isPlayer] = c.isPlayer;
        Of(p)[isCompanion] = c.isCompanion;
        Of(p)[player_Foreground] = c.foreground;
        const int32_t s = Drawn(drawer, 8, 73);
        EXPECT_NEAR(Red(s, 48, 48), c.drawn ? TintRed(kDuckTint) : 0, 0.01) << c.what;
        Surface_Free(s, true);
        frame->Call(fn::instance_destroy, p);
    }
    // Blending, alpha test and fog are back to normal: a sprite drawn next
    // shows its own fill.
    Val p = Foreground(kPlayerTwo, 40, 40);
    const int32_t s = Surface_Create(160, 90, -1, SURFACE_RGBA8UNORM);
    ASSERT_TRUE(Surface_SetTarget(s, -1));
    Draw_ClearAlpha(0, 1);
    for (auto each : frame->With(drawer)) frame->Call(fn::event_perform, 8, 73);
    frame->Call(fn::draw_sprite_ext, Spr(kBox), 0, 100, 40, 1, 1, 0, 16777215, 1);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_NEAR(Red(s, 108, 48), FillRed(kBox), 0.01);
    Surface_Free(s, true);
    (void)p;
}

TEST_F(ActorDraw, FacingAndFlippingMirrorTheSilhouette) {
    Val drawer = Drawer();
    Val p = Foreground(kPlayerTwo, 40, 40);
    Of(p)[object_Direction] = -1;
    int32_t s = Drawn(drawer, 8, 73);
    EXPECT_NEAR(Red(s, 32, 48), TintRed(kDuckTint), 0.01);
    EXPECT_EQ(Red(s, 48, 48), 0);
    Surface_Free(s, true);
    Of(p)[object_Direction] = 1;
    Of(p)[direction_V] = -1;
    s = Drawn(drawer, 8, 73);
    EXPECT_NEAR(Red(s, 48, 32), TintRed(kDuckTint), 0.01);
    EXPECT_EQ(Red(s, 48, 48), 0);
    Surface_Free(s, true);
}

TEST_F(ActorDraw, OnePlayerInstanceVisitsOnlyTheSecondPlayersObject) {
    Val drawer = Drawer();
    Val first = Foreground(697, 40, 40);
    int32_t s = Drawn(drawer, 8, 73);
    EXPECT_EQ(Red(s, 48, 48), 0);
    Surface_Free(s, true);
    // With both present both are drawn.
    Foreground(kPlayerTwo, 100, 40);
    s = Drawn(drawer, 8, 73);
    EXPECT_NEAR(Red(s, 48, 48), TintRed(kDuckTint), 0.01);
    EXPECT_NEAR(Red(s, 108, 48), TintRed(kDuckTint), 0.01);
    Surface_Free(s, true);
    (void)first;
}

TEST_F(ActorDraw, TheGhostDrawsItsSpriteOrTheSmearAtItsDrawnPlace) {
    global[g::mode_Randomizer] = 0;
    Val ghost = Create(0, 0, a::oTutorial_Ghost);
    Of(ghost)[sprite_index] = Spr(kBox);
    Of(ghost)[image_index] = 0;
    Of(ghost)[roundX] = 40;
    Of(ghost)[roundY] = 30;
    Of(ghost)[image_alpha] = 1;
    int32_t s = Drawn(ghost, 8, 0);
    EXPECT_NEAR(Red(s, 48, 38), FillRed(kBox), 0.01);
    EXPECT_EQ(Red(s, 8, 8), 0);
    Surface_Free(s, true);
    Of(ghost)[sprite_Smear] = 1;
    s = Drawn(ghost, 8, 0);
    EXPECT_NEAR(Red(s, 48, 38), FillRed(868), 0.01);
    Surface_Free(s, true);
}

TEST_F(ActorDraw, TheTurtleDrawsAtItsDrawValuesWithTheChaosOpacity) {
    global[g::array_Events][0] = 0;
    global[g::mode_Randomizer] = 0;
    Val turtle = Create(0, 0, a::oTutorial_Turtle);
    Of(turtle)[sprite_index] = Spr(kBox);
    Of(turtle)[image_index] = 0;
    Of(turtle)[drawOffset_X] = 40;
    Of(turtle)[drawOffset_Y] = 30;
    Of(turtle)[drawSquish_X] = 1;
    Of(turtle)[drawSquish_Y] = 1;
    Of(turtle)[image_alpha] = 1;
    Of(turtle)[chaos_VISIBILITY] = 0.5;
    const int32_t s = Drawn(turtle, 8, 0);
    EXPECT_NEAR(Red(s, 48, 38), FillRed(kBox) * 0.5, 0.01);
    Surface_Free(s, true);
}

}  // namespace
