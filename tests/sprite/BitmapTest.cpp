// CBitmap32 and TBitmap.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/base/Console.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Sprite.h"

namespace {

// Checks how pixel words pass between TBitmap, CBitmap32 and the sprite loader. Most tests build a
// source with Image32, convert it to a CBitmap32 under a set of flags, and read single pixels back
// with At. Pixel words hold alpha in the top byte, then red, green and blue, and row 0 is the top
// row. The later tests cover attached blocks, sub-rectangles and a loader that has no image.
constexpr uint32_t kOpaque = 0xFF000000u;

// A 32-bit TBitmap holding the words, rows top first.
std::unique_ptr<TBitmap> Image32(int w, int h, const std::vector<uint32_t>& words) {
  // Format and size are set before Lock, which gives the address to fill. The single copy relies
  // on 32-bit rows lying back to back, and the caller must pass no more than w * h words.
  auto image = std::make_unique<TBitmap>();
  image->SetFormat(BITMAP_32BPP);
  image->SetWidth(w);
  image->SetHeight(h);
  uint8_t* base = image->Lock(0, nullptr, nullptr);
  std::memcpy(base, words.data(), words.size() * 4);
  return image;
}

// Rows have no padding, so the index is y * width + x. Nothing checks the range: x and y must lie
// inside the bitmap.
uint32_t At(const CBitmap32& b, int x, int y) { return b.GetBits().pixels[y * b.GetWidth() + x]; }

TEST(Bitmap, FillPacksItsColourAndKeepsAtLeastOnePixel) {
  CBitmap32 empty(0, 0, 0);
  EXPECT_TRUE(empty.IsValid());
  EXPECT_EQ(empty.GetWidth(), 1);
  EXPECT_EQ(empty.GetHeight(), 1);
  CBitmap32 fill(2, 2, 0x030201);  // red 1, green 2, blue 3
  // The colour argument has red in its low byte while the pixel has blue there, so the outer
  // channels swap: 0x030201 becomes 0x010203 under a full alpha byte.
  EXPECT_EQ(At(fill, 1, 1), 0xFF010203u);
  EXPECT_EQ(fill.GetBits().byteSize, 16);
}

TEST(Bitmap, OpaqueFormsDropAlphaForTwentyFourAndThirtyTwoBits) {
  auto image = Image32(2, 1, {0x00112233u, 0x80445566u});
  // The three flags are, in order, remove the background, smooth its edges and keep the source
  // alpha.
  CBitmap32 opaque(image.get(), false, false, false);
  EXPECT_EQ(At(opaque, 0, 0), 0xFF112233u);
  EXPECT_EQ(At(opaque, 1, 0), 0xFF445566u);
  CBitmap32 kept(image.get(), false, false, true);
  EXPECT_EQ(At(kept, 1, 0), 0x80445566u);

  TBitmap rgb;
  rgb.SetFormat(BITMAP_24BPP);
  rgb.SetWidth(2);
  rgb.SetHeight(1);
  int pitch = 0;
  uint8_t* p = rgb.Lock(0, nullptr, &pitch);
  // Two pixels of three bytes give 6: rows are not padded to a multiple of four, so the six bytes
  // can be copied in one go.
  EXPECT_EQ(pitch, 6);
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(p, bytes, 6);
  CBitmap32 fromRgb(&rgb, false, false, false);
  // Each 24-bit pixel is stored blue first: bytes 1, 2, 3 read as blue 1, green 2, red 3.
  EXPECT_EQ(At(fromRgb, 0, 0), 0xFF030201u);
  EXPECT_EQ(At(fromRgb, 1, 0), 0xFF060504u);
  // An 8-bit image with alpha kept is not a form that exists: empty.
  TBitmap grey;
  grey.SetFormat(BITMAP_8BPP);
  CBitmap32 none(&grey, false, false, true);
  EXPECT_FALSE(none.IsValid());
}

TEST(Bitmap, BackgroundRemovalBleedsAndSmooths) {
  // All pixels the key colour: transparent, colours unchanged.
  auto flat = Image32(2, 2, std::vector<uint32_t>(4, kOpaque | 0x123456));
  // The key colour is taken from the image itself, from its bottom-left pixel, so a flat image is
  // cleared completely.
  CBitmap32 cleared(flat.get(), true, false, false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cleared.GetBits().pixels[i], 0x123456u);

  // Only the bottom-left pixel has the key colour.
  std::vector<uint32_t> words(9, kOpaque | 0x00FF00);
  words[3 * 2 + 1] = kOpaque | 0x0000FF;  // its right neighbour
  words[3 * 2 + 0] = kOpaque | 0xABCDEF;
  auto image = Image32(3, 3, words);
  CBitmap32 smoothed(image.get(), true, true, false);
  EXPECT_EQ(At(smoothed, 0, 2), 0x0000FFu);  // transparent, coloured by its right neighbour
  // A pixel touching the cleared one, diagonals included, loses 0x20 of alpha: 0xFF - 0x20 = 0xDF.
  // That reaches (1,2), (0,1) and (1,1), while the right column is too far away and stays at 0xFF.
  EXPECT_EQ(At(smoothed, 1, 2), 0xDF0000FFu);
  EXPECT_EQ(At(smoothed, 0, 1) >> 24, 0xDFu);
  EXPECT_EQ(At(smoothed, 1, 1) >> 24, 0xDFu);
  EXPECT_EQ(At(smoothed, 2, 0) >> 24, 0xFFu);
  EXPECT_EQ(At(smoothed, 2, 2) >> 24, 0xFFu);

  // Smoothing leaves an alpha below 0x20 alone.
  auto faint2 = Image32(2, 2, {0x10000001u, kOpaque | 1, kOpaque | 0x0000AA, kOpaque | 2});
  // The key is the bottom-left word, 0x0000AA, so the faint pixel above it does touch a cleared
  // one. Taking 0x20 from its alpha of 0x10 would go below zero.
  CBitmap32 kept(faint2.get(), true, true, true);
  EXPECT_EQ(At(kept, 0, 0), 0x10000001u);
}

TEST(Bitmap, CopiesBoundsAlphaAndResize) {
  std::vector<uint32_t> words(16);
  // Each pixel carries its own index in the low bits, so a resized copy shows which source pixel
  // was picked.
  for (int i = 0; i < 16; ++i) words[i] = kOpaque | uint32_t(i);
  auto image = Image32(4, 4, words);
  CBitmap32 b(image.get(), false, false, true);

  CBitmap32 copy(b);
  // Halving takes every second pixel of every second row without blending: (1,0) comes from index
  // 2, (0,1) from index 8 and (1,1) from index 10.
  copy.Resize(2, 2);
  EXPECT_EQ(At(copy, 0, 0), kOpaque | 0u);
  EXPECT_EQ(At(copy, 1, 0), kOpaque | 2u);
  EXPECT_EQ(At(copy, 0, 1), kOpaque | 8u);
  EXPECT_EQ(At(copy, 1, 1), kOpaque | 10u);
  EXPECT_EQ(copy.GetBits().byteSize, 16);
  uint32_t* before = b.GetBits().pixels;
  // Resizing to the current size keeps the same pixel block, so a pointer taken before stays
  // valid.
  b.Resize(4, 4);
  EXPECT_EQ(b.GetBits().pixels, before);

  std::vector<uint32_t> one(8 * 8, 0);
  one[5 * 8 + 3] = kOpaque;
  auto sparse = Image32(8, 8, one);
  CBitmap32 s(sparse.get(), false, false, true);
  float r[4];
  s.GetOpaqueBounds(r);
  // The bounds are left, top, right, bottom, with the last two inclusive: a single pixel at (3,5)
  // gives 3, 5, 3, 5.
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(r[1], 5);
  EXPECT_EQ(r[2], 3);
  EXPECT_EQ(r[3], 5);
  // The last word has colour but zero alpha, so it does not count as opaque and the bounds stay
  // all zero.
  auto clear = Image32(2, 2, {0, 0, 0, 0x00FFFFFFu});
  CBitmap32 blank(clear.get(), false, false, true);
  blank.GetOpaqueBounds(r);
  EXPECT_EQ(r[0] + r[1] + r[2] + r[3], 0);

  // Alpha from the other bitmap's brightness, over the overlap only.
  CBitmap32 target(b);
  auto mask = Image32(1, 1, {kOpaque | 0x0000003Cu});  // brightness (0x3C + 0 + 0) / 3 = 20
  CBitmap32 m(mask.get(), false, false, true);
  // The mask is one pixel in size, so only (0,0) changes; (1,0) lies outside the overlap and keeps
  // its full alpha.
  target.SetAlphaFromBitmap(&m);
  EXPECT_EQ(At(target, 0, 0), 20u << 24);
  EXPECT_EQ(At(target, 1, 0), kOpaque | 1u);
}

// A block with its header, as a file image carries it, attached.
TEST(Bitmap, TBitmapsCopy) {
  std::vector<uint32_t> words = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u};
  TBitmapHeader h;
  std::memset(&h, 0, sizeof h);
  h.pixelOffset = kBitmapHeaderBytes;
  h.infoSize = 40;
  h.width = h.height = 2;
  h.planes = 1;
  h.bitsPerPixel = 32;
  const int size = int(kBitmapHeaderBytes) + 16;
  auto* block = static_cast<uint8_t*>(MEM_ALLOC(size_t(size)));
  std::memcpy(block, &h, sizeof h);
  std::memcpy(block + kBitmapHeaderBytes, words.data(), 16);
  auto image = std::make_unique<TBitmap>();
  image->Attach(block, size);
  EXPECT_EQ(image->GetWidth(), 2);
  EXPECT_EQ(image->GetFormat(), BITMAP_32BPP);
  int pitch = 0;
  uint8_t* row1 = nullptr;
  image->Lock(1, &row1, &pitch);
  EXPECT_EQ(pitch, 8);
  // Two pixels fill a row, so row 1 begins at the third word: the block is read top row first.
  EXPECT_EQ(std::memcmp(row1, &words[2], 8), 0);

  TBitmap copy;
  copy.CopyFrom(image.get());
  EXPECT_EQ(copy.GetHeight(), 2);
  EXPECT_EQ(copy.GetFormat(), BITMAP_32BPP);
  EXPECT_EQ(copy.BlockSize(), 52 + 16);
  CBitmap32 b(&copy, false, false, true);
  EXPECT_EQ(At(b, 1, 1), words[3]);
  // The caller owns the returned image and has to delete it.
  TBitmap* back = b.CreateTBitmap();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::memcmp(back->Lock(0, nullptr, nullptr), words.data(), 16), 0);
  delete back;

  TBitmap empty;
  const int before = empty.ChangeCount();
  empty.CopyFrom(&copy);
  empty.FreePixels();
  // CopyFrom and FreePixels each raise the change count by one.
  EXPECT_EQ(empty.ChangeCount(), before + 2);
  EXPECT_EQ(empty.Block(), nullptr);
}

// A sub-rectangle is a copy of an area wholly inside the source; anything
// reaching past an edge (or a source without pixels) gives an empty bitmap.
TEST(Bitmap, SubRectanglesCopyAreasInsideTheSource) {
  // The TBitmap is a temporary that is gone after this statement, so the bitmap must hold its own
  // pixels.
  const CBitmap32 source(Image32(3, 2, {1, 2, 3, 4, 5, 6}).get(), false, false, true);
  struct Case {
    int x, y, w, h;
    bool valid;
  };
  // Touching an edge is allowed: x 1 plus width 2 ends exactly at 3. The third case would end at
  // column 4 of 3, the fourth at row 3 of 2, and the last starts left of the image.
  const Case cases[] = {{1, 0, 2, 2, true}, {0, 1, 3, 1, true}, {2, 0, 2, 1, false},
                        {0, 1, 1, 2, false}, {-1, 0, 1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    const CBitmap32 part(source, c.x, c.y, c.w, c.h);
    ASSERT_EQ(part.IsValid(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(part.GetWidth(), c.w);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) EXPECT_EQ(At(part, x, y), At(source, c.x + x, c.y + y));
  }
  EXPECT_FALSE(CBitmap32(CBitmap32(), 0, 0, 0, 0).IsValid());
}

// A loader hands out copies of its one image with the bytes as given; a
// loader with no image leaves the strip empty with a console line.
std::string g_printed;
TEST(Bitmap, LoaderImagesAndAStripWithoutOne) {
  const std::vector<uint32_t> words = {0x11223344u, 0x55667788u};
  std::unique_ptr<IBitmapLoader> loader(BitmapLoader_Create(reinterpret_cast<const uint8_t*>(words.data()), 2, 1));
  EXPECT_EQ(loader->GetImageCount(), 1);
  // With one image, 0 is the only valid index; the next one gives null.
  EXPECT_EQ(loader->CreateBitmap(1), nullptr);
  std::unique_ptr<IBitmap> image(loader->CreateBitmap(0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 2);
  EXPECT_EQ(image->GetHeight(), 1);
  EXPECT_EQ(std::memcmp(image->Lock(0, nullptr, nullptr), words.data(), 8), 0);

  std::unique_ptr<IBitmapLoader> none(BitmapLoader_Create(nullptr, 2, 1));
  CSprite sprite;
  g_printed.clear();
  // The lambda captures nothing, which is why the text is collected in a namespace-scope string.
  Console_SetCaptureHook([](const char* text) { g_printed += text; });
  sprite.LoadStrip(none.get(), false, false, 2, true);
  // The hook is removed before the checks, so later console output is not collected.
  Console_SetCaptureHook(nullptr);
  EXPECT_NE(g_printed.find("CSprite::LoadStrip :: Unable to load sprite data\n"), std::string::npos) << g_printed;
  EXPECT_EQ(sprite.bitmaps, nullptr);
  EXPECT_EQ(sprite.frameCount, 0);
}

}  // namespace
