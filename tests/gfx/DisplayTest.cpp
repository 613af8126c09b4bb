// Start-up defaults, the failure report, device recovery, the frame's start
// and end, display resets and frame pacing.
#include <thread>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/gfx/Texture.h"
#include "runner/object/Instance_Setup.h"
#include "runner/os/Device.h"
#include "runner/os/Dialog.h"
#include "runner/run/Dialogs.h"
#include "runner/run/Startup.h"
#include "runner/run/Window.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/support/ProfiledSections.h"
#include "tests/support/ConsoleSink.h"
#include "tests/support/SurfaceReset.h"

namespace {

using namespace gfxtest;

std::string g_console;
void CaptureConsole(void*, const char* text) { g_console += text; }

// Message boxes shown: title and text.
std::vector<std::pair<std::string, std::string>> g_boxes;
int RecordBox(const os::DialogRequest& r) {
  g_boxes.emplace_back(r.title ? r.title : "", r.text ? r.text : "");
  return r.defaultAnswer;
}

// The display mode's rate a test gives the display.
float g_modeRate = 0;
float ModeRate() { return g_modeRate; }

class DisplayTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    g_console.clear();
    Console_SetSink(CaptureConsole, nullptr);
  }
  void TearDown() override {
    Console_SetSink(nullptr, nullptr);
    os::g_DialogPresenter = nullptr;
    g_DisplayRateSource = nullptr;
    g_DisplayRequest = DisplayResizeRequest();
    surfacetest::ResetSurfaces();
    GfxTest::TearDown();
  }
  // display_reset as the game calls it.
  static void DisplayReset(int antialias, bool vsync) {
    int32_t id = -1;
    if (!Function_FindIdByName("display_reset", &id)) Display_RegisterBuiltins();
    BuiltinRoutine routine = nullptr;
    ASSERT_TRUE(Function_FindIdByName("display_reset", &id));
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue args[2] = {vt::Real(antialias), vt::Real(vsync ? 1 : 0)};
    RValue result = vt::Undefined();
    routine(&result, nullptr, nullptr, 2, args);
  }
};

TEST_F(DisplayTest, StartUpLeavesDefaultsAndAWhiteTexture) {
  int w = 0, h = 0;
  GR_GetDisplaySize(&w, &h);
  EXPECT_EQ(w, kSize);
  EXPECT_EQ(h, kSize);
  EXPECT_TRUE(GR_DeviceValid());
  ASSERT_NE(WhitePixelTexture, nullptr);
  EXPECT_EQ(RenderStateManager::GetState(RS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(RenderStateManager::GetState(RS_STENCILFUNC), 8u);
  EXPECT_EQ(RenderStateManager::GetState(RS_STENCILMASK), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(RenderState_ToFloat(RenderStateManager::GetSamplerState(5, SS_MAXMIP)), 16.0f);
  EXPECT_FALSE(GR_GetInterpolation());  // creation flag bit 3 was clear
  const GR_ViewArea a = GR_GetViewArea();
  EXPECT_EQ(a.w, float(kSize));
  const GR_Rect s = GR_GetScissorRect();
  EXPECT_EQ(s.w, kSize);
  uint32_t states[kRenderStateCount - 1];
  EXPECT_EQ(RenderStateManager::WriteStates(states), 37);
  EXPECT_EQ(states[RS_ALPHABLENDENABLE - 1], 1u);
}

// Start-up empties the texture table and gives its first id to the 1x1
// white texture of untextured primitives; the package's pages are read into
// it afterwards. The stages sample a 16x16 white texture of their own.
TEST_F(DisplayTest, StartUpEmptiesTheTextureTableButForTheWhitePixel) {
  const std::vector<uint32_t> px(4, Rgba(255, 0, 0, 255));
  const int id = GR_Texture_CreateFromData(2, 2, px.data(), 16, TEXFMT_RGBA8);
  ASSERT_GE(id, 0);
  g_console.clear();
  ASSERT_TRUE(GR_D3D_Init(nullptr, kSize, kSize, 0));
  EXPECT_EQ(g_console.rfind("Enable DwmEnableMMCSS\n", 0), 0u) << g_console;
  EXPECT_EQ(GR_Texture_Count(), 1);
  EXPECT_EQ(WhitePixelTextureId, 0);
  ASSERT_NE(WhitePixelTexture, nullptr);
  EXPECT_EQ(GR_Texture_GetNative(WhitePixelTextureId), WhitePixelTexture);
  EXPECT_EQ(WhitePixelTexture->width, 1u);
  EXPECT_EQ(WhitePixelTexture->height, 1u);
  EXPECT_EQ(GpuTexture_Format(WhitePixelTexture), TEXFMT_RGBA8);
  ASSERT_NE(WhiteTexture, nullptr);
  EXPECT_NE(WhiteTexture, WhitePixelTexture);
  EXPECT_EQ(WhiteTexture->width, 16u);
  // The next texture takes the next id; an untextured primitive still draws
  // in its own colour.
  EXPECT_EQ(GR_Texture_CreateFromData(2, 2, px.data(), 16, TEXFMT_RGBA8), 1);
  GR_BeginFrame();
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  Draw_SetColour(0x00FF00);
  Draw_Rectangle(2, 2, 9, 9, false);
  EXPECT_EQ(Pixel(5, 5), Rgba(0, 255, 0, 255));
  // Shutdown deletes the white texture with its id.
  GR_Shutdown();
  EXPECT_EQ(WhitePixelTexture, nullptr);
  EXPECT_EQ(GR_Texture_Lookup(0), nullptr);
  ASSERT_TRUE(GR_D3D_Init(nullptr, kSize, kSize, 0));
  GR_BeginFrame();
}

// The start and the end of a frame are profiled sections of their own.
TEST_F(DisplayTest, AFramesStartAndEndAreProfiledSections) {
  EXPECT_EQ(proftest::ProfiledSections([] { GR_EndFrame(false); }), std::set<uint32_t>{kProfileEndFrame});
  EXPECT_EQ(proftest::ProfiledSections([] { GR_BeginFrame(); }), std::set<uint32_t>{kProfileStartFrame});
}

// A failure is reported once with its call text; after a lost device the
// reports fall silent.
TEST_F(DisplayTest, FailureReportsAndDeviceLossSilence) {
  os::g_DialogPresenter = RecordBox;
  g_boxes.clear();
  EXPECT_TRUE(GR_D3D_CheckResult(dev::kOk, "x", "/a/b/File.cpp", 1));
  EXPECT_EQ(g_console, "");
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_FALSE(GR_D3D_CheckResult(dev::kErrFail, "GR_D3D_Device->CreateBuffer", "/a/b/File.cpp", 12));
  const std::string report =
      "Win32 function failed: HRESULT: 0x80de0001\n\nCall: GR_D3D_Device->CreateBuffer at line 12 in file File.cpp";
  EXPECT_EQ(g_console.rfind(report, 0), 0u);
  // The player sees it too, under the game's caption.
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].first, Dialog_CaptionText());
  EXPECT_EQ(g_boxes[0].second, report);
  // Failures of the calls made per draw are logged, never shown.
  EXPECT_FALSE(GR_D3D_LogResult(dev::kErrFail, "GR_D3D_Context->Draw", "File.cpp", 7));
  EXPECT_NE(g_console.find("Call: GR_D3D_Context->Draw at line 7"), std::string::npos);
  EXPECT_EQ(g_boxes.size(), 1u);
  // A lost device is only logged.
  GR_D3D_CheckResult(dev::kErrDeviceLost, "g_SwapChain->Present", "File.cpp", 3);
  EXPECT_NE(g_console.find("Device lost - reason: 0x80de0004"), std::string::npos);
  EXPECT_EQ(g_boxes.size(), 1u);
  g_console.clear();
  EXPECT_FALSE(GR_D3D_CheckResult(dev::kErrFail, "again", "File.cpp", 4));
  EXPECT_EQ(g_console, "");
  EXPECT_EQ(g_boxes.size(), 1u);
}

// After a lost device everything is made on a new one: the reports speak
// again, surfaces are gone, pages come back from their images and draw.
TEST_F(DisplayTest, ALostDeviceIsMadeAgain) {
  const std::vector<uint32_t> red(4, Rgba(255, 0, 0, 255));
  std::vector<uint8_t> raw{'R', 'A', 'W', ' ', 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  raw.insert(raw.end(), reinterpret_cast<const uint8_t*>(red.data()),
             reinterpret_cast<const uint8_t*>(red.data()) + 16);
  const int page = GR_Texture_CreateFromImage(raw.data(), uint32_t(raw.size()));
  ASSERT_NE(GR_Texture_GetNative(page), nullptr);
  const std::vector<uint32_t> green(4, Rgba(0, 255, 0, 255));
  const int data = GR_Texture_CreateFromData(2, 2, green.data(), 16, TEXFMT_RGBA8);
  ASSERT_GE(data, 0);
  // One of another format, as a sprite copied from a surface of that format gets.
  const std::vector<uint8_t> levels{10, 80, 160, 240};
  const int single = GR_Texture_CreateFromData(2, 2, levels.data(), 4, TEXFMT_R8);
  ASSERT_GE(single, 0);
  const int32_t surface = Surface_Create(8, 8, -1, SURFACE_RGBA8UNORM);
  ASSERT_GE(surface, 0);
  GR_D3D_CheckResult(dev::kErrDeviceLost, "g_SwapChain->Present", "File.cpp", 3);

  ASSERT_TRUE(GR_D3D_RecreateDevice());
  EXPECT_TRUE(GR_DeviceValid());
  ASSERT_NE(ScreenTarget, nullptr);
  ASSERT_NE(WhitePixelTexture, nullptr);
  ASSERT_NE(WhiteTexture, nullptr);
  // The white texture id is made again on the new device at once.
  EXPECT_EQ(GR_Texture_Lookup(WhitePixelTextureId)->texture, WhitePixelTexture);
  EXPECT_EQ(GR_GetRenderTarget(0), ScreenTarget);  // the frame goes on drawing
  EXPECT_FALSE(Surface_Exists(surface));
  EXPECT_EQ(GR_Texture_Lookup(page)->texture, nullptr);
  g_console.clear();
  EXPECT_FALSE(GR_D3D_CheckResult(dev::kErrFail, "heard", "File.cpp", 5));
  EXPECT_NE(g_console.find("heard"), std::string::npos);

  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  ASSERT_TRUE(GR_Texture_DrawExt(page, 0, 0, 4, 4, 2, 2, 0, 0xFFFFFF, 1));
  // A texture made from data comes back from its CPU copy.
  ASSERT_TRUE(GR_Texture_DrawExt(data, 0, 0, 12, 4, 2, 2, 0, 0xFFFFFF, 1));
  EXPECT_EQ(Pixel(5, 5), Rgba(255, 0, 0, 255));
  EXPECT_EQ(Pixel(13, 5), Rgba(0, 255, 0, 255));
  const TextureSlot* remade = GR_Texture_Get(single);
  ASSERT_TRUE(remade != nullptr && remade->texture != nullptr);
  uint8_t* texels = GR_Texture_ReadPixels(remade->texture, 0, 0, 2, 2);
  ASSERT_NE(texels, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(texels, texels + 4), levels);
  delete[] texels;
  Draw_SetColour(0xFF0000);
  Draw_Rectangle(20, 2, 27, 9, false);
  EXPECT_EQ(Pixel(24, 5), Rgba(0, 0, 255, 255));
  GR_Texture_Free(page);
  GR_Texture_Free(data);
  GR_Texture_Free(single);
}

// Each frame begins with no texture at any stage.
TEST_F(DisplayTest, EachFrameBeginsWithNoStageTextures) {
  const uint32_t px = Rgba(0, 0, 255, 255);
  GpuTexture* blue = GpuTexture_Create(1, 1, &px, false);
  GR_SetTexture(3, blue);
  ASSERT_EQ(RenderStateManager::GetTexture(3), blue);
  ASSERT_TRUE(GR_EndFrame(false));
  GR_BeginFrame();
  EXPECT_EQ(RenderStateManager::GetTexture(3), nullptr);
  GpuTexture_Free(blue);
}

// display_reset: the frame that ends before the reset is not presented, but
// the refresh rate is still followed; the display mode's rate replaces the
// one in use only when they differ by more than 1%.
TEST_F(DisplayTest, TheFrameBeforeAResetIsNotPresentedAndTheRateIsFollowed) {
  g_DisplayRateSource = ModeRate;
  g_modeRate = 0;  // unknown: the rate stays
  ASSERT_TRUE(GR_EndFrame(true));
  EXPECT_EQ(g_PresentCount, 1u);
  EXPECT_EQ(GR_GetRefreshRate(), 60.0f);
  DisplayReset(0, false);
  g_modeRate = 144;
  GR_BeginFrame();
  ASSERT_TRUE(GR_EndFrame(true));
  EXPECT_EQ(g_PresentCount, 1u);
  EXPECT_EQ(GR_GetRefreshRate(), 144.0f);
  Window_UpdateDisplay();  // the main loop resets the display
  EXPECT_EQ(g_DisplayRequest.resetCountdown, 0);
  struct Case {
    float mode, rate;
  } cases[] = {{60.3f, 60.3f}, {60.5f, 60.3f}, {59.9f, 60.3f}, {59.0f, 59.0f}, {0, 59.0f}};
  for (const Case& c : cases) {
    g_modeRate = c.mode;
    GR_BeginFrame();
    ASSERT_TRUE(GR_EndFrame(true));
    EXPECT_EQ(GR_GetRefreshRate(), c.rate) << c.mode;
  }
  EXPECT_EQ(g_PresentCount, 1u + 5u);
}

// display_reset with antialiasing makes the screen target again
// multisampled: an edge drawn straight to the screen gives partly covered
// pixels, and the frame's copy to the back buffer resolves it. A reset
// without antialiasing makes it single-sampled again.
TEST_F(DisplayTest, AnAntialiasedResetMultisamplesTheScreen) {
  if (GR_D3D_Device()->MaxSampleCount() < 4) GTEST_SKIP() << "the device offers no 4-sample targets";
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  for (int level : {4, 0}) {
    SCOPED_TRACE(level);
    DisplayReset(level, false);
    Window_UpdateDisplay();  // the main loop resets the display
    ASSERT_EQ(g_DisplayRequest.resetCountdown, 0);
    ASSERT_NE(ScreenTarget, nullptr);
    EXPECT_EQ(ScreenTarget->texture->Desc().sampleCount, level > 1 ? uint32_t(level) : 1u);
    EXPECT_EQ(ScreenDepth->texture->Desc().sampleCount, level > 1 ? uint32_t(level) : 1u);
    GR_BeginFrame();
    EXPECT_EQ(GR_GetRenderTarget(0), ScreenTarget);
    // The triangle below the diagonal from (0, 0) to (16, 16).
    auto* v = static_cast<ColourVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, kVertexFormatColour, 3));
    v[0] = {0, 0, 0, Rgba(255, 0, 0, 255)};
    v[1] = {16, 16, 0, Rgba(255, 0, 0, 255)};
    v[2] = {0, 16, 0, Rgba(255, 0, 0, 255)};
    const std::vector<uint32_t> px = Screen();
    EXPECT_EQ(px[15 * kSize + 0], Rgba(255, 0, 0, 255)) << "inside";
    int partial = 0;
    for (int i = 0; i < 16; ++i) {
      const uint32_t alpha = px[size_t(i) * kSize + size_t(i)] >> 24;
      partial += alpha > 0 && alpha < 255;
    }
    if (level > 1) EXPECT_GT(partial, 0) << "pixels on the edge are partly covered";
    else EXPECT_EQ(partial, 0) << "a single-sampled screen covers a pixel or not";
    ASSERT_TRUE(GR_EndFrame(true));
    std::vector<uint32_t> back(size_t(kSize) * kSize);
    ASSERT_EQ(GR_D3D_Context()->ReadPixels(GR_BackBuffer()->texture, back.data(), kSize * 4), dev::kOk);
    EXPECT_EQ(back[15 * kSize + 0], Rgba(255, 0, 0, 255)) << "the copy to the back buffer resolves the screen";
  }
}

// Counting vertical blanks: a frame on time spends its wait on queued
// main-thread work first, finds no vertical blank to wait on here and falls
// back to sleep timing; a frame already late does not wait.
TEST_F(DisplayTest, VBlankPacingFallsBackAndSkipsLateFrames) {
  GR_SetTimingMethod(1);
  GR_SetVBlankCount(1);
  GR_SetGameSpeed(60);
  static int ran = 0;
  ran = 0;
  ASSERT_GE(Runner_Jobs()->Submit([](void*) { ++ran; }, nullptr, nullptr, -1, nullptr, 0, true), 0);
  EXPECT_FALSE(GR_D3D_WaitForVBlank());
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(GR_VBlankFallback());
  EXPECT_EQ(g_console,
            "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
  g_console.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_TRUE(GR_D3D_WaitForVBlank());
  EXPECT_EQ(g_console, "");
  GR_SetVBlankCount(0);
  EXPECT_TRUE(GR_D3D_WaitForVBlank());  // no vertical blanks wanted
  GR_SetTimingMethod(2);
  EXPECT_TRUE(GR_D3D_WaitForVBlank());
  // Presenting goes on with the plain sync interval.
  ASSERT_TRUE(GR_EndFrame(true));
  EXPECT_EQ(g_PresentCount, 1u);
}

// A reset gives swap chain and screen target the pending size, and lets every
// surface go; the display size never exceeds the client size.
TEST_F(DisplayTest, ResetResizesToThePendingSize) {
  const int32_t surface = Surface_Create(8, 8, -1, SURFACE_RGBA8UNORM);
  ASSERT_GE(surface, 0);
  GR_SetPendingWindowSize(48, 40);
  ASSERT_TRUE(GR_ResetDisplay());
  EXPECT_FALSE(Surface_Exists(surface));  // game code makes its surfaces again
  int w = 0, h = 0;
  GR_GetDisplaySize(&w, &h);
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 40);
  ASSERT_NE(ScreenTarget, nullptr);
  EXPECT_EQ(ScreenTarget->width, 48u);
  EXPECT_EQ(GR_GetRenderTarget(0), ScreenTarget);
  EXPECT_NE(g_console.find("Resizing swap chain...\n"), std::string::npos);
  GR_SetDisplaySize(100, 100);
  GR_GetDisplaySize(&w, &h);
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 40);

  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  Rect(40, 32, 48, 40, Rgba(255, 0, 0, 255));
  ASSERT_TRUE(GR_EndFrame(true));
  std::vector<uint32_t> back(48 * 40);
  ASSERT_EQ(GR_D3D_Context()->ReadPixels(GR_BackBuffer()->texture, back.data(), 48 * 4), dev::kOk);
  EXPECT_EQ(back[39 * 48 + 47], Rgba(255, 0, 0, 255));
  EXPECT_EQ(back[0], Rgba(0, 0, 0, 0));
  GR_SetAntialias(4);
  EXPECT_EQ(GR_GetAntialias(), GR_D3D_Device()->MaxSampleCount() >= 4 ? 4 : 0);  // kept when the device offers it
  GR_SetAntialias(6);  // not a sample count, even where 2 and 4 are offered
  EXPECT_EQ(GR_GetAntialias(), 0);
  GR_SetAntialias(3);
  EXPECT_EQ(GR_GetAntialias(), 0);
  GR_SetAntialias(0);

  // display_aa answers the levels the device offers.
  uint32_t offered = 0;
  for (uint32_t n = 2; n <= 16 && n <= GR_D3D_Device()->MaxSampleCount(); n *= 2) offered |= n;
  Instance_InstallVariableRows();
  BuiltinVar_InitTable();
  TempValue levels;
  ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("display_aa"), 0, &levels.v));
  EXPECT_EQ(Value_AsReal(&levels.v), double(offered));
}

// gpu_get_tex_filter answers whether stage 0 filters linearly, as the
// display's interpolation switch sets it; shaders are always supported.
TEST_F(DisplayTest, TheTextureFilterAndShaderQueries) {
  for (double on : {1.0, 0.0}) {
    gfxtest::Num(gfxtest::Call("gpu_set_tex_filter", {vt::Real(on)}));
    EXPECT_EQ(gfxtest::Num(gfxtest::Call("gpu_get_tex_filter")), on);
  }
  EXPECT_EQ(gfxtest::Num(gfxtest::Call("shaders_are_supported")), 1);
}

}  // namespace
