// The runner's window: creation from the game header's size and options, the
// event handling that turns window events into input, resize requests and
// pause events, the window operations behind the `window_` built-ins, the
// application surface and GUI settings, and the mapping of window points to
// the application surface, the view ports and the room.
//
// The os layer (runner/os/Window.h) does the system work; this file keeps the
// runner's window state. Everything runs on the main thread.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "runner/run/OsPause.h"

namespace os {
struct Window;
}
enum class CommandLineMonitor : uint8_t;

// ---- the window ----

// Creates the window at the game window size (w, h), shrunk to the screen as
// the header's keep-aspect flag says, with the header's border and sizing
// styles, the display name as caption and the initial cursor. False (after
// "Failed to create mainwindow\n") when no window could be made.
bool Window_Create(int width, int height);
void Window_Destroy();
os::Window* Window_Get();
// What a game change hands over to the runner it starts: the window's place,
// size and style, as the shared runner block holds them for a runner that
// takes over a window.
struct WindowHandOver {
    bool pending = false;
    int32_t x = 0, y = 0;                         // client area, screen position
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t savedWidth = 0, savedHeight = 0;      // windowed size kept over fullscreen
    bool bordered = true;
    bool fullscreen = false;
    bool borderlessFullscreen = false;            // fullscreen as a borderless window, not an exclusive mode
};
// The window's hand-over for a game change: the client area's screen
// position and size, the windowed size kept over fullscreen, the border and
// fullscreen. Not pending without a window or without a client area.
WindowHandOver Window_HandOver();
// A game change out of exclusive fullscreen (not the borderless kind) warns
// that the switch will not be clean, takes the window out of fullscreen and
// puts it at (0, 0) at its windowed size; false, and nothing done, for any
// other window.
bool Window_LeaveFullscreenForGameChange();
// The hand-over a runner started by a game change found in the block it
// inherited: the next Window_Create (once) makes its window there, at that
// size, which becomes the game's window size.
void Window_SetHandOver(const WindowHandOver& handOver);
// The client size a waiting hand-over gives the next game's window; false
// when none waits.
bool Window_HandedOverSize(int32_t* width, int32_t* height);
// Pumps the window's events; false once the window was closed.
bool Win_ProcessMessages();
void Window_BringToFront();
// The legacy run globals of the pre-load initialisation: the caption texts
// behind caption_score, caption_lives and caption_health, and no application
// surface (AppSurface_ResetForRun).
void Run_InitGlobals();
// Hands the input module the window, view, display, data-structure,
// collision and drawing services it reads through g_InputServices.
void Run_InstallInputServices();

// The display code's side of a resize (the graphics back end reads it): the
// size the window should be drawn at, the countdown before the display is
// reset, and the window-changed flag. The window code only sets them.
struct DisplayResizeRequest {
    int32_t width = -1, height = -1;  // pending size; -1 keep
    int32_t resetCountdown = 0;
    bool windowChanged = false;
};
extern DisplayResizeRequest g_DisplayRequest;

// The client size the window code last saw (from creation and resize events).
void Window_NoteClientSize(int32_t width, int32_t height);

bool Window_IsFullscreen();
bool Window_GetBorderlessFullscreen();
void Window_EnableBorderlessFullscreen(bool on);
int32_t Window_GetClientWidth();
int32_t Window_GetClientHeight();
int32_t Window_GetScreenX();
int32_t Window_GetScreenY();
int32_t Window_GetInitialWidth();
int32_t Window_GetInitialHeight();
void Window_SetInitialSize(int32_t width, int32_t height);
void Window_Minimise();
void Window_Restore();
void Window_Center();
void Window_SetPosition(int32_t x, int32_t y);
void Window_SetSize(int32_t width, int32_t height);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
void Window_SetShowBorder(bool show);
bool Window_GetShowBorder();
void Window_SetFullscreen(bool on);
void Window_SetMinWidth(int32_t value);
void Window_SetMaxWidth(int32_t value);
void Window_SetMinHeight(int32_t value);
void Window_SetMaxHeight(int32_t value);
void Window_SetCaption(const char* text);
const char* Window_GetCaption();
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
void Window_SetCursor(int32_t code);
// The cursor the window starts with: the arrow when the game header and the
// options show one, else none.
void Window_ResetCursor();
int32_t Window_GetCursor();
// The cursor-table entry a cursor code selects; -1 for a code outside the list.
int32_t Window_CursorEntry(int32_t code);
// The entry the last change chose (1 is no cursor); the window shows it only
// when the show-cursor option is on, and no cursor otherwise.
extern int32_t g_WindowCursorEntry;
void Window_SetMousePosition(int32_t x, int32_t y);
void Window_SetMouseLocked(bool locked);
bool Window_GetMouseLocked();
// Settle frames left after locking (the input module counts them down).
extern int32_t g_MouseLockSettle;
bool Window_HasFocus();
// Whether nothing of the game's window can be seen: no window, minimised or
// hidden, or its client area on no monitor. Windows of other programs over
// it are not counted: the window system gives no stacking order to test.
bool Window_IsOccluded();

// Monitors: 8 numbers each: the visible part of the given rectangle on the
// monitor (left, top, right, bottom, all 0 without overlap), then the
// monitor's left, top, right and bottom.
struct MonitorRecord {
    double visible[4];
    double monitor[4];
};
int32_t Window_ListMonitors(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<MonitorRecord>* out);
// Brings a window that lies off every monitor back onto the nearest one.
void Window_KeepOnMonitor();

// A rectangle on the desktop: left, top, width, height.
struct ScreenRect {
    int32_t x, y, w, h;
};
// The part of the desktop a live wallpaper's window covers, as "-monitor"
// chose it from the monitors attached to the desktop (in their order,
// `primary` the main one's index): for "span" the rectangle around them all;
// for a number the monitor of that index when there is one, else the main
// monitor; by default ("main") the main monitor. False without monitors.
bool Window_WallpaperRect(const std::vector<ScreenRect>& monitors, int32_t primary, CommandLineMonitor choice,
                          int32_t number, ScreenRect* out);
// The monitor (index into monitors) that the rectangle overlaps most, the
// first winning ties; -1 when it overlaps none.
int32_t Window_MonitorOverlappedMost(const ScreenRect& rect, const std::vector<MonitorRecord>& monitors);
// The rectangle moved, and shrunk where it is larger, to lie inside the
// monitor it overlaps most. False (out untouched) when it already lies
// inside or overlaps no monitor.
bool Window_ClampRect(const ScreenRect& rect, const std::vector<MonitorRecord>& monitors, ScreenRect* out);
// Moves and resizes the window (its frame included) back inside the monitor
// it overlaps most when it sticks out. Nothing in fullscreen.
void Window_ClampToMonitor();

// The display code's per-frame window update: counts the display-reset
// countdown down; at 1 the display is reset to the pending size, the window
// is placed (centred when its size changed, "Resizing window...") and kept
// inside its monitor. A changed window is then kept on some monitor.
void Window_UpdateDisplay();


// ---- application surface and GUI space ----

constexpr int32_t kNoSurface = int32_t(0xFEEEDEAD);

struct ApplicationSurface {
    bool enabled = true;
    bool autoDraw = true;
    bool keepAspect = false;       // letterboxed in the window
    int32_t id = kNoSurface;
    int32_t width = -1, height = -1;
    int32_t keptWidth = -1, keptHeight = -1;  // size when last switched off
};
extern ApplicationSurface g_AppSurface;
// The application surface as a run starts: none, and no size yet, so the
// first frame drawn makes it at the window's size, not at the size an
// earlier game of the process gave its own.
void AppSurface_ResetForRun();

constexpr float kGuiCentred = 2147483648.0f;

struct GuiSettings {
    int32_t width = -1, height = -1;  // -1 follow the surface or the window
    float xOffset = -1.0f, yOffset = -1.0f;
    float xScale = 1.0f, yScale = 1.0f;
    bool maximise = false;
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // window point -> GUI point
};
extern GuiSettings g_Gui;
void Gui_Reset();
void Display_WindowToGui(float x, float y, float* gx, float* gy);

// The back buffer's size: the device's when it exists, else the client size.
void Display_GetSize(int32_t* width, int32_t* height);

// ---- view ports and coordinate mapping ----

constexpr int kViewPortCount = 32;

struct ViewPortRecord {
    bool active = false;       // set up for this frame
    float viewX = 0, viewY = 0, viewW = 0, viewH = 0;
    float portX = 0, portY = 0, portW = 0, portH = 0;
    float angle = 0;
    int32_t surface = -1;
    int32_t camera = -1;
};
extern ViewPortRecord g_ViewPorts[kViewPortCount];
extern int32_t g_ViewPortActiveCount;
// Application-surface pixels per port pixel, set by the room draw.
extern float g_PortScaleX, g_PortScaleY;

void ViewPort_Set(int view, const ViewPortRecord& record);
void ViewPort_Clear(int view);

// A camera's view-projection matrix (inverse: its inverse), 16 floats in
// row-vector order; false when there is no such camera. Installed by the
// camera code; none installed means no camera exists.
typedef bool (*CameraMatrixSource)(int32_t camera, bool inverse, float out[16]);
void ViewPort_SetCameraSource(CameraMatrixSource source);

// The mapping reads the current room (its size and its views' visibility
// and targets); without a room a window point maps to itself.
void Window_LetterboxOffsets(float* xo, float* yo);
// False (outputs untouched) when the view cannot map the point.
bool Window_ToViewCoords(int view, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
void Window_ToRoomCoords(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
int32_t Window_ViewAtPoint(int32_t x, int32_t y);
void Window_RoomToPort(int view, float x, float y, int32_t* px, int32_t* py);
void Window_GetAppSurfaceRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);

// Window positions of the mouse and touch devices 0-9 belong to the input
// module, which installs this source; without it every device is at (0, 0).
typedef void (*DevicePositionSource)(int device, int32_t* x, int32_t* y);
void Window_SetDevicePositionSource(DevicePositionSource source);
// Window and room position of device 0-9; 0 for other devices.
int32_t Window_GetDeviceWindowX(int device);
int32_t Window_GetDeviceWindowY(int device);
int32_t Window_GetDeviceRoomX(int device);
int32_t Window_GetDeviceRoomY(int device);

// ---- built-ins ----

// The window, display, clipboard and misc built-ins and the OS variables.
void Window_RegisterBuiltins();
// The display built-ins and the window built-ins with nothing to do here;
// Window_RegisterBuiltins runs it.
void Display_RegisterBuiltins();
void Misc_RegisterBuiltins();

// The window_handle, window_device and clipboard routines; the misc
// registration (runner/function/Function_Misc.h) appends their rows.
struct RValue;
class ZBObjectBase;
#define WINDOW_ROUTINE(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
WINDOW_ROUTINE(F_WindowHandle);
WINDOW_ROUTINE(F_WindowDevice);
WINDOW_ROUTINE(F_ClipboardHasText);
WINDOW_ROUTINE(F_ClipboardGetText);
WINDOW_ROUTINE(F_ClipboardSetText);
#undef WINDOW_ROUTINE
