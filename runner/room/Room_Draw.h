// The room draw pass: one frame of the current room drawn through the
// application surface, every enabled view (or the whole room once), the
// layers from the highest depth to the lowest with their draw events, then
// the GUI pass and the cursor sprite. Also the drawing of background and tilemap elements and of
// single tiles.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CBackground;
class CInstance;
struct CLayer;
struct CLayerElement;

// A world-space rectangle: what the current view shows.
struct DrawRegion {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What the draw pass keeps while it runs.
struct RoomDrawState {
    DrawRegion visible;            // culling rectangle of the current view
    int32_t currentView = 0;       // view_current
    bool guiPass = false;          // set while the GUI pass runs
    bool forceDepth = false;       // layer_force_draw_depth
    float forcedDepth = 0;
    bool appSurfaceOnThisFrame = false;
    int32_t appSurfaceCreatedWidth = 0, appSurfaceCreatedHeight = 0;
};
extern RoomDrawState g_RoomDraw;

void Draw_Room();
// Around the GUI pass's events and layers: GUI space for the window (its
// viewport, the GUI transform and the visible GUI region), and the GUI
// settings taking effect at once while it lasts.
void Draw_BeginGuiPass();
void Draw_EndGuiPass();
void Draw_RoomView(const DrawRegion& region, float viewWidth, float viewHeight);
void Draw_Layers(const DrawRegion& region, int32_t spaceMask);
void Draw_EventPass(const DrawRegion& region, int32_t type, int32_t subtype, int32_t spaceMask);
// Gives whether it cleared the display before the first event.
bool Draw_PreDrawPass(const DrawRegion& region, int32_t type, int32_t subtype, bool clear);
void Room_UpdateViews();
// Draws an instance that has no draw event of its own: its sprite, as the
// drawing instance.
void Room_DrawInstanceSprite(CInstance* inst);

void Layer_BeginViewportSpace(CLayer* layer);
void Layer_EndViewportSpace(CLayer* layer);

void Draw_BackgroundElement(const DrawRegion& region, CLayer* layer, CLayerElement* element);
// With a layer the position is the layer offset plus the element's and the
// depth the current draw depth; without one x, y and z are used as given.
struct TextEffects;
// A text block laid out for its frame (-1: none), alignment (horizontal in
// bits 0-7, vertical in 8-15) and spacings, drawn at the world origin. With
// baseline set the origin is the first line's baseline (sequence text tracks),
// else its top (text elements).
void Draw_TextBlock(const char* text, int32_t font, uint32_t colour, float alpha, float frameWidth, float frameHeight,
                    int32_t alignment, bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing,
                    const TextEffects* effects, bool effectsOn, bool baseline);
// A text element: its block moved by its position, scale, angle and origin.
void Draw_TextElement(const DrawRegion& region, CLayer* layer, CLayerElement* element);
// A sequence element: its running sequence's tracks as last evaluated.
void Draw_SequenceElement(const DrawRegion& region, CLayer* layer, CLayerElement* element);
void Draw_TilemapElement(const DrawRegion& region, CLayer* layer, CLayerElement* element, float x, float y, float z);
void Draw_Tile(CBackground* tileset, uint32_t cell, int32_t frame, float x, float y, float z);

// The cursor sprite (`cursor_sprite`; -1 none) and its draw at the mouse's
// window position, over everything else of the frame.
extern int32_t g_CursorSprite;
void Draw_Cursor(int32_t windowW, int32_t windowH);
// Hands the `cursor_sprite` routines to the built-in variable table.
void Cursor_RegisterVariable();

// The layer built-in table (Function_Layer.h) with the tilemap hooks, and the
// `cursor_sprite` variable.
void RoomDraw_RegisterBuiltins();
