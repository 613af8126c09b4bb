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
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife_Internal.h"

namespace {

char* CopyText(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, false));
    memcpy(copy, text, n);
    return copy;
}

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
    return layer != nullptr ? layer->name : nullptr;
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
