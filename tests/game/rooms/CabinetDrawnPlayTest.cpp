// The arcade hub's cabinets read back from the frames drawn, on a save
// area a player could hold: the second cabinet, playable, opens its title
// card; the third, its cartridge found, takes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

// The default controls: the arrows walk, up uses a cabinet.
constexpr int kUp = 38;
constexpr int kSettleFrames = 30, kSlideFrames = 40, kPayFrames = 600;

class CabinetDrawn : public drawtest::DrawnFrames<gametest::OwnGamePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val Sprite(int32_t index) { return Val(kwl::Frame::AssetRef(REF_SPRITE, index)); }
    // The frames are drawn while it lives.
    std::optional<gametest::Drawing> m_drawing;
};

// The hub's cabinets read back from the frames drawn: the second
// cabinet's title card stands on the screen while it is open, and once the
// cancel has closed it the fade it laid under the card shows, blended over
// the hub, until it has died away; the third cabinet's found cartridge,
// pressed in, shows at its place as it rises and as it falls back.
TEST_F(CabinetDrawn, ACabinetsCardItsFadeAndAnInsertedCartridgeShowWhereTheyAreDrawn) {
    constexpr int kBackspace = 8;
    constexpr double kOpen = 2, kClosed = -1, kInserting = 3;
    constexpr double kCardWidth = 96, kCardHeight = 32;
    const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    ASSERT_EQ(OnTheFirstMap(With(progress, "arcade_Minigames", "0|3|2|0|0")), "") << Where();
    ASSERT_TRUE(G().Enter(a::m0)) << Where();
    G().Frames(2 * kSettleFrames);
    const auto cabinet = [&](double number) {
        return Find(a::oScenery_Arcade_Cabinet, [&](const Val& each) { return V(each, minigame) == number; });
    };
    const Val second = cabinet(2), third = cabinet(3);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, second)) && IsTrue(F().Call(fn::instance_exists, third)));
    m_drawing.emplace();

    // The card, open: its picture fills its box on the screen.
    ASSERT_TRUE(WalkOnto(second)) << Where();
    Press(kUp);
    ASSERT_TRUE(Until([&] { return V(second, menu) == kOpen; }, kSettleFrames)) << "up opened no card" << Where();
    G().Frames(kSettleFrames);
    const Shown open = LastShown();
    ASSERT_FALSE(open.pixels.empty()) << "no frame was read back";
    const double sx = V(second, squish_XScale), sy = V(second, squish_YScale);
    const double cardX = open.viewX + V(second, drawOffset_X2), cardY = open.viewY + V(second, drawOffset_Y2);
    const int card = open.Count(Colour(Sprite(a::kSpriteMinigameTitleCards), V(second, minigameFrame)), cardX + 2,
                                cardY + 2, cardX + kCardWidth * sx - 2, cardY + kCardHeight * sy - 2);
    EXPECT_GE(card, int(kCardWidth * sx * kCardHeight * sy / 2)) << "the open card is not on the screen" << Where();

    // Closed: the fade alone, at its strength, over what the hub shows
    // there once it has gone.
    Press(kBackspace);
    ASSERT_TRUE(Until([&] { return V(second, menu) == kClosed; }, kSlideFrames)) << "the card did not close";
    const double strength = V(second, screenFade);
    const Shown fading = LastShown();
    ASSERT_GT(strength, 0.3) << "the fade was gone as the card closed";
    ASSERT_TRUE(Until([&] { return V(second, screenFade) < 1e-6; }, kSettleFrames)) << "the fade never died away";
    const Shown gone = LastShown();
    ASSERT_FALSE(fading.pixels.empty() || gone.pixels.empty()) << "no frame was read back";
    const uint32_t fade = Colour(Sprite(a::kSpriteCabinetFade), 0);
    const uint32_t was = fading.At(fading.viewX + 168, fading.viewY + 98), under = gone.At(gone.viewX + 168, gone.viewY + 98);
    for (int shift : {0, 8, 16}) {
        const double want = strength * double(fade >> (16 - shift) & 0xFF) + (1 - strength) * double(under >> shift & 0xFF);
        EXPECT_NEAR(double(was >> shift & 0xFF), want, 4) << "the fade is not drawn over the hub, channel " << shift;
    }

    // The cartridge of the third, pressed in: shown at its place all the
    // way, as it rises from the player and as it falls back (drawn before
    // the cabinet once it falls, after it while it rises: the stand-in's
    // cabinet stands lower than the cartridge ever comes, so the order is
    // not seen).
    ASSERT_TRUE(WalkOnto(third)) << Where();
    int rising = 0, falling = 0, missing = 0;
    IO_OnKeyDown(kUp, 0, false);
    for (int f = 0; f < kPayFrames; ++f) {
        if (f == 4) IO_OnKeyUp(kUp, 0);
        G().Frames(1);
        if (V(third, isActive) != kInserting) {
            if (f > 4) break;
            continue;
        }
        const Shown shown = LastShown();
        const Val spr = F().Of(third)[cartridge];
        const double left = V(third, cartridgeX) - ToReal(F().Call(fn::sprite_get_xoffset, spr));
        const double top = V(third, cartridgeY) - ToReal(F().Call(fn::sprite_get_yoffset, spr));
        const double w = ToReal(F().Call(fn::sprite_get_width, spr)), h = ToReal(F().Call(fn::sprite_get_height, spr));
        const int seen = shown.Count(Colour(spr, V(third, cartridgeFrame)), left + 2, top + 2, left + w - 3, top + h - 3);
        const bool whole = seen >= int((w - 4) * (h - 4) / 2);
        if (!whole) ++missing;
        else if (V(third, cutsceneTimer) == 0) ++rising;
        else ++falling;
    }
    IO_OnKeyUp(kUp, 0);
    EXPECT_GT(rising, 0) << "the rising cartridge was never shown" << Where();
    EXPECT_GT(falling, 0) << "the falling cartridge was never shown" << Where();
    EXPECT_EQ(missing, 0) << "frames of the insertion showed no cartridge at its place";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
