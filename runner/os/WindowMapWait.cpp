// Bounded waits for the X window system to show a window.
//
// SDL's X11 back end shows a window by asking for it to be mapped and then
// reading the display's events until the map comes, with no time limit: a
// map request that the window manager drops (openbox drops those that reach
// it while it is still starting up, after it has announced itself on the
// root window) or never answers leaves the call waiting for good. Each such
// call is watched here from a thread of its own, over the runner's own
// display connection: after a while the map is asked for again (a manager
// that has finished starting up answers it), and when the window is still
// not shown the watcher sends the window the map notification that SDL
// waits for, so that the call returns and the program goes on.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xproto.h>
#include <stdio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "runner/os/Window_Internal.h"
#include "runner/os/X11Display.h"

namespace os {

namespace {

// The window's X display and window, when it is an X11 window.
bool X11Window(SDL_Window* native, ::Display** display, ::Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (native == nullptr || !SDL_GetWindowWMInfo(native, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *window = info.info.x11.window;
    return true;
}

// After this long without the map the watcher asks for it again; after the
// second, it stops the wait.
constexpr int kAskAgainMillis = 2000;
constexpr int kGiveUpMillis = 5000;

// SDL gives a window it has shown the keyboard focus when no window manager
// had announced itself as it started; for a window whose show was not
// answered that is refused with BadMatch, which Xlib's own handler makes
// the end of the process. That one error is let go; every other goes to the
// handler that was there before.
XErrorHandler g_previousHandler = nullptr;
bool g_handlerInstalled = false;

int LetUnmappedFocusGo(::Display* display, XErrorEvent* error) {
    if (error->error_code == BadMatch && error->request_code == X_SetInputFocus) return 0;
    return g_previousHandler != nullptr ? g_previousHandler(display, error) : 0;
}

}  // namespace

bool Window_CallBoundedByMap(SDL_Window* native, void (*call)(SDL_Window*)) {
    ::Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11Window(native, &display, &xwindow)) {
        call(native);
        return true;
    }
    // The runner's own connection, opened before the first call so that the
    // watcher can act however the call's connection stands.
    ::Display* own = X11_OwnDisplay(DisplayString(display));
    if (own == nullptr) {
        call(native);
        return true;
    }
    if (!g_handlerInstalled) {
        g_previousHandler = XSetErrorHandler(LetUnmappedFocusGo);
        g_handlerInstalled = true;
    }
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool released = false;
    std::thread watcher([&] {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> held(lock);
        if (ended.wait_until(held, start + std::chrono::milliseconds(kAskAgainMillis), [&] { return done; }))
            return;
        {
            std::lock_guard<std::mutex> connection(X11_OwnDisplayLock());
            XMapRaised(own, xwindow);
            XFlush(own);
        }
        if (ended.wait_until(held, start + std::chrono::milliseconds(kGiveUpMillis), [&] { return done; }))
            return;
        released = true;
        XEvent event = {};
        event.xmap.type = MapNotify;
        event.xmap.display = own;
        event.xmap.event = xwindow;
        event.xmap.window = xwindow;
        std::lock_guard<std::mutex> connection(X11_OwnDisplayLock());
        XSendEvent(own, xwindow, False, StructureNotifyMask, &event);
        XFlush(own);
    });
    call(native);
    {
        std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    ended.notify_all();
    watcher.join();
    if (released) {
        printf("The window system did not show the window within %d seconds: going on without it\n",
               kGiveUpMillis / 1000);
        fflush(stdout);
    }
    return !released;
}

void Window_AskToMap(SDL_Window* native) {
    ::Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11Window(native, &display, &xwindow)) return;
    XMapRaised(display, xwindow);
    XFlush(display);
}

bool Window_IsViewable(SDL_Window* native) {
    ::Display* display = nullptr;
    ::Window xwindow = 0;
    if (!X11Window(native, &display, &xwindow)) return true;
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, xwindow, &attributes) != 0 && attributes.map_state == IsViewable;
}

}  // namespace os
