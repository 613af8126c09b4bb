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

}  // namespace os
