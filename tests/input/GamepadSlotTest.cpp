// Gamepad slots without devices: the input-code queries (threshold, dead
// zone, half axes, buttons as axes), the translation of game-code constants,
// and the built-ins' ranges, errors and defaults on a slot table made without
// the controller library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/input/Gamepad.h"
#include "runner/input/GamepadMapping.h"
#include "runner/net/AsyncEvent.h"
#include "runner/run/CommandLine.h"
#include "tests/input/InputTestSupport.h"
#include "tests/run/ConsoleCapture.h"

using inputtest::Call;
using inputtest::LastError;
using inputtest::Val;

namespace {

// A slot of four buttons and two axes, freed with the test. The connected field is set directly
// and not through GamepadSlot_SetConnected, which posts an event on a change.
struct Slot {
    GamepadSlot* s = GamepadSlot_New(4, 2);
    Slot() { s->connected = true; }
    ~Slot() { GamepadSlot_Free(s); }
    // One update step: the values that were current become the previous ones, against which
    // pressed and released are judged. Only pointers are passed on, so the vectors must hold four
    // and two values.
    void Set(std::vector<float> buttons, std::vector<float> axes) { GamepadSlot_Update(s, buttons.data(), axes.data()); }
};

TEST(GamepadSlotQueries, ThresholdDecidesDownPressedAndReleased) {
    Slot pad;
    // The default threshold is 0.5 and counts as down itself, so 0.49 is up and 0.5 is down. A new
    // slot starts with zeroes, which makes button 1 pressed in this first step.
    pad.Set({0.49f, 0.5f, 1, 0}, {0, 0});
    EXPECT_FALSE(GamepadSlot_ButtonDown(pad.s, 0));
    EXPECT_TRUE(GamepadSlot_ButtonDown(pad.s, 1));
    EXPECT_TRUE(GamepadSlot_ButtonPressed(pad.s, 1));
    EXPECT_FLOAT_EQ(GamepadSlot_ButtonValue(pad.s, 0), 0.49f);
    // Button 1 falls from 0.5 to 0 and is released. Button 2 is at 1 in both steps, so it stays
    // down without being pressed again.
    pad.Set({0.49f, 0, 1, 0}, {0, 0});
    EXPECT_TRUE(GamepadSlot_ButtonReleased(pad.s, 1));
    EXPECT_FALSE(GamepadSlot_ButtonPressed(pad.s, 2));
    EXPECT_TRUE(GamepadSlot_ButtonDown(pad.s, 2));
    // Codes outside the buttons read nothing, a negative code too.
    EXPECT_FALSE(GamepadSlot_ButtonDown(pad.s, 4));
    EXPECT_FALSE(GamepadSlot_ButtonDown(pad.s, -1));
    EXPECT_EQ(GamepadSlot_ButtonValue(pad.s, 9), 0.0f);
    // A threshold of 0 makes every button down.
    pad.s->buttonThreshold = 0;
    // Down means a value not less than the threshold, and 0 is not less than 0.
    for (int32_t b = 0; b < 4; ++b) EXPECT_TRUE(GamepadSlot_ButtonDown(pad.s, b)) << b;
}

TEST(GamepadSlotQueries, DeadZoneShapesAxisValues) {
    struct Case {
        float deadzone, value, expected;
    };
    // Outside the dead zone the rest of the range is stretched to reach from 0 to 1: 0.6 with a
    // zone of 0.2 gives (0.6 - 0.2) / (1 - 0.2) = 0.5. With a zone of 1 that divisor would be 0,
    // so these cases fix the results: 1.5 gives 1, -1.2 gives -1 and 0.99 gives 0.
    const Case cases[] = {
        {0.2f, 0.6f, 0.5f}, {0.2f, -0.1f, 0.0f}, {0.2f, -1.0f, -1.0f}, {0.0f, -0.3f, -0.3f},
        {1.0f, 1.5f, 1.0f}, {1.0f, -1.2f, -1.0f}, {1.0f, 0.99f, 0.0f},
    };
    Slot pad;
    for (const Case& c : cases) {
        pad.s->axisDeadzone = c.deadzone;
        pad.Set({0, 0, 0, 0}, {c.value, 0});
        EXPECT_NEAR(GamepadSlot_AxisValue(pad.s, 0), c.expected, 1e-6) << c.deadzone << " " << c.value;
        // The negate flag is combined with the axis number in one code and turns the sign of the
        // shaped value.
        EXPECT_NEAR(GamepadSlot_AxisValue(pad.s, 0 | kPadCodeNegateAxis), -c.expected, 1e-6);
    }
    EXPECT_EQ(GamepadSlot_AxisValue(pad.s, 2), 0.0f);
}

TEST(GamepadSlotQueries, HalfAxesAsButtonsAndButtonsAsAxes) {
    Slot pad;
    pad.s->axisDeadzone = 0.1f;
    pad.Set({0, 0.75f, 0, 0}, {-0.7f, 0.05f});
    // A half-axis code is the flags with the axis number in the low bits. Without
    // kPadCodeNegativeHalf it means the positive half.
    const int32_t negative0 = kPadCodeHalfAxis | kPadCodeNegativeHalf | 0;
    const int32_t positive0 = kPadCodeHalfAxis | 0;
    // The half axis gives the plain size of the deflection. The dead zone only decides whether it
    // counts and does not stretch it, or the result would be (0.7 - 0.1) / 0.9, about 0.67.
    EXPECT_FLOAT_EQ(GamepadSlot_ButtonValue(pad.s, negative0), 0.7f);
    EXPECT_EQ(GamepadSlot_ButtonValue(pad.s, positive0), 0.0f);
    // The half axis passes through the same threshold as a button: 0.7 is over 0.5, and the step
    // before was 0.
    EXPECT_TRUE(GamepadSlot_ButtonDown(pad.s, negative0));
    EXPECT_TRUE(GamepadSlot_ButtonPressed(pad.s, negative0));
    // Inside the dead zone the half reads 0.
    EXPECT_EQ(GamepadSlot_ButtonValue(pad.s, kPadCodeHalfAxis | 1), 0.0f);
    // There is no axis 7 on this slot, and such a code reads 0 as well.
    EXPECT_EQ(GamepadSlot_ButtonValue(pad.s, kPadCodeHalfAxis | 7), 0.0f);
    // In an axis query the same flag works the other way round: the low bits name a button, here
    // button 1. Its value comes back without the dead zone applied.
    EXPECT_FLOAT_EQ(GamepadSlot_AxisValue(pad.s, kPadCodeHalfAxis | 1), 0.75f);
}

TEST(GamepadSlotQueries, ConstantsTranslatePerSlotKind) {
    // The expected code for an XInput slot and for a DirectInput slot.
    struct Case {
        int32_t constant, xinput, dinput;
    };
    // For DirectInput, 32769 to 32784 become 0 to 15 by subtracting 32769, while 32799 to 32810
    // become 16 to 27 by subtracting 32783. An XInput slot has no button for that second group and
    // gives -1. Numbers that are no constants, such as 7 and -3, pass unchanged on both.
    const Case buttons[] = {{32769, 12, 0}, {32772, 15, 3}, {32775, 10, 6}, {32777, 5, 8}, {32778, 4, 9},
                            {32781, 0, 12}, {32784, 3, 15}, {32799, -1, 16}, {32810, -1, 27}, {32811, -1, 32811},
                            {7, 7, 7},      {-3, -3, -3}};
    for (const Case& c : buttons) {
        // Slots 0 to 3 are the XInput ones, so slot 4 here is the first that takes the DirectInput
        // column.
        EXPECT_EQ(Gamepad_TranslateButton(0, c.constant), c.xinput) << c.constant;
        EXPECT_EQ(Gamepad_TranslateButton(4, c.constant), c.dinput) << c.constant;
    }
    // On an XInput slot 32786 and 32788 come out as axes 1 and 3 with the bit 0x8000 set. A button
    // constant is no axis: XInput gives axis 0 for it, DirectInput returns it as it is.
    const Case axes[] = {{32785, 0, 0}, {32786, 0x8001, 1}, {32787, 2, 2}, {32788, 0x8003, 3}, {32769, 0, 32769}};
    for (const Case& c : axes) {
        EXPECT_EQ(Gamepad_TranslateAxis(3, c.constant), c.xinput) << c.constant;
        EXPECT_EQ(Gamepad_TranslateAxis(11, c.constant), c.dinput) << c.constant;
    }
}

TEST(GamepadSlotQueries, DisconnectingZeroesValuesAndCountsReadZero) {
    Slot pad;
    // Written straight to the field, so that the later call to GamepadSlot_SetConnected finds the
    // slot already disconnected.
    pad.s->connected = false;
    pad.Set({1, 1, 1, 1}, {0.5f, -0.5f});
    // The slot still has room for four buttons, but a slot that is not connected reports none.
    EXPECT_EQ(GamepadSlot_ButtonCount(pad.s), 0);
    GamepadSlot_SetConnected(pad.s, false);  // no change: nothing posted, values still cleared
    EXPECT_EQ(pad.s->currentButtons, std::vector<float>(4, 0.0f));
    EXPECT_EQ(pad.s->previousAxes, std::vector<float>(2, 0.0f));
    // The text is longer than the limit and is cut to it.
    GamepadSlot_SetDescription(pad.s, std::string(600, 'd').c_str());
    EXPECT_EQ(pad.s->description.size(), size_t(kGamepadDescriptionMax));
}

TEST(GamepadDeviceGuid, ProductGuidsBecomeDatabaseGuids) {
    // A product GUID that ends in "PIDVID": vendor 0x0F30, product 0x010A.
    const uint8_t pidVid[16] = {0x30, 0x0f, 0x0a, 0x01, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    uint8_t out[16];
    DInput_SdlGuid(pidVid, 0x0f30, 0x010a, out);
    // The database form has 03 in front, then the vendor at bytes 4 and 5 and the product at bytes
    // 8 and 9, low byte first: 0x0F30 becomes 30 0f and 0x010A becomes 0a 01.
    EXPECT_EQ(GamepadGuid_ToText(out), "03000000300f00000a01000000000000");
    // Any other GUID is kept; unknown ids mark the bus byte 5.
    const uint8_t sdl[16] = {0xff, 0, 0, 0, 0x30, 0x0f, 0, 0, 0x0a, 0x01, 0, 0, 0, 0, 0x76, 0};
    DInput_SdlGuid(sdl, 0x0f30, 0x010a, out);
    EXPECT_EQ(GamepadGuid_ToText(out), "ff000000300f00000a01000000007600");
    DInput_SdlGuid(sdl, 0, 0x010a, out);
    EXPECT_EQ(out[0], 5);
}

// The slot table as the start-up makes it when the controller library is
// missing and DirectInput is switched off: four XInput slots, never connected.
class GamepadBuiltins : public inputtest::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The switch is global, so it is set only while the slots are made and is put back for the
        // tests that follow.
        g_CommandLine.noDirectInput = true;
        Gamepad_InitSlots(0);
        g_CommandLine.noDirectInput = false;
    }
    // The slots go first and the event queue after them, so that events posted while the slots
    // close are freed too.
    void TearDown() override {
        Gamepad_Shutdown();
        AsyncEvent_FreeAll();
        InputTest::TearDown();
    }
    ConsoleCapture console;
};

TEST_F(GamepadBuiltins, RangesDefaultsAndErrors) {
    // The count is that of the slots, connected or not.
    EXPECT_EQ(Call("gamepad_get_device_count").Real(), 4);
    EXPECT_EQ(Call("gamepad_is_supported").Real(), 0);
    // These two built-ins answer a bad index with a text. For the description below, 4 is the
    // first index past the end and gives an empty text.
    EXPECT_EQ(Call("gamepad_get_mapping", {99}).Text(), "device index out of range");
    EXPECT_EQ(Call("gamepad_get_guid", {-1}).Text(), "device index out of range");
    EXPECT_EQ(Call("gamepad_get_guid", {0.0}).Text(), "none");
    EXPECT_EQ(Call("gamepad_get_mapping", {0.0}).Text(), "no mapping");
    EXPECT_EQ(Call("gamepad_get_description", {4}).Text(), "");
    EXPECT_EQ(Call("gamepad_get_button_threshold", {0.0}).Real(), 0.5);
    EXPECT_EQ(Call("gamepad_button_count", {0.0}).Real(), 0);  // not connected

    Call("gamepad_set_axis_deadzone", {0.0, 1.5});
    EXPECT_NE(LastError().find("Axis dead zone is outside the accepted range"), std::string::npos) << LastError();
    // A refused value raises the error and leaves the old setting in place.
    EXPECT_EQ(Call("gamepad_get_axis_deadzone", {0.0}).Real(), 0);
    Call("gamepad_set_axis_deadzone", {0.0, 0.25});
    EXPECT_EQ(Call("gamepad_get_axis_deadzone", {0.0}).Real(), 0.25);
    // The error of the dead zone call is dropped, so that the next check can see only the
    // threshold's own error.
    Error_ClearLast();
    Call("gamepad_set_button_threshold", {1, -0.1});
    EXPECT_NE(LastError().find("Button threshold is outside the accepted range"), std::string::npos);
    EXPECT_EQ(Call("gamepad_get_button_threshold", {1}).Real(), 0.5);

    // Device built-ins warn once that the library is missing, and still answer.
    EXPECT_EQ(Call("gamepad_button_check", {0.0, 32769}).Real(), 0);
    EXPECT_EQ(Call("gamepad_axis_value", {0.0, 32786}).Real(), 0);
    EXPECT_TRUE(console.Has("!!!!! SDL joystick subsystem not found. Gamepad support disabled"));
    const size_t first = console.text.find("!!!!!");
    // A second search starting one character later finds nothing, although two device built-ins
    // have run: the warning is written once.
    EXPECT_EQ(console.text.find("!!!!!", first + 1), std::string::npos);

    Call("gamepad_set_vibration", {2, 3, -1});
    // The strengths are clamped to the range 0 to 1, so 3 becomes 1 and -1 becomes 0.
    EXPECT_EQ(Gamepad_Slot(2)->vibrationLeft, 1.0f);
    EXPECT_EQ(Gamepad_Slot(2)->vibrationRight, 0.0f);

    const Val set = Call("gamepad_set_option", {1, "rgb", 5});
    // The kind is checked besides the value, because a number 0 and a false would both read as 0.
    EXPECT_EQ(Value_Kind(&set.v), uint32_t(VALUE_BOOL));
    EXPECT_EQ(set.Real(), 0);
    EXPECT_TRUE(console.Has("Failed to set option 'rgb' for gamepad 1.\n"));
    const Val got = Call("gamepad_get_option", {1, "rgb"});
    EXPECT_EQ(Value_Kind(&got.v), uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(console.Has("Could not get option 'rgb' for gamepad 1.\n"));
}

TEST_F(GamepadBuiltins, OptionsRoundTripByNameInAnyCaseAndClearWhenThePadGoes) {
    GamepadSlot* pad = Gamepad_Slot(1);
    inputtest::AddOption(pad, "Light_Bar");
    // Names are compared without regard to case, so this adds no second entry.
    inputtest::AddOption(pad, "light_bar");  // already offered
    ASSERT_EQ(pad->options.size(), 1u);
    EXPECT_EQ(Value_Kind(&pad->options[0].value), uint32_t(VALUE_UNDEFINED));

    // A number and then a string go into the same option, so the second round also replaces a
    // value of another kind. text keeps a reference of its own, which the last check of this test
    // counts.
    const Val number(5.0), text("red");
    for (const Val* value : {&number, &text}) {
        const Val set = Call("gamepad_set_option", {1, "LIGHT_BAR", *value});
        EXPECT_EQ(Value_Kind(&set.v), uint32_t(VALUE_BOOL));
        EXPECT_EQ(set.Real(), 1);
        EXPECT_TRUE(pad->options[0].changed);
        const Val got = Call("gamepad_get_option", {1, "light_bar"});
        ASSERT_EQ(Value_Kind(&got.v), Value_Kind(&value->v));
        if (value == &text) {
            EXPECT_EQ(got.Text(), "red");
            EXPECT_EQ(got.v.str, text.v.str);  // the string is shared, not copied
        } else {
            EXPECT_EQ(got.Real(), 5);
        }
    }
    // Both failure messages contain this word, so its absence shows that no set or get has failed
    // so far.
    EXPECT_FALSE(console.Has("option"));

    // Another pad does not offer it, and a name that is not a string names nothing.
    EXPECT_EQ(Call("gamepad_set_option", {2, "light_bar", 1}).Real(), 0);
    EXPECT_TRUE(console.Has("Failed to set option 'light_bar' for gamepad 2.\n"));
    EXPECT_EQ(Call("gamepad_set_option", {1, 7, 1}).Real(), 0);
    // A name that is not a string is reported as an empty one.
    EXPECT_TRUE(console.Has("Failed to set option '' for gamepad 1.\n"));
    // The failed calls above have not touched the value stored on pad 1.
    EXPECT_EQ(Call("gamepad_get_option", {1, "Light_Bar"}).Text(), "red");

    // A pad that is not connected keeps no option values.
    GamepadSlot_SetConnected(pad, false);
    // The option is still offered after the disconnect. Only its value has gone back to undefined,
    // and its changed mark is cleared.
    const Val cleared = Call("gamepad_get_option", {1, "light_bar"});
    EXPECT_EQ(Value_Kind(&cleared.v), uint32_t(VALUE_UNDEFINED));
    EXPECT_FALSE(pad->options[0].changed);
    // The values returned in the loop have been destroyed by now, so the one reference left is
    // that of text.
    EXPECT_EQ(text.v.str->refCount, 1);  // the option let go of it
}

TEST_F(GamepadBuiltins, TestMappingBelongsToTheSlotAndBadTextsAreReported) {
    // The slot takes a test mapping even though no device is connected. It is kept on the slot,
    // and the text read back names Windows because the line gave no platform.
    Call("gamepad_test_mapping", {0.0, "03000000300f00000a01000000000000,Tried,a:b3,"});
    EXPECT_EQ(Call("gamepad_get_mapping", {0.0}).Text(),
              "03000000300f00000a01000000000000,Tried,platform:Windows,a:b3,");
    Call("gamepad_remove_mapping", {0.0});
    EXPECT_EQ(Call("gamepad_get_mapping", {0.0}).Text(), "no mapping");

    Call("gamepad_add_hardware_mapping_from_string", {"0300,No Second Comma"});
    // One comma only, so the line is no mapping and is reported whole.
    EXPECT_TRUE(console.Has("Unable to parse mapping string - 0300,No Second Comma\n"));
    // Two commas make a mapping, whatever the GUID text.
    Call("gamepad_add_hardware_mapping_from_string", {"0300,Short Guid,a:b0,"});
    // The message for a bad line repeats the line, so a missing name means that it was accepted.
    EXPECT_FALSE(console.Has("Short Guid"));
    // The new mapping is at the front of the database, so its line opens the text.
    EXPECT_EQ(Call("gamepad_get_hardware_mappings").Text().rfind("0300,Short Guid,platform:Windows,a:b0,\n", 0), 0u);
    // The database as at start-up for the cases after this one.
    inputtest::FreeAllMappings();
    GamepadMappings_Fill();
    // A file that does not exist gives 0.
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_file", {"no-such-file.txt"}).Real(), 0);
}

}  // namespace
