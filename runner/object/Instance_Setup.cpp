/*
 * Gives the code layer its way to instances, as a table of plain functions, and takes the instance
 * layer down when a game ends. The functions that ask about an object turn it into an instance
 * first and answer false or -1 when it is none. The walks over instances share one callback form,
 * in which a false return ends the walk. After Instances_Shutdown the counters, pending lists and
 * end scripts hold nothing of the old game.
 */
#include "runner/object/Instance_Setup.h"

#include <stddef.h>

#include "runner/code/Code_Instances.h"
#include "runner/object/Collision.h"
#include "runner/object/Event_Builtins.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/physics/Physics.h"
#include "runner/room/Room.h"

namespace {

ZBObjectBase* FindById(int32_t id) { return Instance_FindById(id); }

bool IsLive(ZBObjectBase* object) {
    CInstance* inst = Instance_From(object);
    return inst != nullptr && inst->IsLive();
}

bool IsNotDestroyed(ZBObjectBase* object) {
    CInstance* inst = Instance_From(object);
    return inst != nullptr && (inst->instanceFlags & (kInstDestroyed | kInstDestroyPending)) == 0;
}

int32_t InstanceId(ZBObjectBase* object) {
    CInstance* inst = Instance_From(object);
    return inst != nullptr ? inst->id : -1;
}

int32_t ObjectIndex(ZBObjectBase* object) {
    CInstance* inst = Instance_From(object);
    return inst != nullptr ? inst->objectIndex : -1;
}

const char* ObjectName(int32_t objectIndex) {
    CObject* o = Object_FindByIndex(objectIndex);
    return o != nullptr ? Object_GetName(objectIndex) : nullptr;
}

bool HasRoom() { return CurrentRoom != nullptr; }

void ForEachInRoom(bool (*fn)(ZBObjectBase*, void*), void* user) {
    if (CurrentRoom == nullptr) return;
    CInstance* inst = CurrentRoom->activeHead;
    while (inst != nullptr) {
        // Read before the callback, so the walk does not depend on what the callback does to this
        // instance's links.
        CInstance* next = inst->roomNext;
        if (!fn(inst, user)) return;
        inst = next;
    }
}

void ForEachOfObject(int32_t objectIndex, bool (*fn)(ZBObjectBase*, void*), void* user) {
    CObject* o = Object_FindByIndex(objectIndex);
    if (o == nullptr) return;
    SLinkedListNode* node = o->instancesRecursive.head;
    while (node != nullptr && node->instance != nullptr) {
        CInstance* inst = node->instance;
        // Advanced before the callback for the same reason: the node may be gone once the callback
        // has changed or freed the instance.
        node = node->next;
        if (!fn(inst, user)) return;
    }
}

void ForEachPendingChange(int32_t objectIndex, bool (*fn)(ZBObjectBase*, void*), void* user) {
    // Indexed, with the size read again on each pass: entries the callback appends are visited
    // too, and a reallocation of the vector does not break the walk.
    for (size_t i = 0; i < g_PendingObjectChanges.size(); ++i) {
        CInstance* inst = g_PendingObjectChanges[i];
        if (Instance_IsA(inst, objectIndex) && !fn(inst, user)) return;
    }
}

void ForEachPendingActivation(int32_t objectIndex, bool (*fn)(ZBObjectBase*, void*), void* user) {
    g_PendingActivations.ForEachDeactivatedOf(objectIndex, fn, user);
}

// There is no Instance_From test here: the caller must pass an instance.
void FreeBody(ZBObjectBase* inst) { Physics_FreeInstanceBody(static_cast<CInstance*>(inst)); }

// Flag 0x4 is set when an instance's creation begins (after its pre-create
// event): until then, and for good when the creation was suppressed, no
// `with` reaches it.
bool IsWithTarget(ZBObjectBase* object) {
    CInstance* inst = Instance_From(object);
    return inst != nullptr && inst->IsLive() && (inst->instanceFlags & kInstCleanupAllowed) != 0;
}

}  // namespace

void Instances_Install() {
    // Filled by position, so the order must follow the fields of InstanceDirectory. IsLive,
    // IsNotDestroyed and IsWithTarget have the same signature, so the compiler would not notice
    // them swapped.
    g_Instances = InstanceDirectory{FindById,        IsLive,          IsNotDestroyed,       InstanceId,
                                    ObjectIndex,     ObjectName,      Object_Exists,        ForEachInRoom,
                                    ForEachOfObject, ForEachPendingChange, ForEachPendingActivation, HasRoom,
                                    FreeBody,        IsWithTarget};
    Instance_InstallVariableRows();
    Event_InstallDirectCalls();
}

CInstance* Instance_MakeInternal() {
    if (Object_InternalIndex() < 0) return nullptr;
    CInstance* inst = new CInstance(0, 0, 0, Object_InternalIndex(), false);
    // Nothing else refers to it, so the object container keeps it alive.
    ObjectContainer_Add(inst);
    return inst;
}

void Instance_ForgetInternal(CInstance** slot) {
    CInstance* inst = *slot;
    *slot = nullptr;
    if (inst == nullptr) return;
    inst->Unlink();
    ObjectContainer_Remove(inst);
    if (inst->slotIndex < 0) delete inst;
}

void Instances_Shutdown() {
    // Rooms and their instances go before the object lists and the object table, so the records
    // that instances refer to outlast them.
    Room_FreeTable();
    InstanceMap_Clear();
    ObjectLists_Free();
    Object_FreeTable();
    // The trees held instances of the table just freed, and the mark that a
    // query asked for every object belonged to those objects.
    Collision_ResetTrees();
    Collision_ClearAllObjectsSpatial();
    g_PendingActivations.clear();
    g_PendingObjectChanges.clear();
    g_DepthChanges.clear();
    g_EventPassCounter = 0;
    g_EventType = 0;
    g_EventSubtype = 0;
    // -1 stands for no object, since 0 is an object index.
    g_EventObject = -1;
    g_EventDepth = 0;
    g_DestroyedCount = 0;
    Game_SetEndScripts(nullptr, 0);
    g_GameExitCode = 0;
    Instance_ForgetPrototype();
}
