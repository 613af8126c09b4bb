// The keyboard and mouse built-ins: their reads of the frame state and of the
// OS, their argument checks, synthetic keys and the virtual keyboard flag.
#include <gtest/gtest.h>

#include <vector>

#include "tests/input/InputTestSupport.h"

using namespace inputtest;

namespace {

// Keys the built-ins send, in order, as code and down flag. SetUp installs a sendKey that fills
// this list in place of real sending.
std::vector<std::pair<int32_t, bool>>& Sent() {
    static std::vector<std::pair<int32_t, bool>> sent;
    return sent;
}

class InputBuiltins : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Sent().clear();
        g_InputServices.sendKey = [](int32_t key, bool down) { Sent().push_back({key, down}); };
    }
};

// Code 0 asks for no key and 1 for any key, so the two answers swap once a key is down. Codes out
// of range, such as 256 and -2, read as false.
TEST_F(InputBuiltins, KeyboardCheckNoKeyAndAnyKey) {
    EXPECT_TRUE(Keyboard_Check(0));
    EXPECT_FALSE(Keyboard_Check(1));
    IO_OnKeyDown(3, 0, false);  // codes below 8 count for the direct check
    IO_Poll();
    EXPECT_FALSE(Keyboard_Check(0));
    EXPECT_TRUE(Keyboard_Check(1));
    EXPECT_TRUE(Keyboard_Check(3));
    EXPECT_FALSE(Keyboard_Check(4));
    EXPECT_FALSE(Keyboard_Check(256));
    EXPECT_FALSE(Keyboard_Check(-2));
}

TEST_F(InputBuiltins, KeyboardCheckDirectAsksTheOs) {
    // Static because the lambda below captures nothing; it can then serve as a plain service
    // function while the loop changes the list.
    static std::vector<int32_t> down;
    g_InputServices.osKeyDown = [](int32_t key) {
        for (int32_t k : down) {
            if (k == key) return true;
        }
        return false;
    };
    struct Case {
        std::vector<int32_t> down;
        double key, want;
    };
    // Any key covers codes 8 to 254: 7 and 255 give 0, 8 and 254 give 1. Code 0 gives 0 here even
    // with nothing down, unlike Keyboard_Check(0), and 300 is out of range.
    const Case cases[] = {
        {{7, 255}, 1, 0},  // any key ignores codes below 8 and 255
        {{8}, 1, 1},
        {{254}, 1, 1},
        {{65}, 65, 1},
        {{65}, 66, 0},
        {{}, 0, 0},
        {{65}, 300, 0},
    };
    for (const Case& c : cases) {
        down = c.down;
        EXPECT_EQ(Call("keyboard_check_direct", {c.key}).Real(), c.want) << c.key;
    }
    // The frame state does not count.
    down.clear();
    IO_OnKeyDown(65, 0, false);
    IO_Poll();
    EXPECT_EQ(Call("keyboard_check_direct", {65.0}).Real(), 0);
}

TEST_F(InputBuiltins, MouseButtonChecksForDeviceZeroAndNumberedDevices) {
    IO_OnMouseButtonDown(2, 0, 0);
    IO_DeviceButtonBits()[3] = 1;
    IO_Poll();
    struct Case {
        const char* name;
        std::vector<double> args;
        double want;
    };
    // Button 2 of the mouse and the first bit of device 3 are down. As a button, -1 asks for any
    // and 0 for none, so device 4, with nothing down, answers 1 to 0.
    const Case cases[] = {
        {"mouse_check_button", {2}, 1},
        {"mouse_check_button", {-1}, 1},
        {"mouse_check_button", {0}, 0},
        {"mouse_check_button", {3}, 0},
        {"mouse_check_button", {7}, 0},
        {"mouse_check_button_pressed", {2}, 1},
        {"mouse_check_button_released", {2}, 0},
        {"device_mouse_check_button", {3, 1}, 1},  // the device comes first
        {"device_mouse_check_button", {1, 3}, 0},
        {"device_mouse_check_button_pressed", {3, 1}, 1},
        {"device_mouse_check_button", {4, 0}, 1},
        {"device_mouse_check_button", {12, -1}, 0},
    };
    for (const Case& c : cases) {
        Val result = c.args.size() == 1 ? Call(c.name, {c.args[0]}) : Call(c.name, {c.args[0], c.args[1]});
        EXPECT_EQ(result.Real(), c.want) << c.name << " " << c.args[0];
    }
    // The release shows as released in the next polled frame. Device 3 stays held, which must not
    // affect the no-button check for the mouse.
    IO_OnMouseButtonUp(2, 0, 0);
    IO_Poll();
    EXPECT_EQ(Call("mouse_check_button_released", {2.0}).Real(), 1);
    EXPECT_EQ(Call("mouse_check_button", {0.0}).Real(), 1) << "device 3's bit holds device 3's left button only";
    EXPECT_EQ(Call("device_mouse_check_button", {3.0, 0.0}).Real(), 0);
}

TEST_F(InputBuiltins, ArgumentsOfTheWrongKindAreReported) {
    Val result = Call("mouse_check_button", {Val("left")});
    EXPECT_NE(LastError().find("mouse_check_button argument 1 incorrect type (string) expecting a Number (ZBGI32)"),
              std::string::npos)
        << LastError();
    EXPECT_EQ(result.Real(), 1) << "read as 0, the no-button check";
    // Without this the next check could match text left from the first error.
    Error_ClearLast();
    Call("keyboard_set_numlock", {Val("on")});
    EXPECT_NE(LastError().find("(ZBGB)"), std::string::npos) << LastError();
}

TEST_F(InputBuiltins, DevicePositionsGoThroughTheViews) {
    // The stub turns window point (10, 20) into (10 * 2 + 100, 20 * 2) = (120, 40). Device 10 must
    // give a plain 0; a converted 0 would read 100.
    g_InputServices.windowToRoom = [](float x, float y, float* rx, float* ry) {
        *rx = x * 2 + 100;
        *ry = y * 2;
    };
    IO_OnMouseMove(10, 20);
    IO_Poll();
    EXPECT_EQ(Call("device_mouse_x", {0.0}).Real(), 120);
    EXPECT_EQ(Call("device_mouse_y", {0.0}).Real(), 40);
    EXPECT_EQ(Call("device_mouse_x", {10.0}).Real(), 0);
}

TEST_F(InputBuiltins, NumLockSendsAPressOnlyWhenTheStateDiffers) {
    static bool toggled = false;
    g_InputServices.numLockToggled = [] { return toggled; };
    EXPECT_EQ(Call("keyboard_get_numlock").Real(), 0);
    Call("keyboard_set_numlock", {0.0});
    EXPECT_TRUE(Sent().empty());
    // Num lock is a toggle, so turning it on takes a press and a release of 144. Asking for the
    // state it already has sends nothing.
    Call("keyboard_set_numlock", {1.0});
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0], std::make_pair(144, true));
    EXPECT_EQ(Sent()[1], std::make_pair(144, false));
    // Set by hand, since the recorded key presses do not change the stubbed state.
    toggled = true;
    EXPECT_EQ(Call("keyboard_get_numlock").Real(), 1);
    g_InputServices.osKeyDown = [](int32_t key) { return key == 144; };
    EXPECT_EQ(Call("keyboard_get_numlock").Real(), 0) << "not while the key itself is held";
}

TEST_F(InputBuiltins, SyntheticKeysAreReleasedAtShutdown) {
    Call("keyboard_key_press", {0.0});
    Call("keyboard_key_press", {255.0});
    EXPECT_TRUE(Sent().empty());
    Call("keyboard_key_press", {65.0});
    Call("keyboard_key_press", {66.0});
    Call("keyboard_key_release", {66.0});
    // From here the list holds just what the shutdown sends: 65 is still down and gets its
    // release, while 66 was released already.
    Sent().clear();
    IO_Shutdown();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], std::make_pair(65, false));
    // A second cycle shows that the shutdown also forgets the keys it released.
    IO_Init(nullptr, false, false);
    IO_Shutdown();
    EXPECT_EQ(Sent().size(), 1u) << "a released key is not sent again";
    IO_Init(nullptr, false, false);
}

TEST_F(InputBuiltins, VirtualKeyboardFlag) {
    Val status = Call("keyboard_virtual_status");
    // Checks the kind separately, because comparing Real() with 1 would not tell a bool from a
    // number.
    EXPECT_EQ(Value_Kind(&status.v), uint32_t(VALUE_BOOL));
    EXPECT_EQ(status.Real(), 1);
    Call("keyboard_virtual_hide");
    EXPECT_EQ(Call("keyboard_virtual_status").Real(), 0);
    Call("keyboard_virtual_show", {0.0, 0.0, 0.0, 0.0});
    EXPECT_EQ(Call("keyboard_virtual_status").Real(), 1);
    EXPECT_EQ(Call("keyboard_virtual_height").Real(), 0);
}

}  // namespace
