// The drawing scripts met in games of their own, each on a save area a
// player could hold, the frames drawn for real and read back: a checkpoint
// the checkpoint assist makes on stage 23's iced floor, replayed into the
// ice surface, the partner a player carries on its back, and the trophy over
// stage 3's ruined moth hut once the story has opened its exit.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

class DrawOwnPlay : public drawtest::DrawnFrames<gametest::OwnGamePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
};

// The checkpoint assist on, with V bound to it, as a player's settings hold
// them after the options' pages: on stage 23's iced floor the key makes a
// checkpoint over the player. The ice map collects the flag with the object
// layer and replays it by the checkpoint's own draw, over the tile layers,
// so the ice surface shows the flag where it stands, unlike the ice beside
// it.
TEST_F(DrawOwnPlay, TheIceMapShowsACheckpointMadeOnTheIcedFloor) {
    constexpr int kCheckpointKey = 86;  // V
    const std::string save = ProgressSave({61}, "0|1", 1, 61);
    ASSERT_FALSE(save.empty());
    Start({{"Save1.save", save},
           {"Settings.config", R"([{"assist_Checkpoint_Create":1,"controls_Checkpoint":"86|-1|-1|-1"}])"}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, 400)) << "file 0 did not resume on the first map" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << Where();
    ASSERT_TRUE(G().Enter(a::s23));
    G().Frames(60);
    const Val player = First(a::kPlayerOne);
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(player)[onGround]); }, 120)) << Where();
    ASSERT_FALSE(Exists(a::oCheckpoint)) << "stage 23 has a checkpoint of its own";
    Press(kCheckpointKey);
    ASSERT_TRUE(Exists(a::oCheckpoint)) << "the key on the floor made no checkpoint" << Where();
    const Val flag = First(a::oCheckpoint);
    const Val stage = First(a::oStage);
    ASSERT_TRUE(Until([&] { return V(stage, draw) == 1 && CollectedForIce(stage, 1, flag); }, 60))
        << "the checkpoint was not collected for the ice surface" << Where();
    ASSERT_EQ(V(flag, draw), 1) << "the checkpoint is not drawn";
    const Val surface = F().Of(stage)[surface_Ice];
    ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, surface))) << "no ice surface" << Where();
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    // The surface lies at the snapped view position, 10 pixels out.
    const double sX = V(stage, floorVX_Offset), sY = V(stage, floorVY_Offset);
    const double fx = (V(flag, bbox_left) + V(flag, bbox_right)) / 2;
    const double fy = (V(flag, bbox_top) + V(flag, bbox_bottom)) / 2;
    const double width = V(flag, bbox_right) - V(flag, bbox_left);
    EXPECT_NE(SurfacePixel(surface, fx - sX, fy - sY), SurfacePixel(surface, fx - width - sX, fy - sY))
        << "the flag was not replayed into the ice surface" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}


// A file with both characters, the first playing and the second following as
// its companion: a tap of the tag-team key gives the play to the second, and
// the piggyback key on the floor beside the first takes it up. The carrier's
// draw shows the carried character at the partner's place, in the first
// character's look for the partner's pose.
TEST_F(DrawOwnPlay, TheCarrierDrawsItsPartnerAtThePartnersPlace) {
    constexpr int kTagTeamKey = 67, kPiggybackKey = 88;  // C, X
    const std::string save = ProgressSave({61}, "0|1", 1, 61);
    ASSERT_FALSE(save.empty());
    Start({{"Save1.save", save}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, 400)) << "file 0 did not resume on the first map" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << Where();
    ASSERT_TRUE(G().Enter(a::s2));
    G().Frames(60);
    const Val player = First(a::kPlayerOne);
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(player)[onGround]); }, 120)) << Where();
    const Val partner = F().Of(player)[otherPlayer];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, partner))) << "the second character does not follow" << Where();
    G().Frames(30);
    IO_OnKeyDown(kTagTeamKey, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kTagTeamKey, 0);
    ASSERT_TRUE(Until([&] { return V(player, isTurtle) == 1; }, 60)) << "the tag-team key did not swap" << Where();
    G().Frames(60);
    IO_OnKeyDown(kPiggybackKey, 0, false);
    const bool carry = Until([&] { return V(player, baseState) == 26; }, 10);
    IO_OnKeyUp(kPiggybackKey, 0);
    ASSERT_TRUE(carry) << "the piggyback key did not take the partner up" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(player)[drawOtherPlayer]) && V(player, isTurning) == 0; }, 10))
        << "the carrier does not draw its partner" << Where();
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    const Val carried = F().Of(player)[drawOtherSprite];
    EXPECT_FALSE(Eq(carried, F().Of(partner)[sprite_index])) << "the carried look is the partner's own sprite";
    const double px = V(partner, drawOffset_X), py = V(partner, drawOffset_Y);
    EXPECT_GT(shown.Count(Colour(carried, V(partner, image_index)), px + 1, py + 1, px + 14, py + 14), 100)
        << "the carried partner does not show at its place" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On a file whose story has opened the ruin's exit (event 5), stage 3's
// ruined moth hut shows its trophy: walked up to until the ruin is in view,
// the drawn frame shows the trophy's picture 40 px left of and 50 px above
// the ruin's position, at the frame the ruin keeps for it.
TEST_F(DrawOwnPlay, Stage3sOpenedRuinShowsItsTrophyAboveIt) {
    constexpr int kRight = 39;
    const std::string progress = ProgressSave({61, 1, 2, 3}, "0|-1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    ASSERT_EQ(OnTheFirstMap(WithEntries(progress, "game_Events", {{5, "1"}})), "") << Where();
    ASSERT_TRUE(G().Enter(a::s3)) << Where();
    G().Frames(30);
    ASSERT_TRUE(Exists(a::oScenery_MothHut_Destroyed)) << "stage 3 holds no ruin";
    const Val ruin = First(a::oScenery_MothHut_Destroyed);
    ASSERT_EQ(V(ruin, drawTrophies), 1) << "the opened ruin shows no trophy";
    const double tx = V(ruin, x) - 40, ty = V(ruin, y) - 50;
    const Val player = First(a::kPlayerOne);
    IO_OnKeyDown(kRight, 0, false);
    const bool inView = Until([&] {
        const double vx = ToReal(F().global[g::view_X]), vy = ToReal(F().global[g::view_Y]);
        return tx >= vx && tx + 16 <= vx + 320 && ty >= vy && ty + 16 <= vy + 180;
    }, 600);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(inView) << "the walk never brought the ruin's trophy into view" << Where();
    G().Frames(5);
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    const uint32_t trophy = Colour(kwl::Frame::AssetRef(REF_SPRITE, a::kTrophySprite), V(ruin, trophyFrame));
    EXPECT_GT(shown.Count(trophy, tx + 1, ty + 1, tx + 14, ty + 14), 100) << "the trophy does not show over the ruin"
                                                                          << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
