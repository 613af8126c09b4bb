#include "runner/os/Window.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>

namespace os {

struct Window {
    SDL_Window* native = nullptr;
    bool closeRequested = false;
};

bool Display_Available() {
    return getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr || getenv("SDL_VIDEODRIVER") != nullptr;
}

Window* Window_Create(const char* title, int width, int height, char* error, size_t errorSize) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        snprintf(error, errorSize, "SDL video: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Window* native = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (native == nullptr) {
        snprintf(error, errorSize, "SDL window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    Window* window = new Window;
    window->native = native;
    return window;
}

void Window_Destroy(Window* window) {
    if (window == nullptr) return;
    SDL_DestroyWindow(window->native);
    delete window;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Window* Window_Native(Window* window) { return window ? window->native : nullptr; }

bool Window_PumpEvents(Window* window) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) window->closeRequested = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) window->closeRequested = true;
    }
    return !window->closeRequested;
}

}  // namespace os
