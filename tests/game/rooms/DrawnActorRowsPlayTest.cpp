// The actors' draws met in play by key presses, read back from the frames
// drawn: a player turned upside down onto stage 30's sticky ceiling stands
// in the splat, drawn upside down with the player two pixels lower than an
// upright player's; the Zader ridden in stage 11 shows its echo over the
// rider at each scan that finds an item, fading out before the next; the
// Vorido ridden in stage 38b2's pool, outside a stage that turns its
// players into it, shows its rider over its body and no bubble. Stage 25's
// fifth bonus room draws its enemy rush as the black shadow team.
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

constexpr int kLeftKey = 37, kRightKey = 39, kJumpKey = 32;

class DrawnActorRows : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    void TearDown() override {
        for (int key : {kLeftKey, kRightKey, kJumpKey}) Up(key);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    // How many pixels of the room box show colour (0xRRGGBB) seen through
    // the water, whose colour over what lies behind it is `water` (as the
    // frame shows it): each a mix of the two, by one share for all three
    // channels, within a step or two of rounding.
    static int CountThrough(const Shown& shown, uint32_t colour, uint32_t water, double x1, double y1, double x2, double y2) {
        int n = 0;
        for (double y = y1; y <= y2; y += 1) {
            for (double x = x1; x <= x2; x += 1) {
                const uint32_t got = shown.At(x, y);
                if (got == 0xFFFFFFFF) continue;
                // The frame's bytes R, G, B against the colour's.
                double want[3], seen[3], through[3];
                for (int c = 0; c < 3; ++c) {
                    want[c] = double(colour >> (16 - 8 * c) & 0xFF);
                    seen[c] = double(got >> (8 * c) & 0xFF);
                    through[c] = double(water >> (8 * c) & 0xFF);
                }
                int widest = 0;
                for (int c = 1; c < 3; ++c) {
                    if (std::abs(want[c] - through[c]) > std::abs(want[widest] - through[widest])) widest = c;
                }
                if (std::abs(want[widest] - through[widest]) < 32) continue;
                const double share = (seen[widest] - through[widest]) / (want[widest] - through[widest]);
                if (share < 0.2 || share > 1.05) continue;
                bool near = true;
                for (int c = 0; c < 3; ++c) near = near && std::abs(through[c] + share * (want[c] - through[c]) - seen[c]) <= 6;
                n += near ? 1 : 0;
            }
        }
        return n;
    }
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
TEST_F(DrawnActorRows, APlayerUpsideDownOnTheStickyCeilingStandsInItsSplatTwoPixelsLower) {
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

// Stage 11's free Zader, behind the start, is jumped onto and flown over
// the Hue statue toward the comet shard the grabby hand holds up. Ridden,
// it scans for items every 150 frames; a scan that finds the shard shows
// the echo of its distance's band over the rider, whole for the first
// frames after the scan and faded out well before the next one.
TEST_F(DrawnActorRows, TheRiddenZadersEchoShowsOverTheRiderAfterEachScanAndFades) {
    EnterAfreshOnFoot(a::s11);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_TRUE(Exists(a::kZader)) << "no free Zader behind the start";
    Down(kLeftKey);
    const bool riding = Until([&] {
        if (Of(x) < 84 && OnGround()) {
            Down(kJumpKey);
            Up(kLeftKey);
        }
        return Of(state_MOUNT_ID) != -4;
    }, 200);
    Up(kLeftKey);
    Up(kJumpKey);
    ASSERT_TRUE(riding && Of(state_MOUNT_ID) == a::kZader) << "the jump never landed on the Zader" << Where();
    // Flown right, flapping over the Hue statue, toward the comet shard the
    // grabby hand holds up, and kept up there flapping, the shard in view.
    const Val shard = Find(a::oCometShard, [&](const Val& c) { return V(c, coinNumber) == 1; });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, shard))) << "no comet shard in the hand";
    int frame = 0;
    const auto flap = [&] {
        if (++frame % 20 == 0) Down(kJumpKey);
        if (frame % 20 == 2) Up(kJumpKey);
    };
    Down(kRightKey);
    const bool near = Until([&] {
        flap();
        return Of(x) >= V(shard, x) - 120 || Of(state_MOUNT_ID) != a::kZader;
    }, 600);
    Up(kRightKey);
    ASSERT_TRUE(near && Of(state_MOUNT_ID) == a::kZader) << "the flight did not come near the hand" << Where();
    const auto echoShown = [&](const Shown& shown) {
        const Val echo = F().Of(P())[drawEcho][1.0];
        const double ex = Of(drawOffset_X), ey = Of(drawOffset_Y);
        return shown.Count(Colour(echo, ToReal(F().Of(P())[drawEcho][2.0])), ex - 24, ey - 40, ex + 24, ey + 24);
    };
    // A scan that finds the shard: the echo of its band whole over the
    // rider.
    ASSERT_TRUE(Until([&] {
        flap();
        return Of(check_OFFGROUND) >= 145 && Of(check_ONGROUND) == 1;
    }, 400)) << "no scan of the ridden Zader found the shard" << Where();
    Up(kJumpKey);
    const Shown scanned = DrawnFrame();
    ASSERT_FALSE(scanned.pixels.empty()) << "no frame was read back";
    ASSERT_EQ(ToReal(F().Of(P())[drawEcho][0.0]), 1) << "the ridden Zader draws no echo";
    ASSERT_EQ(ToReal(F().Of(P())[drawEcho][5.0]), 1) << "the echo is not whole after the scan";
    EXPECT_GT(echoShown(scanned), 0) << "the echo does not show over the rider" << Where();
    // Faded out before the next scan.
    ASSERT_TRUE(Until([&] {
        flap();
        return Of(check_OFFGROUND) < 70;
    }, 120)) << Where();
    Up(kJumpKey);
    const Shown faded = DrawnFrame();
    ASSERT_EQ(ToReal(F().Of(P())[drawEcho][5.0]), 0) << "the echo did not fade";
    EXPECT_EQ(echoShown(faded), 0) << "the faded echo still shows" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38b2's free Vorido rests on the bottom of the pool ahead of the
// start: the walk wades in, a stroke up and a drift right sink the swimmer
// onto it. Ridden outside a stage that turns its players into the mount,
// the Vorido is drawn as its body with the rider's layer over it, and no
// bubble.
TEST_F(DrawnActorRows, AVoridoRiddenInStage38b2sPoolIsDrawnWithItsRiderOverItsBody) {
    RideThePoolsVorido();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && Of(drawAlpha) >= 1; }, 120)) << Where();
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    ASSERT_FALSE(IsTrue(F().Of(P())[mountTransformation]));
    const double ax = Of(drawOffset_X), ay = Of(drawOffset_Y);
    // The water as it shows in the pool above the rider.
    const uint32_t water = shown.At(ax, ay - 40);
    const auto shows = [&](const Val& sprite, double frame) {
        return CountThrough(shown, Colour(sprite, frame), water, ax - 24, ay - 32, ax + 24, ay + 24);
    };
    // The rider's layer is drawn over the mount's body, its own size.
    const Val rider = F().Of(P())[mountLayer][4.0][0.0];
    EXPECT_GT(shows(rider, Of(image_index)), 64) << "the rider does not show over the Vorido" << Where();
    EXPECT_EQ(shows(F().Of(P())[bubbleSprite], ToReal(F().Of(P())[coinFrame])), 0) << "a bubble shows round the rider" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 25's fifth bonus room sends its enemy rush in as the shadow team:
// the enemy of its second wave, brought in (the first walks into the
// hazard), is drawn all black where its own colour would show, over a room
// that is not black there.
TEST_F(DrawnActorRows, TheRushOfStage25sFifthBonusRoomIsDrawnAsTheBlackShadowTeam) {
    EnterAfreshOnFoot(a::s25b5);
    if (HasFatalFailure()) return;
    Val enemy(-4.0);
    const bool in = Until([&] {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::pEnemy_1_Collision))));
        for (int k = 0; k < n; ++k) {
            const Val e = F().Call(fn::instance_find, Obj(a::pEnemy_1_Collision), k);
            if (V(e, object_index) != a::kIceWalkerB && V(e, spawningEffect) < 1 && IsTrue(F().Of(e)[visible])) {
                enemy = e;
            }
        }
        return IsTrue(F().Call(fn::instance_exists, enemy));
    }, 900);
    ASSERT_TRUE(in) << "no enemy of the rush was brought in" << Where();
    G().Frames(10);
    ASSERT_TRUE(IsTrue(F().global[g::enemy_ShadowTeam])) << "the room does not send the shadow team";
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    const double x1 = V(enemy, bbox_left) + 1, y1 = V(enemy, bbox_top) + 1;
    const double x2 = V(enemy, bbox_right) - 1, y2 = V(enemy, bbox_bottom) - 1;
    const int area = int((x2 - x1 + 1) * (y2 - y1 + 1));
    const uint32_t own = Colour(F().Of(enemy)[sprite_index], V(enemy, image_index));
    EXPECT_EQ(shown.Count(own, x1, y1, x2, y2), 0) << "the enemy shows its own colour" << Where();
    EXPECT_GE(shown.Count(0x000000, x1, y1, x2, y2), area / 2) << "the enemy is not drawn black" << Where();
    const double besideX = V(enemy, bbox_right) + 24;
    EXPECT_EQ(shown.Count(0x000000, besideX, y1, besideX + 8, y2), 0) << "the room beside the enemy is black too";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

