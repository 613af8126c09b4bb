// Stage 23's iced floor replays the instances in view into the ice surface,
// each by its family's draw: met in play, the frames drawn for real and read
// back: a propeller platform and a coin statue in the first view, and a
// background picture ahead of the start, by the background families' draw.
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

constexpr int kRightKey = 39;

class IceReplayPlay : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // How many pixels of the box (x, y)-(x + w, y + h) of the ice surface
    // differ from the pixel one tile (16 pixels) to their left.
    int ShowsOnSurface(const Val& surface, double x, double y, double w, double h) {
        int shows = 0;
        for (double py = y + 1; py < y + h - 1; py += 1) {
            for (double px = x + 1; px < x + w - 1; px += 1) {
                shows += SurfacePixel(surface, px, py) != SurfacePixel(surface, px - 16, py);
            }
        }
        return shows;
    }
};

// The propeller platform hanging over the start is drawn twice a frame: by
// its own draw and by the ice map's replay, through the propeller
// platform's draw (its propeller, then its body), where it hangs on the
// surface.
TEST_F(IceReplayPlay, TheIceMapReplaysThePropellerPlatformOverTheStart) {
    EnterAfreshOnFoot(a::s23);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kObjectLayerFamily)) << "stage 23 holds no propeller platform";
    const Val platform = First(a::kObjectLayerFamily);
    const Val stage = First(a::oStage);
    EXPECT_TRUE(Eq(F().Of(platform)[drawType], Obj(a::kObjectLayerFamily))) << "the platform is of no family";
    ASSERT_TRUE(Until([&] { return V(stage, draw) == 1 && CollectedForIce(stage, 1, platform); }, 60))
        << "the platform over the start was not collected for the ice surface" << Where();
    const uint32_t draws = Runs("kwl_Script_drawEvent_PropellerPlatform");
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    EXPECT_GE(Runs("kwl_Script_drawEvent_PropellerPlatform") - draws, 2u)
        << "the platform was not replayed into the ice" << Where();
    const Val surface = F().Of(stage)[surface_Ice];
    ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, surface))) << "no ice surface" << Where();
    EXPECT_EQ(V(platform, drawOffset_XX), V(platform, drawOffset_X) - V(stage, floorVX_Offset)) << Where();
    EXPECT_EQ(V(platform, drawOffset_YY), V(platform, drawOffset_Y) - V(stage, floorVY_Offset)) << Where();
    const Val body = F().Of(platform)[platformSprite];
    const double w = ToReal(F().Call(fn::sprite_get_width, body)), h = ToReal(F().Call(fn::sprite_get_height, body));
    const double sx = V(platform, drawOffset_XX) - ToReal(F().Call(fn::sprite_get_xoffset, body));
    const double sy = V(platform, drawOffset_YY) - ToReal(F().Call(fn::sprite_get_yoffset, body));
    EXPECT_GT(ShowsOnSurface(surface, sx, sy, w, h), int(w * h / 4)) << "the platform does not show on the ice surface" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The empty coin statue on the floor behind the start is drawn twice a
// frame: by its own draw and by the ice map's replay, through the statues'
// draw (its pedestal, then its figure), where it stands on the surface.
TEST_F(IceReplayPlay, TheIceMapReplaysTheCoinStatueBehindTheStart) {
    EnterAfreshOnFoot(a::s23);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kStatues)) << "stage 23 holds no coin statue";
    const Val statue = First(a::kStatues);
    const Val stage = First(a::oStage);
    EXPECT_TRUE(Eq(F().Of(statue)[drawType], Obj(a::kStatues))) << "the statue is not of the statues' family";
    ASSERT_TRUE(Until([&] { return V(stage, draw) == 1 && CollectedForIce(stage, 1, statue); }, 60))
        << "the statue behind the start was not collected for the ice surface" << Where();
    const uint32_t draws = Runs("kwl_Script_drawEvent_HelperStatue");
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    EXPECT_GE(Runs("kwl_Script_drawEvent_HelperStatue") - draws, 2u)
        << "the statue was not replayed into the ice" << Where();
    const Val surface = F().Of(stage)[surface_Ice];
    ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, surface))) << "no ice surface" << Where();
    EXPECT_EQ(V(statue, drawOffset_XX), V(statue, drawOffset_X) - V(stage, floorVX_Offset)) << Where();
    const Val base = F().Of(statue)[baseSprite];
    const double w = ToReal(F().Call(fn::sprite_get_width, base)), h = ToReal(F().Call(fn::sprite_get_height, base));
    const double sx = V(statue, drawOffset_XX) - ToReal(F().Call(fn::sprite_get_xoffset, base));
    const double sy = V(statue, drawOffset_YY) - ToReal(F().Call(fn::sprite_get_yoffset, base));
    EXPECT_GT(ShowsOnSurface(surface, sx, sy, w, h), int(w * h / 4)) << "the statue does not show on the ice surface" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The background picture hanging behind the air ahead of the start is
// collected with the backgrounds in view while the player walks toward it,
// and the ice map replays it through the background families' fog draw, at
// its place less the surface's origin: unlit (no distance class, no
// silhouette), so as its plain self.
TEST_F(IceReplayPlay, TheIceMapReplaysTheBackgroundAheadOfTheStart) {
    EnterAfreshOnFoot(a::s23);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kBackgroundFamily)) << "stage 23 holds no background of the background family";
    const Val picture = First(a::kBackgroundFamily);
    const Val stage = First(a::oStage);
    const Val player = First(a::kPlayerOne);
    const double startX = V(player, x);
    IO_OnKeyDown(kRightKey, 0, false);
    G().Frames(20);
    IO_OnKeyUp(kRightKey, 0);
    EXPECT_GT(V(player, x), startX + 8) << "the player did not walk" << Where();
    EXPECT_TRUE(Eq(F().Of(picture)[drawType], Obj(a::kBackgroundFamily))) << "the picture is of no family";
    EXPECT_EQ(V(picture, hasOffset), 0) << "an instance of the family itself keeps no draw position of its own";
    ASSERT_TRUE(Until([&] { return V(stage, draw) == 1 && CollectedForIce(stage, 0, picture); }, 60))
        << "the background ahead of the start was not collected for the ice surface" << Where();
    EXPECT_FALSE(IsTrue(F().Of(picture)[bgParallaxDepth]) || IsTrue(F().Of(picture)[silhouette]))
        << "the picture is lit: a class or a silhouette";
    const uint32_t draws = Runs("kwl_Script_drawEvent_Background_Fog");
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    EXPECT_GE(Runs("kwl_Script_drawEvent_Background_Fog") - draws, 1u)
        << "the background was not replayed into the ice" << Where();
    const Val surface = F().Of(stage)[surface_Ice];
    ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, surface))) << "no ice surface" << Where();
    EXPECT_EQ(V(picture, drawOffset_XX), V(picture, x) - V(stage, floorVX_Offset)) << Where();
    EXPECT_EQ(V(picture, drawOffset_YY), V(picture, y) - V(stage, floorVY_Offset)) << Where();
    const Val sprite = F().Of(picture)[sprite_index];
    const double w = ToReal(F().Call(fn::sprite_get_width, sprite)), h = ToReal(F().Call(fn::sprite_get_height, sprite));
    const double sx = V(picture, drawOffset_XX) - ToReal(F().Call(fn::sprite_get_xoffset, sprite));
    const double sy = V(picture, drawOffset_YY) - ToReal(F().Call(fn::sprite_get_yoffset, sprite));
    EXPECT_GT(ShowsOnSurface(surface, sx, sy, w, h), int(w * h / 4))
        << "the background does not show on the ice surface" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
