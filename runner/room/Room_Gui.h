// GUI space: the transform the GUI pass of the room draw uses to place GUI
// coordinates in the window, built from the GUI settings (g_Gui), the window
// size and where the application surface is drawn in the window.
//
// GUI point (x, y) lands at window point (x * sx + tx + W / 2, y * sy + ty + H / 2)
// for a window of W x H; the window-to-GUI matrix kept in g_Gui.transform is
// the inverse of that, so mouse positions map back exactly.
//
// Main thread only.
#pragma once

#include <stdint.h>

struct DrawRegion;

struct GuiTransform {
    float sx = 1, sy = 1;   // window pixels per GUI pixel
    float tx = 0, ty = 0;   // where GUI (0, 0) lies, relative to the window's centre
};

// The transform for the current settings and a window of width x height.
GuiTransform Gui_ComputeTransform(int32_t width, int32_t height);
// The window's edges in GUI coordinates, rounded outwards.
DrawRegion Gui_VisibleRegion(const GuiTransform& t, int32_t width, int32_t height);
// The GUI view matrix (scale, then the translation with depth 16000) and the
// transform it was built from.
void Gui_GetTransform(float view[16], float* sx, float* sy, float* ox, float* oy);


// Makes the GUI space current: window-sized viewport, the GUI projection and
// view, the window-to-GUI matrix stored, the GUI region as visible region.
void Draw_RestoreGuiTransform();
// Run by the GUI setting built-ins after they change a setting: inside the
// GUI pass the new space takes effect at once; outside it the window-to-GUI
// matrix follows at once and the GUI matrix becomes the view matrix (the
// projection and viewport stay).
void Gui_SettingsChanged();
