// Keyboard and mouse state. Window messages write a message-side copy as they
// arrive; once per frame IO_Poll latches it into the frame copy that game code,
// the event passes and the built-ins read, so everything read during one frame
// sees the same input.
//
// Key codes are virtual-key codes (0..255). Mouse devices are 0..9: device 0 is
// the mouse, 1..9 are touch pointers. Buttons are 1 left, 2 right, 3 middle,
// 4 and 5 the extra buttons. Queries out of range answer false or 0; setters
// out of range do nothing.
//
// Main thread only; nothing is locked.
#pragma once

#include <stdint.h>

class CInstance;

constexpr int32_t kIOKeyCount = 256;
constexpr int32_t kIODeviceCount = 10;
constexpr int32_t kIOButtonCount = 5;
// The typed string holds at most this many characters (plus a terminating 0).
constexpr int32_t kIOTypedMax = 1024;
constexpr int32_t kIOPointerSlotCount = 128;

// Pointer slot states: negative while the pointer is down.
constexpr int32_t kPointerJustDown = int32_t(0x80000003u);
constexpr int32_t kPointerMoved = int32_t(0x80000002u);

// One pointer of the window layer's table. The first ten slots are devices
// 0..9; the mouse takes part as pointer id 0.
struct PointerSlot {
    int32_t state;      // negative while down, 0 up
    int32_t x, y;       // client-area pixels
    int32_t reserved;
    int32_t pointerId;  // -1 free
};

// ---- services of the window, view and display layers ----
//
// Installed by the layers that own them; every member may be null, which
// gives the stated fallback (what a headless run without a window sees).
struct InputServices {
    bool (*osKeyDown)(int32_t key);                  // key down at this moment; null: not down
    bool (*numLockToggled)();                        // null: off
    void (*sendKey)(int32_t key, bool down);         // synthetic key event; null: dropped
    void (*cursorScreenPos)(int32_t* x, int32_t* y); // null: (0, 0)
    int32_t (*clientWidth)();                        // null: 0
    int32_t (*clientHeight)();
    void (*setMousePosition)(int32_t x, int32_t y);  // null: the cursor stays
    // Window point to room point through the topmost view under it; null: unchanged.
    void (*windowToRoom)(float wx, float wy, float* rx, float* ry);
    // Through one view; null: unchanged.
    void (*windowToView)(int32_t view, float wx, float wy, float* rx, float* ry);
    int32_t (*viewAtPoint)(float wx, float wy);      // null: -1
    // Window point to GUI point; null: unchanged.
    void (*windowToGui)(float wx, float wy, float* gx, float* gy);
    float (*dpiX)();                                 // null: 96
    float (*dpiY)();
    bool (*windowVisible)();                         // null: visible
    bool (*overlayWantsKeyboard)();                  // null: no
    bool (*overlayWantsMouse)();                     // null: no
    void (*overlayAddChar)(int32_t ch);              // null: nothing
    void (*processMessages)();                       // pumps pending window messages; null: nothing
    // GUI size set by the game (negative: unset); null: unset.
    int32_t (*guiWidth)();
    int32_t (*guiHeight)();
    // The application surface's placement in the window; null: the whole client area.
    void (*appSurfaceRect)(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);
    // Whether the point lies in the instance's collision shape; null: its bounding box.
    bool (*collidePoint)(CInstance* inst, float x, float y);
    // A new event map of count number entries; gives its id (null: -1).
    int32_t (*createNumberMap)(int32_t count, const char* const* keys, const double* values);
    // Adds key -> number to a map made so; null or false: not added.
    bool (*addNumberToMap)(int32_t map, const char* key, double value);
    void (*destroyMap)(int32_t id);                  // null: nothing
    // Posts the system event (other-event 75) with a map {"type": text}; null: dropped.
    void (*postSystemEvent)(const char* type);
    // Draws an untextured triangle list (x, y pairs in window pixels) over the
    // finished frame: opaque white, depth 0.5, texture coordinates 0; null: nothing.
    void (*drawWindowTriangles)(const float* xy, int32_t vertexCount);
};
extern InputServices g_InputServices;  // zero-initialised

// ---- message handlers (window layer, main thread) ----

void IO_OnKeyDown(int32_t key, int32_t modifiers, bool repeat);
void IO_OnKeyUp(int32_t key, int32_t modifiers);
// One UTF-16 unit of a character message.
void IO_OnChar(int32_t ch);
void IO_OnMouseButtonDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseButtonUp(int32_t button, int32_t x, int32_t y);
void IO_OnWheelUp();
void IO_OnWheelDown();
// A mouse move: the message-side mouse position in client pixels.
void IO_OnMouseMove(int32_t x, int32_t y);
// A wheel step: the message-side wheel amounts in notches.
void IO_OnWheelAmount(float horizontal, float vertical);
// The window layer's pointer table (touch and mouse pointers).
PointerSlot* IO_PointerSlots();
// The button bits of devices 0..9 (bit 0: the pointer is down), written by the
// window layer for touch pointers.
int32_t* IO_DeviceButtonBits();
// A touch pointer's window position in the device table (device 0..9).
void IO_SetDeviceWindowPosition(int32_t device, int32_t x, int32_t y);

// ---- frame operations ----

// Start-up: clears the state, fills the key map and opens the legacy input
// file asked for on the command line (playback wins over record; null: none).
void IO_Init(const char* legacyFile, bool record, bool playback);
void IO_Poll();
void IO_Shutdown();
// Latches the message-side copy into the frame copy (part of IO_Poll).
void IO_ApplyWindowInput();

// ---- queries and setters ----

bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
bool IO_MouseButtonDown(int32_t button, int32_t device);
bool IO_MouseButtonPressed(int32_t button, int32_t device);
bool IO_MouseButtonReleased(int32_t button, int32_t device);
bool IO_MouseWheelUp(int32_t device);
bool IO_MouseWheelDown(int32_t device);
// The frame's wheel amounts of the device in notches (0 outside 0..9); only
// device 0's vertical amount is ever set.
float IO_GetWheelAmountX(int32_t device);
float IO_GetWheelAmountY(int32_t device);
int32_t IO_GetKey();
void IO_SetKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t ch);
// UTF-8 text of the typed string; lives until the next call.
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);
int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t device, int32_t button);
int32_t IO_GetMouseLastButton(int32_t device);
void IO_SetMouseLastButton(int32_t device, int32_t button);
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t value);
void IO_ResetKeyMap();
void IO_ClearKey(int32_t key);
void IO_ClearMouseButton(int32_t button, int32_t device);
void IO_ClearMouseDevice(int32_t device);
void IO_ClearKeyboard();
void IO_Clear();

// A change starts the lock warm-up (10 polls without a delta).
void IO_SetMouseLocked(bool locked);
int32_t IO_GetMouseDeltaX();
int32_t IO_GetMouseDeltaY();
int32_t IO_GetMouseX();
int32_t IO_GetMouseY();

// Device positions: window pixels from the device table, room coordinates
// through the views (0 outside devices 0..9).
int32_t Input_GetDeviceWindowX(int32_t device);
int32_t Input_GetDeviceWindowY(int32_t device);
int32_t Input_GetMouseWindowX();
int32_t Input_GetMouseWindowY();
float Input_GetDeviceRoomX(int32_t device);
float Input_GetDeviceRoomY(int32_t device);

// ---- service helpers with their fallbacks ----

void Input_WindowToRoom(float wx, float wy, float* rx, float* ry);
void Input_WindowToView(int32_t view, float wx, float wy, float* rx, float* ry);
int32_t Input_ViewAtPoint(float wx, float wy);
void Input_WindowToGui(float wx, float wy, float* gx, float* gy);
bool Input_CollidePoint(CInstance* inst, float x, float y);
