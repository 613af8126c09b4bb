// The start-up splash: "splash.png" drawn letterboxed over black.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/gfx/Graphics.h"
#include "runner/os/Device.h"
#include "runner/run/OsInfo.h"
#include "runner/run/Splash.h"
#include "runner/sprite/Image.h"
#include "tests/io/FileTestArea.h"

namespace {

TEST(SplashMargins, TheImageKeepsItsAspectCentredInTheBackBuffer) {
    struct Case {
        float W, H, w, h, sides, top;
    } cases[] = {
        {1600, 900, 800, 600, 0.125f, 0},  // 4:3 in 16:9: an eighth of the width each side
        {800, 600, 1600, 900, 0, 0.125f},  // 16:9 in 4:3
        {640, 480, 320, 240, 0, 0},        // equal aspects
        {640, 0, 320, 240, 0, 0},          // no height
        {640, 480, 320, 0, 0, 0},
    };
    for (const Case& c : cases) {
        float sides = -1, top = -1;
        Splash_Margins(c.W, c.H, c.w, c.h, &sides, &top);
        EXPECT_FLOAT_EQ(sides, c.sides) << c.W << "x" << c.H << " " << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(top, c.top) << c.W << "x" << c.H << " " << c.w << "x" << c.h;
    }
}

// os_get_info's adapter description is the name the driver gives the device's
// adapter (this file's program runs on a real driver), and empty without a
// device.
TEST(OsInfoAdapter, TheDescriptionIsTheDriversNameForTheAdapter) {
    auto description = [] {
        TempValue result;
        OsInfo_Get(&result.v);
        const int32_t map = Value_RefIndex(&result.v);
        TempValue key;
        Value_InitString(&key.v, "video_adapter_description");
        DsMapEntry* e = DsMap_GetById(map)->Find(&key.v);
        std::string text = e != nullptr && Value_Kind(&e->value) == VALUE_STRING ? RefString_GetText(e->value.str) : "?";
        DsMap_DestroyById(map);
        return text;
    };
    EXPECT_EQ(description(), "");
    ASSERT_TRUE(GR_D3D_Init(nullptr, 16, 16, 0));
    const std::string name = GR_D3D_Device()->AdapterDescription();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(description(), name);
    GR_Shutdown();
}

class Splash : public FileTestArea {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 36;

    void SetUp() override {
        FileTestArea::SetUp();
        g_SplashFrameDelayMs = 0;
        ASSERT_TRUE(GR_D3D_Init(nullptr, kWidth, kHeight, 0));
    }
    void TearDown() override {
        Splash_Draw(-1);
        GR_Shutdown();
        g_SplashFrameDelayMs = 500;
        FileTestArea::TearDown();
    }

    // The splash image: a 4:3 block of one colour, written into the game folder.
    void WriteSplash(uint32_t rgba) {
        std::vector<uint32_t> pixels(8 * 6, rgba);
        ASSERT_TRUE(write_png_file("splash_tmp.png", reinterpret_cast<const uint8_t*>(pixels.data()), 8, 6));
        std::filesystem::rename(save + "/splash_tmp.png", bundle + "/splash.png");
    }

    uint32_t Pixel(const uint8_t* bytes, int x, int y) {
        const uint8_t* p = bytes + 4 * (size_t(y) * kWidth + size_t(x));
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
};

TEST_F(Splash, A43ImageInA169WindowIsDrawnCentredWithEqualSideMargins) {
    WriteSplash(0xFF0000FFu);  // opaque red
    GR_BeginFrame();
    GR_Clear(0xFF000000u, 1.0f, 0, kClearColour | kClearDepth);
    Splash_Draw(0);
    VertexBuilder_Flush();
    uint8_t* bytes = GR_Screen_ReadPixels(0, 0, kWidth, kHeight);
    ASSERT_NE(bytes, nullptr);
    // Margins of 64 / 8 = 8 pixels on each side; the image spans the height.
    for (int y : {0, kHeight / 2, kHeight - 1}) {
        EXPECT_EQ(Pixel(bytes, 7, y), 0xFF000000u) << y;
        EXPECT_EQ(Pixel(bytes, 8, y), 0xFF0000FFu) << y;
        EXPECT_EQ(Pixel(bytes, 55, y), 0xFF0000FFu) << y;
        EXPECT_EQ(Pixel(bytes, 56, y), 0xFF000000u) << y;
    }
    delete[] bytes;
}

// The splash is filtered linearly while it shows, whatever the game's
// setting, which it gives back: where its red and blue halves meet, the
// scaled image blends them.
TEST_F(Splash, TheSplashIsFilteredLinearlyAndTheSettingComesBack) {
    std::vector<uint32_t> pixels(8 * 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) pixels[size_t(y) * 8 + size_t(x)] = x < 4 ? 0xFF0000FFu : 0xFFFF0000u;
    }
    ASSERT_TRUE(write_png_file("splash_tmp.png", reinterpret_cast<const uint8_t*>(pixels.data()), 8, 6));
    std::filesystem::rename(save + "/splash_tmp.png", bundle + "/splash.png");
    GR_SetInterpolation(false);
    Splash_Show(nullptr);
    EXPECT_FALSE(GR_GetInterpolation());
    uint8_t* bytes = GR_Screen_ReadPixels(0, 0, kWidth, kHeight);
    ASSERT_NE(bytes, nullptr);
    // The image spans x 8..55; its halves meet at 32.
    const uint32_t left = Pixel(bytes, 31, kHeight / 2);
    EXPECT_NE(left, 0xFF0000FFu);
    EXPECT_NE(left, 0xFFFF0000u);
    EXPECT_EQ(left >> 24, 0xFFu);
    EXPECT_EQ(Pixel(bytes, 9, kHeight / 2), 0xFF0000FFu);
    delete[] bytes;
}

TEST_F(Splash, WithoutASplashFileNothingIsDrawn) {
    GR_BeginFrame();
    GR_Clear(0xFF000000u, 1.0f, 0, kClearColour | kClearDepth);
    Splash_Draw(0);
    Splash_Show(nullptr);
    VertexBuilder_Flush();
    uint8_t* bytes = GR_Screen_ReadPixels(0, 0, kWidth, kHeight);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(Pixel(bytes, kWidth / 2, kHeight / 2), 0xFF000000u);
    delete[] bytes;
}

}  // namespace
