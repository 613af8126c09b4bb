// Pictures that stand on their object's x, read back from the frames drawn
// in play: the climbing minigame's climber, climbing in its intro, drawn
// round its x as in its other poses; a heal pickup on stage 52's
// secret way, its pickup and its plain bubble drawn round its x; and the
// second boss's defeat burst, left at the boss's feet, drawn round its x.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/bosses/encounters/Boss2Fight.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

// Half the width of the stand-in pictures (16 wide).
constexpr double kHalfWidth = 8;

// How much of a picture of colour `colour` a frame shows round x, over the
// rows top to bottom: inside the picture's width centred on x, and in the
// two bands of the same width either side of it (a pixel's leeway kept at
// the edges, for a picture that bobs by a pixel).
struct AboutX {
    int within = 0, beside = 0;
};
AboutX Round(const Shown& shown, uint32_t colour, double x, double top, double bottom) {
    AboutX at;
    at.within = shown.Count(colour, x - kHalfWidth + 1, top, x + kHalfWidth - 2, bottom);
    at.beside = shown.Count(colour, x - 3 * kHalfWidth, top, x - kHalfWidth - 2, bottom) +
                shown.Count(colour, x + kHalfWidth + 1, top, x + 3 * kHalfWidth, bottom);
    return at;
}

// The pixels of a frame that show a picture of colour `colour` drawn at
// `alpha` over one of the colours the frame before showed about the room
// box (x1, y1)-(x2, y2), white; the rest black. The colours are taken from
// anywhere in the box, as the view may have shaken between the frames.
Shown BlendedOver(const Shown& now, const Shown& before, uint32_t colour, double alpha, double x1, double y1,
                  double x2, double y2) {
    std::vector<uint32_t> backs;
    for (double y = y1; y <= y2; y += 1) {
        for (double x = x1; x <= x2; x += 1) {
            const uint32_t back = before.At(x, y);
            if (back != 0xFFFFFFFF && std::find(backs.begin(), backs.end(), back) == backs.end()) backs.push_back(back);
        }
    }
    Shown marked = now;
    const uint32_t want = (colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16;
    for (uint32_t& pixel : marked.pixels) {
        const uint32_t got = pixel & 0xFFFFFF;
        bool blended = false;
        for (size_t i = 0; i < backs.size() && !blended; ++i) {
            blended = got != backs[i];
            for (int s = 0; s < 24 && blended; s += 8) {
                const double b = double(backs[i] >> s & 0xFF), w = double(want >> s & 0xFF);
                blended = std::abs(double(got >> s & 0xFF) - (alpha * w + (1 - alpha) * b)) <= 3;
            }
        }
        pixel = blended ? 0xFFFFFF : 0;
    }
    return marked;
}

// A stand-in colour (0xRRGGBB) as drawn with a blend colour (0xBBGGRR).
uint32_t Tinted(uint32_t colour, double blend) {
    const uint32_t b = uint32_t(blend);
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const double factor = double(b >> (16 - s) & 0xFF) / 255;
        out |= uint32_t(std::lround(double(colour >> s & 0xFF) * factor)) << s;
    }
    return out;
}

class CentredSprites : public drawtest::DrawnFrames<gametest::OwnStagePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
};

// The climbing minigame entered from the arcade hub, its intro still to
// play: the intro climbs for the climber with no key pressed. Climbing, the
// climber's drawn climbing pose stands round its x, over its box, as its
// hanging pose does.
TEST_F(CentredSprites, TheClimbersClimbingPoseStandsRoundItsXAsItsHangingPoseDoes) {
    constexpr double kClimbing = 24;
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::m0)) << "the hub was not entered" << Where();
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, 30)) << Where();
    ASSERT_TRUE(G().Enter(a::s93)) << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s93 && ToReal(F().global[g::mode_Minigame]) == 3; }, 30))
        << Where();
    ASSERT_TRUE(Until([&] { return Of(state) == kClimbing; }, 400)) << "the intro never climbed" << Where();
    G().Frames(6);
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    ASSERT_EQ(Of(state), kClimbing) << "the climb had ended" << Where();
    ASSERT_TRUE(Eq(F().Of(P())[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteMinigame3DuckPose42)))
        << "the climber does not show its climbing pose" << Where();
    // The climber is drawn tinted by its meter.
    const uint32_t colour = Tinted(Colour(F().Of(P())[sprite_index], Of(image_index)), Of(image_blend));
    const AboutX pose = Round(shown, colour, Of(x), Of(bbox_top), Of(bbox_bottom));
    EXPECT_GE(pose.within, 12 * 12) << "the climbing pose does not cover its x" << Where();
    EXPECT_EQ(pose.beside, 0) << "the climbing pose is drawn beside its x" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A file whose story has opened the heals, resumed on the first map, and
// stage 52's secret way entered: the heal on its floor shows its pickup over
// its plain bubble (the player's partner follows it), both round the heal's
// x.
TEST_F(CentredSprites, TheHealsPickupAndItsBubbleStandRoundItsX) {
    const std::string save = ProgressSave({61}, "0|-1", 1, 61);
    ASSERT_FALSE(save.empty());
    ASSERT_EQ(OnTheFirstMap(WithEntries(save, "game_Events", {{0, "2"}})), "") << Where();
    ASSERT_TRUE(G().Enter(a::s52x)) << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oHeal) && IsTrue(F().Of(First(a::oHeal))[visible]); }, 60))
        << "no heal shows on the secret way" << Where();
    G().Frames(10);
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    const Val heal = First(a::oHeal);
    ASSERT_TRUE(Eq(F().Of(heal)[bubbleSprite], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteHealBubble)))
        << "the bubble shows a face" << Where();
    const double hx = V(heal, x), top = V(heal, y), bottom = V(heal, y) + 15;
    const AboutX pickup = Round(shown, Colour(F().Of(heal)[sprite_index], V(heal, image_index)), hx, top, bottom);
    const AboutX bubble =
        Round(shown, Colour(F().Of(heal)[bubbleSprite], V(heal, image_index)), hx, top - 2, bottom + 3);
    EXPECT_GE(pickup.within, 12 * 12) << "the pickup does not cover the heal's x" << Where();
    EXPECT_EQ(pickup.beside, 0) << "the pickup is drawn beside the heal's x" << Where();
    EXPECT_EQ(bubble.beside, 0) << "the bubble is drawn beside the heal's x" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

class CentredBurst : public drawtest::DrawnFrames<gametest::Boss2Fight> {};

// A new game's fight with the second boss, played to its defeat as a player
// plays it: the burst left at the boss's feet on the frame of the last stomp,
// drawn two thirds opaque from there down, shows between the feet and the
// ground drawn over it round the boss's x, its middle.
TEST_F(CentredBurst, TheSecondBossesDefeatBurstStandsRoundItsX) {
    ASSERT_EQ(IntoTheFight(), "") << Where();
    ASSERT_TRUE(FightUntil([&] { return V(Boss(), hp) == 1 && V(Boss(), isActive) == 5; }, 6000))
        << "the fight never reached the swoop" << Where();
    const Val burstSprite = kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteCaptDefeatBurst);
    Val burst = -4;
    Shown before, shown;
    {
        const gametest::Drawing drawing;
        G().Frames(1);
        shown = LastShown();
        ASSERT_TRUE(FightUntil([&] {
            before = shown;
            shown = LastShown();
            for (auto effect : F().With(Obj(a::oEffect))) {
                if (Eq(F().self[sprite_index], burstSprite)) burst = F().self[names::id];
            }
            return IsTrue(F().Call(fn::instance_exists, burst));
        }, 3000)) << "the defeat left no burst" << Where();
    }
    Hold(0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_FALSE(shown.pixels.empty() || before.pixels.empty()) << "no frame was read back";
    const double bx = V(burst, x);
    EXPECT_NEAR(bx, V(Boss(), x), 2) << "the burst was not left at the boss's x" << Where();
    const uint32_t colour = Colour(F().Of(burst)[sprite_index], V(burst, image_index));
    const double alpha = V(burst, image_alpha), top = V(burst, bbox_top), bottom = V(burst, bbox_bottom);
    const Shown burstShown = BlendedOver(shown, before, colour, alpha, bx - 40, top - 20, bx + 40, bottom + 20);
    const AboutX drawn = Round(burstShown, 0xFFFFFF, bx, top, bottom);
    const std::string counts = ", " + std::to_string(drawn.within) + " pixels round x, " +
                               std::to_string(drawn.beside) + " beside";
    EXPECT_GE(drawn.within, 3 * 12) << "the burst does not show round the boss's x" << counts << Where();
    EXPECT_EQ(drawn.beside, 0) << "the burst is drawn beside the boss's x" << counts << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
