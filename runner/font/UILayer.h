// UI layers, in the form the layer built-ins need: each UI layer stands for a
// room layer of viewport or GUI space, has a name, a position and a root flex
// panel, and lays itself out in an area. Flex panels are not built: the
// root panel id is -1 and a layout only records the area it was given.
//
// Main thread only.
#pragma once

#include <stdint.h>

struct CLayer;

struct UILayerArea {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class UILayer {
public:
    virtual ~UILayer();
    // Lays the panels out in the area when the room layer is visible and of
    // that space; else nothing.
    virtual void Layout(const UILayerArea& area, int32_t space);
    int32_t GetRootPanelId() const { return rootPanelId; }

    char* name = nullptr;        // owned
    CLayer* layer = nullptr;     // the room layer it stands for, or null (compared, read only by Layout)
    float x = 0, y = 0;          // position, set by layer_x and layer_y
    int32_t rootPanelId = -1;
    int32_t layoutCount = 0;     // layouts done
    UILayerArea lastArea;        // area of the last layout
};

// A new UI layer named name for the room layer (kept until UILayer_Clear).
UILayer* UILayer_Add(const char* name, CLayer* layer);
// The UI layer of that room layer, else null.
UILayer* UILayer_FindByLayer(const CLayer* layer);
// The UI layer whose name equals the text exactly, else null.
UILayer* UILayer_FindByName(const char* name);
// Area for viewport-space layers: the room, or the first visible view's size.
UILayerArea UILayer_GetViewArea();
// Area for GUI-space layers: the window's extent in GUI coordinates.
UILayerArea UILayer_GetGuiArea();
void UILayer_Clear();
