// The room life cycle's side of the room model (RoomLife_Internal.h), over
// the room records of runner/room.
#include <string.h>

#include "runner/base/MemoryManager.h"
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
    auto* room = new CRoom(index);
    room->width = source->width;
    room->height = source->height;
    room->persistent = source->persistent;
    room->caption = CopyText(source->caption);
    for (const CLayer* layer : source->layers) room->AddLayer(layer->id, layer->depth, layer->name);
    return room;
}

void RoomModel_RunCreationCode(CRoom*) {}

void RoomModel_DeleteRunningRoom(CRoom* room) {
    if (room == nullptr) return;
    for (CInstance* head : {room->activeHead, room->deactivatedHead}) {
        CInstance* inst = head;
        while (inst != nullptr) {
            CInstance* next = inst->roomNext;
            if ((inst->instanceFlags & kInstDestroyed) == 0) {
                inst->PerformEvent(inst, inst->objectIndex, EVENT_CLEANUP, 0, true);
            }
            inst = next;
        }
    }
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
    for (const CLayer* layer : room->layers) id = layer->id >= id ? layer->id + 1 : id;
    return room->AddLayer(id, static_cast<int32_t>(depth), name);
}

const char* RoomModel_CarriedLayerName(CRoom* room, CInstance* inst) {
    if ((inst->instanceFlags & kInstOnLayer) == 0) return nullptr;
    CLayer* layer = room->GetLayer(inst->layerId);
    return layer != nullptr ? layer->name : nullptr;
}

void RoomModel_PlaceOnLayer(CRoom*, CInstance* inst, CLayer* layer) {
    if (layer == nullptr) {
        inst->layerId = -1;
        inst->instanceFlags &= ~kInstOnLayer;
        return;
    }
    inst->layerId = layer->id;
    inst->instanceFlags |= kInstOnLayer;
}

void RoomModel_UpdateInstanceDepth(CRoom*, CInstance*) {}
