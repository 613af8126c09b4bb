// The room life cycle's side of the room model (RoomLife_Internal.h), over
// the room records of runner/room.
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Room_Layers.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife_Internal.h"

namespace {

// The event the room's creation code runs as: no object, the type that
// error reports head "Room Creation Code" with the room's name.
constexpr int32_t kRoomCodeEventObject = -1;
constexpr int32_t kRoomCodeEventType = -2;
constexpr int32_t kRoomCodeEventSubtype = -1;

// Puts the current event back however the code it was set for ends.
struct CurrentEventHold {
    int32_t object = g_EventObject, type = g_EventType, subtype = g_EventSubtype;
    ~CurrentEventHold() {
        g_EventObject = object;
        g_EventType = type;
        g_EventSubtype = subtype;
    }
};

// The active or deactivated list the instance sits in, by its flag 0x80000.
void ListOf(CRoom* room, CInstance* inst, CInstance*** head, CInstance*** tail, int32_t** count) {
    const bool deactivated = (inst->instanceFlags & kInstInDeactivatedList) != 0;
    *head = deactivated ? &room->deactivatedHead : &room->activeHead;
    *tail = deactivated ? &room->deactivatedTail : &room->activeTail;
    *count = deactivated ? &room->deactivatedCount : &room->activeCount;
}

bool InList(CInstance* head, CInstance* inst) {
    for (CInstance* i = head; i != nullptr; i = i->roomNext) {
        if (i == inst) return true;
    }
    return false;
}

}  // namespace

CRoom* RoomModel_MakeRunningCopy(int32_t index, std::vector<int32_t>* creationOrder) {
    creationOrder->clear();
    CRoom* source = Room_Get(index);
    if (source == nullptr) return nullptr;
    // The copy brings the room's layers, elements and placed instances (made,
    // no events run) and the order their creation events run in.
    auto* room = new CRoom(index);
    room->CopyFrom(source, false, true);
    room->SetupLayerElements();
    creationOrder->swap(room->creationOrder);
    return room;
}

void RoomModel_RunCreationCode(CRoom* room) {
    if (room->creationCode == nullptr) return;
    // The room's creation code runs on a fresh plain struct, as self and other.
    TempValue self;
    Value_MakeStruct(&self.v);
    ZBObjectBase* object = self.v.obj;
    RootHold hold(object);
    TempValue result;
    CurrentEventHold eventHold;
    g_EventObject = kRoomCodeEventObject;
    g_EventType = kRoomCodeEventType;
    g_EventSubtype = kRoomCodeEventSubtype;
    CCode_RunWithArgs(object, object, room->creationCode, &result.v, 0);
}

void RoomModel_DeleteRunningRoom(CRoom* room) {
    // The room's own destructor gives its remaining instances their clean-up event.
    delete room;
}

void RoomModel_Attach(CRoom* room, CInstance* inst) {
    inst->instanceFlags &= ~kInstInDeactivatedList;
    room->AddInstance(inst);
}

void RoomModel_Detach(CRoom* room, CInstance* inst) {
    CInstance** head;
    CInstance** tail;
    int32_t* count;
    ListOf(room, inst, &head, &tail, &count);
    if (!InList(*head, inst)) return;
    if (inst->roomPrevious != nullptr) {
        inst->roomPrevious->roomNext = inst->roomNext;
    } else {
        *head = inst->roomNext;
    }
    if (inst->roomNext != nullptr) {
        inst->roomNext->roomPrevious = inst->roomPrevious;
    } else {
        *tail = inst->roomPrevious;
    }
    inst->roomNext = inst->roomPrevious = nullptr;
    --*count;
    InstanceMap_Remove(inst);
    Instance_RemoveFromPendingLists(inst);
    if (inst->objectRecord != nullptr) inst->objectRecord->RemoveInstance(inst);
}

CLayer* RoomModel_LayerForCarried(CRoom* room, const char* name, float depth) {
    if (name == nullptr) return nullptr;
    CLayer* layer = room->FindLayerByName(name);
    if (layer != nullptr) return layer;
    // Layer ids are never reused: a new one comes after every id the room has.
    int32_t id = 0;
    for (const CLayer* layer = room->layersHead; layer != nullptr; layer = layer->next) {
        id = layer->id >= id ? layer->id + 1 : id;
    }
    return room->AddLayer(id, Real_TruncateInt32(depth), name);
}

const char* RoomModel_CarriedLayerName(CRoom* room, CInstance* inst) {
    if ((inst->instanceFlags & kInstOnLayer) == 0) return nullptr;
    CLayer* layer = room->GetLayer(inst->layerId);
    // A layer made for a depth goes when it empties: the instance finds its
    // depth's layer again in the next room instead.
    return layer != nullptr && layer->autoCreated == 0 ? layer->name : nullptr;
}

void RoomModel_PlaceOnLayer(CRoom*, CInstance* inst, CLayer* layer) {
    // The instance holds no element of this room yet: attaching it adds one
    // on the layer it names, or on a layer of its depth.
    inst->instanceFlags &= ~kInstOnLayer;
    inst->layerId = layer != nullptr ? layer->id : -1;
}

void RoomModel_UpdateInstanceDepth(CRoom* room, CInstance* inst) {
    room->UpdateInstanceDepth(inst);
}
