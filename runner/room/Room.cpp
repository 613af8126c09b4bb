#include "runner/room/Room.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Object.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"

CRoom* CurrentRoom = nullptr;
int32_t Room_Current = -1;
int32_t RoomChangeCode = kRoomChangeNone;

namespace {

std::vector<CRoom*> g_rooms;       // by index; null where the package has no room
std::vector<int32_t> g_roomOrder;  // room indices in play order

// The list an instance sits in, by its flag 0x80000.
void ListOf(CRoom* room, CInstance* inst, CInstance*** head, CInstance*** tail, int32_t** count) {
    if ((inst->instanceFlags & kInstInDeactivatedList) != 0) {
        *head = &room->deactivatedHead;
        *tail = &room->deactivatedTail;
        *count = &room->deactivatedCount;
    } else {
        *head = &room->activeHead;
        *tail = &room->activeTail;
        *count = &room->activeCount;
    }
}

void LinkAtEnd(CInstance** head, CInstance** tail, int32_t* count, CInstance* inst) {
    inst->roomNext = nullptr;
    inst->roomPrevious = *tail;
    if (*tail != nullptr) {
        (*tail)->roomNext = inst;
    } else {
        *head = inst;
    }
    *tail = inst;
    ++*count;
}

void UnlinkFrom(CInstance** head, CInstance** tail, int32_t* count, CInstance* inst) {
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
}

// Takes an instance out of the room and the id map and lets it go: the
// collector frees a registered instance once no value refers to it any more;
// one made while the collector was off is deleted here.
void Release(CInstance* inst) {
    InstanceMap_Remove(inst);
    inst->Unlink();
    ObjectContainer_Remove(inst);
    if (inst->slotIndex < 0) delete inst;
}

int32_t OrderPosition(int32_t room) {
    for (size_t i = 0; i < g_roomOrder.size(); ++i) {
        if (g_roomOrder[i] == room) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

CRoom::CRoom(int32_t index_) : index(index_) {}

CRoom::~CRoom() {
    ClearInstances();
    Memory_Free(caption, 0);
    for (CLayer* layer : layers) {
        Memory_Free(layer->name, 0);
        delete layer;
    }
}

CLayer* CRoom::AddLayer(int32_t id, int32_t depth, const char* name) {
    if (GetLayer(id) != nullptr) return nullptr;
    auto* layer = new CLayer{id, depth, nullptr};
    if (name != nullptr) {
        const size_t n = strlen(name) + 1;
        layer->name = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, false));
        memcpy(layer->name, name, n);
    }
    auto at = std::upper_bound(layers.begin(), layers.end(), depth,
                               [](int32_t d, const CLayer* l) { return d < l->depth; });
    layers.insert(at, layer);
    return layer;
}

CLayer* CRoom::GetLayer(int32_t id) const {
    for (CLayer* layer : layers) {
        if (layer->id == id) return layer;
    }
    return nullptr;
}

CLayer* CRoom::FindLayerByName(const char* text) const {
    if (text == nullptr) return nullptr;
    for (CLayer* layer : layers) {
        if (layer->name != nullptr && strcasecmp(layer->name, text) == 0) return layer;
    }
    return nullptr;
}

CInstance* CRoom::CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t object) {
    CInstance* inst = CreateInstanceAtDepth(x, y, static_cast<float>(layer->depth), object);
    inst->layerId = layer->id;
    inst->instanceFlags |= kInstOnLayer;
    return inst;
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, float depth, int32_t object) {
    auto* inst = new CInstance(x, y, ++Instance_LastId, object, true);
    inst->depth = depth;
    ObjectContainer_Add(inst);
    AddInstance(inst);
    // An object whose ancestor keeps its instances in the spatial trees does too.
    CObject* record = inst->objectRecord;
    if (record != nullptr && (record->flags & kObjectSpatial) == 0) {
        for (CObject* a = record->parent; a != nullptr; a = a->parent) {
            if ((a->flags & kObjectSpatial) != 0) {
                record->flags |= kObjectSpatial;
                break;
            }
        }
    }
    return inst;
}

void CRoom::AddInstance(CInstance* inst) {
    LinkAtEnd(&activeHead, &activeTail, &activeCount, inst);
    InstanceMap_Insert(inst);
}

void CRoom::RemoveMarkedInstances() {
    for (CInstance** head : {&activeHead, &deactivatedHead}) {
        CInstance* inst = *head;
        while (inst != nullptr) {
            CInstance* next = inst->roomNext;
            if ((inst->instanceFlags & kInstDestroyed) != 0) {
                CInstance** h;
                CInstance** t;
                int32_t* c;
                ListOf(this, inst, &h, &t, &c);
                UnlinkFrom(h, t, c, inst);
                Release(inst);
            }
            inst = next;
        }
    }
}

void CRoom::SyncLists() {
    // Walk a snapshot of each list: moving an instance relinks it.
    std::vector<CInstance*> moving;
    for (CInstance* inst = activeHead; inst != nullptr; inst = inst->roomNext) {
        if ((inst->instanceFlags & kInstDeactivated) != 0) moving.push_back(inst);
    }
    for (CInstance* inst = deactivatedHead; inst != nullptr; inst = inst->roomNext) {
        if ((inst->instanceFlags & kInstDeactivated) == 0) moving.push_back(inst);
    }
    for (CInstance* inst : moving) {
        if ((inst->instanceFlags & kInstInDeactivatedList) == 0) {
            UnlinkFrom(&activeHead, &activeTail, &activeCount, inst);
            LinkAtEnd(&deactivatedHead, &deactivatedTail, &deactivatedCount, inst);
            inst->instanceFlags |= kInstInDeactivatedList;
            if (inst->objectRecord != nullptr) inst->objectRecord->RemoveInstance(inst);
        } else {
            UnlinkFrom(&deactivatedHead, &deactivatedTail, &deactivatedCount, inst);
            LinkAtEnd(&activeHead, &activeTail, &activeCount, inst);
            inst->instanceFlags &= ~kInstInDeactivatedList;
            if (inst->objectRecord != nullptr) inst->objectRecord->AddInstance(inst);
        }
    }
    g_PendingActivations.clear();
}

void CRoom::ClearInstances() {
    for (CInstance** head : {&activeHead, &deactivatedHead}) {
        while (*head != nullptr) {
            CInstance* inst = *head;
            CInstance** h;
            CInstance** t;
            int32_t* c;
            ListOf(this, inst, &h, &t, &c);
            UnlinkFrom(h, t, c, inst);
            Release(inst);
        }
    }
}

// ---- the room table ----

CRoom* Room_Define(int32_t index) {
    if (index < 0) return nullptr;
    if (static_cast<size_t>(index) >= g_rooms.size()) g_rooms.resize(size_t(index) + 1, nullptr);
    if (g_rooms[size_t(index)] == nullptr) g_rooms[size_t(index)] = new CRoom(index);
    return g_rooms[size_t(index)];
}

CRoom* Room_Get(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_rooms.size()) return nullptr;
    return g_rooms[size_t(index)];
}

bool Room_Exists(int32_t index) { return Room_Get(index) != nullptr; }

int32_t Room_GetCount() { return static_cast<int32_t>(g_rooms.size()); }

void Room_SetOrder(const int32_t* order, int32_t count) { g_roomOrder.assign(order, order + count); }

int32_t Room_GetFirst() {
    if (!g_roomOrder.empty()) return g_roomOrder.front();
    for (CRoom* r : g_rooms) {
        if (r != nullptr) return r->index;
    }
    return -1;
}

int32_t Room_GetLast() {
    if (!g_roomOrder.empty()) return g_roomOrder.back();
    for (auto it = g_rooms.rbegin(); it != g_rooms.rend(); ++it) {
        if (*it != nullptr) return (*it)->index;
    }
    return -1;
}

int32_t Room_GetNext(int32_t room) {
    if (!g_roomOrder.empty()) {
        const int32_t at = OrderPosition(room);
        if (at < 0 || at + 1 >= static_cast<int32_t>(g_roomOrder.size())) return -1;
        return g_roomOrder[size_t(at) + 1];
    }
    if (!Room_Exists(room)) return -1;
    for (int32_t i = room + 1; i < Room_GetCount(); ++i) {
        if (Room_Exists(i)) return i;
    }
    return -1;
}

int32_t Room_GetPrevious(int32_t room) {
    if (!g_roomOrder.empty()) {
        const int32_t at = OrderPosition(room);
        if (at <= 0) return -1;
        return g_roomOrder[size_t(at) - 1];
    }
    if (!Room_Exists(room)) return -1;
    for (int32_t i = room - 1; i >= 0; --i) {
        if (Room_Exists(i)) return i;
    }
    return -1;
}

bool Room_SetCurrent(int32_t index) {
    CRoom* room = Room_Get(index);
    if (room == nullptr) return false;
    CurrentRoom = room;
    Room_Current = index;
    return true;
}

void Room_FreeTable() {
    CurrentRoom = nullptr;
    Room_Current = -1;
    for (CRoom* r : g_rooms) delete r;
    g_rooms.clear();
    g_roomOrder.clear();
    RoomChangeCode = kRoomChangeNone;
}
