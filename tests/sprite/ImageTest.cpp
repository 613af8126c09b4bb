// The PNG, GIF, JPEG and DDS decoders on fixtures made with the libraries,
// and on truncated and crafted files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <zlib.h>

#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/sprite/Image.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/sprite/ImageFixtures.h"

namespace {

using namespace imgtest;

// Builds the word from single bytes, red lowest, so the result does not depend on the host's byte
// order. The casts come before the shifts because an alpha of 128 or more shifted by 24 would not
// fit a signed int. Bytes 1, 2, 3, 4 give 0x04030201.
uint32_t Word(const uint8_t* px, int i) {
  return uint32_t(px[4 * i]) | uint32_t(px[4 * i + 1]) << 8 | uint32_t(px[4 * i + 2]) << 16 |
         uint32_t(px[4 * i + 3]) << 24;
}
// Packs in the same order as Word, so the two compare directly. Nothing is masked: an argument
// above 255 would spill into the next channel.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// The shared reader decodes one image at a time; every test releases it.
class PngTest : public ::testing::Test {
 protected:
  // Runs after a failed expectation too, so neither a held image nor a changed global scale
  // reaches the next test.
  void TearDown() override {
    PNG_ReleaseReader();
    Image_SetTextureGlobalScale(1);
  }
  // Copies the pixels out before the release, because they belong to the shared reader. A failed
  // decode gives an empty vector, with the sizes left as the decoder set them.
  std::vector<uint32_t> Decode(const Bytes& file, int* w, int* h, bool scale = false) {
    std::vector<uint32_t> out;
    uint8_t* px = PNG_DecodeToRGBA(file.data(), file.size(), w, h, scale);
    // The null check also guards the loop bound: a refused file reports -1 by -1, whose product is
    // 1, so the loop would otherwise read one pixel through null.
    if (px)
      for (int i = 0; i < *w * *h; ++i) out.push_back(Word(px, i));
    PNG_ReleaseReader();
    return out;
  }
};

TEST_F(PngTest, EveryColourTypeDecodesToStraightRgba) {
  int w = 0, h = 0;
  // The third pixel has alpha 0 yet must keep its blue of 255: colours are not multiplied by
  // alpha.
  const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4};
  EXPECT_EQ(Decode(MakeRgbaPng(2, 2, rgba), &w, &h),
            (std::vector<uint32_t>{Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 128), Rgba(0, 0, 255, 0), Rgba(1, 2, 3, 4)}));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);

  PngSpec grey;
  grey.width = 2;
  grey.colourType = PNG_COLOR_TYPE_GRAY;
  grey.rows = {{10, 200}};
  EXPECT_EQ(Decode(MakePng(grey), &w, &h), (std::vector<uint32_t>{Rgba(10, 10, 10, 255), Rgba(200, 200, 200, 255)}));

  PngSpec greyAlpha;
  greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
  greyAlpha.rows = {{7, 9}};
  EXPECT_EQ(Decode(MakePng(greyAlpha), &w, &h), (std::vector<uint32_t>{Rgba(7, 7, 7, 9)}));

  PngSpec palette;
  palette.width = 3;
  palette.colourType = PNG_COLOR_TYPE_PALETTE;
  palette.palette = {{255, 0, 0}, {0, 0, 255}, {9, 9, 9}};
  palette.trans = {255, 0};  // entry 1 transparent, entry 2 beyond the chunk stays opaque
  palette.rows = {{0, 1, 2}};
  EXPECT_EQ(Decode(MakePng(palette), &w, &h),
            (std::vector<uint32_t>{Rgba(255, 0, 0, 255), Rgba(0, 0, 255, 0), Rgba(9, 9, 9, 255)}));

  PngSpec deep;
  deep.colourType = PNG_COLOR_TYPE_RGB;
  deep.bitDepth = 16;
  // PNG stores 16-bit samples high byte first, and the expected result has the high byte of each:
  // 0x1234 gives 0x12 and 0xABCD gives 0xAB.
  deep.rows = {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF}};
  EXPECT_EQ(Decode(MakePng(deep), &w, &h), (std::vector<uint32_t>{Rgba(0x12, 0xAB, 0xFF, 255)}));

  // An RGB image with a transparency colour still gives four bytes a pixel.
  PngSpec keyed;
  keyed.width = 2;
  keyed.colourType = PNG_COLOR_TYPE_RGB;
  keyed.rows = {{1, 2, 3, 4, 5, 6}};
  // The key equals the second pixel exactly, so that one gets alpha 0 and keeps its colour, while
  // the first becomes opaque.
  keyed.transColour = true;
  keyed.transValue.red = 4;
  keyed.transValue.green = 5;
  keyed.transValue.blue = 6;
  EXPECT_EQ(Decode(MakePng(keyed), &w, &h), (std::vector<uint32_t>{Rgba(1, 2, 3, 255), Rgba(4, 5, 6, 0)}));
}

TEST_F(PngTest, SharedReaderKeepsItsImageUntilReleased) {
  int w = 0, h = 0;
  const Bytes first = MakeRgbaPng(1, 1, {1, 2, 3, 4});
  const Bytes second = MakeRgbaPng(2, 1, {9, 9, 9, 9, 9, 9, 9, 9});
  uint8_t* a = PNG_DecodeToRGBA(first.data(), first.size(), &w, &h, false);
  // The reader still holds the first image, so this call returns the same pointer and the width
  // stays 1, although the file passed in is 2 wide.
  uint8_t* b = PNG_DecodeToRGBA(second.data(), second.size(), &w, &h, false);
  EXPECT_EQ(a, b);
  EXPECT_EQ(w, 1);
  PNG_ReleaseReader();
  PNG_ReleaseReader();  // nothing left: does nothing
  b = PNG_DecodeToRGBA(second.data(), second.size(), &w, &h, false);
  EXPECT_EQ(w, 2);
  // Asking for a size works while the reader is holding a decoded image.
  EXPECT_TRUE(PNG_GetSize(second.data(), second.size(), &w, &h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
}

TEST_F(PngTest, GlobalScaleHalvesWhileBothSidesAllow) {
  // A scale of 4 means two halvings: 64 x 32 becomes 32 x 16, then 16 x 8. The 3 x 1 image further
  // down keeps its size, as a height of 1 cannot be halved.
  Image_SetTextureGlobalScale(4);
  int w = 0, h = 0;
  Bytes big(64 * 32 * 4);
  // All pixels are alike, so averaging leaves the colour unchanged and the first pixel can be
  // compared exactly.
  for (size_t i = 0; i < big.size(); i += 4) big[i] = 200, big[i + 3] = 255;
  const std::vector<uint32_t> px = Decode(MakeRgbaPng(64, 32, big), &w, &h, true);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(px[0], Rgba(200, 0, 0, 255));
  Decode(MakeRgbaPng(3, 1, Bytes(12, 7)), &w, &h, true);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 1);
  // A 2 x 2 block average, floored per channel.
  uint8_t block[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 255};
  // Source and destination are the same buffer, so this also covers shrinking in place. The colour
  // channels sum to 0 + 1 + 2 + 4 = 7, which gives 1; alpha sums to 258, which gives 64.
  Pixels_Downscale(1, 1, block, 2, 2, block);
  EXPECT_EQ(Word(block, 0), Rgba(1, 1, 1, 64));
}

TEST_F(PngTest, BrokenFilesAreRefusedWithMinusOneSizes) {
  ConsoleCapture console;
  int w = 0, h = 0;
  Bytes notPng = MakeRgbaPng(1, 1, {1, 2, 3, 4});
  notPng[1] = 'X';
  EXPECT_EQ(PNG_DecodeToRGBA(notPng.data(), notPng.size(), &w, &h, false), nullptr);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
  EXPECT_NE(console.text.find("Not a PNG\nReadPNG :: a PNG error occured\n"), std::string::npos);

  // Truncated at every length: never a success, never a read past the block.
  const Bytes good = MakeRgbaPng(4, 4, Bytes(64, 0x55));
  // The cut copy holds exactly n bytes, so a read beyond them leaves the vector's contents instead
  // of finding the rest of the good file. The release inside the loop keeps one round from
  // affecting the next.
  for (size_t n = 0; n < good.size(); n += 3) {
    Bytes cut(good.begin(), good.begin() + n);
    EXPECT_EQ(PNG_DecodeToRGBA(cut.data(), cut.size(), &w, &h, false), nullptr) << n;
    PNG_ReleaseReader();
  }
  // A huge size in the header (the checksum fixed up so the library takes it).
  Bytes huge = good;
  // Width and height sit at offsets 16 and 20, high byte first, hence the swap before PutU32
  // copies the host's bytes. At four bytes a pixel this size would need 40,000,000,000 bytes, more
  // than 32 bits can count.
  PutU32(huge, 16, __builtin_bswap32(100000));
  PutU32(huge, 20, __builtin_bswap32(100000));
  // The checksum covers the chunk's 4 type bytes and 13 data bytes, 17 from offset 12, and is
  // stored right behind them at 29.
  const uint32_t crc = uint32_t(crc32(0, huge.data() + 12, 17));
  PutU32(huge, 29, __builtin_bswap32(crc));
  EXPECT_FALSE(PNG_GetSize(huge.data(), huge.size(), &w, &h));
  EXPECT_EQ(PNG_DecodeToRGBA(huge.data(), huge.size(), &w, &h, false), nullptr);
  EXPECT_EQ(w, -1);
}

// The pixels belong to the caller here, with no shared reader, and GIF_FreePixels is also called
// with null when the decode fails.
std::vector<uint32_t> GifPixels(const Bytes& file, int* w, int* h, bool bleed) {
  std::vector<uint32_t> out;
  uint8_t* px = ReadGIF(file.data(), file.size(), w, h, bleed);
  if (px)
    for (int i = 0; i < *w * *h; ++i) out.push_back(Word(px, i));
  GIF_FreePixels(px);
  return out;
}

TEST(Gif, FirstFrameWithItsTransparentIndex) {
  GifSpec spec;
  spec.width = 3;
  spec.colours = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  spec.indices = {0, 2, 1};
  // The lowest bit of the first byte switches transparency on, the next two are the delay and the
  // last is the index. With bleeding, the middle pixel lies between red and blue, so its red and
  // blue are each 255 / 2 = 127 and its alpha stays 0.
  spec.graphicControl = {1, 0, 0, 2};  // index 2 transparent
  int w = 0, h = 0;
  EXPECT_EQ(GifPixels(MakeGif(spec), &w, &h, false),
            (std::vector<uint32_t>{Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 0), Rgba(0, 0, 255, 255)}));
  // Bleeding: the transparent pixel averages its opaque neighbours.
  EXPECT_EQ(GifPixels(MakeGif(spec), &w, &h, true)[1], Rgba(127, 0, 127, 0));
  // The transparency bit clear: nothing is transparent.
  spec.graphicControl = {0, 0, 0, 2};
  EXPECT_EQ(GifPixels(MakeGif(spec), &w, &h, false)[1], Rgba(0, 255, 0, 255));
  EXPECT_TRUE(GIF_GetSize(MakeGif(spec).data(), MakeGif(spec).size(), &w, &h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 1);
  // A local colour map serves when the screen has none.
  spec.localMap = true;
  EXPECT_EQ(GifPixels(MakeGif(spec), &w, &h, false)[0], Rgba(255, 0, 0, 255));
}

TEST(Gif, SmallFramesBrokenAndHugeFilesStayInsideTheirBuffers) {
  // A 1 x 1 frame at (1, 1) of a 2 x 2 screen: the rest stays clear.
  GifSpec small;
  small.width = small.height = 2;
  small.left = small.top = 1;
  small.frameWidth = small.frameHeight = 1;
  small.colours = {{10, 20, 30}, {0, 0, 0}};
  small.indices = {0};
  int w = 0, h = 0;
  // The frame's single pixel lands at row 1, column 1, which is word 3 of the 2 x 2 screen.
  EXPECT_EQ(GifPixels(MakeGif(small), &w, &h, false),
            (std::vector<uint32_t>{0, 0, 0, Rgba(10, 20, 30, 255)}));

  ConsoleCapture console;
  GifSpec spec;
  spec.width = spec.height = 4;
  spec.colours = {{1, 1, 1}, {2, 2, 2}};
  spec.indices = Bytes(16, 1);
  const Bytes good = MakeGif(spec);
  // No result is asserted for a single cut, since a late one may still yield pixels; the loop
  // checks that decoding and freeing get through, and the console line must have appeared by its
  // end.
  for (size_t n = 0; n + 1 < good.size(); ++n) {
    Bytes cut(good.begin(), good.begin() + n);
    uint8_t* px = ReadGIF(cut.data(), cut.size(), &w, &h, true);
    GIF_FreePixels(px);
  }
  EXPECT_TRUE(console.Has("ReadGIF :: a GIF error occured\n"));
  Bytes huge = good;
  // The screen size follows the 6-byte signature as two 16-bit values. At four bytes a pixel it
  // would need about 17 GB.
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a 65535 x 65535 screen
  EXPECT_EQ(ReadGIF(huge.data(), huge.size(), &w, &h, false), nullptr);
  EXPECT_EQ(ReadGIF(nullptr, 0, &w, &h, false), nullptr);
}

TEST(Gif, BleedingReachesOnlyTheRingAroundTheFrame) {
  // A 2 x 1 frame, one opaque pixel and one transparent, at (1, 1) of a 4 x 4
  // screen: the transparent frame pixel and the screen pixels around the
  // opaque one take its colour (still transparent); the rest stays clear.
  GifSpec spec;
  spec.width = spec.height = 4;
  spec.left = spec.top = 1;
  spec.frameWidth = 2;
  spec.frameHeight = 1;
  spec.colours = {{90, 60, 30}, {0, 0, 0}};
  spec.indices = {0, 1};
  spec.graphicControl = {1, 0, 0, 1};
  int w = 0, h = 0;
  const std::vector<uint32_t> px = GifPixels(MakeGif(spec), &w, &h, true);
  const uint32_t ring = Rgba(90, 60, 30, 0);
  const uint32_t opaque = Rgba(90, 60, 30, 255);
  // Column 3 stays 0 even though it borders the frame: its nearest frame pixel, at (2, 1), is
  // transparent, and colour taken by bleeding is not passed on. The other ring pixels touch one
  // opaque pixel, so their average is its exact colour.
  EXPECT_EQ(px, (std::vector<uint32_t>{ring, ring, ring, 0,       //
                                       ring, opaque, ring, 0,     //
                                       ring, ring, ring, 0,       //
                                       0, 0, 0, 0}));
  // The same frame on a large screen (a file of a few dozen bytes): the walk
  // covers the frame's ring only, so its cost does not grow with the screen
  // (a 13,187 x 8,454 screen used to take seconds).
  spec.width = 4096;
  spec.height = 2048;
  const Bytes file = MakeGif(spec);
  uint8_t* big = ReadGIF(file.data(), file.size(), &w, &h, true);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(Word(big, 0), ring);
  // The offsets are row * width + column, so 4096 + 1 is the opaque pixel at (1, 1) and 4096 + 3
  // is the untouched one at (3, 1).
  EXPECT_EQ(Word(big, 4096 + 1), opaque);
  EXPECT_EQ(Word(big, 4096 + 3), 0u);
  EXPECT_EQ(Word(big, 4096 * 2048 - 1), 0u);
  GIF_FreePixels(big);
}

TEST(Jpeg, GreyAndColourImagesDecode) {
  int w = 0, h = 0;
  const Bytes grey = MakeJpeg(8, 8, 1, Bytes(64, 90));
  uint8_t* px = JPEG_DecodeToRGBA(grey.data(), grey.size(), &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  // Exact equality works because the image is one flat 8 x 8 block at quality 100. The colour
  // image below needs a tolerance of 3, as converting to the JPEG colour space and back rounds.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(Word(px, i), Rgba(90, 90, 90, 255));
  JPEG_FreePixels(px);

  Bytes rgb(16 * 8 * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 250, rgb[i + 1] = 10, rgb[i + 2] = 10;
  const Bytes colour = MakeJpeg(16, 8, 3, rgb);
  EXPECT_TRUE(JPEG_GetSize(colour.data(), colour.size(), &w, &h));
  EXPECT_EQ(w, 16);
  px = JPEG_DecodeToRGBA(colour.data(), colour.size(), &w, &h);
  ASSERT_NE(px, nullptr);
  // Pixel 37 of a 16-wide image is row 2, column 5.
  const uint32_t p = Word(px, 37);
  EXPECT_NEAR(int(p & 0xFF), 250, 3);
  EXPECT_NEAR(int((p >> 8) & 0xFF), 10, 3);
  EXPECT_EQ(p >> 24, 255u);
  JPEG_FreePixels(px);
}

TEST(Jpeg, TruncatedAndCraftedFilesEndCleanly) {
  // Swallows the error reports that the broken files cause; the last line of the test removes this
  // handler again.
  Error_SetReportHandler([](const char*) {});
  int w = 0, h = 0;
  const Bytes good = MakeJpeg(16, 16, 3, Bytes(16 * 16 * 3, 77));
  for (size_t n = 0; n < good.size(); n += 7) {
    Bytes cut(good.begin(), good.begin() + n);
    uint8_t* px = JPEG_DecodeToRGBA(cut.data(), cut.size(), &w, &h);
    JPEG_FreePixels(px);  // a truncated scan ends early with the rows it has
  }
  Bytes garbage(100, 0xAB);
  EXPECT_EQ(JPEG_DecodeToRGBA(garbage.data(), garbage.size(), &w, &h), nullptr);
  EXPECT_EQ(w, -1);
  EXPECT_FALSE(JPEG_GetSize(garbage.data(), garbage.size(), &w, &h));
  // A start-of-frame claiming 65000 x 65000.
  Bytes huge = good;
  // The bound i + 8 keeps the furthest byte patched below inside the file.
  for (size_t i = 0; i + 8 < huge.size(); ++i) {
    // After the marker come two length bytes and one for the precision, so the height is at i + 5
    // and the width at i + 7, high byte first: 0xFDE8 is 65000.
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xFD;
      huge[i + 6] = huge[i + 8] = 0xE8;
      break;
    }
  }
  EXPECT_EQ(JPEG_DecodeToRGBA(huge.data(), huge.size(), &w, &h), nullptr);
  Error_SetReportHandler(nullptr);
}

TEST(Dds, HeadersAreCheckedBeforeThePayloadIsHandedOn) {
  // The -7 is a marker no decoder result is expected to equal, so a format left unwritten can be
  // recognised.
  int w = 0, h = 0, mips = 0, format = -7;
  uint32_t r1 = 0, r2 = 0;
  // DXT5 takes 16 bytes for a 4 x 4 block: 8 x 4 is two blocks, 32 bytes, and the 4 x 2 mip still
  // takes a whole block, 16.
  Bytes dxt5 = MakeDds(8, 4, 2, "DXT5", 0, 32 + 16);
  ASSERT_TRUE(DDS_ParseHeader(dxt5.data(), dxt5.size(), &w, &h, &mips, &format));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(mips, 2);
  EXPECT_EQ(format, kDdsFormatDXT5);
  size_t n = 0;
  uint8_t* payload = DDS_CopyPayload(dxt5.data(), dxt5.size(), &n);
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(n, 48u);
  // MakeDds numbers the payload bytes from 0, so a 5 at position 5 shows that the copy starts
  // right after the header.
  EXPECT_EQ(payload[5], 5);
  DDS_FreePayload(payload);

  Bytes bc7 = MakeDds(4, 4, 1, "DX10", 98, 16);
  ASSERT_TRUE(DDS_ParseHeader(bc7.data(), bc7.size(), &w, &h, &mips, &format));
  EXPECT_EQ(format, kDdsFormatBC7);
  payload = DDS_CopyPayload(bc7.data(), bc7.size(), &n);
  EXPECT_EQ(n, 16u);
  DDS_FreePayload(payload);
  // Set back because the BC7 file wrote it. The next header is accepted, yet its format code
  // leaves the output untouched, so a caller has to look at the format as well as the return
  // value.
  format = -7;
  Bytes other = MakeDds(4, 4, 1, "DX10", 28, 64);
  EXPECT_TRUE(DDS_ParseHeader(other.data(), other.size(), &w, &h, &mips, &format));
  EXPECT_EQ(format, -7);

  Bytes custom = MakeDds(4, 4, 1, "\xFF\xFF\xFF\xFF", 0, 8);
  PutU32(custom, 32, 11);
  PutU32(custom, 36, 22);
  EXPECT_TRUE(DDS_ParseHeader(custom.data(), custom.size(), &w, &h, &mips, &format, &r1, &r2));
  EXPECT_EQ(format, kDdsFormatCustom);
  EXPECT_EQ(r1, 11u);
  EXPECT_EQ(r2, 22u);

  struct Bad {
    const char* why;
    Bytes file;
  };
  Bytes wrongHeader = dxt5;
  PutU32(wrongHeader, 4, 123);
  PutU32(wrongHeader, 76, 0);
  Bytes wrongPixelFormat = dxt5;
  PutU32(wrongPixelFormat, 80, 0x40);
  // The sizes are chosen to sit near a limit. A 4 x 4 image has three levels (4, 2, 1), so four
  // are too many; 8 x 8 needs 64 bytes, so 63 is one short; its four-level chain needs 64 + 16 +
  // 16 + 16 = 112, and 96 are given.
  const Bad bad[] = {
      {"header size", wrongHeader},
      {"pixel format flags", wrongPixelFormat},
      {"unknown code", MakeDds(4, 4, 1, "DXT1", 0, 64)},
      {"too many mips", MakeDds(4, 4, 4, "DXT5", 0, 1024)},
      {"huge", MakeDds(0x100000, 0x100000, 1, "DXT5", 0, 64)},
      {"zero width", MakeDds(0, 4, 1, "DXT5", 0, 64)},
      {"short payload", MakeDds(8, 8, 1, "DXT5", 0, 63)},
      {"short mip chain", MakeDds(8, 8, 4, "DXT5", 0, 64 + 16 + 16)},
      {"short extended header", Bytes(dxt5.begin(), dxt5.begin() + 130)},
      {"truncated", Bytes(dxt5.begin(), dxt5.begin() + 100)},
  };
  for (const Bad& b : bad) {
    Bytes file = b.file;
    // The 130 bytes were cut from a DXT5 file, for which the 128-byte header is complete. Changing
    // the code to DX10 asks for 148 bytes, so the extended part is now cut off.
    if (std::string(b.why) == "short extended header") std::memcpy(file.data() + 84, "DX10", 4);
    EXPECT_FALSE(DDS_ParseHeader(file.data(), file.size(), &w, &h, &mips, &format)) << b.why;
  }
  // The vector is whole; the length passed in is what makes the copy refuse.
  EXPECT_EQ(DDS_CopyPayload(dxt5.data(), 100), nullptr);
}

TEST(ImageAsync, DecodesRunOnWorkersAndHandOverTheirPixels) {
  JobManager jobs;
  jobs.Start(4);
  struct Result {
    std::atomic<int> done{0};
    int width = 0, height = 0;
    uint32_t first = 0;
  };
  // The callback owns the pixels and frees them with Memory_Free; on a failed decode they are null
  // and the width is -1.
  auto record = [](uint8_t* px, int w, int h, void* user) {
    auto* r = static_cast<Result*>(user);
    r->width = w;
    r->height = h;
    r->first = px ? Word(px, 0) : 0;
    Memory_Free(px);
    // Must stay last: the test thread reads the plain fields once it has seen the count, and the
    // atomic increment is what makes them visible to it.
    r->done.fetch_add(1);
  };
  const Bytes png = MakeRgbaPng(2, 2, Bytes(16, 33));
  GifSpec gs;
  gs.colours = {{5, 6, 7}, {0, 0, 0}};
  gs.indices = {0};
  const Bytes gif = MakeGif(gs);
  const Bytes bad(20, 1);
  Result a, b, c, d;
  ASSERT_TRUE(PNG_DecodeAsync(&jobs, png.data(), png.size(), record, &a, -1, false));
  ASSERT_TRUE(GIF_DecodeAsync(&jobs, gif.data(), gif.size(), record, &b, -1, false));
  ASSERT_TRUE(PNG_DecodeAsync(&jobs, bad.data(), bad.size(), record, &c, -1, false));
  ASSERT_TRUE(JPEG_DecodeAsync(
      &jobs, png.data(), png.size(),
      [](uint8_t* px, int w, int, void* user, bool option) {
        auto* r = static_cast<Result*>(user);
        r->width = w;
        r->first = option;
        Memory_Free(px);
        r->done.fetch_add(1);
      },
      &d, -1, true));
  // Null data or a null callback is refused at once with false, so these two calls add nothing to
  // the count of four awaited below.
  EXPECT_FALSE(PNG_DecodeAsync(&jobs, nullptr, 4, record, &a, -1, false));
  EXPECT_FALSE(GIF_DecodeAsync(&jobs, gif.data(), gif.size(), nullptr, &a, -1, false));
  // Waits at most 500 * 10 ms, about five seconds, so a lost callback ends in failed expectations
  // instead of a hang.
  for (int i = 0; i < 500 && a.done + b.done + c.done + d.done < 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(a.width, 2);
  EXPECT_EQ(a.first, Rgba(33, 33, 33, 33));
  EXPECT_EQ(b.first, Rgba(5, 6, 7, 255));
  EXPECT_EQ(c.width, -1);
  EXPECT_EQ(d.width, -1);  // a PNG handed to the JPEG decoder
  EXPECT_EQ(d.first, 1u);
}

}  // namespace
