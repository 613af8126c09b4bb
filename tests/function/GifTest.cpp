// The GIF writer's pieces without a device: the fixed palette and the colour
// quantiser.
#include <gtest/gtest.h>

#include <vector>

#include "runner/function/Gif.h"
#include "tests/code/ValueFixtures.h"

namespace {

// Checks the two halves of GIF colour handling apart from any file output. The fixed palette is
// tested as a pair of inverse functions, from entry to colour and back. The quantiser has to be
// built over a pixel buffer and Run before Map turns a colour into an entry and Colour turns that
// entry back into a colour. The buffer is passed by pointer, so each test keeps its vector alive
// as long as the quantiser.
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

class Quantiser : public vt::ReportFixture {};

TEST_F(Quantiser, LearnsTheFewColoursOfAFrame) {
    // Four colours in blocks over a 100 x 100 frame: red in bits 0-7.
    const uint32_t colours[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFF2040E0u, 0xFF30C020u};
    std::vector<uint32_t> pixels(100 * 100);
    // Runs of seven pixels cycle through the four colours, so the first gets 2503 of the 10000
    // pixels and the others 2499 each.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = colours[(i / 7) % 4];
    GifQuantiser quantiser(pixels.data(), int32_t(pixels.size()));
    quantiser.Run();
    EXPECT_TRUE(vt::g_reports.empty());
    for (uint32_t c : colours) {
        const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
        // Map takes blue first, whereas Colour writes red first; swapping either order would
        // compare the wrong channels.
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
    // The frame is 400 pixels of pure red: 0xFF in the low byte.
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
