// Copying rooms: the running copy of a template made at room start, and the
// new templates of room_duplicate and room_assign.
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Object.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Effects.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/code/Code_Text.h"
#include "runner/physics/Physics.h"
#include "runner/room/Room.h"

namespace {

char* CopyText(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, false));
    memcpy(copy, text, n);
    return copy;
}

bool IsCarried(int32_t id) {
    for (CInstance* inst : g_RoomTransitionInstances) {
        if (inst != nullptr && inst->id == id) return true;
    }
    return false;
}

// A copy of element e of the same kind and id, with its settings and not its
// run-time parts.
CLayerElement* CopyElement(const CLayerElement* e) {
    CLayerElement* c = Layer_NewElement(e->kind);
    if (c == nullptr) return nullptr;
    c->id = e->id;
    c->order = e->order;
    c->name = e->name;
    switch (e->kind) {
        case LAYER_ELEMENT_BACKGROUND:
            if (e->background.settings != nullptr) c->background.settings = new CBackgroundSettings(*e->background.settings);
            break;
        case LAYER_ELEMENT_INSTANCE: c->instance.instanceId = e->instance.instanceId; break;
        case LAYER_ELEMENT_SPRITE: c->sprite = e->sprite; break;
        case LAYER_ELEMENT_PARTICLE:
            c->particle = e->particle;
            c->particle.systemInstance = -1;
            break;
        case LAYER_ELEMENT_TILE: c->tile = e->tile; break;
        case LAYER_ELEMENT_SEQUENCE:
            c->sequence = e->sequence;
            c->sequence.sequenceInstance = -1;
            break;
        case LAYER_ELEMENT_TEXT:
            c->text = e->text;
            if (e->text.ownsText && e->text.text != nullptr) c->text.text = String_Duplicate(e->text.text);
            break;
        case LAYER_ELEMENT_TILEMAP: {
            c->tilemap.tileset = e->tilemap.tileset;
            c->tilemap.x = e->tilemap.x;
            c->tilemap.y = e->tilemap.y;
            c->tilemap.width = e->tilemap.width;
            c->tilemap.height = e->tilemap.height;
            c->tilemap.animationFrame = e->tilemap.animationFrame;
            // The cell mask is not copied: the copy reads its cells through
            // the mask a new tilemap has.
            // A map of width or height 0 has no cell storage, as the
            // tilemap built-ins expect of it.
            const size_t cells = size_t(e->tilemap.width > 0 ? e->tilemap.width : 0) *
                                 size_t(e->tilemap.height > 0 ? e->tilemap.height : 0);
            c->tilemap.cells = cells > 0 ? static_cast<uint32_t*>(
                                               Memory_Alloc(sizeof(uint32_t) * cells, __FILE__, __LINE__, true))
                                         : nullptr;
            if (cells == 0) {
                // nothing to copy
            } else if (e->tilemap.cells != nullptr) {
                memcpy(c->tilemap.cells, e->tilemap.cells, sizeof(uint32_t) * cells);
            } else if (e->tilemap.encoded != nullptr) {
                Tilemap_DecodeCells(e->tilemap.encoded, e->tilemap.encodedEnd, c->tilemap.cells,
                                    static_cast<int32_t>(cells));
            }
            break;
        }
        default: break;
    }
    return c;
}

}  // namespace

void Room_CopyLayers(CRoom* dst, const CRoom* src) {
    if (dst == nullptr || src == nullptr) return;
    dst->FreeLayers();
    dst->ClearEffectLayers();
    for (const CLayer* from = src->layersHead; from != nullptr; from = from->next) {
        CLayer* layer = Layer_New();
        layer->id = from->id;
        layer->depth = from->depth;
        layer->space = from->space;
        layer->xOffset = from->xOffset;
        layer->yOffset = from->yOffset;
        layer->hSpeed = from->hSpeed;
        layer->vSpeed = from->vSpeed;
        layer->visible = from->visible;
        // Stored as the layer built-ins store them, where the collector's
        // write barrier sees the layers' root; a usable script makes the
        // layer-script instance.
        Layer_SetBeginScript(layer, &from->beginScript);
        Layer_SetEndScript(layer, &from->endScript);
        Layer_SetEffect(layer, &from->effect);
        if (Value_IsEffectStruct(&layer->effect)) dst->AddEffectLayer(layer->id);
        layer->effectEnabled = from->effectEnabled;
        layer->effectToBeEnabled = from->effectToBeEnabled;
        layer->shader = from->shader;
        layer->effectInfo = LayerEffectInfo_Copy(from->effectInfo);
        layer->name = CopyText(from->name);
        // Each copy is linked as a new element, in front of the ones copied
        // before it: a room-space layer of the copy holds its elements in
        // the reverse of the template's order, which the builder had reversed
        // from the data, so the running room draws them in data order.
        for (const CLayerElement* e = from->elementsHead; e != nullptr; e = e->next) {
            CLayerElement* c = CopyElement(e);
            if (c != nullptr) dst->LinkLayerElement(layer, c, false);
        }
        // The copy keeps the source's order: append.
        layer->previous = dst->layersTail;
        layer->next = nullptr;
        if (dst->layersTail != nullptr) {
            dst->layersTail->next = layer;
        } else {
            dst->layersHead = layer;
        }
        dst->layersTail = layer;
        ++dst->layerCount;
        dst->layerMap.Insert(layer->id, layer);
    }
}

void CRoom::CopyFrom(const CRoom* src, bool clearFirst, bool createInstances) {
    if (clearFirst) Clear();
    if (src == nullptr) return;
    Memory_Free(caption, 0);
    caption = CopyText(src->caption);
    width = src->width;
    height = src->height;
    speed = src->speed;
    persistent = src->persistent;
    Memory_Free(creationCodeText, 0);
    creationCodeText = CopyText(src->creationCodeText);
    creationCode = src->creationCode;
    physicsWorldEnabled = src->physicsWorldEnabled;
    physicsGravityX = src->physicsGravityX;
    physicsGravityY = src->physicsGravityY;
    physicsPixelsToMetres = src->physicsPixelsToMetres;
    // A copy gets an empty world like the source's, before its instances
    // are made so that they get their bodies.
    if (physicsWorld != nullptr) {
        CRoom* previous = CurrentRoom;
        CurrentRoom = this;
        PhysicsWorld_Delete(physicsWorld);
        CurrentRoom = previous;
    }
    physicsWorld = PhysicsWorld_Clone(src->physicsWorld);
    viewsEnabled = src->viewsEnabled;
    clearViewBackground = src->clearViewBackground;
    clearDisplayBuffer = src->clearDisplayBuffer;
    formatVersion = src->formatVersion;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t surface = views[i]->surfaceId;
        *views[i] = *src->views[i];
        views[i]->surfaceId = surface;
        // The copy owns clones of the source's view cameras, so that game code
        // changing one leaves the source's as it was; a view whose camera is
        // gone has none.
        CCamera* camera = g_CameraManager.CloneForView(src->views[i]->cameraId);
        views[i]->cameraId = camera != nullptr ? camera->id : -1;
    }
    Room_CopyLayers(this, src);

    hasRecord = src->hasRecord;
    hasPlacedTable = src->hasPlacedTable;
    placed = src->placed;

    if (!src->creationOrder.empty() && !g_RoomFirstEntered) {
        for (int32_t id : src->creationOrder) AddToCreationOrder(id, static_cast<int32_t>(src->creationOrder.size()));
    }

    if (createInstances && src->hasRecord && !src->placed.empty()) {
        const int32_t n = static_cast<int32_t>(src->placed.size());
        const int32_t eventObject = g_EventObject;
        for (const RoomPlacedInstance& p : src->placed) {
            if (p.objectIndex < 0 || IsCarried(p.id)) continue;
            auto* inst = new CInstance(static_cast<float>(p.x), static_cast<float>(p.y), p.id, p.objectIndex, true);
            inst->creationCode = Code_GetByIndex(p.creationCode);
            inst->preCreationCode = Code_GetByIndex(p.preCreationCode);
            inst->SetImageXScale(p.xScale);
            inst->SetImageYScale(p.yScale);
            inst->imageSpeed = p.imageSpeed;
            inst->imageIndex = static_cast<float>(p.imageIndex);
            inst->imageBlend = p.colour & 0xFFFFFF;
            inst->UpdatePlainDrawFlag();
            inst->imageAlpha = static_cast<float>(p.colour >> 24) / 255.0f;
            inst->UpdatePlainDrawFlag();
            inst->SetImageAngle(p.angle);
            // Its body takes the placed scale and angle; what making it
            // reports names the instance's object.
            g_EventObject = p.objectIndex;
            Physics_CreateInstanceBody(inst, this);
            AddInstanceToLayer(GetLayer(GetInstanceLayerId(p.id)), inst, 0);
            ObjectContainer_Add(inst);
            inst->roomListOrder = ++g_RoomListOrder;
            inst->roomPrevious = activeTail;
            inst->roomNext = nullptr;
            if (activeTail != nullptr) {
                activeTail->roomNext = inst;
            } else {
                activeHead = inst;
            }
            activeTail = inst;
            ++activeCount;
            InstanceMap_Insert(inst);
            // Its box and tree entry, for the room about to run (the room
            // start copies it while no room runs) or the running one; the
            // instances of a template made while another room runs stay out
            // of the trees that room's queries search.
            if (CurrentRoom == nullptr || CurrentRoom == this) inst->RefreshCollisionState();
            if (g_RoomFirstEntered) AddToCreationOrder(p.id, n);
        }
        // The room start that follows runs the events with their own objects.
        g_EventObject = eventObject;
    }
    g_RoomFirstEntered = true;
}
