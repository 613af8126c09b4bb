// DDS pages of block-compressed formats and mip levels: pages read back as
// the texels their blocks encode, through the device's own decompression and
// through ours; DDS level chains and generated levels read back level by
// level.
#include <cstring>
#include <vector>

#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/Texture_Internal.h"
#include "runner/os/Device.h"
#include "tests/gfx/GfxFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using gfxtest::Rgba;

constexpr uint32_t kRed = Rgba(255, 0, 0, 255);
constexpr uint32_t kBlue = Rgba(0, 0, 255, 255);
constexpr uint32_t kGreen = Rgba(0, 255, 0, 255);
constexpr uint32_t kClearGreen = Rgba(0, 255, 0, 0);
// 5:6:5 endpoints that expand to exact 8-bit values.
constexpr uint16_t k565Red = 0xF800, k565Green = 0x07E0, k565Blue = 0x001F;

void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

Bytes ColourBlock(uint16_t c0, uint16_t c1, uint32_t indices) {
  Bytes b;
  Put16(b, c0);
  Put16(b, c1);
  Put32(b, indices);
  return b;
}

// A BC3 alpha half: endpoints and sixteen 3-bit indices.
Bytes AlphaBlock(uint8_t a0, uint8_t a1, const int (&index)[16]) {
  uint64_t bits = 0;
  for (int t = 0; t < 16; ++t) bits |= uint64_t(index[t]) << (3 * t);
  Bytes b{a0, a1};
  for (int i = 0; i < 6; ++i) b.push_back(uint8_t(bits >> (8 * i)));
  return b;
}

// A "DDS " block: a fourCC, or "DX10" with a DXGI format (71 BC1, 74 BC2, 77
// BC3, 98 BC7).
Bytes Dds(const char* fourCC, uint32_t w, uint32_t h, uint32_t levels, const Bytes& payload, uint32_t dxgi = 0) {
  Bytes b{'D', 'D', 'S', ' '};
  Put32(b, 124);
  Put32(b, 0x1007 | (levels > 1 ? 0x20000u : 0u));  // flags
  Put32(b, h);
  Put32(b, w);
  Put32(b, 0);       // pitch
  Put32(b, 0);       // depth
  Put32(b, levels);  // mip count
  b.resize(76, 0);   // reserved words
  Put32(b, 32);      // pixel format size
  Put32(b, 0x4);     // the fourCC names the format
  b.insert(b.end(), fourCC, fourCC + 4);
  b.resize(128, 0);
  if (dxgi) {
    Put32(b, dxgi);
    b.resize(148, 0);
  }
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// Four rows of four: the pixel at (x, y) of a 4x4 level.
std::vector<uint32_t> ReadLevel(GpuTexture* t, uint32_t level) {
  const uint32_t w = t->width >> level ? t->width >> level : 1, h = t->height >> level ? t->height >> level : 1;
  std::vector<uint32_t> px(size_t(w) * h);
  EXPECT_EQ(GR_D3D_Context()->ReadTextureLevel(t->texture, level, px.data()), dev::kOk) << dev::LastError();
  return px;
}

class TextureCompressedTest : public gfxtest::GfxTest {
 protected:
  void TearDown() override {
    g_TextureBlockCompressedUpload = true;
    for (int id : ids) GR_Texture_Free(id);
    gfxtest::GfxTest::TearDown();
  }
  GpuTexture* Page(const Bytes& block) {
    ids.push_back(GR_Texture_CreateFromImage(block.data(), uint32_t(block.size())));
    const TextureSlot* s = GR_Texture_Get(ids.back());
    return s ? s->texture : nullptr;
  }
  std::vector<int> ids;
};

// Each block kind once on the device's own path (when it has one) and once
// through our decoder; both give the same texels.
TEST_F(TextureCompressedTest, BlockCompressedPagesReadBackAsTheirTexels) {
  const int lowHalfOpaque[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
  Bytes bc3 = AlphaBlock(255, 0, lowHalfOpaque);
  const Bytes bc3Colour = ColourBlock(k565Green, 0, 0);
  bc3.insert(bc3.end(), bc3Colour.begin(), bc3Colour.end());
  Bytes bc2{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};  // rows 0-1 alpha 15, rows 2-3 alpha 0
  const Bytes bc2Colour = ColourBlock(k565Blue, k565Red, 0);
  bc2.insert(bc2.end(), bc2Colour.begin(), bc2Colour.end());
  struct Case {
    const char* name;
    Bytes block;
    uint32_t expect[4];  // pixels (0,0), (3,0), (0,3), (3,3)
  } cases[] = {
      // Four-colour mode: left half the first endpoint, right half the second.
      {"BC1", Dds("DX10", 4, 4, 1, ColourBlock(k565Red, k565Blue, 0x50505050), 71), {kRed, kBlue, kRed, kBlue}},
      // First endpoint not above the second: index 3 is transparent black.
      {"BC1 transparent", Dds("DX10", 4, 4, 1, ColourBlock(k565Blue, k565Red, 0xFF), 71), {0, 0, kBlue, kBlue}},
      {"BC2", Dds("DX10", 4, 4, 1, bc2, 74), {kBlue, kBlue, Rgba(0, 0, 255, 0), Rgba(0, 0, 255, 0)}},
      {"BC3", Dds("DXT5", 4, 4, 1, bc3), {kGreen, kGreen, kClearGreen, kClearGreen}},
      {"BC3 in a DX10 header", Dds("DX10", 4, 4, 1, bc3, 77), {kGreen, kGreen, kClearGreen, kClearGreen}},
  };
  for (bool deviceBlocks : {true, false}) {
    g_TextureBlockCompressedUpload = deviceBlocks;
    for (const Case& c : cases) {
      GpuTexture* t = Page(c.block);
      ASSERT_NE(t, nullptr) << c.name;
      const std::vector<uint32_t> px = ReadLevel(t, 0);
      const uint32_t got[4] = {px[0], px[3], px[12], px[15]};
      for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.expect[i]) << c.name << " corner " << i << " device " << deviceBlocks;
    }
  }
  RecordProperty("s3tc", GR_D3D_Device()->FormatSupported(dev::Format::BC1) ? "device" : "software");
}

TEST_F(TextureCompressedTest, DdsLevelChainsUploadEveryLevel) {
  // 8x8 BC1 with four levels (8, 4, 2, 1), each one solid colour.
  const uint16_t colours[4] = {k565Red, k565Green, k565Blue, 0xFFFF};
  const uint32_t expect[4] = {kRed, kGreen, kBlue, 0xFFFFFFFFu};
  Bytes payload;
  for (int level = 0; level < 4; ++level) {
    const int blocks = level == 0 ? 4 : 1;
    for (int i = 0; i < blocks; ++i) {
      const Bytes b = ColourBlock(colours[level], 0, 0);
      payload.insert(payload.end(), b.begin(), b.end());
    }
  }
  for (bool deviceBlocks : {true, false}) {
    g_TextureBlockCompressedUpload = deviceBlocks;
    GpuTexture* t = Page(Dds("DX10", 8, 8, 4, payload, 71));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->texture->Desc().mipLevels, 4u);
    for (uint32_t level = 0; level < 4; ++level)
      for (uint32_t px : ReadLevel(t, level)) ASSERT_EQ(px, expect[level]) << "level " << level;
  }
}

TEST_F(TextureCompressedTest, DdsHeadersThatDoNotFitAreRefused) {
  DdsImage image;
  const Bytes one = ColourBlock(k565Red, 0, 0);
  const Bytes good = Dds("DX10", 4, 4, 1, one, 71);
  EXPECT_TRUE(TextureBlock_ReadDds(good.data(), good.size(), &image));
  const struct {
    const char* name;
    Bytes block;
  } refused[] = {
      {"levels past the end", Dds("DX10", 8, 8, 4, one, 71)},
      {"more levels than the size has", Dds("DX10", 4, 4, 4, Bytes(64, 0), 71)},
      {"another fourCC", Dds("ATI2", 4, 4, 1, Bytes(16, 0))},
      {"another DXGI format", Dds("DX10", 4, 4, 1, Bytes(16, 0), 95)},
      {"a header cut short", Bytes(good.begin(), good.begin() + 100)},
  };
  for (const auto& r : refused) EXPECT_FALSE(TextureBlock_ReadDds(r.block.data(), r.block.size(), &image)) << r.name;
}

// Of the plain four-character codes only "DXT5" is read: a "DXT1" or "DXT3"
// page stays an empty 1x1 texture.
TEST_F(TextureCompressedTest, DxtOneAndThreePagesStayEmpty) {
  for (const char* code : {"DXT1", "DXT3"}) {
    GpuTexture* t = Page(Dds(code, 4, 4, 1, Bytes(16, 0xFF)));
    ASSERT_NE(t, nullptr) << code;
    EXPECT_EQ(t->width, 1u) << code;
    EXPECT_EQ(t->height, 1u) << code;
    EXPECT_EQ(ReadLevel(t, 0), std::vector<uint32_t>{0u}) << code;
  }
}

// A "DX10" header naming another format holds rgba8unorm texels: the page is
// the payload as it stands. A payload too short for the size leaves the page
// empty.
TEST_F(TextureCompressedTest, AnUncompressedDdsPageIsItsPayload) {
  Bytes texels;
  for (uint32_t c : {kRed, kGreen, kBlue, kClearGreen}) Put32(texels, c);
  GpuTexture* t = Page(Dds("DX10", 2, 2, 1, texels, 28));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->width, 2u);
  EXPECT_EQ(ReadLevel(t, 0), (std::vector<uint32_t>{kRed, kGreen, kBlue, kClearGreen}));
  GpuTexture* shortPage = Page(Dds("DX10", 2, 2, 1, Bytes(texels.begin(), texels.begin() + 12), 28));
  ASSERT_NE(shortPage, nullptr);
  for (uint32_t px : ReadLevel(shortPage, 0)) EXPECT_EQ(px, 0u);
}

// A page that asks for mip levels gets them generated: each level the
// truncated mean of the texels below it.
TEST_F(TextureCompressedTest, PagesAskingForMipsGetGeneratedLevels) {
  Bytes raw{'R', 'A', 'W', ' '};
  Put32(raw, 2);
  Put32(raw, 1);
  Put32(raw, 0);
  Put32(raw, Rgba(10, 200, 0, 255));
  Put32(raw, Rgba(21, 101, 255, 0));
  ids.push_back(GR_Texture_CreateFromImage(raw.data(), uint32_t(raw.size())));
  GR_Texture_Lookup(ids.back())->mipRequest = 4;
  GpuTexture* t = GR_Texture_Get(ids.back())->texture;
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->texture->Desc().mipLevels, 2u) << "a 2x1 texture has two levels";
  EXPECT_EQ(ReadLevel(t, 1)[0], Rgba(15, 150, 127, 127));
  EXPECT_EQ(ReadLevel(t, 0)[1], Rgba(21, 101, 255, 0));
}

// Stage 0's mip setting decides: 0 never, 1 always, 2 (the default) only for
// textures that ask; one that asks gets at most one level more than it asks.
TEST_F(TextureCompressedTest, TheMipSettingDecidesWhichTexturesGetLevels) {
  struct Case {
    uint32_t mode, request, levels;
  } cases[] = {
      {0, 4, 1}, {1, 0, 3}, {1, 1, 2}, {2, 0, 1}, {2, 4, 3}, {2, 1, 2},
  };
  Bytes raw{'R', 'A', 'W', ' '};
  Put32(raw, 4);
  Put32(raw, 2);
  Put32(raw, 0);
  for (int i = 0; i < 8; ++i) Put32(raw, Rgba(uint32_t(i) * 20, 0, 0, 255));
  for (const Case& c : cases) {
    RenderStateManager::SetSamplerState(0, SS_MIPENABLE, c.mode);
    ids.push_back(GR_Texture_CreateFromImage(raw.data(), uint32_t(raw.size())));
    GR_Texture_Lookup(ids.back())->mipRequest = c.request;
    const TextureSlot* s = GR_Texture_Get(ids.back());
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->texture, nullptr);
    EXPECT_EQ(s->texture->texture->Desc().mipLevels, c.levels) << "mode " << c.mode << ", request " << c.request;
  }
  RenderStateManager::SetSamplerState(0, SS_MIPENABLE, 2);
}

// A texture drawn under another mip setting than it was made under is made
// again with the levels that setting gives; its pixels stay.
TEST_F(TextureCompressedTest, DrawingUnderAnotherMipSettingMakesTheLevelsAgain) {
  struct Case {
    uint32_t made, request, drawn, levels;
  } cases[] = {
      {2, 0, 1, 3},  // on: every texture gets a chain
      {1, 0, 0, 1},  // off: the chain goes
      {0, 4, 2, 3},  // a texture that asks gets one under 2 ...
      {1, 0, 2, 1},  // ... and one that does not ask loses it
      {2, 4, 2, 3},
  };
  Bytes raw{'R', 'A', 'W', ' '};
  Put32(raw, 4);
  Put32(raw, 2);
  Put32(raw, 0);
  std::vector<uint32_t> texels;
  for (int i = 0; i < 8; ++i) texels.push_back(Rgba(uint32_t(i) * 20, 0, 0, 255));
  for (uint32_t p : texels) Put32(raw, p);
  for (bool fromData : {false, true}) {
    for (const Case& c : cases) {
      RenderStateManager::SetSamplerState(0, SS_MIPENABLE, c.made);
      ids.push_back(fromData ? GR_Texture_CreateFromData(4, 2, texels.data(), 32, TEXFMT_RGBA8)
                             : GR_Texture_CreateFromImage(raw.data(), uint32_t(raw.size())));
      GR_Texture_Lookup(ids.back())->mipRequest = c.request;
      const TextureSlot* s = GR_Texture_Get(ids.back());
      ASSERT_NE(s, nullptr);
      GpuTexture* t = s->texture;
      ASSERT_NE(t, nullptr);
      RenderStateManager::SetSamplerState(0, SS_MIPENABLE, c.drawn);
      ASSERT_TRUE(GR_Texture_DrawAt(ids.back(), 0, 0));
      VertexBuilder_Flush();
      EXPECT_EQ(s->texture, t);
      EXPECT_EQ(t->texture->Desc().mipLevels, c.levels)
          << "made " << c.made << ", request " << c.request << ", drawn " << c.drawn << ", data " << fromData;
      const std::vector<uint32_t> px = [&] {
        std::vector<uint32_t> out(8);
        EXPECT_EQ(GR_D3D_Context()->ReadTextureLevel(t->texture, 0, out.data()), dev::kOk);
        return out;
      }();
      EXPECT_EQ(px, texels);
    }
  }
  RenderStateManager::SetSamplerState(0, SS_MIPENABLE, 2);
}

}  // namespace
