// Application surface and GUI settings, view-port records and the mapping of
// window points to the application surface, the views and the room.
#include <math.h>

#include "runner/room/Room.h"
#include "runner/run/Window.h"

ApplicationSurface g_AppSurface;

void AppSurface_ResetForRun() {
    // A size of -1 marks a surface that has no size yet: Letterboxed() then gives false and
    // SurfacePixel falls back to the window's client size.
    g_AppSurface.id = kNoSurface;
    g_AppSurface.width = -1;
    g_AppSurface.height = -1;
}
GuiSettings g_Gui;
ViewPortRecord g_ViewPorts[kViewPortCount];
// Number of records with the active flag set. ViewPort_Set and ViewPort_Clear change it only when
// that flag flips, so a direct write to g_ViewPorts would put it out of step.
int32_t g_ViewPortActiveCount = 0;
float g_PortScaleX = 1.0f, g_PortScaleY = 1.0f;

namespace {

CameraMatrixSource g_CameraSource = nullptr;
DevicePositionSource g_DeviceSource = nullptr;


// Views a room holds.
constexpr int kRoomViewCount = 8;

// Both sizes must be above zero because the callers divide by them to get the aspect ratio.
bool Letterboxed() { return g_AppSurface.enabled && g_AppSurface.keepAspect && g_AppSurface.width > 0 && g_AppSurface.height > 0; }

// The application-surface pixel under a window point (before the port offset).
void SurfacePixel(int32_t x, int32_t y, float* px, float* py) {
    float xo = 0.0f, yo = 0.0f;
    Window_LetterboxOffsets(&xo, &yo);
    // The bars are taken off first, then the rest is scaled to the surface. With a surface 640
    // wide in a client area 1280 wide, no bars and a port scale of 1, x = 641 gives 320.5, cut to
    // pixel 320.
    const float aw = float(g_AppSurface.width > 0 ? g_AppSurface.width : Window_GetClientWidth());
    const float ah = float(g_AppSurface.height > 0 ? g_AppSurface.height : Window_GetClientHeight());
    const float cw = float(Window_GetClientWidth()) - 2.0f * xo;
    const float ch = float(Window_GetClientHeight()) - 2.0f * yo;
    *px = cw != 0.0f ? truncf((float(x) - xo) * (aw / cw) / g_PortScaleX) : 0.0f;
    *py = ch != 0.0f ? truncf((float(y) - yo) * (ah / ch) / g_PortScaleY) : 0.0f;
}

// A view that maps window points: its port is set up this frame and the
// current room's view is visible and draws to the screen.
bool Candidate(int view) {
    const ViewPortRecord& r = g_ViewPorts[view];
    // These tests come before views is indexed, so a missing room or a number past the room's
    // views gives false instead of a read out of bounds.
    if (!r.active || CurrentRoom == nullptr || view >= kRoomViewCount) return false;
    const CRoomView* v = CurrentRoom->views[view];
    return v->visible && v->surfaceId == -1;
}

bool PortContains(int view, int32_t x, int32_t y) {
    const ViewPortRecord& r = g_ViewPorts[view];
    float px, py;
    SurfacePixel(x, y, &px, &py);
    // The right and bottom edges are left out, so of two ports that meet at x = 320 only the right
    // one contains pixel 320.
    return r.portX <= px && px < r.portX + r.portW && r.portY <= py && py < r.portY + r.portH;
}

}  // namespace

void Gui_Reset() { g_Gui = GuiSettings(); }

void Display_WindowToGui(float x, float y, float* gx, float* gy) {
    const float* m = g_Gui.transform;
    *gx = x * m[0] + y * m[4] + m[12];
    *gy = x * m[1] + y * m[5] + m[13];
}

void ViewPort_Set(int view, const ViewPortRecord& record) {
    if (view < 0 || view >= kViewPortCount) return;
    // Setting an active record over another active one must not count twice, so the old and new
    // flags are compared before the record is overwritten.
    if (!g_ViewPorts[view].active && record.active) ++g_ViewPortActiveCount;
    if (g_ViewPorts[view].active && !record.active) --g_ViewPortActiveCount;
    g_ViewPorts[view] = record;
}

void ViewPort_Clear(int view) {
    if (view < 0 || view >= kViewPortCount) return;
    if (g_ViewPorts[view].active) --g_ViewPortActiveCount;
    g_ViewPorts[view] = ViewPortRecord();
}

void ViewPort_SetCameraSource(CameraMatrixSource source) { g_CameraSource = source; }

void Window_LetterboxOffsets(float* xo, float* yo) {
    *xo = 0.0f;
    *yo = 0.0f;
    if (!Letterboxed()) return;
    int32_t dwi = 0, dhi = 0;
    Display_GetSize(&dwi, &dhi);
    const float aw = float(g_AppSurface.width), ah = float(g_AppSurface.height);
    const float dw = float(dwi), dh = float(dhi);
    // The display is taller than the surface's shape, so the bars go above and below; otherwise
    // they go left and right. A 640x360 surface on a 1280x1024 display fills 1280x720, and yo is
    // (1024 - 720) / 2 = 152. Equal shapes take the other branch and give 0.
    if (dh > dw / (aw / ah)) {
        *yo = nearbyintf((dh - ah / aw * dw) * 0.5f);
    } else {
        *xo = nearbyintf((dw - aw / ah * dh) * 0.5f);
    }
}

bool Window_ToViewCoords(int view, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY) {
    if (view < 0 || view >= kViewPortCount) return false;
    const ViewPortRecord& r = g_ViewPorts[view];
    // A false result leaves the outputs untouched, which Window_ToRoomCoords relies on to keep its
    // default answer. A true result does not mean that the point lies inside the port.
    if (!r.active || r.portW == 0.0f || r.portH == 0.0f) return false;
    float px, py;
    SurfacePixel(x, y, &px, &py);
    px -= truncf(r.portX);
    py -= truncf(r.portY);
    float m[16];
    // Without a camera matrix the answer is the pixel's offset inside the port.
    if (g_CameraSource == nullptr || !g_CameraSource(r.camera, true, m)) {
        *roomX = int32_t(px);
        *roomY = int32_t(py);
        return true;
    }
    // The port's extent is mapped to -1..1 before the matrix is applied: in a port 640 wide, px =
    // 160 gives -0.5 and px = 320 gives 0.
    const float nx = px / r.portW * 2.0f - 1.0f;
    const float ny = py / r.portH * 2.0f - 1.0f;
    *roomX = int32_t(truncf(m[0] * nx + m[4] * ny + m[12] + 0.5f));
    *roomY = int32_t(truncf(m[1] * nx + m[5] * ny + m[13] + 0.5f));
    return true;
}

void Window_ToRoomCoords(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY) {
    float xo = 0.0f, yo = 0.0f;
    Window_LetterboxOffsets(&xo, &yo);
    // Defined answer when no view can map the point: the window point itself.
    *roomX = int32_t(float(x) - xo);
    *roomY = int32_t(float(y) - yo);
    const CRoom* room = CurrentRoom;
    if (room == nullptr) return;
    bool any = false;
    for (int v = 7; v >= 0; --v) any = any || Candidate(v);
    // With no view to map through, the area between the bars stands for the whole room: in a room
    // 1920 wide shown 960 wide, 100 pixels from the left bar is room x 200.
    if (!any) {
        const float cw = float(Window_GetClientWidth()) - 2.0f * xo;
        const float ch = float(Window_GetClientHeight()) - 2.0f * yo;
        if (cw != 0.0f) *roomX = int32_t((float(x) - xo) * float(room->width) / cw);
        if (ch != 0.0f) *roomY = int32_t((float(y) - yo) * float(room->height) / ch);
        return;
    }
    for (int v = 7; v >= 0; --v) {
        if (!Candidate(v)) continue;
        // The outputs are written before the port is tested, so a point outside all the candidate
        // ports ends with the mapping of the lowest-numbered candidate that could map it.
        Window_ToViewCoords(v, x, y, roomX, roomY);
        if (PortContains(v, x, y)) return;
    }
}

int32_t Window_ViewAtPoint(int32_t x, int32_t y) {
    if (CurrentRoom == nullptr) return -1;
    // Goes from the highest view down, as Window_ToRoomCoords does, so where ports overlap both
    // settle on the same view.
    for (int v = 7; v >= 0; --v) {
        if (Candidate(v) && PortContains(v, x, y)) return v;
    }
    return -1;
}

void Window_RoomToPort(int view, float x, float y, int32_t* px, int32_t* py) {
    *px = int32_t(nearbyintf(x));
    *py = int32_t(nearbyintf(y));
    if (view < 0 || view >= kViewPortCount) return;
    const ViewPortRecord& r = g_ViewPorts[view];
    float m[16];
    // The outputs already hold the rounded room point, which stays the answer at each early return
    // from here on.
    if (!r.active || r.viewW == 0.0f || r.viewH == 0.0f) return;
    if (g_CameraSource == nullptr || !g_CameraSource(r.camera, false, m)) return;
    // The perspective divisor, tested for zero before use. After the division -1..1 is mapped to
    // the port: 0.5 in a port at 100 that is 400 wide gives 100 + 0.75 * 400 = 400.
    const float w = m[3] * x + m[7] * y + m[15];
    if (w == 0.0f) return;
    *px = int32_t(r.portX + ((m[0] * x + m[4] * y + m[12]) / w * 0.5f + 0.5f) * r.portW);
    *py = int32_t(r.portY + ((m[1] * x + m[5] * y + m[13]) / w * 0.5f + 0.5f) * r.portH);
}

void Window_GetAppSurfaceRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    int32_t dwi = 0, dhi = 0;
    Display_GetSize(&dwi, &dhi);
    if (!Letterboxed()) {
        *left = 0;
        *top = 0;
        *right = dwi;
        *bottom = dhi;
        return;
    }
    const float aw = float(g_AppSurface.width), ah = float(g_AppSurface.height);
    const float dw = float(dwi), dh = float(dhi);
    const float f = aw / ah;
    // Makes the same choice as Window_LetterboxOffsets, and the far edge is built from the rounded
    // near one. A 640x360 surface on a 1280x1024 display gives top 152 and bottom 720 + 152 = 872.
    if (dh > dw / f) {
        *left = 0;
        *top = int32_t(nearbyintf((dh - ah / aw * dw) * 0.5f));
        *right = dwi;
        *bottom = int32_t(nearbyintf(ah / aw * dw + float(*top)));
    } else {
        *left = int32_t(nearbyintf((dw - f * dh) * 0.5f));
        *top = 0;
        *right = int32_t(nearbyintf(f * dh + float(*left)));
        *bottom = dhi;
    }
}

void Window_SetDevicePositionSource(DevicePositionSource source) { g_DeviceSource = source; }

int32_t Window_GetDeviceWindowX(int device) {
    int32_t x = 0, y = 0;
    // A device number outside 0 to 9, or no source, leaves the position at 0.
    if (device >= 0 && device < 10 && g_DeviceSource != nullptr) g_DeviceSource(device, &x, &y);
    return x;
}

int32_t Window_GetDeviceWindowY(int device) {
    int32_t x = 0, y = 0;
    if (device >= 0 && device < 10 && g_DeviceSource != nullptr) g_DeviceSource(device, &x, &y);
    return y;
}

int32_t Window_GetDeviceRoomX(int device) {
    // Tested here as well because the window getter's 0 would otherwise be mapped like a real
    // point, and the window's corner need not be room position 0.
    if (device < 0 || device >= 10) return 0;
    int32_t rx = 0, ry = 0;
    Window_ToRoomCoords(Window_GetDeviceWindowX(device), Window_GetDeviceWindowY(device), &rx, &ry);
    return rx;
}

int32_t Window_GetDeviceRoomY(int device) {
    if (device < 0 || device >= 10) return 0;
    int32_t rx = 0, ry = 0;
    Window_ToRoomCoords(Window_GetDeviceWindowX(device), Window_GetDeviceWindowY(device), &rx, &ry);
    return ry;
}
