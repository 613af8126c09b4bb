// The services the input module reads through g_InputServices, from the
// areas that own them: the system's key state, Num Lock and synthetic keys,
// the cursor's place on the screen and in the window, the window's point
// mapping onto the views, the system events, the room
// and GUI space, the screen's dots per inch, the client and GUI sizes and the
// application surface's placement, the event maps of the gestures, the
// instances' collision shapes, and drawing in window pixels over the frame.
// The debug overlay installs its own members beside these.
#include <stdint.h>

#include "runner/debug/DebugOverlay.h"
#include "runner/function/Ds.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/net/AsyncEvent.h"
#include "runner/object/Instance.h"
#include "runner/os/Keys.h"
#include "runner/os/Window.h"
#include "runner/run/Window.h"

namespace {

// What the screen is taken to have when the system cannot say.
constexpr float kDefaultDpi = 96.0f;
// The virtual keys lie over the whole frame, at the middle of the depth range.
constexpr float kWindowDrawDepth = 0.5f;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// The other-event subtype of system events.
constexpr int32_t kSystemEventSubtype = 75;

void WindowToRoom(float wx, float wy, float* rx, float* ry) {
    int32_t x = 0, y = 0;
    Window_ToRoomCoords(int32_t(wx), int32_t(wy), &x, &y);
    *rx = float(x);
    *ry = float(y);
}

// A view that cannot map the point leaves it as it is.
void WindowToView(int32_t view, float wx, float wy, float* rx, float* ry) {
    int32_t x = 0, y = 0;
    if (!Window_ToViewCoords(view, int32_t(wx), int32_t(wy), &x, &y)) return;
    *rx = float(x);
    *ry = float(y);
}

int32_t ViewAtPoint(float wx, float wy) { return Window_ViewAtPoint(int32_t(wx), int32_t(wy)); }

float DpiX() {
    float x = 0.0f, y = 0.0f;
    return os::Display_GetDpi(&x, &y) && x > 0.0f ? x : kDefaultDpi;
}

float DpiY() {
    float x = 0.0f, y = 0.0f;
    return os::Display_GetDpi(&x, &y) && y > 0.0f ? y : kDefaultDpi;
}

bool OsKeyDown(int32_t key) { return os::Keys_IsDown(key); }
bool NumLockToggled() { return os::Keys_NumLockOn(); }
void SendKey(int32_t key, bool down) { os::Keys_Send(key, down); }

void CursorScreenPos(int32_t* x, int32_t* y) {
    int sx = 0, sy = 0;
    os::Mouse_GetGlobalPosition(&sx, &sy);
    *x = sx;
    *y = sy;
}

int32_t GuiWidth() { return g_Gui.width; }
int32_t GuiHeight() { return g_Gui.height; }

// Instances are hit by their collision shape, precisely where their mask asks for it.
bool CollidePoint(CInstance* inst, float x, float y) { return inst->CollidePoint(x, y, true); }

// The map is filled before its id is handed out, all under DsMutex, so no
// producer on another thread sees it half made.
int32_t CreateNumberMap(int32_t count, const char* const* keys, const double* values) {
    DsMutexHold hold;
    const int32_t id = DsMap_CreateFromPairs(0);
    for (int32_t i = 0; i < count; ++i) DsMap_AddRealById(id, keys[i], values[i]);
    return id;
}

void DestroyMap(int32_t id) {
    DsMutexHold hold;
    DsMap_DestroyById(id);
}

// The system event (other-event 75) with its map {"type": type}; the channel
// owns the map from then on.
void PostSystemEvent(const char* type) {
    const int32_t map = DsMap_CreateFromPairs(1, "type", 0.0, type);
    AsyncEvent_Post(map, kSystemEventSubtype);
}

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(ColourVertex) == kVertexFormatColour, "the batcher's untextured vertex");

// Untextured opaque white triangles in window pixels, over whatever the frame
// holds; the drawing state is restored afterwards.
void DrawWindowTriangles(const float* xy, int32_t vertexCount) {
    if (!GR_DeviceValid() || vertexCount <= 0) return;
    DebugOverlay_Begin2D();
    auto* out = static_cast<ColourVertex*>(
        VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, kVertexFormatColour, vertexCount));
    if (out != nullptr) {
        for (int32_t i = 0; i < vertexCount; ++i) {
            out[i] = ColourVertex{xy[2 * i], xy[2 * i + 1], kWindowDrawDepth, kOpaqueWhite};
        }
    }
    DebugOverlay_End2D();
}

}  // namespace

void Run_InstallInputServices() {
    InputServices& s = g_InputServices;
    s.osKeyDown = OsKeyDown;
    s.numLockToggled = NumLockToggled;
    s.sendKey = SendKey;
    s.cursorScreenPos = CursorScreenPos;
    s.setMousePosition = Window_SetMousePosition;
    s.clientWidth = Window_GetClientWidth;
    s.clientHeight = Window_GetClientHeight;
    s.windowToRoom = WindowToRoom;
    s.windowToView = WindowToView;
    s.viewAtPoint = ViewAtPoint;
    s.windowToGui = Display_WindowToGui;
    s.dpiX = DpiX;
    s.dpiY = DpiY;
    s.guiWidth = GuiWidth;
    s.guiHeight = GuiHeight;
    s.appSurfaceRect = Window_GetAppSurfaceRect;
    s.collidePoint = CollidePoint;
    s.createNumberMap = CreateNumberMap;
    s.addNumberToMap = DsMap_AddRealSafe;
    s.destroyMap = DestroyMap;
    s.postSystemEvent = PostSystemEvent;
    s.drawWindowTriangles = DrawWindowTriangles;
}
