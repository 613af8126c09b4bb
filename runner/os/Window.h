// The game window: an SDL2 window made for the OpenGL device, and its event pump.
// The rest of the runner sees only this header; SDL stays inside runner/os.
#pragma once

#include <stddef.h>

struct SDL_Window;

namespace os {

struct Window;

// True when a display seems to exist (an X11 or Wayland display, or a video
// driver chosen through SDL_VIDEODRIVER).
bool Display_Available();

// Opens a window of the given client size for an OpenGL 3.3 core device. On
// failure gives null and writes the reason into error.
Window* Window_Create(const char* title, int width, int height, char* error, size_t errorSize);
void Window_Destroy(Window* window);

// The native handle the device is created on.
SDL_Window* Window_Native(Window* window);

// Removes and handles every pending event; false once the window was asked to close.
bool Window_PumpEvents(Window* window);

}  // namespace os
