// The sticky surfaces' splats met in play by key presses, read back from the
// frames drawn: a player turned upside down onto stage 30's sticky ceiling
// stands in the splat, drawn upside down with the player two pixels lower
// than an upright player's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

KWL_BUILTIN(sprite_get_yoffset);

constexpr int kRightKey = 39, kJumpKey = 32;

class DrawnStickyRows : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    void TearDown() override {
        for (int key : {kRightKey, kJumpKey}) Up(key);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    // The lowest room row, between columns x1 and x2, in which the colour
    // shows, and the height of a room pixel in the frame; -1e9 when none.
    static double LowestRow(const Shown& shown, uint32_t colour, double x1, double x2) {
        const double scale = double(shown.width) / 320;
        const uint32_t want = (colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16;
        double lowest = -1e9;
        for (int py = 0; py < shown.height; ++py) {
            for (int px = int((x1 - shown.viewX) * scale); px <= int((x2 - shown.viewX) * scale); ++px) {
                if (px < 0 || px >= shown.width) continue;
                const uint32_t got = shown.pixels[size_t(py) * size_t(shown.width) + size_t(px)] & 0xFFFFFF;
                bool near = true;
                for (int s = 0; s < 24; s += 8) near = near && std::abs(int(got >> s & 0xFF) - int(want >> s & 0xFF)) <= 2;
                if (near) lowest = std::max(lowest, shown.viewY + double(py + 1) / scale);
            }
        }
        return lowest;
    }
};

// Stage 30's sticky ceiling: a jump into the ledge under it turns the
// player upside down onto it. There the player's splat is drawn flipped
// with the player, placed two pixels further down than an upright one's:
// the lowest row of its fill lies one pixel above the sprite's origin row,
// two below the player's draw position.
TEST_F(DrawnStickyRows, APlayerUpsideDownOnTheStickyCeilingStandsInItsSplatTwoPixelsLower) {
    EnterAfreshOnFoot(a::s30);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    const Val ledge = First(a::oOneWay_B);
    Down(kRightKey);
    const bool reached = Until([&] { return Of(x) >= V(ledge, bbox_left) + 22; }, 900);
    Up(kRightKey);
    ASSERT_TRUE(reached && Until([&] { return Of(speed_H) == 0; }, 90)) << "the walk did not reach the ledge" << Where();
    Down(kJumpKey);
    const bool turned = Until([&] { return Of(direction_V) == -1; }, 90);
    Up(kJumpKey);
    ASSERT_TRUE(turned) << "the jump did not turn the player" << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && Of(speed_H) == 0; }, 60)) << Where();
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    ASSERT_EQ(Of(direction_V), -1) << "the player fell off the ceiling" << Where();
    ASSERT_TRUE(IsTrue(F().Of(P())[drawSticky])) << "the player on the ceiling draws no splat" << Where();
    ASSERT_LT(Of(drawSquish_Y), 0) << "the player is not drawn upside down";
    const Val splat = F().Of(P())[drawStickySprite];
    const double atX = Of(drawOffset_X), atY = Of(drawOffset_Y);
    const double lowest = LowestRow(shown, Colour(splat, Of(drawStickyFrame)), atX - 6, atX + 6);
    ASSERT_GT(lowest, -1e9) << "the splat does not show at the player" << Where();
    // Flipped, the sprite's top row (its border) is drawn just above its
    // origin row: the fill ends one pixel above the origin, which lies two
    // pixels below the draw position.
    const double origin = atY + 2 + ToReal(F().Call(sprite_get_yoffset, splat));
    EXPECT_NEAR(lowest, origin - 1, 0.75) << "the splat of the upside-down player is not two pixels lower" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
