// Drawing depth, checked mode and the line test of the
// instance queries.
#include <gtest/gtest.h>

#include <string>

#include "runner/code/Code_Function.h"
#include "runner/function/DsBuiltins.h"
#include "runner/gfx/Graphics.h"
#include "runner/run/InstanceQuery.h"
#include "runner/run/RunServices.h"

namespace {

// The range runs from -16000 to 16000, and values inside it keep their fraction.
TEST(RunServices, DrawDepthIsClamped) {
    EXPECT_EQ(Depth_Clamp(-20000), -16000);
    EXPECT_EQ(Depth_Clamp(16000), 16000);
    EXPECT_EQ(Depth_Clamp(16000.5f), 16000);
    EXPECT_EQ(Depth_Clamp(-3.5f), -3.5f);
    Graphics_SetDrawDepth(99999);
    EXPECT_EQ(GR_GetDrawDepth(), 16000);
    // The draw depth is global, so 0 is put back for the tests that follow.
    Graphics_SetDrawDepth(0);
}

TEST(RunServices, ReleaseModeRebindsTheGridAccessors) {
    // Searches the table afresh on each call, so a rebinding between two calls shows as a
    // different pointer.
    auto routineOf = [](const char* name) {
        for (int32_t i = 0; i < Builtin_Count(); ++i) {
            const char* rowName = nullptr;
            BuiltinRoutine routine = nullptr;
            int32_t argc = 0;
            Builtin_GetEntry(i, &rowName, &routine, &argc);
            if (rowName != nullptr && std::string(rowName) == name) return routine;
        }
        return BuiltinRoutine(nullptr);
    };
    if (routineOf("ds_grid_set") == nullptr) DsGrid_RegisterBuiltins();
    // This must be the routine that release mode binds: the test expects it to go with false and
    // come back with true, so the mode has to be on at entry.
    const BuiltinRoutine checked = routineOf("ds_grid_set");
    ASSERT_NE(checked, nullptr);
    Run_SetReleaseMode(false);
    EXPECT_NE(routineOf("ds_grid_set"), checked);
    Run_SetReleaseMode(true);
    EXPECT_EQ(routineOf("ds_grid_set"), checked);
}

TEST(InstanceQuery, LineAgainstRectangle) {
    const QueryRect rect{10, 10, 20, 20};
    // A line is a start point and an extent, not two end points: {15, 25, 10, -20} runs from (15,
    // 25) to (25, 5) and crosses x = 20 at y = 15, a hit. The right edge of 20 reaches up to but
    // not including 21, so x = 20.5 hits and x = 21 misses.
    struct Case {
        const char* what;
        QueryLine line;
        bool hits;
    };
    const Case cases[] = {
        {"vertical on the right edge", {20, 0, 0, 40}, true},
        {"vertical on the right edge + 1", {21, 0, 0, 40}, false},
        {"vertical just inside the right edge + 1", {20.5f, 0, 0, 40}, true},
        {"ends before the left edge", {0, 15, 9.5f, 0}, false},
        {"horizontal through the middle", {0, 15, 40, 0}, true},
        {"horizontal on the bottom edge + 1", {0, 21, 40, 0}, false},
        {"horizontal above the top edge", {0, 9.5f, 40, 0}, false},
        {"diagonal through", {0, 0, 30, 30}, true},
        {"diagonal passing above the corner", {0, 0, 30, -5}, false},
        {"diagonal rising across the top right corner", {15, 25, 10, -20}, true},
        {"diagonal passing below the corner", {0, 25, 30, 5}, false},
        {"vertical crossing the whole rectangle", {15, 0, 0, 40}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Rect_IntersectsLine(c.line, rect), c.hits) << c.what;
}

}  // namespace
