// The display of a fullscreen window: its frames are drawn at the monitor
// size, and leaving fullscreen brings the windowed size back.
#include <gtest/gtest.h>
#include <SDL.h>

#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/os/Window.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Window.h"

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

}  // namespace
