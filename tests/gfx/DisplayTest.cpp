// Start-up defaults, the failure report and frame pacing.
#include <thread>

#include "runner/base/Console.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/os/Device.h"
#include "tests/gfx/GfxFixture.h"

namespace {

using namespace gfxtest;

std::string g_console;
void CaptureConsole(void*, const char* text) { g_console += text; }

class DisplayTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    g_console.clear();
    Console_SetSink(CaptureConsole, nullptr);
  }
  void TearDown() override {
    Console_SetSink(nullptr, nullptr);
    GfxTest::TearDown();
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

// A failure is reported once with its call text; after a lost device the
// reports fall silent.
TEST_F(DisplayTest, FailureReportsAndDeviceLossSilence) {
  EXPECT_TRUE(GR_D3D_CheckResult(dev::kOk, "x", "/a/b/File.cpp", 1));
  EXPECT_EQ(g_console, "");
  EXPECT_FALSE(GR_D3D_CheckResult(dev::kErrFail, "GR_D3D_Device->CreateBuffer", "/a/b/File.cpp", 12));
  EXPECT_EQ(g_console.rfind("Win32 function failed: HRESULT: 0x80de0001\n\nCall: GR_D3D_Device->CreateBuffer at line 12 "
                            "in file File.cpp",
                            0),
            0u);
  GR_D3D_CheckResult(dev::kErrDeviceLost, "g_SwapChain->Present", "File.cpp", 3);
  EXPECT_NE(g_console.find("Device lost - reason: 0x80de0004"), std::string::npos);
  g_console.clear();
  EXPECT_FALSE(GR_D3D_CheckResult(dev::kErrFail, "again", "File.cpp", 4));
  EXPECT_EQ(g_console, "");
}

// Counting vertical blanks: a frame on time finds no vertical blank to wait
// on here and falls back to sleep timing; a frame already late does not wait.
TEST_F(DisplayTest, VBlankPacingFallsBackAndSkipsLateFrames) {
  GR_SetTimingMethod(1);
  GR_SetVBlankCount(1);
  GR_SetGameSpeed(60);
  EXPECT_FALSE(GR_D3D_WaitForVBlank());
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
  EXPECT_EQ(GR_PresentCount(), 1u);
}

// A reset gives swap chain and screen target the pending size; the display
// size never exceeds the client size.
TEST_F(DisplayTest, ResetResizesToThePendingSize) {
  GR_SetPendingWindowSize(48, 40);
  ASSERT_TRUE(GR_ResetDisplay());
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
}

}  // namespace
