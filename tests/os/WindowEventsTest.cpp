// The window layer under a display: events reach the hooks as the runner's
// keys and buttons, the runner's window opens at the header's size and
// resizes, the clipboard round-trips, and the error report's dialog answers
// a quit request. Runs under xvfb-run.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/FileDialog.h"
#include "runner/os/Device.h"
#include "runner/os/Dialog.h"
#include "runner/input/Gamepad.h"
#include "runner/input/IO_Builtins.h"
#include "runner/input/IO_Internal.h"
#include "runner/input/IO_Main.h"
#include "runner/input/IO_VirtualKeys.h"
#include "runner/os/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/os/Window_Internal.h"
#include "runner/run/MainLoop.h"
#include "runner/run/ProgramEntry.h"
#include "runner/run/RoomLife.h"
#include "runner/run/SharedRunnerBlock.h"
#include "runner/run/DataPackage.h"
#include "runner/base/Thread.h"
#include "runner/run/Options.h"
#include "runner/run/Window.h"
#include "tests/os/TriangleScene.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/run/GameChangeChild.h"
#include "tests/os/SilentManager.h"
#include "tests/run/ParentBlock.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/ChildProcess.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

extern char** environ;

namespace {

struct Seen {
    std::vector<std::string> events;
};
Seen g_seen;

void Note(const std::string& text) { g_seen.events.push_back(text); }

void InstallRecorders() {
    g_seen = Seen();
    os::g_WindowHooks = os::WindowHooks{};
    os::g_WindowHooks.keyDown = [](int vk, int mods, bool repeat) {
        Note("down " + std::to_string(vk) + " mods " + std::to_string(mods) + (repeat ? " repeat" : ""));
    };
    os::g_WindowHooks.keyUp = [](int vk, int) { Note("up " + std::to_string(vk)); };
    os::g_WindowHooks.character = [](uint32_t c) { Note("char " + std::to_string(c)); };
    os::g_WindowHooks.mouseDown = [](int b, int x, int y) {
        Note("press " + std::to_string(b) + " at " + std::to_string(x) + "," + std::to_string(y));
    };
    os::g_WindowHooks.mouseUp = [](int b, int, int) { Note("release " + std::to_string(b)); };
    os::g_WindowHooks.wheel = [](float, float v) { Note("wheel " + std::to_string(int(v))); };
    os::g_WindowHooks.toggleFullscreen = [] { Note("fullscreen"); };
    os::g_WindowHooks.focusChanged = [](bool f) { Note(f ? "focus" : "blur"); };
    os::g_WindowHooks.deactivated = [] { Note("deactivated"); };
    os::g_WindowHooks.closeRequested = [] { Note("close"); };
}

void PushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint8 repeat = 0, Uint16 mod = KMOD_NONE) {
    SDL_Event e = {};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// Text the window's text input gives.
void PushText(const char* text) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
}

void PushButton(Uint32 type, Uint8 button) {
    SDL_Event e = {};
    e.type = type;
    e.button.button = button;
    e.button.x = 12;
    e.button.y = 34;
    SDL_PushEvent(&e);
}

void PushWindowEvent(Uint8 event, int a = 0, int b = 0) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = a;
    e.window.data2 = b;
    SDL_PushEvent(&e);
}

// The video subsystem stays up for the whole program: the display connection
// does not reopen once closed. A program that runs its cases one run each
// (the test main's reverse order) sets the environment up for every run: it
// is started once and closed when the program ends.
class VideoEnvironment : public ::testing::Environment {
 public:
    void SetUp() override {
        if (started_) return;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        started_ = true;
        std::atexit([] { SDL_QuitSubSystem(SDL_INIT_VIDEO); });
    }

 private:
    bool started_ = false;
};
::testing::Environment* const g_video = ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

// How long a new window's set-up waits for the X server's focus events.
constexpr int kSettlePumps = 10;
constexpr int kSettleMillis = 10;

class WindowEvents : public ::testing::Test {
 protected:
    void SetUp() override {
        char error[256];
        const os::WindowCreateDesc desc{"events", os::kWindowCentred, os::kWindowCentred, 200, 100, false, false, false,
                                        false};
        window_ = os::Window_Create(desc, error, sizeof error);
        ASSERT_NE(window_, nullptr) << error;
        // The X server tells of focus moving from the window of the case
        // before to this one a moment later: those events are taken in and
        // dropped before the case's own, which it pushes itself.
        for (int i = 0; i < kSettlePumps; ++i) {
            SDL_Delay(kSettleMillis);
            os::Window_PumpEvents(window_);
        }
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        InstallRecorders();
    }
    void TearDown() override {
        os::g_WindowHooks = os::WindowHooks{};
        os::Window_Destroy(window_);
    }
    std::vector<std::string> Pump() {
        os::Window_PumpEvents(window_);
        return g_seen.events;
    }
    os::Window* window_ = nullptr;
};

}  // namespace

TEST_F(WindowEvents, ControlAndAltComeAsGenericThenSideKey) {
    PushKey(SDL_KEYDOWN, SDLK_RCTRL, SDL_SCANCODE_RCTRL);
    PushKey(SDL_KEYUP, SDLK_RCTRL, SDL_SCANCODE_RCTRL);
    PushKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT);
    PushKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 1, KMOD_LSHIFT | KMOD_RCTRL);
    // Control with a letter types its control character too (1 for A).
    std::vector<std::string> expected = {"down 17 mods 0", "down 163 mods 0", "up 17", "up 163", "down 18 mods 0",
                                         "down 164 mods 0", "down 16 mods 0", "down 65 mods 5 repeat", "char 1"};
    EXPECT_EQ(Pump(), expected);
}

TEST_F(WindowEvents, AltEnterAsksForFullscreenAndBackspaceEditsText) {
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    SDL_Event text = {};
    text.type = SDL_TEXTINPUT;
    strcpy(text.text.text, "a\xC3\xA9");
    SDL_PushEvent(&text);
    std::vector<std::string> seen = Pump();
    ASSERT_EQ(seen.size(), 6u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0], "down 13 mods 2");
    EXPECT_EQ(seen[1], "fullscreen");
    EXPECT_EQ(seen[3], "char 8");
    EXPECT_EQ(seen[4], "char 97");
    EXPECT_EQ(seen[5], "char 233");
}

TEST_F(WindowEvents, ButtonsWheelAndCapture) {
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    Pump();
    EXPECT_EQ(window_->captureCount, 2);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    Pump();
    EXPECT_EQ(window_->captureCount, 1);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    SDL_PushEvent(&wheel);  // no movement: not passed on
    wheel.wheel.y = -1;
    SDL_PushEvent(&wheel);
    std::vector<std::string> expected = {"press 2 at 12,34", "press 3 at 12,34", "release 2", "release 3", "wheel -1"};
    EXPECT_EQ(Pump(), expected);
    EXPECT_EQ(window_->captureCount, 0);
    // Losing the focus drops the capture count.
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_EQ(window_->captureCount, 0);
    EXPECT_EQ(g_seen.events.back(), "deactivated");
}

// The services the runner installs for the input module: synthetic keys come
// back as the window's own key events, and the system's key state is what the
// poll reads for the two Shift keys, which never come as messages of their own.
TEST_F(WindowEvents, TheRunnersKeyServicesReachTheSystem) {
    Run_InstallInputServices();
    ASSERT_NE(g_InputServices.sendKey, nullptr);
    g_InputServices.sendKey('A', true);
    g_InputServices.sendKey(0xA1, true);  // right Shift: the generic key
    g_InputServices.sendKey(0xA1, false);
    g_InputServices.sendKey(0xFF, true);  // no key of the keyboard: dropped
    std::vector<std::string> expected = {"down 65 mods 0", "down 16 mods 0", "up 16"};
    EXPECT_EQ(Pump(), expected);

    // A key held at the X server: right Shift held is 161 and 16, not 160.
    if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    os::Window_Raise(window_);
    // By its key code (62, Shift_R on the server's keymap): by name xdotool
    // presses the left Shift along with it.
    ASSERT_EQ(system("timeout -k 5 20 xdotool keydown 62"), 0);
    bool down = false;
    for (int i = 0; i < 50 && !down; ++i) {
        SDL_Delay(kSettleMillis);
        Pump();
        down = g_InputServices.osKeyDown(0xA1);
    }
    const bool leftDown = g_InputServices.osKeyDown(0xA0);
    IO_Init(nullptr, false, false);
    IO_Poll();
    IO_OnKeyDown(16, 0, false);
    IO_Poll();
    const bool rightHeld = IO_KeyDown(161), shiftHeld = IO_KeyDown(16), leftHeld = IO_KeyDown(160);
    if (system("timeout -k 5 20 xdotool keyup 62") != 0) ADD_FAILURE() << "right Shift stays held";
    for (int i = 0; i < 5; ++i) Pump();
    IO_Shutdown();
    g_InputServices = InputServices{};
    EXPECT_TRUE(down);
    EXPECT_FALSE(leftDown);
    EXPECT_TRUE(rightHeld);
    EXPECT_TRUE(shiftHeld);
    EXPECT_FALSE(leftHeld);
}

// keyboard_check_direct reads the keyboard and the mouse themselves: keys and
// buttons held at the X server while another window has the focus are down,
// as the built-in answers game code, and up again once let go. The generic
// Control is either side's key; a keypad key is its digit while Num Lock is
// on and the key it is then (End, Clear, Delete) while it is off, as
// keyboard_get_numlock reads Num Lock, and the keypad's Delete of a comma
// layout is Decimal then, as its key events are; a key whose first layout
// group types no key of its own is what its second group types; a key of two
// Latin groups is what the active group types, and a key of one group stays
// what it types when the second is active; a key that a change of the
// keyboard's mapping makes type F20 is F20 from then on; the mouse buttons
// are codes 2, 4, 5 and 6, none of them any key.
TEST_F(WindowEvents, DirectKeyChecksSeeKeysHeldWhileAnotherWindowHasTheFocus) {
    if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    Run_InstallInputServices();
    int32_t id = -1;
    if (!Function_FindIdByName("keyboard_check_direct", &id)) Input_RegisterInteractionBuiltins();
    auto direct = [](int key) {
        RValue arg;
        Value_InitReal(&arg, key);
        RValue result = testcall::CallValue("keyboard_check_direct", {arg});
        const double down = Value_AsReal(&result);
        Value_Free(&result);
        return down;
    };
    auto numLock = [] {
        RValue result = testcall::CallValue("keyboard_get_numlock", {});
        const double on = Value_AsReal(&result);
        Value_Free(&result);
        return on;
    };
    auto wait = [this](const std::function<bool()>& done) {
        for (int i = 0; i < 50 && !done(); ++i) {
            SDL_Delay(kSettleMillis);
            Pump();
        }
    };
    // Whatever fails, no key or button stays held and Num Lock goes off again.
    struct Restore {
        std::string release;
        std::string numLockKey;
        bool numLockOn = false;
        int group = 0;
        ~Restore() {
            if (!release.empty() && system(release.c_str()) != 0) ADD_FAILURE() << "stays held: " << release;
            if (group != 0 && !FocusHolder_LockGroup(0)) ADD_FAILURE() << "the first layout group is not active again";
            if (numLockOn && system(("timeout -k 5 20 xdotool key " + numLockKey).c_str()) != 0)
                ADD_FAILURE() << "Num Lock stays on";
            FocusHolder_Stop();
            g_InputServices = InputServices{};
        }
    } restore;
    ASSERT_TRUE(FocusHolder_Start());
    wait([this] { return SDL_GetKeyboardFocus() != window_->native; });
    ASSERT_NE(SDL_GetKeyboardFocus(), window_->native) << "the game window keeps the focus";
    // The pointer over the focus holder's window (at 0,0), away from the game's.
    ASSERT_EQ(system("timeout -k 5 20 xdotool mousemove 20 20"), 0);
    const int numLockCode = FocusHolder_Keycode("Num_Lock");
    ASSERT_NE(numLockCode, 0) << "no key is Num Lock";
    restore.numLockKey = std::to_string(numLockCode);
    struct Case {
        const char* keysym;               // the key held: the one that types it, or a spare one mapped onto mapped
        std::vector<std::string> mapped;  // when not empty, a key that typed nothing is mapped onto these first
        int button;                       // when not 0, the X mouse button held in place of a key
        bool numLock;                     // Num Lock is on while it is held
        std::vector<int> down, up;        // up: codes that stay up while it is held
        int group = 0;                    // the active layout group while it is held
    } cases[] = {
        {"k", {}, 0, false, {'K'}, {'L', 0}},
        {"Control_R", {}, 0, false, {0x11, 0xA3}, {0xA2}},
        {"KP_End", {}, 0, false, {0x23}, {0x61, '1'}},
        {"KP_End", {}, 0, true, {0x61}, {0x23, '1'}},
        {"KP_Begin", {}, 0, false, {0x0C}, {0x65}},
        {"KP_Delete", {}, 0, true, {0x6E}, {0x2E}},
        {"KP_Enter", {}, 0, true, {0x0D}, {}},
        {"KP_Separator", {"KP_Delete", "KP_Separator"}, 0, true, {0x6E}, {0x6C, 0x2E}},
        {"F20", {"F20"}, 0, false, {0x83}, {0x84}},
        {"Cyrillic_ka", {"Cyrillic_ka", "Cyrillic_KA", "q", "Q"}, 0, false, {'Q'}, {'W'}},
        {"b", {"a", "A", "b", "B"}, 0, false, {'B'}, {'A'}, 1},
        {"k", {}, 0, false, {'K'}, {'L'}, 1},
        {"a", {"a", "A", "b", "B"}, 0, false, {'A'}, {'B'}, 0},
        {"right button", {}, 3, false, {2}, {4, 1}},
        {"middle button", {}, 2, false, {4}, {2, 1}},
        {"first side button", {}, 8, false, {5}, {6, 1}},
        {"second side button", {}, 9, false, {6}, {5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        if (c.numLock != restore.numLockOn) {
            ASSERT_EQ(system(("timeout -k 5 20 xdotool key " + restore.numLockKey).c_str()), 0);
            restore.numLockOn = c.numLock;
            wait([&] { return numLock() == (c.numLock ? 1 : 0); });
        }
        EXPECT_EQ(numLock(), c.numLock ? 1 : 0);
        std::string press, release;
        if (c.button != 0) {
            press = "timeout -k 5 20 xdotool mousedown " + std::to_string(c.button);
            release = "timeout -k 5 20 xdotool mouseup " + std::to_string(c.button);
        } else {
            const int code = c.mapped.empty() ? FocusHolder_Keycode(c.keysym) : FocusHolder_MapSpareKey(c.mapped);
            ASSERT_NE(code, 0) << "no key types it";
            press = "timeout -k 5 20 xdotool keydown " + std::to_string(code);
            release = "timeout -k 5 20 xdotool keyup " + std::to_string(code);
        }
        // After the mapping: a keyboard of one group has no second before.
        if (c.group != restore.group) {
            ASSERT_TRUE(FocusHolder_LockGroup(c.group)) << "no layout group " << c.group;
            restore.group = c.group;
        }
        ASSERT_EQ(system(press.c_str()), 0);
        restore.release = release;
        wait([&] { return direct(c.down[0]) == 1; });
        for (int key : c.down) EXPECT_EQ(direct(key), 1) << key;
        for (int key : c.up) EXPECT_EQ(direct(key), 0) << key;
        if (c.button == 0) {
            EXPECT_EQ(direct(1), 1);
        }
        restore.release.clear();
        ASSERT_EQ(system(release.c_str()), 0) << "the key stays held";
        wait([&] { return direct(c.down[0]) == 0; });
        for (int key : c.down) EXPECT_EQ(direct(key), 0) << key;
        EXPECT_EQ(direct(1), 0);
    }

    // The left button is code 1 of the system's key state, which the
    // built-in's code 1 (any key of 8..254) does not ask about.
    ASSERT_EQ(system("timeout -k 5 20 xdotool mousedown 1"), 0);
    restore.release = "timeout -k 5 20 xdotool mouseup 1";
    wait([] { return g_InputServices.osKeyDown(1); });
    EXPECT_TRUE(g_InputServices.osKeyDown(1));
    EXPECT_EQ(direct(1), 0);
    restore.release.clear();
    ASSERT_EQ(system("timeout -k 5 20 xdotool mouseup 1"), 0);
    wait([] { return !g_InputServices.osKeyDown(1); });
    EXPECT_FALSE(g_InputServices.osKeyDown(1));
}

TEST_F(WindowEvents, ClosingEndsThePump) {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(os::Window_PumpEvents(window_));
    EXPECT_EQ(g_seen.events, std::vector<std::string>{"close"});
}

TEST_F(WindowEvents, ClipboardRoundTrips) {
    ASSERT_TRUE(os::Clipboard_SetText("Stage 1-2 \xE2\x98\x85"));
    EXPECT_TRUE(os::Clipboard_HasText());
    EXPECT_EQ(os::Clipboard_GetText(), "Stage 1-2 \xE2\x98\x85");
    ASSERT_TRUE(os::Clipboard_SetText(""));
    EXPECT_FALSE(os::Clipboard_HasText());
    EXPECT_EQ(os::Clipboard_GetText(), "");
}

// The runner's window: opens at the header's size, follows window_set_size,
// answers resize events with a display request, and registers a pause when
// the focus goes away.
TEST(RunnerWindow, OpensAtTheHeaderSizeAndResizes) {
    g_GameHeader = GameHeader();
    // No request of a window of an earlier case stands.
    g_DisplayRequest = DisplayResizeRequest();
    ASSERT_TRUE(Window_Create(320, 240));
    EXPECT_EQ(Window_GetClientWidth(), 320);
    EXPECT_EQ(Window_GetClientHeight(), 240);
    EXPECT_EQ(Window_GetInitialWidth(), 320);
    EXPECT_STREQ(Window_GetCaption(), "Made with Kilnworks");
    Window_SetSize(400, 300);
    for (int i = 0; i < 50 && Window_GetClientWidth() != 400; ++i) {
        Win_ProcessMessages();
        SDL_Delay(10);
    }
    EXPECT_EQ(Window_GetClientWidth(), 400);
    EXPECT_EQ(Window_GetClientHeight(), 300);

    // The resize above arrives as an event too, once the X server has sent
    // it: it is waited for, so that it cannot land after the one pushed
    // below. A new one counts once the display code has used up the
    // countdown.
    for (int i = 0; i < 50 && g_DisplayRequest.width != 400; ++i) {
        Win_ProcessMessages();
        SDL_Delay(10);
    }
    // The server may send the size more than once (resized, then changed).
    for (int i = 0; i < kSettlePumps; ++i) {
        SDL_Delay(kSettleMillis);
        Win_ProcessMessages();
    }
    g_DisplayRequest = DisplayResizeRequest();
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 500, 360);
    Win_ProcessMessages();
    EXPECT_EQ(g_DisplayRequest.width, 500);
    EXPECT_EQ(g_DisplayRequest.height, 360);
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 10);

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Win_ProcessMessages();
    OsPause_Update();
    EXPECT_TRUE(Os_IsPaused());
    OsPause_Update();
    EXPECT_FALSE(Os_IsPaused());

    // Placed by its client area; dragged off every monitor it comes back with
    // its near edge on the nearest monitor's edge.
    Window_SetPosition(40, 50);
    for (int i = 0; i < 50 && Window_GetScreenX() != 40; ++i) {
        Win_ProcessMessages();
        SDL_Delay(10);
    }
    EXPECT_EQ(Window_GetScreenX(), 40);
    EXPECT_EQ(Window_GetScreenY(), 50);
    Window_SetPosition(-5000, 50);
    for (int i = 0; i < 50 && Window_GetScreenX() != -5000; ++i) {
        Win_ProcessMessages();
        SDL_Delay(10);
    }
    Window_KeepOnMonitor();
    for (int i = 0; i < 50 && Window_GetScreenX() != 0; ++i) {
        Win_ProcessMessages();
        SDL_Delay(10);
    }
    EXPECT_EQ(Window_GetScreenX(), 0);
    EXPECT_EQ(Window_GetScreenY(), 50);

    std::vector<MonitorRecord> monitors;
    ASSERT_GE(Window_ListMonitors(0, 0, 10, 10, &monitors), 1);
    EXPECT_EQ(monitors[0].visible[2], 10.0);
    // Touching the monitor only along its left edge: no visible part.
    Window_ListMonitors(-10, 0, 0, 10, &monitors);
    EXPECT_EQ(monitors[0].visible[0], 0.0);
    EXPECT_EQ(monitors[0].visible[2], 0.0);
    Window_Destroy();
}

// Creating the window tells its steps on the start-up console (printing with
// "-debugoutput"); a close request tells "###game_end###254" on the error
// console; only the vertical wheel reaches the input layer.
TEST(RunnerWindow, CreationLinesCloseLineAndTheVerticalWheel) {
    g_GameHeader = GameHeader();
    const std::string log = (std::filesystem::temp_directory_path() / "kw_window_debug.log").string();
    Console_SetLogFiles("", log.c_str());
    {
        ConsoleCapture console;
        ASSERT_TRUE(Window_Create(320, 240));
        EXPECT_TRUE(console.Has("AdjustWindowRectEx\nRegisterClassEx\nCreateWindowEx\n")) << console.text;
    }
    Console_SetLogFiles("", "");
    std::filesystem::remove(log);
    for (int i = 0; i < kSettlePumps; ++i) {
        SDL_Delay(kSettleMillis);
        Win_ProcessMessages();
    }
    // The frame takes the pump's input into its state.
    IO_Clear();
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.x = 2;  // horizontal only: not passed on
    SDL_PushEvent(&wheel);
    Win_ProcessMessages();
    IO_ApplyWindowInput();
    EXPECT_EQ(g_IOFrame.wheelAmountX[0], 0.0f);
    EXPECT_EQ(g_IOFrame.wheelAmountY[0], 0.0f);
    EXPECT_FALSE(IO_MouseWheelUp(0));
    wheel.wheel.y = 1;
    SDL_PushEvent(&wheel);
    Win_ProcessMessages();
    IO_ApplyWindowInput();
    EXPECT_EQ(g_IOFrame.wheelAmountX[0], 0.0f);
    EXPECT_EQ(g_IOFrame.wheelAmountY[0], 1.0f);
    EXPECT_TRUE(IO_MouseWheelUp(0));
    {
        OutputConsoleCapture errors;
        PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        EXPECT_FALSE(Win_ProcessMessages());
        EXPECT_EQ(errors.text, "###game_end###254\n");
    }
    Window_Destroy();
}

// The message pump runs on the main thread only: another thread's call
// leaves a close request for the main thread's next pass.
TEST(RunnerWindow, OnlyTheMainThreadPumps) {
    g_GameHeader = GameHeader();
    ASSERT_TRUE(Window_Create(320, 240));
    Thread_MarkMainThread();
    // What the window system sent before the close.
    for (int i = 0; i < kSettlePumps; ++i) {
        SDL_Delay(kSettleMillis);
        Win_ProcessMessages();
    }
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    bool workerPumped = false;
    std::thread worker([&] { workerPumped = !Win_ProcessMessages(); });
    worker.join();
    EXPECT_FALSE(workerPumped);
    EXPECT_FALSE(Win_ProcessMessages());
    Window_Destroy();
}

// Waits until the window's position (and size) settle at what was asked.
bool SettlesAt(int x, int y, int w, int h) {
    for (int i = 0; i < 50; ++i) {
        Win_ProcessMessages();
        if (Window_GetScreenX() == x && Window_GetScreenY() == y && Window_GetClientWidth() == w &&
            Window_GetClientHeight() == h) {
            return true;
        }
        SDL_Delay(10);
    }
    return false;
}

// The game's window, 320 x 240, with the input layer started on it: the X
// server's focus events for the new window come first and are dropped.
bool OpenWindowForInput() {
    g_GameHeader = GameHeader();
    if (!Window_Create(320, 240)) return false;
    for (int i = 0; i < kSettlePumps; ++i) {
        SDL_Delay(kSettleMillis);
        Win_ProcessMessages();
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    IO_Init(nullptr, false, false);
    IO_Poll();
    return true;
}

TEST(RunnerWindow, StaysInsideItsMonitorAfterADisplayRequest) {
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    g_GameHeader = GameHeader();
    g_GameHeader.optionFlags = kGameHeaderBorderless;
    ASSERT_TRUE(Window_Create(320, 240));
    g_DisplayRequest = DisplayResizeRequest();

    // Sticking out past the right and bottom edges: moved back in.
    Window_SetPosition(screen.x + screen.w - 100, screen.y + screen.h - 50);
    ASSERT_TRUE(SettlesAt(screen.x + screen.w - 100, screen.y + screen.h - 50, 320, 240));
    Window_ClampToMonitor();
    EXPECT_TRUE(SettlesAt(screen.x + screen.w - 320, screen.y + screen.h - 240, 320, 240));

    // A new size is centred when the display resets, then kept inside.
    Window_SetSize(400, 300);
    for (int frame = 0; frame < 10; ++frame) Window_UpdateDisplay();
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 0);
    EXPECT_TRUE(SettlesAt(screen.x + (screen.w - 400 + 1) / 2, screen.y + (screen.h - 300 + 1) / 2, 400, 300));
    Window_Destroy();
    g_GameHeader = GameHeader();
    g_DisplayRequest = DisplayResizeRequest();
}

// A live wallpaper's window ("-wallpaper") is neither moved nor centred.
TEST(RunnerWindow, AWallpapersWindowStaysWhereItIs) {
    g_GameHeader = GameHeader();
    g_DisplayRequest = DisplayResizeRequest();
    ASSERT_TRUE(Window_Create(320, 240));
    Window_SetPosition(40, 50);
    ASSERT_TRUE(SettlesAt(40, 50, 320, 240));
    CommandLineOptions options;
    CommandLine_Parse("-wallpaper", &options);
    ASSERT_TRUE(options.wallpaper);
    const CommandLineOptions kept = g_CommandLine;
    g_CommandLine.wallpaper = options.wallpaper;
    Window_SetPosition(90, 110);
    Window_Center();
    for (int i = 0; i < kSettlePumps; ++i) {
        SDL_Delay(kSettleMillis);
        Win_ProcessMessages();
    }
    g_CommandLine = kept;
    EXPECT_EQ(Window_GetScreenX(), 40);
    EXPECT_EQ(Window_GetScreenY(), 50);
    Window_Destroy();
    g_DisplayRequest = DisplayResizeRequest();
}

// A game change made from a window at (70, 60), 400 x 300: a child process
// of this program (a successful change ends the process that makes it).
int WindowGameChange() {
    g_GameHeader = GameHeader();
    g_DisplayRequest = DisplayResizeRequest();
    if (!Window_Create(320, 240)) return 3;
    Window_SetRectangle(70, 60, 400, 300);
    if (!SettlesAt(70, 60, 400, 300)) return 4;
    return changetest::StartFromSettings();
}
const bool kWindowGameChange = testchild::Register("window-game-change", WindowGameChange);

// A game change writes its window's place, size and style into the block
// the new runner is handed, marked as a window to take over; a new runner
// that ends before showing a frame ends this one with its exit code.
TEST(RunnerWindow, AGameChangeHandsTheWindowsPlaceAndSizeToTheNewRunner) {
    const changetest::CopierRun run = changetest::RunToCopier("window-game-change", 7);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status << "\n" << run.out;
    EXPECT_EQ(WEXITSTATUS(run.status), 7) << run.out;
    ASSERT_TRUE(run.copied) << run.out;
    EXPECT_EQ(run.block.windowX, 70);
    EXPECT_EQ(run.block.windowY, 60);
    EXPECT_EQ(run.block.outerWidth, 400);
    EXPECT_EQ(run.block.outerHeight, 300);
    EXPECT_EQ(run.block.createStyle, kBlockStyleBorder);
    EXPECT_EQ(run.block.fullscreen, 0);
    EXPECT_NE(run.block.ownerThreadId, 0u);
    EXPECT_EQ(run.block.readyCounter, 0);
}

// A runner that a game change started finds the old window's place, size
// and style in the block it inherited and makes its window there; the first
// frame it shows in that window is told to the runner that handed it over,
// once. A later window of the process (an "-exit" game's) opens as its
// header asks.
TEST(RunnerWindow, AGameChangesBlockHandsTheWindowOver) {
    const blocktest::ParentBlock block = blocktest::MakeParentBlock();
    SharedRunnerBlock* parent = block.view;
    ASSERT_NE(parent, nullptr);
    parent->outerWidth = 400;
    parent->outerHeight = 300;
    parent->windowX = 70;
    parent->windowY = 60;
    parent->savedWidth = 400;
    parent->savedHeight = 300;
    parent->createStyle = 0;  // borderless
    parent->ownerThreadId = uint32_t(getpid());
    setenv("KILNWORKS_RUNNER_BLOCK_HANDLE", block.Handle().c_str(), 1);
    g_GameHeader = GameHeader();
    g_DisplayRequest = DisplayResizeRequest();

    // As the runner starts: the block, the window, the device, then frames.
    SharedRunnerBlock_Open();
    int width = 0, height = 0;
    Program_WindowSize(&width, &height);
    os::Window* window = Program_OpenWindow(width, height);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SettlesAt(70, 60, 400, 300));
    EXPECT_NE(SDL_GetWindowFlags(os::Window_Native(window)) & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_FALSE(Window_IsFullscreen());
    EXPECT_EQ(Window_GetInitialWidth(), 400);
    ASSERT_TRUE(GR_D3D_Init(os::Window_Native(window), width, height, 0));
    for (int frame = 0; frame < 3; ++frame) {
        GR_BeginFrame();
        ASSERT_TRUE(GR_EndFrame(true)) << frame;
    }
    EXPECT_EQ(__atomic_load_n(&parent->readyCounter, __ATOMIC_SEQ_CST), 1);
    GR_Shutdown();
    Window_Destroy();
    ASSERT_TRUE(Window_Create(320, 240));
    EXPECT_EQ(Window_GetClientWidth(), 320);
    EXPECT_EQ(Window_GetClientHeight(), 240);
    Window_Destroy();
    g_DisplayRequest = DisplayResizeRequest();
    // The block stays this process's: the runner keeps it for a game change of its own.
    munmap(parent, sizeof(SharedRunnerBlock));
}

// While the display-reset countdown runs, the size asked for is already the
// display size the frames draw at; the swap chain follows at the reset.
TEST(RunnerWindow, ACountingResetDrawsAtTheAskedSizeAtOnce) {
    g_GameHeader = GameHeader();
    ASSERT_TRUE(Window_Create(320, 240));
    ASSERT_TRUE(GR_D3D_Init(os::Window_Native(Window_Get()), 320, 240, 0));
    g_DisplayRequest = DisplayResizeRequest();
    Window_SetSize(200, 150);
    ASSERT_EQ(g_DisplayRequest.resetCountdown, 10);
    Window_UpdateDisplay();
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 9);
    int w = 0, h = 0;
    GR_GetDisplaySize(&w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    GR_Shutdown();
    Window_Destroy();
    g_DisplayRequest = DisplayResizeRequest();
}

// The input query over the game window is a text-entry dialog: typing,
// Backspace and Return give the edited text; Escape cancels.
TEST(RunnerWindow, InputQueryTakesTypedText) {
    g_GameHeader = GameHeader();
    ASSERT_TRUE(Window_Create(320, 240));
    PushText("Hel");
    PushKey(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    PushText("y!");
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
    std::string result;
    EXPECT_TRUE(os::Dialog_InputQuery("Game", "Your name?", "Mia ", &result));
    EXPECT_EQ(result, "Mia Hey!");

    PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(os::Dialog_InputQuery("Game", "Your name?", "Mia", &result));
    EXPECT_EQ(result, "");
    Window_Destroy();
    g_GameHeader = GameHeader();
}

// The input query's prompt area holds one line more than its prompt: a
// prompt of two short lines takes three. The dialog's lines are 16 pixels
// high; below the prompt area come a 26-pixel field, 28-pixel buttons and
// margins of 12 pixels (6 between the prompt and the field).
TEST(RunnerWindow, InputQueryPromptAreaHasALineBelowThePrompt) {
    g_GameHeader = GameHeader();
    ASSERT_TRUE(Window_Create(320, 240));
    static Uint32 gameWindow = 0;
    static int dialogHeight = 0;
    gameWindow = SDL_GetWindowID(os::Window_Native(Window_Get()));
    const SDL_EventFilter watch = [](void*, SDL_Event* e) {
        if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SHOWN && e->window.windowID != gameWindow) {
            if (SDL_Window* dialog = SDL_GetWindowFromID(e->window.windowID)) SDL_GetWindowSize(dialog, nullptr, &dialogHeight);
        }
        return 0;
    };
    SDL_AddEventWatch(watch, nullptr);
    const struct {
        const char* prompt;
        int lines;
    } cases[] = {{"Your name?", 2}, {"Your name\nplease", 3}, {"", 2}};
    for (const auto& c : cases) {
        dialogHeight = 0;
        PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        std::string result;
        EXPECT_FALSE(os::Dialog_InputQuery("Game", c.prompt, "", &result));
        EXPECT_EQ(dialogHeight, 12 + c.lines * 16 + 6 + 26 + 12 + 28 + 12) << c.prompt;
    }
    SDL_DelEventWatch(watch, nullptr);
    Window_Destroy();
    g_GameHeader = GameHeader();
}

// The login dialog over the game window has a field for the user name and
// one for the password, filled with the names offered: typing goes to the
// focused field (the user name's first), Tab moves the focus, Return gives
// both texts; Escape cancels with both emptied.
TEST(RunnerWindow, LoginDialogTakesTheUserNameAndThePassword) {
    g_GameHeader = GameHeader();
    ASSERT_TRUE(Window_Create(320, 240));
    PushText("y");
    PushKey(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB);
    PushKey(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    PushText("x#1");
    PushKey(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB);
    PushText("!");
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
    std::string user = "old", password = "old";
    EXPECT_TRUE(os::Dialog_Login("bo", "pw", &user, &password));
    EXPECT_EQ(user, "boy!");
    EXPECT_EQ(password, "px#1");

    PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(os::Dialog_Login("bo", "pw", &user, &password));
    EXPECT_EQ(user, "");
    EXPECT_EQ(password, "");
    Window_Destroy();
    g_GameHeader = GameHeader();
}

// Text typed into the game window edits keyboard_string as the window gives
// it: whole characters from its text events (one outside the BMP included),
// Backspace from its key, once more for every repeat while it is held. The
// other control characters a key types (Tab, Return, Escape, Control with a
// letter, Control with Return) are the last character typed, and add nothing
// to the string; Control with Backspace types the delete character, which
// the string takes like any other character from 32 up.
TEST(RunnerWindow, TypedStringEditing) {
    ASSERT_TRUE(OpenWindowForInput());
    // One thing typed: a text event's text, or else a key pressed (held when
    // repeat is set) and let go.
    struct Typed {
        const char* text;
        SDL_Keycode key;
        SDL_Scancode scancode;
        Uint8 repeat;
        Uint16 mod = KMOD_NONE;
    };
    const Typed backspace{nullptr, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0};
    const Typed held{nullptr, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 2};
    const Typed tab{nullptr, SDLK_TAB, SDL_SCANCODE_TAB, 0};
    const Typed enter{nullptr, SDLK_RETURN, SDL_SCANCODE_RETURN, 0};
    const Typed escape{nullptr, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0};
    const Typed padEnter{nullptr, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0};
    const Typed controlC{nullptr, SDLK_c, SDL_SCANCODE_C, 0, KMOD_LCTRL};
    const Typed controlEnter{nullptr, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, KMOD_RCTRL};
    const Typed controlBackspace{nullptr, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, KMOD_LCTRL};
    auto text = [](const char* t) { return Typed{t, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0}; };
    struct Case {
        const char* name;
        std::vector<Typed> typed;
        std::string want;
        int32_t lastChar;
    };
    const Case cases[] = {
        {"backspace on empty", {backspace}, "", 8},
        {"backspace removes", {text("ab"), backspace}, "a", 8},
        {"held backspace removes one a repeat", {text("abcd"), held}, "a", 8},
        {"control characters add nothing", {text("a"), tab, enter, escape, text("b")}, "ab", 'b'},
        {"tab", {text("a"), tab}, "a", 9},
        {"return", {text("a"), enter}, "a", 13},
        {"keypad enter", {padEnter}, "", 13},
        {"escape", {text("a"), escape}, "a", 27},
        {"control with a letter", {text("a"), controlC}, "a", 3},
        {"control with return", {text("a"), controlEnter}, "a", 10},
        {"control with backspace", {text("a"), controlBackspace}, "a\x7F", 127},
        {"a character outside the BMP", {text("a\xF0\x9F\x98\x80")}, "a\xF0\x9F\x98\x80", 0x1F600},
        {"backspace removes it whole", {text("a\xF0\x9F\x98\x80"), backspace}, "a", 8},
    };
    for (const Case& c : cases) {
        IO_SetKeyboardString("");
        for (const Typed& t : c.typed) {
            if (t.text != nullptr) {
                SDL_Event e = {};
                e.type = SDL_TEXTINPUT;
                SDL_strlcpy(e.text.text, t.text, sizeof e.text.text);
                SDL_PushEvent(&e);
                continue;
            }
            PushKey(SDL_KEYDOWN, t.key, t.scancode, 0, t.mod);
            for (Uint8 i = 0; i < t.repeat; ++i) PushKey(SDL_KEYDOWN, t.key, t.scancode, 1, t.mod);
            PushKey(SDL_KEYUP, t.key, t.scancode, 0, t.mod);
        }
        Win_ProcessMessages();
        IO_Poll();
        EXPECT_EQ(IO_GetKeyboardString(), c.want) << c.name;
        EXPECT_EQ(IO_GetLastChar(), c.lastChar) << c.name;
    }
    IO_Shutdown();
    Window_Destroy();
    g_GameHeader = GameHeader();
}

// The file dialogs of the game window take only a path they can use: an open
// dialog an existing file, a save dialog a path in an existing folder, and
// over an existing file only once replacing it is confirmed (No, the
// default, asks again). A path refused brings the dialog back; Escape then
// cancels.
TEST(RunnerWindow, FileDialogsTakeOnlyAPathTheyCanUse) {
    g_GameHeader = GameHeader();
    char folderTemplate[] = "/tmp/kw-file-dialog-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    const std::string have = folder + "/have.txt";
    FILE* f = fopen(have.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    ASSERT_TRUE(Window_Create(320, 240));
    // Text events carry a few bytes each.
    auto type = [](const std::string& t) {
        for (size_t at = 0; at < t.size(); at += 16) {
            SDL_Event e = {};
            e.type = SDL_TEXTINPUT;
            SDL_strlcpy(e.text.text, t.substr(at, 16).c_str(), sizeof e.text.text);
            SDL_PushEvent(&e);
        }
    };
    auto key = [](SDL_Keycode sym, SDL_Scancode code) { PushKey(SDL_KEYDOWN, sym, code); };
    const char* filter = "Text|*.txt";
    struct Case {
        bool save;
        std::string typed;
        int returns;         // Return presses after the text
        bool escapeAfter;    // the dialog came back: Escape cancels it
        const char* expect;  // null: cancelled
    };
    const std::string made = folder + "/made.txt";
    const Case cases[] = {
        {false, folder + "/missing.txt", 1, true, nullptr},
        {false, folder, 1, true, nullptr},
        {false, have, 1, false, have.c_str()},
        {true, folder + "/no-folder/x.txt", 1, true, nullptr},
        {true, have, 2, true, nullptr},  // the question answered No
        {true, folder + "/made", 1, false, made.c_str()},
    };
    for (const Case& c : cases) {
        type(c.typed);
        for (int i = 0; i < c.returns; ++i) key(SDLK_RETURN, SDL_SCANCODE_RETURN);
        if (c.escapeAfter) key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        const char* got = c.save ? Dialog_GetSaveFileName(filter, "", nullptr, nullptr)
                                 : Dialog_GetOpenFileName(filter, "", nullptr, nullptr);
        if (c.expect == nullptr) {
            EXPECT_EQ(got, nullptr) << c.typed;
        } else {
            ASSERT_NE(got, nullptr) << c.typed;
            EXPECT_STREQ(got, c.expect);
        }
        // Nothing is left for the next dialog.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    Window_Destroy();
    g_GameHeader = GameHeader();
    std::filesystem::remove_all(folder);
}

TEST(RunnerWindow, TooLargeWindowShrinksToTheScreenKeepingItsAspect) {
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    g_GameHeader = GameHeader();
    g_GameHeader.optionFlags = kGameHeaderKeepAspect | kGameHeaderBorderless;
    ASSERT_TRUE(Window_Create(screen.w * 2, screen.h));
    EXPECT_EQ(Window_GetClientWidth(), screen.w);
    EXPECT_EQ(Window_GetClientHeight(), screen.h / 2);
    EXPECT_EQ(Window_GetInitialWidth(), screen.w * 2);
    Window_Destroy();
    g_GameHeader = GameHeader();
}

// The game's focus check, the built-in itself: a shown window takes the
// keyboard on the X server, with or without a window manager, and the
// built-in answers so. A game gates its menus on it.
TEST(RunnerWindow, FocusBuiltinAnswersTrueForTheShownWindow) {
    g_GameHeader = GameHeader();
    ASSERT_TRUE(Window_Create(320, 240));
    int32_t id = -1;
    if (!Function_FindIdByName("window_has_focus", &id)) {
        Misc_RegisterBuiltins();
        ASSERT_TRUE(Function_FindIdByName("window_has_focus", &id));
    }
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    ASSERT_NE(routine, nullptr);
    for (int i = 0; i < 200 && !Window_HasFocus(); ++i) {
        Win_ProcessMessages();
        SDL_Delay(10);
    }
    RValue result = {};
    routine(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Value_AsReal(&result), 1.0);
    Window_Destroy();
    g_GameHeader = GameHeader();
}

// A game whose show-cursor option is off shows no cursor over its window,
// whatever cursor it asks for; with the option on the asked cursor shows.
TEST(RunnerWindow, TheShowCursorOptionHidesEveryCursor) {
    g_GameHeader = GameHeader();
    g_GameHeader.optionFlags |= kGameHeaderShowCursor;
    const GameOptions kept = g_GameOptions;
    g_GameOptions.OptionFlags &= ~kOptionShowCursor;
    SDL_ShowCursor(SDL_ENABLE);
    ASSERT_TRUE(Window_Create(320, 240));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    Window_SetCursor(-3);  // the cross
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    g_GameOptions.OptionFlags |= kOptionShowCursor;
    Window_SetCursor(-3);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    Window_Destroy();
    g_GameOptions = kept;
    g_GameHeader = GameHeader();
}

// Leaving fullscreen gives a borderless game its borderless window back, in
// either kind of fullscreen, so that its border setting still holds.
TEST(RunnerWindow, LeavingFullscreenKeepsTheBorderSetting) {
    for (bool borderlessFullscreen : {false, true}) {
        g_GameHeader = GameHeader();
        g_DisplayRequest = DisplayResizeRequest();
        ASSERT_TRUE(Window_Create(320, 240));
        SDL_Window* native = os::Window_Native(Window_Get());
        Window_EnableBorderlessFullscreen(borderlessFullscreen);
        Window_SetShowBorder(false);
        ASSERT_NE(SDL_GetWindowFlags(native) & SDL_WINDOW_BORDERLESS, 0u);
        Window_SetFullscreen(true);
        Win_ProcessMessages();
        Window_SetFullscreen(false);
        Win_ProcessMessages();
        EXPECT_FALSE(Window_GetShowBorder());
        EXPECT_NE(SDL_GetWindowFlags(native) & SDL_WINDOW_BORDERLESS, 0u) << borderlessFullscreen;
        Window_EnableBorderlessFullscreen(false);
        Window_Destroy();
        g_DisplayRequest = DisplayResizeRequest();
    }
    g_GameHeader = GameHeader();
}

// Pointers through the runner's window as the game's frames see them: the
// left button held on a virtual key presses it in the frame the main loop
// runs next (the loop hands the pointer table to the keys before each frame);
// a touch takes the next pointer slot, which is also its touch device, moves
// it and lifts it; and losing the focus lets go of every pointer still down.
TEST(RunnerWindow, PointersReachTheInputLayerAndTheVirtualKeysThroughTheFrameLoop) {
    ASSERT_TRUE(OpenWindowForInput());
    ASSERT_EQ(IO_VirtualKeyAdd(0, 0, 50, 50, 'A'), 1);

    // One frame of the main loop: its input poll, then the frame ends the run.
    static bool pressed = false;
    MainLoop_SetFrameCallback([] {
        IO_Poll();
        pressed = IO_KeyPressed('A');
        Run_SetRunning(false);
    });
    auto runFrame = [] {
        pressed = false;
        Run_SetRunning(true);
        Program_RunFrames(Window_Get(), false);
    };
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);  // at 12,34
    Win_ProcessMessages();
    runFrame();
    EXPECT_TRUE(pressed) << "the left button on the key presses it";

    auto pushFinger = [](Uint32 type, float x, float y) {
        SDL_Event e = {};
        e.type = type;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    // A finger's place is a fraction of the window's client area: the size
    // the window has now (a window manager may still be settling it).
    const int w = Window_GetClientWidth(), h = Window_GetClientHeight();
    pushFinger(SDL_FINGERDOWN, 0.5f, 0.5f);
    Win_ProcessMessages();
    IO_Poll();
    // Slot 0 is the mouse's: the touch is device 1.
    EXPECT_TRUE(IO_MouseButtonPressed(1, 1));
    EXPECT_EQ(Input_GetDeviceWindowX(1), int(0.5f * float(w)));
    EXPECT_EQ(Input_GetDeviceWindowY(1), int(0.5f * float(h)));
    pushFinger(SDL_FINGERMOTION, 0.25f, 0.75f);
    Win_ProcessMessages();
    IO_Poll();
    EXPECT_TRUE(IO_MouseButtonDown(1, 1));
    EXPECT_EQ(Input_GetDeviceWindowX(1), int(0.25f * float(w)));
    EXPECT_EQ(Input_GetDeviceWindowY(1), int(0.75f * float(h)));
    EXPECT_EQ(IO_PointerSlots()[1].state, kPointerMoved);
    pushFinger(SDL_FINGERUP, 0.25f, 0.75f);
    Win_ProcessMessages();
    IO_Poll();
    EXPECT_TRUE(IO_MouseButtonReleased(1, 1));
    EXPECT_EQ(IO_PointerSlots()[1].state, 0);
    EXPECT_EQ(IO_PointerSlots()[1].pointerId, -1);

    // Focus lost with the button and a new touch down: both are let go.
    pushFinger(SDL_FINGERDOWN, 0.5f, 0.5f);
    Win_ProcessMessages();
    IO_Poll();
    ASSERT_TRUE(IO_MouseButtonDown(1, 1));
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Win_ProcessMessages();
    for (int slot : {0, 1}) {
        EXPECT_EQ(IO_PointerSlots()[slot].state, 0) << slot;
        EXPECT_EQ(IO_PointerSlots()[slot].pointerId, -1) << slot;
    }
    IO_Poll();
    EXPECT_FALSE(IO_MouseButtonDown(1, 1));
    runFrame();
    EXPECT_FALSE(pressed);

    MainLoop_SetFrameCallback(nullptr);
    IO_Shutdown();
    Window_Destroy();
    g_GameHeader = GameHeader();
}

// A left or right Shift that keyboard_key_press sends comes through the
// runner's window as the generic Shift, as a real one does, and the frame's
// key state holds it on its own side too, though the system never saw it,
// until keyboard_key_release lets it go.
TEST(RunnerWindow, ASideShiftTheProgramSendsIsHeldOnItsSide) {
    ASSERT_TRUE(OpenWindowForInput());
    Run_InstallInputServices();
    int32_t id = -1;
    if (!Function_FindIdByName("keyboard_key_press", &id)) Input_RegisterInteractionBuiltins();
    auto send = [](const char* builtin, int key) {
        RValue arg;
        Value_InitReal(&arg, key);
        RValue result = testcall::CallValue(builtin, {arg});
        Value_Free(&result);
        Win_ProcessMessages();
        IO_Poll();
    };
    struct Case {
        int sent, other;
    } cases[] = {{0xA0, 0xA1}, {0xA1, 0xA0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        send("keyboard_key_press", c.sent);
        EXPECT_TRUE(Keyboard_Check(c.sent));
        EXPECT_TRUE(IO_KeyPressed(c.sent));
        EXPECT_TRUE(Keyboard_Check(0x10));
        EXPECT_FALSE(Keyboard_Check(c.other));
        send("keyboard_key_release", c.sent);
        EXPECT_FALSE(Keyboard_Check(c.sent));
        EXPECT_TRUE(IO_KeyReleased(c.sent));
        EXPECT_FALSE(Keyboard_Check(0x10));
    }
    IO_Shutdown();
    g_InputServices = InputServices{};
    Window_Destroy();
    g_GameHeader = GameHeader();
}

namespace {

// Ends the program when it is not let go within 10 s: a dialog deaf to the
// test's answers would otherwise hold the run for good.
class Watchdog {
 public:
    Watchdog()
        : thread_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!wake_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) {
                  fprintf(stderr, "a dialog did not close within 10 s\n");
                  _exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

 private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

// The error report over the game window is a dialog window of the runner's
// own: Return gives Abort; SIGTERM while it waits (SDL's handler makes it a
// quit request, as the main loop sees it) closes it with Abort and leaves the
// request queued for the main loop. The game's device, made on its window
// before, draws from a mapped buffer after each dialog as before it.
TEST(RunnerWindow, TheReportDialogEndsOnSigtermAndTheGameDrawsOn) {
    struct sigaction current = {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
    ASSERT_NE(current.sa_handler, SIG_DFL) << "SDL's quit handler is not installed: SIGTERM would end the tests";
    g_GameHeader = GameHeader();
    ASSERT_TRUE(Window_Create(64, 64));
    dev::DeviceDesc desc;
    desc.route = dev::Route::Window;
    desc.window = os::Window_Native(Window_Get());
    dev::Ref<dev::Device> device;
    ASSERT_EQ(dev::CreateDevice(desc, device.Put()), dev::kOk) << dev::LastError();
    dev::Ref<dev::SwapChain> chain;
    dev::Ref<dev::Texture2D> back;
    dev::Ref<dev::RenderTargetView> view;
    ASSERT_EQ(device->CreateSwapChain(dev::SwapChainDesc{}, chain.Put()), dev::kOk) << dev::LastError();
    ASSERT_EQ(chain->GetBuffer(back.Put()), dev::kOk);
    ASSERT_EQ(device->CreateRenderTargetView(back.Get(), view.Put()), dev::kOk) << dev::LastError();
    auto drawsTheScene = [&] {
        ASSERT_EQ(ostest::DrawTriangleScene(device.Get(), view.Get(), 64, 64, true), dev::kOk) << dev::LastError();
        std::vector<uint8_t> pixels(64 * 64 * 4);
        ASSERT_EQ(device->ImmediateContext()->ReadPixels(back.Get(), pixels.data(), 64 * 4), dev::kOk);
        ostest::ExpectTriangleScene(pixels.data(), 64, 64);
    };
    drawsTheScene();
    Watchdog watchdog;
    const char* report = "\r\n___\r\nERROR in action number 1\r\nof Draw Event for object oLamp:\r\nno oil\r\n";

    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
    EXPECT_EQ(os::Dialog_ShowCodeError(report, true), os::kCodeErrorAbort);
    drawsTheScene();

    using Clock = std::chrono::steady_clock;
    const auto sendAfter = std::chrono::milliseconds(400);
    std::thread terminator([sendAfter] {
        std::this_thread::sleep_for(sendAfter);
        kill(getpid(), SIGTERM);
    });
    const Clock::time_point start = Clock::now();
    const int answer = os::Dialog_ShowCodeError(report, false);
    const Clock::duration waited = Clock::now() - start;
    terminator.join();
    EXPECT_EQ(answer, os::kCodeErrorAbort);
    EXPECT_GE(waited, sendAfter) << "the dialog did not wait for an answer";
    EXPECT_LT(waited, sendAfter + std::chrono::seconds(2)) << "the dialog was slow to see the request";
    SDL_Event quit;
    EXPECT_EQ(SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1) << "the quit request did not reach the game";
    drawsTheScene();
    view.Reset();
    back.Reset();
    chain.Reset();
    device.Reset();
    Window_Destroy();
    g_GameHeader = GameHeader();
}

// The window opens before the package's options are read; the game's
// preparation sets the cursor again from them: a game whose options hide the
// cursor shows none, one whose options show it gets the arrow back.
TEST(RunnerWindow, GamePrepareSetsTheCursorThePackagesOptionsAsk) {
    struct Case {
        bool showAtOpen, showInPackage;
        int expectedShown;
        int32_t expectedCode;
    };
    const Case cases[] = {
        {true, false, SDL_DISABLE, -1},
        {false, true, SDL_ENABLE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showInPackage ? "package shows the cursor" : "package hides the cursor");
        g_GameHeader = GameHeader();
        g_GameHeader.optionFlags = kGameHeaderShowCursor;
        Options_Reset();
        if (!c.showAtOpen) g_GameOptions.OptionFlags &= ~kOptionShowCursor;
        ASSERT_TRUE(Window_Create(320, 240));
        ASSERT_EQ(SDL_ShowCursor(SDL_QUERY), c.showAtOpen ? SDL_ENABLE : SDL_DISABLE);

        pack::Builder b;
        pack::WriteGeneral(b, pack::GeneralInfo());
        pack::OptionsInfo options;
        options.optionFlags = c.showInPackage ? kOptionShowCursor : 0;
        pack::WriteOptions(b, options);
        std::vector<uint8_t> package = b.Build();
        size_t at = 8;
        uint32_t size = 0;
        for (; at + 8 <= package.size(); at += 8 + size) {
            std::memcpy(&size, &package[at + 4], 4);
            if (std::memcmp(&package[at], "OPTN", 4) == 0) break;
        }
        ASSERT_LT(at + 8, package.size());
        ASSERT_TRUE(Options_LoadChunk(&package[at + 8], size, package.data(), package.size()));

        Game_Prepare();
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), c.expectedShown);
        EXPECT_EQ(Window_GetCursor(), c.expectedCode);
        Gamepad_Shutdown();
        Window_Destroy();
    }
    Options_Reset();
    g_GameHeader = GameHeader();
}

// A size the user gives the window is the one the display ends at: while the
// countdown of a first size change runs, the end of the user's sizing asks
// for the window's size again and counts anew, where a plain size change
// then is ignored.
TEST(RunnerWindow, TheDisplayEndsAtTheSizeTheUserGaveTheWindow) {
    g_GameHeader = GameHeader();
    g_GameHeader.optionFlags = kGameHeaderSizeable;
    ASSERT_TRUE(Window_Create(320, 240));
    for (int i = 0; i < kSettlePumps; ++i) {
        SDL_Delay(kSettleMillis);
        Win_ProcessMessages();
    }
    g_DisplayRequest = DisplayResizeRequest();
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300);
    Win_ProcessMessages();
    ASSERT_EQ(g_DisplayRequest.width, 400);
    ASSERT_EQ(g_DisplayRequest.resetCountdown, 10);
    g_DisplayRequest.resetCountdown = 6;

    // The user's sizing ends at 520 x 380: the window system has it at that
    // size, then tells of it.
    SDL_SetWindowSize(os::Window_Native(Window_Get()), 520, 380);
    ASSERT_EQ(Window_GetClientWidth(), 520);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 520, 380);
    PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 520, 380);
    Win_ProcessMessages();
    EXPECT_EQ(g_DisplayRequest.width, 520);
    EXPECT_EQ(g_DisplayRequest.height, 380);
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 10);
    EXPECT_TRUE(g_DisplayRequest.windowChanged);
    Window_Destroy();
    g_DisplayRequest = DisplayResizeRequest();
    g_GameHeader = GameHeader();
}

// A live wallpaper covers the monitors "-monitor" names: all of them for
// "span", the one of a number that exists, else the main one.
TEST(RunnerWindow, TheWallpaperCoversTheMonitorsTheOptionNames) {
    const std::vector<ScreenRect> monitors = {{-1280, 0, 1280, 1024}, {0, 0, 1920, 1080}, {1920, 0, 1024, 768}};
    struct Case {
        const char* option;
        ScreenRect expected;
    };
    const Case cases[] = {
        {"", {0, 0, 1920, 1080}},
        {"-monitor main", {0, 0, 1920, 1080}},
        {"-monitor span", {-1280, 0, 4224, 1080}},
        {"-monitor 0", {-1280, 0, 1280, 1024}},
        {"-monitor 2", {1920, 0, 1024, 768}},
        {"-monitor 7", {0, 0, 1920, 1080}},
        {"-monitor 3", {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        CommandLineOptions options;
        CommandLine_Parse(c.option, &options);
        ScreenRect r{};
        ASSERT_TRUE(Window_WallpaperRect(monitors, 1, options.monitor, options.monitorNumber, &r));
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
    ScreenRect r{};
    EXPECT_FALSE(Window_WallpaperRect({}, 0, CommandLineMonitor::Main, 0, &r));
}

// The wallpaper's window, made with "-wallpaper": on the one monitor of the
// test's display a monitor number past the list gives the main monitor,
// which the window covers without a border, at its origin, and never
// fullscreen even when the header asks for it; the covered size becomes the
// game's window size.
TEST(RunnerWindow, AWallpapersWindowCoversItsMonitorAndIsNeverFullscreen) {
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    const CommandLineOptions kept = g_CommandLine;
    CommandLine_Parse("-wallpaper -monitor 7", &g_CommandLine);
    ASSERT_TRUE(g_CommandLine.wallpaper);
    g_GameHeader = GameHeader();
    g_GameHeader.optionFlags = kGameHeaderFullScreen;
    g_GameHeader.windowWidth = 320;
    g_GameHeader.windowHeight = 240;
    g_DisplayRequest = DisplayResizeRequest();
    ASSERT_TRUE(Window_Create(320, 240));
    EXPECT_TRUE(SettlesAt(screen.x, screen.y, screen.w, screen.h));
    EXPECT_FALSE(Window_IsFullscreen());
    EXPECT_FALSE(Window_GetShowBorder());
    EXPECT_EQ(SDL_GetWindowFlags(os::Window_Native(Window_Get())) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(g_GameHeader.windowWidth, uint32_t(screen.w));
    EXPECT_EQ(g_GameHeader.windowHeight, uint32_t(screen.h));
    EXPECT_EQ(Window_GetInitialWidth(), screen.w);
    EXPECT_EQ(Window_GetInitialHeight(), screen.h);
    // The window system keeps it on the desktop, under every other window.
    Window_SetCaption("the wallpaper case");
    bool desktop = false;
    for (int i = 0; i < 50 && !desktop; ++i) {
        Win_ProcessMessages();
        desktop = system("timeout -k 5 20 xprop -name 'the wallpaper case' _NET_WM_WINDOW_TYPE 2>/dev/null | "
                         "grep -q _NET_WM_WINDOW_TYPE_DESKTOP") == 0;
        if (!desktop) SDL_Delay(10);
    }
    EXPECT_TRUE(desktop);
    // A button held over the wallpaper does not take the mouse from the
    // desktop.
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Win_ProcessMessages();
    EXPECT_EQ(Window_Get()->captureCount, 0);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    Win_ProcessMessages();
    Window_Destroy();
    g_CommandLine = kept;
    g_GameHeader = GameHeader();
    g_DisplayRequest = DisplayResizeRequest();
}

// A fullscreen window coming back to the front resets the display, and gives
// way when the input method starts composing text, so that its candidates
// show over the desktop.
TEST(RunnerWindow, AFullscreenWindowResetsOnReturnAndLeavesForTheInputMethod) {
    g_GameHeader = GameHeader();
    g_GameHeader.optionFlags = kGameHeaderFullScreen;
    ASSERT_TRUE(Window_Create(320, 240));
    for (int i = 0; i < kSettlePumps; ++i) {
        SDL_Delay(kSettleMillis);
        Win_ProcessMessages();
    }
    ASSERT_TRUE(Window_IsFullscreen());
    g_DisplayRequest = DisplayResizeRequest();
    {
        ConsoleCapture console;
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        Win_ProcessMessages();
        EXPECT_TRUE(console.Has("Trying to reset display as we're not in fullscreen\n")) << console.text;
    }
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 10);

    SDL_Event edit = {};
    edit.type = SDL_TEXTEDITING;
    SDL_PushEvent(&edit);  // an empty composition: nothing shows
    Win_ProcessMessages();
    EXPECT_TRUE(Window_IsFullscreen());
    SDL_strlcpy(edit.edit.text, "ka", sizeof edit.edit.text);
    SDL_PushEvent(&edit);
    Win_ProcessMessages();
    EXPECT_FALSE(Window_IsFullscreen());

    // A windowed window coming back resets nothing.
    for (int i = 0; i < kSettlePumps; ++i) {
        SDL_Delay(kSettleMillis);
        Win_ProcessMessages();
    }
    g_DisplayRequest = DisplayResizeRequest();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Win_ProcessMessages();
    EXPECT_EQ(g_DisplayRequest.resetCountdown, 0);
    Window_Destroy();
    g_DisplayRequest = DisplayResizeRequest();
    g_GameHeader = GameHeader();
}

namespace {

// Starts a program of the X server's (a window manager, another client) with
// this process's display; -1 when it cannot be started.
pid_t SpawnX(const std::vector<const char*>& args) {
    std::vector<char*> argv;
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Ends a program SpawnX started: asked first, killed when it has not ended
// ten seconds later.
void EndX(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    if (testchild::WaitFor(pid, &status, 10) == 0) testchild::Kill(pid);
}

// Starts openbox and waits, up to twenty seconds, until it has finished
// starting up: it runs its start-up command only then. Its announcement on
// the root window (_NET_SUPPORTING_WM_CHECK) comes earlier, while map
// requests that reach it are still dropped: a window shown then is never
// mapped. Gives the manager's process, or -1.
pid_t StartOpenbox() {
    char ready[] = "/tmp/kw-openbox-ready-XXXXXX";
    const int fd = mkstemp(ready);
    if (fd < 0) return -1;
    close(fd);
    remove(ready);
    const std::string startup = std::string("touch ") + ready;
    const pid_t wm = SpawnX({"openbox", "--sm-disable", "--startup", startup.c_str()});
    if (wm <= 0) return -1;
    bool started = false;
    for (int i = 0; i < 2000 && !started; ++i) {
        started = access(ready, F_OK) == 0;
        if (!started) SDL_Delay(10);
    }
    remove(ready);
    if (!started) {
        EndX(wm);
        return -1;
    }
    return wm;
}

}  // namespace

// Under a window manager, as a person plays: a fullscreen window whose focus
// goes to another program's window is minimised. The manager's run is a
// process of its own, whose display connection opens with the manager
// already there, as a game's does.
int FullscreenUnderAManager() {
    testchild::Step("starting openbox");
    const pid_t wm = StartOpenbox();
    if (wm <= 0) return 3;
    int result = 3;
    g_GameHeader.optionFlags = kGameHeaderFullScreen;
    testchild::Step("making the fullscreen window");
    if (Window_Create(320, 240)) {
        testchild::Step("waiting for the window's focus");
        for (int i = 0; i < 200 && !Window_HasFocus(); ++i) {
            Win_ProcessMessages();
            SDL_Delay(10);
        }
        testchild::Step("starting xlogo, which takes the focus");
        const pid_t other = SpawnX({"xlogo"});
        testchild::Step("waiting for the window to be minimised");
        bool minimised = false;
        for (int i = 0; i < 300 && !minimised; ++i) {
            Win_ProcessMessages();
            minimised = os::Window_IsMinimisedOrHidden(Window_Get());
            if (!minimised) SDL_Delay(10);
        }
        result = minimised ? 0 : 1;
        testchild::Step("ending xlogo and the window");
        EndX(other);
        Window_Destroy();
    }
    testchild::Step("ending openbox");
    EndX(wm);
    return result;
}
const bool kFullscreenUnderAManager = testchild::Register("fullscreen-under-a-manager", FullscreenUnderAManager);

TEST(RunnerWindow, AFullscreenWindowIsMinimisedWhenTheFocusLeavesTheProgram) {
    if (system("command -v openbox >/dev/null 2>&1 && command -v xlogo >/dev/null 2>&1 && "
               "command -v xprop >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "openbox, xlogo or xprop is not installed";
    }
    const int status = testchild::Run("fullscreen-under-a-manager", {});
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_NE(WEXITSTATUS(status), 3) << "openbox did not take over the display";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the fullscreen window stayed on the screen";
}

// Under a manager that maps windows but gives none the focus, the game's
// window, opened as the program opens it, has the keyboard focus. Exit
// codes: 0 it has, 1 it has not, 3 no display to take over, 4 no window.
int UnderAManagerThatGivesNoFocus() {
    testchild::Step("taking the display over with a manager that gives no focus");
    if (!MappingManager_Start() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 3;
    g_GameHeader = GameHeader();
    testchild::Step("opening the game's window as the program does");
    int width = 0, height = 0;
    Program_WindowSize(&width, &height);
    if (Program_OpenWindow(width, height) == nullptr) return 4;
    testchild::Step("waiting for the focus");
    bool focused = false;
    for (int i = 0; i < 200 && !focused; ++i) {
        Win_ProcessMessages();
        focused = Window_HasFocus();
        if (!focused) SDL_Delay(10);
    }
    Window_Destroy();
    MappingManager_Stop();
    return focused ? 0 : 1;
}
const bool kUnderAManagerThatGivesNoFocus =
    testchild::Register("under-a-manager-that-gives-no-focus", UnderAManagerThatGivesNoFocus);

TEST(RunnerWindow, TheGamesWindowTakesTheKeyboardFocusAsItOpens) {
    const int status = testchild::Run("under-a-manager-that-gives-no-focus", {}, 30);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_NE(WEXITSTATUS(status), 3) << "the display could not be taken over";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the window has no keyboard focus";
}

// SDL alone, asked for a shown window under the same manager, waits for the
// map for good: the test that waits for such a child fails within its own
// limit, naming the step the child was in and the wait it stood in.
int ShownBySdlUnderASilentManager() {
    testchild::Step("taking the display over with a manager that answers nothing");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !SilentManager_Start()) return 3;
    testchild::Step("making a shown window through SDL alone");
    SDL_Window* window = SDL_CreateWindow("stuck", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
    SDL_DestroyWindow(window);
    return 0;
}
const bool kShownBySdlUnderASilentManager =
    testchild::Register("shown-by-sdl-under-a-silent-manager", ShownBySdlUnderASilentManager);

TEST(RunnerWindow, AStuckChildFailsItsTestWithinItsLimitNamingItsStepAndStack) {
    ::testing::TestPartResultArray failures;
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        status = testchild::Run("shown-by-sdl-under-a-silent-manager", {}, 3);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, -1);
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("had not ended after 3 s and was killed; its last step: making a shown window through "
                           "SDL alone\n"),
              std::string::npos)
        << message;
    // The stack shows the wait: SDL reading the display's events for the map.
    EXPECT_NE(message.find("XIfEvent"), std::string::npos) << message;
    EXPECT_LT(seconds, 70.0);
}
