// The in-stage HUD met in play by key presses, each case on a game of its
// own, read back from the frames drawn:
// - tag-team play switched on from the pause menu's two-player page, and
//   the leader struck by stage 33's taptap: while the game waits for the
//   partner to tag in, the screen is dimmed and the partner blinks over the
//   dimming, twenty frames grey and twenty white, with the coin sound at the
//   start of each white phase and only then;
// - assists switched on from the options' assists page: six icons fill the
//   row at the bottom right, and a seventh starts a second row above it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/PairWalk.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

constexpr int kRight = 39, kSpace = 32, kSecondJump = 75;
// The options' pages by their label keys.
constexpr int kGameplayPage = 190, kAssistsPage = 230, kTwoPlayerPage = 210;
// Rows by their label keys: tag team on the two-player page, and on the
// assists page the new checkpoints,
// the heals, the stage skip, the endless jumps, invincibility and the soul
// link, and then no heals as a seventh.
constexpr int kTagTeamRow = 215;
constexpr int kCheckpointsRow = 232, kHealsRow = 233, kSkipRow = 234, kJumpsRow = 235, kInvincibleRow = 236,
              kSoulLinkRow = 240, kSeventhAssist = 238;

// The dimming's full alpha, and the grey the partner blinks in.
constexpr double kDimAlpha = 0.7;
constexpr double kBlinkGrey = 125;
// Frames of each blink phase.
constexpr int kPhaseFrames = 20;

// Bytes R, G, B of a pixel read back, each scaled by factor.
uint32_t Scaled(uint32_t rgb, double factor) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) out |= uint32_t(std::lround((rgb >> s & 0xFF) * factor)) << s;
    return out;
}
bool Near(uint32_t got, uint32_t want, int by) {
    for (int s = 0; s < 24; s += 8) {
        if (std::abs(int(got >> s & 0xFF) - int(want >> s & 0xFF)) > by) return false;
    }
    return true;
}

// ---- the tag pause ----

class TagPause : public drawtest::DrawnFrames<gametest::PairWalk> {
protected:
    // The coin sound's starts in the frame just stepped.
    static int CoinStarts() {
        const gametest::StartedVoices& s = gametest::Started();
        int n = 0;
        for (const auto& start : s.recent) {
            n += start.frame == s.frame && start.voice.assetId == uint32_t(a::kSoundCoin);
        }
        return n;
    }
    // Of a grid of a frame's pixels not black in the reference frame: how
    // many are the reference's pixel scaled by factor, and how many there are.
    struct Match {
        int near = 0, all = 0;
    };
    static Match Dimmed(const Shown& shown, const Shown& reference, double factor) {
        Match m;
        for (int py = 0; py < shown.height; py += 7) {
            for (int px = 0; px < shown.width; px += 7) {
                const uint32_t before = reference.pixels[size_t(py) * reference.width + px] & 0xFFFFFF;
                const uint32_t after = shown.pixels[size_t(py) * shown.width + px] & 0xFFFFFF;
                if (before == 0) continue;  // black stays black: no evidence
                m.all += 1;
                m.near += Near(after, Scaled(before, factor), 3) ? 1 : 0;
            }
        }
        return m;
    }
};

// Two players in tag team, the leader walked right into stage 33's taptap.
// The hit's count runs with the game paused and the screen as it was; once
// the count is over the game waits for the partner's player to tag in, and
// for the whole wait the screen is dimmed to three tenths and the partner
// is drawn over it, grey and white by turns of twenty frames. The coin
// sound starts once in the first frame of each white phase and never in
// between. The partner's jump ends the wait.
TEST_F(TagPause, TheTagInWaitDimsTheScreenAndThePartnerBlinksOverItWithTheCoinSound) {
    ASSERT_EQ(BothRoamIn(a::s33), "") << Where();
    ASSERT_EQ(OptionChosenByKeys(kTwoPlayerPage, kTagTeamRow), "") << Where();
    ASSERT_GT(ToReal(F().global[g::option_Controls_Multiplayer_TagTeam]), 0) << "tag-team play is not on";
    G().Frames(30);
    const Val lead = Controlled();
    ASSERT_TRUE(IsTrue(F().Of(lead)[isMultiplayer_Tag])) << "the players are not a tag team" << Where();
    // On to the right, jumping what stops the walk, until the taptap strikes.
    const auto hurt = [&](bool) { return Exists(a::oPlayer_Damage); };
    const bool struck = WalkRightJumping(lead, kRight, kSpace, hurt, 2400);
    ASSERT_TRUE(struck) << "the walk never met the taptap" << Where();
    const Val actor = First(a::oPlayer_Damage);
    const Val partner = F().Of(actor)[otherPlayer];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, partner))) << "the struck leader has no partner";

    // The count, drawn: the screen as play left it, kept as the reference.
    Shown reference;
    bool waiting = false;
    for (int n = 0; n < 240 && !waiting; ++n) {
        const Shown shown = DrawnFrame();
        waiting = V(actor, invincibility) == -1;
        if (!waiting) {
            EXPECT_EQ(V(actor, screenFade), 0) << "the screen dims while the count runs";
            reference = shown;
        }
    }
    ASSERT_TRUE(waiting) << "the count never came to the wait for the tag-in" << Where();
    ASSERT_FALSE(reference.pixels.empty()) << "no frame of the count was read back";

    // The wait, drawn for three blink cycles and more. The partner is read
    // at the middle of its box, where it is drawn over the dimming.
    // Across, the middle of its picture as drawn: half the sprite's width
    // from its origin, the way the draw's x scale turns it, so that the read
    // finds the picture wherever the sprite's origin and the box lie.
    const Val pose = F().Of(partner)[sprite_index];
    const double halfFromOrigin = ToReal(F().Call(fn::sprite_get_width, pose)) / 2 -
                                  ToReal(F().Call(fn::sprite_get_xoffset, pose));
    const double midX = V(partner, drawOffset_X) + halfFromOrigin * V(partner, drawSquish_X);
    const double midY = (V(partner, bbox_top) + V(partner, bbox_bottom)) / 2 - V(partner, y) + V(partner, drawOffset_Y);
    uint32_t white = 0, grey = 0;
    int whiteFrames = 0, greyFrames = 0, phasesEntered = 0, starts = 0;
    double lastPhase = -1;
    for (int n = 0; n < 7 * kPhaseFrames; ++n) {
        const Shown shown = DrawnFrame();
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, actor)) && V(actor, invincibility) == -1)
            << "the wait ended without a press" << Where();
        ASSERT_TRUE(IsTrue(F().Of(actor)[tagPause])) << "the wait is no tag pause";
        const int heard = CoinStarts();
        const double phase = std::floor(ToReal(F().global[g::frameCount_Room]) / kPhaseFrames);
        const bool isWhite = std::fmod(phase, 2) == 0;
        const bool entered = isWhite && phase != lastPhase;
        phasesEntered += entered ? 1 : 0;
        starts += heard;
        EXPECT_EQ(heard, entered ? 1 : 0) << "the coin sound at frame " << n << " of the wait, phase " << phase;
        lastPhase = phase;
        // The dimming settles at its full alpha within a few frames.
        if (n >= 5) {
            const Match m = Dimmed(shown, reference, 1 - kDimAlpha);
            EXPECT_GT(m.near, m.all * 3 / 4) << "frame " << n << " of the wait is not dimmed to three tenths";
        }
        // Each phase shows the partner in one colour throughout.
        const uint32_t seen = shown.At(midX, midY);
        uint32_t& phaseColour = isWhite ? white : grey;
        if (phaseColour == 0) phaseColour = seen;
        (isWhite ? whiteFrames : greyFrames) += Near(seen, phaseColour, 2) ? 1 : 0;
    }
    EXPECT_GE(phasesEntered, 3);
    EXPECT_EQ(starts, phasesEntered) << "the coin sound did not start once a white phase";
    EXPECT_GE(whiteFrames, 3 * kPhaseFrames) << "the partner changed its look within its white phases";
    EXPECT_GE(greyFrames, 3 * kPhaseFrames) << "the partner changed its look within its grey phases";
    // White is the partner's own colours, grey them at 125 of 255; white
    // is not what the dimming leaves of the partner drawn under it.
    EXPECT_TRUE(Near(grey, Scaled(white, kBlinkGrey / 255), 3))
        << std::hex << "grey " << grey << " is not white " << white << " at 125 of 255";
    const uint32_t under = reference.At(midX, midY);
    EXPECT_FALSE(Near(white, Scaled(under, 1 - kDimAlpha), 6)) << "the partner is dimmed in its white phase";

    // The partner's jump tags it in and ends the wait.
    IO_OnKeyDown(kSecondJump, 0, false);
    const bool tagged =
        Until([&] { return !IsTrue(F().Call(fn::instance_exists, actor)) || V(actor, invincibility) == 3; }, 6);
    IO_OnKeyUp(kSecondJump, 0);
    EXPECT_TRUE(tagged) << "the partner's jump did not tag it in" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// ---- the assist icons ----

class AssistRows : public drawtest::DrawnFrames<gametest::OwnGamePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // Pixels of the icons' stand-in colour inside the icon place of row and
    // column (both from 0, from the bottom right) of a frame.
    int IconAt(const Shown& shown, const Val& hud, int row, int column) {
        const double step = V(hud, spriteOffset);
        const double left = V(hud, xx2) - step * column + shown.viewX, top = V(hud, yy2) - step * row + shown.viewY;
        const uint32_t icon = Colour(kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteAssistIcons), 0);
        // The bottom row shows its top half only, above the GUI's edge.
        return shown.Count(icon, left + 3, top + 3, left + 12, top + (row == 0 ? 6 : 12));
    }
    // The row's icon places that show an icon, from the right, as "1" or
    // "0" each, over columns places.
    std::string Row(const Shown& shown, const Val& hud, int row, int columns) {
        std::string seen;
        for (int c = 0; c < columns; ++c) seen += IconAt(shown, hud, row, c) > 0 ? '1' : '0';
        return seen;
    }
};

// The first map, where the assist icons show, with six assists switched on
// in the assists page: their six icons fill the bottom row from the right
// and none stands above it. A seventh switched on starts the second row,
// one icon step higher at the right edge, and the bottom row stays six.
TEST_F(AssistRows, SixAssistIconsFillTheBottomRowAndASeventhStartsTheRowAbove) {
    ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|1", 1, 61)), "") << Where();
    const Val hud = First(a::oGUI_BehindTransition);
    const std::string six = OptionsChosenByKeys(
        {kGameplayPage, kAssistsPage}, {kCheckpointsRow, kHealsRow, kSkipRow, kJumpsRow, kInvincibleRow, kSoulLinkRow});
    ASSERT_EQ(six, "") << Where();
    ASSERT_TRUE(Until([&] { return V(hud, drawOffset_Y3) == 0; }, 120)) << "the icons never slid into view";
    Shown shown = DrawnFrame();
    EXPECT_EQ(Row(shown, hud, 0, 8), "11111100") << "the bottom row with six assists on";
    EXPECT_EQ(Row(shown, hud, 1, 2), "00") << "an icon stands above the bottom row with six assists on";

    ASSERT_EQ(OptionChosenByKeys({kGameplayPage, kAssistsPage}, kSeventhAssist), "") << Where();
    ASSERT_TRUE(Until([&] { return V(hud, drawOffset_Y3) == 0; }, 120)) << "the icons never slid into view";
    shown = DrawnFrame();
    EXPECT_EQ(Row(shown, hud, 0, 8), "11111100") << "the bottom row with seven assists on";
    EXPECT_EQ(Row(shown, hud, 1, 2), "10") << "the seventh icon does not start the row above";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
