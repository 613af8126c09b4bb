// A headless graphics device for the back end's tests, with helpers that
// batch primitives in screen pixels and read the screen target back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runner/gfx/Graphics.h"

namespace gfxtest {

constexpr int kSize = 32;

struct ColourVertex {
  float x, y, z;
  uint32_t colour;
};
struct TexturedVertex {
  float u, v;
  uint32_t colour;
  float x, y, z;
};

// Colour words: red in the low byte, alpha in the top byte.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GR_D3D_Init(nullptr, kSize, kSize, 0));
    GR_BeginFrame();
  }
  void TearDown() override { GR_Shutdown(); }

  // The screen target's pixels, flushing first.
  std::vector<uint32_t> Screen() {
    std::vector<uint32_t> px(size_t(kSize) * kSize);
    uint8_t* bytes = GR_Screen_ReadPixels(0, 0, kSize, kSize);
    EXPECT_NE(bytes, nullptr);
    if (bytes) {
      for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
                uint32_t(bytes[4 * i + 3]) << 24;
      delete[] bytes;
    }
    return px;
  }
  uint32_t Pixel(int x, int y) { return Screen()[size_t(y) * kSize + size_t(x)]; }

  // An axis-aligned rectangle of two triangles in pixel coordinates.
  void Rect(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0) {
    auto* v = static_cast<ColourVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, kVertexFormatColour, 6));
    v[0] = {x0, y0, z, colour};
    v[1] = {x1, y0, z, colour};
    v[2] = {x0, y1, z, colour};
    v[3] = {x1, y0, z, colour};
    v[4] = {x1, y1, z, colour};
    v[5] = {x0, y1, z, colour};
  }
};

}  // namespace gfxtest
