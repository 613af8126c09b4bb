// Virtual keys: pointers hit-tested against the keys at every poll, the
// handles of the built-ins, and the drawing of the shown keys.
#include <gtest/gtest.h>

#include <vector>

#include "tests/input/InputTestSupport.h"

using namespace inputtest;

namespace {

// Touch stands in for the window layer. The copied pointers last for one poll, so a poll without a
// Touch before it means that every finger was lifted.
class VirtualKeys : public InputTest {
protected:
    // Pointers down this frame: the window layer's table as the frame copies
    // it for the virtual keys, then the table emptied again.
    void Touch(std::vector<std::pair<int32_t, int32_t>> points) {
        PointerSlot* slots = IO_PointerSlots();
        for (size_t i = 0; i < points.size(); ++i) {
            slots[i] = PointerSlot{kPointerMoved, points[i].first, points[i].second, 0, int32_t(i)};
        }
        // The copy has to happen while the slots are filled. Emptying them afterwards leaves the
        // copy as the one way the points can reach the keys.
        IO_VirtualKeyCopyPointers();
        for (size_t i = 0; i < points.size(); ++i) slots[i] = PointerSlot{};
    }
    // Gives back the handle, which is the slot index plus one, or -1 when the table is full. Key 0
    // makes a mouse button key instead of a keyboard key.
    int32_t Add(double x, double y, double w, double h, double key) {
        return int32_t(Call("virtual_key_add", {x, y, w, h, key}).Real());
    }
};

TEST_F(VirtualKeys, EdgesLeftAndTopInsideRightAndBottomOutside) {
    Add(10, 10, 20, 20, 65);
    struct Case {
        int32_t x, y;
        bool hit;
    };
    // The key covers 10 up to but not including 10 + 20 = 30 on both axes, so 29 hits and 30
    // misses.
    const Case cases[] = {{10, 10, true}, {29, 29, true}, {30, 15, false}, {15, 30, false}, {9, 15, false}};
    for (const Case& c : cases) {
        Touch({{c.x, c.y}});
        IO_Poll();
        EXPECT_EQ(IO_KeyDown(65), c.hit) << c.x << "," << c.y;
        IO_Poll();  // no pointer: back to up
    }
}

TEST_F(VirtualKeys, KeyboardKeyPressesOnceHoldsAndReleases) {
    Add(0, 0, 50, 50, 65);
    Touch({{5, 5}});
    IO_Poll();
    EXPECT_TRUE(IO_KeyPressed(65));
    EXPECT_TRUE(IO_KeyDown(65));
    Touch({{6, 6}, {7, 7}});  // two pointers on one key count once
    IO_Poll();
    EXPECT_FALSE(IO_KeyPressed(65));
    EXPECT_TRUE(IO_KeyDown(65));
    IO_Poll();
    EXPECT_TRUE(IO_KeyReleased(65));
    EXPECT_FALSE(IO_KeyDown(65));
    IO_Poll();
    EXPECT_FALSE(IO_KeyReleased(65));
}

TEST_F(VirtualKeys, MouseButtonKeySetsPressedThenHeld) {
    const int32_t handle = Add(0, 0, 50, 50, 0);
    Touch({{5, 5}});
    IO_Poll();
    EXPECT_FALSE(IO_MouseButtonPressed(1, 0)) << "button 0 as created changes no flag";
    // With no touch the key goes up again. The next touch is then a new press, this time with a
    // button set.
    IO_Poll();
    // The built-in has no argument for the button, so the record is changed directly; its index is
    // the handle minus one.
    IO_VirtualKeys()[handle - 1].button = 1;
    Touch({{5, 5}});
    IO_Poll();
    EXPECT_TRUE(IO_MouseButtonPressed(1, 0));
    // A button key is not held in the frame it is pressed, unlike a keyboard key, which gets both
    // flags at once. Held follows one frame later.
    EXPECT_FALSE(IO_MouseButtonDown(1, 0));
    Touch({{5, 5}});
    IO_Poll();
    EXPECT_FALSE(IO_MouseButtonPressed(1, 0));
    EXPECT_TRUE(IO_MouseButtonDown(1, 0));
    IO_Poll();
    EXPECT_TRUE(IO_MouseButtonReleased(1, 0));
}

TEST_F(VirtualKeys, OnlyTheFirst32SlotsReactAndHiddenKeysDo) {
    // These fill the 32 slots that react and lie far from the touch, so that they do not answer it
    // themselves.
    for (int i = 0; i < 32; ++i) Add(1000, 1000, 1, 1, 1);
    const int32_t handle = Add(0, 0, 50, 50, 66);
    EXPECT_EQ(handle, 33);
    Touch({{5, 5}});
    IO_Poll();
    EXPECT_FALSE(IO_KeyDown(66)) << "the 33rd key never reacts";
    Call("virtual_key_delete", {1.0});
    EXPECT_EQ(Add(0, 0, 50, 50, 67), 1) << "the first free slot is reused";
    Call("virtual_key_hide", {1.0});
    Touch({{5, 5}});
    IO_Poll();
    EXPECT_TRUE(IO_KeyDown(67)) << "a hidden key still reacts";
}

// A freed record is reused whatever its shown bit says, and comes back
// hidden.
TEST_F(VirtualKeys, AFreedRecordShownAfterwardsIsReused) {
    EXPECT_EQ(Add(0, 0, 1, 1, 65), 1);
    EXPECT_EQ(Add(0, 0, 1, 1, 66), 2);
    Call("virtual_key_delete", {1.0});
    // Showing a freed record sets its shown bit although it is not in use. The search for a free
    // slot must go by the in-use bit, or this slot would be passed over.
    Call("virtual_key_show", {1.0});
    EXPECT_EQ(Add(5, 5, 1, 1, 67), 1);
    EXPECT_EQ(IO_VirtualKeys()[0].flags, kVirtualKeyInUse);
    EXPECT_EQ(IO_VirtualKeys()[0].key, 67);
}

TEST_F(VirtualKeys, HandlesAndTheFullTable) {
    for (int i = 0; i < kVirtualKeyCount; ++i) EXPECT_EQ(Add(0, 0, 1, 1, 65), i + 1);
    EXPECT_EQ(Add(0, 0, 1, 1, 65), -1);
    for (double bad : {0.0, 129.0, -1.0}) {
        // Each bad handle has to raise the error itself, so the one from the handle before is
        // cleared first.
        Error_ClearLast();
        Call("virtual_key_show", {bad});
        EXPECT_EQ(LastError(), "Illegal virtual key handle") << bad;
    }
    IO_VirtualKeyDeleteAll();
    EXPECT_EQ(IO_VirtualKeyFindFree(), 0);
}

TEST_F(VirtualKeys, TouchesAreTestedInGuiCoordinates) {
    g_InputServices.windowToGui = [](float x, float y, float* gx, float* gy) {
        *gx = x / 2;
        *gy = y / 2;
    };
    Add(10, 10, 10, 10, 65);
    // Window 21 is 10.5 in GUI coordinates, cut to 10, which is the first position inside the key.
    Touch({{21, 21}});
    IO_Poll();
    EXPECT_TRUE(IO_KeyDown(65));
    Touch({{19, 21}});  // GUI x 9.5, truncated to 9
    IO_Poll();
    EXPECT_FALSE(IO_KeyDown(65));
}

TEST_F(VirtualKeys, ShownKeysAreDrawnMappedFromGuiToTheWindow) {
    static std::vector<float> drawn;
    drawn.clear();
    // The count is in points, each with an x and a y, so twice as many floats are kept.
    g_InputServices.drawWindowTriangles = [](const float* xy, int32_t count) {
        drawn.assign(xy, xy + 2 * count);
    };
    g_InputServices.clientWidth = [] { return 240; };
    g_InputServices.clientHeight = [] { return 100; };
    g_InputServices.guiWidth = [] { return 100; };
    // A GUI height of -1 makes the drawing use the client height instead, while the width of 100
    // is scaled to the surface.
    g_InputServices.guiHeight = [] { return -1; };
    g_InputServices.appSurfaceRect = [](int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
        *x0 = 20, *y0 = 0, *x1 = 220, *y1 = 100;
    };
    Add(10, 20, 30, 40, 65);
    IO_DrawVirtualKeys();
    EXPECT_TRUE(drawn.empty()) << "no shown key: nothing drawn";
    Call("virtual_key_show", {1.0});
    IO_DrawVirtualKeys();
    // x: 10 / 100 * (240 - 40) + 20 = 40 and 40 / 100 * 200 + 20 = 100;
    // y: the client height is the reference, no offset.
    const std::vector<float> want = {40, 20, 100, 20, 100, 60, 100, 60, 40, 60, 40, 20};
    // Six corners make two triangles that share the diagonal from top left to bottom right. The
    // size must match before the loop reads both lists by index.
    ASSERT_EQ(drawn.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(drawn[i], want[i], 1e-4) << i;
}

}  // namespace

namespace {

TEST_F(VirtualKeys, TheMouseLeftButtonPressesThroughThePointerTable) {
    Add(0, 0, 50, 50, 65);
    IO_OnMouseMove(5, 5);
    IO_OnMouseButtonDown(1, 5, 5);
    IO_VirtualKeyCopyPointers();  // before the frame, as the main loop does
    IO_Poll();
    EXPECT_TRUE(IO_KeyPressed(65));
    // No new message is needed: the mouse stays in its slot until the button goes up, so each copy
    // finds it again and the key stays down.
    IO_VirtualKeyCopyPointers();
    IO_Poll();
    EXPECT_TRUE(IO_KeyDown(65)) << "still down in the pointer table";
    IO_OnMouseButtonUp(1, 5, 5);
    IO_VirtualKeyCopyPointers();
    IO_Poll();
    EXPECT_TRUE(IO_KeyReleased(65));
}

}  // namespace
