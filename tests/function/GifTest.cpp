// The GIF writer's pieces without a device: the fixed palette, the LZW image
// data read back by the GIF decoding library, and the colour quantiser.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <vector>

#include "runner/function/Gif.h"
#include "tests/code/ValueFixtures.h"

namespace {

struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

int Read(GifFileType* gif, GifByteType* out, int length) {
    Reader* r = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min(size_t(length), r->bytes->size() - r->at);
    memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
    return int(n);
}

// A one-frame GIF around the compressed indices, decoded again by giflib;
// gives the frame's raster (empty when decoding fails).
std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& indices, int width, int height) {
    std::vector<uint8_t> file = {'G', 'I', 'F', '8', '9', 'a'};
    auto u16 = [&](int v) {
        file.push_back(uint8_t(v & 0xFF));
        file.push_back(uint8_t(v >> 8));
    };
    u16(width);
    u16(height);
    file.push_back(0xF7);
    file.push_back(0);
    file.push_back(0);
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        Gif_FixedColour(i, rgb);
        file.insert(file.end(), rgb, rgb + 3);
    }
    file.push_back(0x2C);
    u16(0);
    u16(0);
    u16(width);
    u16(height);
    file.push_back(0);
    Gif_CompressImage(indices.data(), indices.size(), &file);
    file.push_back(0x3B);

    Reader reader{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, Read, &error);
    if (gif == nullptr) return {};
    std::vector<uint8_t> raster;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage& image = gif->SavedImages[0];
        raster.assign(image.RasterBits, image.RasterBits + size_t(width) * size_t(height));
    }
    DGifCloseFile(gif, &error);
    return raster;
}

TEST(GifPalette, FixedPaletteLevelsAndIndices) {
    uint8_t rgb[3];
    Gif_FixedColour(0, rgb);
    EXPECT_EQ(rgb[0], 15);
    EXPECT_EQ(rgb[2], 31);
    Gif_FixedColour(255, rgb);
    EXPECT_EQ(rgb[0], 239);
    EXPECT_EQ(rgb[1], 239);
    EXPECT_EQ(rgb[2], 223);
    EXPECT_EQ(Gif_FixedIndex(255, 0, 0), 224);
    EXPECT_EQ(Gif_FixedIndex(255, 255, 255), 255);
    EXPECT_EQ(Gif_FixedIndex(0, 0, 0), 0);
    // Every palette colour maps back to its own entry.
    for (int i = 0; i < 256; ++i) {
        Gif_FixedColour(i, rgb);
        EXPECT_EQ(Gif_FixedIndex(rgb[0], rgb[1], rgb[2]), i);
    }
}

TEST(GifImageData, CompressedIndicesDecodeToTheSameRaster) {
    std::mt19937 random(7);
    const struct {
        int width, height;
        int distinct;  // 0: a repeating ramp
    } cases[] = {
        {1, 1, 1},      // a single pixel
        {300, 1, 1},    // one long run
        {64, 64, 0},    // many repeats: long strings
        {200, 200, 256},  // noise: the code width reaches 12 bits and the table is cleared
        {255, 3, 2},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> indices(size_t(c.width) * size_t(c.height));
        for (size_t i = 0; i < indices.size(); ++i) {
            indices[i] = c.distinct == 0 ? uint8_t(i % 37) : uint8_t(random() % unsigned(c.distinct));
        }
        EXPECT_EQ(RoundTrip(indices, c.width, c.height), indices) << c.width << "x" << c.height;
    }
}

class Quantiser : public vt::ReportFixture {};

TEST_F(Quantiser, LearnsTheFewColoursOfAFrame) {
    // Four colours in blocks over a 100 x 100 frame: red in bits 0-7.
    const uint32_t colours[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFF2040E0u, 0xFF30C020u};
    std::vector<uint32_t> pixels(100 * 100);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = colours[(i / 7) % 4];
    GifQuantiser quantiser(pixels.data(), int32_t(pixels.size()));
    quantiser.Run();
    EXPECT_TRUE(vt::g_reports.empty());
    for (uint32_t c : colours) {
        const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
        const int entry = quantiser.Map(b, g, r);
        ASSERT_GE(entry, 0);
        ASSERT_LT(entry, 256);
        uint8_t rgb[3];
        quantiser.Colour(entry, rgb);
        EXPECT_NEAR(rgb[0], r, 6) << std::hex << c;
        EXPECT_NEAR(rgb[1], g, 6) << std::hex << c;
        EXPECT_NEAR(rgb[2], b, 6) << std::hex << c;
    }
}

TEST_F(Quantiser, SmallFramesAreReportedAndStillMapped) {
    std::vector<uint32_t> pixels(20 * 20, 0xFF0000FFu);
    GifQuantiser quantiser(pixels.data(), int32_t(pixels.size()));
    quantiser.Run();
    ASSERT_EQ(vt::g_reports.size(), 1u);
    EXPECT_EQ(vt::g_reports[0], "Gif too small");
    uint8_t rgb[3];
    quantiser.Colour(quantiser.Map(0, 0, 255), rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
}

}  // namespace
