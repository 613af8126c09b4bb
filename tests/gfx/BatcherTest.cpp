// The vertex batcher drawing through the headless device, checked by reading
// the screen target back.
#include <cstring>

#include "tests/gfx/GfxFixture.h"

namespace {

using namespace gfxtest;

TEST_F(GfxTest, ClearAndRectangleLandTopRowFirst) {
  GR_Clear(Rgba(0, 0, 255, 255), 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  Rect(0, 0, kSize, 8, Rgba(255, 0, 0, 255));
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(px[0], Rgba(255, 0, 0, 255));               // top row red
  EXPECT_EQ(px[7 * kSize + 5], Rgba(255, 0, 0, 255));
  EXPECT_EQ(px[8 * kSize + 5], Rgba(0, 0, 255, 255));   // below the band: the clear
  EXPECT_EQ(px[(kSize - 1) * kSize], Rgba(0, 0, 255, 255));
}

}  // namespace
