#include "runner/os/Window.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include "runner/os/Keys.h"
#include "runner/os/Window_Internal.h"

namespace os {

WindowHooks g_WindowHooks = {};

namespace {

// The modifier keys held when the key event was made.
int Modifiers(Uint16 mod) {
    int bits = 0;
    if (mod & KMOD_SHIFT) bits |= kModShift;
    if (mod & KMOD_ALT) bits |= kModAlt;
    if (mod & KMOD_CTRL) bits |= kModControl;
    return bits;
}

// A key event as the runner's key table sees it: Alt and Control come as the
// generic key and then the side's own key; Shift as the generic key alone.
void DeliverKey(const SDL_KeyboardEvent& key, bool down) {
    int vk = Keys_VirtualKey(key.keysym.sym, key.keysym.scancode);
    if (vk == 0) return;
    int mods = Modifiers(key.keysym.mod);
    bool repeat = key.repeat != 0;
    int keys[2] = {vk, 0};
    if (vk == kVkLeftAlt || vk == kVkRightAlt) {
        keys[0] = kVkAlt;
        keys[1] = vk;
    } else if (vk == kVkLeftControl || vk == kVkRightControl) {
        keys[0] = kVkControl;
        keys[1] = vk;
    } else if (vk == kVkLeftShift || vk == kVkRightShift) {
        keys[0] = kVkShift;
    }
    for (int k : keys) {
        if (k == 0) continue;
        if (down) {
            if (g_WindowHooks.keyDown) g_WindowHooks.keyDown(k, mods, repeat);
        } else if (g_WindowHooks.keyUp) {
            g_WindowHooks.keyUp(k, mods);
        }
    }
    if (!down) return;
    // The control characters a key types: SDL's text events carry only
    // printable text, so Backspace, Tab, Return, Escape and Control with a
    // letter (1 to 26) are typed from the key, once for every repeat too.
    // With Control, Return types a line feed (10) and Backspace the delete
    // character (127), as the keyboard's character translation gives them.
    // With Alt held a key types nothing: it is a system key (Alt+Enter).
    if (g_WindowHooks.character && (mods & kModAlt) == 0) {
        const SDL_Keycode sym = key.keysym.sym;
        const bool controlHeld = (mods & kModControl) != 0;
        uint32_t control = 0;
        if (sym == SDLK_BACKSPACE) control = controlHeld ? 127 : 8;
        else if (sym == SDLK_TAB) control = 9;
        else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) control = controlHeld ? 10 : 13;
        else if (sym == SDLK_ESCAPE) control = 27;
        else if (controlHeld && sym >= SDLK_a && sym <= SDLK_z)
            control = uint32_t(sym - SDLK_a + 1);
        if (control != 0) g_WindowHooks.character(control);
    }
    // Alt+Enter is the fullscreen switch; the runner decides whether it is allowed.
    if (vk == kVkReturn && (mods & kModAlt) && !repeat && g_WindowHooks.toggleFullscreen) {
        g_WindowHooks.toggleFullscreen();
    }
}

void DeliverText(const char* text) {
    if (!g_WindowHooks.character) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        uint32_t c = *p;
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra > 0) c &= 0x3F >> extra;
        ++p;
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) c = (c << 6) | (*p & 0x3F);
        g_WindowHooks.character(c);
    }
}

void DeliverButton(Window* window, const SDL_MouseButtonEvent& e, bool down) {
    int button = Keys_MouseButton(e.button);
    if (button == 0) return;
    if (down) {
        if (!window->noMouseCapture && ++window->captureCount == 1) SDL_CaptureMouse(SDL_TRUE);
        if (g_WindowHooks.mouseDown) g_WindowHooks.mouseDown(button, e.x, e.y);
    } else {
        if (window->captureCount > 0 && --window->captureCount == 0) SDL_CaptureMouse(SDL_FALSE);
        if (g_WindowHooks.mouseUp) g_WindowHooks.mouseUp(button, e.x, e.y);
    }
}

void DeliverFinger(Window* window, const SDL_TouchFingerEvent& e) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window->native, &w, &h);
    int x = int(e.x * float(w));
    int y = int(e.y * float(h));
    void (*hook)(int64_t, int, int) = e.type == SDL_FINGERDOWN   ? g_WindowHooks.pointerDown
                                      : e.type == SDL_FINGERUP   ? g_WindowHooks.pointerUp
                                                                 : g_WindowHooks.pointerMove;
    if (hook) hook(int64_t(e.fingerId), x, y);
}

// Whether a focus loss of the window went to no window of this program: a
// window of ours that holds the keyboard focus now (a dialog of our own)
// does not count as leaving the program.
bool FocusLeftProgram(Window* window) {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    return focus == nullptr || focus == window->native;
}

void DeliverWindowEvent(Window* window, const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (g_WindowHooks.resized) g_WindowHooks.resized(e.data1, e.data2);
            break;
        case SDL_WINDOWEVENT_RESIZED:
            if (g_WindowHooks.userResized) g_WindowHooks.userResized(e.data1, e.data2);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (g_WindowHooks.focusChanged) g_WindowHooks.focusChanged(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (g_WindowHooks.focusChanged) g_WindowHooks.focusChanged(false);
            if (g_WindowHooks.deactivated && FocusLeftProgram(window)) g_WindowHooks.deactivated();
            // Buttons released elsewhere never come back to this window.
            if (window->captureCount > 0) SDL_CaptureMouse(SDL_FALSE);
            window->captureCount = 0;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            window->closeRequested = true;
            if (g_WindowHooks.closeRequested) g_WindowHooks.closeRequested();
            break;
        default:
            break;
    }
}

bool VideoReady() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

SDL_Cursor* g_cursors[16] = {};

}  // namespace

bool Display_Available() {
    return getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr || getenv("SDL_VIDEODRIVER") != nullptr;
}

Window* Window_Create(const WindowCreateDesc& desc, char* error, size_t errorSize) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        snprintf(error, errorSize, "SDL video: %s", SDL_GetError());
        return nullptr;
    }
    // Made hidden and then shown, so that the show's wait for the window
    // system is bounded (a window made shown waits inside the creation, for
    // good when the map never comes).
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The window system keeps a desktop window below all others.
    if (desc.wallpaper) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DESKTOP");
    int x = desc.x == kWindowCentred ? int(SDL_WINDOWPOS_CENTERED) : desc.x;
    int y = desc.y == kWindowCentred ? int(SDL_WINDOWPOS_CENTERED) : desc.y;
    SDL_Window* native =
        SDL_CreateWindow(desc.title != nullptr ? desc.title : "", x, y, desc.width, desc.height, flags);
    if (desc.wallpaper) SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
    if (native == nullptr) {
        snprintf(error, errorSize, "SDL window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    Window* window = new Window;
    window->native = native;
    window->noMouseCapture = desc.wallpaper;
    Window_CallBoundedByMap(native, SDL_ShowWindow);
    return window;
}

void Window_Destroy(Window* window) {
    if (window == nullptr) return;
    if (window->captureCount > 0) SDL_CaptureMouse(SDL_FALSE);
    for (SDL_Cursor*& cursor : g_cursors) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    SDL_DestroyWindow(window->native);
    delete window;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Window* Window_Native(Window* window) { return window ? window->native : nullptr; }

bool Window_PumpEvents(Window* window) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                if (!window->closeRequested && g_WindowHooks.closeRequested) g_WindowHooks.closeRequested();
                window->closeRequested = true;
                break;
            case SDL_WINDOWEVENT: DeliverWindowEvent(window, event.window); break;
            case SDL_KEYDOWN: DeliverKey(event.key, true); break;
            case SDL_KEYUP: DeliverKey(event.key, false); break;
            case SDL_TEXTINPUT: DeliverText(event.text.text); break;
            case SDL_TEXTEDITING:
                // A composition under way: the input method shows its candidates.
                if (event.edit.text[0] != '\0' && g_WindowHooks.composing) g_WindowHooks.composing();
                break;
            case SDL_MOUSEMOTION:
                if (g_WindowHooks.mouseMove) g_WindowHooks.mouseMove(event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN: DeliverButton(window, event.button, true); break;
            case SDL_MOUSEBUTTONUP: DeliverButton(window, event.button, false); break;
            case SDL_MOUSEWHEEL: {
                float dx = float(event.wheel.x), dy = float(event.wheel.y);
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    dx = -dx;
                    dy = -dy;
                }
                // A wheel event without movement is not passed on.
                if ((dx != 0.0f || dy != 0.0f) && g_WindowHooks.wheel) g_WindowHooks.wheel(dx, dy);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: DeliverFinger(window, event.tfinger); break;
            default: break;
        }
    }
    return !window->closeRequested;
}

void Window_GetClientSize(Window* window, int* width, int* height) {
    *width = *height = 0;
    if (window != nullptr) SDL_GetWindowSize(window->native, width, height);
}

void Window_SetClientSize(Window* window, int width, int height) {
    if (window != nullptr && width > 0 && height > 0) SDL_SetWindowSize(window->native, width, height);
}

void Window_GetClientPosition(Window* window, int* x, int* y) {
    *x = *y = 0;
    if (window != nullptr) SDL_GetWindowPosition(window->native, x, y);
}

void Window_SetClientPosition(Window* window, int x, int y) {
    if (window != nullptr) SDL_SetWindowPosition(window->native, x, y);
}

void Window_GetFrame(Window* window, int* top, int* left, int* bottom, int* right) {
    *top = *left = *bottom = *right = 0;
    if (window != nullptr && SDL_GetWindowBordersSize(window->native, top, left, bottom, right) != 0) {
        *top = *left = *bottom = *right = 0;
    }
}

void Window_SetBordered(Window* window, bool bordered) {
    if (window == nullptr) return;
    SDL_Window* native = window->native;
    // SDL waits, with no time limit, for a window it takes for shown to be
    // viewable again after the change. One it took for shown that is not
    // (a show the window system never answered, an unmap not yet read) is
    // changed hidden and shown again, with the show's wait bounded.
    SDL_PumpEvents();
    const bool shown = (SDL_GetWindowFlags(native) & SDL_WINDOW_HIDDEN) == 0;
    if (shown && !Window_IsViewable(native)) {
        SDL_HideWindow(native);
        SDL_SetWindowBordered(native, bordered ? SDL_TRUE : SDL_FALSE);
        Window_CallBoundedByMap(native, SDL_ShowWindow);
        return;
    }
    SDL_SetWindowBordered(native, bordered ? SDL_TRUE : SDL_FALSE);
}

void Window_SetFullscreenMode(Window* window, int mode) {
    if (window == nullptr) return;
    Uint32 flags = mode == 1 ? SDL_WINDOW_FULLSCREEN : mode == 2 ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    SDL_SetWindowFullscreen(window->native, flags);
}

void Window_SetTitle(Window* window, const char* utf8) {
    if (window != nullptr) SDL_SetWindowTitle(window->native, utf8 != nullptr ? utf8 : "");
}

void Window_Minimise(Window* window) {
    if (window != nullptr) SDL_MinimizeWindow(window->native);
}

void Window_Restore(Window* window) {
    if (window != nullptr) Window_CallBoundedByMap(window->native, SDL_RestoreWindow);
}

namespace {

// Shows the window, its wait for the window system bounded. SDL does nothing
// for a window it takes for shown: one whose show was never answered is
// asked to be mapped again, without a wait.
void ShowBounded(SDL_Window* native) {
    if ((SDL_GetWindowFlags(native) & SDL_WINDOW_HIDDEN) == 0) {
        if (!Window_IsViewable(native)) Window_AskToMap(native);
        return;
    }
    Window_CallBoundedByMap(native, SDL_ShowWindow);
}

}  // namespace

void Window_Raise(Window* window) {
    if (window == nullptr) return;
    ShowBounded(window->native);
    SDL_RaiseWindow(window->native);
}

void Window_Show(Window* window) {
    if (window != nullptr) ShowBounded(window->native);
}

void Window_TakeFocus(Window* window) {
    if (window != nullptr) SDL_SetWindowInputFocus(window->native);
}

bool Window_HasInputFocus(Window* window) {
    return window != nullptr && (SDL_GetWindowFlags(window->native) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool Window_IsMinimisedOrHidden(Window* window) {
    return window != nullptr && (SDL_GetWindowFlags(window->native) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void Window_SetMinimumSize(Window* window, int width, int height) {
    if (window != nullptr) SDL_SetWindowMinimumSize(window->native, width > 0 ? width : 0, height > 0 ? height : 0);
}

void Window_SetMaximumSize(Window* window, int width, int height) {
    // SDL takes 0 as "no limit" only for both sides together; a large value
    // stands for no limit on one side.
    if (window == nullptr) return;
    SDL_SetWindowMaximumSize(window->native, width > 0 ? width : 16384, height > 0 ? height : 16384);
}

void Window_WarpMouse(Window* window, int x, int y) {
    if (window != nullptr) SDL_WarpMouseInWindow(window->native, x, y);
}

void Mouse_GetGlobalPosition(int* x, int* y) {
    *x = *y = 0;
    if (VideoReady()) SDL_GetGlobalMouseState(x, y);
}

void Mouse_WarpGlobal(int x, int y) {
    if (VideoReady()) SDL_WarpMouseGlobal(x, y);
}


void Cursor_Set(int entry) {
    if (!VideoReady() || entry < 0 || entry > 15) return;
    static const int kSystem[16] = {SDL_SYSTEM_CURSOR_ARROW,     -1,
                                    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
                                    SDL_SYSTEM_CURSOR_SIZENESW,  SDL_SYSTEM_CURSOR_SIZENS,
                                    SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,
                                    SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_WAIT,
                                    SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_NO,
                                    SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW,
                                    SDL_SYSTEM_CURSOR_SIZEALL,   -1};
    if (kSystem[entry] < 0) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    if (g_cursors[entry] == nullptr) g_cursors[entry] = SDL_CreateSystemCursor(SDL_SystemCursor(kSystem[entry]));
    if (g_cursors[entry] != nullptr) SDL_SetCursor(g_cursors[entry]);
    SDL_ShowCursor(SDL_ENABLE);
}

int Display_Count() {
    if (!VideoReady()) return 0;
    int n = SDL_GetNumVideoDisplays();
    return n > 0 ? n : 0;
}

bool Display_GetRect(int index, DisplayRect* rect) {
    SDL_Rect r;
    if (!VideoReady() || SDL_GetDisplayBounds(index, &r) != 0) return false;
    *rect = DisplayRect{r.x, r.y, r.x + r.w, r.y + r.h};
    return true;
}

int Display_Primary() {
    // SDL lists the display at the desktop origin first.
    for (int i = 0; i < Display_Count(); ++i) {
        DisplayRect r;
        if (Display_GetRect(i, &r) && r.left == 0 && r.top == 0) return i;
    }
    return 0;
}

bool Display_GetDpi(float* x, float* y) {
    float diagonal = 0.0f;
    if (!VideoReady() || SDL_GetDisplayDPI(Display_Primary(), &diagonal, x, y) != 0) return false;
    return *x > 0.0f && *y > 0.0f;
}

float Display_GetRefreshRate() {
    SDL_DisplayMode mode;
    if (!VideoReady() || SDL_GetCurrentDisplayMode(Display_Primary(), &mode) != 0) return 0.0f;
    return float(mode.refresh_rate);
}

bool Clipboard_HasText() { return VideoReady() && SDL_HasClipboardText() == SDL_TRUE; }

std::string Clipboard_GetText() {
    if (!VideoReady()) return std::string();
    char* text = SDL_GetClipboardText();
    std::string result = text != nullptr ? text : "";
    SDL_free(text);
    return result;
}

bool Clipboard_SetText(const char* utf8) {
    if (!VideoReady()) return false;
    return SDL_SetClipboardText(utf8 != nullptr ? utf8 : "") == 0;
}

}  // namespace os
