// The render-target stack, the white texture, copying CPU pixels into
// textures and surfaces drawn through the stack, on the headless device.
#include <cstring>
#include <vector>

#include "runner/gfx/Graphics_Internal.h"
#include "runner/gfx/RenderTarget.h"
#include "runner/gfx/Texture.h"
#include "runner/os/Device.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/sprite/SpriteGfxFixture.h"

namespace {

using gfxtest::kSize;
using gfxtest::Rgba;

// Draws into colour, depth and multisampled targets and reads texels back to see where the drawing
// went. The usual path is to push a level, bind a target to slot 0, set viewport and view area to
// its size, draw, pop, and set both again for the screen. Stack level, sampler stages and the
// antialias setting are shared device state, so tests undo what they change and the fixture pops
// leftover levels. Texture contents come back through ReadAll, the screen through Pixel or Screen.
constexpr uint32_t kRed = Rgba(255, 0, 0, 255);
constexpr uint32_t kGreen = Rgba(0, 255, 0, 255);
constexpr uint32_t kBlack = Rgba(0, 0, 0, 255);

// Assumes four bytes per texel, so it suits RGBA8 textures only. The block from
// GR_Texture_ReadPixels belongs to the caller and is released here; when it is null the test fails
// and the result is all zeros.
std::vector<uint32_t> ReadAll(GpuTexture* t) {
  std::vector<uint32_t> px(size_t(t->width) * t->height);
  uint8_t* bytes = GR_Texture_ReadPixels(t, 0, 0, int(t->width), int(t->height));
  EXPECT_NE(bytes, nullptr);
  if (bytes) {
    std::memcpy(px.data(), bytes, px.size() * 4);
    delete[] bytes;
  }
  return px;
}

class RenderTargetTest : public spritetest::SpriteGfxTest {
 protected:
  // The returned pointer is borrowed: the texture belongs to the id kept in ids and lasts until
  // TearDown.
  GpuTexture* NewTarget(int w, int h) {
    ids.push_back(GR_Texture_CreateRenderTarget(w, h, true, TEXFMT_RGBA8));
    return GR_Texture_Lookup(ids.back())->texture;
  }
  // Levels are popped before the textures are freed, because freeing a texture that is still in
  // the stack is refused.
  void TearDown() override {
    while (GR_RenderTargetLevel() > 0) GR_PopRenderTargets();
    for (int id : ids) GR_Texture_Free(id);
    spritetest::SpriteGfxTest::TearDown();
  }
  std::vector<int> ids;
};

TEST_F(RenderTargetTest, EightLevelsNestAboveTheScreenAndANinthPushIsRefused) {
  ASSERT_EQ(GR_RenderTargetLevel(), 0);
  ASSERT_EQ(GR_GetRenderTarget(0), ScreenTarget);
  std::vector<GpuTexture*> targets;
  for (int i = 0; i < 8; ++i) {
    targets.push_back(NewTarget(4, 4));
    ASSERT_TRUE(GR_PushRenderTargets()) << i;
    // The new level starts with the target below it, so the first push sees the screen and later
    // ones the target bound in the round before.
    EXPECT_EQ(GR_GetRenderTarget(0), i == 0 ? ScreenTarget : targets[size_t(i) - 1]) << "a push copies the level below";
    ASSERT_TRUE(GR_SetRenderTarget(0, targets.back(), nullptr));
  }
  EXPECT_EQ(GR_RenderTargetLevel(), 8);
  // A refused push changes neither the level nor the bound target.
  EXPECT_FALSE(GR_PushRenderTargets());
  EXPECT_EQ(GR_RenderTargetLevel(), 8);
  EXPECT_EQ(GR_GetRenderTarget(0), targets.back());
  EXPECT_FALSE(GR_SetRenderTarget(4, targets.back(), nullptr));

  // The pop in round i returns to level i, whose target is the one bound in round i - 1, or the
  // screen for level 0.
  for (int i = 7; i >= 0; --i) {
    EXPECT_TRUE(GR_PopRenderTargets());
    EXPECT_EQ(GR_GetRenderTarget(0), i == 0 ? ScreenTarget : targets[size_t(i) - 1]);
  }
  EXPECT_EQ(GR_GetDepthTarget(), ScreenDepth);
  EXPECT_TRUE(GR_PopRenderTargets()) << "a pop at level 0 stays there";
  EXPECT_EQ(GR_RenderTargetLevel(), 0);
}

TEST_F(RenderTargetTest, DrawingIntoAPushedTargetAndPoppingRestoresTheScreen) {
  GpuTexture* target = NewTarget(8, 8);
  ASSERT_TRUE(GR_PushRenderTargets());
  ASSERT_TRUE(GR_SetRenderTarget(0, target, nullptr));
  EXPECT_EQ(GR_GetDepthTarget(), target) << "slot 0 without a depth texture puts the colour texture there";
  GR_SetViewport(0, 0, 8, 8);
  GR_SetViewArea(0, 0, 8, 8, 0);
  Rect(0, 0, 4, 4, kRed);
  GR_PopRenderTargets();
  // The test sets the viewport and view area for the screen itself after the pop, since those in
  // force were sized for the 8 by 8 target.
  GR_SetViewport(0, 0, kSize, kSize);
  GR_SetViewArea(0, 0, kSize, kSize, 0);
  Rect(10, 10, 12, 12, kGreen);

  const std::vector<uint32_t> inside = ReadAll(target);
  EXPECT_EQ(inside[0], kRed);
  // The rectangle covers columns and rows 0 to 3, so (3, 3) is its last texel and (4, 4) the first
  // one beyond it.
  EXPECT_EQ(inside[3 * 8 + 3], kRed);
  EXPECT_EQ(inside[4 * 8 + 4], 0u) << "the rest of the target is untouched";
  EXPECT_EQ(Pixel(1, 1), kBlack) << "the red went to the target only";
  EXPECT_EQ(Pixel(11, 11), kGreen) << "after the pop drawing goes to the screen again";
}

TEST_F(RenderTargetTest, ALevelWithNoTargetsDrawsIntoTheBackBuffer) {
  ASSERT_TRUE(GR_PushRenderTargets());
  ASSERT_TRUE(GR_SetRenderTarget(0, nullptr, nullptr));
  EXPECT_EQ(GR_GetDepthTarget(), nullptr);
  GR_SetViewport(0, 0, kSize, kSize);
  Rect(0, 0, 2, 2, kGreen);
  // Queued vertices have to be drawn before the back buffer is read, and while this level is still
  // the current one.
  VertexBuilder_Flush();
  const std::vector<uint32_t> back = ReadAll(GR_BackBuffer());
  EXPECT_EQ(back[0], kGreen);
  GR_PopRenderTargets();
  // The back buffer is separate from the screen target, which therefore stays black.
  EXPECT_EQ(Pixel(0, 0), kBlack);
}

TEST_F(RenderTargetTest, BindingATargetTakesItOffEverySamplerStage) {
  GpuTexture* target = NewTarget(4, 4);
  GpuTexture* other = NewTarget(4, 4);
  GR_SetTexture(1, target);
  GR_SetTexture(3, target);
  // A texture that is not bound as a target, to show that its stage is unaffected.
  GR_SetTexture(2, other);
  ASSERT_TRUE(GR_PushRenderTargets());
  ASSERT_TRUE(GR_SetRenderTarget(0, target, nullptr));
  // The device's stages let it go (ShaderTest reads that back); the records
  // keep what the game set.
  EXPECT_EQ(RenderStateManager::GetTexture(1), target);
  EXPECT_EQ(RenderStateManager::GetTexture(3), target);
  EXPECT_EQ(RenderStateManager::GetTexture(2), other);
}

TEST_F(RenderTargetTest, DeletingATargetStillInTheStackIsRefused) {
  // Kept out of ids because this test frees the texture itself, once in vain and once for good.
  const int id = GR_Texture_CreateRenderTarget(4, 4, true, TEXFMT_RGBA8);
  GpuTexture* target = GR_Texture_Lookup(id)->texture;
  ASSERT_TRUE(GR_PushRenderTargets());
  ASSERT_TRUE(GR_SetRenderTarget(0, target, nullptr));
  ASSERT_TRUE(GR_PushRenderTargets());
  // The current level now draws to the screen, so the target is held only by the level below; that
  // is still enough to refuse the free.
  ASSERT_TRUE(GR_SetRenderTarget(0, ScreenTarget, ScreenDepth));
  GR_SetTexture(2, target);  // sampled where it is no target
  GR_Texture_Free(id);
  EXPECT_EQ(RenderStateManager::GetTexture(2), target) << "a refused texture stays where it was set";
  GR_SetTexture(2, nullptr);
  ASSERT_EQ(vt::g_reports.size(), 1u);
  EXPECT_NE(vt::g_reports[0].find("Cannot free this surface - call surface_reset_target before calling surface_free"),
            std::string::npos);
  ASSERT_NE(GR_Texture_Lookup(id), nullptr);
  EXPECT_EQ(GR_Texture_Lookup(id)->texture, target) << "the texture is kept";
  // Both levels have to go before the second free can succeed.
  GR_PopRenderTargets();
  GR_PopRenderTargets();
  GR_Texture_Free(id);
  EXPECT_EQ(GR_Texture_Lookup(id), nullptr);
}

TEST_F(RenderTargetTest, TheWhiteTexturesReadBackWhite) {
  ASSERT_NE(WhiteTexture, nullptr);
  EXPECT_EQ(WhiteTexture->width, 16u);
  EXPECT_EQ(WhiteTexture->height, 16u);
  for (uint32_t px : ReadAll(WhiteTexture)) ASSERT_EQ(px, 0xFFFFFFFFu);
  ASSERT_NE(WhitePixelTexture, nullptr);
  EXPECT_EQ(ReadAll(WhitePixelTexture), std::vector<uint32_t>{0xFFFFFFFFu});
}

TEST_F(RenderTargetTest, CopySurfaceDuplicatesTheLastColumnAndRowIntoTheTexture) {
  GpuTexture* t = NewTarget(4, 4);
  uint32_t src[9];
  // Each texel gets its own red value, so a wrong source shows: column 3 of row 0 must repeat
  // src[2], red 40, and the corner (3, 3) must repeat src[8], red 160.
  for (uint32_t i = 0; i < 9; ++i) src[i] = Rgba(i * 20, 0, 0, 255);
  ASSERT_TRUE(Graphics::CopySurface(t, 3, 3, src, sizeof src, TEXFMT_RGBA8));
  const std::vector<uint32_t> px = ReadAll(t);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const int sx = x < 3 ? x : 2, sy = y < 3 ? y : 2;
      EXPECT_EQ(px[size_t(y) * 4 + size_t(x)], src[sy * 3 + sx]) << x << "," << y;
    }
}

// A texture made from data keeps its texels on the CPU in step with the
// device: an RGBA8 one as it goes up, one of another format through the
// surface copy that fills it (its CPU copy starts as zeros). Targets and the stages' white texture keep none.
TEST_F(RenderTargetTest, ATextureMadeFromDataKeepsItsCpuCopyInStep) {
  const std::vector<uint32_t> red(16, kRed);
  ids.push_back(GR_Texture_CreateFromData(4, 4, red.data(), 64, TEXFMT_RGBA8));
  GpuTexture* t = GR_Texture_GetNative(ids.back());
  ASSERT_NE(t, nullptr);
  // Points into memory the texture keeps, so unlike the result of GR_Texture_ReadPixels it is not
  // deleted here.
  auto* copy = reinterpret_cast<uint32_t*>(GR_Texture_PixelBuffer(t));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(copy, copy + 16), red);

  std::vector<uint8_t> levels(16);
  // Values run from 1 to 241 and are never 0, so a CPU copy left at its initial zeros would be
  // noticed.
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = uint8_t(i * 16 + 1);
  ids.push_back(GR_Texture_CreateFromData(4, 4, levels.data(), 16, TEXFMT_R8));
  GpuTexture* r8 = GR_Texture_GetNative(ids.back());
  ASSERT_NE(r8, nullptr);
  const uint8_t* copy8 = GR_Texture_PixelBuffer(r8);
  ASSERT_NE(copy8, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(copy8, copy8 + 16), levels) << "the CPU copy";
  uint8_t* device = GR_Texture_ReadPixels(r8, 0, 0, 4, 4);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(device, device + 16), levels) << "the device texture";
  delete[] device;

  EXPECT_EQ(GR_Texture_PixelBuffer(NewTarget(4, 4)), nullptr);
  EXPECT_EQ(GR_Texture_PixelBuffer(WhiteTexture), nullptr);
}

TEST_F(RenderTargetTest, CopySurfaceRefusesAnotherFormatOrShortData) {
  GpuTexture* t = NewTarget(4, 4);
  // Only the first row is red; the other twelve texels are zero.
  const uint32_t src[16] = {kRed, kRed, kRed, kRed};
  struct Case {
    int width, height;
    size_t size;
    int format;
    // An empty copy succeeds even with a format that does not match, as the last case shows.
    bool ok;
    // Null where no console message is checked.
    const char* line;
  } cases[] = {
      {4, 4, sizeof src, TEXFMT_R8, false, "does not match format of destination texture"},
      {4, 4, sizeof src - 1, TEXFMT_RGBA8, false, "does not have enough data for specified width/height"},
      // Rows beyond the texture are not needed: 8 rows of 4 fit 4 rows' data.
      {4, 8, 4 * 4 * 4, TEXFMT_RGBA8, true, nullptr},
      {0, 4, 0, TEXFMT_R8, true, nullptr},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so a message from an earlier one cannot satisfy the check.
    ConsoleCapture console;
    EXPECT_EQ(Graphics::CopySurface(t, c.width, c.height, src, c.size, c.format), c.ok) << c.width << "x" << c.height;
    if (c.line) EXPECT_TRUE(console.Has(c.line)) << console.text;
  }
  // Comes from the 4 by 8 case, the only one that copies texels.
  EXPECT_EQ(ReadAll(t)[0], kRed);
}

// Surfaces go through the stack: eight nest, a ninth real change fails with
// the stack-full error, and resetting walks back to the screen.
TEST_F(RenderTargetTest, SurfacesNestEightDeepOnTheStack) {
  std::vector<int32_t> surfaces;
  for (int i = 0; i < 9; ++i) surfaces.push_back(Surface_Create(4, 4, -1, TEXFMT_RGBA8));
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(Surface_SetTarget(surfaces[size_t(i)], -1)) << i;
  EXPECT_EQ(GR_RenderTargetLevel(), 8);
  // The failed call still leaves an entry behind, so nine resets are needed in all: one for that
  // entry and eight for the surfaces on the stack.
  EXPECT_FALSE(Surface_SetTarget(surfaces[8], -1));
  ASSERT_EQ(vt::g_reports.size(), 1u);
  EXPECT_NE(vt::g_reports[0].find("surface stack is full"), std::string::npos);
  EXPECT_TRUE(Surface_ResetTarget()) << "removes the entry the failed call left";
  EXPECT_EQ(GR_RenderTargetLevel(), 8);
  // Goes to surfaces[7], the innermost target still bound, which is checked after the walk back to
  // the screen.
  Draw_Clear(kGreen);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(Surface_ResetTarget()) << i;
  EXPECT_EQ(GR_RenderTargetLevel(), 0);
  EXPECT_EQ(GR_GetRenderTarget(0), ScreenTarget);
  EXPECT_EQ(ReadAll(Surface_GetColourGpu(surfaces[7]))[5], kGreen);
  EXPECT_EQ(Pixel(5, 5), kBlack);
}

// With antialiasing on, targets draw multisampled and resolve when read or
// sampled: a diagonal edge gives partly covered texels, the rest stays exact.
TEST_F(RenderTargetTest, MultisampledTargetsResolveToTheCoveredPixels) {
  if (GR_D3D_Device()->MaxSampleCount() < 4) GTEST_SKIP() << "the device offers no 4-sample targets";
  // The sample count is taken when a target is created. Both are made while it is 4 and keep it
  // after the setting returns to 0; colour and depth need equal counts to be bound together.
  GR_SetAntialias(4);
  ASSERT_EQ(GR_GetAntialias(), 4);
  ids.push_back(GR_Texture_CreateRenderTarget(8, 8, true, TEXFMT_RGBA8));
  ids.push_back(GR_Texture_CreateRenderTarget(8, 8, false, TEXFMT_DEPTH24S8));
  GR_SetAntialias(0);
  GpuTexture* target = GR_Texture_Lookup(ids[0])->texture;
  GpuTexture* depth = GR_Texture_Lookup(ids[1])->texture;
  ASSERT_EQ(target->texture->Desc().sampleCount, 4u);
  ASSERT_EQ(depth->texture->Desc().sampleCount, 4u);

  ASSERT_TRUE(GR_PushRenderTargets());
  ASSERT_TRUE(GR_SetRenderTarget(0, target, depth));
  GR_SetViewport(0, 0, 8, 8);
  GR_SetViewArea(0, 0, 8, 8, 0);
  // The triangle below the diagonal from (0, 0) to (8, 8).
  auto* v = static_cast<gfxtest::ColourVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, kVertexFormatColour, 3));
  v[0] = {0, 0, 0, kRed};
  v[1] = {8, 8, 0, kRed};
  v[2] = {0, 8, 0, kRed};
  GR_PopRenderTargets();

  const std::vector<uint32_t> px = ReadAll(target);
  // Row 7, column 0 is the lower left corner, deep inside the triangle; row 0, column 7 is the
  // opposite one.
  EXPECT_EQ(px[7 * 8 + 0], kRed) << "inside";
  EXPECT_EQ(px[0 * 8 + 7], 0u) << "outside";
  int partial = 0;
  for (int i = 0; i < 8; ++i) {
    const uint32_t alpha = px[size_t(i) * 8 + size_t(i)] >> 24;
    // Adds 1 for each diagonal texel whose alpha lies strictly between empty and full, which only
    // averaged samples can give.
    partial += alpha > 0 && alpha < 255;
  }
  EXPECT_GT(partial, 0) << "texels on the edge are partly covered";

  // Sampling the target resolves it as well: drawn onto the screen.
  GR_SetViewport(0, 0, kSize, kSize);
  GR_SetViewArea(0, 0, kSize, kSize, 0);
  GR_EmitQuad(target, 10, 10, 18, 10, 18, 18, 10, 18, 0, 0, 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
              0xFFFFFFFFu);
  // The quad starts at (10, 10) and maps one texel to one pixel, so (10, 17) shows target texel
  // (0, 7) and (17, 10) shows (7, 0).
  EXPECT_EQ(Pixel(10, 17), kRed);
  EXPECT_EQ(Pixel(17, 10), 0u) << "the target's empty texels, blending off";
}

// A depth target is also a shader resource: drawn onto the screen it gives
// each texel's depth in red, with green and blue 0 and alpha 1. A
// multisampled one gives its resolved depth.
TEST_F(RenderTargetTest, ADepthTargetSampledGivesItsDepthInRed) {
  for (int samples : {1, 4}) {
    SCOPED_TRACE(samples);
    // The single-sample case has run by then; the skip says that the
    // multisampled one could not.
    if (samples > 1 && GR_D3D_Device()->MaxSampleCount() < uint32_t(samples))
      GTEST_SKIP() << "the device offers no " << samples << "-sample targets";
    GR_SetAntialias(samples > 1 ? samples : 0);
    ids.push_back(GR_Texture_CreateRenderTarget(8, 8, true, TEXFMT_RGBA8));
    GpuTexture* target = GR_Texture_Lookup(ids.back())->texture;
    ids.push_back(GR_Texture_CreateRenderTarget(8, 8, false, TEXFMT_DEPTH24S8));
    GpuTexture* depth = GR_Texture_Lookup(ids.back())->texture;
    // Turned off again once both targets exist, so that later ones are not multisampled.
    GR_SetAntialias(0);
    ASSERT_EQ(depth->texture->Desc().sampleCount, uint32_t(samples));

    // Depth 1 everywhere, then 0.25 in the left half.
    ASSERT_TRUE(GR_PushRenderTargets());
    ASSERT_TRUE(GR_SetRenderTarget(0, target, depth));
    GR_SetViewport(0, 0, 8, 8);
    GR_SetViewArea(0, 0, 8, 8, 0);
    GR_Clear(0, 1.0f, 0, kClearDepth);
    // The viewport limits the second clear to columns 0 to 3; the right half keeps depth 1.
    GR_SetViewport(0, 0, 4, 8);
    GR_Clear(0, 0.25f, 0, kClearDepth);
    // The depth texture has to leave the stack before it is sampled.
    GR_PopRenderTargets();

    GR_SetViewport(0, 0, kSize, kSize);
    GR_SetViewArea(0, 0, kSize, kSize, 0);
    GR_EmitQuad(depth, 0, 0, 8, 0, 8, 8, 0, 8, 0, 0, 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    const std::vector<uint32_t> px = Screen();
    for (int y : {0, 7}) {
      // Columns 1 and 6 lie well within the two halves, away from the border at 4.
      const uint32_t left = px[size_t(y) * kSize + 1], right = px[size_t(y) * kSize + 6];
      // 0.25 * 255 is 63.75, so either rounding, 63 or 64, is accepted.
      EXPECT_NEAR(double(left & 0xFF), 0.25 * 255, 1.0) << "left, row " << y;
      // Shifting red out leaves green 0, blue 0 and alpha 255.
      EXPECT_EQ(left >> 8, 0xFF0000u) << "left, row " << y;
      EXPECT_EQ(right, kRed) << "right, row " << y;
    }
  }
}

}  // namespace
