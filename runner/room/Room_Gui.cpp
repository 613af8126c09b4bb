// GUI space of the room draw: the GUI transform from the GUI settings, the
// window-to-GUI matrix the mouse mapping reads, and the GUI projection.
#include "runner/room/Room_Gui.h"

#include <math.h>

#include "runner/gfx/Graphics.h"
#include "runner/gfx/Matrix.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/Window.h"

namespace {

// GUI space sits this far along the view axis, in the middle of the
// projection's depth range (near 1, far 32000), like the room's views.
constexpr float kGuiDepth = 16000.0f;
constexpr float kGuiNear = 1.0f;
constexpr float kGuiFar = 32000.0f;

// A scale of 0 would make the window-to-GUI matrix infinite; it is read as 1,
// as the GUI size queries read it.
float UsableScale(float s) { return s == 0.0f ? 1.0f : s; }

// The GUI size along one axis: the size set, else the application surface's
// when the surface exists, else the window's.
float GuiSize(int32_t set, int32_t surface, int32_t window) {
    if (set >= 0) return float(set);
    if (g_AppSurface.id != kNoSurface && surface > 0) return float(surface);
    return float(window);
}

void WindowSize(int32_t* w, int32_t* h) { Display_GetSize(w, h); }

}  // namespace

GuiTransform Gui_ComputeTransform(int32_t width, int32_t height) {
    GuiTransform t;
    if (g_Gui.maximise) {
        t.sx = UsableScale(g_Gui.xScale);
        t.sy = UsableScale(g_Gui.yScale);
        t.tx = -floorf(float(width) * 0.5f);
        t.ty = -floorf(float(height) * 0.5f);
        if (g_Gui.xOffset != kGuiCentred) t.tx += g_Gui.xOffset;
        if (g_Gui.yOffset != kGuiCentred) t.ty += g_Gui.yOffset;
        return t;
    }
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Window_GetAppSurfaceRect(&x0, &y0, &x1, &y1);
    const float rw = float(x1 - x0), rh = float(y1 - y0);
    const float gw = GuiSize(g_Gui.width, g_AppSurface.width, width);
    const float gh = GuiSize(g_Gui.height, g_AppSurface.height, height);
    // A GUI size of 0 has no scale that shows it; it draws unscaled.
    t.sx = gw != 0.0f ? UsableScale(rw / gw) : 1.0f;
    t.sy = gh != 0.0f ? UsableScale(rh / gh) : 1.0f;
    t.tx = -rw * 0.5f;
    t.ty = -rh * 0.5f;
    return t;
}

DrawRegion Gui_VisibleRegion(const GuiTransform& t, int32_t width, int32_t height) {
    const float hw = float(width) * 0.5f, hh = float(height) * 0.5f;
    float x0 = floorf((-hw - t.tx) / t.sx), x1 = ceilf((hw - t.tx) / t.sx);
    float y0 = floorf((-hh - t.ty) / t.sy), y1 = ceilf((hh - t.ty) / t.sy);
    // A negative scale mirrors the space: keep the rectangle ordered.
    if (x1 < x0) {
        const float s = x0;
        x0 = floorf(x1);
        x1 = ceilf(s);
    }
    if (y1 < y0) {
        const float s = y0;
        y0 = floorf(y1);
        y1 = ceilf(s);
    }
    return DrawRegion{float(int32_t(x0)), float(int32_t(y0)), float(int32_t(x1)), float(int32_t(y1))};
}

void Gui_GetTransform(float view[16], float* sx, float* sy, float* ox, float* oy) {
    int32_t w = 0, h = 0;
    WindowSize(&w, &h);
    const GuiTransform t = Gui_ComputeTransform(w, h);
    Matrix_Identity(view);
    view[0] = t.sx;
    view[5] = t.sy;
    view[12] = t.tx;
    view[13] = t.ty;
    view[14] = kGuiDepth;
    *sx = t.sx;
    *sy = t.sy;
    *ox = t.tx;
    *oy = t.ty;
}

namespace {

// Window point to GUI point: the inverse of the view's placement.
void StoreWindowToGui(const GuiTransform& t, int32_t w, int32_t h) {
    float* m = g_Gui.transform;
    Matrix_Identity(m);
    m[0] = 1.0f / t.sx;
    m[5] = 1.0f / t.sy;
    m[12] = -(float(w) * 0.5f + t.tx) / t.sx;
    m[13] = -(float(h) * 0.5f + t.ty) / t.sy;
    m[14] = -1.0f;
}

}  // namespace

void Draw_RestoreGuiTransform() {
    int32_t w = 0, h = 0;
    WindowSize(&w, &h);
    GR_SetViewport(0, 0, w, h);
    float view[16], projection[16];
    GuiTransform t;
    Gui_GetTransform(view, &t.sx, &t.sy, &t.tx, &t.ty);
    Matrix_BuildOrtho(projection, float(w), -float(h), kGuiNear, kGuiFar);
    StoreWindowToGui(t, w, h);
    const DrawRegion region = Gui_VisibleRegion(t, w, h);
    // The view area records the GUI region, so that a surface target set and
    // reset inside the pass restores it along with these matrices.
    GR_SetViewArea(region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0, 0);
    GR_SetMatrices(nullptr, view, projection);
    g_RoomDraw.visible = region;
}

void Gui_SettingsChanged() {
    if (g_RoomDraw.guiPass) {
        Draw_RestoreGuiTransform();
        return;
    }
    // Outside the pass the mouse mapping follows at once, and the GUI matrix
    // becomes the view matrix, so that drawing which follows (in a room's
    // draw event, say) is in GUI space; the next view or GUI pass sets its
    // own matrices again.
    int32_t w = 0, h = 0;
    WindowSize(&w, &h);
    float view[16];
    GuiTransform t;
    Gui_GetTransform(view, &t.sx, &t.sy, &t.tx, &t.ty);
    StoreWindowToGui(t, w, h);
    GR_SetMatrix(MATRIX_VIEW, view);
}
