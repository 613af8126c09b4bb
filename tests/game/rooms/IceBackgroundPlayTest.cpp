// Stage 23's iced floor replays the backgrounds in view into the ice
// surface by the background families' draw: met in play by the keyboard, the
// frames drawn for real and read back.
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

class IceBackgroundPlay : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // The first instance of exactly this object (not of a child), or -4.
    Val OwnInstance(int32_t object) {
        const double count = ToReal(F().Call(fn::instance_number, Obj(object)));
        for (double n = 0; n < count; n += 1) {
            const Val inst = F().Call(fn::instance_find, Obj(object), n);
            if (Eq(F().Of(inst)[object_index], Obj(object))) return inst;
        }
        return -4;
    }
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
    // Into stage 23 on foot, a few steps right toward the pictures by the
    // arrow key; then, once the stage has collected the picture for the ice
    // surface, a frame drawn: the picture is replayed through the background
    // families' draw at its draw place (placeX, placeY) less the surface's
    // origin, and shows there on the surface.
    void ReplayedAt(const Val& picture, const kwl::VarAt& placeX, const kwl::VarAt& placeY) {
        const Val stage = First(a::oStage);
        const Val player = First(a::kPlayerOne);
        const double startX = V(player, x);
        IO_OnKeyDown(kRightKey, 0, false);
        G().Frames(20);
        IO_OnKeyUp(kRightKey, 0);
        EXPECT_GT(V(player, x), startX + 8) << "the player did not walk" << Where();
        EXPECT_TRUE(Eq(F().Of(picture)[drawType], Obj(a::kBackgroundFamily))) << "the picture is of no family";
        ASSERT_TRUE(Until([&] { return V(stage, draw) == 1 && CollectedForIce(stage, 0, picture); }, 60))
            << "the picture ahead of the start was not collected for the ice surface" << Where();
        const uint32_t draws = Runs("kwl_Script_drawEvent_Background_Fog");
        const Shown shown = DrawnFrame();
        ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
        EXPECT_GE(Runs("kwl_Script_drawEvent_Background_Fog") - draws, 1u)
            << "the picture was not replayed into the ice" << Where();
        const Val surface = F().Of(stage)[surface_Ice];
        ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, surface))) << "no ice surface" << Where();
        EXPECT_EQ(V(picture, drawOffset_XX), V(picture, placeX) - V(stage, floorVX_Offset)) << Where();
        EXPECT_EQ(V(picture, drawOffset_YY), V(picture, placeY) - V(stage, floorVY_Offset)) << Where();
        const Val sprite = F().Of(picture)[sprite_index];
        const double w = ToReal(F().Call(fn::sprite_get_width, sprite));
        const double h = ToReal(F().Call(fn::sprite_get_height, sprite));
        const double sx = V(picture, drawOffset_XX) - ToReal(F().Call(fn::sprite_get_xoffset, sprite));
        const double sy = V(picture, drawOffset_YY) - ToReal(F().Call(fn::sprite_get_yoffset, sprite));
        EXPECT_GT(ShowsOnSurface(surface, sx, sy, w, h), int(w * h / 4))
            << "the picture does not show on the ice surface" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
};

// A picture of the background family itself keeps no draw place of its own
// (its room position is replayed) and, its name giving no distance class and
// nothing making it a silhouette, is replayed unfogged.
TEST_F(IceBackgroundPlay, TheIceMapReplaysTheFamilysOwnPictureUnfogged) {
    EnterAfreshOnFoot(a::s23);
    if (HasFatalFailure()) return;
    const Val picture = OwnInstance(a::kBackgroundFamily);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, picture))) << "stage 23 holds no picture of the background family";
    EXPECT_EQ(V(picture, hasOffset), 0);
    ReplayedAt(picture, x, y);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(IsTrue(F().Of(picture)[bgParallaxDepth]) || IsTrue(F().Of(picture)[silhouette]))
        << "the family's own picture is fogged";
}

// A picture of a member of the family, its distance class 2 read from its
// name, keeps the draw place the camera gives it and is replayed fogged: a
// copy in its fog colour, then its own at its backlight over it.
TEST_F(IceBackgroundPlay, TheIceMapReplaysAMembersPictureFogged) {
    EnterAfreshOnFoot(a::s23);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBackground_2_Frost_1)) << "stage 23 holds no picture of the family's member";
    const Val picture = First(a::oBackground_2_Frost_1);
    EXPECT_EQ(V(picture, hasOffset), 1);
    ReplayedAt(picture, drawOffset_X, drawOffset_Y);
    if (HasFatalFailure()) return;
    EXPECT_EQ(V(picture, bgParallaxDepth), 2) << "the member's name gave it no distance class";
}

}  // namespace
