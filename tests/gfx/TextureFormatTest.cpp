// Render-target textures in every surface format: cleared, converted to
// RGBA8 by the device and drawn.
#include <cstdlib>
#include <cstring>

#include "runner/gfx/Texture.h"
#include "runner/os/Device.h"
#include "runner/sprite/Draw.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/support/DrawStateReset.h"

namespace {

using namespace gfxtest;

class TextureFormatTest : public GfxTest {
 protected:
  void TearDown() override {
    GR_Texture_FreeAll();
    GfxTest::TearDown();
  }
};

// The first texel converted to RGBA8 by the device (GR_Texture_ReadPixels
// gives the texture's own bytes; SurfaceFormatTest covers those).
uint32_t ReadFirst(GpuTexture* t) {
  VertexBuilder_Flush();
  dev::Rect r;
  r.right = 1;
  r.bottom = 1;
  uint32_t v = 0;
  EXPECT_EQ(GR_D3D_Context()->ReadPixelsRect(t->texture, r, &v, 4), dev::kOk);
  return v;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

TEST_F(TextureFormatTest, EverySurfaceFormatRendersAndReadsBack) {
  // Cleared to (255, 128, 64, 192); channels a format lacks read 0 (alpha 255).
  const uint32_t clear = Rgba(255, 128, 64, 192);
  const struct {
    int format;
    uint32_t expected;
    int tolerance;
  } cases[] = {
      {TEXFMT_RGBA8, clear, 1},
      {TEXFMT_R16F, Rgba(255, 0, 0, 255), 1},
      {TEXFMT_R32F, Rgba(255, 0, 0, 255), 1},
      {TEXFMT_RGBA4, clear, 9},  // 4 bits a channel
      {TEXFMT_R8, Rgba(255, 0, 0, 255), 1},
      {TEXFMT_RG8, Rgba(255, 128, 0, 255), 1},
      {TEXFMT_RGBA16F, clear, 1},
      {TEXFMT_RGBA32F, clear, 1},
  };
  GpuTexture* screen = GR_GetRenderTarget(0);
  for (const auto& c : cases) {
    const int id = GR_Texture_CreateRenderTarget(4, 4, true, c.format);
    ASSERT_GE(id, 0) << TextureFormat_Name(c.format);
    GpuTexture* t = GR_Texture_Lookup(id)->texture;
    // Starts cleared to zero; a format without alpha reads it as 255.
    EXPECT_EQ(ReadFirst(t), c.expected >> 24 == 255 ? Rgba(0, 0, 0, 255) : 0u) << TextureFormat_Name(c.format);
    GR_SetRenderTarget(0, t);
    GR_Clear(clear, 1.0f, 0, kClearColour);
    GR_SetRenderTarget(0, screen);
    const uint32_t got = ReadFirst(t);
    EXPECT_TRUE(Near(got, c.expected, c.tolerance)) << TextureFormat_Name(c.format) << " " << std::hex << got;
    GR_Texture_Free(id);
  }
  EXPECT_EQ(GR_Texture_CreateRenderTarget(4, 4, true, TEXFMT_BC3), -1);
  EXPECT_GE(GR_Texture_CreateRenderTarget(4, 4, false, TEXFMT_DEPTH), 0);
}

TEST_F(TextureFormatTest, SingleChannelTargetsDrawAsRed) {
  const int id = GR_Texture_CreateRenderTarget(4, 4, true, TEXFMT_R8);
  ASSERT_GE(id, 0);
  GpuTexture* screen = GR_GetRenderTarget(0);
  GR_SetRenderTarget(0, GR_Texture_Lookup(id)->texture);
  GR_Clear(Rgba(255, 255, 255, 255), 1.0f, 0, kClearColour);
  GR_SetRenderTarget(0, screen);
  GR_Clear(Rgba(0, 0, 0, 255), 1.0f, 0, kClearColour);
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  drawtest::ResetDrawState();
  ASSERT_TRUE(GR_Texture_DrawExt(id, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_EQ(Pixel(1, 1), Rgba(255, 0, 0, 255));
  EXPECT_EQ(Pixel(5, 5), Rgba(0, 0, 0, 255));
}

TEST_F(TextureFormatTest, RawDataInOtherFormats) {
  // Two r8 texels and two rg8 texels; a size that fits no format is an image.
  const uint8_t r8[2] = {255, 0};
  const int a = GR_Texture_CreateFromData(2, 1, r8, 2, TEXFMT_R8);
  ASSERT_GE(a, 0);
  EXPECT_EQ(ReadFirst(GR_Texture_Lookup(a)->texture), Rgba(255, 0, 0, 255));
  const uint8_t rg8[4] = {0, 255, 0, 0};
  const int b = GR_Texture_CreateFromData(2, 1, rg8, 4, TEXFMT_RG8);
  ASSERT_GE(b, 0);
  EXPECT_EQ(ReadFirst(GR_Texture_Lookup(b)->texture), Rgba(0, 255, 0, 255));
  EXPECT_EQ(GR_Texture_CreateFromData(2, 1, rg8, 3, TEXFMT_RG8), -1);
  EXPECT_EQ(GR_Texture_CreateFromData(2, 2, rg8, 4, TEXFMT_BC7), -1);
}

}  // namespace
