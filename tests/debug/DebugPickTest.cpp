// The debugger's instance picker: while the game is paused, a press of the
// left button picks the instance under the mouse.
#include <gtest/gtest.h>

#include "runner/debug/Debug_LinkState.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/object/Instance.h"
#include "runner/sprite/SpriteMask.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/SpriteMaskTable.h"

namespace {

// The mouse as the host reports it to the link, in room coordinates.
struct Mouse {
    float x = 0, y = 0;
    bool down = false;
};
Mouse g_mouse;

bool ReadMouse(float* x, float* y, bool* down) {
    *x = g_mouse.x;
    *y = g_mouse.y;
    *down = g_mouse.down;
    return true;
}

class DebugPick : public colltest::CollisionGame {
protected:
    void SetUp() override {
        colltest::CollisionGame::SetUp();
        g_mouse = Mouse{};
        DebugHostHooks hooks{};
        hooks.mouse = ReadMouse;
        Debug_SetHostHooks(&hooks);
        ASSERT_TRUE(Debug_Listen(0));
    }
    void TearDown() override {
        Debug_SetPaused(false);
        Debug_StopServer();
        Debug_SetHostHooks(nullptr);
        colltest::CollisionGame::TearDown();
    }
    // One tick of the link with the mouse at (x, y).
    void Tick(float x, float y, bool down) {
        g_mouse = Mouse{x, y, down};
        Debug_Tick();
    }
};

// The pick happens when the button goes down and stays while it is held,
// wherever the mouse then goes.
TEST_F(DebugPick, APressPicksTheInstanceUnderTheMouseAndHoldingKeepsIt) {
    ASSERT_TRUE(LoadObjects({colltest::Plain("oThing")}));
    spritemasktest::Define(0, colltest::BoxSprite(16, 16));
    CInstance* thing = Make(0, 100, 100, 0);  // covers 100 .. 116
    ASSERT_NE(thing, nullptr);
    Debug_SetPaused(true);
    const struct {
        float x, y;
        bool down;
        int32_t picked;  // -2: the instance
    } steps[] = {
        {104, 104, true, -2},   // pressed over it
        {400, 400, true, -2},   // held, moved away: still it
        {400, 400, false, -2},  // released
        {400, 400, true, -1},   // pressed over nothing
        {104, 104, true, -1},   // held, moved over it: nothing yet
        {104, 104, false, -1},
        {104, 104, true, -2},
    };
    int step = 0;
    for (const auto& s : steps) {
        Tick(s.x, s.y, s.down);
        EXPECT_EQ(g_DebugLink.pickedInstance, s.picked == -2 ? thing->id : s.picked) << "step " << step;
        ++step;
    }
}

}  // namespace
