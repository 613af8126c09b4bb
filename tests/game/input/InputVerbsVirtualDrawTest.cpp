// The input library's virtual-button debug drawing on the headless device,
// read back from a surface of every format: the full form of an active button
// while a player takes touch input (inner shape filled while held), the faded
// outline otherwise, and nothing for the background or a destroyed button.
#include "tests/game/input/InputVerbsFixture.h"

#include <algorithm>
#include <functional>

#include "runner/gfx/Graphics.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/support/DrawStateReset.h"
#include "tests/support/SurfaceReset.h"

KWL_BUILTIN(surface_getpixel_ext);

namespace {

using inputtest::InputVerbsFixture;

const int kFormats[] = {SURFACE_RGBA8UNORM, SURFACE_R16FLOAT,  SURFACE_R32FLOAT,    SURFACE_RGBA4UNORM,
                        SURFACE_R8UNORM,    SURFACE_RG8UNORM,  SURFACE_RGBA16FLOAT, SURFACE_RGBA32FLOAT};

class InputVerbsVirtualDraw : public InputVerbsFixture {
protected:
    void SetUp() override {
        InputVerbsFixture::SetUp();
        static bool device = false;
        if (!device) {
            ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0));
            device = true;
        }
        GR_BeginFrame();
        drawtest::ResetDrawState();
        Draw_SetColour(0xFFFFFF);  // debug drawing keeps the colour it finds
    }
    void TearDown() override {
        Surface_ReleaseAllTextures();
        surfacetest::ResetSurfaces();
        InputVerbsFixture::TearDown();
    }

    // What `draw` puts on a black 64 x 64 surface of the format.
    int32_t Drawn(int format, const std::function<void()>& draw) {
        const int32_t s = Surface_Create(64, 64, -1, format);
        EXPECT_GE(s, 0);
        EXPECT_TRUE(Surface_SetTarget(s, -1));
        Draw_Clear(0);
        draw();
        EXPECT_TRUE(Surface_ResetTarget());
        return s;
    }
    // The brightest red, 0..1, over a box of pixels (edges take a pixel of slack).
    double Red(int32_t surface, int x0, int y0, int x1, int y1) {
        double most = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                kwl::Val v = f().Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, surface), x, y);
                const double red = IsNumber(v) ? double(uint32_t(ToReal(v)) & 0xFF) / 255 : ToReal(v[0]);
                most = std::max(most, red);
            }
        }
        return most;
    }
    void DrawAll() { f().Call(input_virtual_debug_draw); }
};

TEST_F(InputVerbsVirtualDraw, AnActiveButtonDrawsThreeShapesFilledInsideWhileHeldInEveryFormat) {
    State()[touch_player_] = Player(0);
    const kwl::Val box = f().Call(input_virtual_create);
    f().Of(box).Call(rectangle, 4, 4, 40, 30);  // inner filled box (12, 12)-(32, 22)
    const kwl::Val ring = f().Call(input_virtual_create);
    f().Of(ring).Call(circle, 50, 48, 12);  // filled inner circle of radius 4
    for (int format : kFormats) {
        box[held_] = true;
        ring[held_] = true;
        int32_t s = Drawn(format, [&] { DrawAll(); });
        EXPECT_GT(Red(s, 22, 17, 22, 17), 0.9) << format;   // the held box's filled middle
        EXPECT_GT(Red(s, 50, 48, 50, 48), 0.9) << format;   // the held circle's filled middle
        EXPECT_GT(Red(s, 3, 16, 5, 16), 0.9) << format;     // the outer outline
        EXPECT_GT(Red(s, 7, 16, 9, 16), 0.9) << format;     // the outline inset by 4
        EXPECT_LT(Red(s, 6, 16, 6, 16), 0.1) << format;     // between the two
        box[held_] = false;
        ring[held_] = false;
        s = Drawn(format, [&] { DrawAll(); });
        EXPECT_LT(Red(s, 22, 17, 22, 17), 0.1) << format;   // released: the inner box is an outline
        EXPECT_LT(Red(s, 50, 48, 50, 48), 0.1) << format;
        EXPECT_GT(Red(s, 11, 16, 13, 16), 0.9) << format;   // its left edge
    }
}

TEST_F(InputVerbsVirtualDraw, WithoutATouchPlayerOnlyAFaintOuterOutlineIsDrawnAndTheAlphaComesBack) {
    const kwl::Val box = f().Call(input_virtual_create);
    f().Of(box).Call(rectangle, 4, 4, 40, 30);
    box[held_] = true;
    const kwl::Val gone = f().Call(input_virtual_create);
    f().Of(gone).Call(rectangle, 44, 44, 60, 60);
    f().Of(gone).Call(destroy);
    for (int format : {SURFACE_RGBA8UNORM, SURFACE_R32FLOAT}) {
        const int32_t s = Drawn(format, [&] { DrawAll(); });
        EXPECT_NEAR(Red(s, 3, 16, 5, 16), 0.33, 0.02) << format;
        EXPECT_LT(Red(s, 7, 16, 9, 16), 0.01) << format;    // no inner outline
        EXPECT_LT(Red(s, 22, 17, 22, 17), 0.01) << format;  // nothing filled, held or not
        // The destroyed button and the background button (the whole screen) draw nothing.
        EXPECT_LT(Red(s, 43, 43, 61, 61), 0.01) << format;
        EXPECT_LT(Red(s, 0, 0, 1, 63), 0.01) << format;
    }
    EXPECT_DOUBLE_EQ(Real(f().Call(fn::draw_get_alpha)), 1);
}

}  // namespace
