// The texture table and the textured quads, drawn on the headless device and
// read back.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/gfx/Camera.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/Texture_Internal.h"
#include "runner/run/DataPackage.h"
#include "runner/run/TexturePages.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Image.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/run/ConsoleCapture.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Texture.h"
#include "tools/pack/Pack.h"
#include "tests/support/DrawStateReset.h"

namespace {

using namespace gfxtest;

constexpr uint32_t kRed = Rgba(255, 0, 0, 255);
constexpr uint32_t kGreen = Rgba(0, 255, 0, 255);
constexpr uint32_t kBlue = Rgba(0, 0, 255, 255);
constexpr uint32_t kWhite = Rgba(255, 255, 255, 255);
constexpr uint32_t kBlack = Rgba(0, 0, 0, 255);

// A 2x2 image: red, green on the top row; blue, white below.
const std::vector<uint32_t> kQuadrants = {kRed, kGreen, kBlue, kWhite};

class TextureTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    GR_Clear(kBlack, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
    RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
    drawtest::ResetDrawState();
  }
  void TearDown() override {
    TexturePages_Reset();
    GR_Texture_FreeAll();
    GfxTest::TearDown();
  }
  static int Make(int w, int h, const std::vector<uint32_t>& px) {
    return GR_Texture_CreateFromData(w, h, px.data(), uint32_t(px.size() * 4), TEXFMT_RGBA8);
  }
  // Whether the screen rectangle [x0, x1) x [y0, y1) is all one colour.
  bool Filled(const std::vector<uint32_t>& px, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (px[size_t(y) * kSize + size_t(x)] != colour) return false;
    return true;
  }
  // Within a few steps per channel (colours interpolated across a quad).
  static bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
    return true;
  }
  int Count(const std::vector<uint32_t>& px, uint32_t colour) {
    int n = 0;
    for (uint32_t p : px) n += p == colour;
    return n;
  }
};

TEST_F(TextureTest, DrawExtScalesAroundTheOriginAndRotates) {
  const int id = Make(2, 2, kQuadrants);
  ASSERT_GE(id, 0);
  // Origin (1, 1) at (8, 8), scale 4: the image covers (4, 4) to (12, 12).
  ASSERT_TRUE(GR_Texture_DrawExt(id, 1, 1, 8, 8, 4, 4, 0, 0xFFFFFF, 1));
  std::vector<uint32_t> px = Screen();
  EXPECT_TRUE(Filled(px, 4, 4, 8, 8, kRed));
  EXPECT_TRUE(Filled(px, 8, 4, 12, 8, kGreen));
  EXPECT_TRUE(Filled(px, 4, 8, 8, 12, kBlue));
  EXPECT_TRUE(Filled(px, 8, 8, 12, 12, kWhite));
  EXPECT_EQ(Count(px, kBlack), kSize * kSize - 64);

  // A quarter turn anticlockwise on screen about (20, 20): the top-left
  // corner's quadrant (red) lands bottom-left.
  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  ASSERT_TRUE(GR_Texture_DrawExt(id, 1, 1, 20, 20, 4, 4, float(M_PI / 2), 0xFFFFFF, 1));
  px = Screen();
  EXPECT_TRUE(Filled(px, 16, 20, 20, 24, kRed));
  EXPECT_TRUE(Filled(px, 16, 16, 20, 20, kGreen));
  EXPECT_TRUE(Filled(px, 20, 20, 24, 24, kBlue));
  EXPECT_TRUE(Filled(px, 20, 16, 24, 20, kWhite));

  // Colour and alpha multiply the texture.
  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  ASSERT_TRUE(GR_Texture_DrawExt(id, 0, 0, 0, 0, 4, 4, 0, 0x0000FF, 1));
  EXPECT_EQ(Pixel(6, 6), kRed & 0xFF0000FF);  // white texel times red
  EXPECT_EQ(Pixel(2, 6), kBlack);             // blue texel times red
}

TEST_F(TextureTest, PartsAndCornerColours) {
  const int id = Make(2, 2, kQuadrants);
  // The right column (green over white), anchored at (0, 0), scale 3.
  ASSERT_TRUE(GR_Texture_DrawPart(id, 1, 0, 1, 2, 0, 0, 3, 3, 0, 0xFFFFFF, 1));
  std::vector<uint32_t> px = Screen();
  EXPECT_TRUE(Filled(px, 0, 0, 3, 3, kGreen));
  EXPECT_TRUE(Filled(px, 0, 3, 3, 6, kWhite));
  EXPECT_EQ(px[3], kBlack);

  // Corner colours over the white texel: each corner keeps its own colour.
  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  ASSERT_TRUE(GR_Texture_DrawGeneral(id, 1, 1, 1, 1, 0, 0, kSize, kSize, 0, 0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00,
                                     1));
  px = Screen();
  EXPECT_TRUE(Near(px[0], kRed)) << std::hex << px[0];
  EXPECT_TRUE(Near(px[size_t(kSize - 1) * kSize + kSize - 1], kGreen));
}

TEST_F(TextureTest, AnglesBelowTheThresholdAreIgnoredOnlyByDrawExt) {
  // A white 1x1 texture stretched to a 32x8 bar whose top edge lies just
  // below the centres of row 8. A rotation of 0.0005 radians lifts its right
  // end by 0.016 pixels, over the centre of the row's last pixel.
  const int id = Make(1, 1, {kWhite});
  ASSERT_TRUE(GR_Texture_DrawExt(id, 0, 0, 0, 8.51f, 32, 8, 0.0005f, 0xFFFFFF, 1));
  const std::vector<uint32_t> ext = Screen();
  EXPECT_TRUE(Filled(ext, 0, 9, kSize, 17, kWhite));
  EXPECT_TRUE(Filled(ext, 0, 8, kSize, 9, kBlack));
  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  ASSERT_TRUE(GR_Texture_DrawGeneral(id, 0, 0, 1, 1, 0, 8.51f, 32, 8, 0.0005f, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                     0xFFFFFF, 1));
  EXPECT_EQ(Pixel(31, 8), kWhite);
  EXPECT_EQ(Pixel(0, 8), kBlack);
}

// A page entry whose trimmed image (the 2x2 quadrants at page (2, 0)) sits at
// (1, 1) inside a 4x4 frame.
struct EntryFixture {
  TexturePageEntry entry{};
  int id = -1;
  EntryFixture() {
    std::vector<uint32_t> page(4 * 2, 0);
    page[2] = kRed;
    page[3] = kGreen;
    page[6] = kBlue;
    page[7] = kWhite;
    id = GR_Texture_CreateFromData(4, 2, page.data(), uint32_t(page.size() * 4), TEXFMT_RGBA8);
    entry = TexturePageEntry{2, 0, 2, 2, 1, 1, 2, 2, 4, 4, int16_t(id)};
  }
};

TEST_F(TextureTest, EntriesPlaceTheTrimmedImageInsideTheFrame) {
  EntryFixture f;
  ASSERT_GE(f.id, 0);
  ASSERT_TRUE(GR_TPE_Draw(&f.entry, 0, 0, 8, 8, 2, 2, 0, 0xFFFFFF, 1));
  std::vector<uint32_t> px = Screen();
  EXPECT_TRUE(Filled(px, 10, 10, 12, 12, kRed));
  EXPECT_TRUE(Filled(px, 12, 12, 14, 14, kWhite));
  EXPECT_EQ(Count(px, kBlack), kSize * kSize - 16);

  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  ASSERT_TRUE(GR_TPE_DrawAt(&f.entry, 20, 20));
  EXPECT_EQ(Pixel(21, 21), kRed);
  EXPECT_EQ(Pixel(22, 22), kWhite);
  EXPECT_EQ(Pixel(20, 20), kBlack);

  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  ASSERT_TRUE(GR_TPE_DrawPos(&f.entry, 0, 0, 8, 0, 8, 8, 0, 8, 0xFFFFFF, 1));
  EXPECT_TRUE(Filled(Screen(), 0, 0, 4, 4, kRed));

  EXPECT_FALSE(GR_TPE_Draw(nullptr, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
}

TEST_F(TextureTest, EntryPartsAreClippedToTheTrimmedImage) {
  EntryFixture f;
  // The frame's left half (0, 0, 2, 4): only the trimmed image's left column
  // (red over blue) is inside; the anchor moves right by the clipped pixel.
  ASSERT_TRUE(GR_TPE_DrawPart(&f.entry, 0, 0, 2, 4, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
  std::vector<uint32_t> px = Screen();
  EXPECT_TRUE(Filled(px, 4, 4, 8, 8, kRed));
  EXPECT_TRUE(Filled(px, 4, 8, 8, 12, kBlue));
  EXPECT_EQ(Count(px, kBlack), kSize * kSize - 32);

  // The same part rotated a half turn: the anchor moves along the rotated
  // axes, so the image lands left of and above the anchor.
  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  ASSERT_TRUE(GR_TPE_DrawPart(&f.entry, 0, 0, 2, 4, 24, 24, 4, 4, float(M_PI), 0xFFFFFF, 1));
  px = Screen();
  EXPECT_TRUE(Filled(px, 16, 16, 20, 20, kRed));
  EXPECT_TRUE(Filled(px, 16, 12, 20, 16, kBlue));

  // A part wholly outside the trimmed image draws nothing but succeeds.
  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  EXPECT_TRUE(GR_TPE_DrawPart(&f.entry, 3, 0, 1, 4, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
  EXPECT_TRUE(GR_TPE_DrawGeneral(&f.entry, 0, 3, 4, 1, 0, 0, 4, 4, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1));
  EXPECT_EQ(Count(Screen(), kBlack), kSize * kSize);
}

TEST_F(TextureTest, TiledTexturesCoverTheArea) {
  const int id = Make(2, 2, kQuadrants);
  // Tiles of 4x4 from x = 1: columns at -3, 1, 5, ... over (0, 0, 10, 6).
  ASSERT_TRUE(GR_Texture_DrawTiled(id, 0, 0, 1, 1, 2, 2, true, true, 0, 0, 10, 6, 0xFFFFFF, 1));
  std::vector<uint32_t> px = Screen();
  EXPECT_EQ(px[0], kWhite);                 // the tile at (-3, -3)
  EXPECT_EQ(px[1 * kSize + 1], kRed);       // the tile at (1, 1)
  EXPECT_EQ(px[1 * kSize + 9], kRed);       // the tile at (9, 1)
  EXPECT_EQ(px[5 * kSize + 5], kRed);       // the tile at (5, 5)
  EXPECT_EQ(px[1 * kSize + 12], kGreen);    // the last column, drawn whole
  EXPECT_EQ(px[1 * kSize + 13], kBlack);
  EXPECT_EQ(px[10 * kSize + 1], kBlack);    // rows stop below the area

  // Only one row without vertical tiling.
  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  ASSERT_TRUE(GR_Texture_DrawTiled(id, 0, 0, 1, 1, 2, 2, true, false, 0, 0, 10, 6, 0xFFFFFF, 1));
  px = Screen();
  EXPECT_EQ(px[1 * kSize + 9], kRed);
  EXPECT_EQ(px[5 * kSize + 5], kBlack);

  // Tiles narrower than a pixel draw nothing and fail.
  EXPECT_FALSE(GR_Texture_DrawTiled(id, 0, 0, 0, 0, 0.4f, 1, true, true, 0, 0, 10, 10, 0xFFFFFF, 1));
}

TEST_F(TextureTest, TiledEntriesCoverTheView) {
  EntryFixture f;
  // The view is the 32x32 screen; cells of 4x4 with the trimmed 2x2 image at
  // (1, 1) inside each.
  ASSERT_TRUE(GR_TPE_DrawTiled(&f.entry, 0, 0, 2, 0, 1, 1, true, true, 0xFFFFFF, 1));
  const std::vector<uint32_t> px = Screen();
  for (int cell = 0; cell < 8; ++cell) {
    EXPECT_EQ(px[size_t(1 + 4 * cell) * kSize + 3], kRed) << cell;
    EXPECT_EQ(px[size_t(2 + 4 * cell) * kSize + 3 + 4 * cell], kBlue) << cell;
  }
  EXPECT_EQ(Count(px, kRed), 64);
  EXPECT_FALSE(GR_TPE_DrawTiled(&f.entry, 0, 0, 0, 0, 0.00001f, 1, true, true, 0xFFFFFF, 1));

  // While the active camera has a perspective projection the entry is drawn
  // once, untiled, where it stands.
  CCamera* camera = Camera_Get(Camera_Create());
  float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
  camera->SetProjMatrix(perspective);
  ASSERT_FALSE(camera->plain2D);
  Camera_SetActive(camera);
  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  EXPECT_TRUE(GR_TPE_DrawTiled(&f.entry, 0, 0, 2, 0, 1, 1, true, true, 0xFFFFFF, 1));
  Camera_SetActive(nullptr);
  Camera_FreeAll();
  const std::vector<uint32_t> once = Screen();
  EXPECT_EQ(Count(once, kRed), 1);
  EXPECT_EQ(once[1 * kSize + 3], kRed);
}

TEST_F(TextureTest, RunTimeIdsAreReusedAndPageIdsStay) {
  const int a = Make(1, 1, {kRed});
  const int b = Make(1, 1, {kGreen});
  ASSERT_GE(a, 0);
  EXPECT_EQ(b, a + 1);
  GR_Texture_Free(a);
  EXPECT_EQ(GR_Texture_Lookup(a), nullptr);
  EXPECT_FALSE(GR_Texture_DrawExt(a, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_EQ(Make(1, 1, {kBlue}), a);

  // A page slot keeps its id when freed and is made again from its image.
  const std::vector<uint8_t> png = pack::EncodePng(2, 2, reinterpret_cast<const uint8_t*>(kQuadrants.data()));
  const int page = GR_Texture_CreatePageSlot(png.data(), uint32_t(png.size()), false);
  GR_Texture_Lookup(page)->pageIndex = 0;  // as the page reader sets it
  ASSERT_NE(GR_Texture_GetNative(page), nullptr);
  GR_Texture_Free(page);
  ASSERT_NE(GR_Texture_Lookup(page), nullptr);
  EXPECT_EQ(GR_Texture_Lookup(page)->texture, nullptr);
  ASSERT_TRUE(GR_Texture_DrawExt(page, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
  EXPECT_EQ(Pixel(1, 1), kRed);
  EXPECT_EQ(Pixel(5, 5), kWhite);

  // A flush releases device textures that can be made again and keeps the rest.
  GR_Texture_FlushAll();
  EXPECT_EQ(GR_Texture_Lookup(page)->texture, nullptr);
  EXPECT_NE(GR_Texture_Lookup(b)->texture, nullptr);
  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  ASSERT_TRUE(GR_Texture_DrawExt(page, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
  EXPECT_EQ(Pixel(5, 1), kGreen);
}

TEST_F(TextureTest, CreationFromDataBlocksAndBitmaps) {
  const std::vector<uint8_t> png = pack::EncodePng(2, 2, reinterpret_cast<const uint8_t*>(kQuadrants.data()));
  // Data whose size is not width x height x 4 is an encoded image.
  const int fromPng = GR_Texture_CreateFromData(2, 2, png.data(), uint32_t(png.size()), TEXFMT_RGBA8);
  ASSERT_GE(fromPng, 0);
  ASSERT_TRUE(GR_Texture_DrawExt(fromPng, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
  EXPECT_EQ(Pixel(5, 1), kGreen);
  // A raw buffer of the wrong length is taken as an image, and no decoder
  // knows it.
  const std::vector<uint32_t> raw(3, kRed);
  EXPECT_EQ(GR_Texture_CreateFromData(2, 2, raw.data(), 12, TEXFMT_RGBA8), -1);

  const uint8_t coverage[2] = {255, 0};
  const int glyphs = GR_Texture_CreateFromAlpha8(2, 1, coverage);
  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  ASSERT_TRUE(GR_Texture_DrawExt(glyphs, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
  EXPECT_EQ(Pixel(1, 1), kWhite);
  EXPECT_EQ(GR_Texture_CreateFromBitmap(nullptr), -1);
}

// A depth format is a depth-stencil texture unless it is asked for as a
// render target: then it is a colour target like any other.
TEST_F(TextureTest, DepthFormatsAskedForAsRenderTargetsAreColourTargets) {
  for (int format : {TEXFMT_DEPTH, TEXFMT_DEPTH24S8}) {
    const int target = GR_Texture_CreateRenderTarget(4, 4, true, format);
    ASSERT_GE(target, 0) << format;
    GpuTexture* t = GR_Texture_GetNative(target);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->rtv, nullptr);
    EXPECT_EQ(t->dsv, nullptr);
    const int depth = GR_Texture_CreateRenderTarget(4, 4, false, format);
    ASSERT_GE(depth, 0);
    EXPECT_NE(GR_Texture_GetNative(depth)->dsv, nullptr);
    GR_Texture_Free(target);
    GR_Texture_Free(depth);
  }
}

// Texture debugging logs a texture's making on the device once, however
// often pixels are uploaded into it, and again only after it was released.
TEST_F(TextureTest, TextureDebuggingLogsUnpackedOncePerDeviceTexture) {
  GR_Texture_SetDebugLevel(2);
  ConsoleCapture console;
  const int id = Make(2, 2, kQuadrants);
  ASSERT_GE(id, 0);
  TextureSlot* s = GR_Texture_Lookup(id);
  const std::vector<uint32_t> green(4, kGreen);
  ASSERT_TRUE(TextureSlot_Upload(s, reinterpret_cast<const uint8_t*>(green.data()), 2, 2));
  ASSERT_TRUE(TextureSlot_Upload(s, reinterpret_cast<const uint8_t*>(green.data()), 2, 2));
  const std::string unpacked = "Texture unpacked - Group: None, Texture ID: " + std::to_string(id);
  auto count = [&](const std::string& line) {
    size_t n = 0;
    for (size_t at = console.text.find(line); at != std::string::npos; at = console.text.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(unpacked), 1u) << console.text;
  GR_Texture_Free(id);
  EXPECT_EQ(count("Texture flushed - Group: None, Texture ID: " + std::to_string(id)), 1u) << console.text;
  const int again = Make(2, 2, kQuadrants);
  EXPECT_EQ(again, id);  // the freed id is reused, and its new texture logs anew
  EXPECT_EQ(count(unpacked), 2u) << console.text;
  GR_Texture_SetDebugLevel(0);
}

// The line tells the size the texture was made at: a page decoded under a
// global texture scale of 2 is half its header's size.
TEST_F(TextureTest, TheUnpackedLineGivesTheDecodedSize) {
  const std::vector<uint32_t> red(64, kRed);
  const std::vector<uint8_t> png = pack::EncodePng(8, 8, reinterpret_cast<const uint8_t*>(red.data()));
  const int page = GR_Texture_CreatePageSlot(png.data(), uint32_t(png.size()), true);
  GR_Texture_SetDebugLevel(2);
  Image_SetTextureGlobalScale(2);
  ConsoleCapture console;
  ASSERT_NE(GR_Texture_GetNative(page), nullptr);
  GR_Texture_Free(page);
  Image_SetTextureGlobalScale(1);
  GR_Texture_SetDebugLevel(0);
  const std::string id = std::to_string(page);
  EXPECT_TRUE(console.Has("Texture unpacked - Group: None, Texture ID: " + id + ", Width: 4, Height 4\n"))
      << console.text;
  EXPECT_TRUE(console.Has("Texture flushed - Group: None, Texture ID: " + id + ", Width: 4, Height 4\n"))
      << console.text;
}

TEST_F(TextureTest, TexturesLargerThanTheMaximumAreClampedButKeepTheirSize) {
  const int max = GR_GetMaxTextureSize();
  ASSERT_GE(max, 2048);
  const int w = max + 4;
  std::vector<uint32_t> px(size_t(w), kRed);
  const int id = GR_Texture_CreateFromData(w, 1, px.data(), uint32_t(px.size() * 4), TEXFMT_RGBA8);
  ASSERT_GE(id, 0);
  const TextureSlot* s = GR_Texture_Lookup(id);
  EXPECT_EQ(s->width, w);
  EXPECT_EQ(s->textureWidth, max);
  RValue handle = vt::Real(id);
  EXPECT_GT(GR_Texture_GetUVWidth(&handle), 1.0f);
  RValue none = vt::Real(-1);
  EXPECT_EQ(GR_Texture_GetUVWidth(&none), 1.0f);
}

// A package with two embedded PNG pages and an external one: the pages are
// made on first use and entries draw from them.
TEST_F(TextureTest, PackagePagesDrawThroughTheirEntries) {
  std::vector<uint32_t> second(4, kBlue);
  std::vector<pack::TexturePageInfo> pages(3);
  pages[0] = {0, 0, 2, 2, 0, pack::EncodePng(2, 2, reinterpret_cast<const uint8_t*>(kQuadrants.data()))};
  pages[1] = {0, 0, 8, 8, 0, {}};
  pages[2] = {0, 0, 2, 2, 1, pack::EncodePng(2, 2, reinterpret_cast<const uint8_t*>(second.data()))};
  pack::TexturePageEntryInfo e0;
  e0.sourceWidth = e0.sourceHeight = e0.targetWidth = e0.targetHeight = e0.boundingWidth = e0.boundingHeight = 2;
  e0.texturePage = 0;
  pack::TexturePageEntryInfo e2 = e0;
  e2.texturePage = 2;
  pack::Builder b;
  pack::WriteGeneral(b, pack::GeneralInfo());
  pack::WriteTexturePageEntries(b, {e0, e2});
  pack::WriteTexturePages(b, pages);
  const std::vector<uint8_t> file = b.Build();
  std::unique_ptr<uint8_t[]> data(new uint8_t[file.size()]);
  std::memcpy(data.get(), file.data(), file.size());
  ASSERT_TRUE(DataPackage_ProcessChunks(data.get(), file.size()));

  ASSERT_EQ(GR_Texture_PageCount(), 3);
  const int id2 = GR_Texture_PageSlot(2);
  const TextureSlot* s = GR_Texture_Lookup(id2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->texture, nullptr);  // nothing decoded yet
  EXPECT_EQ(s->width, 2);

  auto entryAt = [&](int i) {
    uint32_t listAt = g_TexturePages.entryListAt, at;
    std::memcpy(&at, data.get() + listAt + 4 * i, 4);
    return reinterpret_cast<TexturePageEntry*>(data.get() + at);
  };
  ASSERT_EQ(entryAt(1)->texturePage, id2);
  ASSERT_TRUE(GR_TPE_Draw(entryAt(0), 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
  ASSERT_TRUE(GR_TPE_Draw(entryAt(1), 0, 0, 16, 0, 4, 4, 0, 0xFFFFFF, 1));
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(px[1], kRed);
  EXPECT_EQ(px[5 * kSize + 5], kWhite);
  EXPECT_TRUE(Filled(px, 16, 0, 24, 8, kBlue));

  // The external page has the record's size and no texture until its group
  // loads it.
  const TextureSlot* ext = GR_Texture_Lookup(GR_Texture_PageSlot(1));
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->width, 8);
  EXPECT_FLOAT_EQ(ext->texelWidth, 1.0f / 8);
  EXPECT_EQ(GR_Texture_GetNative(GR_Texture_PageSlot(1)), nullptr);
  EXPECT_FALSE(GR_Texture_DrawExt(GR_Texture_PageSlot(1), 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
}

}  // namespace
