#include "runner/room/Room.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/object/Collision.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/physics/Physics.h"

CRoom* CurrentRoom = nullptr;
int32_t Room_Current = -1;
int32_t RoomChangeCode = kRoomChangeNone;
std::vector<CInstance*> g_RoomTransitionInstances;
bool g_RoomFirstEntered = false;
int64_t g_RoomRollbackBaseFrame = 0;
int64_t g_RoomRollbackFrame = 0;

namespace {

// Above this many instances to purge at once, rebuilding the spatial trees
// once is cheaper than taking each instance out of them.
constexpr int32_t kPurgeRebuildThreshold = 250;
// The creation order grows by this many ids at a time.
constexpr int32_t kCreationOrderStep = 256;

std::vector<CRoom*> g_rooms;         // templates by index; null where none
std::vector<char*> g_roomNames;      // owned names by index; null where none
std::vector<int32_t> g_roomOrder;    // room indices in play order
std::vector<CRoom*> g_runningRooms;  // running copies by index
std::vector<CRoom*> g_replacedRooms; // templates room_assign replaced, freed at shutdown

char* CopyText(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, false));
    memcpy(copy, text, n);
    return copy;
}

struct InstanceList {
    CInstance** head;
    CInstance** tail;
    int32_t* count;
};

InstanceList ActiveList(CRoom* room) { return {&room->activeHead, &room->activeTail, &room->activeCount}; }
InstanceList DeactivatedList(CRoom* room) {
    return {&room->deactivatedHead, &room->deactivatedTail, &room->deactivatedCount};
}
// The list an instance sits in, by its deactivated flag.
InstanceList ListByFlag(CRoom* room, CInstance* inst) {
    return (inst->instanceFlags & kInstDeactivated) != 0 ? DeactivatedList(room) : ActiveList(room);
}

void LinkAtEnd(const InstanceList& list, CInstance* inst) {
    inst->roomListOrder = ++g_RoomListOrder;
    inst->roomNext = nullptr;
    inst->roomPrevious = *list.tail;
    if (*list.tail != nullptr) {
        (*list.tail)->roomNext = inst;
    } else {
        *list.head = inst;
    }
    *list.tail = inst;
    ++*list.count;
}

void UnlinkFrom(const InstanceList& list, CInstance* inst) {
    if (inst->roomPrevious != nullptr) {
        inst->roomPrevious->roomNext = inst->roomNext;
    } else {
        *list.head = inst->roomNext;
    }
    if (inst->roomNext != nullptr) {
        inst->roomNext->roomPrevious = inst->roomPrevious;
    } else {
        *list.tail = inst->roomPrevious;
    }
    inst->roomNext = inst->roomPrevious = nullptr;
    --*list.count;
}

bool InList(const InstanceList& list, const CInstance* inst) {
    for (CInstance* i = *list.head; i != nullptr; i = i->roomNext) {
        if (i == inst) return true;
    }
    return false;
}

// Leaves the object container; an instance made while the collector was off
// has no slot and nothing else frees it.
void LetGo(CInstance* inst) {
    Physics_FreeInstanceBody(inst);
    ObjectContainer_Remove(inst);
    if (inst->slotIndex < 0) delete inst;
}

// An object whose ancestor keeps its instances in the spatial trees does too.
// The move the instance's constructor marked came before its object had the
// mark and queued nothing: it is queued now, so that a tree being searched
// while the instance is made (a collision event creating it) still takes it
// at the next flush.
void MarkSpatialFromAncestors(CInstance* inst) {
    CObject* record = inst->objectRecord;
    if (record == nullptr || (record->flags & (kObjectInCollisionEvent | kObjectSpatial)) != 0) return;
    for (CObject* a = record->parent; a != nullptr; a = a->parent) {
        if ((a->flags & (kObjectInCollisionEvent | kObjectSpatial)) != 0) {
            record->SetSpatial();
            inst->MarkMoved();
            return;
        }
    }
}

void RemoveFromDepthChanges(CInstance* inst) {
    std::vector<CInstance*>& list = g_DepthChanges;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == inst) {
            list.erase(list.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
    }
}

}  // namespace

// ---- views ----

void CRoomView::Clear() {
    const int32_t surface = surfaceId;
    *this = CRoomView();
    surfaceId = surface;
}

// ---- construction ----

CRoom::CRoom() {
    for (CRoomView*& v : views) v = new CRoomView();
    layerMap.Create(8);
    elementMap.Create(8);
    instanceElementMap.Create(8);
    Clear();
}

void CRoom::Clear() {
    width = 640;
    height = 480;
    speed = 30;
    persistent = viewsEnabled = clearViewBackground = clearDisplayBuffer = false;
    // The caption and the creation code text are the room's own copies (the
    // room record's texts are copied when it is read): a clear that only
    // forgot them would lose them to the next build or copy over this room.
    Memory_Free(caption, 0);
    Memory_Free(creationCodeText, 0);
    caption = nullptr;
    creationCodeText = nullptr;
    creationCode = nullptr;
    hasRecord = ownsRecord = hasPlacedTable = false;
    placed.clear();
    physicsWorldEnabled = false;
    // The world goes first, with this room current: it takes the bodies of
    // the room's instances with it.
    if (physicsWorld != nullptr) {
        CRoom* previous = CurrentRoom;
        CurrentRoom = this;
        PhysicsWorld_Delete(physicsWorld);
        physicsWorld = nullptr;
        CurrentRoom = previous;
    }
    for (CRoomView* v : views) v->Clear();
    DestroyActiveInstances();
    DestroyDeactivatedInstances();
    creationOrder.clear();
    creationOrder.shrink_to_fit();
    // Also gives the layer, element and instance-element maps fresh storage
    // at their first capacity, the old storage released: an insertion needs
    // storage to land in.
    FreeLayers();
    elementCache = nullptr;
    sequenceElementIds.clear();
    // The trees hold what the current room holds now, and no query has
    // filled them lazily yet.
    Collision_RebuildTrees(true);
    Collision_ClearAllObjectsSpatial();
}

CRoom::~CRoom() {
    CRoom* previous = CurrentRoom;
    CurrentRoom = this;
    // Instances that still live here get their clean-up event.
    for (CInstance* inst = activeHead; inst != nullptr;) {
        CInstance* next = inst->roomNext;
        if ((inst->instanceFlags & (kInstDestroyed | kInstDeactivated | kInstPersistent | kInstTreeOther)) == 0) {
            inst->instanceFlags |= kInstDestroyRunning;
            Event_PerformOnInstance(inst, inst, EVENT_CLEANUP, 0);
        }
        inst = next;
    }
    for (CInstance* inst = deactivatedHead; inst != nullptr;) {
        CInstance* next = inst->roomNext;
        if ((inst->instanceFlags & (kInstDestroyed | kInstPersistent | kInstTreeOther)) == 0) {
            inst->instanceFlags |= kInstDestroyRunning;
            Event_PerformOnInstance(inst, inst, EVENT_CLEANUP, 0);
        }
        inst = next;
    }
    for (CInstance* carried : g_RoomTransitionInstances) {
        if (InList(ActiveList(this), carried) || InList(DeactivatedList(this), carried)) {
            DetachCarriedInstance(carried, true);
        }
    }
    Memory_Free(name, 0);
    name = nullptr;
    Clear();
    for (CRoomView* v : views) delete v;
    CurrentRoom = previous == this ? nullptr : previous;
}

// ---- instances ----

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, float depth, int32_t object) {
    auto* inst = new CInstance(x, y, ++Instance_LastId, object, true);
    inst->depth = static_cast<float>(Real_TruncateInt32(depth));
    Physics_CreateInstanceBody(inst, this);
    ObjectContainer_Add(inst);
    LinkAtEnd(ActiveList(this), inst);
    InstanceMap_Insert(inst);
    AddInstanceToLayerByDepth(inst);
    MarkSpatialFromAncestors(inst);
    inst->RefreshCollisionState();
    return inst;
}

CInstance* CRoom::CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t object) {
    if (layer == nullptr) return nullptr;
    auto* inst = new CInstance(x, y, ++Instance_LastId, object, true);
    inst->depth = static_cast<float>(layer->depth);
    Physics_CreateInstanceBody(inst, this);
    ObjectContainer_Add(inst);
    LinkAtEnd(ActiveList(this), inst);
    InstanceMap_Insert(inst);
    AddInstanceToLayer(layer, inst, 0);
    MarkSpatialFromAncestors(inst);
    inst->RefreshCollisionState();
    return inst;
}

void CRoom::AddInstance(CInstance* inst) {
    ObjectContainer_Add(inst);
    // The instance joins the active list, whatever list its flags (a copy's
    // taken from its source) name; a deactivated one moves at the next sync.
    inst->instanceFlags &= ~kInstInDeactivatedList;
    if ((inst->instanceFlags & kInstDeactivated) != 0) g_RoomListsNeedWalk = true;
    LinkAtEnd(ActiveList(this), inst);
    InstanceMap_Insert(inst);
    AddInstanceToLayerByDepth(inst);
    MarkSpatialFromAncestors(inst);
    // Its box and tree entry now: a copy is in no tree yet, whatever its
    // source was (CInstance::CopyFrom keeps the copy's own tree flag).
    inst->RefreshCollisionState();
}

void CRoom::DetachCarriedInstance(CInstance* inst, bool removeFromLayer) {
    if (inst == nullptr) return;
    // The carried instance keeps its object: it goes on living in the next room.
    CObject* record = inst->objectRecord;
    // The list it sits in: a deactivation not yet applied to the lists has
    // not moved it.
    const InstanceList list =
        (inst->instanceFlags & kInstInDeactivatedList) != 0 ? DeactivatedList(this) : ActiveList(this);
    if (removeFromLayer) RemoveInstanceFromLayer(inst);
    InstanceMap_Remove(inst);
    // Out of its object's lists, the spatial trees and the pending lists of
    // this room; the next room's start links it into its object again.
    inst->Unlink();
    if (InList(list, inst)) UnlinkFrom(list, inst);
    inst->objectRecord = record;
}

void CRoom::RemoveMarkedInstances(bool fromRollbackFrame) {
    const int64_t due = fromRollbackFrame ? g_RoomRollbackFrame + 1 : g_RoomRollbackBaseFrame;
    if (g_PendingDestroyCount > 0) {
        for (CInstance* inst = activeHead; inst != nullptr;) {
            CInstance* next = inst->roomNext;
            if ((inst->instanceFlags & kInstDestroyPending) != 0 && inst->rollbackDestroyFrame < due) {
                inst->instanceFlags &= ~kInstDestroyPending;
                if ((inst->instanceFlags & kInstPendingRunsDestroy) != 0) {
                    Instance_DestroyWithEvents(inst);
                } else {
                    Event_PerformOnInstance(inst, inst, EVENT_CLEANUP, 0);
                    inst->instanceFlags |= kInstDestroyed;
                    ++g_DestroyedCount;
                }
                --g_PendingDestroyCount;
            }
            inst = next;
        }
    }
    // Many removals at once drop the trees and rebuild them once afterwards,
    // rather than take each instance out of its tree.
    const bool rebuild = g_DestroyedCount > kPurgeRebuildThreshold;
    if (rebuild) Collision_DeleteTrees();
    // One walk of each list: every destroyed instance is taken out where it
    // stands, so the purge is linear in the number of instances.
    for (const InstanceList& list : {ActiveList(this), DeactivatedList(this)}) {
        if (g_DestroyedCount <= 0) break;
        for (CInstance* inst = *list.head; inst != nullptr && g_DestroyedCount > 0;) {
            CInstance* next = inst->roomNext;
            if ((inst->instanceFlags & kInstDestroyed) != 0) {
                RemoveFromDepthChanges(inst);
                RemoveInstanceFromLayer(inst);
                InstanceMap_Remove(inst);
                inst->Unlink();
                UnlinkFrom(ListByFlag(this, inst), inst);
                LetGo(inst);
                --g_DestroyedCount;
            }
            inst = next;
        }
    }
    if (rebuild) Collision_RebuildTrees(false);
    g_DestroyedCount = 0;
}

namespace {

// An instance is in a list when it has a predecessor there or heads it.
bool Linked(const InstanceList& list, const CInstance* inst) {
    return inst->roomPrevious != nullptr || *list.head == inst;
}

bool ByListOrder(const CInstance* a, const CInstance* b) { return a->roomListOrder < b->roomListOrder; }

// Sorts moves into list order and drops repeated entries (the pending list
// may hold an instance more than once).
void SortUnique(std::vector<CInstance*>* moves) {
    std::sort(moves->begin(), moves->end(), ByListOrder);
    moves->erase(std::unique(moves->begin(), moves->end()), moves->end());
}

std::vector<CInstance*> g_moves;  // scratch of ApplyActivation

// The moves of ApplyActivation: from the deactivated list to the end of the
// active list, and the other way.
void ActivateListed(CRoom* room, CInstance* inst) {
    UnlinkFrom(DeactivatedList(room), inst);
    LinkAtEnd(ActiveList(room), inst);
    inst->instanceFlags &= ~kInstInDeactivatedList;
    if (inst->objectRecord != nullptr) inst->objectRecord->AddInstance(inst);
    if (CurrentRoom != nullptr) CurrentRoom->RepositionInstanceElement(inst);
}

void DeactivateListed(CRoom* room, CInstance* inst) {
    UnlinkFrom(ActiveList(room), inst);
    LinkAtEnd(DeactivatedList(room), inst);
    if (inst->objectRecord != nullptr) inst->objectRecord->RemoveInstance(inst);
    inst->instanceFlags |= kInstInDeactivatedList;
    g_PendingActivations.NoteChange();
    if (CurrentRoom != nullptr) CurrentRoom->RepositionInstanceElement(inst);
}

}  // namespace

void CRoom::ApplyActivation() {
    // Every instance whose flag came to disagree with its list is on the
    // pending list, unless something changed flags behind it or the lists
    // are another room's: then the whole lists are walked. Either way the
    // instances move in the order of the walk: the deactivated list's first,
    // each to the end of the active list, then the active list's.
    if (g_RoomListsNeedWalk || this != CurrentRoom) {
        for (CInstance* inst = deactivatedHead; inst != nullptr;) {
            CInstance* next = inst->roomNext;
            if ((inst->instanceFlags & kInstDeactivated) == 0) ActivateListed(this, inst);
            inst = next;
        }
        // Instances just moved to the active list are active: the walk passes them by.
        for (CInstance* inst = activeHead; inst != nullptr;) {
            CInstance* next = inst->roomNext;
            if ((inst->instanceFlags & kInstDeactivated) != 0) DeactivateListed(this, inst);
            inst = next;
        }
        if (this == CurrentRoom) g_RoomListsNeedWalk = false;
        g_PendingActivations.clear();
        return;
    }
    std::vector<CInstance*>& moves = g_moves;
    moves.clear();
    for (CInstance* inst : g_PendingActivations) {
        const uint32_t flags = inst->instanceFlags;
        if ((flags & kInstInDeactivatedList) != 0 && (flags & kInstDeactivated) == 0 &&
            Linked(DeactivatedList(this), inst)) {
            moves.push_back(inst);
        }
    }
    SortUnique(&moves);
    for (CInstance* inst : moves) ActivateListed(this, inst);
    moves.clear();
    for (CInstance* inst : g_PendingActivations) {
        const uint32_t flags = inst->instanceFlags;
        if ((flags & kInstInDeactivatedList) == 0 && (flags & kInstDeactivated) != 0 &&
            Linked(ActiveList(this), inst)) {
            moves.push_back(inst);
        }
    }
    SortUnique(&moves);
    for (CInstance* inst : moves) DeactivateListed(this, inst);
    moves.clear();
    g_PendingActivations.clear();
}

void CRoom::DestroyActiveInstances() {
    while (activeHead != nullptr) {
        CInstance* inst = activeHead;
        RemoveInstanceFromLayer(inst);
        InstanceMap_Remove(inst);
        inst->Unlink();
        UnlinkFrom(ActiveList(this), inst);
        Instance_RemoveFromPendingLists(inst);
        LetGo(inst);
    }
}

void CRoom::DestroyDeactivatedInstances() {
    while (deactivatedHead != nullptr) {
        CInstance* inst = deactivatedHead;
        RemoveInstanceFromLayer(inst);
        InstanceMap_Remove(inst);
        inst->Unlink();
        UnlinkFrom(DeactivatedList(this), inst);
        LetGo(inst);
    }
}

void CRoom::RemoveManagedInstances() {
    for (CInstance* inst = activeHead; inst != nullptr;) {
        CInstance* next = inst->roomNext;
        if ((inst->instanceFlags & kInstManaged) != 0) {
            inst->instanceFlags &= ~kInstPersistent;
            RemoveInstanceFromLayer(inst);
            InstanceMap_Remove(inst);
            inst->Unlink();
            UnlinkFrom(ActiveList(this), inst);
            Instance_RemoveFromPendingLists(inst);
            LetGo(inst);
        }
        inst = next;
    }
}

void CRoom::CleanUpPersistentInstances() {
    for (CInstance* inst = activeHead; inst != nullptr;) {
        CInstance* next = inst->roomNext;
        if ((inst->instanceFlags & kInstPersistent) != 0) Event_PerformOnInstance(inst, inst, EVENT_CLEANUP, 0);
        inst = next;
    }
}

// ---- small lists ----

void CRoom::AddToCreationOrder(int32_t id, int32_t sizeHint) {
    if (creationOrder.capacity() == 0) {
        creationOrder.reserve(static_cast<size_t>(sizeHint > 0 ? sizeHint : kCreationOrderStep));
    } else if (creationOrder.size() == creationOrder.capacity()) {
        creationOrder.reserve(creationOrder.capacity() + kCreationOrderStep);
    }
    creationOrder.push_back(id);
}

namespace {
void RemoveFirstBySwap(std::vector<int32_t>* list, int32_t value) {
    for (size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i] == value) {
            (*list)[i] = list->back();
            list->pop_back();
            return;
        }
    }
}
}  // namespace

void CRoom::AddSequenceElementId(int32_t id) { sequenceElementIds.push_back(id); }
void CRoom::RemoveSequenceElementId(int32_t id) { RemoveFirstBySwap(&sequenceElementIds, id); }

void CRoom::AddEffectLayer(int32_t layerId) {
    for (int32_t id : effectLayerIds) {
        if (id == layerId) return;
    }
    effectLayerIds.push_back(layerId);
}
void CRoom::RemoveEffectLayer(int32_t layerId) { RemoveFirstBySwap(&effectLayerIds, layerId); }

void CRoom::ClearPlacedInstances() {
    placed.clear();
    hasPlacedTable = false;
}

int32_t CRoom::AddPlacedInstance(float x, float y, int32_t object) {
    RoomPlacedInstance record;
    record.x = static_cast<int32_t>(x);
    record.y = static_cast<int32_t>(y);
    record.objectIndex = object;
    record.id = ++Instance_LastId;
    record.creationCode = -1;
    record.preCreationCode = -1;
    record.xScale = 1;
    record.yScale = 1;
    record.imageSpeed = 1;
    record.imageIndex = 0;
    record.colour = 0xFFFFFFFFu;
    record.angle = 0;
    placed.push_back(record);
    hasPlacedTable = true;
    // Before the game enters its first room, the first room runs its creation
    // events in its creation order: the new instance joins it.
    if (!g_RoomFirstEntered && Room_IsFirstInOrder(this)) AddToCreationOrder(record.id, -1);
    return record.id;
}

// ---- the room table ----

CRoom* Room_Get(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_rooms.size()) return nullptr;
    return g_rooms[size_t(index)];
}

bool Room_Exists(int32_t index) { return Room_Get(index) != nullptr; }

int32_t Room_GetCount() { return static_cast<int32_t>(g_rooms.size()); }

const char* Room_GetName(int32_t index) {
    if (!Room_Exists(index) || size_t(index) >= g_roomNames.size() || g_roomNames[size_t(index)] == nullptr) {
        return "<undefined>";
    }
    return g_roomNames[size_t(index)];
}

int32_t Room_FindByName(const char* text) {
    if (text == nullptr) return -1;
    for (size_t i = 0; i < g_rooms.size() && i < g_roomNames.size(); ++i) {
        if (g_rooms[i] != nullptr && g_roomNames[i] != nullptr && strcmp(g_roomNames[i], text) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void Room_ListIds(std::vector<int32_t>* out) {
    for (size_t i = 0; i < g_rooms.size(); ++i) {
        if (g_rooms[i] != nullptr) out->push_back(static_cast<int32_t>(i));
    }
}

void Room_SetOrder(const int32_t* order, int32_t count) { g_roomOrder.assign(order, order + count); }

int32_t Room_GetFirst() { return g_roomOrder.empty() ? -1 : g_roomOrder.front(); }
int32_t Room_GetLast() { return g_roomOrder.empty() ? -1 : g_roomOrder.back(); }

int32_t Room_GetNext(int32_t room) {
    // The last occurrence in the order wins.
    const int32_t n = static_cast<int32_t>(g_roomOrder.size());
    if (n < 2) return -1;
    for (int32_t i = n - 2; i >= 0; --i) {
        if (g_roomOrder[size_t(i)] == room) return g_roomOrder[size_t(i) + 1];
    }
    return -1;
}

int32_t Room_GetPrevious(int32_t room) {
    const int32_t n = static_cast<int32_t>(g_roomOrder.size());
    if (n < 2) return -1;
    for (int32_t i = 1; i < n; ++i) {
        if (g_roomOrder[size_t(i)] == room) return g_roomOrder[size_t(i) - 1];
    }
    return -1;
}

bool Room_IsFirstInOrder(const CRoom* room) {
    return room != nullptr && !g_roomOrder.empty() && Room_Get(g_roomOrder.front()) == room;
}

int32_t Room_Add() {
    const int32_t i = static_cast<int32_t>(g_roomNames.size());
    char text[128];
    snprintf(text, sizeof text, "__newroom%d", i);
    g_roomNames.push_back(CopyText(text));
    auto* room = new CRoom(i);
    room->CreateEmptyRecord();
    g_rooms.resize(size_t(i) + 1, nullptr);
    g_rooms[size_t(i)] = room;
    return i;
}

int32_t Room_Duplicate(int32_t index) {
    CRoom* source = Room_Get(index);
    if (source == nullptr) return -1;
    const int32_t i = Room_GetCount();
    char text[128];
    snprintf(text, sizeof text, "__newroom%d", i);
    g_roomNames.resize(size_t(i) + 1, nullptr);
    g_roomNames[size_t(i)] = CopyText(text);
    auto* room = new CRoom(i);
    g_rooms.push_back(room);
    room->ownsRecord = true;
    room->CopyFrom(source, false, false);
    return i;
}

bool Room_Assign(int32_t index, int32_t sourceIndex) {
    if (!Room_Exists(index)) return false;
    CRoom* source = Room_Get(sourceIndex);
    if (source == nullptr) return false;
    // The new template gets no live instances: instances made for a template
    // would sit in their objects' lists and the id map without being in any
    // running room. The replaced template is kept until shutdown, since the
    // copy may be made from it and running code may still hold it.
    auto* room = new CRoom(index);
    room->CopyFrom(source, false, false);
    g_replacedRooms.push_back(g_rooms[size_t(index)]);
    g_rooms[size_t(index)] = room;
    return true;
}

void Room_ResizeTable(int32_t count) {
    for (size_t i = size_t(count); i < g_rooms.size(); ++i) delete g_rooms[i];
    for (size_t i = size_t(count); i < g_roomNames.size(); ++i) Memory_Free(g_roomNames[i], 0);
    g_rooms.resize(size_t(count), nullptr);
    g_roomNames.resize(size_t(count), nullptr);
}

void Room_StoreLoaded(int32_t index, CRoom* room, char* name) {
    delete g_rooms[size_t(index)];
    Memory_Free(g_roomNames[size_t(index)], 0);
    g_rooms[size_t(index)] = room;
    g_roomNames[size_t(index)] = name;
}

// ---- running rooms ----

CRoom* Room_GetRunning(int32_t index) {
    if (index < 0 || size_t(index) >= g_runningRooms.size()) return nullptr;
    return g_runningRooms[size_t(index)];
}

int32_t Room_RunningSlots() {
    return int32_t(g_runningRooms.size());
}

void Room_SetRunning(int32_t index, CRoom* room) {
    if (index < 0) return;
    if (size_t(index) >= g_runningRooms.size()) g_runningRooms.resize(size_t(index) + 1, nullptr);
    g_runningRooms[size_t(index)] = room;
}

void Room_Free() {
    CurrentRoom = nullptr;
    Room_Current = -1;
    for (CRoom*& r : g_runningRooms) {
        delete r;
        r = nullptr;
    }
    g_runningRooms.clear();
    for (CRoom*& r : g_rooms) {
        delete r;
        r = nullptr;
    }
    g_rooms.clear();
    for (CRoom* r : g_replacedRooms) delete r;
    g_replacedRooms.clear();
    g_roomOrder.clear();
    // Every name here is this table's own copy (CopyText, the loader's copy),
    // so each is freed. Testing them with Memory_IsValidBlock would keep every
    // name of up to 512 bytes: a pool block has no guard words.
    for (char* n : g_roomNames) Memory_Free(n, 0);
    g_roomNames.clear();
    Layer_FreeCarried();
    g_RoomTransitionInstances.clear();
    g_RoomFirstEntered = false;
    RoomChangeCode = kRoomChangeNone;
}

void Room_FreeTable() { Room_Free(); }
