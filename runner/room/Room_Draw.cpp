// The room draw pass. The frame's order (Draw_Room): application surface,
// pre-draw event, the views (or the whole room once), post-draw event, the
// application surface into the window, the GUI pass. Each view draws its
// draw-begin events, the layers and the draw-end events; layers are walked
// from the last in the room's list to the first, which is room space from the
// highest depth to the lowest, then viewport and GUI space likewise.
#include "runner/room/Room_Draw.h"

#include <math.h>

#include <cstring>
#include <utility>

#include "runner/code/Code_Error.h"
#include "runner/font/UILayer.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Shader.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/object/Platform.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Gui.h"
#include "runner/room/Tilemap.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RunServices.h"
#include "runner/run/Window.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/sprite/Surface.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Skeleton.h"
#include "runner/debug/Profiler.h"

RoomDrawState g_RoomDraw;

namespace {

constexpr int32_t kEventDraw = 8;
constexpr int32_t kDrawNormal = 0;
constexpr int32_t kDrawGui = 64;
constexpr int32_t kDrawBegin = 72;
constexpr int32_t kDrawEnd = 73;
constexpr int32_t kDrawGuiBegin = 74;
constexpr int32_t kDrawGuiEnd = 75;
constexpr int32_t kDrawPre = 76;
constexpr int32_t kDrawPost = 77;
constexpr int32_t kRoomViews = 8;
// Space masks of the passes.
constexpr int32_t kMaskRoomAndViewport = LAYER_SPACE_ROOM | LAYER_SPACE_VIEWPORT;
constexpr int32_t kMaskGui = LAYER_SPACE_GUI;
// An instance is drawn when visible and neither destroyed, deactivated nor
// pending destruction.
constexpr uint32_t kDrawFlagsMask = kInstDestroyed | kInstDeactivated | kInstVisible | kInstDestroyPending;
constexpr uint32_t kDrawFlagsWanted = kInstVisible;
// The quick selection considers an object whose first instance is neither
// destroyed nor pending destruction.
constexpr uint32_t kGoneMask = kInstDestroyed | kInstDestroyPending;
// Ports' bounding box before any port grows it.
constexpr float kPortBoxStart = 999999.0f;

void Flush() { VertexBuilder_Flush(); }

// The frame's deferred work between passes.
void FlushPending() { MainLoop_FlushPendingLists(); }

void WindowSize(int32_t* w, int32_t* h) { Display_GetSize(w, h); }

bool Drawable(const CInstance* inst) { return (inst->instanceFlags & kDrawFlagsMask) == kDrawFlagsWanted; }

bool HasEvent(const CInstance* inst, int32_t type, int32_t subtype) {
    return inst->objectRecord != nullptr && inst->objectRecord->HasEvent(type, subtype);
}

void SetLayerDepth(const CLayer* layer) {
    Graphics_SetDrawDepth(g_RoomDraw.forceDepth ? g_RoomDraw.forcedDepth : float(layer->depth));
}

// Only a method or a script id of 0 or more runs. A negative id other than
// -1 raised by 100000 names no script: most name nothing, but one far enough
// below 0 would name a built-in, which would run with no arguments on every
// draw of the layer, so none runs.
void RunLayerScript(const CLayer* layer, const RValue& script, int32_t type, int32_t subtype) {
    if (Layer_IsScriptUsable(&script)) Layer_RunScript(layer->id, &script, type, subtype);
}

// The layer's effect around its drawing: its host gets the "layer_begin" and
// "layer_end" calls in every pass, under that pass's event (a filter acts in
// the layer draw only).
bool LayerHasEffect(const CLayer* layer) {
    return Value_Kind(&layer->effect) != VALUE_UNDEFINED && layer->effectEnabled != 0;
}

void LayerEffectBegin(const CLayer* layer, int32_t type, int32_t subtype) {
    if (LayerHasEffect(layer)) Layer_CallEffectMethod(layer, "layer_begin", type, subtype);
}

void LayerEffectEnd(const CLayer* layer, int32_t type, int32_t subtype) {
    if (LayerHasEffect(layer)) Layer_CallEffectMethod(layer, "layer_end", type, subtype);
}

// The layer's own shader is current while the layer draws.
void LayerShaderSet(const CLayer* layer) {
    if (layer->shader != -1) Shader_Set(layer->shader);
}

void LayerShaderReset(const CLayer* layer) {
    if (layer->shader != -1) Shader_Reset();
}

// ---- clip rectangles of elements ----

struct ClipState {
    bool active = false;
    float rect[4] = {0, 0, 0, 0};
    GR_Rect full{};
};

void ApplyClip(const CLayer* layer, const CLayerElement* e, ClipState* clip) {
    if (e->clip == nullptr) {
        if (clip->active) {
            Flush();
            GR_SetScissorRect(clip->full.x, clip->full.y, clip->full.w, clip->full.h);
            clip->active = false;
        }
        return;
    }
    const float* r = e->clip;
    if (clip->active && r[0] == clip->rect[0] && r[1] == clip->rect[1] && r[2] == clip->rect[2] &&
        r[3] == clip->rect[3]) {
        return;
    }
    float x0 = r[0], y0 = r[1], x1 = r[2], y1 = r[3];
    if (layer->space == LAYER_SPACE_GUI) {
        x0 = Display_TransformX(r[0], r[1]), y0 = Display_TransformY(r[0], r[1]);
        x1 = Display_TransformX(r[2], r[3]), y1 = Display_TransformY(r[2], r[3]);
    }
    float sx = 1, sy = 1;
    if (layer->space == LAYER_SPACE_VIEWPORT) {
        const CCamera* cam = Camera_GetActive();
        const GR_Rect vp = GR_GetViewport();
        if (cam != nullptr && cam->viewWidth != 0 && cam->viewHeight != 0) {
            sx = float(vp.w) / cam->viewWidth;
            sy = float(vp.h) / cam->viewHeight;
        }
    }
    float ox = 0, oy = 0;
    if (CurrentRoom != nullptr && CurrentRoom->viewsEnabled) {
        const GR_Rect vp = GR_GetViewport();
        ox = float(vp.x);
        oy = float(vp.y);
    }
    Flush();
    GR_SetScissorRect(int(x0 * sx + ox), int(y0 * sy + oy), int((x1 - x0 + 1) * sx), int((y1 - y0 + 1) * sy));
    for (int i = 0; i < 4; ++i) clip->rect[i] = r[i];
    clip->active = true;
}

// ---- elements ----

void DrawInstanceElement(CInstance* inst) {
    if (!Drawable(inst) || inst->objectRecord == nullptr) return;
    if ((inst->instanceFlags & kInstDrawnBySequence) != 0 && (inst->instanceFlags & kInstOwnedBySequence) != 0) return;
    if (inst->objectRecord->HasEvent(kEventDraw, kDrawNormal)) {
        // The draw event's own drawing (a skeleton drawn by draw_self among
        // it) belongs to this instance.
        CInstance* previous = Draw_CurrentInstance;
        Draw_CurrentInstance = inst;
        Event_PerformOnInstance(inst, inst, kEventDraw, kDrawNormal);
        Draw_CurrentInstance = previous;
    } else {
        Room_DrawInstanceSprite(inst);
    }
}

// Whether the box (x, y) to (x + w * xs, y + h * ys) meets the region, edges included.
bool BoxMeets(const DrawRegion& r, float x, float y, float w, float h, float xs, float ys) {
    float x0 = x, x1 = x + w * xs, y0 = y, y1 = y + h * ys;
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    return x1 >= r.x0 && x0 <= r.x1 && y1 >= r.y0 && y0 <= r.y1;
}

void DrawSpriteElement(const CLayer* layer, const CLayerElement* e) {
    CSprite* sprite = Sprite_Get(e->sprite.sprite);
    if (sprite == nullptr) return;
    const auto& s = e->sprite;
    const uint32_t colour = uint32_t(s.blendColour) & 0xFFFFFF;
    if (s.tileHorizontal || s.tileVertical) {
        sprite->DrawTiled(s.imageIndex, s.x + layer->xOffset, s.y + layer->yOffset, s.xScale, s.yScale,
                          s.tileHorizontal != 0, s.tileVertical != 0, s.regionX, s.regionY, s.regionWidth,
                          s.regionHeight, colour, s.alpha);
    } else {
        sprite->DrawExt(s.imageIndex, s.x + layer->xOffset, s.y + layer->yOffset, s.xScale, s.yScale, s.angle, colour,
                        s.alpha);
    }
}

void DrawTileElement(const DrawRegion& region, const CLayer* layer, const CLayerElement* e) {
    const auto& t = e->tile;
    if (!t.visible) return;
    CSprite* sprite = Sprite_Get(t.sprite);
    if (sprite == nullptr || !BoxMeets(region, t.x, t.y, float(t.width), float(t.height), t.xScale, t.yScale)) return;
    sprite->DrawPart(0, float(t.left), float(t.top), float(t.width), float(t.height), layer->xOffset + t.x,
                     layer->yOffset + t.y, t.xScale, t.yScale, uint32_t(t.blendColour) & 0xFFFFFF, t.alpha);
}

// Draws one layer's elements; false when a deactivated instance ended the walk.
void DrawElements(const DrawRegion& region, CLayer* layer) {
    ClipState clip;
    clip.full = GR_GetScissorRect();
    for (CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        ApplyClip(layer, e, &clip);
        switch (e->kind) {
            case LAYER_ELEMENT_BACKGROUND: Draw_BackgroundElement(region, layer, e); break;
            case LAYER_ELEMENT_INSTANCE: {
                CInstance* inst = e->instance.instance;
                if (inst == nullptr) break;
                if ((inst->instanceFlags & kInstDeactivated) != 0 && layer->space == LAYER_SPACE_ROOM) {
                    e = nullptr;  // deactivated instances end the list
                    break;
                }
                DrawInstanceElement(inst);
                break;
            }
            case LAYER_ELEMENT_SPRITE: DrawSpriteElement(layer, e); break;
            case LAYER_ELEMENT_TILEMAP: Draw_TilemapElement(region, layer, e, 0, 0, 0); break;
            case LAYER_ELEMENT_TILE: DrawTileElement(region, layer, e); break;
            case LAYER_ELEMENT_SEQUENCE: Draw_SequenceElement(region, layer, e); break;
            case LAYER_ELEMENT_TEXT: Draw_TextElement(region, layer, e); break;
            case LAYER_ELEMENT_PARTICLE: Particles_DrawElement(e); break;
            default: break;
        }
        if (e == nullptr) break;
    }
    if (clip.active) {
        Flush();
        GR_SetScissorRect(clip.full.x, clip.full.y, clip.full.w, clip.full.h);
    }
}

// ---- the event passes ----

// The walk of one layer's instances for an event pass.
void EventOnLayer(CLayer* layer, int32_t type, int32_t subtype) {
    for (CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_INSTANCE) {
            if (layer->space == LAYER_SPACE_ROOM) return;
            continue;
        }
        CInstance* inst = e->instance.instance;
        if (inst == nullptr) continue;
        if ((inst->instanceFlags & kInstDeactivated) != 0 && layer->space == LAYER_SPACE_ROOM) return;
        if (Drawable(inst) && HasEvent(inst, type, subtype)) Event_PerformOnInstance(inst, inst, type, subtype);
    }
}

enum class Quick { Done, Single, Full };

// The quick selection: one object with the event and one instance of it.
Quick QuickSelect(int32_t type, int32_t subtype, CInstance** single) {
    int32_t count = 0;
    const int32_t* objects = ObjectLists_Get(type, subtype, &count);
    if (count == 0 || objects == nullptr) return Quick::Done;
    bool considered = false;
    for (int32_t i = 0; i < count; ++i) {
        CObject* obj = Object_FindByIndex(objects[i]);
        if (obj == nullptr || obj->instances.head == nullptr) continue;
        CInstance* first = obj->instances.head->instance;
        if (first == nullptr || (first->instanceFlags & kGoneMask) != 0) continue;
        if (count != 1 || obj->instances.count != 1) return Quick::Full;
        considered = true;
        *single = first;
    }
    return considered ? Quick::Single : Quick::Done;
}

// Shared by the draw and pre-draw passes.
struct PassRules {
    int32_t spaceMask;   // layers of these spaces take part (pre-draw: all)
    bool viewportSpace;  // wrap layers in their viewport space and set the draw depth
    bool scriptsInQuick; // layer scripts also run for the single candidate
    bool clear;          // clear the display before the first event
    bool cleared = false;
};

void ClearBeforeFirst(PassRules* rules) {
    if (!rules->clear || rules->cleared) return;
    Draw_Clear(Window_GetColour());
    rules->cleared = true;
}

bool LayerTakesPart(const CLayer* layer, int32_t mask) { return layer->visible && (layer->space & mask) != 0; }

void RunPass(int32_t type, int32_t subtype, PassRules* rules) {
    if (CurrentRoom == nullptr) return;
    const bool scripts = Layer_GetScriptInstance(false) != nullptr;
    if (!scripts) {
        CInstance* single = nullptr;
        const Quick q = QuickSelect(type, subtype, &single);
        if (q == Quick::Done) return;
        if (q == Quick::Single) {
            CLayer* layer = CurrentRoom->GetLayer(single->layerId);
            if (layer == nullptr || !LayerTakesPart(layer, rules->spaceMask)) return;
            if (rules->viewportSpace) Layer_BeginViewportSpace(layer);
            LayerEffectBegin(layer, type, subtype);
            LayerShaderSet(layer);
            if (rules->scriptsInQuick) RunLayerScript(layer, layer->beginScript, type, subtype);
            if (Drawable(single) && HasEvent(single, type, subtype)) {
                if (rules->viewportSpace) SetLayerDepth(layer);
                ClearBeforeFirst(rules);
                Event_PerformOnInstance(single, single, type, subtype);
            }
            if (rules->scriptsInQuick) RunLayerScript(layer, layer->endScript, type, subtype);
            LayerShaderReset(layer);
            LayerEffectEnd(layer, type, subtype);
            if (rules->viewportSpace) Layer_EndViewportSpace(layer);
            return;
        }
    }
    const bool runScripts = scripts || rules->scriptsInQuick;
    for (CLayer* layer = CurrentRoom->layersTail; layer != nullptr; layer = layer->previous) {
        if (!LayerTakesPart(layer, rules->spaceMask)) continue;
        if (rules->viewportSpace) Layer_BeginViewportSpace(layer);
        LayerEffectBegin(layer, type, subtype);
        LayerShaderSet(layer);
        if (runScripts) RunLayerScript(layer, layer->beginScript, type, subtype);
        if (rules->viewportSpace) SetLayerDepth(layer);
        if (rules->clear && !rules->cleared) {
            // The clear comes just before the first event that runs.
            for (CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
                if (e->kind == LAYER_ELEMENT_INSTANCE && e->instance.instance != nullptr &&
                    Drawable(e->instance.instance) && HasEvent(e->instance.instance, type, subtype)) {
                    ClearBeforeFirst(rules);
                    break;
                }
            }
        }
        EventOnLayer(layer, type, subtype);
        if (runScripts) RunLayerScript(layer, layer->endScript, type, subtype);
        LayerShaderReset(layer);
        LayerEffectEnd(layer, type, subtype);
        if (rules->viewportSpace) Layer_EndViewportSpace(layer);
    }
}

// ---- the application surface ----

// The device the application surface was made on. While the surface lives its
// textures keep that device alive, so a later device never has its address.
const void* g_appSurfaceDevice = nullptr;

// Forgets an application surface that is no use any more: made on a device
// that has gone, or dropped from the surface table (a display reset or the
// end of a run), in which case its id may already name another surface.
void ForgetStaleAppSurface() {
    ApplicationSurface& s = g_AppSurface;
    if (s.id == kNoSurface) return;
    const bool forgotten = Surface_GetApplicationId() != s.id || !Surface_Exists(s.id);
    if (!forgotten && g_appSurfaceDevice == static_cast<const void*>(GR_D3D_Device())) return;
    if (!forgotten) Surface_Free(s.id, true);
    if (Surface_GetApplicationId() == s.id) Surface_SetApplicationId(kNoSurface);
    s.id = kNoSurface;
    g_RoomDraw.appSurfaceOnThisFrame = false;
    g_appSurfaceDevice = nullptr;
}

void PrepareAppSurface(int32_t windowW, int32_t windowH) {
    ApplicationSurface& s = g_AppSurface;
    ForgetStaleAppSurface();
    if (s.enabled) {
        if (!g_RoomDraw.appSurfaceOnThisFrame && s.keptWidth > 0 && s.keptHeight > 0) {
            s.width = s.keptWidth;
            s.height = s.keptHeight;
        }
        if (s.width <= 0 || s.height <= 0) {
            s.width = windowW;
            s.height = windowH;
        }
        if (!Surface_Exists(s.id)) {
            // Made once: naming it the application surface records its size.
            const int32_t id = Surface_Create(s.width, s.height, -1, SURFACE_RGBA8UNORM);
            s.id = id >= 0 ? id : kNoSurface;
            Surface_SetApplicationId(s.id);
            g_appSurfaceDevice = GR_D3D_Device();
            g_RoomDraw.appSurfaceCreatedWidth = s.width;
            g_RoomDraw.appSurfaceCreatedHeight = s.height;
            // Room starts compare their port extent against this size.
            Window_SetInitialSize(s.width, s.height);
        }
        int w = 0, h = 0;
        if (Surface_TakeApplicationResize(&w, &h) && Surface_Exists(s.id)) {
            Surface_Resize(s.id, w, h);
            s.width = w;
            s.height = h;
        }
    } else {
        if (g_RoomDraw.appSurfaceOnThisFrame) {
            s.keptWidth = s.width;
            s.keptHeight = s.height;
        }
        s.width = windowW;
        s.height = windowH;
        if (Surface_Exists(s.id)) Surface_Free(s.id, true);
        s.id = kNoSurface;
        Surface_SetApplicationId(kNoSurface);
    }
    // Without a surface (it could not be made) the frame draws to the window.
    g_RoomDraw.appSurfaceOnThisFrame = s.enabled && Surface_Exists(s.id);
}

// The world, view and projection matrices of a view area.
struct ViewMatrices {
    float m[3][16];
};

ViewMatrices CurrentMatrices() {
    ViewMatrices v;
    GR_GetMatrix(MATRIX_WORLD, v.m[0]);
    GR_GetMatrix(MATRIX_VIEW, v.m[1]);
    GR_GetMatrix(MATRIX_PROJECTION, v.m[2]);
    return v;
}

// The application surface into the window, letterboxed when asked.
// `windowView` holds the matrices of the window's own view area: while they
// are the ones in force, a blit over the whole window covers every pixel of
// it.
void DrawAppSurface(int32_t windowW, int32_t windowH, const ViewMatrices& windowView) {
    ApplicationSurface& s = g_AppSurface;
    Flush();
    const int tw = Surface_GetWidth(s.id), th = Surface_GetHeight(s.id);
    if (tw <= 0 || th <= 0) return;
    float x = 0, y = 0, w = float(windowW), h = float(windowH);
    if (s.keepAspect) {
        const float fitH = w * float(th) / float(tw);
        if (h > fitH) {
            y = (h - fitH) / 2;
            h = fitH;
        } else if (h < fitH) {
            const float fitW = h * float(tw) / float(th);
            x = (w - fitW) / 2;
            w = fitW;
        }
    }
    // The blit ignores the game's culling, depth, fog, blending and tests,
    // and its shader. The states are set through the state manager, which
    // keeps what the game asked for, so they are pushed and popped: forcing
    // the manager's states out again after the blit would send the zeros to
    // the device and the GUI pass would draw without the game's blending.
    // The shader comes back after the blit.
    RenderStateManager::PushState();
    for (int state : {RS_CULLMODE, RS_ZTESTENABLE, RS_LIGHTING, RS_FOGENABLE, RS_ALPHABLENDENABLE,
                      RS_ALPHATESTENABLE, RS_STENCILENABLE}) {
        RenderStateManager::SetState(state, 0);
    }
    const int shader = Shader_Current();
    if (shader != -1) Shader_Reset();
    const ViewMatrices now = CurrentMatrices();
    const bool wholeWindow = x == 0 && y == 0 && w == float(windowW) && h == float(windowH) &&
                             std::memcmp(now.m, windowView.m, sizeof now.m) == 0;
    // Where the blit writes every pixel of the window, what the window held
    // (the display's clear of this frame) shows nowhere: the device need not
    // carry that clear out.
    if (Draw_SurfaceStretched(s.id, x, y, w, h, 0xFFFFFF, 1.0f) && wholeWindow) GR_DiscardFilledTarget();
    Flush();
    // Where the surface went is not kept here: the window's point mapping and
    // the GUI transform work the letterboxed area out themselves
    // (Window_GetAppSurfaceRect), rounded as they need it.
    RenderStateManager::PopState(true);
    if (shader != -1) Shader_Set(shader);
}

// ---- views ----

void DrawViews() {
    CRoom* room = CurrentRoom;
    if (room->clearViewBackground) Draw_Clear(Window_GetColour());
    for (int32_t v = 0; v < kRoomViews; ++v) {
        g_RoomDraw.currentView = v;
        const CRoomView* view = room->views[v];
        if (!view->visible) continue;
        const float keptX = g_PortScaleX, keptY = g_PortScaleY;
        float portW = float(view->wport), portH = float(view->hport);
        bool toSurface = false;
        if (view->surfaceId != -1 && Surface_Exists(view->surfaceId)) {
            Flush();
            Camera_SetActive(Camera_Get(view->cameraId));
            Surface_SetTarget(view->surfaceId, -1);
            toSurface = true;
            portW = float(Surface_GetWidth(view->surfaceId));
            portH = float(Surface_GetHeight(view->surfaceId));
            GR_SetViewport(0, 0, int(portW), int(portH));
        } else {
            GR_SetViewport(int(float(view->xport) * g_PortScaleX), int(float(view->yport) * g_PortScaleY),
                           int(float(view->wport) * g_PortScaleX), int(float(view->hport) * g_PortScaleY));
        }
        // Game code may destroy the view's camera in its begin script or
        // while the view draws, so the camera is looked up by its id again
        // after each: a camera destroyed meanwhile is not applied, not made
        // active again and runs no end script (the freed record is never
        // read).
        const int32_t cameraId = view->cameraId;
        CCamera* cam = Camera_Get(cameraId);
        Camera_SetActive(cam);
        // The size of the view being drawn, which its UI layers are laid out
        // in: its camera's view, else its port (the surface's size when it
        // draws to a surface).
        float w = portW, h = portH;
        // A view without a camera draws its port through the matrices in
        // force (the default camera's, or those the view before it left).
        if (cam != nullptr) {
            cam->RunBeginScript();
            cam = Camera_Get(cameraId);
        }
        if (cam != nullptr) {
            cam->ApplyMatrices();
            w = cam->viewWidth;
            h = cam->viewHeight;
        }
        const GR_CullBounds b = GR_GetCullBounds();
        UILayers_RelayoutAll(UILayerArea{0, 0, w, h}, LAYER_SPACE_VIEWPORT);
        Draw_RoomView(DrawRegion{b.left, b.top, b.right, b.bottom}, w, h);
        cam = Camera_Get(cameraId);
        Camera_SetActive(cam);
        if (cam != nullptr) cam->RunEndScript();
        Camera_SetActive(nullptr);
        if (toSurface) Surface_ResetTarget();
        g_PortScaleX = keptX;
        g_PortScaleY = keptY;
    }
    Flush();
}

void DrawWholeRoom() {
    CRoom* room = CurrentRoom;
    g_RoomDraw.currentView = 0;
    Flush();
    const int32_t w = g_AppSurface.width, h = g_AppSurface.height;
    GR_SetViewport(0, 0, w, h);
    Camera_SetDefaultView(0, 0, float(room->width), float(room->height), 0);
    CCamera* cam = Camera_GetActive();
    float vw = float(w), vh = float(h);
    // As with views, game code may destroy the camera in its begin script or
    // during the draw: it is looked up again after the begin script, and the
    // end script is the default camera's (the fallback camera's when the
    // default id names none) as it stands after the draw.
    if (cam != nullptr) {
        const int32_t cameraId = cam->id;
        cam->RunBeginScript();
        cam = Camera_Get(cameraId);
    }
    if (cam != nullptr) {
        cam->ApplyMatrices();
        vw = cam->viewWidth;
        vh = cam->viewHeight;
    }
    const GR_CullBounds b = GR_GetCullBounds();
    UILayers_RelayoutAll(UILayerArea{0, 0, vw, vh}, LAYER_SPACE_VIEWPORT);
    Draw_RoomView(DrawRegion{b.left, b.top, b.right, b.bottom}, vw, vh);
    Camera_GetDefault()->RunEndScript();
    Camera_SetActive(nullptr);
}

// ---- the GUI pass ----

void GuiPass() {
    Draw_BeginGuiPass();
    const DrawRegion region = g_RoomDraw.visible;
    UILayers_RelayoutAll(UILayerArea{region.x0, region.y0, region.x1, region.y1}, LAYER_SPACE_GUI);
    Draw_EventPass(region, kEventDraw, kDrawBegin, kMaskGui);
    Draw_EventPass(region, kEventDraw, kDrawGuiBegin, kMaskRoomAndViewport);
    Draw_Layers(region, kMaskGui);
    Draw_EventPass(region, kEventDraw, kDrawGui, kMaskRoomAndViewport);
    Draw_EventPass(region, kEventDraw, kDrawEnd, kMaskGui);
    Draw_EventPass(region, kEventDraw, kDrawGuiEnd, kMaskRoomAndViewport);
    Draw_EndGuiPass();
}

}  // namespace

void Room_DrawInstanceSprite(CInstance* inst) {
    CSprite* sprite = Sprite_Get(inst->spriteIndex);
    if (sprite == nullptr) return;
    // An instance at natural size, unrotated, white and opaque takes the
    // plain draw. The drawing belongs to the instance (a skeleton poses on
    // it).
    CInstance* previous = Draw_CurrentInstance;
    Draw_CurrentInstance = inst;
    if ((inst->instanceFlags & kInstPlainDraw) != 0) {
        sprite->DrawInstanceSimple(inst);
    } else {
        sprite->DrawInstance(inst);
    }
    Draw_CurrentInstance = previous;
}

void Draw_BeginGuiPass() {
    g_RoomDraw.guiPass = true;
    Draw_RestoreGuiTransform();
}

void Draw_EndGuiPass() { g_RoomDraw.guiPass = false; }

// ---- passes ----

void Draw_RoomView(const DrawRegion& region, float, float) {
    const Profiler_EndMarker section(kProfileInternal, kProfileDrawTheRoom);
    g_RoomDraw.visible = region;
    if (CurrentRoom != nullptr && CurrentRoom->clearDisplayBuffer) GR_Clear(0, 1.0f, 0, kClearDepth | kClearStencil);
    Draw_EventPass(region, kEventDraw, kDrawBegin, kMaskRoomAndViewport);
    Draw_Layers(region, kMaskRoomAndViewport);
    Draw_EventPass(region, kEventDraw, kDrawEnd, kMaskRoomAndViewport);
}

void Draw_Layers(const DrawRegion& region, int32_t mask) {
    if (CurrentRoom == nullptr) return;
    g_RoomDraw.visible = region;
    for (CLayer* layer = CurrentRoom->layersTail; layer != nullptr; layer = layer->previous) {
        if (!LayerTakesPart(layer, mask)) continue;
        SetLayerDepth(layer);
        Layer_BeginViewportSpace(layer);
        LayerEffectBegin(layer, kEventDraw, kDrawNormal);
        LayerShaderSet(layer);
        RunLayerScript(layer, layer->beginScript, kEventDraw, kDrawNormal);
        DrawElements(region, layer);
        RunLayerScript(layer, layer->endScript, kEventDraw, kDrawNormal);
        LayerShaderReset(layer);
        LayerEffectEnd(layer, kEventDraw, kDrawNormal);
        Layer_EndViewportSpace(layer);
    }
    Flush();
    FlushPending();
}

void Draw_EventPass(const DrawRegion& region, int32_t type, int32_t subtype, int32_t mask) {
    g_RoomDraw.visible = region;
    PassRules rules{mask, true, false, false};
    RunPass(type, subtype, &rules);
    FlushPending();
}

bool Draw_PreDrawPass(const DrawRegion& region, int32_t type, int32_t subtype, bool clear) {
    g_RoomDraw.visible = region;
    PassRules rules{LAYER_SPACE_ROOM | LAYER_SPACE_VIEWPORT | LAYER_SPACE_GUI, false, true, clear};
    RunPass(type, subtype, &rules);
    FlushPending();
    return rules.cleared;
}

void Layer_BeginViewportSpace(CLayer* layer) {
    if (layer->space != LAYER_SPACE_VIEWPORT) return;
    const GR_Rect vp = GR_GetViewport();
    layer->savedViewport[0] = vp.x;
    layer->savedViewport[1] = vp.y;
    layer->savedViewport[2] = vp.w;
    layer->savedViewport[3] = vp.h;
    // Game code may destroy the active camera in its begin script, which
    // frees it: the camera is looked up by its id again afterwards, and one
    // destroyed is neither applied nor set to the viewport's rectangle (its
    // freed record is never read).
    CCamera* cam = Camera_GetActive();
    if (cam != nullptr) {
        const int32_t cameraId = cam->id;
        cam->RunBeginScript();
        cam = Camera_Get(cameraId);
    }
    if (cam != nullptr) {
        cam->ApplyMatrices();
        layer->savedView[0] = cam->viewX;
        layer->savedView[1] = cam->viewY;
        layer->savedView[2] = cam->viewWidth;
        layer->savedView[3] = cam->viewHeight;
    }
    if (CurrentRoom == nullptr || !CurrentRoom->viewsEnabled) return;
    const int32_t v = g_RoomDraw.currentView >= 0 && g_RoomDraw.currentView < kRoomViews ? g_RoomDraw.currentView : 0;
    const CRoomView* view = CurrentRoom->views[v];
    GR_SetViewport(int(float(view->xport) * g_PortScaleX), int(float(view->yport) * g_PortScaleY),
                   int(float(view->wport) * g_PortScaleX), int(float(view->hport) * g_PortScaleY));
    const float w = cam != nullptr ? cam->viewWidth : float(view->wport);
    const float h = cam != nullptr ? cam->viewHeight : float(view->hport);
    Camera_SetView(0, 0, w, h, 0, cam);
}

void Layer_EndViewportSpace(CLayer* layer) {
    if (layer->space != LAYER_SPACE_VIEWPORT) return;
    if (CurrentRoom != nullptr && CurrentRoom->viewsEnabled) {
        GR_SetViewport(int(layer->savedViewport[0]), int(layer->savedViewport[1]), int(layer->savedViewport[2]),
                       int(layer->savedViewport[3]));
    }
    // As with the begin script, the end script may destroy the camera: one
    // destroyed is not set back to the saved rectangle.
    CCamera* cam = Camera_GetActive();
    if (cam != nullptr) {
        const int32_t cameraId = cam->id;
        cam->RunEndScript();
        Camera_SetView(float(int(layer->savedView[0])), float(int(layer->savedView[1])),
                       float(int(layer->savedView[2])), float(int(layer->savedView[3])), 0, Camera_Get(cameraId));
    }
}

void Room_UpdateViews() {
    CRoom* room = CurrentRoom;
    if (room == nullptr) return;
    if (!room->viewsEnabled) {
        for (int v = 0; v < kRoomViews; ++v) ViewPort_Clear(v);
        return;
    }
    // Every camera updates first, each with its view current, so that the
    // port records below hold the views as the updates left them; the step
    // that follows sees view 0 current.
    for (int v = 0; v < kRoomViews; ++v) {
        const CRoomView* view = room->views[v];
        if (!view->visible) continue;
        g_RoomDraw.currentView = v;
        if (CCamera* cam = Camera_Get(view->cameraId)) cam->Update();
    }
    g_RoomDraw.currentView = 0;
    float left = kPortBoxStart, top = kPortBoxStart, right = -kPortBoxStart, bottom = -kPortBoxStart;
    for (int v = 0; v < kRoomViews; ++v) {
        ViewPort_Clear(v);
        const CRoomView* view = room->views[v];
        if (!view->visible) continue;
        ViewPortRecord r;
        r.active = true;
        r.viewX = view->xview;
        r.viewY = view->yview;
        r.viewW = view->wview;
        r.viewH = view->hview;
        r.portX = float(view->xport);
        r.portY = float(view->yport);
        r.portW = float(view->wport);
        r.portH = float(view->hport);
        r.angle = view->angle;
        r.surface = view->surfaceId;
        r.camera = view->cameraId;
        ViewPort_Set(v, r);
        left = fminf(left, r.portX);
        top = fminf(top, r.portY);
        right = fmaxf(right, r.portX + r.portW);
        bottom = fmaxf(bottom, r.portY + r.portH);
    }
    // Without a visible view there is no port to scale to.
    if (right > left && bottom > top) {
        g_PortScaleX = float(g_AppSurface.width) / (right - left);
        g_PortScaleY = float(g_AppSurface.height) / (bottom - top);
    }
}

void Draw_Room() {
    const Profiler_EndMarker section(kProfileInternal, kProfileDrawRoom);
    int32_t windowW = 0, windowH = 0;
    WindowSize(&windowW, &windowH);
    PrepareAppSurface(windowW, windowH);
    const bool onSurface = g_RoomDraw.appSurfaceOnThisFrame;

    DrawRegion region{0, 0, float(windowW), float(windowH)};
    GR_SetViewport(0, 0, windowW, windowH);
    Camera_SetDefaultView(0, 0, float(windowW), float(windowH), 0);
    g_PortScaleX = g_PortScaleY = 1;

    const bool clearFlag = CurrentRoom != nullptr && CurrentRoom->clearDisplayBuffer;
    const bool cleared = Draw_PreDrawPass(region, kEventDraw, kDrawPre, clearFlag);
    bool deferredClear = false;
    if (clearFlag && !cleared) {
        if (onSurface) deferredClear = true;
        else Draw_Clear(Window_GetColour());
    }

    if (onSurface) Surface_SetTargetExt(0, g_AppSurface.id, -1);
    Room_UpdateViews();
    if (CurrentRoom != nullptr) {
        if (CurrentRoom->viewsEnabled) DrawViews();
        else DrawWholeRoom();
    }
    if (onSurface) Surface_ResetTarget();

    GR_SetViewport(0, 0, windowW, windowH);
    GR_SetViewArea(0, 0, float(windowW), float(windowH), 0);
    const ViewMatrices windowView = CurrentMatrices();
    const float keptX = g_PortScaleX, keptY = g_PortScaleY;
    g_PortScaleX = g_PortScaleY = 1;
    if (deferredClear) Draw_Clear(Window_GetColour());

    Draw_EventPass(region, kEventDraw, kDrawPost, kMaskRoomAndViewport);

    const int depth = SurfaceStack_Count();
    if (depth != 0) {
        Error_ReportRuntime("Unbalanced surface stack. You MUST use surface_reset_target() for each set. {%d}\n", depth);
        g_RoomDraw.currentView = 0;
        return;
    }
    g_PortScaleX = keptX;
    g_PortScaleY = keptY;
    Graphics_SetDrawDepth(0);
    if (onSurface && g_AppSurface.autoDraw) DrawAppSurface(windowW, windowH, windowView);
    GuiPass();
    Draw_Cursor(windowW, windowH);
    g_RoomDraw.currentView = 0;
}

// ---- background elements ----

void Draw_BackgroundElement(const DrawRegion& region, CLayer* layer, CLayerElement* e) {
    const CBackgroundSettings* s = e->background.settings;
    if (s == nullptr || !s->visible) return;
    if (CSprite* sprite = Sprite_Get(s->sprite)) {
        float xs = s->xScale, ys = s->yScale;
        if (s->stretch && CurrentRoom != nullptr && sprite->width > 0 && sprite->height > 0) {
            xs = float(CurrentRoom->width) / float(sprite->width);
            ys = float(CurrentRoom->height) / float(sprite->height);
        }
        if (sprite->nineSlice != nullptr && sprite->nineSlice->enabled) {
            Error_ReportRuntime("Background can't draw sprites that have nine-slice drawing enabled\n");
        }
        // The image tiles from the layer's position, without its origin.
        const int32_t ox = sprite->originX, oy = sprite->originY;
        sprite->originX = sprite->originY = 0;
        sprite->DrawTiled(float(int32_t(s->imageIndex)), layer->xOffset, layer->yOffset, xs, ys,
                          s->tileHorizontal != 0, s->tileVertical != 0, region.x0, region.y0, region.x1 - region.x0,
                          region.y1 - region.y0, uint32_t(s->blendColour) & 0xFFFFFF, s->alpha);
        sprite->originX = ox;
        sprite->originY = oy;
        return;
    }
    float world[16], view[16], projection[16], identity[16];
    GR_GetMatrix(MATRIX_WORLD, world);
    GR_GetMatrix(MATRIX_VIEW, view);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    for (int i = 0; i < 16; ++i) identity[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    GR_SetMatrices(identity, identity, identity);
    RenderStateManager::PushState();
    RenderStateManager::SetState(RS_CULLMODE, 0);
    RenderStateManager::SetState(RS_FOGENABLE, 0);
    const float a = s->alpha * 255.0f;
    const uint32_t alpha = a > 255.0f ? 0xFFu : (a < 0.0f ? 0u : uint32_t(a));
    const uint32_t colour = (alpha << 24) | (uint32_t(s->blendColour) & 0xFFFFFF);
    // An opaque colour fills the viewport by a clear where the quad would
    // leave the same pixels: one fill in place of a blended pixel each.
    if (GR_FillViewportOpaque(colour)) {
        GR_SetMatrices(world, view, projection);
        RenderStateManager::PopState(false);
        return;
    }
    const int textureStage = Shader_Current() >= 0 ? Shader_BaseTextureStage() : -1;
    if (textureStage >= 0) {
        // A game shader that samples a texture gets the one bound where it
        // samples, with coordinates running 0..1 from the target's top-left.
        struct TV {
            float u, v;
            uint32_t c;
            float x, y, z;
        };
        auto* v = static_cast<TV*>(VertexBuilder_Alloc(PR_TRIANGLESTRIP, RenderStateManager::GetTexture(textureStage),
                                                       kVertexFormatTextured, 4));
        v[0] = {0, 1, colour, -1, -1, 1};
        v[1] = {1, 1, colour, 1, -1, 1};
        v[2] = {0, 0, colour, -1, 1, 1};
        v[3] = {1, 0, colour, 1, 1, 1};
    } else {
        struct V {
            float x, y, z;
            uint32_t c;
        };
        auto* v = static_cast<V*>(VertexBuilder_Alloc(PR_TRIANGLESTRIP, nullptr, kVertexFormatColour, 4));
        v[0] = {-1, -1, 1, colour};
        v[1] = {1, -1, 1, colour};
        v[2] = {-1, 1, 1, colour};
        v[3] = {1, 1, 1, colour};
    }
    Flush();
    GR_SetMatrices(world, view, projection);
    RenderStateManager::PopState(false);
}

void RoomDraw_RegisterBuiltins() {
    Tilemap_InstallHooks();
    Layer_RegisterBuiltins();
    Cursor_RegisterVariable();
}
