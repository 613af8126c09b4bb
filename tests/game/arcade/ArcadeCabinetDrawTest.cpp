// The arcade cabinet drawn on the headless device: the cartridge of an
// insertion in front of the cabinet or behind it, the bump overlay, and on
// the GUI layer the fade and the title card with its flash copy.
#include "tests/game/StageDraw.h"

namespace {

class CabinetDraw : public StageDraw {
protected:
    Val Cabinet() {
        global[g::frameCount_Room] = 0;
        global[g::array_Minigame][0][0] = 3;
        Val cab = Create(16, 16, a::oScenery_Arcade_Cabinet);
        Of(cab)[minigame] = 1;
        Of(cab)[isActive] = 1;
        return cab;
    }
};

// While a cartridge goes in, exactly one of its draws happens: over the
// cabinet while it rises, under it once it falls.
TEST_F(CabinetDraw, TheCartridgeLiesOverTheCabinetWhileRisingAndUnderItWhileFalling) {
    Val cab = Cabinet();
    Of(cab)[cartridge] = Spr(a::kSpriteCartridge1);
    Of(cab)[cartridgeX] = 24;
    Of(cab)[cartridgeY] = 24;
    const double cart = FillRed(a::kSpriteCartridge1);
    const double overlay = FillRed(a::kSpriteCabinetOverlay);
    ASSERT_NE(cart, overlay);

    struct Case {
        double state, timer;
        double inside, outside;  // red where both overlap, and where only the cartridge lies
    };
    const Case cases[] = {{3, 0, cart, cart}, {3, 4, overlay, cart}, {1, 0, overlay, 0}, {2, 4, overlay, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state * 10 + c.timer);
        Of(cab)[isActive] = c.state;
        Of(cab)[cutsceneTimer] = c.timer;
        int32_t s = DrawnOn(cab, 8, 0, 64, 64);
        EXPECT_NEAR(Red(s, 26, 26), c.inside, 0.01);
        EXPECT_NEAR(Red(s, 36, 36), c.outside, 0.01);
        EXPECT_NEAR(Red(s, 18, 18), overlay, 0.01);
    }
}

// The fade sprite (at the GUI's centre) is drawn whenever the fade is not 0,
// a negative fade too; the card and its grey flash copy are drawn whenever
// the card is not closed. A fade below 0 draws with no visible alpha, so
// whether it was drawn at all shows in the draw calls the event sends past
// those it sends with neither.
TEST_F(CabinetDraw, TheFadeAndTheCardFollowTheirValues) {
    Val cab = Cabinet();
    Of(cab)[drawOffset_X2] = 40;
    Of(cab)[drawOffset_Y2] = 40;
    Of(cab)[squish_XScale] = 1;
    Of(cab)[squish_YScale] = 1;
    Of(cab)[minigameFrame] = 0;
    const double fade = FillRed(a::kSpriteCabinetFade);
    const double card = FillRed(a::kSpriteMinigameTitleCards);
    ASSERT_NE(fade, card);

    struct Case {
        double screenFade, menu, flash;
        double atCard, offCard;
        bool draws;
    };
    const Case cases[] = {
        {0, -1, 0, 0, 0, false},
        {1, -1, 0, 0, fade, true},
        {-1, -1, 0, 0, 0, true},  // drawn, fully transparent
        {0, 2, 0, card, 0, true},
        {0, 5, 1, card * 175 / 255, 0, true},
        {1, 3, 0, card, fade, true},
    };
    // The calls of the event with neither fade nor card (its texts, the
    // target's clear), after a first draw that sets the text surface up.
    Of(cab)[screenFade] = 0;
    Of(cab)[menu] = -1;
    Surface_Free(DrawnOn(cab, 8, 64, 192, 128), true);
    const int start = VertexBuilder_DrawCount();
    Surface_Free(DrawnOn(cab, 8, 64, 192, 128), true);
    const int plainCalls = VertexBuilder_DrawCount() - start;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenFade * 100 + c.menu * 10 + c.flash);
        Of(cab)[screenFade] = c.screenFade;
        Of(cab)[menu] = c.menu;
        Of(cab)[drawFlash] = c.flash;
        const int before = VertexBuilder_DrawCount();
        int32_t s = DrawnOn(cab, 8, 64, 192, 128);
        EXPECT_EQ(VertexBuilder_DrawCount() - before > plainCalls, c.draws);
        EXPECT_NEAR(Red(s, 44, 44), c.atCard, 0.02);
        EXPECT_NEAR(Red(s, 166, 96), c.offCard, 0.02);  // on the fade, off the card
        Surface_Free(s, true);
    }
}

}  // namespace
