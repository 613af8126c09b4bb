#include "runner/font/UILayer.h"

#include <string.h>

#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Text.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Gui.h"
#include "runner/run/Window.h"

namespace {
std::vector<UILayer*> g_uiLayers;
}  // namespace

UILayer::~UILayer() { Memory_Free(name, 0); }

void UILayer::Layout(const UILayerArea& area, int32_t space) {
    if (layer == nullptr || layer->visible == 0 || layer->space != space) return;
    lastArea = area;
    ++layoutCount;
}

UILayer* UILayer_Add(const char* name, CLayer* layer) {
    auto* ui = new UILayer();
    ui->name = String_Duplicate(name != nullptr ? name : "");
    ui->layer = layer;
    g_uiLayers.push_back(ui);
    return ui;
}

UILayer* UILayer_FindByLayer(const CLayer* layer) {
    for (UILayer* ui : g_uiLayers) {
        if (ui->layer == layer) return ui;
    }
    return nullptr;
}

UILayer* UILayer_FindByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (UILayer* ui : g_uiLayers) {
        if (strcmp(ui->name, name) == 0) return ui;
    }
    return nullptr;
}

UILayerArea UILayer_GetViewArea() {
    UILayerArea a;
    CRoom* room = CurrentRoom;
    if (room == nullptr) return a;
    a.right = float(room->width);
    a.bottom = float(room->height);
    if (!room->viewsEnabled) return a;
    for (const CRoomView* v : room->views) {
        if (!v->visible) continue;
        a.right = v->wview;
        a.bottom = v->hview;
        break;
    }
    return a;
}

UILayerArea UILayer_GetGuiArea() {
    const int32_t w = Window_GetClientWidth();
    const int32_t h = Window_GetClientHeight();
    const DrawRegion r = Gui_VisibleRegion(Gui_ComputeTransform(w, h), w, h);
    UILayerArea a;
    a.left = r.x0;
    a.top = r.y0;
    a.right = r.x1;
    a.bottom = r.y1;
    return a;
}

void UILayer_Clear() {
    for (UILayer* ui : g_uiLayers) delete ui;
    g_uiLayers.clear();
}
