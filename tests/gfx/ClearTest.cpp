// Clears (on the device and by drawing inside a viewport), read-back and
// write of colour and depth, and the frame's copy to the back buffer.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/gfx/Texture.h"
#include "runner/os/Device.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/support/ConsoleSink.h"

namespace {

using namespace gfxtest;

constexpr uint32_t kRed = Rgba(255, 0, 0, 255);
constexpr uint32_t kBlack = Rgba(0, 0, 0, 255);

class ClearTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    GR_Clear(kBlack, 0.0f, 0, kClearColour | kClearDepth | kClearStencil);
  }
  std::vector<float> Depth() {
    float* d = GR_Surface_ReadDepth(ScreenDepth);
    std::vector<float> out(d, d + kSize * kSize);
    delete[] d;
    return out;
  }
  std::vector<uint32_t> DepthStencil() {
    std::vector<uint32_t> texels(size_t(kSize) * kSize);
    EXPECT_EQ(GR_D3D_Context()->ReadDepthStencil(ScreenDepth->texture, texels.data()), dev::kOk);
    return texels;
  }
};

// Inside a viewport the clear draws a quad: the same colour as a device
// clear, nothing outside, and every matrix and state as before.
TEST_F(ClearTest, ViewportClearTouchesOnlyTheViewportAndRestoresState) {
  GR_SetViewArea(0, 0, kSize, kSize, 30);
  float before[3][16];
  for (int i = 0; i < 3; ++i) GR_GetMatrix(i, before[i]);
  RenderStateManager::SetState(RS_CULLMODE, 2);
  RenderStateManager::SetState(RS_COLORWRITEENABLE, 1);
  VertexBuilder_Flush();
  uint32_t states[kRenderStateCount];
  for (int i = 0; i < kRenderStateCount; ++i) states[i] = RenderStateManager::GetState(i);

  const uint32_t colour = Rgba(10, 200, 30, 77);
  GR_SetViewport(8, 8, 16, 16);
  GR_Clear(colour, 1.0f, 0, kClearColour);
  std::vector<uint32_t> px = Screen();
  EXPECT_EQ(px[8 * kSize + 8], colour);
  EXPECT_EQ(px[23 * kSize + 23], colour);
  EXPECT_EQ(px[7 * kSize + 8], kBlack);
  EXPECT_EQ(px[24 * kSize + 23], kBlack);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(std::memcmp(GR_GetMatrixRef(i), before[i], sizeof before[i]), 0) << "matrix " << i;
  for (int i = 0; i < kRenderStateCount; ++i) EXPECT_EQ(RenderStateManager::GetState(i), states[i]) << "state " << i;
  // The restored states still apply: only red is written.
  GR_SetViewport(0, 0, kSize, kSize);
  RenderStateManager::SetState(RS_CULLMODE, 0);
  Rect(0, 0, kSize, kSize, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(16, 16), Rgba(255, 200, 30, 77));  // the centre: the view is turned

  GR_Clear(colour, 1.0f, 0, kClearColour);  // the whole target: a device clear
  EXPECT_EQ(Pixel(0, 0), colour);
}

// A depth-only clear inside a viewport writes depth unconditionally and no colour.
TEST_F(ClearTest, DepthOnlyClearInAViewportWritesNoColour) {
  RenderStateManager::SetState(RS_ZTESTENABLE, 1);
  RenderStateManager::SetState(RS_ZFUNC, 1);  // never: the clear must ignore it
  GR_SetViewport(0, 0, 16, kSize);
  GR_Clear(kRed, 1.0f, 0, kClearDepth);
  GR_SetViewport(0, 0, kSize, kSize);
  EXPECT_EQ(Pixel(4, 4), kBlack);
  const std::vector<float> d = Depth();
  EXPECT_FLOAT_EQ(d[4], 1.0f);
  EXPECT_FLOAT_EQ(d[20], 0.0f);
  // Stencil with no depth target bound changes nothing and fails nothing.
  GR_SetDepthTarget(nullptr);
  GR_Clear(0, 1.0f, 7, kClearStencil);
  GR_SetDepthTarget(ScreenDepth);
  EXPECT_EQ(DepthStencil()[4] >> 24, 0u);
}

TEST_F(ClearTest, ReadBackClipsToTheTexture) {
  GR_Clear(kRed, 1.0f, 0, kClearColour);
  uint8_t* block = GR_Screen_ReadPixels(-2, -1, 4, 3);
  ASSERT_NE(block, nullptr);
  auto at = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, block + (y * 4 + x) * 4, 4);
    return v;
  };
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(1, 2), 0u);
  EXPECT_EQ(at(3, 0), 0u);
  EXPECT_EQ(at(2, 1), kRed);
  EXPECT_EQ(at(3, 2), kRed);
  delete[] block;
  EXPECT_EQ(GR_Screen_ReadPixels(kSize, 0, 4, 4), nullptr);
  EXPECT_EQ(GR_Screen_ReadPixels(-4, 0, 4, 4), nullptr);
  uint32_t px = 1;
  EXPECT_FALSE(GR_Screen_GetPixel(-1, 0, &px));
  EXPECT_EQ(px, 0u);
  EXPECT_TRUE(GR_Screen_GetPixel(kSize - 1, kSize - 1, &px));
  EXPECT_EQ(px, kRed);

  // Writes clip the same way: a 2x2 block over the top-left corner.
  const uint32_t pixels[4] = {1, 2, 3, 0xFF00FF00u};
  GR_Texture_WritePixels(reinterpret_cast<const uint8_t*>(pixels), ScreenTarget, -1, -1, 2, 2);
  EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(Pixel(1, 0), kRed);
}

// Depth written as 1.5 is stored as 0xFFFFFF and -0.2 as 0; stencil stays.
TEST_F(ClearTest, DepthWriteClampsAndKeepsStencil) {
  GR_Clear(0, 0.5f, 9, kClearDepth | kClearStencil);
  std::vector<float> depths(size_t(kSize) * kSize, 0.25f);
  depths[0] = 1.5f;
  depths[1] = -0.2f;
  depths[3] = std::nanf("");  // no depth at all: stored as 0
  ASSERT_TRUE(GR_Surface_WriteDepth(depths.data(), ScreenDepth));
  const std::vector<uint32_t> texels = DepthStencil();
  EXPECT_EQ(texels[0], 0x09FFFFFFu);
  EXPECT_EQ(texels[1], 0x09000000u);
  EXPECT_EQ(texels[2] >> 24, 9u);
  EXPECT_EQ(texels[3], 0x09000000u);
  EXPECT_NEAR(Depth()[2], 0.25f, 1e-6);
  EXPECT_EQ(GR_Surface_ReadDepth(nullptr), nullptr);
}

// A multisampled depth texture (a surface's with antialiasing on) reads as
// null and takes no write, without a failure report.
TEST_F(ClearTest, MultisampledDepthIsNeitherReadNorWritten) {
  if (GR_D3D_Device()->MaxSampleCount() < 2) GTEST_SKIP() << "the device offers no multisampling";
  GR_SetAntialias(2);
  const int id = GR_Texture_CreateRenderTarget(kSize, kSize, false, TEXFMT_DEPTH);
  GR_SetAntialias(0);
  ASSERT_GE(id, 0);
  GpuTexture* depth = GR_Texture_Lookup(id)->texture;
  ASSERT_GT(depth->texture->Desc().sampleCount, 1u);
  std::string console;
  Console_SetSink([](void* user, const char* text) { *static_cast<std::string*>(user) += text; }, &console);
  std::vector<float> depths(size_t(kSize) * kSize, 0.25f);
  EXPECT_EQ(GR_Surface_ReadDepth(depth), nullptr);
  EXPECT_FALSE(GR_Surface_WriteDepth(depths.data(), depth));
  Console_SetSink(nullptr, nullptr);
  EXPECT_EQ(console, "");
  GR_Texture_Free(id);
}

// The copied rectangle is a quad at the current draw depth, as sprites are.
TEST_F(ClearTest, ACopiedRectangleLiesAtTheDrawDepth) {
  RenderStateManager::SetState(RS_ZTESTENABLE, 1);
  RenderStateManager::SetState(RS_ZWRITEENABLE, 1);
  RenderStateManager::SetState(RS_ZFUNC, 8);  // always
  std::vector<uint32_t> texels(16, kRed);
  GpuTexture* source = GpuTexture_Create(4, 4, texels.data(), false);
  GR_SetViewArea(0, 0, kSize, kSize, 0);
  float seen[2] = {0, 0};
  const float depths[2] = {0, 500};
  for (int i = 0; i < 2; ++i) {
    GR_SetDrawDepth(depths[i]);
    GR_Texture_CopyRect(ScreenTarget, 5, 6, source, 0, 0, 2, 2);
    seen[i] = Depth()[6 * kSize + 5];
    // The sprite path at the same depth writes the same depth.
    GR_EmitQuad(source, 10, 10, 12, 10, 12, 12, 10, 12, 0, 0, 1, 1, ~0u, ~0u, ~0u, ~0u);
    VertexBuilder_Flush();
    EXPECT_FLOAT_EQ(seen[i], Depth()[10 * kSize + 10]) << depths[i];
  }
  GR_SetDrawDepth(0);
  EXPECT_NE(seen[0], seen[1]);
  GpuTexture_Free(source);
}

// The end of a frame copies the screen target to the back buffer, top row
// first, texel for texel and without shading a pixel, and presents.
TEST_F(ClearTest, EndOfFrameCopiesTheScreenTargetToTheBackBuffer) {
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  Rect(0, 0, kSize, 4, kRed);
  Rect(5, 9, 3, 2, Rgba(10, 20, 30, 128));
  VertexBuilder_Flush();
  std::vector<uint32_t> screen(size_t(kSize) * kSize);
  ASSERT_EQ(GR_D3D_Context()->ReadPixels(ScreenTarget->texture, screen.data(), kSize * 4), dev::kOk);
  const uint64_t presents = g_PresentCount;
  const bool counting = GR_D3D_Context()->BeginShadedPixelCount() == dev::kOk;
  ASSERT_TRUE(GR_EndFrame(true));
  uint64_t shaded = 0;
  if (counting) GR_D3D_Context()->EndShadedPixelCount(&shaded);
  EXPECT_EQ(shaded, 0u);
  EXPECT_EQ(g_PresentCount, presents + 1);
  std::vector<uint32_t> back(size_t(kSize) * kSize);
  ASSERT_EQ(GR_D3D_Context()->ReadPixels(GR_BackBuffer()->texture, back.data(), kSize * 4), dev::kOk);
  EXPECT_EQ(back[0], kRed);
  EXPECT_EQ(back[3 * kSize + 31], kRed);
  EXPECT_EQ(back[4 * kSize], kBlack);
  EXPECT_EQ(back, screen);
  // Drawing goes on into the screen target in the next frame.
  GR_BeginFrame();
  EXPECT_EQ(GR_GetRenderTarget(0), ScreenTarget);
  EXPECT_EQ(RenderStateManager::GetState(RS_ALPHABLENDENABLE), 0u);
  GR_EndFrame(false);
  EXPECT_EQ(g_PresentCount, presents + 1);
}

}  // namespace

namespace {

using namespace gfxtest;

// A rectangle of one texture drawn into the current target at a position.
TEST_F(GfxTest, CopyRectDrawsThePartAsked) {
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  GR_SetInterpolation(false);
  std::vector<uint32_t> texels(16);
  for (uint32_t i = 0; i < 16; ++i) texels[i] = Rgba(i * 10, 0, 0, 255);  // 4x4, red = 10 * index
  GpuTexture* source = GpuTexture_Create(4, 4, texels.data(), false);
  GR_Clear(Rgba(0, 0, 0, 255), 1.0f, 0, kClearColour);
  GR_SetViewArea(0, 0, 8, 8, 45);
  float view[16];
  GR_GetMatrix(MATRIX_VIEW, view);
  GR_Texture_CopyRect(ScreenTarget, 5, 6, source, 1, 2, 2, 1);  // texels 9 and 10
  EXPECT_FALSE(GR_GetSpriteCull());
  EXPECT_EQ(std::memcmp(GR_GetMatrixRef(MATRIX_VIEW), view, sizeof view), 0);
  GR_SetViewArea(0, 0, kSize, kSize, 0);
  EXPECT_EQ(Pixel(5, 6), Rgba(90, 0, 0, 255));
  EXPECT_EQ(Pixel(6, 6), Rgba(100, 0, 0, 255));
  EXPECT_EQ(Pixel(7, 6), Rgba(0, 0, 0, 255));
  EXPECT_EQ(Pixel(5, 7), Rgba(0, 0, 0, 255));
  GpuTexture_Free(source);
  EXPECT_TRUE(GR_SurfaceFormatSupported(6));
  EXPECT_TRUE(GR_SurfaceFormatSupported(11));
  EXPECT_FALSE(GR_SurfaceFormatSupported(7));
}

}  // namespace
