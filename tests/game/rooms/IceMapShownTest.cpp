// The ice map as a player sees it: stage 23 is frozen over the top of its
// floor. Entered through the game's room change, its stage manager finds the
// ice near the view, keeps its ice surface, replays the room's instances into
// it and lays it over the room, so the frame shows the ice picture where the
// hidden ice tiles lie and the ground just below them.
#include <gtest/gtest.h>

#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/os/Device.h"
#include "runner/run/MainLoop.h"
#include "tests/game/rooms/WalkThrough.h"

namespace {

using namespace walkthrough;

KWL_BUILTIN(surface_getpixel_ext);

// The stage frozen over, and where its ice lies: over the floor's top 16
// pixels, between the walls.
constexpr int32_t kIceStage = a::s23;
constexpr double kIceTop = 608, kIceBottom = 624;

class IceMapShown : public WalkThrough {
protected:
    // The frame last shown, with the view it showed.
    struct Shown {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        double viewX = 0, viewY = 0;
        // The pixel showing room point (x, y), as bytes R, G, B.
        uint32_t At(double x, double y) const {
            const double scale = double(width) / 320;
            const int px = int((x - viewX) * scale), py = int((y - viewY) * scale);
            if (px < 0 || py < 0 || px >= width || py >= height) return 0xFFFFFFFF;
            return pixels[size_t(py) * size_t(width) + size_t(px)] & 0xFFFFFF;
        }
    };
    Shown DrawnFrame() {
        g_DrawEventsEnabled = true;
        G().Frames(1);
        g_DrawEventsEnabled = false;
        Shown shown;
        GpuTexture* back = GR_BackBuffer();
        if (back == nullptr || back->width == 0) return shown;
        shown.width = back->width;
        shown.height = back->height;
        shown.pixels.resize(size_t(back->width) * back->height);
        if (GR_D3D_Context()->ReadPixels(back->texture, shown.pixels.data(), back->width * 4) != dev::kOk) {
            shown.pixels.clear();
        }
        shown.viewX = ToReal(F().global[g::view_X]);
        shown.viewY = ToReal(F().global[g::view_Y]);
        return shown;
    }
    // A pixel of a surface, 0xAABBGGRR.
    uint32_t SurfacePixel(const Val& surface, double x, double y) {
        return uint32_t(ToReal(F().Call(surface_getpixel_ext, surface, x, y)));
    }
};

// Entered through the game's room change, the stage's ice lies around the
// view: the manager keeps its ice surface, the object layer's instances
// near the view are collected and replayed into it, and the frame shows the
// ice picture, not the ground, over the ice tiles; the ground a few pixels
// lower, under no ice, shows as in any stage.
TEST_F(IceMapShown, TheIceStagesFloorShowsTheIcePictureOverItsIceTiles) {
    EnterStage(kIceStage);
    if (HasFatalFailure()) return;
    const Val stage = First(a::oStage);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, stage))) << "the stage has no manager";
    EXPECT_EQ(V(stage, draw), 1) << "no ice was found near the view" << Where();
    const Val surface = F().Of(stage)[surface_Ice];
    ASSERT_TRUE(IsTrue(F().Call(fn::surface_exists, surface))) << "no ice surface" << Where();

    // The object layer's instances in view were collected for the replay,
    // the stage's jumper on the floor among them.
    const Val jumper = First(a::kStackingJumper);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, jumper))) << "stage 23 holds no jumper";
    Val list = F().Of(stage)[drawInstance][1];
    const double collected = ToReal(F().Of(stage)[iLength][1]);
    bool jumperCollected = false;
    for (int i = 0; i < int(collected); ++i) jumperCollected = jumperCollected || Eq(list[i], jumper);
    EXPECT_GT(collected, 0) << "no instance was collected for the ice surface";
    EXPECT_TRUE(jumperCollected) << "the jumper in view was not collected";

    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    // The surface is laid at the snapped view position, 10 pixels out.
    const double sX = V(stage, floorVX_Offset), sY = V(stage, floorVY_Offset);
    // The jumper was drawn into the surface where it stands, and the ice
    // tiles gave the surface its alpha: opaque over the ice, clear below it.
    const double jx = (V(jumper, bbox_left) + V(jumper, bbox_right)) / 2;
    const double jy = (V(jumper, bbox_top) + V(jumper, bbox_bottom)) / 2;
    const uint32_t atJumper = SurfacePixel(surface, jx - sX, jy - sY) & 0xFFFFFF;
    const uint32_t besideJumper = SurfacePixel(surface, jx - 48 - sX, jy - sY) & 0xFFFFFF;
    EXPECT_NE(atJumper, besideJumper) << "the jumper was not replayed into the ice surface";
    const double column = shown.viewX + 60;
    EXPECT_EQ(SurfacePixel(surface, column - sX, kIceTop + 4 - sY) >> 24, 255u) << "the ice left the surface clear";
    EXPECT_EQ(SurfacePixel(surface, column - sX, kIceBottom + 8 - sY) >> 24, 0u) << "the surface covers no ice there";

    // On screen: the ice picture over the ice; below it the ground, as it
    // shows deeper down.
    const uint32_t underNoIce = shown.At(column, kIceBottom + 8);
    const uint32_t overIce = shown.At(column, kIceTop + 4);
    EXPECT_EQ(underNoIce, shown.At(column, kIceBottom + 16)) << "the ground below the ice does not show";
    EXPECT_NE(overIce, underNoIce) << "the ice tiles show the plain ground";
    EXPECT_EQ(overIce, SurfacePixel(surface, column - sX, kIceTop + 4 - sY) & 0xFFFFFF)
        << "the frame does not show the ice picture there";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
