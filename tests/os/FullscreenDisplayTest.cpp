// The display of a fullscreen window: its frames are drawn at the monitor
// size, and leaving fullscreen brings the windowed size back.
#include <gtest/gtest.h>
#include <SDL.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/os/Window.h"
#include "runner/run/DataPackage.h"
#include "runner/run/SharedRunnerBlock.h"
#include "runner/run/Startup.h"
#include "runner/run/Window.h"
#include "tests/run/GameChangeChild.h"
#include "tests/run/ParentBlock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ConsoleSink.h"

namespace {

struct Size {
    int w, h;
};

Size DisplaySize() {
    Size s{0, 0};
    GR_GetDisplaySize(&s.w, &s.h);
    return s;
}

Size BackBufferSize() {
    Size s{0, 0};
    GR_GetBackBufferSize(&s.w, &s.h);
    return s;
}

std::string g_console;
void CaptureConsole(void*, const char* text) { g_console += text; }

// A window of the game and its display, 320 x 240, shut down at the end.
struct GameDisplay {
    explicit GameDisplay(bool hidden = false) {
        g_GameHeader = GameHeader();
        g_DisplayRequest = DisplayResizeRequest();
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        EXPECT_TRUE(Window_Create(320, 240));
        if (hidden) SDL_HideWindow(Native());
        EXPECT_TRUE(GR_D3D_Init(Native(), 320, 240, 0));
        g_console.clear();
        Console_SetSink(CaptureConsole, nullptr);
    }
    ~GameDisplay() {
        Console_SetSink(nullptr, nullptr);
        Window_EnableBorderlessFullscreen(false);
        GR_Shutdown();
        Window_Destroy();
        g_DisplayRequest = DisplayResizeRequest();
        g_GameHeader = GameHeader();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    static SDL_Window* Native() { return os::Window_Native(Window_Get()); }
    static bool Hidden() { return (SDL_GetWindowFlags(Native()) & SDL_WINDOW_HIDDEN) != 0; }
};

// Runs the display-reset countdown to its end, as the frames would.
void RunTheCountdown() {
    for (int i = 0; i < 20 && g_DisplayRequest.resetCountdown > 0; ++i) {
        Win_ProcessMessages();
        Window_UpdateDisplay();
    }
    ASSERT_EQ(g_DisplayRequest.resetCountdown, 0);
}

// Display size, back buffer and screen target all have the size.
void ExpectDrawnAt(const Size& want, const char* when) {
    const Size display = DisplaySize(), back = BackBufferSize();
    EXPECT_EQ(display.w, want.w) << when;
    EXPECT_EQ(display.h, want.h) << when;
    EXPECT_EQ(back.w, want.w) << when;
    EXPECT_EQ(back.h, want.h) << when;
    ASSERT_NE(ScreenTarget, nullptr) << when;
    EXPECT_EQ(int(ScreenTarget->width), want.w) << when;
    EXPECT_EQ(int(ScreenTarget->height), want.h) << when;
}

// A window made fullscreen starts at the monitor size and returns to the size
// it was asked for when it leaves; a windowed start that goes fullscreen
// later does the same with its own size.
TEST(FullscreenDisplay, FramesTakeTheMonitorSizeWhileFullscreen) {
    SDL_Rect screen;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    ASSERT_GT(screen.w, 320);
    const Size monitor{screen.w, screen.h}, windowed{320, 240};
    for (bool startFullscreen : {true, false}) {
        g_GameHeader = GameHeader();
        g_DisplayRequest = DisplayResizeRequest();
        if (startFullscreen) g_GameHeader.optionFlags |= kGameHeaderFullScreen;
        ASSERT_TRUE(Window_Create(windowed.w, windowed.h));
        ASSERT_TRUE(GR_D3D_Init(os::Window_Native(Window_Get()), windowed.w, windowed.h,
                                startFullscreen ? kDisplayFlagFullscreen : 0));
        if (startFullscreen) {
            ExpectDrawnAt(monitor, "started fullscreen");
        } else {
            ExpectDrawnAt(windowed, "started windowed");
            Window_SetFullscreen(true);
            RunTheCountdown();
            ExpectDrawnAt(monitor, "went fullscreen");
        }
        Window_SetFullscreen(false);
        RunTheCountdown();
        ExpectDrawnAt(windowed, "left fullscreen");
        Window_SetFullscreen(true);
        RunTheCountdown();
        ExpectDrawnAt(monitor, "fullscreen again");
        // Out of fullscreen, a size that comes while the display still holds
        // its fullscreen back buffer asks for no display size: the display's
        // own reset brings the windowed size back.
        Window_SetFullscreen(false);
        g_DisplayRequest.resetCountdown = 0;
        g_DisplayRequest.windowChanged = false;
        SDL_Event resized = {};
        resized.type = SDL_WINDOWEVENT;
        resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        resized.window.data1 = monitor.w;
        resized.window.data2 = monitor.h;
        SDL_PushEvent(&resized);
        Win_ProcessMessages();
        EXPECT_FALSE(g_DisplayRequest.windowChanged);
        g_DisplayRequest.resetCountdown = 10;
        RunTheCountdown();
        ExpectDrawnAt(windowed, "left fullscreen again");
        GR_Shutdown();
        Window_Destroy();
        g_DisplayRequest = DisplayResizeRequest();
    }
    g_GameHeader = GameHeader();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The first present shows a window that is still hidden.
TEST(FullscreenDisplay, TheFirstPresentShowsTheWindow) {
    GameDisplay display(true);
    ASSERT_TRUE(GameDisplay::Hidden());
    GR_BeginFrame();
    ASSERT_TRUE(GR_EndFrame(true));
    EXPECT_FALSE(GameDisplay::Hidden());
}

// Entering fullscreen: a borderless window is placed over the monitor; an
// exclusive one keeps its place; a hidden window cannot hold exclusive
// fullscreen and says it tries again later.
TEST(FullscreenDisplay, EnteringFullscreenSaysWhatBecameOfIt) {
    const std::string placed = "Resizing fullscreen window...\n";
    const std::string occluded =
        "Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n";
    struct Case {
        bool borderless, hidden;
        bool placed, occluded;
    } cases[] = {
        {false, false, false, false},
        {true, false, true, false},
        {false, true, false, true},
        {true, true, true, false},  // a borderless window holds no exclusive fullscreen
    };
    for (const Case& c : cases) {
        GameDisplay display;
        Window_EnableBorderlessFullscreen(c.borderless);
        if (c.hidden) SDL_HideWindow(GameDisplay::Native());
        Window_SetFullscreen(true);
        RunTheCountdown();
        const std::string what = std::string(c.borderless ? "borderless" : "exclusive") + (c.hidden ? ", hidden" : "");
        EXPECT_EQ(g_console.find(placed) != std::string::npos, c.placed) << what << ": " << g_console;
        EXPECT_EQ(g_console.find(occluded) != std::string::npos, c.occluded) << what << ": " << g_console;
    }
}

// A window size asked for while the display still holds exclusive
// fullscreen waits for the reset, which then gives it.
TEST(FullscreenDisplay, ASizeAskedForWhileLeavingFullscreenWaitsForTheReset) {
    SDL_Rect screen;
    GameDisplay display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    Window_SetFullscreen(true);
    RunTheCountdown();
    ExpectDrawnAt(Size{screen.w, screen.h}, "fullscreen");
    Window_SetFullscreen(false);
    Window_SetSize(200, 150);
    ASSERT_GT(g_DisplayRequest.resetCountdown, 1);
    Window_UpdateDisplay();
    ExpectDrawnAt(Size{screen.w, screen.h}, "while the reset counts down");
    RunTheCountdown();
    ExpectDrawnAt(Size{200, 150}, "after the reset");
}

constexpr const char* kFullscreenWarning =
    "WARNING: game_change() called while in full-screen mode! This will not transition cleanly due to mode "
    "switching. Use of windowed/borderless full-screen is suggested instead.";

// The kinds of window a game changes from.
struct ChangeCase {
    const char* what;
    bool fullscreen, borderless;
    bool warned;
};
const ChangeCase kChangeCases[] = {
    {"exclusive", true, false, true},
    {"borderless", true, true, false},
    {"windowed", false, false, false},
};

// The game's window as the case KW_CHANGE_CASE names it.
void SetUpChangeCase(const ChangeCase& c) {
    Window_EnableBorderlessFullscreen(c.borderless);
    if (c.fullscreen) {
        Window_SetFullscreen(true);
        RunTheCountdown();
    }
}

// A game change from such a window: a child process of this program (a
// successful change ends the process that makes it), whose console lines go
// to its output.
int FullscreenGameChange() {
    const char* what = getenv("KW_CHANGE_CASE");
    for (const ChangeCase& c : kChangeCases) {
        if (what == nullptr || std::string(what) != c.what) continue;
        GameDisplay display;
        SetUpChangeCase(c);
        Console_SetSink(nullptr, nullptr);
        return changetest::StartFromSettings();
    }
    return 3;
}
const bool kFullscreenGameChange = testchild::Register("fullscreen-game-change", FullscreenGameChange);

// A game change out of exclusive fullscreen warns that the switch will not
// be clean, while the new runner is still told to go fullscreen, in the
// kind of fullscreen the game chose; a borderless fullscreen or a windowed
// game changes without a word.
TEST(FullscreenDisplay, AGameChangeWarnsOfAnExclusiveFullscreenAndHandsItOver) {
    for (const ChangeCase& c : kChangeCases) {
        SCOPED_TRACE(c.what);
        const changetest::CopierRun run =
            changetest::RunToCopier("fullscreen-game-change", 0, "", {std::string("KW_CHANGE_CASE=") + c.what});
        ASSERT_TRUE(WIFEXITED(run.status)) << run.status << "\n" << run.out;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.out;
        EXPECT_EQ(run.out.find(kFullscreenWarning) != std::string::npos, c.warned) << run.out;
        ASSERT_TRUE(run.copied) << run.out;
        EXPECT_EQ(run.block.fullscreen != 0, c.fullscreen);
        EXPECT_EQ(run.block.borderlessFullscreen != 0, c.borderless);
        EXPECT_NE(run.block.ownerThreadId, 0u);
    }
}

// What a game change does to a window in exclusive fullscreen before it
// hands it over: out of fullscreen, to the screen's corner at its windowed
// size; other windows stay as they are.
TEST(FullscreenDisplay, AGameChangeTakesAnExclusiveFullscreenWindowToTheCorner) {
    for (const ChangeCase& c : kChangeCases) {
        SCOPED_TRACE(c.what);
        GameDisplay display;
        SetUpChangeCase(c);
        g_console.clear();
        EXPECT_EQ(Window_LeaveFullscreenForGameChange(), c.warned);
        EXPECT_EQ(g_console.find(kFullscreenWarning) != std::string::npos, c.warned) << g_console;
        EXPECT_EQ(Window_IsFullscreen(), c.fullscreen && c.borderless);
        if (c.warned) {
            Win_ProcessMessages();
            int x = -1, y = -1;
            os::Window_GetClientPosition(Window_Get(), &x, &y);
            int top = 0, left = 0, bottom = 0, right = 0;
            os::Window_GetFrame(Window_Get(), &top, &left, &bottom, &right);
            EXPECT_EQ(x - left, 0);
            EXPECT_EQ(y - top, 0);
            EXPECT_EQ(Window_GetClientWidth(), 320);
            EXPECT_EQ(Window_GetClientHeight(), 240);
        }
    }
}

// A runner that takes a window over makes it with the kind of fullscreen the
// game that handed it over chose (borderless or exclusive), as its block says.
TEST(FullscreenDisplay, AWindowTakenOverKeepsItsKindOfFullscreen) {
    for (bool borderless : {true, false}) {
        SCOPED_TRACE(borderless ? "borderless" : "exclusive");
        const blocktest::ParentBlock made = blocktest::MakeParentBlock();
        ASSERT_NE(made.view, nullptr);
        *made.view = SharedRunnerBlock();
        made.view->outerWidth = 320;
        made.view->outerHeight = 240;
        made.view->createStyle = kBlockStyleBorder;
        made.view->ownerThreadId = uint32_t(getpid());
        made.view->borderlessFullscreen = borderless ? 1 : 0;
        setenv("KILNWORKS_RUNNER_BLOCK_HANDLE", made.Handle().c_str(), 1);
        SharedRunnerBlock_Open();
        {
            GameDisplay display;
            EXPECT_EQ(Window_GetBorderlessFullscreen(), borderless);
        }
        munmap(made.view, sizeof(SharedRunnerBlock));
    }
}

// Presenting waits for the vertical blank while vsync is on, unless the
// parent runner that handed over the window asked for no vsync in its block.
// A child process of this program, on SDL's offscreen video driver: the
// virtual X server's GL refuses every swap interval, while the offscreen
// driver (EGL) keeps the one asked for. It exits with the number of presents
// whose interval was not the one expected.
int PresentWithParentsVsync() {
    // The test run names the X server's driver for the whole program; this
    // process takes the offscreen one before SDL starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const blocktest::ParentBlock made = blocktest::MakeParentBlock();
    if (made.view == nullptr) return 100;
    *made.view = SharedRunnerBlock();
    made.view->outerWidth = 320;
    made.view->outerHeight = 240;
    made.view->createStyle = kBlockStyleBorder;
    made.view->ownerThreadId = uint32_t(getpid());
    setenv("KILNWORKS_RUNNER_BLOCK_HANDLE", made.Handle().c_str(), 1);
    SharedRunnerBlock_Open();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !Window_Create(320, 240)) return 101;
    if (!GR_D3D_Init(os::Window_Native(Window_Get()), 320, 240, kDisplayFlagVSync)) return 102;
    GR_SetTimingMethod(0);
    int wrong = 0;
    for (uint8_t override : {0, 1, 0}) {
        made.view->timingOverride = override;
        GR_BeginFrame();
        if (!GR_EndFrame(true)) return 103;
        if (SDL_GL_GetSwapInterval() != (override ? 0 : 1)) ++wrong;
    }
    return wrong;
}
const bool kPresentWithParentsVsync = testchild::Register("present-with-parents-vsync", PresentWithParentsVsync);

TEST(FullscreenDisplay, PresentsWithVsyncUnlessTheParentAsksForNone) {
    const int status = testchild::Run("present-with-parents-vsync", {});
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
