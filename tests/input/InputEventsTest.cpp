// The keyboard and mouse passes over a small loaded game: which events fire,
// in which frame, for which instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runner/code/Kwl.h"
#include "runner/input/Events_Input.h"
#include "runner/input/IO_Internal.h"
#include "runner/object/Event_Dispatch.h"
#include "tests/input/InputTestSupport.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/ProfiledSections.h"

using namespace kwl;
using objtest::Ev;
using objtest::Log;
using objtest::Obj;

namespace {

// These match the order of the objects in SetUp's Load call: oKeys, oMouse, oGui. Reordering one
// means changing the other.
constexpr int32_t kKeys = 0;   // keyboard events
constexpr int32_t kMouse = 1;  // mouse events
constexpr int32_t kGui = 2;    // a mouse event on a GUI-space instance
bool g_spawn = false;

void Note(const char* what) { Log().push_back(what); }

}  // namespace

// The log line does not name the instance, so an event that reaches two instances shows up as the
// same text twice. The function name has to match the one in Load.
#define NOTE_EVENT(fn, text) \
    KWL_EVENT(fn) { Note(text); }

NOTE_EVENT(kwl_Object_oKeys_Keyboard_0, "kb none")
NOTE_EVENT(kwl_Object_oKeys_Keyboard_1, "kb any")
NOTE_EVENT(kwl_Object_oKeys_Keyboard_5, "kb 5")
NOTE_EVENT(kwl_Object_oKeys_KeyPress_0, "press none")
NOTE_EVENT(kwl_Object_oKeys_KeyPress_1, "press any")
NOTE_EVENT(kwl_Object_oKeys_KeyRelease_0, "release none")
NOTE_EVENT(kwl_Object_oKeys_KeyRelease_65, "release 65")
NOTE_EVENT(kwl_Object_oMouse_Mouse_0, "left held")
NOTE_EVENT(kwl_Object_oMouse_Mouse_3, "no button")
NOTE_EVENT(kwl_Object_oMouse_Mouse_4, "left pressed")
NOTE_EVENT(kwl_Object_oMouse_Mouse_7, "left released")
NOTE_EVENT(kwl_Object_oMouse_Mouse_10, "enter")
NOTE_EVENT(kwl_Object_oMouse_Mouse_11, "leave")
NOTE_EVENT(kwl_Object_oMouse_Mouse_50, "global left held")
NOTE_EVENT(kwl_Object_oMouse_Mouse_53, "global left pressed")
NOTE_EVENT(kwl_Object_oMouse_Mouse_60, "wheel up")
NOTE_EVENT(kwl_Object_oGui_Mouse_4, "gui pressed")

KWL_EVENT(kwl_Object_oKeys_Keyboard_65) {
    Note("kb 65");
    // Cleared before the instance is made, so a single request makes a single instance even when
    // several oKeys handle the key.
    if (g_spawn) {
        g_spawn = false;
        CurrentRoom->CreateInstanceAtDepth(0, 0, 0, kKeys);
    }
}

namespace {

class InputEvents : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        inputtest::EnsureRegistries();
        g_InputServices = InputServices{};
        IO_Init(nullptr, false, false);
        g_spawn = false;
        ASSERT_TRUE(Load({
            {"oKeys", -1, {{EVENT_KEYBOARD, 0, "kwl_Object_oKeys_Keyboard_0"},
                           {EVENT_KEYBOARD, 1, "kwl_Object_oKeys_Keyboard_1"},
                           {EVENT_KEYBOARD, 5, "kwl_Object_oKeys_Keyboard_5"},
                           {EVENT_KEYBOARD, 65, "kwl_Object_oKeys_Keyboard_65"},
                           {EVENT_KEYPRESS, 0, "kwl_Object_oKeys_KeyPress_0"},
                           {EVENT_KEYPRESS, 1, "kwl_Object_oKeys_KeyPress_1"},
                           {EVENT_KEYRELEASE, 0, "kwl_Object_oKeys_KeyRelease_0"},
                           {EVENT_KEYRELEASE, 65, "kwl_Object_oKeys_KeyRelease_65"}}},
            {"oMouse", -1, {{EVENT_MOUSE, 0, "kwl_Object_oMouse_Mouse_0"},
                            {EVENT_MOUSE, 3, "kwl_Object_oMouse_Mouse_3"},
                            {EVENT_MOUSE, 4, "kwl_Object_oMouse_Mouse_4"},
                            {EVENT_MOUSE, 7, "kwl_Object_oMouse_Mouse_7"},
                            {EVENT_MOUSE, 10, "kwl_Object_oMouse_Mouse_10"},
                            {EVENT_MOUSE, 11, "kwl_Object_oMouse_Mouse_11"},
                            {EVENT_MOUSE, 50, "kwl_Object_oMouse_Mouse_50"},
                            {EVENT_MOUSE, 53, "kwl_Object_oMouse_Mouse_53"},
                            {EVENT_MOUSE, 60, "kwl_Object_oMouse_Mouse_60"}}},
            {"oGui", -1, {{EVENT_MOUSE, 4, "kwl_Object_oGui_Mouse_4"}}},
        }));
        IO_Poll();
        Log().clear();
    }
    void TearDown() override {
        // Input shuts down before the services are replaced, since shutdown can still send key
        // releases through them.
        IO_Shutdown();
        g_InputServices = InputServices{};
        Game::TearDown();
    }

    CInstance* Box(int32_t object, float left, float top, float right, float bottom) {
        CInstance* inst = Create(object);
        inst->bboxLeft = left;
        inst->bboxTop = top;
        inst->bboxRight = right;
        inst->bboxBottom = bottom;
        return inst;
    }

    // One poll and one pass make a frame. Pressed and released states last for one poll, so each
    // call moves them on. The log is emptied first to return this frame's events alone.
    std::vector<std::string> Frame(void (*pass)()) {
        Log().clear();
        IO_Poll();
        pass();
        return Log();
    }
};

using Lines = std::vector<std::string>;

// The no-key events depend on the current frame, not on a change, so the second idle frame repeats
// them.
TEST_F(InputEvents, NoKeyEventsFireEveryFrameWithoutAKey) {
    Create(kKeys);
    EXPECT_EQ(Frame(Events_Keyboard), (Lines{"kb none", "press none", "release none"}));
    EXPECT_EQ(Frame(Events_Keyboard), (Lines{"kb none", "press none", "release none"}));
}

// The key's own event comes before the any-key one. "press any" fires in the first frame alone; in
// the release frame "release none" is missing because a key was released.
TEST_F(InputEvents, KeyFramesAndTheAnyKeySubtypes) {
    Create(kKeys);
    IO_OnKeyDown(65, 0, false);
    EXPECT_EQ(Frame(Events_Keyboard), (Lines{"kb 65", "kb any", "press any", "release none"}));
    EXPECT_EQ(Frame(Events_Keyboard), (Lines{"kb 65", "kb any", "press none", "release none"}));
    IO_OnKeyUp(65, 0);
    EXPECT_EQ(Frame(Events_Keyboard), (Lines{"release 65", "kb none", "press none"}))
        << "the object has no any-key release event";
}

// oKeys does handle code 5, so the missing "kb 5" shows that the pass skips it. The no-key events
// keep firing too, although Keyboard_Check counts such codes.
TEST_F(InputEvents, CodesBelowEightNeverFireNorCountAsAnyKey) {
    Create(kKeys);
    IO_OnKeyDown(5, 0, false);
    EXPECT_EQ(Frame(Events_Keyboard), (Lines{"kb none", "press none", "release none"}));
}

// The log has to be empty, not just free of key 65: the no-key events stay silent too.
TEST_F(InputEvents, DebugOverlayWithKeyboardFocusStopsTheWholePass) {
    Create(kKeys);
    g_InputServices.overlayWantsKeyboard = [] { return true; };
    IO_OnKeyDown(65, 0, false);
    EXPECT_TRUE(Frame(Events_Keyboard).empty());
}

// The new instance appears while "kb 65" runs, yet "kb any" and "press any" are logged once, so it
// gets neither. In the next frame both instances log "kb 65", giving the count of 2.
TEST_F(InputEvents, AnInstanceMadeDuringThePassGetsNoKeyboardEventThatFrame) {
    Create(kKeys);
    g_spawn = true;
    IO_OnKeyDown(65, 0, false);
    EXPECT_EQ(Frame(Events_Keyboard), (Lines{"kb 65", "kb any", "press any", "release none"}));
    const Lines next = Frame(Events_Keyboard);
    EXPECT_EQ(std::count(next.begin(), next.end(), "kb 65"), 2);
}

// The mouse at (10, 10) is inside the first box alone. Local events are logged once and global
// ones twice, once per instance; pressed comes before held, and enter comes last.
TEST_F(InputEvents, LeftPressFiresPressedAndHeldInThePressFrame) {
    Box(kMouse, 0, 0, 20, 20);
    Box(kMouse, 100, 100, 120, 120);  // not under the mouse: global events only
    IO_OnMouseMove(10, 10);
    IO_OnMouseButtonDown(1, 10, 10);
    EXPECT_EQ(Frame(Events_Mouse), (Lines{"left pressed", "global left pressed", "global left pressed", "left held",
                                          "global left held", "global left held", "enter"}));
    EXPECT_EQ(Frame(Events_Mouse), (Lines{"left held", "global left held", "global left held"}));
    IO_OnMouseButtonUp(1, 10, 10);
    IO_OnWheelUp();
    // The button is up in this frame, so "no button" fires together with the release. The wheel
    // event goes to both instances, wherever the mouse is.
    EXPECT_EQ(Frame(Events_Mouse), (Lines{"no button", "left released", "wheel up", "wheel up"}));
    IO_OnMouseMove(50, 50);
    EXPECT_EQ(Frame(Events_Mouse), (Lines{"leave"}));
    EXPECT_TRUE(Frame(Events_Mouse).empty()) << "leave fires once";
}

TEST_F(InputEvents, NoButtonAndTheHiddenWindow) {
    Box(kMouse, 0, 0, 20, 20);
    IO_OnMouseMove(5, 5);
    EXPECT_EQ(Frame(Events_Mouse), (Lines{"no button", "enter"}));
    // With the window visible "no button" would fire again here, so the empty log shows that the
    // whole pass stops.
    g_InputServices.windowVisible = [] { return false; };
    EXPECT_TRUE(Frame(Events_Mouse).empty());
}

TEST_F(InputEvents, TheMousePassIsAProfiledSectionWhileProfilingIsOn) {
    EXPECT_EQ(proftest::ProfiledSections([] { Events_Mouse(); }).count(kProfileHandleMouse), 1u);
}

TEST_F(InputEvents, GuiSpaceInstancesAreHitAtTheGuiPoint) {
    g_InputServices.windowToGui = [](float x, float y, float* gx, float* gy) {
        *gx = x + 500;
        *gy = y + 500;
    };
    g_InputServices.windowToRoom = [](float x, float y, float* rx, float* ry) {
        *rx = x - 1000;
        *ry = y - 1000;
    };
    // The GUI point of (10, 10) is (510, 510), inside this box; the room point is (-990, -990),
    // outside both. The second box contains the raw window point, so testing against that would
    // log an event for the wrong instance.
    CInstance* gui = Box(kGui, 500, 500, 520, 520);
    // The flag puts this instance in GUI space; being an oGui does not, as the second box shows.
    gui->instanceFlags |= kInstTreeGui;
    Box(kGui, 0, 0, 20, 20);  // in room space: the room point misses it
    IO_OnMouseMove(10, 10);
    IO_OnMouseButtonDown(1, 10, 10);
    EXPECT_EQ(Frame(Events_Mouse), (Lines{"gui pressed"}));
}

}  // namespace
