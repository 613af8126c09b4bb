// BC7 blocks (DDS pages) and ASTC texture files: small blocks decoded by hand
// against our decoders, our decoders against the device's own on many blocks,
// and pages of both kinds drawn and read back on either path.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runner/gfx/Texture.h"
#include "runner/gfx/Texture_Internal.h"
#include "runner/os/Device.h"
#include "runner/os/Dialog.h"
#include "tests/gfx/GfxFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using gfxtest::Rgba;

// Writes a block's fields from bit 0 upward.
struct BlockWriter {
  uint8_t bytes[16] = {};
  int pos = 0;
  BlockWriter& Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i, ++pos)
      if ((value >> i) & 1) bytes[pos >> 3] |= uint8_t(1 << (pos & 7));
    return *this;
  }
  // Sets the bit at 127 - i for each bit i of the value from `from` on: the
  // order ASTC stores its weights in.
  BlockWriter& PutReversed(int from, uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      const int at = 127 - (from + i);
      if ((value >> i) & 1) bytes[at >> 3] |= uint8_t(1 << (at & 7));
    }
    return *this;
  }
  Bytes Block() const { return Bytes(bytes, bytes + 16); }
};

uint32_t Word(const uint8_t* px) { return Rgba(px[0], px[1], px[2], px[3]); }

void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A "DDS " block with a "DX10" header naming BC7 (DXGI format 98).
Bytes Bc7Dds(uint32_t w, uint32_t h, const Bytes& payload) {
  Bytes b{'D', 'D', 'S', ' '};
  Put32(b, 124);
  Put32(b, 0x1007);
  Put32(b, h);
  Put32(b, w);
  b.resize(76, 0);
  Put32(b, 32);
  Put32(b, 0x4);
  b.insert(b.end(), {'D', 'X', '1', '0'});
  b.resize(128, 0);
  Put32(b, 98);
  b.resize(148, 0);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// An ASTC file of bw x bh blocks over a w x h image.
Bytes AstcFile(int bw, int bh, uint32_t w, uint32_t h, const Bytes& blocks, int bd = 1, uint32_t d = 1) {
  Bytes b{0x13, 0xAB, 0xA1, 0x5C, uint8_t(bw), uint8_t(bh), uint8_t(bd)};
  for (uint32_t v : {w, h, d})
    for (int i = 0; i < 3; ++i) b.push_back(uint8_t(v >> (8 * i)));
  b.insert(b.end(), blocks.begin(), blocks.end());
  return b;
}

// Mode 6 (one subset, 7-bit endpoints with a P-bit each, 4-bit indices):
// both P-bits 1, so the endpoints are (255, 1, 129, 255) and
// (1, 255, 129, 255); texel t takes index t (texel 0, the anchor, stores 3
// bits).
Bytes Bc7Mode6Ramp() {
  BlockWriter w;
  w.Put(1 << 6, 7);
  w.Put(127, 7).Put(0, 7);   // red
  w.Put(0, 7).Put(127, 7);   // green
  w.Put(64, 7).Put(64, 7);   // blue (64 << 1 | 0 = 128)
  w.Put(127, 7).Put(127, 7); // alpha
  w.Put(1, 1).Put(1, 1);     // P-bits
  w.Put(0, 3);
  for (int t = 1; t < 16; ++t) w.Put(uint32_t(t), 4);
  return w.Block();
}

// ASTC 4x4, one partition, luminance endpoints 0 and 255, a 4x4 grid of
// 2-bit weights: texel (x, y) takes weight x (0, 21, 43, 64 after scaling).
Bytes AstcLuminanceRamp() {
  BlockWriter w;
  w.Put(0x042, 11);  // grid 4x4, weights 0..3, one plane
  w.Put(0, 2);       // one partition
  w.Put(0, 4);       // endpoint mode 0: luminance, direct
  w.Put(0, 8).Put(255, 8);
  for (int i = 0; i < 16; ++i) w.PutReversed(2 * i, uint32_t(i % 4), 2);
  return w.Block();
}

// The hand-decoded texels of AstcLuminanceRamp's rows: the 16-bit value
// 65535 x weight / 64 (rounded down), then to 8 bits rounded.
constexpr uint8_t kLuminanceRamp[4] = {0, 84, 171, 255};

class TextureBc7AstcTest : public gfxtest::GfxTest {
 protected:
  void TearDown() override {
    g_TextureBlockCompressedUpload = true;
    for (int id : ids) GR_Texture_Free(id);
    gfxtest::GfxTest::TearDown();
  }
  int Page(const Bytes& block) {
    ids.push_back(GR_Texture_CreateFromImage(block.data(), uint32_t(block.size())));
    return ids.back();
  }
  // Level 0 of the page's texture, rows top first.
  std::vector<uint32_t> Texels(const Bytes& block) {
    const TextureSlot* s = GR_Texture_Get(Page(block));
    std::vector<uint32_t> px;
    if (s == nullptr || s->texture == nullptr) {
      ADD_FAILURE() << "no texture";
      return px;
    }
    px.resize(size_t(s->texture->width) * s->texture->height);
    EXPECT_EQ(GR_D3D_Context()->ReadTextureLevel(s->texture->texture, 0, px.data()), dev::kOk) << dev::LastError();
    return px;
  }
  std::vector<int> ids;
};

TEST(Bc7Decoder, HandDecodedBlocks) {
  uint8_t out[16][4];
  // Mode 6: interpolation with the 4-bit weights; texel 5 (weight 21):
  // red (43 x 255 + 21 x 1 + 32) >> 6 = 172, green (43 + 21 x 255 + 32) >> 6
  // = 84.
  const Bytes ramp = Bc7Mode6Ramp();
  BC7_DecodeBlock(ramp.data(), out);
  EXPECT_EQ(Word(out[0]), Rgba(255, 1, 129, 255));
  EXPECT_EQ(Word(out[5]), Rgba(172, 84, 129, 255));
  EXPECT_EQ(Word(out[15]), Rgba(1, 255, 129, 255));

  // Mode 1, partition 13 (rows 0-1 subset 0, rows 2-3 subset 1), one P-bit
  // per subset: subset 0 is (63, 0, 0) << 1 | 1 = (127, 1, 1) in 7 bits,
  // (255, 2, 2) in 8; subset 1 runs blue from 0 to 63 << 1 | 0 = 126 -> 253.
  // Index 7 (weight 64) everywhere but at the anchors, texel 0 and texel 15,
  // which store 2 bits: index 3 (weight 27) gives blue (27 x 253 + 32) >> 6
  // = 107 at texel 15.
  BlockWriter m1;
  m1.Put(0b10, 2).Put(13, 6);
  m1.Put(63, 6).Put(63, 6).Put(0, 6).Put(0, 6);  // red: subset 0 both ends, subset 1 both ends
  m1.Put(0, 6).Put(0, 6).Put(0, 6).Put(0, 6);    // green
  m1.Put(0, 6).Put(0, 6).Put(0, 6).Put(63, 6);   // blue
  m1.Put(1, 1).Put(0, 1);                        // P-bits of subsets 0 and 1
  for (int t = 0; t < 16; ++t) m1.Put(t == 0 || t == 15 ? 3 : 7, t == 0 || t == 15 ? 2 : 3);
  const Bytes mode1 = m1.Block();
  BC7_DecodeBlock(mode1.data(), out);
  EXPECT_EQ(Word(out[0]), Rgba(255, 2, 2, 255));
  EXPECT_EQ(Word(out[7]), Rgba(255, 2, 2, 255));
  EXPECT_EQ(Word(out[8]), Rgba(0, 0, 253, 255));
  EXPECT_EQ(Word(out[15]), Rgba(0, 0, 107, 255));

  // Mode 4: rotation 1 (alpha and red swap after interpolation), index
  // selector 1 (colour takes the 3-bit indices, alpha the 2-bit ones).
  // Colour endpoints red 31 -> 255 and 0; alpha 63 -> 255 and 0. Every 2-bit
  // index 1 (weight 21), every 3-bit index 2 (weight 18).
  BlockWriter m4;
  m4.Put(0b10000, 5).Put(1, 2).Put(1, 1);
  m4.Put(31, 5).Put(0, 5).Put(0, 5).Put(0, 5).Put(0, 5).Put(0, 5);
  m4.Put(63, 6).Put(0, 6);
  for (int t = 0; t < 16; ++t) m4.Put(1, t == 0 ? 1 : 2);
  for (int t = 0; t < 16; ++t) m4.Put(2, t == 0 ? 2 : 3);
  const Bytes mode4 = m4.Block();
  BC7_DecodeBlock(mode4.data(), out);
  // Colour red (46 x 255 + 32) >> 6 = 183; alpha (43 x 255 + 32) >> 6 = 171;
  // then red and alpha trade places.
  EXPECT_EQ(Word(out[0]), Rgba(171, 0, 0, 183));
  EXPECT_EQ(Word(out[9]), Rgba(171, 0, 0, 183));

  // No mode bit: a reserved block is transparent black.
  const Bytes reserved(16, 0);
  BC7_DecodeBlock(reserved.data(), out);
  for (auto& px : out) EXPECT_EQ(Word(px), 0u);
}

TEST(AstcDecoder, HandDecodedBlocks) {
  uint8_t out[12 * 12 * 4];
  const Bytes ramp = AstcLuminanceRamp();
  ASTC_DecodeBlock(ramp.data(), 4, 4, out);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint8_t l = kLuminanceRamp[x];
      EXPECT_EQ(Word(out + 4 * (y * 4 + x)), Rgba(l, l, l, 255)) << x << "," << y;
    }

  // Void extent: one 16-bit colour, no extent given.
  BlockWriter ve;
  ve.Put(0x1FC, 9).Put(0, 1).Put(3, 2);
  for (int i = 0; i < 4; ++i) ve.Put(0x1FFF, 13);
  ve.Put(0xFFFF, 16).Put(0x8000, 16).Put(0, 16).Put(0xFFFF, 16);
  const Bytes voidExtent = ve.Block();
  ASTC_DecodeBlock(voidExtent.data(), 6, 5, out);
  for (int t = 0; t < 30; ++t) EXPECT_EQ(Word(out + 4 * t), Rgba(255, 128, 0, 255)) << t;

  // The error colour, opaque magenta: a reserved block mode, a high-dynamic-
  // range endpoint mode, a weight grid larger than the footprint.
  Bytes hdr = ramp;
  hdr[1] |= 2 << 5;  // endpoint mode 2 (bits 13-16)
  BlockWriter wide;
  wide.Put(0x042 | (3 << 7), 11);  // grid 7x4 in a 4x4 footprint
  const Bytes errors[] = {Bytes(16, 0), hdr, wide.Block()};
  for (const Bytes& e : errors) {
    ASTC_DecodeBlock(e.data(), 4, 4, out);
    for (int t = 0; t < 16; ++t) EXPECT_EQ(Word(out + 4 * t), Rgba(255, 0, 255, 255));
  }
}

TEST(AstcDecoder, FileHeadersThatDoNotFitAreRefused) {
  const Bytes block = AstcLuminanceRamp();
  Bytes two = block;
  two.insert(two.end(), block.begin(), block.end());
  AstcImage image;
  const Bytes good = AstcFile(5, 4, 6, 4, two);
  ASSERT_TRUE(ASTC_ReadFile(good.data(), good.size(), &image));
  EXPECT_EQ(image.width, 6);
  EXPECT_EQ(image.height, 4);
  EXPECT_EQ(image.dataSize, 32u);
  const struct {
    const char* name;
    Bytes file;
  } refused[] = {
      {"blocks past the end", AstcFile(4, 4, 8, 4, block)},
      {"a footprint the format lacks", AstcFile(7, 7, 4, 4, block)},
      {"a 3D footprint", AstcFile(4, 4, 4, 4, block, 4, 1)},
      {"a 3D image", AstcFile(4, 4, 4, 4, block, 1, 2)},
      {"zero width", AstcFile(4, 4, 0, 4, block)},
      {"a header cut short", Bytes(good.begin(), good.begin() + 12)},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(ASTC_ReadFile(r.file.data(), r.file.size(), &image)) << r.name;
    TextureBlockInfo info;
    EXPECT_FALSE(TextureBlock_ReadInfo(r.file.data(), r.file.size(), &info)) << r.name;
  }
}

// Pages of both kinds drawn on the screen, on the device's own path and on
// ours: each texel lands as decoded by hand.
TEST_F(TextureBc7AstcTest, PagesDrawTheirDecodedTexels) {
  const Bytes bc7 = Bc7Dds(4, 4, Bc7Mode6Ramp());
  const Bytes astc = AstcFile(4, 4, 4, 4, AstcLuminanceRamp());
  for (bool deviceBlocks : {true, false}) {
    g_TextureBlockCompressedUpload = deviceBlocks;
    const int bc7Page = Page(bc7), astcPage = Page(astc);
    ASSERT_TRUE(GR_Texture_DrawExt(bc7Page, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    ASSERT_TRUE(GR_Texture_DrawExt(astcPage, 0, 0, 8, 0, 1, 1, 0, 0xFFFFFF, 1));
    const std::vector<uint32_t> screen = Screen();
    auto at = [&](int x, int y) { return screen[size_t(y) * gfxtest::kSize + size_t(x)]; };
    EXPECT_EQ(at(0, 0), Rgba(255, 1, 129, 255)) << "device " << deviceBlocks;
    EXPECT_EQ(at(1, 1), Rgba(172, 84, 129, 255)) << "device " << deviceBlocks;
    EXPECT_EQ(at(3, 3), Rgba(1, 255, 129, 255)) << "device " << deviceBlocks;
    for (int x = 0; x < 4; ++x) {
      const uint8_t l = kLuminanceRamp[x];
      EXPECT_EQ(at(8 + x, 2), Rgba(l, l, l, 255)) << "device " << deviceBlocks << " column " << x;
    }
  }
  RecordProperty("bc7", GR_D3D_Device()->FormatSupported(dev::Format::BC7) ? "device" : "software");
  RecordProperty("astc", GR_D3D_Device()->FormatSupported(dev::Format::ASTC4x4) ? "device" : "software");
}

// Pages whose blocks go to the device as they stand meet the same size limit
// as decoded images: past 16384 texels on a side the message box says so
// and no texture is made.
std::vector<std::string> g_dialogs;
int Present(const os::DialogRequest& request) {
  g_dialogs.push_back(request.text);
  return request.defaultAnswer;
}

TEST_F(TextureBc7AstcTest, OversizedBlockPagesShowTheMessageBoxAndStayUnmade) {
  const Bytes blocks(4097 * 16, 0);  // 16385 x 4 texels in 4x4 blocks
  const struct {
    const char* name;
    Bytes block;
  } cases[] = {{"BC7", Bc7Dds(16385, 4, blocks)}, {"ASTC", AstcFile(4, 4, 16385, 4, blocks)}};
  os::g_DialogPresenter = Present;
  for (const auto& c : cases) {
    g_dialogs.clear();
    const int id = Page(c.block);
    GR_Texture_Get(id);  // the draw's request for the texture
    const TextureSlot* s = GR_Texture_Lookup(id);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->texture, nullptr) << c.name;
    ASSERT_FALSE(g_dialogs.empty()) << c.name;
    for (const std::string& text : g_dialogs)
      EXPECT_EQ(text,
                "Attempting to create a texture of size 16385 x 4 in SetupD3DTexture, this is bigger than the "
                "maximum allowable dimension (16384)\n")
          << c.name;
  }
  os::g_DialogPresenter = nullptr;
}

// Many blocks through the device's decoder and through ours give the same
// texels: every BC7 mode, partition and rotation; ASTC blocks of every
// footprint with random modes, partitions, endpoint modes and weight grids.
TEST_F(TextureBc7AstcTest, OurDecodersAgreeWithTheDevices) {
  const bool bc7 = GR_D3D_Device()->FormatSupported(dev::Format::BC7);
  const bool astc = GR_D3D_Device()->FormatSupported(dev::Format::ASTC4x4);
  if (!bc7 && !astc) GTEST_SKIP() << "the device decodes neither format";
  std::mt19937 random(7);
  auto randomBlocks = [&](int count) {
    Bytes b(size_t(count) * 16);
    for (uint8_t& v : b) v = uint8_t(random());
    return b;
  };
  // tolerance: how far a channel may be off. The device turns ASTC's 16-bit
  // results into 8 bits its own way, which may round the other way than ours.
  auto compare = [&](const Bytes& page, const std::string& what, int tolerance) {
    g_TextureBlockCompressedUpload = true;
    const std::vector<uint32_t> device = Texels(page);
    g_TextureBlockCompressedUpload = false;
    const std::vector<uint32_t> ours = Texels(page);
    ASSERT_EQ(device.size(), ours.size());
    int differing = 0;
    for (size_t i = 0; i < device.size() && differing < 8; ++i) {
      for (int c = 0; c < 4; ++c) {
        const int d = int((device[i] >> (8 * c)) & 255) - int((ours[i] >> (8 * c)) & 255);
        if (d > tolerance || d < -tolerance) {
          ++differing;
          ADD_FAILURE() << what << " texel " << i << ": device " << std::hex << device[i] << " ours " << ours[i];
          break;
        }
      }
    }
  };
  if (bc7) {
    // 64 x 64 texels: 256 blocks, every mode about 32 times.
    Bytes blocks = randomBlocks(256);
    for (size_t i = 0; i < 256; ++i) blocks[i * 16] = uint8_t((blocks[i * 16] | 1u) << (i % 8));
    compare(Bc7Dds(64, 64, blocks), "BC7", 0);
  }
  if (astc) {
    // Random blocks are mostly reserved encodings (the error colour): one in
    // four is kept as it comes, the others only when they decode.
    static constexpr int kFootprints[][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}, {8, 5}, {8, 6},
                                             {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
    for (const auto& f : kFootprints) {
      Bytes blocks;
      uint8_t texels[12 * 12 * 4];
      while (blocks.size() < 64 * 16) {
        const Bytes b = randomBlocks(1);
        ASTC_DecodeBlock(b.data(), f[0], f[1], texels);
        if (blocks.size() % 64 == 0 || Word(texels) != Rgba(255, 0, 255, 255))
          blocks.insert(blocks.end(), b.begin(), b.end());
      }
      compare(AstcFile(f[0], f[1], uint32_t(f[0] * 8), uint32_t(f[1] * 8), blocks),
              "ASTC " + std::to_string(f[0]) + "x" + std::to_string(f[1]), 1);
    }
  }
}

}  // namespace
