// The six id tables, DsMutex, argument resolution and ds_exists.
#include <mutex>

#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/function/Ds.h"
#include "runner/function/DsTables.h"

namespace {

// Tables grow by this many slots at a time.
constexpr int32_t kDsTableGrowth = 16;

// Within a table the id is the index into slots, and a null slot is free. The tables start out
// empty; the first allocation creates the array.
DsIdTable g_tables[7];  // indexed by DsContainerKind; 0 unused

// Null until the first DsMutex_Lock, so DsMutex_Unlock may only follow a lock.
Mutex* g_dsMutex = nullptr;
std::once_flag g_dsMutexOnce;

}  // namespace

void DsMutex_Lock() {
    // Two threads may take the lock for the first time at once: the lock is
    // made exactly once.
    std::call_once(g_dsMutexOnce, [] { g_dsMutex = new Mutex("DsMutex"); });
    g_dsMutex->Lock();
}

void DsMutex_Unlock() { g_dsMutex->Unlock(); }

// Relies on the kinds being consecutive from map to priority. Any other kind gives null, which
// many callers here do not test, so they must pass a valid kind.
DsIdTable* Ds_Table(int32_t kind) { return kind >= DS_KIND_MAP && kind <= DS_KIND_PRIORITY ? &g_tables[kind] : nullptr; }

uint32_t Ds_RefType(int32_t kind) {
    switch (kind) {
    case DS_KIND_MAP: return REF_DS_MAP;
    case DS_KIND_LIST: return REF_DS_LIST;
    case DS_KIND_STACK: return REF_DS_STACK;
    case DS_KIND_QUEUE: return REF_DS_QUEUE;
    case DS_KIND_GRID: return REF_DS_GRID;
    case DS_KIND_PRIORITY: return REF_DS_PRIORITY;
    default: return 0;
    }
}

// The lowest free slot. The search starts at the first slot that may be
// free, so that a game holding thousands of structures does not walk them
// all for each new one; the slot found stays the first that may be free
// until its container is put in.
int32_t DsTable_Allocate(int32_t kind) {
    DsIdTable* t = Ds_Table(kind);
    // No slot below firstFree is free; DsTable_Release keeps that true by lowering the mark.
    for (int32_t i = t->firstFree; i < t->count; ++i) {
        if (t->slots[i] == nullptr) {
            t->firstFree = i;
            return i;
        }
    }
    // Every slot is taken, so the mark moves to the number about to be handed out.
    t->firstFree = t->count;
    if (t->count >= t->capacity) {
        int32_t grown = t->count + kDsTableGrowth;
        // The array may move when it grows, so a pointer obtained earlier from one of the GetTable
        // functions must not be used after an allocation. With 16 slots in use and room for 16,
        // the new capacity is 32.
        Memory_ReallocField(reinterpret_cast<void**>(&t->slots), sizeof(void*) * grown, __FILE__, __LINE__);
        t->capacity = grown;
    }
    // Returns the old count as the new id: with 16 slots the id is 16 and the count becomes 17.
    return t->count++;
}

// firstFree is not touched; the next allocation steps past the filled slot by itself.
void DsTable_Put(int32_t kind, int32_t slot, void* container) { Ds_Table(kind)->slots[slot] = container; }

void DsTable_Release(int32_t kind, int32_t slot) {
    DsIdTable* t = Ds_Table(kind);
    t->slots[slot] = nullptr;
    // The mark only ever moves down here. With firstFree at 9, releasing slot 4 sets it to 4,
    // while releasing slot 12 leaves it at 9. The container is not deleted; that is left to the
    // caller.
    if (slot < t->firstFree) t->firstFree = slot;
}

void Ds_MakeRef(RValue* result, int32_t kind, int32_t slot) {
    // Any negative slot becomes -1, the one form of an invalid reference.
    Value_InitRefTyped(result, Ds_RefType(kind), slot < 0 ? -1 : slot);
}

namespace {

bool InRange(const DsIdTable* t, int32_t id) { return id >= 0 && id < t->count; }

int32_t LiveSlot(int32_t kind, int32_t id) {
    DsIdTable* t = Ds_Table(kind);
    // The range test has to come before the slot is read, since the id may be any number a script
    // supplies.
    if (t == nullptr || !InRange(t, id) || t->slots[id] == nullptr) return -1;
    return id;
}

}  // namespace

int32_t Ds_SlotOfId(int32_t kind, int32_t id) { return LiveSlot(kind, id); }

int32_t Ds_SlotOfValue(int32_t kind, const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_REF:
        // Ids are counted separately for each kind, so a reference to list 3 must not be taken for
        // map 3.
        if (Value_RefType(v) != Ds_RefType(kind)) return -1;
        return LiveSlot(kind, Value_RefIndex(v));
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    // A plain number carries no type and is accepted for whichever kind is asked: 3 means slot 3
    // of that table. Nothing is reported on failure, unlike in Ds_ResolveArg.
    case VALUE_INT64: return LiveSlot(kind, Value_ToInt32(v));
    default: return -1;
    }
}

int32_t Ds_ResolveArg(const RValue* args, int i, int32_t kind, bool requireLive) {
    DsIdTable* t = Ds_Table(kind);
    uint32_t type = Ds_RefType(kind);
    uint32_t argKind = Value_Kind(&args[i]);
    bool isReference = argKind == VALUE_REF;
    // Undefined, structs and references of another type are refused (and
    // reported) by the reader itself.
    bool refused = argKind == VALUE_UNDEFINED || argKind == VALUE_OBJECT || (isReference && Value_RefType(&args[i]) != type);
    // The reader is called even for arguments already known to be refused, because it is what
    // reports them; returning earlier would lose the message.
    int32_t id = static_cast<int32_t>(static_cast<uint64_t>(Arg_GetRefIndex(args, i, type, false)));
    if (refused) return -1;
    bool inRange = InRange(t, id);
    // Destroying an emptied slot is accepted.
    if (inRange && !requireLive) return id;
    if (!inRange || t->slots[id] == nullptr) {
        // Arguments are shown counted from 1. The number given as max is the slot count, so with a
        // count of 5 the highest id is 4.
        Error_ReportRuntime("%s argument %d invalid reference to (%s) - requested %d max is %d",
                            Builtin_GetName(g_CurrentBuiltin), i + 1, RefType_GetName(type), id, t->count);
        return -1;
    }
    return id;
}

void Ds_DestroyAt(int32_t kind, int32_t slot) {
    DsIdTable* t = Ds_Table(kind);
    if (t == nullptr || slot < 0 || slot >= t->count || t->slots[slot] == nullptr) return;
    void* container = t->slots[slot];
    // The slot is emptied before the delete, so a destructor that leads back to this id finds
    // nothing there and the container is not deleted twice.
    DsTable_Release(kind, slot);
    // The table holds untyped pointers, so the kind must pick the class for the right destructor
    // to run.
    switch (kind) {
    case DS_KIND_MAP: delete static_cast<CDS_Map*>(container); break;
    case DS_KIND_LIST: delete static_cast<CDS_List*>(container); break;
    case DS_KIND_STACK: delete static_cast<CDS_Stack*>(container); break;
    case DS_KIND_QUEUE: delete static_cast<CDS_Queue*>(container); break;
    case DS_KIND_GRID: delete static_cast<CDS_Grid*>(container); break;
    case DS_KIND_PRIORITY: delete static_cast<CDS_Priority*>(container); break;
    default: break;
    }
}

bool Ds_Exists(const RValue* value, int32_t kind) {
    if (Value_Kind(value) == VALUE_UNDEFINED) return false;
    DsMutexHold hold;
    if (kind < DS_KIND_MAP || kind > DS_KIND_PRIORITY) return false;
    // A reference must also match the kind asked for; other values are read as an integer id, with
    // no type to compare.
    if (Value_Kind(value) == VALUE_REF) return Ds_SlotOfValue(kind, value) >= 0;
    return LiveSlot(kind, Arg_GetInt32(value, 0)) >= 0;
}

// ---- tables for other subsystems ----

namespace {
void** TableOf(int32_t kind, int32_t* count) {
    DsIdTable* t = Ds_Table(kind);
    // The count covers empty slots too, so callers must skip null entries while walking the array.
    if (count != nullptr) *count = t->count;
    return t->slots;
}

int32_t StatsOf(int32_t kind, int32_t* highest, int32_t* size) {
    DsIdTable* t = Ds_Table(kind);
    int32_t live = 0;
    // Stays -1 when no slot is live. With slots 0 and 3 live out of 5, the function returns 2,
    // highest is 3 and size is 5.
    int32_t last = -1;
    for (int32_t i = 0; i < t->count; ++i) {
        if (t->slots[i] == nullptr) continue;
        ++live;
        last = i;
    }
    if (highest != nullptr) *highest = last;
    if (size != nullptr) *size = t->count;
    return live;
}
}  // namespace

// Takes no lock, unlike the map version below.
int32_t DsList_AllocateId() { return DsTable_Allocate(DS_KIND_LIST); }

int32_t DsMap_AllocateId() {
    // The lock is gone once the id is returned, while the slot is still empty. A caller sharing
    // the table with other threads must hold DsMutex from before this call until DsTable_Put.
    DsMutexHold hold;
    return DsTable_Allocate(DS_KIND_MAP);
}

void** DsList_GetTable(int32_t* count) { return TableOf(DS_KIND_LIST, count); }
void** DsMap_GetTable(int32_t* count) { return TableOf(DS_KIND_MAP, count); }
void** DsGrid_GetTable(int32_t* count) { return TableOf(DS_KIND_GRID, count); }
void** DsPriority_GetTable(int32_t* count) { return TableOf(DS_KIND_PRIORITY, count); }
void** DsQueue_GetTable(int32_t* count) { return TableOf(DS_KIND_QUEUE, count); }
void** DsStack_GetTable(int32_t* count) { return TableOf(DS_KIND_STACK, count); }

int32_t DsGrid_GetStats(int32_t* highest, int32_t* size) { return StatsOf(DS_KIND_GRID, highest, size); }
int32_t DsList_GetStats(int32_t* highest, int32_t* size) { return StatsOf(DS_KIND_LIST, highest, size); }
int32_t DsMap_GetStats(int32_t* highest, int32_t* size) { return StatsOf(DS_KIND_MAP, highest, size); }
int32_t DsPriority_GetStats(int32_t* highest, int32_t* size) { return StatsOf(DS_KIND_PRIORITY, highest, size); }
int32_t DsQueue_GetStats(int32_t* highest, int32_t* size) { return StatsOf(DS_KIND_QUEUE, highest, size); }
int32_t DsStack_GetStats(int32_t* highest, int32_t* size) { return StatsOf(DS_KIND_STACK, highest, size); }

// The tables keep their arrays and slot counts; only the structures go.
void DataStructures_FreeAllTables() {
    for (int32_t kind = DS_KIND_MAP; kind <= DS_KIND_PRIORITY; ++kind) {
        DsIdTable* t = Ds_Table(kind);
        // If deleting one container also destroys others, their slots are already null when the
        // loop reaches them, and Ds_DestroyAt passes over those.
        for (int32_t i = 0; i < t->count; ++i) Ds_DestroyAt(kind, i);
    }
}
