// The boot splash's draws read back from surfaces: the room-space pass draws
// the scene with the black overlay last and stops once the scene has moved to
// the GUI; the GUI pass draws it only from then on.
#include "tests/game/StageDraw.h"

namespace {

constexpr int32_t kSplash = 1119;
constexpr int32_t kSpriteBlack = 2212;
constexpr int32_t kSpriteBackdrop = 2216;

class SplashDraw : public StageDraw {
protected:
    // On a surface the size of the splash's GUI (320 x 180): in the GUI pass
    // the GUI then covers it pixel for pixel.
    int32_t Drawn(const Val& splash, int subtype, int format = SURFACE_RGBA8UNORM) {
        return DrawnOn(splash, 8, subtype, 320, 180, format);
    }
};

TEST_F(SplashDraw, OverlayLastAndThePassByScene) {
    Val splash = Create(0, 0, kSplash);
    // As created: the opaque overlay covers the backdrop, in every format.
    for (int format : kFormats) {
        const double tolerance = format == SURFACE_RGBA4UNORM ? 0.04 : 0.01;
        EXPECT_NEAR(Red(Drawn(splash, 73, format), 5, 5), FillRed(kSpriteBlack), tolerance) << format;
    }
    // The overlay cleared: the backdrop shows.
    Of(splash)[blackAlpha] = 0;
    EXPECT_NEAR(Red(Drawn(splash, 73), 5, 5), FillRed(kSpriteBackdrop), 0.01);
    // The GUI pass draws nothing before the scene moves there.
    EXPECT_NEAR(Red(Drawn(splash, 75), 5, 5), 0, 0.01);
    // Moved to the GUI: the room pass draws nothing, the GUI pass the scene.
    Of(splash)[drawGUI] = 1;
    EXPECT_NEAR(Red(Drawn(splash, 73), 5, 5), 0, 0.01);
    EXPECT_NEAR(Red(Drawn(splash, 75), 5, 5), FillRed(kSpriteBackdrop), 0.01);
}

}  // namespace
