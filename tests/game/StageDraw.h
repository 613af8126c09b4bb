// The stage fixture on the headless device: an instance's draw event drawn
// on a surface of any pixel format, read back pixel by pixel.
#pragma once

#include "runner/gfx/Graphics.h"
#include "runner/room/Room_Draw.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/game/StageFixture.h"
#include "tests/support/DrawStateReset.h"
#include "tests/support/SurfaceReset.h"

KWL_BUILTIN(surface_getpixel_ext);

namespace {

// Every format a surface can have.
const int kFormats[] = {SURFACE_RGBA8UNORM, SURFACE_R16FLOAT,  SURFACE_R32FLOAT,    SURFACE_RGBA4UNORM,
                        SURFACE_R8UNORM,    SURFACE_RG8UNORM,  SURFACE_RGBA16FLOAT, SURFACE_RGBA32FLOAT};

// The red of a placeholder sprite's fill, 0..1 (every format keeps red).
inline double FillRed(int32_t sprite) { return double(PlaceholderColour(sprite, 0) >> 16 & 0xFF) / 255; }

class StageDraw : public Stage {
protected:
    // The display (the window's back buffer) made again at the size; the
    // surfaces the case draws on stay (a display reset would let them go).
    static void ResizeDisplay(int width, int height) {
        GR_SetPendingWindowSize(width, height);
        EXPECT_TRUE(GR_D3D_ResizeWindow());
    }
    void InitDevice() override { ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0)); }
    void SetUp() override {
        Stage::SetUp();
        GR_BeginFrame();
        drawtest::ResetDrawState();
    }
    void TearDown() override {
        Surface_ReleaseAllTextures();
        surfacetest::ResetSurfaces();
        Stage::TearDown();
    }
    // A width x height surface of the format, cleared to black of the alpha,
    // on which the event (kind, subtype) of the instance drew; its id. The
    // GUI events draw in the room draw's GUI pass, as the game draws them,
    // with the window the size of the surface: a GUI of that size covers the
    // surface pixel for pixel.
    int32_t DrawnOn(const Val& inst, int kind, int subtype, int width, int height, int format = SURFACE_RGBA8UNORM,
                    float alpha = 1) {
        constexpr int kDraw = 8, kGui = 64, kGuiBegin = 74, kGuiEnd = 75;
        const bool gui = kind == kDraw && (subtype == kGui || subtype == kGuiBegin || subtype == kGuiEnd);
        int displayWidth = 0, displayHeight = 0;
        GR_GetBackBufferSize(&displayWidth, &displayHeight);
        if (gui) ResizeDisplay(width, height);
        const int32_t s = Surface_Create(width, height, -1, format);
        EXPECT_GE(s, 0);
        EXPECT_TRUE(Surface_SetTarget(s, -1));
        Draw_ClearAlpha(0, alpha);
        if (gui) Draw_BeginGuiPass();
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
        if (gui) Draw_EndGuiPass();
        EXPECT_TRUE(Surface_ResetTarget());
        if (gui) ResizeDisplay(displayWidth, displayHeight);
        return s;
    }
    // Red (0 to 1) of a surface pixel.
    double Red(int32_t surface, int x, int y) {
        Val v = frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, surface), x, y);
        if (IsNumber(v)) return double(uint32_t(ToReal(v)) & 0xFF) / 255;
        return ToReal(v[0]);
    }
};

}  // namespace
