// Keyboard and mouse state through frames: window messages land on the
// message side and are seen by the frame only after the poll.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "runner/input/IO_Internal.h"
#include "tests/input/InputTestSupport.h"

using namespace inputtest;

namespace {

// 65 and 66 are the character codes of capital A and B. The setter test depends on the first
// value: it writes 65.4 and 65.0 and expects kA back.
constexpr int32_t kA = 65;
constexpr int32_t kB = 66;

// What the frame side answers for one key. The expected values are written as bare triples, so the
// member order held, pressed, released is part of every ExpectKey call.
struct KeyFlags {
    bool held, pressed, released;
};

KeyFlags Key(int32_t k) { return {IO_KeyDown(k), IO_KeyPressed(k), IO_KeyReleased(k)}; }

// Takes the three answers once, then compares them one by one without stopping, so a failure shows
// the whole state of the key at the step named by when.
void ExpectKey(int32_t k, KeyFlags want, const char* when) {
    const KeyFlags got = Key(k);
    EXPECT_EQ(got.held, want.held) << when;
    EXPECT_EQ(got.pressed, want.pressed) << when;
    EXPECT_EQ(got.released, want.released) << when;
}

class KeyboardState : public InputTest {};

// Follows one key through press, hold and release. Each step is a message followed by a poll,
// because the getters read the frame side, which the messages alone do not change.
TEST_F(KeyboardState, MessagesReachTheFrameOnlyAtThePoll) {
    IO_OnKeyDown(kA, 0, false);
    ExpectKey(kA, {false, false, false}, "before the poll");
    IO_Poll();
    ExpectKey(kA, {true, true, false}, "press frame");
    EXPECT_EQ(IO_GetKey(), kA);
    EXPECT_EQ(IO_GetLastKey(), kA);
    // No message arrives before this poll. The key stays held but loses its pressed flag, which
    // lasts a single frame.
    IO_Poll();
    ExpectKey(kA, {true, false, false}, "held frame");
    IO_OnKeyUp(kA, 0);
    IO_Poll();
    ExpectKey(kA, {false, false, true}, "release frame");
    // Once nothing is held the current key falls back to 0, while the last key keeps its value
    // after the release.
    EXPECT_EQ(IO_GetKey(), 0);
    EXPECT_EQ(IO_GetLastKey(), kA);
}

// The pressed and released flags gather between polls, while held is the state after the last
// message. Down then up therefore gives held false with both flags true, and a tap shorter than a
// frame is still seen.
TEST_F(KeyboardState, PressAndReleaseBetweenPollsShowsBothFlagsOnce) {
    IO_OnKeyDown(kA, 0, false);
    IO_OnKeyUp(kA, 0);
    IO_Poll();
    ExpectKey(kA, {false, true, true}, "that frame");
    IO_Poll();
    ExpectKey(kA, {false, false, false}, "next frame");
}

TEST_F(KeyboardState, AutoRepeatPressesOnlyOnce) {
    IO_OnKeyDown(kA, 0, false);
    IO_Poll();
    // The third argument marks an auto-repeat. Two repeats on a held key leave it held and set no
    // second pressed flag.
    IO_OnKeyDown(kA, 0, true);
    IO_OnKeyDown(kA, 0, true);
    IO_Poll();
    ExpectKey(kA, {true, false, false}, "repeats");
    // A repeat-flagged message never presses, even for a key not held.
    IO_OnKeyDown(kB, 0, true);
    IO_Poll();
    // The repeat still makes the key held, so code that waits for the pressed flag misses such a
    // key while code that asks for held sees it.
    ExpectKey(kB, {true, false, false}, "repeat of a key not held");
}

TEST_F(KeyboardState, ReleasingTheCurrentKeyRestoresThePreviousOneOnlyWhileHeld) {
    // After these two messages B is the current key and A the previous one. Releasing B goes back
    // to A because A is still held.
    IO_OnKeyDown(kA, 0, false);
    IO_OnKeyDown(kB, 0, false);
    IO_OnKeyUp(kB, 0);
    IO_Poll();
    EXPECT_EQ(IO_GetKey(), kA);
    // B is current again with A behind it. A goes up first, so when B goes up there is no held key
    // to return to and the current key becomes 0.
    IO_OnKeyDown(kB, 0, false);
    IO_OnKeyUp(kA, 0);  // not the current key: the current key stays
    IO_OnKeyUp(kB, 0);  // the previous key is no longer held
    IO_Poll();
    EXPECT_EQ(IO_GetKey(), 0);
    EXPECT_EQ(IO_GetLastKey(), kB);
}

// The map is applied as a message arrives, to key-down and key-up alike, so the state is kept
// under the mapped key and not under the one that was sent.
TEST_F(KeyboardState, KeyMapRedirectsMessagesAndAMapAbove255DropsThem) {
    IO_SetKeyMap(kA, kB);
    IO_OnKeyDown(kA, 0, false);
    IO_Poll();
    EXPECT_TRUE(IO_KeyDown(kB));
    EXPECT_FALSE(IO_KeyDown(kA));
    // This release has to come before the map changes. It still goes through A to B and lets B up;
    // with the map already at 300 it would not reach B, which would stay held.
    IO_OnKeyUp(kA, 0);
    IO_SetKeyMap(kA, 300);
    IO_OnKeyDown(kA, 0, false);
    IO_Poll();
    // B was released through the old map and the second key-down was dropped, so no key is held.
    // The dropped message does not change the last key either, which stays B.
    for (int32_t k = 0; k < kIOKeyCount; ++k) EXPECT_FALSE(IO_KeyDown(k)) << k;
    EXPECT_EQ(IO_GetLastKey(), kB);
    // A key outside the table maps to itself, below zero as well as above the end.
    EXPECT_EQ(IO_GetKeyMap(1000), 1000);
    EXPECT_EQ(IO_GetKeyMap(-3), -3);
    IO_SetKeyMap(1000, 5);  // cannot be set
    EXPECT_EQ(IO_GetKeyMap(1000), 1000);
}

// 16 is the Windows code for either Shift key, 160 for the left one and 161 for the right one. The
// messages here name just 16, so the side comes from asking the OS, which the stub answers with
// the right key.
TEST_F(KeyboardState, RightShiftComesFromTheOsWhileShiftIsHeld) {
    g_InputServices.osKeyDown = [](int32_t key) { return key == 161; };
    IO_OnKeyDown(16, 0, false);
    IO_Poll();
    EXPECT_TRUE(IO_KeyDown(16));
    // The derived key gets its own pressed and released flags through the frames, like a key that
    // had messages of its own.
    ExpectKey(161, {true, true, false}, "right shift down");
    EXPECT_FALSE(IO_KeyDown(160));
    IO_Poll();
    ExpectKey(161, {true, false, false}, "right shift held");
    // The OS answer changes together with the key-up for 16, so the next poll finds right shift up
    // and gives it the release flag.
    g_InputServices.osKeyDown = [](int32_t) { return false; };
    IO_OnKeyUp(16, 0);
    IO_Poll();
    ExpectKey(161, {false, false, true}, "right shift up");
}

TEST_F(KeyboardState, FocusChangeClearsKeysUntilTheirNextKeyDown) {
    IO_OnKeyDown(kA, 0, false);
    IO_Poll();
    // The clearing reaches the message side too. If it touched the frame alone, the next poll
    // would bring back the held key and the last key.
    IO_ClearKeyboard();
    IO_ClearMouseDevice(0);
    IO_Poll();
    EXPECT_FALSE(IO_KeyDown(kA));
    EXPECT_EQ(IO_GetLastKey(), 0);
    IO_OnKeyDown(kA, 0, true);  // the key is still physically down: repeats arrive
    IO_Poll();
    // The key is held again without a pressed flag, since what arrived was a repeat. Coming back
    // to the window with a key down does not count as a new press.
    ExpectKey(kA, {true, false, false}, "after the next key-down");
}

TEST_F(KeyboardState, LastKeyAndKeySetters) {
    IO_OnKeyDown(kB, 0, false);
    IO_Poll();
    // The fraction is cut off, so 65.4 is stored as 65. The value also goes to the message side,
    // which is why it outlives the poll below.
    SetVar("keyboard_lastkey", Val(65.4));
    EXPECT_EQ(GetVar("keyboard_lastkey").Real(), 65);
    IO_Poll();
    EXPECT_EQ(IO_GetLastKey(), kA);
    EXPECT_EQ(IO_GetKey(), 0) << "the message-side current key was reset";

    // Unlike the last key, this value is written to the frame alone. The next poll replaces it
    // with the message side's current key, which is 0 by now.
    SetVar("keyboard_key", Val(65.0));
    EXPECT_EQ(GetVar("keyboard_key").Real(), 65);
    IO_Poll();
    EXPECT_EQ(IO_GetKey(), 0) << "keyboard_key lasts until the next poll";
    // 300 is above the key range and leaves the current key at 0.
    SetVar("keyboard_key", Val(300.0));
    EXPECT_EQ(IO_GetKey(), 0);
}

TEST_F(KeyboardState, LastCharTakesAStringsFirstByteAndIgnoresOtherValues) {
    IO_OnChar('x');
    IO_Poll();
    EXPECT_EQ(GetVar("keyboard_lastchar").Text(), "x");
    SetVar("keyboard_lastchar", Val("hello"));
    EXPECT_EQ(GetVar("keyboard_lastchar").Text(), "h");
    // 66 would be the code of a capital B, but a number is not taken as a character code here, so
    // the earlier h stays.
    SetVar("keyboard_lastchar", Val(66.0));
    EXPECT_EQ(GetVar("keyboard_lastchar").Text(), "h");
    // A character above the ASCII range comes back as UTF-8: the single code 0x20AC becomes three
    // bytes.
    IO_OnChar(0x20AC);
    IO_Poll();
    EXPECT_EQ(GetVar("keyboard_lastchar").Text(), "\xE2\x82\xAC");
}

// ---- keyboard_string ----

// Characters as the window gives them: whole code points, and 8 for Backspace.
void Type(const std::u32string& characters) {
    for (char32_t c : characters) IO_OnChar(int32_t(c));
}

// The editing itself; the window tests type through the window's own text
// and key events.
TEST_F(KeyboardState, TypedStringEditing) {
    // The count of entries is in characters, not bytes: the letter a and the character 0x1F600
    // make five UTF-8 bytes but two entries. Backspace changes the text and is itself recorded as
    // last character 8, even when there was nothing to remove.
    struct Case {
        const char* name;
        std::u32string typed;
        std::string want;
        int32_t lastChar;
        int32_t entries;
    };
    const Case cases[] = {
        {"backspace on empty", U"\b", "", 8, 0},
        {"backspace removes", U"ab\b", "a", 8, 1},
        {"a character outside the BMP is one entry", U"a\U0001F600", "a\xF0\x9F\x98\x80", 0x1F600, 2},
        {"backspace removes it whole", U"a\U0001F600\b", "a", 8, 1},
    };
    for (const Case& c : cases) {
        // All cases share one fixture, so the text typed by the case before has to be emptied
        // first.
        IO_SetKeyboardString("");
        Type(c.typed);
        IO_Poll();
        EXPECT_EQ(GetVar("keyboard_string").Text(), c.want) << c.name;
        EXPECT_EQ(IO_GetLastChar(), c.lastChar) << c.name;
        EXPECT_EQ(g_IOTypedLength, c.entries) << c.name;
    }
}

// Typing and assigning have different limits: typed text holds up to 1023 characters, while an
// assigned string keeps its first 1024.
TEST_F(KeyboardState, TypedStringLimits) {
    Type(std::u32string(1023, U'a'));
    IO_Poll();
    EXPECT_EQ(g_IOTypedLength, 1023);
    IO_OnChar('b');  // the 1024th character first cuts the string to its last character
    IO_Poll();
    // The 1023 letters are cut down to the last a, then b is added, which gives two characters.
    EXPECT_EQ(GetVar("keyboard_string").Text(), "ab");

    SetVar("keyboard_string", Val(std::string(2000, 'z').c_str()));
    EXPECT_EQ(GetVar("keyboard_string").Text(), std::string(1024, 'z'));
    IO_Poll();
    EXPECT_EQ(g_IOTypedLength, 1024) << "the message side got the same string";
    // A number assigned to the string empties it; it is not turned into text.
    SetVar("keyboard_string", Val(5.0));
    EXPECT_EQ(GetVar("keyboard_string").Text(), "");
    // Five bytes but three characters, since each accented letter takes two bytes. The length is
    // right before any poll, and the character typed next is added after the third one.
    SetVar("keyboard_string", Val("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(g_IOTypedLength, 3);
    IO_OnChar('!');
    IO_Poll();
    EXPECT_EQ(GetVar("keyboard_string").Text(), "\xC3\xA9t\xC3\xA9!");
}

TEST_F(KeyboardState, ClearEmptiesKeysAndDevice0ButKeepsTouchDevices) {
    Type(U"abc");
    IO_OnKeyDown(kA, 0, false);
    IO_OnMouseButtonDown(2, 5, 5);
    // Bit 0 of a device's button bits is button 1, so this holds button 1 on device 3 without a
    // pointer message.
    IO_DeviceButtonBits()[3] = 1;
    IO_Poll();
    // Checked before the clear, as the later check that the device kept its button would prove
    // nothing if the button had not been down.
    ASSERT_TRUE(IO_MouseButtonDown(1, 3));
    IO_Clear();
    EXPECT_EQ(GetVar("keyboard_string").Text(), "");
    EXPECT_FALSE(IO_KeyDown(kA));
    EXPECT_FALSE(IO_MouseButtonDown(2, 0));
    EXPECT_TRUE(IO_MouseButtonDown(1, 3));
    // A second poll copies the message side to the frame again and would bring back whatever the
    // clear had left there.
    IO_Poll();
    EXPECT_FALSE(IO_KeyDown(kA)) << "the message side was cleared too";
    EXPECT_EQ(GetVar("keyboard_string").Text(), "");
}

// ---- mouse ----

class MouseState : public InputTest {};

TEST_F(MouseState, LeftButtonThroughFramesTakesPointerSlotZero) {
    IO_OnMouseMove(40, 30);
    IO_OnMouseButtonDown(1, 40, 30);
    // The pointer table changes with the message itself and does not wait for the poll. The poll
    // then turns a pointer that has just gone down into a moved one.
    EXPECT_EQ(IO_PointerSlots()[0].state, kPointerJustDown);
    IO_Poll();
    EXPECT_TRUE(IO_MouseButtonPressed(1, 0));
    EXPECT_TRUE(IO_MouseButtonDown(1, 0));
    EXPECT_EQ(IO_PointerSlots()[0].state, kPointerMoved);
    EXPECT_EQ(Input_GetDeviceWindowX(0), 40);
    EXPECT_EQ(Input_GetDeviceWindowY(0), 30);
    EXPECT_EQ(GetVar("mouse_button").Real(), 1);
    IO_OnMouseMove(50, 35);
    IO_Poll();
    EXPECT_FALSE(IO_MouseButtonPressed(1, 0));
    EXPECT_TRUE(IO_MouseButtonDown(1, 0));
    EXPECT_EQ(Input_GetDeviceWindowX(0), 50);
    IO_OnMouseButtonUp(1, 50, 35);
    // The release frame empties slot 0 again and sets mouse_button to 0, while mouse_lastbutton
    // still names the button that was used.
    IO_Poll();
    EXPECT_TRUE(IO_MouseButtonReleased(1, 0));
    EXPECT_FALSE(IO_MouseButtonDown(1, 0));
    EXPECT_EQ(GetVar("mouse_button").Real(), 0);
    EXPECT_EQ(GetVar("mouse_lastbutton").Real(), 1);
    EXPECT_EQ(IO_PointerSlots()[0].state, 0);
}

// This differs from the keyboard, where a tap within one frame shows both flags. For the mouse the
// release takes the place of the press, so code waiting for pressed does not see such a click.
TEST_F(MouseState, ClickBetweenPollsShowsOnlyTheRelease) {
    for (int32_t button : {1, 2}) {
        IO_OnMouseButtonDown(button, 1, 1);
        IO_OnMouseButtonUp(button, 1, 1);
        IO_Poll();
        EXPECT_FALSE(IO_MouseButtonPressed(button, 0)) << button;
        EXPECT_FALSE(IO_MouseButtonDown(button, 0)) << button;
        EXPECT_TRUE(IO_MouseButtonReleased(button, 0)) << button;
    }
}

TEST_F(MouseState, TouchInSlotZeroMovesTheMouseOffDevice0) {
    PointerSlot* slots = IO_PointerSlots();
    // The touch has to be in slot 0 before the mouse button message, since the mouse takes slot 1
    // because slot 0 is occupied. Its id 42 tells it from the mouse, whose pointer id is 0.
    slots[0] = PointerSlot{kPointerJustDown, 7, 8, 0, 42};  // a touch pointer
    IO_DeviceButtonBits()[0] = 1;
    IO_OnMouseMove(90, 90);
    IO_OnMouseButtonDown(1, 90, 90);  // the mouse takes slot 1
    EXPECT_EQ(slots[1].pointerId, 0);
    IO_Poll();
    EXPECT_EQ(Input_GetDeviceWindowX(1), 90);
    EXPECT_TRUE(IO_MouseButtonPressed(1, 1));
    EXPECT_TRUE(IO_MouseButtonDown(1, 0)) << "device 0 follows the touch's button bit";
}

TEST_F(MouseState, WheelFlagsLastOneFrame) {
    IO_OnWheelUp();
    // The amount is kept apart from the up and down flags, so the test sends both. The poll after
    // next sets both back.
    IO_OnWheelAmount(0.0f, 2.0f);
    IO_Poll();
    EXPECT_TRUE(IO_MouseWheelUp(0));
    EXPECT_FALSE(IO_MouseWheelDown(0));
    EXPECT_EQ(g_IOFrame.wheelAmountY[0], 2.0f);
    IO_Poll();
    EXPECT_FALSE(IO_MouseWheelUp(0));
    EXPECT_EQ(g_IOFrame.wheelAmountY[0], 0.0f);
    // A device number beyond the range is answered with false.
    EXPECT_FALSE(IO_MouseWheelUp(10));
}

TEST_F(MouseState, LockedMouseDeltaWaitsForTheWarmUp) {
    // Static, because the lambdas below have no captures and could not reach ordinary locals.
    static int32_t movedX = -1, movedY = -1;
    // The odd width shows the rounding of the centre: 101 / 2 gives 50, and 80 / 2 gives 40.
    g_InputServices.clientWidth = [] { return 101; };
    g_InputServices.clientHeight = [] { return 80; };
    g_InputServices.setMousePosition = [](int32_t x, int32_t y) { movedX = x, movedY = y; };
    IO_OnMouseMove(10, 10);
    IO_Poll();
    EXPECT_EQ(IO_GetMouseDeltaX(), 10);
    IO_SetMouseLocked(true);
    // Ten locked polls report no movement, although the mouse stands away from the centre all the
    // time.
    for (int i = 0; i < 10; ++i) {
        IO_OnMouseMove(60, 45);
        IO_Poll();
        EXPECT_EQ(IO_GetMouseDeltaX(), 0) << i;
    }
    // The eleventh poll is the first to report. The mouse still stands at 60, 45, so its distance
    // from the centre is 60 - 50 = 10 and 45 - 40 = 5, and the poll moves it back to 50, 40.
    IO_Poll();
    EXPECT_EQ(IO_GetMouseDeltaX(), 10);
    EXPECT_EQ(IO_GetMouseDeltaY(), 5);
    EXPECT_EQ(movedX, 50);
    EXPECT_EQ(movedY, 40);
}

// The game's switch is the window's: it locks the poll's mouse too, with the
// warm-up, and unlocking lets the delta follow the mouse again.
TEST_F(MouseState, TheWindowsLockSwitchLocksThePollsMouse) {
    Call("window_mouse_set_locked", {Val(1.0)});
    EXPECT_TRUE(g_IOFrame.mouseLocked);
    IO_OnMouseMove(30, 0);
    IO_Poll();
    EXPECT_EQ(IO_GetMouseDeltaX(), 0) << "warming up";
    Call("window_mouse_set_locked", {Val(0.0)});
    EXPECT_FALSE(g_IOFrame.mouseLocked);
    IO_OnMouseMove(35, 0);
    IO_Poll();
    // The delta is 35 - 30 = 5 and not 35: the warm-up poll reported nothing but still remembered
    // its position as the previous one.
    EXPECT_EQ(IO_GetMouseDeltaX(), 5);
}

TEST_F(MouseState, ClearMouseButtonAndSettersCheckRanges) {
    IO_OnMouseButtonDown(2, 0, 0);
    IO_Poll();
    // Clears the button on both sides. No button-up message is sent, so without the message side
    // the next poll would show the button as held again.
    IO_ClearMouseButton(2, 0);
    EXPECT_FALSE(IO_MouseButtonDown(2, 0));
    IO_Poll();
    EXPECT_FALSE(IO_MouseButtonDown(2, 0)) << "cleared on the message side too";
    IO_SetMouseButton(0, 3);
    EXPECT_EQ(IO_GetMouseButton(0), 3);
    // Button 6 and device 12 are out of range. Both calls are ignored and the 3 set before stays;
    // reading out of range gives 0 or false.
    IO_SetMouseButton(0, 6);
    IO_SetMouseButton(12, 1);
    EXPECT_EQ(IO_GetMouseButton(0), 3);
    EXPECT_EQ(IO_GetMouseButton(12), 0);
    EXPECT_FALSE(IO_MouseButtonDown(0, 0));
    EXPECT_FALSE(IO_MouseButtonDown(6, 0));
}

// ---- the legacy input file of the command line ----

TEST_F(KeyboardState, LegacyFileRecordsFramesAndPlaysThemBack) {
    // mkstemp writes the chosen name into this array, so it cannot be a string constant. The
    // descriptor is closed at once because IO_Init takes the path.
    char path[] = "/tmp/kw_legacy_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);

    // The first flag records and the second plays back. Three polls follow: an empty frame, one
    // with key, character and mouse position, and one with the release.
    IO_Init(path, true, false);
    IO_Poll();
    IO_OnKeyDown(kA, 0, false);
    IO_OnChar('q');
    IO_OnMouseMove(12, 34);
    IO_Poll();
    IO_OnKeyUp(kA, 0);
    IO_Poll();
    IO_Shutdown();

    FILE* f = fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    fseek(f, 0, SEEK_END);
    // One block of fixed size is written for each poll, the frame without input included.
    EXPECT_EQ(ftell(f), 3 * kLegacyBlockSize);
    fclose(f);

    IO_Init(path, true, true);  // playback wins
    IO_OnKeyDown(kB, 0, false);  // window input does not run while playing back
    // The first recorded frame is the empty one, so nothing is held after this poll and the
    // key-down just sent has no effect.
    IO_Poll();
    EXPECT_FALSE(IO_KeyDown(kB));
    IO_Poll();
    ExpectKey(kA, {true, true, false}, "second recorded frame");
    EXPECT_EQ(IO_GetMouseX(), 12);
    EXPECT_EQ(IO_GetMouseY(), 34);
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "q");
    IO_Poll();
    ExpectKey(kA, {false, false, true}, "third recorded frame");
    IO_Poll();  // past the end: only the frame flags are cleared
    ExpectKey(kA, {false, false, false}, "after the end");
    IO_Shutdown();
    // Goes back to running without a file, so that later tests neither record nor play back.
    IO_Init(nullptr, false, false);
    unlink(path);
}

// The window layer hands over a character outside the Basic Multilingual
// Plane whole: it is one entry of the typed text and the last character.
TEST_F(KeyboardState, AWholeCodePointOutsideTheBmpIsOneCharacter) {
    IO_SetKeyboardString("a");
    IO_OnChar(0x1F600);
    IO_Poll();
    EXPECT_EQ(GetVar("keyboard_string").Text(), "a\xF0\x9F\x98\x80");
    EXPECT_EQ(GetVar("keyboard_lastchar").Text(), "\xF0\x9F\x98\x80");
    // The letter and the character outside the plane count as two entries although they take five
    // bytes, which is why a single backspace leaves the a.
    EXPECT_EQ(g_IOTypedLength, 2);
    IO_OnChar(8);  // backspace takes the whole character away
    IO_Poll();
    EXPECT_EQ(GetVar("keyboard_string").Text(), "a");
}

}  // namespace
