// A walk-through case that reads what the frame shows: stage 28's chase
// trigger fired by the run from the start, its chaser's preview seen
// crossing the view (in the pixels of the frame shown) and the chaser's
// charge at the player. Its own program draws for real; the walk-through
// program's other cases read no pixels and draw on the no-op driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/os/Device.h"
#include "runner/run/MainLoop.h"
#include "tests/game/rooms/WalkThrough.h"

namespace {

using namespace walkthrough;
using gametest::Sounding;

// Pixels of the frame last shown (the window's back buffer) in the fill of
// a placeholder sprite.
int ShownInFill(int32_t sprite) {
    GpuTexture* back = GR_BackBuffer();
    if (back == nullptr || back->width == 0) return 0;
    std::vector<uint32_t> pixels(size_t(back->width) * back->height);
    if (GR_D3D_Context()->ReadPixels(back->texture, pixels.data(), back->width * 4) != dev::kOk) return 0;
    const uint32_t fill = game::PlaceholderColour(sprite, 0) & 0xFFFFFF;
    // Read back as bytes R, G, B, A.
    const uint32_t rgba = (fill >> 16) | (fill & 0xFF00) | (fill & 0xFF) << 16;
    int n = 0;
    for (uint32_t pixel : pixels) n += (pixel & 0xFFFFFF) == rgba ? 1 : 0;
    return n;
}

// Stage 28's chase trigger stands right ahead of the start: the run fires
// it, and it starts its chase and ends the room's other chase trigger. The
// chase drives the stage's edge charger, an enemy of the room: parked out of
// sight while its mirrored preview crosses the view, then at the start line,
// from which it charges at the player.
TEST_F(WalkThrough, RunningFromTheStartFiresTheChaseTriggerWhoseChaserChargesAtThePlayer) {
    EnterStage(a::s28);
    const Val chase = First(a::oEvent_VizivoZudoziChase);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, chase))) << "the stage holds no chase trigger";
    ASSERT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::kWaterChaseEvent))), 2);
    const Val chaser = First(a::kEdgeCharger);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, chaser))) << "the stage holds no chaser";
    EXPECT_TRUE(Eq(F().Of(chase)[target_Object], Obj(a::kEdgeCharger))) << "the trigger took no chaser of the room";
    IO_OnKeyDown(kRight, 0, false);
    EXPECT_TRUE(Until([&] { return V(chase, isActive) == 1; }, 120)) << "the run never met the trigger" << Where();
    IO_OnKeyUp(kRight, 0);
    G().Frames(2);
    EXPECT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::kWaterChaseEvent))), 1) << "the other trigger stayed";

    // The preview shows the chaser's last pose, which the chaser itself
    // takes only in its preview.
    const auto previewShown = [&] {
        g_DrawEventsEnabled = true;
        G().Frames(1);
        g_DrawEventsEnabled = false;
        return ShownInFill(a::kSpriteEdgeChargerFirst);
    };
    ASSERT_EQ(V(chase, reappearing), 1) << "the chaser was never sent round" << Where();
    // The chase forces the chaser's drawing each frame; the enemies' draw
    // preparation turns that into a plain yes.
    EXPECT_EQ(V(chaser, draw), 1) << "the chase did not bring its chaser out";
    EXPECT_EQ(V(chaser, visible), 1) << "the chase did not bring its chaser out";
    const double previewFrom = V(chase, drawOffset_X);
    // While its preview crosses the view, the chaser stays parked out of
    // sight, out of the stage manager's in-view region; once the preview has
    // left the view the chaser comes in from there to the start line. No
    // charge sound comes before the charge.
    std::string seenWhileParked;
    int approachFrames = 0;
    bool soundedEarly = false;
    double lastX = V(chaser, x);
    const auto watch = [&] {
        const double viewLeft = ToReal(F().global[g::view_X]);
        const bool previewInView = V(chase, drawOffset_X) >= viewLeft;
        if (V(chase, reappearing) == 1 && previewInView && seenWhileParked.empty() &&
            (V(chaser, bbox_right) >= viewLeft || V(chaser, isInView) != 0)) {
            seenWhileParked = "the chaser showed at x " + std::to_string(V(chaser, x)) + " (the view from " +
                              std::to_string(viewLeft) + ", in view " + std::to_string(V(chaser, isInView)) + ")";
        }
        if (V(chase, reappearing) == 1 && !previewInView && V(chaser, x) > lastX) ++approachFrames;
        lastX = V(chaser, x);
        soundedEarly = soundedEarly || Sounding(a::kSoundChaseCharge);
    };
    // It starts beyond the view's far side and slides across.
    ASSERT_TRUE(Until([&] {
        watch();
        return V(chase, drawOffset_X) <= ToReal(F().global[g::view_X1]);
    }, 120)) << "the preview never reached the middle of the view" << Where();
    EXPECT_GT(previewShown(), 0) << "the crossing preview was not drawn";
    ASSERT_TRUE(Until([&] {
        watch();
        return V(chase, reappearing) == 0;
    }, 250)) << "the preview never crossed" << Where();
    EXPECT_EQ(seenWhileParked, "") << "while its preview crossed";
    EXPECT_GT(approachFrames, 5) << "the chaser was at the start line at once";
    EXPECT_LT(V(chase, drawOffset_X), previewFrom - 300);
    EXPECT_EQ(previewShown(), 0) << "the preview stayed after its crossing";
    // At the start line it waits its countdown and charges toward the
    // player, speeding up; the charge sound comes with the charge.
    ASSERT_TRUE(Until([&] {
        if (V(chase, charging) == 1) return true;
        watch();
        return false;
    }, 80)) << "the chaser never charged" << Where();
    EXPECT_FALSE(soundedEarly) << "the charge sounded before the charge";
    const double gap = PlayerX() - V(chaser, x);
    ASSERT_GT(gap, 0) << "the chaser charged from ahead of the player";
    G().Frames(20);
    EXPECT_LT(PlayerX() - V(chaser, x), gap - 25) << "the charge did not close on the player";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
