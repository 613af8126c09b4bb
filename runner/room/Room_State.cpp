#include "runner/room/Room_State.h"

#include <string.h>

#include <initializer_list>

#include <string>
#include <unordered_set>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"

namespace {


void PutS32(ValueBuffer* b, int32_t v) { SaveField_Put(b, kBufferS32, v); }
void PutU32(ValueBuffer* b, uint32_t v) { SaveField_Put(b, kBufferU32, v); }
void PutF32(ValueBuffer* b, float v) { SaveField_Put(b, kBufferF32, v); }
void PutBool(ValueBuffer* b, bool v) { PutS32(b, v ? 1 : 0); }

using Reader = SaveFieldReader;

// Element names are held unowned (most lie in the data package), so the names
// read from saved games are kept here, once each, for the rest of the run.
const char* KeptName(const char* name) {
    static std::unordered_set<std::string> names;
    if (name == nullptr || name[0] == '\0') return nullptr;
    return names.insert(name).first->c_str();
}

// A layer script or effect as a number: -1 for a method, an object or undefined.
// A script that is undefined or unset is saved as -1 too, not as its integer:
// that conversion raises a runtime error in the middle of the save and gives
// 0, which a load would turn into script 0 on a layer that had no script.
int32_t ScriptNumber(const RValue* v) {
    const int32_t kind = Value_Kind(v);
    if (kind == VALUE_OBJECT || kind == VALUE_UNDEFINED || kind == VALUE_UNSET) return -1;
    RValue copy = *v;
    return Value_ToInt32(&copy);
}

int32_t CountOfKind(const CLayer* layer, int32_t kind) {
    int32_t n = 0;
    for (const CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) n += e->kind == kind ? 1 : 0;
    return n;
}

// Instances that are gone or about to go are not saved: their destroy events
// have run or are running, and saving them would bring destroyed instances
// back to life when the game is loaded.
bool IsSaved(const CInstance* inst) { return (inst->instanceFlags & (kInstDestroyed | kInstDestroyPending)) == 0; }

int32_t CountSaved(const CInstance* head) {
    int32_t n = 0;
    for (const CInstance* inst = head; inst != nullptr; inst = inst->roomNext) n += IsSaved(inst) ? 1 : 0;
    return n;
}

void LinkAtEnd(CInstance** head, CInstance** tail, int32_t* count, CInstance* inst) {
    inst->roomListOrder = ++g_RoomListOrder;
    inst->roomPrevious = *tail;
    inst->roomNext = nullptr;
    if (*tail != nullptr) {
        (*tail)->roomNext = inst;
    } else {
        *head = inst;
    }
    *tail = inst;
    ++*count;
}

void LinkDeactivated(CRoom* room, CInstance* inst) {
    inst->instanceFlags |= kInstInDeactivatedList;
    g_PendingActivations.NoteChange();
    LinkAtEnd(&room->deactivatedHead, &room->deactivatedTail, &room->deactivatedCount, inst);
}

// Reads count instance records into the room's lists. The records of the
// active section (later given) go to the active list, a deactivated one too:
// it was deactivated in the step that saved, before the activation pass
// moved it, and the pass moves it now to the end of the deactivated list
// (Room_EnterLoadedState queues it). The pass does not reach a stored room,
// so there such an instance is left in later, for the deactivated list once
// the room's deactivated section is read. A record of the deactivated section
// goes to the list its deactivated flag names.
// In the current room each goes on its layer; a stored room holds no
// element linked to an instance while it is not running.
bool ReadInstances(CRoom* room, Reader* r, int32_t count, bool current, std::vector<CInstance*>* later) {
    for (int32_t i = 0; i < count; ++i) {
        // Made on the internal object (no sprite, mask or flags of a game
        // object) until its record names its own.
        auto* inst = new CInstance(0, 0, 0, Object_InternalIndex(), false);
        ObjectContainer_Add(inst);
        const bool ok = CInstance::LoadFromBuffer(inst, r->b, false);
        // The fresh instance is in no spatial tree, whatever the record says.
        inst->instanceFlags &= ~(kInstInTree | kInstInDeactivatedList);
        // The collision lists hold the current room's instances only: an
        // instance of a stored room that its object queued there would be
        // boxed into the running room's trees and met by its collision pass.
        if (!current) inst->RemoveFromCollisionTree();
        const bool activeSection = later != nullptr;
        if ((inst->instanceFlags & kInstDeactivated) == 0 || (activeSection && current)) {
            LinkAtEnd(&room->activeHead, &room->activeTail, &room->activeCount, inst);
        } else if (activeSection) {
            later->push_back(inst);
        } else {
            LinkDeactivated(room, inst);
        }
        if (!ok) {
            r->ok = false;
            return false;
        }
        if (current) room->AddInstanceToLayerByDepth(inst);
    }
    return true;
}

void WriteInstances(CInstance* head, ValueBuffer* b) {
    PutS32(b, CountSaved(head));
    for (CInstance* inst = head; inst != nullptr; inst = inst->roomNext) {
        if (IsSaved(inst)) inst->SaveToBuffer(b);
    }
}

}  // namespace

// ---- views ----

void RoomView_WriteState(const CRoomView* v, ValueBuffer* b) {
    PutBool(b, v->visible);
    for (float f : {v->xview, v->yview, v->wview, v->hview}) PutS32(b, static_cast<int32_t>(f));
    for (int32_t i : {v->xport, v->yport, v->wport, v->hport}) PutS32(b, i);
    PutF32(b, v->angle);
    for (int32_t i : {v->hborder, v->vborder, v->hspeed, v->vspeed, v->object, v->surfaceId, v->cameraId}) PutS32(b, i);
}

bool RoomView_ReadState(CRoomView* v, ValueBuffer* b) {
    Reader r{b};
    v->visible = r.Bool();
    for (float* f : {&v->xview, &v->yview, &v->wview, &v->hview}) *f = static_cast<float>(r.S32());
    for (int32_t* i : {&v->xport, &v->yport, &v->wport, &v->hport}) *i = r.S32();
    v->angle = r.F32();
    for (int32_t* i : {&v->hborder, &v->vborder, &v->hspeed, &v->vspeed, &v->object, &v->surfaceId, &v->cameraId}) {
        *i = r.S32();
    }
    return r.ok;
}

// ---- layers ----

void Layer_WriteState(const CLayer* layer, ValueBuffer* b) {
    PutS32(b, layer->id);
    b->WriteString(layer->name != nullptr ? layer->name : "");
    PutS32(b, layer->depth);
    for (float f : {layer->xOffset, layer->yOffset, layer->hSpeed, layer->vSpeed}) PutF32(b, f);
    PutBool(b, layer->visible != 0);
    PutBool(b, layer->autoCreated != 0);
    PutS32(b, ScriptNumber(&layer->beginScript));
    PutS32(b, ScriptNumber(&layer->endScript));
    PutS32(b, ScriptNumber(&layer->effect));
    PutS32(b, layer->shader);

    PutS32(b, CountOfKind(layer, LAYER_ELEMENT_BACKGROUND));
    for (const CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_BACKGROUND) continue;
        static const CBackgroundSettings kNone;
        const CBackgroundSettings& s = e->background.settings != nullptr ? *e->background.settings : kNone;
        PutBool(b, s.visible != 0);
        PutBool(b, s.foreground != 0);
        PutS32(b, s.sprite);
        PutBool(b, s.tileHorizontal != 0);
        PutBool(b, s.tileVertical != 0);
        PutF32(b, s.xScale);
        PutF32(b, s.yScale);
        PutBool(b, s.stretch != 0);
        PutS32(b, s.blendColour);
        PutF32(b, s.alpha);
        PutF32(b, s.imageIndex);
        PutF32(b, s.imageSpeed);
        PutS32(b, s.imageSpeedType);
    }

    PutS32(b, CountOfKind(layer, LAYER_ELEMENT_TILEMAP));
    for (const CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_TILEMAP) continue;
        const auto& t = e->tilemap;
        PutS32(b, t.tileset);
        b->WriteString(e->name != nullptr ? e->name : "");
        PutF32(b, t.x);
        PutF32(b, t.y);
        PutS32(b, t.width);
        PutS32(b, t.height);
        PutF32(b, t.animationFrame);
        const int64_t cells = int64_t(t.width > 0 ? t.width : 0) * (t.height > 0 ? t.height : 0);
        for (int64_t i = 0; i < cells; ++i) PutU32(b, t.cells != nullptr ? t.cells[i] : 0);
        PutU32(b, static_cast<uint32_t>(t.mask));
    }

    PutS32(b, CountOfKind(layer, LAYER_ELEMENT_SPRITE));
    for (const CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_SPRITE) continue;
        const auto& s = e->sprite;
        PutS32(b, s.sprite);
        PutF32(b, s.imageSpeed);
        PutS32(b, s.speedType);
        PutF32(b, s.xScale);
        PutF32(b, s.yScale);
        PutF32(b, s.angle);
        PutU32(b, static_cast<uint32_t>(s.blendColour));
        PutF32(b, s.alpha);
        PutF32(b, s.x);
        PutF32(b, s.y);
    }

    PutS32(b, CountOfKind(layer, LAYER_ELEMENT_TILE));
    for (const CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_TILE) continue;
        const auto& t = e->tile;
        PutBool(b, t.visible != 0);
        PutS32(b, t.sprite);
        PutF32(b, t.x);
        PutF32(b, t.y);
        PutS32(b, t.width);
        PutS32(b, t.height);
        PutF32(b, t.xScale);
        PutF32(b, t.yScale);
        PutF32(b, t.angle);
        PutU32(b, static_cast<uint32_t>(t.blendColour));
        PutF32(b, t.alpha);
        PutS32(b, t.left);
        PutS32(b, t.top);
    }
}

namespace {

// Links a read element into the room with a new element id.
void AddReadElement(CRoom* room, CLayer* layer, CLayerElement* e) {
    e->id = Layer_NextElementId();
    room->LinkLayerElement(layer, e, false);
}

bool ReadBackgrounds(CRoom* room, CLayer* layer, Reader* r) {
    const int32_t count = r->S32();
    if (!r->ok || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        auto* s = new CBackgroundSettings();
        s->visible = r->Bool() ? 1 : 0;
        s->foreground = r->Bool() ? 1 : 0;
        s->sprite = r->S32();
        s->tileHorizontal = r->Bool() ? 1 : 0;
        s->tileVertical = r->Bool() ? 1 : 0;
        s->xScale = r->F32();
        s->yScale = r->F32();
        s->stretch = r->Bool() ? 1 : 0;
        s->blendColour = r->S32();
        s->alpha = r->F32();
        s->imageIndex = r->F32();
        s->imageSpeed = r->F32();
        s->imageSpeedType = r->S32();
        if (!r->ok) {
            delete s;
            return false;
        }
        CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_BACKGROUND);
        e->background.settings = s;
        AddReadElement(room, layer, e);
    }
    return true;
}

bool ReadTilemaps(CRoom* room, CLayer* layer, Reader* r) {
    const int32_t count = r->S32();
    if (!r->ok || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t tileset = r->S32();
        char* name = r->Text();
        const float x = r->F32();
        const float y = r->F32();
        const int32_t width = r->S32();
        const int32_t height = r->S32();
        const float frame = r->F32();
        const int64_t cells = int64_t(width) * height;
        // The cells must be there before any is allocated: a damaged size
        // must not make a huge block. A resize makes both sides at least 1,
        // so a tilemap without cells on one side only is damaged too (it
        // would be given a whole row or column of them).
        const int64_t left = int64_t(r->b->Size()) - int64_t(r->b->Tell());
        if (!r->ok || width < 0 || height < 0 || (width == 0) != (height == 0) || cells > left / 4) {
            Memory_Free(name, 0);
            r->ok = false;
            return false;
        }
        CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_TILEMAP);
        e->tilemap.tileset = tileset;
        e->tilemap.x = x;
        e->tilemap.y = y;
        e->tilemap.animationFrame = frame;
        e->name = KeptName(name);
        Memory_Free(name, 0);
        Layer_ResizeTilemap(e, width, height);
        for (int64_t c = 0; c < cells; ++c) {
            const uint32_t cell = r->U32();
            if (e->tilemap.cells != nullptr) e->tilemap.cells[c] = cell;
        }
        e->tilemap.mask = static_cast<int32_t>(r->U32());
        AddReadElement(room, layer, e);
        if (!r->ok) return false;
    }
    return true;
}

bool ReadSprites(CRoom* room, CLayer* layer, Reader* r) {
    const int32_t count = r->S32();
    if (!r->ok || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SPRITE);
        auto& s = e->sprite;
        s.sprite = r->S32();
        s.imageSpeed = r->F32();
        s.speedType = r->S32();
        s.xScale = r->F32();
        s.yScale = r->F32();
        s.angle = r->F32();
        s.blendColour = static_cast<int32_t>(r->U32());
        s.alpha = r->F32();
        s.x = r->F32();
        s.y = r->F32();
        // The frame shown and the head position start again.
        s.imageIndex = 0;
        s.headPosition = 0;
        if (!r->ok) {
            Layer_ReleaseElement(e);
            return false;
        }
        AddReadElement(room, layer, e);
    }
    return true;
}

bool ReadTiles(CRoom* room, CLayer* layer, Reader* r) {
    const int32_t count = r->S32();
    if (!r->ok || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_TILE);
        auto& t = e->tile;
        t.visible = r->Bool() ? 1 : 0;
        t.sprite = r->S32();
        t.x = r->F32();
        t.y = r->F32();
        t.width = r->S32();
        t.height = r->S32();
        t.xScale = r->F32();
        t.yScale = r->F32();
        t.angle = r->F32();
        t.blendColour = static_cast<int32_t>(r->U32());
        t.alpha = r->F32();
        t.left = r->S32();
        t.top = r->S32();
        if (!r->ok) {
            Layer_ReleaseElement(e);
            return false;
        }
        AddReadElement(room, layer, e);
    }
    return true;
}

}  // namespace

bool Layer_ReadState(CRoom* room, ValueBuffer* b) {
    Reader r{b};
    const int32_t id = r.S32();
    char* name = r.Text();
    const int32_t depth = r.S32();
    float offsets[4];
    for (float& f : offsets) f = r.F32();
    const bool visible = r.Bool();
    const bool autoCreated = r.Bool();
    const int32_t begin = r.S32();
    const int32_t end = r.S32();
    const int32_t effect = r.S32();
    const int32_t shader = r.S32();
    if (!r.ok) {
        Memory_Free(name, 0);
        return false;
    }
    CLayer* layer = Layer_New();
    layer->id = id;
    Layer_NoteId(id);
    layer->name = name;
    layer->depth = depth;
    layer->xOffset = offsets[0];
    layer->yOffset = offsets[1];
    layer->hSpeed = offsets[2];
    layer->vSpeed = offsets[3];
    layer->visible = visible ? 1 : 0;
    layer->autoCreated = autoCreated ? 1 : 0;
    RValue v;
    Value_InitReal(&v, begin);
    Layer_SetBeginScript(layer, &v);
    Value_InitReal(&v, end);
    Layer_SetEndScript(layer, &v);
    // The effect comes back as the number it was saved as: -1 for none.
    Value_InitFromInt(&v, effect);
    Layer_SetEffect(layer, &v);
    layer->shader = shader;
    room->InsertLayer(layer);
    return ReadBackgrounds(room, layer, &r) && ReadTilemaps(room, layer, &r) && ReadSprites(room, layer, &r) &&
           ReadTiles(room, layer, &r);
}

// ---- rooms ----

void Room_WriteState(CRoom* room, ValueBuffer* b) {
    // Whether the room's settings made its world or game code did.
    if (room->physicsWorld != nullptr) Error_ReportRuntime("ERROR: game_save unavailable for rooms using physics");
    b->WriteString(room->caption);
    PutS32(b, room->width);
    PutS32(b, room->height);
    PutS32(b, room->speed);
    PutBool(b, room->persistent);
    b->WriteString(room->creationCodeText);
    PutBool(b, room->viewsEnabled);
    for (const CRoomView* v : room->views) RoomView_WriteState(v, b);
    PutS32(b, room->layerCount);
    for (const CLayer* l = room->layersHead; l != nullptr; l = l->next) Layer_WriteState(l, b);
    WriteInstances(room->activeHead, b);
    WriteInstances(room->deactivatedHead, b);
}

bool Room_ReadState(CRoom* room, ValueBuffer* b, bool current) {
    Reader r{b};
    char* caption = r.Text();
    room->width = r.S32();
    room->height = r.S32();
    room->speed = r.S32();
    room->persistent = r.Bool();
    char* code = r.Text();
    room->viewsEnabled = r.Bool();
    Memory_Free(room->caption, 0);
    room->caption = caption != nullptr && caption[0] != '\0' ? caption : nullptr;
    if (room->caption == nullptr) Memory_Free(caption, 0);
    Memory_Free(room->creationCodeText, 0);
    room->creationCodeText = code;
    if (!r.ok) return false;
    for (CRoomView* v : room->views) {
        if (!RoomView_ReadState(v, b)) return false;
    }
    const int32_t layers = r.S32();
    if (!r.ok || layers < 0) return false;
    for (int32_t i = 0; i < layers; ++i) {
        if (!Layer_ReadState(room, b)) return false;
    }
    std::vector<CInstance*> later;
    const int32_t active = r.S32();
    bool ok = r.ok && active >= 0 && ReadInstances(room, &r, active, current, &later);
    if (ok) {
        const int32_t deactivated = r.S32();
        ok = r.ok && deactivated >= 0 && ReadInstances(room, &r, deactivated, current, nullptr);
    }
    // On the room's lists whatever came of the read: a room read in vain
    // lets its instances go from there.
    for (CInstance* inst : later) LinkDeactivated(room, inst);
    return ok;
}

void Room_EnterLoadedState(CRoom* room) {
    for (CInstance* inst = room->activeHead; inst != nullptr; inst = inst->roomNext) {
        if (Instance_FindById(inst->id) == nullptr) InstanceMap_Insert(inst);
        if (inst->objectRecord != nullptr) inst->objectRecord->AddInstance(inst);
        inst->RefreshCollisionState();
        // Deactivated in the step that saved: queued for the activation
        // pass, which moves it to the end of the deactivated list.
        if ((inst->instanceFlags & kInstDeactivated) != 0) inst->Deactivate();
    }
    for (CInstance* inst = room->deactivatedHead; inst != nullptr; inst = inst->roomNext) {
        if (Instance_FindById(inst->id) == nullptr) InstanceMap_Insert(inst);
    }
    for (CLayer* l = room->layersHead; l != nullptr; l = l->next) {
        for (CLayerElement* e = l->elementsHead; e != nullptr; e = e->next) {
            if (e->kind != LAYER_ELEMENT_INSTANCE) room->SetupLayerElement(l, e);
        }
    }
}

void Room_DiscardLoaded(CRoom* room) {
    if (room == nullptr) return;
    room->ClearInstances();
    delete room;
}
