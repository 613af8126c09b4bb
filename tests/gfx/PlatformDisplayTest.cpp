// The display and window-to-GUI transforms on the headless device.
#include <gtest/gtest.h>

#include "runner/gfx/Graphics.h"
#include "runner/object/Platform.h"
#include "runner/run/Window.h"

namespace {

// Checks two coordinate transforms by exact results. Display_TransformX and Display_TransformY
// apply matrix slot 0 and add half the device size; Display_WindowToGui applies the matrix in the
// shared g_Gui, which is therefore reset before and after.
TEST(PlatformDisplay, TransformsAddTheTruncatedHalfOfOddSizes) {
    ASSERT_TRUE(GR_D3D_Init(nullptr, 1365, 767, 0));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GR_SetMatrix(0, identity);
    // 1365 / 2 truncates to 682, so x is 10 + 682.
    EXPECT_EQ(Display_TransformX(10, 20), 692.0f);
    EXPECT_EQ(Display_TransformY(10, 20), 403.0f);
    // A translated, scaled view: (x * 2 + 5) + 682 and (y * 3 - 7) + 383.
    const float moved[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 5, -7, 0, 1};
    GR_SetMatrix(0, moved);
    EXPECT_EQ(Display_TransformX(10, 20), 707.0f);
    EXPECT_EQ(Display_TransformY(10, 20), 436.0f);
    GR_Shutdown();
}

TEST(PlatformDisplay, WindowToGuiGoesThroughTheGuiMatrix) {
    Gui_Reset();
    float gx = 0, gy = 0;
    Display_WindowToGui(13, 29, &gx, &gy);
    EXPECT_EQ(gx, 13.0f);
    EXPECT_EQ(gy, 29.0f);
    g_Gui.transform[0] = 0.5f;
    g_Gui.transform[13] = 4;
    // x is 13 * 0.5 and y is 29 + 4, from element 13.
    Display_WindowToGui(13, 29, &gx, &gy);
    EXPECT_EQ(gx, 6.5f);
    EXPECT_EQ(gy, 33.0f);
    Gui_Reset();
}

}  // namespace
