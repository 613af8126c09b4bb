// The window record behind os::Window, for the window code and its tests.
#pragma once

struct SDL_Window;

namespace os {

struct Window {
    SDL_Window* native = nullptr;
    bool closeRequested = false;
    int captureCount = 0;  // mouse buttons held over the window: the mouse is captured while above 0
    bool noMouseCapture = false;  // captureCount stays 0
};

// Runs call (an SDL call that waits for the window system to map the
// window: a show, a restore) with that wait bounded: the map is asked for
// again after two seconds, and after five the wait is ended and a line says
// so. False when the wait was ended without the map.
bool Window_CallBoundedByMap(SDL_Window* native, void (*call)(SDL_Window*));
// Asks the window system to map the window, without waiting (X11 only).
void Window_AskToMap(SDL_Window* native);
// Whether the window system shows the window; true where that cannot be
// asked (not X11).
bool Window_IsViewable(SDL_Window* native);

}  // namespace os
