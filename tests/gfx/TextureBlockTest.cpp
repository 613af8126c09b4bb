// Encoded image blocks: the QOI-style "fioq" stream and its bzip2-packed
// "2zoq" form, "RAW " blocks, and textures made from them.
#include <bzlib.h>

#include <cstring>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/os/Device.h"
#include "tests/gfx/GfxFixture.h"

namespace {

// The allocator's peak as the usage report gives it.
int64_t UsagePeak() {
    int64_t total = 0, freeBytes = 0, peak = 0;
    Memory_GetUsage(&total, &freeBytes, &peak);
    return peak;
}

using Bytes = std::vector<uint8_t>;

Bytes Qoi(int w, int h, const Bytes& ops, const char* magic = "fioq") {
  Bytes b(magic, magic + 4);
  b.push_back(uint8_t(w));
  b.push_back(uint8_t(w >> 8));
  b.push_back(uint8_t(h));
  b.push_back(uint8_t(h >> 8));
  b.insert(b.end(), 4, 0);
  b.insert(b.end(), ops.begin(), ops.end());
  return b;
}

// The decoded pixels as bytes, or empty for a failed decode.
Bytes Decode(const Bytes& block, int* w = nullptr, int* h = nullptr) {
  int width = 0, height = 0;
  uint8_t* px = QOI_DecodeToRGBA(block.data(), block.size(), &width, &height);
  if (w) *w = width;
  if (h) *h = height;
  if (!px) return {};
  Bytes out(px, px + size_t(width) * size_t(height) * 4);
  Memory_Free(px);
  return out;
}

Bytes Pack(const Bytes& inner, int w, int h, uint32_t unpackedField) {
  Bytes packed(inner.size() + 1024);
  unsigned int packedSize = unsigned(packed.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(packed.data()), &packedSize,
                                     const_cast<char*>(reinterpret_cast<const char*>(inner.data())),
                                     unsigned(inner.size()), 9, 0, 0),
            BZ_OK);
  packed.resize(packedSize);
  Bytes b = Qoi(w, h, packed, "2zoq");
  std::memcpy(&b[8], &unpackedField, 4);
  return b;
}

TEST(TextureBlockTest, QoiOperationsDecode) {
  // 0xFE sets red, green and blue; alpha stays 255.
  EXPECT_EQ(Decode(Qoi(1, 1, {0xFE, 10, 20, 30})), (Bytes{10, 20, 30, 255}));
  // A run right after the start repeats the initial black pixel.
  EXPECT_EQ(Decode(Qoi(2, 1, {0x41})), (Bytes{0, 0, 0, 255, 0, 0, 0, 255}));

  // Full colour, small delta, table reference, medium delta, large delta.
  const uint8_t hash = (10 ^ 20 ^ 30 ^ 40) & 63;
  // Deltas are two's-complement fields (a 2-bit 0b10 is -2).
  const uint32_t v = uint32_t(1) << 15 | uint32_t(0x1F) << 10 | uint32_t(0) << 5 | uint32_t(0x10);
  const Bytes ops = {0xFF, 10, 20, 30, 40,                     // (10, 20, 30, 40)
                     0x80 | 1 << 4 | 0 << 2 | 2,                // +1, 0, -2
                     hash,                                      // back to (10, 20, 30, 40)
                     0xC0 | 5, uint8_t(1 << 4 | 0xD),           // +5, +1, -3
                     uint8_t(0xE0 | v >> 16), uint8_t(v >> 8), uint8_t(v)};  // +1, -1, 0, -16
  EXPECT_EQ(Decode(Qoi(5, 1, ops)), (Bytes{10, 20, 30, 40, 11, 20, 28, 40, 10, 20, 30, 40, 15, 21, 27, 40,
                                          16, 20, 27, 24}));
  // A long run (n x 256 + m + 32, plus one) stops at the last pixel.
  const Bytes longRun = Decode(Qoi(40, 1, {0xFF, 1, 2, 3, 4, 0x60, 100}));
  ASSERT_EQ(longRun.size(), 160u);
  EXPECT_EQ(Bytes(longRun.end() - 4, longRun.end()), (Bytes{1, 2, 3, 4}));
}

TEST(TextureBlockTest, BrokenQoiBlocksGiveNoPixels) {
  const struct {
    const char* what;
    Bytes block;
  } cases[] = {
      {"stream ends early", Qoi(3, 1, {0xFE, 1, 2, 3})},
      {"operation cut short", Qoi(1, 1, {0xFE, 1})},
      {"zero width", Qoi(0, 1, {0xFE, 1, 2, 3})},
      {"header cut short", Bytes{'f', 'i', 'o', 'q', 1, 0, 1, 0}},
      {"another magic", Qoi(1, 1, {0xFE, 1, 2, 3}, "RAW ")},
      {"packed stream not bzip2", Qoi(1, 1, {1, 2, 3, 4, 5, 6}, "2zoq")},
  };
  for (const auto& c : cases) EXPECT_TRUE(Decode(c.block).empty()) << c.what;
}

TEST(TextureBlockTest, PackedBlocksUnpackToTheirInnerBlock) {
  const Bytes inner = Qoi(2, 1, {0xFE, 10, 20, 30, 0x40});
  int w = 0, h = 0;
  EXPECT_EQ(Decode(Pack(inner, 2, 1, uint32_t(inner.size())), &w, &h), (Bytes{10, 20, 30, 255, 10, 20, 30, 255}));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  // An inner block of another size than the outer header is refused, and so
  // is an unpacked size too small for the stream.
  EXPECT_TRUE(Decode(Pack(inner, 1, 2, uint32_t(inner.size()))).empty());
  EXPECT_TRUE(Decode(Pack(inner, 2, 1, 13)).empty());
}

TEST(TextureBlockTest, HeadersClaimingHugeImagesAllocateNothing) {
  // A 16-byte block may claim any size: blocks beyond what the image
  // decoders accept, and streams far too short for the size they claim, are
  // refused before any pixels or unpacking room are allocated.
  Bytes garbage(8, 0x5A);
  const uint32_t maxUnpacked = 12 + 16384u * 16384u * 5 + 8;
  const struct {
    const char* what;
    Bytes block;
  } cases[] = {
      {"plain, 65535 x 65535", Qoi(65535, 65535, {0xFE, 1, 2, 3})},
      {"plain, 16384 x 16384 from four bytes", Qoi(16384, 16384, {0xFE, 1, 2, 3})},
      {"packed, 65535 x 65535", Pack(Qoi(1, 1, {0xFE, 1, 2, 3}), 65535, 65535, 20)},
      {"packed, not bzip2, claiming 1.3 GB", [&] {
         Bytes b = Qoi(16384, 16384, garbage, "2zoq");
         std::memcpy(&b[8], &maxUnpacked, 4);
         return b;
       }()},
      {"packed, a small stream claiming 1.3 GB", Pack(Qoi(16384, 16384, {0xFE, 1, 2, 3}), 16384, 16384, maxUnpacked)},
  };
  for (const auto& c : cases) {
    const int64_t peakBefore = UsagePeak();
    EXPECT_TRUE(Decode(c.block).empty()) << c.what;
    EXPECT_LT(UsagePeak() - peakBefore, int64_t(1) << 20) << c.what;
  }
  TextureBlockInfo info;
  const Bytes header = Qoi(40000, 2, {});
  EXPECT_FALSE(TextureBlock_ReadInfo(header.data(), header.size(), &info)) << "wider than any decoder accepts";
}

TEST(TextureBlockTest, LargePackedBlocksUnpackInFull) {
  // 256 x 256 pixels of full-colour operations: the inner block is about
  // 320 KB, more than the first unpacking block, and packs small.
  Bytes ops;
  Bytes expected;
  for (int i = 0; i < 256 * 256; ++i) {
    const uint8_t c[4] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i * 3), uint8_t(200 + (i & 7))};
    ops.push_back(0xFF);
    ops.insert(ops.end(), c, c + 4);
    expected.insert(expected.end(), c, c + 4);
  }
  const Bytes inner = Qoi(256, 256, ops);
  ASSERT_GT(inner.size(), size_t(1) << 16);
  int w = 0, h = 0;
  EXPECT_EQ(Decode(Pack(inner, 256, 256, uint32_t(inner.size())), &w, &h), expected);
  EXPECT_EQ(w, 256);
  // An unpacked size one byte short of the stream is refused.
  EXPECT_TRUE(Decode(Pack(inner, 256, 256, uint32_t(inner.size() - 1))).empty());
}

TEST(TextureBlockTest, RawBlocksAndHeaders) {
  Bytes raw = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  raw.insert(raw.end(), {0x2F, 0x8A, 0x00, 0xF0});  // B4G4R4A4: (10, 2, 15, 8) -> (170, 34, 255, 136)
  TextureBlockInfo info;
  ASSERT_TRUE(TextureBlock_ReadInfo(raw.data(), raw.size(), &info));
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.format, TEXFMT_RGBA4);
  EXPECT_EQ(info.bitsPerPixel, 16);
  int w = 0, h = 0;
  uint8_t* px = TextureBlock_Decode(raw.data(), raw.size(), false, &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(Bytes(px, px + 8), (Bytes{170, 34, 255, 136, 0, 0, 0, 255}));
  TextureBlock_FreePixels(px);
  // A block too short for its pixels is refused.
  raw.pop_back();
  EXPECT_FALSE(TextureBlock_ReadInfo(raw.data(), raw.size(), &info));
  EXPECT_EQ(TextureBlock_Decode(raw.data(), raw.size(), false, &w, &h), nullptr);

  const Bytes qoi = Qoi(300, 7, {});
  ASSERT_TRUE(TextureBlock_ReadInfo(qoi.data(), qoi.size(), &info));
  EXPECT_EQ(info.width, 300);
  EXPECT_EQ(info.height, 7);
  const Bytes unknown = {'A', 'B', 'C', 'D', 0, 0, 0, 0};
  EXPECT_FALSE(TextureBlock_ReadInfo(unknown.data(), unknown.size(), &info));
}

class TextureBlockDrawTest : public gfxtest::GfxTest {
 protected:
  void TearDown() override {
    GR_Texture_FreeAll();
    GfxTest::TearDown();
  }
};

TEST_F(TextureBlockDrawTest, QoiImagesBecomeTextures) {
  const Bytes block = Qoi(2, 1, {0xFF, 255, 0, 0, 255, 0xFF, 0, 0, 255, 255});
  const int id = GR_Texture_CreateFromImage(block.data(), uint32_t(block.size()));
  ASSERT_GE(id, 0);
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  ASSERT_TRUE(GR_Texture_DrawExt(id, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
  EXPECT_EQ(Pixel(1, 1), gfxtest::Rgba(255, 0, 0, 255));
  EXPECT_EQ(Pixel(5, 1), gfxtest::Rgba(0, 0, 255, 255));

  // A stream that cannot be decoded leaves an empty texture of the header's
  // size; a block no decoder knows makes none.
  const Bytes broken = Qoi(3, 3, {0xFE});
  const int empty = GR_Texture_CreateFromImage(broken.data(), uint32_t(broken.size()));
  ASSERT_GE(empty, 0);
  ASSERT_NE(GR_Texture_GetNative(empty), nullptr);
  EXPECT_EQ(GR_Texture_Lookup(empty)->width, 3);
  const Bytes unknown = {'A', 'B', 'C', 'D'};
  EXPECT_EQ(GR_Texture_CreateFromImage(unknown.data(), 4), -1);
}

// A "RAW " block of 16-bit texels is a 16-bit texture.
TEST_F(TextureBlockDrawTest, SixteenBitRawBlocksStaySixteenBit) {
  Bytes raw = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  raw.insert(raw.end(), {0x2F, 0x8A, 0x00, 0xF0});  // (170, 34, 255, 136), opaque black
  const int id = GR_Texture_CreateFromImage(raw.data(), uint32_t(raw.size()));
  ASSERT_GE(id, 0);
  GpuTexture* t = GR_Texture_GetNative(id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(GpuTexture_Format(t), TEXFMT_RGBA4);
  uint32_t texels[2] = {};
  ASSERT_EQ(GR_D3D_Context()->ReadTextureLevel(t->texture, 0, texels), dev::kOk);
  EXPECT_EQ(texels[0], gfxtest::Rgba(170, 34, 255, 136));
  EXPECT_EQ(texels[1], gfxtest::Rgba(0, 0, 0, 255));
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  ASSERT_TRUE(GR_Texture_DrawExt(id, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
  EXPECT_EQ(Pixel(1, 1), gfxtest::Rgba(170, 34, 255, 136));
  EXPECT_EQ(Pixel(5, 1), gfxtest::Rgba(0, 0, 0, 255));
}

}  // namespace
