// The game window: an SDL2 window made for the OpenGL device, its event pump,
// the operations the runner's window code needs (size, position, border,
// fullscreen, caption, cursor, mouse), the displays and the clipboard.
// The rest of the runner sees only this header; SDL stays inside runner/os.
//
// Events reach the runner through one hook table: the input module installs
// the key, mouse, wheel, text and touch hooks, the runner's window code the
// resize, deactivation, fullscreen-toggle and close hooks. A hook left null
// drops its events. Joysticks that come or go are not window events here:
// the gamepad poll sees them each frame, with or without a window.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

struct SDL_Window;

namespace os {

struct Window;

// Modifier bits handed with key events: held when the event was made.
constexpr int kModShift = 0x1;
constexpr int kModAlt = 0x2;
constexpr int kModControl = 0x4;

struct WindowHooks {
    // Input module.
    void (*keyDown)(int virtualKey, int modifiers, bool repeat);
    void (*keyUp)(int virtualKey, int modifiers);
    void (*character)(uint32_t character);          // typed text, one code point; 8 for backspace
    void (*mouseDown)(int button, int x, int y);    // button 1-5 (Keys_MouseButton), client position
    void (*mouseUp)(int button, int x, int y);
    void (*mouseMove)(int x, int y);                // client position
    void (*wheel)(float horizontal, float vertical);  // notches; positive vertical is away from the user
    void (*pointerDown)(int64_t pointer, int x, int y);  // touch, client position
    void (*pointerMove)(int64_t pointer, int x, int y);
    void (*pointerUp)(int64_t pointer, int x, int y);
    void (*focusChanged)(bool focused);              // keyboard and mouse state are stale either way
    void (*composing)();                             // the input method is composing text
    // Runner window code.
    void (*resized)(int width, int height);          // new client size
    // A size the system gave the window (the user's sizing, a window
    // manager), as opposed to one the program asked for; it follows the
    // resized call of the same change. SDL tells of no start or end of a
    // user's sizing, so each one is a sizing that has finished.
    void (*userResized)(int width, int height);
    void (*deactivated)();                           // focus went to no window of this program
    void (*toggleFullscreen)();                      // Alt+Enter
    void (*closeRequested)();                        // the user closed the window
};
extern WindowHooks g_WindowHooks;

// True when a display seems to exist (an X11 or Wayland display, or a video
// driver chosen through SDL_VIDEODRIVER).
bool Display_Available();

// Window styles at creation.
struct WindowCreateDesc {
    const char* title;
    int x, y;           // client position; kWindowCentred for centred
    int width, height;  // client size
    bool borderless;
    bool resizable;
    bool fullscreen;    // covers the desktop
    // A live wallpaper's window: it lies on the desktop under every other
    // window, and buttons held over it never capture the mouse.
    bool wallpaper;
};
constexpr int kWindowCentred = INT32_MIN;

// Opens a window for an OpenGL 3.3 core device. On failure gives null and
// writes the reason into error.
Window* Window_Create(const WindowCreateDesc& desc, char* error, size_t errorSize);
void Window_Destroy(Window* window);

// The native handle the device is created on.
SDL_Window* Window_Native(Window* window);

// Removes and handles every pending event; false once the window was asked to close.
bool Window_PumpEvents(Window* window);

// Window operations; each does nothing (or answers 0) without a window.
void Window_GetClientSize(Window* window, int* width, int* height);
void Window_SetClientSize(Window* window, int width, int height);
void Window_GetClientPosition(Window* window, int* x, int* y);  // screen position of the client area
void Window_SetClientPosition(Window* window, int x, int y);
// Frame thickness around the client area (0 when borderless or unknown).
void Window_GetFrame(Window* window, int* top, int* left, int* bottom, int* right);
void Window_SetBordered(Window* window, bool bordered);
// 0 windowed, 1 exclusive display mode, 2 covering the desktop.
void Window_SetFullscreenMode(Window* window, int mode);
void Window_SetTitle(Window* window, const char* utf8);
void Window_Minimise(Window* window);
void Window_Restore(Window* window);
void Window_Raise(Window* window);
// Shows a hidden window without raising it or taking the focus.
void Window_Show(Window* window);
// Gives the window the keyboard focus (a window the system shows).
void Window_TakeFocus(Window* window);
bool Window_HasInputFocus(Window* window);
// Whether the window is minimised or hidden (nothing of it shows).
bool Window_IsMinimisedOrHidden(Window* window);
void Window_SetMinimumSize(Window* window, int width, int height);  // 0: no limit
void Window_SetMaximumSize(Window* window, int width, int height);  // 0: no limit
void Window_WarpMouse(Window* window, int x, int y);                // client position
// The system cursor in desktop coordinates; (0, 0) without video.
void Mouse_GetGlobalPosition(int* x, int* y);
void Mouse_WarpGlobal(int x, int y);
// The mouse is captured while buttons are held over the window: counted,
// released with the last button or when the window loses the focus.
// The system cursor of a cursor-table entry (0 arrow, 1 none, 2 cross, 3 I-beam,
// 4-7 the size arrows NE-SW, N-S, NW-SE, W-E, 8 up arrow, 9 wait, 10 hand,
// 11 no, 12 application starting, 13 help, 14 size all, 15 none).
void Cursor_Set(int entry);

// Displays. A rectangle is left, top, right, bottom.
struct DisplayRect {
    int left, top, right, bottom;
};
int Display_Count();
bool Display_GetRect(int index, DisplayRect* rect);
int Display_Primary();
// Logical pixels per inch; false when unknown.
bool Display_GetDpi(float* x, float* y);
// Refresh rate of the current mode of the main display; 0 when unknown.
float Display_GetRefreshRate();

// The clipboard (needs the video subsystem; empty without one).
bool Clipboard_HasText();
std::string Clipboard_GetText();
// Puts the text on the clipboard; an empty text empties it.
bool Clipboard_SetText(const char* utf8);

}  // namespace os
