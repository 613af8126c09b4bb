// The stage layer set-up met in play by keys. Stage 31 has a near
// background, the frames drawn for real and read back: its layer set-up
// makes the near and the colour background objects, and the factory picture
// hanging ahead of the start, in front of the near background, is drawn
// through the fog shader in the weather's colour at its backlight. Stage
// 38's first bonus room has a movements layer and a hidden "Hide" layer:
// the set-up hides the one, takes its depth, and leaves the other hidden.
#include <gtest/gtest.h>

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

constexpr int kRightKey = 39;

KWL_BUILTIN(layer_get_visible);

class NearBackgroundPlay : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double Global(const kwl::Global& name) { return ToReal(F().global[name]); }
    double Count(int32_t object) { return ToReal(F().Call(fn::instance_number, Obj(object))); }
};

// The colour (0xRRGGBB) that a draw of `plain` gives under the fog shader:
// the fog colour (r, g, b from 0 to 1) laid over it by the intensity.
uint32_t Fogged(uint32_t plain, double r, double g, double b, double intensity) {
    uint32_t out = 0;
    const double fog[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        const double was = double(plain >> shift & 0xFF);
        const double mixed = fog[i] * 255 * intensity + was * (1 - intensity);
        out |= uint32_t(std::lround(mixed)) << shift;
    }
    return out;
}

// Entering stage 31, the layer set-up reads the near background's and the
// static background's depths and makes one near and one colour background
// object, each just in front of its layer. Walking right, the factory
// picture (distance class 4, half lit) is drawn at the depth of the placed
// instances, in front of the near background, so its own draw sets the fog
// shader: its box shows the weather's colour laid over its stand-in colour
// by its backlight, and no pixel of it shows the plain colour.
TEST_F(NearBackgroundPlay, TheFactoryInFrontOfTheNearBackgroundIsFogged) {
    EnterAfreshOnFoot(a::s31);
    if (HasFatalFailure()) return;
    const double nearDepth = Global(g::layer_Background_Near);
    EXPECT_GT(nearDepth, 0.5) << "stage 31 has no near background";
    EXPECT_GT(Global(g::layer_Background_Static), nearDepth) << "the static background is not behind the near one";
    EXPECT_EQ(Count(a::kBackgroundNear), 1) << "no near background object" << Where();
    EXPECT_EQ(Count(a::kBackgroundColour), 1) << "no colour background object" << Where();
    if (Count(a::kBackgroundNear) == 1) EXPECT_EQ(V(First(a::kBackgroundNear), depth), nearDepth - 1);
    if (Count(a::kBackgroundColour) == 1) {
        EXPECT_EQ(V(First(a::kBackgroundColour), depth), Global(g::layer_Background_Colour) - 1);
    }
    ASSERT_TRUE(Exists(a::oBackground_4_Factory_Prototype)) << "stage 31 holds no factory picture";
    const Val picture = First(a::oBackground_4_Factory_Prototype);
    const Val player = First(a::kPlayerOne);
    const double startX = V(player, x);
    IO_OnKeyDown(kRightKey, 0, false);
    G().Frames(12);
    IO_OnKeyUp(kRightKey, 0);
    EXPECT_GT(V(player, x), startX + 8) << "the player did not walk" << Where();
    ASSERT_TRUE(Until([&] { return V(picture, bgParallaxDepth) == 4 && V(picture, bgUpdate) == 0; }, 60))
        << "the factory never set itself up" << Where();
    ASSERT_LT(V(picture, depth), nearDepth) << "the factory is not in front of the near background";
    const double intensity = V(picture, backlight);
    ASSERT_GT(intensity, 0.1) << "the factory is not fogged";
    ASSERT_LT(intensity, 0.9) << "the factory is fogged whole";
    const Val sprite = F().Of(picture)[sprite_index];
    const uint32_t plain = Colour(sprite, V(picture, image_index));
    const uint32_t fogged = Fogged(plain, V(picture, cR), V(picture, cG), V(picture, cB), intensity);
    ASSERT_NE(fogged, plain) << "the fog colour is the picture's own";
    const uint32_t draws = Runs("kwl_Script_drawEvent_Background");
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    EXPECT_GE(Runs("kwl_Script_drawEvent_Background") - draws, 1u) << "the factory was not drawn" << Where();
    const double w = ToReal(F().Call(fn::sprite_get_width, sprite)), h = ToReal(F().Call(fn::sprite_get_height, sprite));
    const double left = V(picture, drawOffset_X) - ToReal(F().Call(fn::sprite_get_xoffset, sprite));
    const double top = V(picture, drawOffset_Y) - ToReal(F().Call(fn::sprite_get_yoffset, sprite));
    const double x1 = left + 2, y1 = top + 2, x2 = left + w - 3, y2 = top + h - 3;
    EXPECT_GT(shown.Count(fogged, x1, y1, x2, y2), int((w - 4) * (h - 4) / 2))
        << "the factory does not show fogged" << Where();
    EXPECT_EQ(shown.Count(plain, x1, y1, x2, y2), 0) << "the factory shows its plain colour" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Entering stage 38's first bonus room, the layer set-up finds its
// movements layer, which holds the pool's current: it reads the layer's
// depth into the movements depth the game makes its markers at and hides
// the layer, as no collision debugging is on. The "Hide" layer, hidden in
// the room, stays hidden, while the set-up shows every other layer. The
// current on the hidden layer still acts: walked into, it takes the
// swimmer into the cinematic.
TEST_F(NearBackgroundPlay, TheMovementsLayerIsHiddenAndItsDepthTakenAndTheHideLayerStaysHidden) {
    EnterAfreshOnFoot(a::s38b1);
    if (HasFatalFailure()) return;
    kwl::Frame& f = F();
    const Val movements = f.Call(fn::layer_get_id, "Movements"_s);
    const Val hide = f.Call(fn::layer_get_id, "Hide"_s);
    ASSERT_TRUE(IsTrue(f.Call(fn::layer_exists, movements))) << "the room has no movements layer";
    ASSERT_TRUE(IsTrue(f.Call(fn::layer_exists, hide))) << "the room has no Hide layer";
    EXPECT_EQ(Global(g::layer_Movements), ToReal(f.Call(fn::layer_get_depth, movements)));
    EXPECT_EQ(Global(g::layer_Movements), -150) << "the movements depth is not the layer's";
    EXPECT_FALSE(IsTrue(f.Call(layer_get_visible, movements))) << "the movements layer is shown";
    EXPECT_FALSE(IsTrue(f.Call(layer_get_visible, hide))) << "the Hide layer is shown";
    EXPECT_TRUE(IsTrue(f.Call(layer_get_visible, f.Call(fn::layer_get_id, "Objects"_s))));
    ASSERT_TRUE(Exists(a::kMarkerPathH)) << "the room holds no current";
    EXPECT_EQ(ToReal(f.Of(First(a::kMarkerPathH))[layer]), ToReal(movements)) << "the current is not on the layer";
    IO_OnKeyDown(kRightKey, 0, false);
    const bool taken = Until([&] { return IsTrue(f.global[g::cutscene]); }, 400);
    IO_OnKeyUp(kRightKey, 0);
    EXPECT_TRUE(taken) << "the current on the hidden layer never took the walker" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
