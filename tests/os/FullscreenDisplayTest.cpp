// The display of a fullscreen window: its frames are drawn at the monitor
// size, and leaving fullscreen brings the windowed size back.
#include <gtest/gtest.h>
#include <SDL.h>

#include <stdlib.h>

#include <string>

#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/io/TempFolder.h"
#include "runner/os/Window.h"
#include "runner/run/DataPackage.h"
#include "runner/run/SharedRunnerBlock.h"
#include "runner/run/Startup.h"
#include "runner/run/Window.h"
#include "tests/run/ParentBlock.h"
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

// A game change out of exclusive fullscreen warns that the switch will not
// be clean and takes the window out of fullscreen to the screen's corner at
// its windowed size, while the new runner is still told to go fullscreen; a
// borderless fullscreen or a windowed game changes without a word.
TEST(FullscreenDisplay, AGameChangeLeavesAnExclusiveFullscreenWithAWarning) {
    const std::string warning =
        "WARNING: game_change() called while in full-screen mode! This will not transition cleanly due to mode "
        "switching. Use of windowed/borderless full-screen is suggested instead.";
    unsetenv("KILNWORKS_RUNNER_BLOCK_HANDLE");
    SharedRunnerBlock_Open();
    struct Case {
        const char* what;
        bool fullscreen, borderless;
        bool warned;
    } cases[] = {
        {"exclusive", true, false, true},
        {"borderless", true, true, false},
        {"windowed", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDisplay display;
        Window_EnableBorderlessFullscreen(c.borderless);
        if (c.fullscreen) {
            Window_SetFullscreen(true);
            RunTheCountdown();
        }
        g_console.clear();
        // As the frame that asked for the change ends it, and the process
        // then starts the new runner (one that ends at once).
        ASSERT_TRUE(GameChange_Start("/bin/true", "", ""));
        Window_HandOver();
        int exitCode = -1;
        ASSERT_TRUE(Runner_StartGameChange(&exitCode));
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(g_console.find(warning) != std::string::npos, c.warned) << g_console;
        EXPECT_EQ(SharedRunnerBlock_Get()->fullscreen != 0, c.fullscreen);
        EXPECT_EQ(SharedRunnerBlock_Get()->borderlessFullscreen != 0, c.borderless);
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
        Window_SetHandOver(WindowHandOver());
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

}  // namespace
