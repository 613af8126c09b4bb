// Drawing met in play on games of their own, played by key presses through
// the real start-up on a save a player could hold, and read back from the
// frames drawn. The first boss's hat coming back: the boss stage entered from
// the map on a save that holds the stages before it cleared, its opening
// walked into and sat through, the octopus stomped three times while it
// floats calm between its volleys, and drawn with its angry face while a
// stomp's hurt has angered it; its defeat drops its hat back from above
// the room, drawn spinning as it falls, and once the hat has landed the
// octopus is drawn wearing it from behind, at the hat's first frame through
// the show-off that follows. Stage 33's hanging crate, broken by a jump
// from under it, is drawn as a pale silhouette in the frame it breaks. And
// stage 23 played by two
// players: the enemy buffed for two players, on the iced floor by the start,
// is replayed into the ice map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "tests/game/bosses/encounters/Boss1Fight.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

using namespace boss1fight;
using drawtest::Shown;

// The boss's cinematic stages after its defeat: the hat falling back and
// the stage after its landing.
constexpr double kHatFalling = 101;
constexpr double kHatLanded = 102;
constexpr double kShowOffAfterHat = 103;
// Frames the opening may take.
constexpr int kOpeningFrames = 4000;

class DrawRowsOwn : public drawtest::DrawnFrames<boss1fight::Boss1Fight> {
protected:
    // Before the stomps, the players wait in the middle until the boss
    // comes up for its next volley; the first player walks into the front
    // tentacle until the boss, too angry, breaks off its volley and dives.
    void AngerItOnce(double middle) {
        m_middle = middle;
        WalkTo(middle);
        ASSERT_TRUE(Until([&] { WaitInTheMiddle(); return Boss(isDiving) == 1; }, 900))
            << "the first volley over, the boss never dived" << Where();
        ASSERT_TRUE(Until([&] {
            WaitInTheMiddle();
            return Boss(isDiving) == 0 && IsTrue(F().Of(Boss())[canShoot]) && InReach(kBackTentacle) &&
                   InReach(kFrontTentacle);
        }, 300)) << "it never came up to shoot again" << Where();
        ASSERT_TRUE(Until([&] {
            TowardFrontTentacle();
            return Boss(meter_Anger) >= kCalmAnger;
        }, 600)) << "the walk into the front tentacle never angered the boss" << Where();
        const bool dived = Until([&] {
            TowardFrontTentacle();
            return Boss(isDiving) == 1;
        }, 200);
        Until([&] {
            LetGoOfTheWalk();
            return Sunk(kBackTentacle) && Sunk(kFrontTentacle);
        }, 60);
        LetGoOfTheWalk();
        ASSERT_TRUE(dived) << "the angered boss never dived" << Where();
    }
    // The fight, from its start: the players wait in the middle, striking
    // the shots that fly at them, and stomp the boss whenever it floats calm.
    void WinTheFight(double middle) {
        WalkTo(middle);
        int frames = 0;
        while (Boss(hp) > 0 && frames < kFightFrames) {
            const int before = int(ToReal(F().global[g::frameCount_Room]));
            if (Stompable()) {
                Stomp();
            } else if (ShotNear()) {
                StrikeShot();
            } else {
                if (std::abs(V(Player(), x) - middle) > 24) WalkTo(middle);
                FrameWatchingTheAngryFace();
            }
            frames += std::max(1, int(ToReal(F().global[g::frameCount_Room])) - before);
        }
        ASSERT_EQ(Boss(hp), 0) << "the fight was not won in " << kFightFrames << " frames" << Where();
    }
    // A frame of the fight: while the boss is angry and not hurt, a few are
    // drawn and read back, and the most pixels of its angry face seen at the
    // boss's own position, in its body's frame, are kept.
    void FrameWatchingTheAngryFace() {
        if (m_angryFrames >= kAngryFramesRead || Boss(isAngry) == 0 || Boss(spritePose) == 1) {
            G().Frames(1);
            return;
        }
        const Shown shown = DrawnFrame();
        if (shown.pixels.empty() || Boss(isAngry) == 0 || Boss(spritePose) == 1) return;
        ++m_angryFrames;
        m_angryFace = std::max(m_angryFace, Showing(shown, a::kSpriteAngryFace, Boss(image_index), Boss(x), Boss(y)));
    }
    static constexpr int kAngryFramesRead = 40;
    int m_angryFrames = 0;
    int m_angryFace = 0;
    // How many pixels of the sprite's box, drawn at (x, y) in the boss's
    // draw scales (a boss facing left flips it), show the sprite's stand-in
    // colour at frame; its edges left out, where the draw may round.
    int Showing(const Shown& shown, int32_t sprite, double frame, double atX, double atY) {
        const Val s = kwl::Frame::AssetRef(REF_SPRITE, sprite);
        const double w = ToReal(F().Call(fn::sprite_get_width, s)), h = ToReal(F().Call(fn::sprite_get_height, s));
        const double ox = ToReal(F().Call(fn::sprite_get_xoffset, s)), oy = ToReal(F().Call(fn::sprite_get_yoffset, s));
        const double xs = Boss(drawSquish_X), ys = Boss(drawSquish_Y);
        const double x1 = atX - ox * xs, x2 = atX + (w - ox) * xs, y1 = atY - oy * ys, y2 = atY + (h - oy) * ys;
        return shown.Count(Colour(s, frame), std::min(x1, x2) + 1, std::min(y1, y2) + 1, std::max(x1, x2) - 2,
                           std::max(y1, y2) - 2);
    }
};

// The defeat drops the hat back: while it falls it is drawn at its falling
// spot in its spinning frames; once it has landed the octopus is drawn with
// the hat seen from behind over its head, and the falling hat is gone.
// Before that, the boss angered by a stomp is drawn with its angry face at
// its own position.
TEST_F(DrawRowsOwn, TheAngryOctopusShowsItsFaceAndItsHatFallsBackToBeWornFromBehind) {
    IntoTheBossRoom();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oDevidoza)) << Where();
    const double middle = Boss(x) - Boss(travelDistance) / 2;
    // The opening, from the walk into its trigger to the fight.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(First(a::oCutscene_Boss1_Start), isActive) == 1; }, 300))
        << "no touch started the opening" << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] {
        return Boss(isCutscene_Cinematic) == kFight && IsTrue(F().global[g::cutscene_Skipped]);
    }, kOpeningFrames)) << "the fight never began" << Where();
    AngerItOnce(middle);
    if (HasFatalFailure()) return;
    WinTheFight(middle);
    if (HasFatalFailure()) return;
    // Hurt by a stomp, the boss turns angry: its angry face is drawn over it.
    EXPECT_GT(m_angryFrames, 0) << "no frame of the angry boss was read";
    EXPECT_GT(m_angryFace, 0) << "the angry boss was drawn without its angry face";

    // The hat falls back from above the room onto the boss.
    ASSERT_TRUE(Until([&] {
        return Boss(isCutscene_Cinematic) == kHatFalling && Boss(hatY) > ToReal(F().global[g::view_Y]) + 20;
    }, 600))
        << "the hat never fell back into view" << Where();
    const Shown falling = DrawnFrame();
    ASSERT_FALSE(falling.pixels.empty()) << "no frame was read back";
    ASSERT_EQ(Boss(isCutscene_Cinematic), kHatFalling) << "the hat landed before the frame was read" << Where();
    const double fallX = Boss(hatX), fallY = Boss(hatY), fallFrame = Boss(hatFrame);
    EXPECT_GT(Showing(falling, a::kSpriteHatThrown, fallFrame, fallX, fallY), 0)
        << "the falling hat is not drawn at " << fallX << "," << fallY << Where();

    // Landed, the hat sits on the boss, drawn from behind at the boss.
    ASSERT_TRUE(Until([&] { return Boss(isCutscene_Cinematic) >= kHatLanded; }, 600))
        << "the hat never landed" << Where();
    G().Frames(2);
    ASSERT_GE(Boss(isCutscene_Cinematic), kHatLanded);
    const Shown worn = DrawnFrame();
    ASSERT_FALSE(worn.pixels.empty()) << "no frame was read back";
    const double frame = Eq(F().Of(Boss())[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteHattedPoseA)) ||
                                 Eq(F().Of(Boss())[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteHattedPoseB))
                             ? 0
                             : Boss(image_index);
    EXPECT_GT(Showing(worn, a::kSpriteHatBack, frame, Boss(drawOffset_X), Boss(drawOffset_Y)), 0)
        << "the landed hat is not drawn on the boss" << Where();
    EXPECT_EQ(Showing(worn, a::kSpriteHatThrown, 0, Boss(hatX), Boss(hatY)), 0) << "the falling hat is still drawn";

    // In the show-off that follows, the hat stays at its first frame while
    // the body plays on through its frames.
    const auto showingOff = [&] {
        return Boss(isCutscene_Cinematic) == kShowOffAfterHat && (Shows(a::kSpriteHattedPoseA) || Shows(a::kSpriteHattedPoseB)) &&
               Colour(kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteHatBack), Boss(image_index)) !=
                   Colour(kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteHatBack), 0);
    };
    ASSERT_TRUE(Until(showingOff, 600)) << "the boss never showed off past its first frame under the hat" << Where();
    const Shown showOff = DrawnFrame();
    ASSERT_FALSE(showOff.pixels.empty()) << "no frame was read back";
    ASSERT_TRUE(showingOff()) << "the show-off's frame moved on before the frame was read" << Where();
    EXPECT_GT(Showing(showOff, a::kSpriteHatBack, 0, Boss(drawOffset_X), Boss(drawOffset_Y)), 0)
        << "the hat is not drawn at its first frame in the show-off" << Where();
    EXPECT_EQ(Showing(showOff, a::kSpriteHatBack, Boss(image_index), Boss(drawOffset_X), Boss(drawOffset_Y)), 0)
        << "the hat follows the show-off's frame " << Boss(image_index) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 33's hanging crate, which holds nothing, broken by a jump from under
// it: in the frame it breaks it is drawn as a pale blue-white silhouette,
// every pixel of it in the flash's colour, not in its own.
TEST_F(DrawRowsOwn, AHangingCrateBrokenByAJumpIsDrawnAsAPaleSilhouette) {
    ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|-1", 1, 61)), "") << Where();
    ASSERT_TRUE(G().Enter(a::s33));
    G().Frames(60);
    ASSERT_TRUE(Exists(a::oCrate_MothHut)) << "stage 33 holds no hanging crate";
    const Val crate = First(a::oCrate_MothHut);
    ASSERT_FALSE(IsTrue(F().Call(fn::instance_exists, F().Of(crate)[tracker]))) << "the hanging crate holds something";
    const double left = V(crate, bbox_left), right = V(crate, bbox_right);
    const double top = V(crate, bbox_top), bottom = V(crate, bbox_bottom);
    // A walk let go a slide short of it comes to rest under it: let go as
    // the walker's box comes 20 px short of the crate's left edge, wherever
    // the box lies about the walker's x.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return V(Player(), bbox_left) >= left - 20; }, 300)) << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] { return V(Player(), speed_H) == 0; }, 120)) << Where();
    G().Frames(10);
    const uint32_t kFlash = 0xC8E0EE;  // 15655112 as the game gives it, blue in the low byte
    const Shown whole = DrawnFrame();
    ASSERT_FALSE(whole.pixels.empty()) << "no frame was read back";
    EXPECT_EQ(whole.Count(kFlash, left + 2, top + 2, right - 2, bottom - 2), 0) << "the whole crate flashes";
    // The jump, and the frames drawn until one draws the crate breaking.
    IO_OnKeyDown(kJump, 0, false);
    Shown flashing;
    for (int n = 0; n < 60 && flashing.pixels.empty(); ++n) {
        const Shown shown = DrawnFrame();
        if (IsTrue(F().Call(fn::instance_exists, crate)) && IsTrue(F().Of(crate)[flash])) flashing = shown;
    }
    IO_OnKeyUp(kJump, 0);
    ASSERT_FALSE(flashing.pixels.empty()) << "the jump did not break the crate" << Where();
    const int inside = int((right - left - 3) * (bottom - top - 3));
    EXPECT_GT(flashing.Count(kFlash, left + 2, top + 2, right - 2, bottom - 2), inside / 2)
        << "the breaking crate is not drawn in the flash's colour" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 23 played by two players, both characters on a file that holds them:
// the stacking jumper on the iced floor by the start, under the two-player
// buff's marker, draws through its outline surface; the ice map, drawing the
// object layer into the ice surface, replays it there plainly, in the buff's
// tint, without its own surface.
TEST_F(DrawRowsOwn, TheIceMapReplaysTheEnemyBuffedForTwoPlayers) {
    const std::string both = ProgressSave({61}, "0|1", 1, 61);
    ASSERT_FALSE(both.empty());
    ASSERT_EQ(OnTheFirstMap(WithEntries(both, "game_Events", {{0, "2"}})), "") << Where();
    ASSERT_TRUE(G().Enter(a::s23));
    G().Frames(60);
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    G().Frames(30);
    ASSERT_TRUE(Exists(a::kStackingJumper)) << "stage 23 holds no stacking jumper";
    const Val jumper = First(a::kStackingJumper);
    const Val stage = First(a::oStage);
    ASSERT_TRUE(Until([&] { return V(stage, draw) == 1; }, 60)) << "stage 23's floor is not iced" << Where();
    ASSERT_TRUE(Until([&] {
        return V(jumper, drawShader) == 1 && CollectedForIce(stage, 1, jumper);
    }, 120)) << "the jumper was never buffed and collected for the ice map" << Where();
    // Drawn, the jumper is drawn twice in the frame: by its own draw,
    // through its outline surface, and by the ice map's replay into the ice
    // surface, which draws it plainly in the tint, its own surface left alone.
    const uint32_t draws = Runs("kwl_Script_drawEvent_Enemy");
    const uint32_t plainDraws = Runs("kwl_Script_draw_Enemy");
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    ASSERT_TRUE(CollectedForIce(stage, 1, jumper)) << "the jumper left the ice map's list" << Where();
    ASSERT_EQ(V(jumper, drawShader), 1) << "the jumper lost its buff's outline" << Where();
    EXPECT_GE(Runs("kwl_Script_drawEvent_Enemy") - draws, 2u) << "the jumper was not replayed into the ice" << Where();
    EXPECT_GE(Runs("kwl_Script_draw_Enemy") - plainDraws, 2u) << "the replay did not draw the jumper plainly";
    ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, F().Of(stage)[surface_Ice]))) << "no ice surface" << Where();
    // On the ice surface the jumper shows where the replay put it: its box
    // differs from the ice one tile (16 pixels) to its left, where the ice's
    // pattern alone shows.
    const Val surface = F().Of(stage)[surface_Ice];
    const double sx = V(jumper, drawOffset_XX), sy = V(jumper, drawOffset_YY);
    int shows = 0;
    for (double py = sy + 1; py < sy + 15; py += 1) {
        for (double px = sx + 1; px < sx + 15; px += 1) shows += SurfacePixel(surface, px, py) != SurfacePixel(surface, px - 16, py);
    }
    EXPECT_GT(shows, 20) << "the jumper does not show on the ice surface" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
