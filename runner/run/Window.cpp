#include "runner/run/Window.h"

#include <stdlib.h>

#include <algorithm>

#include "runner/base/Console.h"
#include "runner/base/Thread.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/FileDialog.h"
#include "runner/input/IO_Main.h"
#include "runner/os/Dialog.h"
#include "runner/os/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run_Variables.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Dialogs.h"
#include "runner/run/FileChooser.h"
#include "runner/run/Options.h"

int32_t g_WindowCursorEntry = 0;

namespace {

// Frames the display code waits after a window change before it resets.
constexpr int32_t kResetCountdown = 10;
// Height kept free for a caption and the sizing frames when a bordered window
// is shrunk to the screen (the frame is only known once the window exists).
constexpr int32_t kFrameAllowance = 32;
// Frames the input module ignores mouse movement after the mouse is locked.
constexpr int32_t kMouseLockSettleFrames = 10;

struct WindowState {
    os::Window* window = nullptr;
    int32_t clientWidth = 0, clientHeight = 0;    // as last seen
    int32_t initialWidth = 0, initialHeight = 0;  // the game's window size
    int32_t savedWidth = 0, savedHeight = 0;      // windowed size kept over fullscreen
    bool fullscreen = false;
    bool borderlessFullscreen = false;
    bool switchingFullscreen = false;              // a switch waits for its display reset
    int32_t minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;  // > 0 limits user sizing
    bool bordered = true;                          // current style is the windowed style
    std::string caption;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t cursorCode = 0;
    bool mouseLocked = false;
    int32_t resetWidth = 0, resetHeight = 0;      // size the display was made or last reset at
};

WindowState g_Window;

// The window the runner that started this one handed over, until the window
// is made (SharedRunnerBlock_Open sets it).
WindowHandOver g_HandOver;

bool ShowCursorOption() { return (g_GameOptions.OptionFlags & kOptionShowCursor) != 0; }

// Records the chosen entry; the window shows it when the show-cursor option is
// on and no cursor (entry 1) otherwise, so that the system's arrow never shows
// over a game that hides the cursor.
void ApplyCursorEntry(int32_t entry) {
    g_WindowCursorEntry = entry;
    os::Cursor_Set(ShowCursorOption() ? entry : 1);
}

void ApplyLimits() {
    os::Window_SetMinimumSize(g_Window.window, g_Window.minWidth, g_Window.minHeight);
    os::Window_SetMaximumSize(g_Window.window, g_Window.maxWidth, g_Window.maxHeight);
}

void RequestDisplayResize(int32_t width, int32_t height) {
    g_DisplayRequest.width = width;
    g_DisplayRequest.height = height;
    g_DisplayRequest.windowChanged = true;
}

// The window was resized (by the user or the system).
void OnResized(int width, int height) {
    Window_NoteClientSize(width, height);
    // Sizes that arrive while the display still holds its fullscreen back
    // buffer are those of the switch out of fullscreen: its reset sizes the
    // display.
    if (g_Window.fullscreen || g_DisplayRequest.resetCountdown > 0 || GR_DisplayFullscreen()) return;
    if (width == 0 || height == 0) {
        RequestDisplayResize(-1, -1);
    } else {
        RequestDisplayResize(width, height);
    }
    g_DisplayRequest.resetCountdown = kResetCountdown;
}

// A size the user (or the system) gave the window, as opposed to one the
// program asked for: the display is reset to the current client size, each
// side at least 1, even while a countdown runs, so that the last size of a
// drag is the one the display ends at. In fullscreen the only such sizes are
// the fullscreen switch's own, which the display code sizes itself.
void OnUserResized(int, int) {
    // The sizes a fullscreen switch gives the window, which may arrive after
    // the switch (those of a window made fullscreen among them), are the
    // switch's own: its display reset sizes the display.
    if (g_Window.fullscreen || g_Window.switchingFullscreen) return;
    RequestDisplayResize(std::max(1, Window_GetClientWidth()), std::max(1, Window_GetClientHeight()));
    g_DisplayRequest.resetCountdown = kResetCountdown;
}

// Focus went to no window of this program. A fullscreen window (not the
// borderless kind) gets out of the way: it is minimised. A minimised window
// takes the focus back only once the window manager has shown it again, so
// there is nothing to restore on return. Focus that goes to a window of our
// own (a dialog) leaves it as it is, so that the dialog keeps the game
// behind it.
void OnDeactivated() {
    OsPause_Request();
    if (g_Window.fullscreen && !g_Window.borderlessFullscreen) os::Window_Minimise(g_Window.window);
}

void OnToggleFullscreen() {
    if ((g_GameOptions.OptionFlags & kOptionAltEnterFullScreen) != 0) Window_SetFullscreen(!g_Window.fullscreen);
}

void OnCloseRequested() { OutputConsole->Output("###game_end###254\n"); }

// The monitors attached to the desktop, in the system's order, and the
// index of the main one among them.
std::vector<ScreenRect> DesktopMonitors(int32_t* primary) {
    std::vector<ScreenRect> monitors;
    *primary = 0;
    const int main = os::Display_Primary();
    for (int i = 0; i < os::Display_Count(); ++i) {
        os::DisplayRect r;
        if (!os::Display_GetRect(i, &r)) continue;
        if (i == main) *primary = int32_t(monitors.size());
        monitors.push_back(ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    return monitors;
}

void PrimaryScreen(int32_t* width, int32_t* height) {
    os::DisplayRect r{0, 0, 0, 0};
    if (!os::Display_GetRect(os::Display_Primary(), &r)) r = os::DisplayRect{0, 0, 1920, 1080};
    *width = r.right - r.left;
    *height = r.bottom - r.top;
}

}  // namespace

DisplayResizeRequest g_DisplayRequest;
int32_t g_MouseLockSettle = 0;

namespace {

// Keyboard, mouse and focus messages go to the input module, which latches
// them into the frame's state.
void OnKeyDown(int virtualKey, int modifiers, bool repeat) { IO_OnKeyDown(virtualKey, modifiers, repeat); }
void OnKeyUp(int virtualKey, int modifiers) { IO_OnKeyUp(virtualKey, modifiers); }
void OnCharacter(uint32_t character) { IO_OnChar(int32_t(character)); }
void OnMouseDown(int button, int x, int y) { IO_OnMouseButtonDown(button, x, y); }
void OnMouseUp(int button, int x, int y) { IO_OnMouseButtonUp(button, x, y); }
void OnMouseMove(int x, int y) { IO_OnMouseMove(x, y); }
// Only the vertical wheel reaches the input layer: a movement that is only
// horizontal is not passed on, and the horizontal amount is always 0.
void OnWheel(float, float vertical) {
    if (vertical == 0) return;
    if (vertical > 0) IO_OnWheelUp();
    if (vertical < 0) IO_OnWheelDown();
    IO_OnWheelAmount(0, vertical);
}
// Touch pointers. SDL's finger ids are kept by their low word, as the window
// messages give them, with bit 16 set so that no touch takes the mouse's id 0.
int32_t TouchPointerId(int64_t pointer) { return int32_t(pointer & 0xFFFF) | 0x10000; }

// A pointer's slot below 10 is also the touch device of that index.
void MarkDevice(int32_t slot, int32_t x, int32_t y, bool down) {
    if (slot >= kIODeviceCount) return;
    IO_SetDeviceWindowPosition(slot, x, y);
    int32_t& bits = IO_DeviceButtonBits()[slot];
    bits = down ? (bits | 1) : (bits & ~1);
}

int32_t SlotOfPointer(int32_t id) {
    const PointerSlot* slots = IO_PointerSlots();
    for (int32_t i = 0; i < kIOPointerSlotCount; ++i) {
        if (slots[i].pointerId == id && slots[i].state < 0) return i;
    }
    return -1;
}

// A new touch takes the first slot not in use; with none free it is dropped.
void OnPointerDown(int64_t pointer, int x, int y) {
    PointerSlot* slots = IO_PointerSlots();
    for (int32_t i = 0; i < kIOPointerSlotCount; ++i) {
        if (slots[i].state < 0) continue;
        slots[i] = PointerSlot{kPointerJustDown, x, y, slots[i].reserved, TouchPointerId(pointer)};
        MarkDevice(i, x, y, true);
        return;
    }
}

void OnPointerMove(int64_t pointer, int x, int y) {
    const int32_t i = SlotOfPointer(TouchPointerId(pointer));
    if (i < 0) return;
    PointerSlot& slot = IO_PointerSlots()[i];
    slot.x = x;
    slot.y = y;
    slot.state = kPointerMoved;
    MarkDevice(i, x, y, true);
}

void OnPointerUp(int64_t pointer, int x, int y) {
    const int32_t i = SlotOfPointer(TouchPointerId(pointer));
    if (i < 0) return;
    PointerSlot& slot = IO_PointerSlots()[i];
    slot.x = x;
    slot.y = y;
    MarkDevice(i, x, y, false);
    slot.pointerId = -1;
    slot.state = 0;
}

// Keys and buttons held when focus moved are never seen released. A window
// that loses the focus sees no more pointer ups either, so every pointer
// still down is let go; its touch device goes up with it, else the device
// would read as held until the same slot is pressed again.
void OnFocusChanged(bool focused) {
    IO_ClearKeyboard();
    IO_ClearMouseDevice(0);
    if (focused) {
        if (g_Window.fullscreen && !g_Window.borderlessFullscreen) {
            // The fullscreen here covers the desktop and never holds the
            // display's mode, so coming back always resets the display to it.
            Console_Printf("Trying to reset display as we're not in fullscreen\n");
            g_DisplayRequest.resetCountdown = kResetCountdown;
        }
        return;
    }
    PointerSlot* slots = IO_PointerSlots();
    for (int32_t i = 0; i < kIOPointerSlotCount; ++i) {
        if (slots[i].state >= 0) continue;
        MarkDevice(i, slots[i].x, slots[i].y, false);
        slots[i].pointerId = -1;
        slots[i].state = 0;
    }
}

void OnComposing() {
    if (g_Window.fullscreen) Window_SetFullscreen(false);
}

void SetInputHooks(bool on) {
    os::g_WindowHooks.keyDown = on ? OnKeyDown : nullptr;
    os::g_WindowHooks.keyUp = on ? OnKeyUp : nullptr;
    os::g_WindowHooks.character = on ? OnCharacter : nullptr;
    os::g_WindowHooks.mouseDown = on ? OnMouseDown : nullptr;
    os::g_WindowHooks.mouseUp = on ? OnMouseUp : nullptr;
    os::g_WindowHooks.mouseMove = on ? OnMouseMove : nullptr;
    os::g_WindowHooks.wheel = on ? OnWheel : nullptr;
    os::g_WindowHooks.pointerDown = on ? OnPointerDown : nullptr;
    os::g_WindowHooks.pointerMove = on ? OnPointerMove : nullptr;
    os::g_WindowHooks.pointerUp = on ? OnPointerUp : nullptr;
    os::g_WindowHooks.focusChanged = on ? OnFocusChanged : nullptr;
    // A fullscreen window gives way to the input method's candidate window:
    // SDL tells of no such window, only of the composition it shows.
    os::g_WindowHooks.composing = on ? OnComposing : nullptr;
}

}  // namespace

bool Window_Create(int width, int height) {
    const uint32_t flags = g_GameHeader.optionFlags;
    const bool keepAspect = (flags & kGameHeaderKeepAspect) != 0;
    // A window handed over by a game change is made again where it was, at
    // its size and in its style; its size is the game's window size.
    const WindowHandOver handOver = g_HandOver;
    g_HandOver = WindowHandOver();
    if (handOver.pending) {
        width = handOver.clientWidth;
        height = handOver.clientHeight;
    }
    // A live wallpaper lies on the desktop in place of its picture: a window
    // without a border, never fullscreen, whatever the header asks.
    const bool wallpaper = g_CommandLine.wallpaper;
    const bool borderless =
        handOver.pending ? !handOver.bordered : wallpaper || (flags & kGameHeaderBorderless) != 0;
    const bool fullscreen =
        !wallpaper && (handOver.pending ? handOver.fullscreen : (flags & kGameHeaderFullScreen) != 0);
    g_Window = WindowState();
    // The kind of fullscreen the game chose goes on with its window.
    g_Window.borderlessFullscreen = handOver.pending && handOver.borderlessFullscreen;
    g_WindowCursorEntry = 0;
    g_Window.initialWidth = width;
    g_Window.initialHeight = height;
    g_Window.savedWidth = handOver.pending ? handOver.savedWidth : width;
    g_Window.savedHeight = handOver.pending ? handOver.savedHeight : height;

    // The screen is known only once the video subsystem runs: the window is
    // made at the asked size and then shrunk to the screen when too large,
    // or, for a live wallpaper, laid over the monitors it covers.
    os::WindowCreateDesc desc{"",
                              handOver.pending ? handOver.x : os::kWindowCentred,
                              handOver.pending ? handOver.y : os::kWindowCentred,
                              width,
                              height,
                              borderless,
                              (flags & kGameHeaderSizeable) != 0,
                              fullscreen,
                              wallpaper};
    // The steps' progress lines, on the start-up console. The window is
    // sized and placed by its client area, and no window class is
    // registered here: the window system does both inside the creation.
    // There is no icon resource to load either; the window keeps the
    // desktop's own icon.
    if (!handOver.pending) StartupConsole->Output("AdjustWindowRectEx\n");
    StartupConsole->Output("RegisterClassEx\n");
    StartupConsole->Output("CreateWindowEx\n");
    char error[256];
    os::Window* window = os::Window_Create(desc, error, sizeof error);
    if (window == nullptr) {
        OutputConsole->Output("Failed to create mainwindow\n");
        OutputConsole->Output("%s\n", error);
        return false;
    }
    g_Window.window = window;
    int32_t w = width, h = height;
    ScreenRect area;
    int32_t primary = 0;
    if (!handOver.pending && wallpaper &&
        Window_WallpaperRect(DesktopMonitors(&primary), primary, g_CommandLine.monitor, g_CommandLine.monitorNumber,
                             &area)) {
        // The wallpaper covers the chosen monitors; that becomes the game's
        // window size too.
        w = area.w;
        h = area.h;
        g_GameHeader.windowWidth = uint32_t(w);
        g_GameHeader.windowHeight = uint32_t(h);
        g_Window.initialWidth = g_Window.savedWidth = w;
        g_Window.initialHeight = g_Window.savedHeight = h;
        os::Window_SetClientSize(window, w, h);
        os::Window_SetClientPosition(window, area.x, area.y);
    } else if (!handOver.pending) {
        int32_t sw = 0, sh = 0;
        PrimaryScreen(&sw, &sh);
        if (w > sw) {
            if (keepAspect) h = int32_t(float(sw) / float(w) * float(h));
            w = sw;
        }
        const int32_t c = borderless ? 0 : kFrameAllowance;
        if (h > sh - c) {
            if (keepAspect) w = int32_t(float(sh - c) / float(h) * float(w));
            h = sh - c;
        }
        if (w != width || h != height) {
            os::Window_SetClientSize(window, w, h);
            os::Window_SetClientPosition(window, (sw - w) / 2, (sh - h) / 2);
        }
    }
    Window_NoteClientSize(w, h);
    g_Window.resetWidth = w;
    g_Window.resetHeight = h;
    g_Window.bordered = !borderless;
    g_Window.fullscreen = fullscreen;

    os::g_WindowHooks.resized = OnResized;
    os::g_WindowHooks.userResized = OnUserResized;
    os::g_WindowHooks.deactivated = OnDeactivated;
    os::g_WindowHooks.toggleFullscreen = OnToggleFullscreen;
    os::g_WindowHooks.closeRequested = OnCloseRequested;
    SetInputHooks(true);

    Window_SetCaption(g_GameHeader.displayName[0] != '\0' ? g_GameHeader.displayName : "Made with Kilnworks");
    Window_ResetCursor();
    os::Dialog_UseWindow(window);
    FileDialog_SetPresenter(FileChooser_Present);
    return true;
}

void Window_Destroy() {
    if (g_Window.window == nullptr) return;
    os::Dialog_UseWindow(nullptr);
    FileDialog_SetPresenter(nullptr);
    os::g_WindowHooks.resized = nullptr;
    os::g_WindowHooks.userResized = nullptr;
    os::g_WindowHooks.deactivated = nullptr;
    os::g_WindowHooks.toggleFullscreen = nullptr;
    os::g_WindowHooks.closeRequested = nullptr;
    SetInputHooks(false);
    os::Window_Destroy(g_Window.window);
    g_Window.window = nullptr;
}

os::Window* Window_Get() { return g_Window.window; }

WindowHandOver Window_HandOver() {
    WindowHandOver h;
    if (g_Window.window == nullptr) return h;
    h.savedWidth = g_Window.savedWidth;
    h.savedHeight = g_Window.savedHeight;
    h.bordered = g_Window.bordered;
    h.fullscreen = g_Window.fullscreen;
    h.borderlessFullscreen = g_Window.borderlessFullscreen;
    if (h.fullscreen) {
        // The next window covers the desktop too; its windowed size is the
        // one kept over fullscreen, centred when it leaves fullscreen.
        h.x = h.y = os::kWindowCentred;
        h.clientWidth = h.savedWidth;
        h.clientHeight = h.savedHeight;
    } else {
        os::Window_GetClientPosition(g_Window.window, &h.x, &h.y);
        h.clientWidth = Window_GetClientWidth();
        h.clientHeight = Window_GetClientHeight();
    }
    // Without a client area to hand over the next window opens as the
    // game's header asks.
    h.pending = h.clientWidth > 0 && h.clientHeight > 0;
    return h;
}

bool Window_LeaveFullscreenForGameChange() {
    if (g_Window.window == nullptr || !g_Window.fullscreen || g_Window.borderlessFullscreen) return false;
    Console_Printf(
        "WARNING: game_change() called while in full-screen mode! This will not transition cleanly due to mode "
        "switching. Use of windowed/borderless full-screen is suggested instead.");
    // Out of fullscreen with the windowed style back, the display reset
    // asked for, and the window at the screen's corner at its windowed size.
    // The hand-over already written for the new runner keeps its fullscreen
    // flag: that runner goes fullscreen again itself.
    const int32_t width = g_Window.savedWidth > 0 ? g_Window.savedWidth : Window_GetClientWidth();
    const int32_t height = g_Window.savedHeight > 0 ? g_Window.savedHeight : Window_GetClientHeight();
    Window_SetFullscreen(false);
    Window_SetRectangle(0, 0, width, height);
    return true;
}

void Window_SetHandOver(const WindowHandOver& handOver) { g_HandOver = handOver; }

bool Window_HandedOverSize(int32_t* width, int32_t* height) {
    if (!g_HandOver.pending) return false;
    *width = g_HandOver.clientWidth;
    *height = g_HandOver.clientHeight;
    return true;
}

void Run_InitGlobals() {
    // The legacy caption texts, as games that show them expect them.
    static const char* const kCaptions[][2] = {
        {"caption_score", "Score: '"}, {"caption_lives", "Lives: "}, {"caption_health", "Health: "}};
    for (const auto& caption : kCaptions) {
        RValue text;
        Value_InitString(&text, caption[1]);
        BuiltinVar_Set(nullptr, Variable_FindIdByName(caption[0]), 0, &text);
        Value_Free(&text);
    }
    // The other legacy values at their defaults; score and lives are set
    // back with the game's preparation.
    RunVariables_ResetLegacyValues();
    AppSurface_ResetForRun();
}

bool Win_ProcessMessages() {
    // Only the main thread pumps: the window's events belong to it, and a
    // worker's call leaves them where they are.
    if (!Thread_IsMainThread()) return true;
    return g_Window.window == nullptr || os::Window_PumpEvents(g_Window.window);
}

void Window_BringToFront() { os::Window_Raise(g_Window.window); }

void Window_NoteClientSize(int32_t width, int32_t height) {
    g_Window.clientWidth = width;
    g_Window.clientHeight = height;
}

bool Window_IsFullscreen() { return g_Window.fullscreen; }
bool Window_GetBorderlessFullscreen() { return g_Window.borderlessFullscreen; }
void Window_EnableBorderlessFullscreen(bool on) { g_Window.borderlessFullscreen = on; }

int32_t Window_GetClientWidth() {
    if (g_Window.window != nullptr) {
        int w = 0, h = 0;
        os::Window_GetClientSize(g_Window.window, &w, &h);
        g_Window.clientWidth = w;
        g_Window.clientHeight = h;
    }
    return g_Window.clientWidth;
}

int32_t Window_GetClientHeight() {
    Window_GetClientWidth();
    return g_Window.clientHeight;
}

int32_t Window_GetScreenX() {
    int x = 0, y = 0;
    os::Window_GetClientPosition(g_Window.window, &x, &y);
    return x;
}

int32_t Window_GetScreenY() {
    int x = 0, y = 0;
    os::Window_GetClientPosition(g_Window.window, &x, &y);
    return y;
}

int32_t Window_GetInitialWidth() { return g_Window.initialWidth; }
int32_t Window_GetInitialHeight() { return g_Window.initialHeight; }

void Window_SetInitialSize(int32_t width, int32_t height) {
    g_Window.initialWidth = width;
    g_Window.initialHeight = height;
}

void Window_Minimise() { os::Window_Minimise(g_Window.window); }
void Window_Restore() { os::Window_Restore(g_Window.window); }

void Window_Center() {
    // A live wallpaper's window stays where the desktop put it.
    if (g_Window.fullscreen || g_CommandLine.wallpaper || g_Window.window == nullptr) return;
    os::DisplayRect screen{0, 0, 0, 0};
    if (!os::Display_GetRect(os::Display_Primary(), &screen)) return;
    // The outer rectangle (client area and frame) is centred on the screen;
    // the client area then lies inside the frame.
    int top = 0, left = 0, bottom = 0, right = 0;
    os::Window_GetFrame(g_Window.window, &top, &left, &bottom, &right);
    const int32_t outerWidth = Window_GetClientWidth() + left + right;
    const int32_t outerHeight = Window_GetClientHeight() + top + bottom;
    os::Window_SetClientPosition(g_Window.window, screen.left + (screen.right - screen.left - outerWidth) / 2 + left,
                                 screen.top + (screen.bottom - screen.top - outerHeight) / 2 + top);
}

void Window_SetPosition(int32_t x, int32_t y) {
    // The window layer places the client area itself; the frame goes around it.
    if (g_Window.fullscreen || g_CommandLine.wallpaper) return;
    os::Window_SetClientPosition(g_Window.window, x, y);
}

void Window_SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    g_DisplayRequest.width = width;
    g_DisplayRequest.height = height;
    if (width == Window_GetClientWidth() && height == Window_GetClientHeight()) return;
    if (g_Window.fullscreen) return;
    if (g_DisplayRequest.resetCountdown != 1 && g_DisplayRequest.resetCountdown <= kResetCountdown) {
        g_DisplayRequest.resetCountdown = kResetCountdown;
    }
    g_DisplayRequest.windowChanged = true;
    os::Window_SetClientSize(g_Window.window, width, height);
    if (g_Window.window == nullptr) Window_NoteClientSize(width, height);
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    g_DisplayRequest.windowChanged = true;
}

void Window_SetShowBorder(bool show) {
    if (show == g_Window.bordered) return;
    g_Window.bordered = show;
    if (g_Window.fullscreen) return;
    g_DisplayRequest.resetCountdown = kResetCountdown;
    os::Window_SetBordered(g_Window.window, show);
}

bool Window_GetShowBorder() { return g_Window.bordered; }

void Window_SetFullscreen(bool on) {
    if (on == g_Window.fullscreen) return;
    if (on) Display_GetSize(&g_Window.savedWidth, &g_Window.savedHeight);
    g_Window.fullscreen = on;
    g_Window.switchingFullscreen = true;
    g_DisplayRequest.resetCountdown = kResetCountdown;
    if (!g_Window.borderlessFullscreen) g_DisplayRequest.windowChanged = true;
    // Both kinds cover the desktop here: the display keeps its mode.
    os::Window_SetFullscreenMode(g_Window.window, on ? 2 : 0);
    // Leaving gives the window back the style it had before (bordered or
    // not, as window_get_showborder answers), not always the bordered one: a
    // borderless game keeps no border it never asked for.
    if (!on) os::Window_SetBordered(g_Window.window, g_Window.bordered);
}

void Window_SetMinWidth(int32_t value) { g_Window.minWidth = value; ApplyLimits(); }
void Window_SetMaxWidth(int32_t value) { g_Window.maxWidth = value; ApplyLimits(); }
void Window_SetMinHeight(int32_t value) { g_Window.minHeight = value; ApplyLimits(); }
void Window_SetMaxHeight(int32_t value) { g_Window.maxHeight = value; ApplyLimits(); }

void Window_SetCaption(const char* text) {
    g_Window.caption = text != nullptr ? text : "";
    os::Window_SetTitle(g_Window.window, g_Window.caption.c_str());
    // Dialogs take the caption only from a window that shows it.
    if (!g_Window.fullscreen && g_Window.bordered) Dialog_SetCaption(g_Window.caption.c_str());
}

const char* Window_GetCaption() { return g_Window.caption.c_str(); }

void Window_SetColour(uint32_t colour) { g_Window.colour = colour | 0xFF000000u; }
uint32_t Window_GetColour() { return g_Window.colour & 0xFFFFFFu; }

int32_t Window_CursorEntry(int32_t code) {
    switch (code) {
        case 0: case -2: return 0;
        case -1: case -5: return 1;
        case -3: return 2;
        case -4: return 3;
        case -6: return 4;
        case -7: return 5;
        case -8: return 6;
        case -9: return 7;
        case -10: return 8;
        case -11: return 9;
        case -12: case -21: return 10;
        case -13: case -14: case -15: case -16: case -17: case -18: return 11;
        case -19: return 12;
        case -22: return 14;
        default: return -1;
    }
}

void Window_ResetCursor() {
    const bool cursor = (g_GameHeader.optionFlags & kGameHeaderShowCursor) != 0 && ShowCursorOption();
    g_Window.cursorCode = cursor ? 0 : -1;
    ApplyCursorEntry(cursor ? 0 : 1);
}

void Window_SetCursor(int32_t code) {
    g_Window.cursorCode = code;
    if (g_Window.mouseLocked) {
        ApplyCursorEntry(1);
        return;
    }
    int32_t entry = Window_CursorEntry(code);
    if (entry >= 0) ApplyCursorEntry(entry);
}

int32_t Window_GetCursor() { return g_Window.cursorCode; }

void Window_SetMousePosition(int32_t x, int32_t y) {
    if (Window_HasFocus()) os::Window_WarpMouse(g_Window.window, x, y);
}

void Window_SetMouseLocked(bool locked) {
    if (locked == g_Window.mouseLocked) return;
    g_MouseLockSettle = kMouseLockSettleFrames;
    g_Window.mouseLocked = locked;
    // The input poll keeps the cursor at the window's centre and measures the
    // delta from there while the lock holds.
    IO_SetMouseLocked(locked);
    if (locked) {
        ApplyCursorEntry(1);
    } else {
        int32_t entry = Window_CursorEntry(g_Window.cursorCode);
        if (entry >= 0) ApplyCursorEntry(entry);
    }
}

bool Window_GetMouseLocked() { return g_Window.mouseLocked; }

bool Window_HasFocus() { return os::Window_HasInputFocus(g_Window.window); }

bool Window_IsOccluded() {
    if (g_Window.window == nullptr || os::Window_IsMinimisedOrHidden(g_Window.window)) return true;
    int x = 0, y = 0, w = 0, h = 0;
    os::Window_GetClientPosition(g_Window.window, &x, &y);
    os::Window_GetClientSize(g_Window.window, &w, &h);
    for (int i = 0; i < os::Display_Count(); ++i) {
        os::DisplayRect r;
        if (!os::Display_GetRect(i, &r)) continue;
        if (x < r.right && x + w > r.left && y < r.bottom && y + h > r.top) return false;
    }
    return true;
}

int32_t Window_ListMonitors(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<MonitorRecord>* out) {
    out->clear();
    for (int i = 0; i < os::Display_Count(); ++i) {
        os::DisplayRect r;
        if (!os::Display_GetRect(i, &r)) continue;
        MonitorRecord m = {};
        m.monitor[0] = r.left;
        m.monitor[1] = r.top;
        m.monitor[2] = r.right;
        m.monitor[3] = r.bottom;
        if (x2 > r.left && x1 < r.right && y2 > r.top && y1 < r.bottom) {
            m.visible[0] = std::max(x1, r.left);
            m.visible[1] = std::max(y1, r.top);
            m.visible[2] = std::min(x2, r.right);
            m.visible[3] = std::min(y2, r.bottom);
        }
        out->push_back(m);
    }
    return int32_t(out->size());
}

void Window_KeepOnMonitor() {
    if (g_Window.window == nullptr || g_Window.fullscreen) return;
    const int32_t x = Window_GetScreenX(), y = Window_GetScreenY();
    const int32_t w = g_Window.clientWidth, h = g_Window.clientHeight;
    std::vector<MonitorRecord> monitors;
    if (Window_ListMonitors(x, y, x + w, y + h, &monitors) == 0) return;
    // Visible on a monitor when it overlaps or touches one.
    for (const MonitorRecord& m : monitors) {
        if (x <= m.monitor[2] && x + w >= m.monitor[0] && y <= m.monitor[3] && y + h >= m.monitor[1]) return;
    }
    size_t nearest = 0;
    double best = -1.0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const double* r = monitors[i].monitor;
        double dx = std::max({r[0] - (x + w), x - r[2], 0.0});
        double dy = std::max({r[1] - (y + h), y - r[3], 0.0});
        double d = dx * dx + dy * dy;
        if (best < 0.0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    const double* r = monitors[nearest].monitor;
    int32_t nx = x + w < r[0] ? int32_t(r[0]) : x > r[2] ? int32_t(r[2]) - w : x;
    int32_t ny = y + h < r[1] ? int32_t(r[1]) : y > r[3] ? int32_t(r[3]) - h : y;
    Window_SetPosition(nx, ny);
    Window_SetSize(w, h);
    g_DisplayRequest.windowChanged = true;
}

bool Window_WallpaperRect(const std::vector<ScreenRect>& monitors, int32_t primary, CommandLineMonitor choice,
                          int32_t number, ScreenRect* out) {
    if (monitors.empty()) return false;
    if (choice == CommandLineMonitor::Span) {
        int32_t left = monitors[0].x, top = monitors[0].y;
        int32_t right = left + monitors[0].w, bottom = top + monitors[0].h;
        for (const ScreenRect& m : monitors) {
            left = std::min(left, m.x);
            top = std::min(top, m.y);
            right = std::max(right, m.x + m.w);
            bottom = std::max(bottom, m.y + m.h);
        }
        *out = ScreenRect{left, top, right - left, bottom - top};
        return true;
    }
    int32_t index = primary >= 0 && size_t(primary) < monitors.size() ? primary : 0;
    if (choice == CommandLineMonitor::Number && number >= 0 && size_t(number) < monitors.size()) index = number;
    *out = monitors[size_t(index)];
    return true;
}

int32_t Window_MonitorOverlappedMost(const ScreenRect& rect, const std::vector<MonitorRecord>& monitors) {
    int32_t best = -1;
    int64_t bestArea = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const double* m = monitors[i].monitor;
        const int64_t w = std::min<int64_t>(rect.x + rect.w, int64_t(m[2])) - std::max<int64_t>(rect.x, int64_t(m[0]));
        const int64_t h = std::min<int64_t>(rect.y + rect.h, int64_t(m[3])) - std::max<int64_t>(rect.y, int64_t(m[1]));
        if (w <= 0 || h <= 0) continue;
        if (w * h > bestArea) {
            bestArea = w * h;
            best = int32_t(i);
        }
    }
    return best;
}

bool Window_ClampRect(const ScreenRect& rect, const std::vector<MonitorRecord>& monitors, ScreenRect* out) {
    const int32_t i = Window_MonitorOverlappedMost(rect, monitors);
    if (i < 0) return false;
    const double* m = monitors[size_t(i)].monitor;
    const int32_t left = int32_t(m[0]), top = int32_t(m[1]), right = int32_t(m[2]), bottom = int32_t(m[3]);
    ScreenRect r = rect;
    r.w = std::min(r.w, right - left);
    r.h = std::min(r.h, bottom - top);
    r.x = std::clamp(r.x, left, right - r.w);
    r.y = std::clamp(r.y, top, bottom - r.h);
    if (r.x == rect.x && r.y == rect.y && r.w == rect.w && r.h == rect.h) return false;
    *out = r;
    return true;
}

namespace {

// The window's outer rectangle (client area and frame) and its frame sizes.
ScreenRect OuterRect(int* top, int* left, int* bottom, int* right) {
    os::Window_GetFrame(g_Window.window, top, left, bottom, right);
    return ScreenRect{Window_GetScreenX() - *left, Window_GetScreenY() - *top,
                      Window_GetClientWidth() + *left + *right, Window_GetClientHeight() + *top + *bottom};
}

std::vector<MonitorRecord> Monitors() {
    std::vector<MonitorRecord> monitors;
    Window_ListMonitors(0, 0, 0, 0, &monitors);
    return monitors;
}

// Places the client area so that the outer rectangle is `outer`.
void PlaceOuter(const ScreenRect& outer, int top, int left, int bottom, int right) {
    const int32_t w = outer.w - left - right, h = outer.h - top - bottom;
    if (w > 0 && h > 0 && (w != Window_GetClientWidth() || h != Window_GetClientHeight())) {
        os::Window_SetClientSize(g_Window.window, w, h);
    }
    os::Window_SetClientPosition(g_Window.window, outer.x + left, outer.y + top);
}

// Centres the window on the monitor it overlaps most (the primary one when
// it overlaps none).
void CentreOnMonitor() {
    int top, left, bottom, right;
    ScreenRect outer = OuterRect(&top, &left, &bottom, &right);
    const std::vector<MonitorRecord> monitors = Monitors();
    int32_t i = Window_MonitorOverlappedMost(outer, monitors);
    if (i < 0) i = os::Display_Primary();
    if (i < 0 || size_t(i) >= monitors.size()) return;
    const double* m = monitors[size_t(i)].monitor;
    const int32_t mw = int32_t(m[2] - m[0]), mh = int32_t(m[3] - m[1]);
    outer.x = int32_t(m[0]) + (mw - outer.w + 1) / 2;
    outer.y = int32_t(m[1]) + (mh - outer.h + 1) / 2;
    PlaceOuter(outer, top, left, bottom, right);
}

// Resets the display to the pending size and places the window for it.
void ResetDisplay() {
    const int32_t w = g_DisplayRequest.width, h = g_DisplayRequest.height;
    const bool newSize = w > 0 && h > 0 && (w != g_Window.resetWidth || h != g_Window.resetHeight);
    if (newSize) {
        g_Window.resetWidth = w;
        g_Window.resetHeight = h;
    }
    GR_SetPendingWindowSize(w, h);
    GR_ResetDisplay();
    g_DisplayRequest.width = g_DisplayRequest.height = -1;
    if (g_Window.window == nullptr || g_Window.fullscreen) return;
    // A window whose size stays keeps its place; a new size is centred.
    if (newSize) {
        Console_Printf("Resizing window...\n");
        CentreOnMonitor();
    }
    Window_ClampToMonitor();
}

}  // namespace

void Window_ClampToMonitor() {
    if (g_Window.window == nullptr || g_Window.fullscreen) return;
    int top, left, bottom, right;
    const ScreenRect outer = OuterRect(&top, &left, &bottom, &right);
    ScreenRect clamped;
    if (Window_ClampRect(outer, Monitors(), &clamped)) PlaceOuter(clamped, top, left, bottom, right);
}

void Window_UpdateDisplay() {
    DisplayResizeRequest& r = g_DisplayRequest;
    if (r.resetCountdown > 1) {
        // Frames drawn while it counts take the size asked for already.
        GR_ApplyWindowSize();
        --r.resetCountdown;
        return;
    }
    if (r.resetCountdown == 1) {
        r.resetCountdown = 0;
        ResetDisplay();
        g_Window.switchingFullscreen = false;
    }
    if (r.windowChanged) {
        r.windowChanged = false;
        Window_KeepOnMonitor();
    }
}

void Display_GetSize(int32_t* width, int32_t* height) {
    if (GR_DeviceValid()) {
        int w = 0, h = 0;
        GR_GetBackBufferSize(&w, &h);
        *width = w;
        *height = h;
        return;
    }
    *width = Window_GetClientWidth();
    *height = Window_GetClientHeight();
}
