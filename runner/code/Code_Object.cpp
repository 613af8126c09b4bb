#include "runner/code/Code_Object.h"

#include <atomic>
#include <new>
#include <stdlib.h>
#include <string.h>

#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Cells.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Variable.h"

ZBObjectBase* g_GlobalObject = nullptr;
GCObjectContainer* g_ObjectContainer = nullptr;
bool g_GameRunning = false;

ZBObjectBase* g_ObjectFreeLists[kObjectKindCount];

namespace {

// Maps of at most this many buckets may be kept, emptied, with a recycled object.
constexpr int32_t kSmallMapBuckets = 8;
// The container map is shrunk when less than a quarter full, never below 8 buckets.
constexpr int32_t kContainerMinBuckets = 8;
const char kDisposeName[] = "@@Dispose@@";

// The pending lists filled off the main thread, {head, tail}.
struct PendingList {
    ZBObjectBase* head;
    ZBObjectBase* tail;
};
PendingList g_pendingLists[kObjectKindCount];

ZBObjectBase* g_rootPrototype = nullptr;

// A fresh map cell: the object's default kind, a null payload, no property bits.
RValue* NewCell(uint32_t defaultKind) {
    RValue* cell = ValueSlot_Alloc();
    cell->bits = 0;
    cell->flags = 0;
    cell->kind = defaultKind;
    return cell;
}

bool IsAccessorValue(const RValue* v) {
    return v->kind == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_ACCESSOR;
}

bool HoldsObject(const RValue* v) {
    uint32_t k = Value_Kind(v);
    return (k == VALUE_OBJECT || k == VALUE_ACCESSOR) && v->obj != nullptr;
}

// The managed object behind an array, object or accessor value, or null.
ZBObjectBase* ReferencedObject(const RValue* v) {
    uint32_t k = Value_Kind(v);
    if (k == VALUE_ARRAY) return v->arr != nullptr ? reinterpret_cast<ZBObjectBase*>(v->arr->holder) : nullptr;
    if (k == VALUE_OBJECT || k == VALUE_ACCESSOR) return v->obj;
    return nullptr;
}

bool ValidKind(int32_t kind) { return kind >= 0 && kind < kObjectKindCount; }

// Removes ref from target's weak list; the last entry takes its place.
void LeaveWeakList(ZBObjectBase* target, CWeakRef* ref) {
    for (uint32_t i = 0; i < target->weakRefCount; ++i) {
        if (target->weakRefs[i] != ref) continue;
        target->weakRefs[i] = target->weakRefs[--target->weakRefCount];
        if (target->weakRefCount == 0) {
            Memory_Free(target->weakRefs, 0);
            target->weakRefs = nullptr;
        }
        return;
    }
}

// The list of weak references (main thread): unordered, each entry knows its
// place, so joining and leaving cost no search.
CWeakRef** g_weakRefList = nullptr;
int32_t g_weakRefListCount = 0;
int32_t g_weakRefListCapacity = 0;

void WeakRefList_Add(CWeakRef* ref) {
    if (g_weakRefListCount == g_weakRefListCapacity) {
        int32_t grown = g_weakRefListCapacity ? g_weakRefListCapacity * 2 : 16;
        g_weakRefList = static_cast<CWeakRef**>(
            Memory_Realloc(g_weakRefList, sizeof(CWeakRef*) * static_cast<size_t>(grown), __FILE__, __LINE__));
        g_weakRefListCapacity = grown;
    }
    ref->listIndex = g_weakRefListCount;
    g_weakRefList[g_weakRefListCount++] = ref;
}

void WeakRefList_Remove(CWeakRef* ref) {
    int32_t at = ref->listIndex;
    if (at < 0) return;
    CWeakRef* last = g_weakRefList[--g_weakRefListCount];
    g_weakRefList[at] = last;
    last->listIndex = at;
    ref->listIndex = -1;
}

// The getter of a weak reference's "ref": the target as an object, or
// undefined once the target is gone.
void WeakRef_GetRef(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    if (argc >= 1 && Value_Kind(&args[0]) == VALUE_INT64 && args[0].i64 != kIndexWholeValue) {
        Error_ReportRuntime("trying to index a property which is not an array");
        return;
    }
    auto* ref = dynamic_cast<CWeakRef*>(self);
    Value_Free(result);
    result->flags = 0;
    if (ref != nullptr && ref->target != nullptr) {
        Value_InitObject(result, ref->target);
    } else {
        Value_InitUndefined(result);
    }
}

}  // namespace

// ---- the lock of string releases ----

// "MemoryManagerMutex": a named lock, re-entrant like every other, under which
// string records are released on either thread. Start-up makes it; a release
// that comes first makes it itself. It lives for the process, in the C
// runtime heap like the lock's own section.
namespace {
std::atomic<Mutex*> g_memoryManagerMutex{nullptr};

Mutex* MemoryManagerMutex() {
    Mutex* lock = g_memoryManagerMutex.load(std::memory_order_acquire);
    if (lock != nullptr) return lock;
    Mutex* made = new (malloc(sizeof(Mutex))) Mutex("MemoryManagerMutex");
    if (g_memoryManagerMutex.compare_exchange_strong(lock, made, std::memory_order_acq_rel)) return made;
    // Another thread made it first: its lock is the one.
    made->~Mutex();
    free(made);
    return lock;
}
}  // namespace

void MemoryManagerMutex_Create() { MemoryManagerMutex(); }

void MemoryManagerMutex_Enter() { MemoryManagerMutex()->Lock(); }

void MemoryManagerMutex_Leave() {
    if (Mutex* lock = g_memoryManagerMutex.load(std::memory_order_acquire)) lock->Unlock();
}

// ---- construction and destruction ----

ZBObjectBase::ZBObjectBase(uint32_t slotNumber, uint32_t defaultKind_)
    : slotCount(slotNumber), slotCapacity(slotNumber), defaultKind(defaultKind_) {
    birthStamp = GC_GetStamp();
}

ZBObjectBase::~ZBObjectBase() {
    // An object deleted while still registered leaves the table, so the
    // collector never meets a freed object there.
    if (slotIndex >= 0) GC_FreeSlotOf(this);
    slotIndex = -1;
    DetachWeakRefs();
    if (varMap != nullptr) {
        ReleaseMapCells(nullptr, false);
        delete varMap;
        varMap = nullptr;
    }
    ReleaseDenseSlots();
    prototype = nullptr;
    if (this == g_rootPrototype) g_rootPrototype = nullptr;
}

void ZBObjectBase::DetachWeakRefs() {
    // Weak references still pointing here must not keep a freed target.
    for (uint32_t i = 0; i < weakRefCount; ++i) weakRefs[i]->target = nullptr;
    Memory_Free(weakRefs, 0);
    weakRefs = nullptr;
    weakRefCount = 0;
}

void ZBObjectBase::ReleaseMapCells(DecrefList* list, bool keepEntries) {
    VarHashMap* map = varMap;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (!map->IsUsed(i)) continue;
        RValue* cell = map->entries[i].value;
        if (keepEntries) {
            map->entries[i].hash = 0;
            --map->count;
        }
        uint32_t k = Value_Kind(cell);
        if (list != nullptr && (k == VALUE_STRING || k == VALUE_ARRAY)) {
            DecrefList_AddPending(list, cell, true);
            continue;
        }
        Value_Free(cell);
        Value_InitUndefined(cell);
        ValueSlot_Free(cell, list);
    }
}

void ZBObjectBase::ReleaseDenseSlots() {
    if (slots == nullptr) return;
    for (uint32_t i = 0; i < slotCapacity; ++i) {
        Value_Free(&slots[i]);
        Value_InitUndefined(&slots[i]);
    }
    Memory_Free(slots, 0);
    slots = nullptr;
    slotCount = 0;
    slotCapacity = 0;
}

void ZBObjectBase::ReleaseVars(bool keepSmallMap, DecrefList* list) {
    ReleaseDenseSlots();
    slotCount = 0;
    slotCapacity = 0;
    if (varMap != nullptr) {
        ReleaseMapCells(list, keepSmallMap);
        if (!keepSmallMap || varMap->capacity > kSmallMapBuckets) {
            delete varMap;
            varMap = nullptr;
        }
    }
    prototype = nullptr;
}

// ---- variables by id ----

RValue* ZBObjectBase::GetOrCreateVarById(int32_t id) {
    if (varMap == nullptr) varMap = new VarHashMap();
    if (RValue** found = varMap->FindValue(id)) return *found;
    RValue* cell = NewCell(defaultKind);
    varMap->Insert(id, cell);
    return cell;
}

RValue* ZBObjectBase::GetOrCreateOwnVar(int32_t id) { return GetOrCreateVarById(id); }

RValue* ZBObjectBase::FindVarById(int32_t id) {
    if (varMap == nullptr) return nullptr;
    return varMap->FindCell(id);
}

// Ids outside the dense array live in the map: an id past the array's end
// must never index past it.
RValue* ZBObjectBase::GetOrCreateVarSlot(int32_t id) {
    if (slots != nullptr && id >= 0 && static_cast<uint32_t>(id) < slotCapacity) return &slots[id];
    return GetOrCreateVarById(id);
}

RValue* ZBObjectBase::FindVarInChain(int32_t id) {
    if (varMap == nullptr) varMap = new VarHashMap();
    RValue* cell = FindVarById(id);
    for (ZBObjectBase* p = prototype; cell == nullptr && p != nullptr; p = p->prototype) cell = p->FindVarById(id);
    if (cell == nullptr) {
        cell = NewCell(defaultKind);
        varMap->Insert(id, cell);
    }
    if (!IsAccessorValue(cell)) return cell;
    // A member holding an accessor reads as the getter's result, in a
    // temporary that lives until the end of the frame.
    RValue* temporary = static_cast<RValue*>(Nursery_Acquire(sizeof(RValue)));
    temporary->flags = 0;
    Value_InitUndefined(temporary);
    Accessor_GetValue(temporary, cell, this, kIndexWholeValue);
    return temporary;
}

RValue* Object_CallSlot1(ZBObjectBase* object, int32_t id) { return object->FindVarInChain(id); }
RValue* Object_CallSlot2(ZBObjectBase* object, int32_t id) { return object->GetOrCreateOwnVar(id); }

// ---- variables by name ----

RValue* ZBObjectBase::FindVarByName(const char* name) {
    int32_t id = Variable_FindNameId(name);
    if (id < 0) return nullptr;
    if (slots != nullptr && static_cast<uint32_t>(id) < slotCapacity) return &slots[id];
    return FindVarById(id);
}

RValue* ZBObjectBase::GetOrCreateVarByName(const char* name) {
    int32_t id = Variable_GetMemberId(this, name);
    if (id < 0) return nullptr;
    return GetOrCreateVarSlot(id);
}


// ---- the Add family ----

RValue* ZBObjectBase::AddValueAtId(int32_t id, const RValue* value, uint32_t propertyFlags) {
    if (!IsExtensible() || id < 0) return nullptr;
    RValue* cell = GetOrCreateVarSlot(id);
    // The source's references are taken before the old contents go: the source
    // may be the cell itself, or share the cell's string.
    RValue copy = *value;
    RootStack_Push(this);
    Value_CopyRefs(&copy, value);
    RootStack_Pop(1);
    ZBObjectBase* dropped = ReferencedObject(cell);
    Value_Free(cell);
    *cell = copy;
    if (Value_Kind(&copy) == VALUE_UNDEFINED && dropped != nullptr) GC_NoteDroppedRef(dropped);
    cell->flags = propertyFlags;
    return cell;
}

namespace {
// Stores a value that owns no reference into a fresh or released cell.
RValue* StorePlain(ZBObjectBase* object, int32_t id, uint32_t kind, uint64_t bits, uint32_t propertyFlags) {
    if (!object->IsExtensible() || id < 0) return nullptr;
    RValue* cell = object->GetOrCreateVarSlot(id);
    Value_Free(cell);
    cell->kind = kind;
    cell->bits = bits;
    cell->flags = propertyFlags;
    return cell;
}

uint64_t RealBits(double d) {
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return bits;
}
}  // namespace

RValue* ZBObjectBase::AddValue(const char* name, const RValue* value, uint32_t propertyFlags) {
    if (!IsExtensible()) return nullptr;
    return AddValueAtId(Variable_GetMemberId(this, name), value, propertyFlags);
}

RValue* ZBObjectBase::AddIntAtId(int32_t id, int32_t value, uint32_t propertyFlags) {
    return StorePlain(this, id, VALUE_REAL, RealBits(value), propertyFlags);
}

RValue* ZBObjectBase::AddInt(const char* name, int32_t value, uint32_t propertyFlags) {
    if (!IsExtensible()) return nullptr;
    return AddIntAtId(Variable_GetMemberId(this, name), value, propertyFlags);
}

RValue* ZBObjectBase::AddRealAtId(int32_t id, double value, uint32_t propertyFlags) {
    return StorePlain(this, id, VALUE_REAL, RealBits(value), propertyFlags);
}

RValue* ZBObjectBase::AddReal(const char* name, double value, uint32_t propertyFlags) {
    if (!IsExtensible()) return nullptr;
    return AddRealAtId(Variable_GetMemberId(this, name), value, propertyFlags);
}

RValue* ZBObjectBase::AddStringAtId(int32_t id, const char* text, uint32_t propertyFlags) {
    if (!IsExtensible() || id < 0) return nullptr;
    RValue* cell = GetOrCreateVarSlot(id);
    // The copy is made before the old contents go: text may be the cell's own.
    RValue fresh;
    Value_InitString(&fresh, text);
    Value_Free(cell);
    cell->kind = fresh.kind;
    cell->str = fresh.str;
    cell->flags = propertyFlags;
    return cell;
}

RValue* ZBObjectBase::AddString(const char* name, const char* text, uint32_t propertyFlags) {
    if (!IsExtensible()) return nullptr;
    return AddStringAtId(Variable_GetMemberId(this, name), text, propertyFlags);
}

RValue* ZBObjectBase::AddBoolAtId(int32_t id, int32_t value, uint32_t propertyFlags) {
    return StorePlain(this, id, VALUE_BOOL, RealBits(static_cast<uint8_t>(value)), propertyFlags);
}

RValue* ZBObjectBase::AddBool(const char* name, int32_t value, uint32_t propertyFlags) {
    if (!IsExtensible()) return nullptr;
    return AddBoolAtId(Variable_GetMemberId(this, name), value, propertyFlags);
}

RValue* ZBObjectBase::AddRefAtId(int32_t id, int64_t payload, uint32_t propertyFlags) {
    return StorePlain(this, id, VALUE_REF, static_cast<uint64_t>(payload), propertyFlags);
}

RValue* ZBObjectBase::AddRef(const char* name, int64_t payload, uint32_t propertyFlags) {
    if (!IsExtensible()) return nullptr;
    return AddRefAtId(Variable_GetMemberId(this, name), payload, propertyFlags);
}

RValue* ZBObjectBase::AddInt64(const char* name, int64_t value, uint32_t propertyFlags) {
    if (!IsExtensible()) return nullptr;
    return StorePlain(this, Variable_GetMemberId(this, name), VALUE_INT64, static_cast<uint64_t>(value), propertyFlags);
}

RValue* ZBObjectBase::AddObject(const char* name, ZBObjectBase* object, uint32_t propertyFlags) {
    if (!IsExtensible()) return nullptr;
    RValue* cell = StorePlain(this, Variable_GetMemberId(this, name), VALUE_OBJECT, reinterpret_cast<uintptr_t>(object), propertyFlags);
    if (cell != nullptr) GC_WriteBarrier(this, object);
    return cell;
}

// ---- weak references ----

void ZBObjectBase::AddWeakRef(CWeakRef* ref) {
    weakRefs = static_cast<CWeakRef**>(
        Memory_Realloc(weakRefs, sizeof(CWeakRef*) * (weakRefCount + 1), __FILE__, __LINE__));
    weakRefs[weakRefCount++] = ref;
    GC_WriteBarrier(this, ref);
}

void ZBObjectBase::ClearWeakRefs() { DetachWeakRefs(); }

CWeakRef::CWeakRef() : ZBObjectBase(0, VALUE_UNSET) {
    WeakRefList_Add(this);
    GC_RegisterObject(this);
    kind = OBJECT_KIND_WEAK_REF;
    Struct_SetupPlain(this);
    className = "WeakRef";
    if (IsExtensible()) AddObject("ref", Accessor_Create(this, WeakRef_GetRef, nullptr), kPropertyBuiltin);
}

CWeakRef::~CWeakRef() {
    // Off the list before the base destructor runs: a weak reference freed by
    // the GC thread left it in slot 8, on the main thread, so this only runs
    // for one deleted on the main thread while listed.
    WeakRefList_Remove(this);
    if (target != nullptr) LeaveWeakList(target, this);
    target = nullptr;
}

void CWeakRef::SetTarget(ZBObjectBase* object) {
    if (target != nullptr && target != object) LeaveWeakList(target, this);
    target = object;
}

void CWeakRef::ClearWeakRefs() {
    WeakRefList_Remove(this);
    if (target != nullptr) {
        LeaveWeakList(target, this);
        target = nullptr;
    }
    ZBObjectBase::ClearWeakRefs();
}

void CWeakRef::Free(bool keepSmallMap) {
    ClearWeakRefs();
    ReleaseVars(keepSmallMap, nullptr);
    delete this;
}

void CWeakRef::FreeToList(bool keepSmallMap, DecrefList* list) {
    ReleaseVars(keepSmallMap, list);
    delete this;
}

void WeakRef_ClearWhere(bool (*isGone)(const ZBObjectBase* target)) {
    for (int32_t i = 0; i < g_weakRefListCount; ++i) {
        CWeakRef* ref = g_weakRefList[i];
        if (ref->target != nullptr && isGone(ref->target)) ref->SetTarget(nullptr);
    }
}

// ---- method values ----

CScriptRef::CScriptRef() : ZBObjectBase(0, VALUE_UNSET) {
    Value_InitUnset(&first);
    first.flags = 0;
    Value_InitUnset(&boundSelf);
    boundSelf.flags = 0;
    GC_RegisterObject(this);
    kind = OBJECT_KIND_METHOD;
}

CScriptRef::~CScriptRef() {
    Value_Free(&first);
    Value_Free(&boundSelf);
}

bool CScriptRef::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    GC_MarkValue(&first);
    GC_MarkValue(&boundSelf);
    GC_QueueMark(statics, false);
    return true;
}

void CScriptRef::Free(bool keepSmallMap) {
    ClearWeakRefs();
    ReleaseVars(keepSmallMap, nullptr);
    delete this;
}

void CScriptRef::FreeToList(bool keepSmallMap, DecrefList* list) {
    ReleaseVars(keepSmallMap, list);
    delete this;
}

void Method_ToStringText(RValue* result, ZBObjectBase* method) {
    auto* ref = dynamic_cast<CScriptRef*>(method);
    const char* name = ref != nullptr ? ref->name : nullptr;
    Value_Free(result);
    result->flags = 0;
    if (name == nullptr || name[0] == '\0') {
        Value_InitString(result, "function");
        return;
    }
    size_t n = strlen(name);
    char* text = static_cast<char*>(Memory_Alloc(n + 10, __FILE__, __LINE__, false));
    memcpy(text, "function ", 9);
    memcpy(text + 9, name, n + 1);
    Value_InitString(result, text);
    Memory_Free(text, 0);
}

// ---- the object container ----

GCObjectContainer::GCObjectContainer() : ZBObjectBase(0, VALUE_UNSET), map(new PtrHashMap(kContainerMinBuckets)) {
    GC_RegisterObject(this);
    kind = OBJECT_KIND_CONTAINER;
}

GCObjectContainer::~GCObjectContainer() {
    delete map;
    map = nullptr;
    if (g_ObjectContainer == this) g_ObjectContainer = nullptr;
}

bool GCObjectContainer::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (map->IsUsed(i)) GC_QueueMark(static_cast<ZBObjectBase*>(map->entries[i].value), false);
    }
    return true;
}

void GCObjectContainer::Free(bool keepSmallMap) {
    ReleaseVars(keepSmallMap, nullptr);
    delete this;
}

void GCObjectContainer::FreeToList(bool keepSmallMap, DecrefList* list) {
    ReleaseVars(keepSmallMap, list);
    delete this;
}

void ObjectContainer_Add(ZBObjectBase* object) {
    if (g_ObjectContainer == nullptr || object == nullptr) return;
    g_ObjectContainer->map->Insert(object, object);
    GC_WriteBarrier(g_ObjectContainer, object);
}

void ObjectContainer_Remove(ZBObjectBase* object) {
    if (object == nullptr) return;
    // An instance lets go of its body first, container or not: the physics
    // world is the main thread's, and the collector may free the instance on
    // its own thread.
    if (object->kind == OBJECT_KIND_INSTANCE && g_Instances.freeBody != nullptr) g_Instances.freeBody(object);
    if (g_ObjectContainer == nullptr) return;
    PtrHashMap* map = g_ObjectContainer->map;
    if (!map->Remove(object)) return;
    if (map->count * 4 < map->capacity) map->Shrink(kContainerMinBuckets);
}

// ---- collector operations ----

bool ZBObjectBase::Mark() {
    bool force = GC_TakeForceFlag();
    if (!force && generation > GC_HighestGenerationMarked()) return false;
    if (markStamp == GC_GetStamp()) return false;
    markStamp = GC_GetStamp();
    flags &= ~kObjectFlagDisposed;
    GC_NoteMarked(this);
    GC_QueueMark(prototype, false);
    if (varMap != nullptr) {
        for (int32_t i = 0; i < varMap->capacity; ++i) {
            if (varMap->IsUsed(i)) GC_MarkValue(varMap->entries[i].value);
        }
    }
    if (slots != nullptr) {
        for (uint32_t i = 0; i < slotCount && i < slotCapacity; ++i) GC_MarkValue(&slots[i]);
    }
    for (uint32_t i = 0; i < weakRefCount; ++i) GC_QueueMark(weakRefs[i], false);
    // An array holder (kind 5 is only ever a GCArrayThing) has no Mark of its
    // own: its elements are its children.
    if (kind == OBJECT_KIND_ARRAY_HOLDER) {
        const ArrayData* array = static_cast<GCArrayThing*>(this)->data;
        if (array != nullptr) {
            for (int32_t i = 0; i < array->length; ++i) GC_MarkValue(&array->elements[i]);
        }
    }
    return true;
}

void ZBObjectBase::MarkOnly() {
    if (markStamp == GC_GetStamp()) return;
    markStamp = GC_GetStamp();
    GC_NoteMarked(this);
}

void ZBObjectBase::MarkChildrenOnly() {
    if (prototype != nullptr) prototype->MarkOnly();
    if (varMap != nullptr) {
        for (int32_t i = 0; i < varMap->capacity; ++i) {
            if (varMap->IsUsed(i) && HoldsObject(varMap->entries[i].value)) varMap->entries[i].value->obj->MarkOnly();
        }
    }
    if (slots != nullptr) {
        for (uint32_t i = 0; i < slotCount && i < slotCapacity; ++i) {
            if (HoldsObject(&slots[i])) slots[i].obj->MarkOnly();
        }
    }
}

void ZBObjectBase::Free(bool keepSmallMap) {
    ClearWeakRefs();
    ReleaseVars(keepSmallMap, nullptr);
}

void ZBObjectBase::FreeToList(bool keepSmallMap, DecrefList* list) { ReleaseVars(keepSmallMap, list); }

ZBObjectBase* ZBObjectBase::GetDisposeMethod() {
    if (!g_GameRunning) return nullptr;
    // The own variable, wherever it is kept: a dense slot or the map.
    RValue* cell = FindVarByName(kDisposeName);
    if (cell == nullptr || Value_Kind(cell) != VALUE_OBJECT) return nullptr;
    return cell->obj;
}

// ---- allocation and recycling ----

bool ObjectKind_IsRecycled(int32_t kind) {
    return kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_PROPERTY_PAIR || kind == OBJECT_KIND_ACCESSOR;
}

void ObjectRecycle_Push(ZBObjectBase* object) {
    if (object == nullptr || !ValidKind(object->kind)) return;
    ZBObjectBase*& head = g_ObjectFreeLists[object->kind];
    object->prevFree = nullptr;
    object->nextFree = head;
    if (head != nullptr) head->prevFree = object;
    head = object;
}

void ObjectRecycle_PushPending(ZBObjectBase* object) {
    if (object == nullptr || !ValidKind(object->kind)) return;
    PendingList& list = g_pendingLists[object->kind];
    object->prevFree = nullptr;
    object->nextFree = list.head;
    if (list.head != nullptr) list.head->prevFree = object;
    list.head = object;
    if (list.tail == nullptr) list.tail = object;
}

void ObjectRecycle_SplicePending() {
    for (int32_t kind = 0; kind < kObjectKindCount; ++kind) {
        PendingList& list = g_pendingLists[kind];
        if (list.head == nullptr) continue;
        list.tail->nextFree = g_ObjectFreeLists[kind];
        if (g_ObjectFreeLists[kind] != nullptr) g_ObjectFreeLists[kind]->prevFree = list.tail;
        g_ObjectFreeLists[kind] = list.head;
        list = PendingList{nullptr, nullptr};
    }
}

namespace {

ZBObjectBase* TakeRecycled(int32_t kind) {
    if (!ValidKind(kind)) return nullptr;
    ZBObjectBase* object = g_ObjectFreeLists[kind];
    if (object == nullptr) return nullptr;
    g_ObjectFreeLists[kind] = object->nextFree;
    if (object->nextFree != nullptr) object->nextFree->prevFree = nullptr;
    object->nextFree = nullptr;
    object->prevFree = nullptr;
    return object;
}

// Gives the first n dense slots the default kind (undefined slots stay as
// allocated, zeroed).
void StampSlotKinds(ZBObjectBase* object, uint32_t n) {
    if (object->slots == nullptr || object->defaultKind == VALUE_UNDEFINED) return;
    for (uint32_t i = 0; i < n && i < object->slotCapacity; ++i) object->slots[i].kind = object->defaultKind;
}

}  // namespace

ZBObjectBase* ZBObjectBase_Alloc(uint32_t slotNumber, uint32_t defaultKind, int32_t objectKind, bool allocateSlots) {
    ZBObjectBase* object = TakeRecycled(objectKind);
    if (object != nullptr) {
        if (allocateSlots && object->slots != nullptr && object->slotCapacity < slotNumber) {
            object->slots = static_cast<RValue*>(Memory_Realloc(object->slots, sizeof(RValue) * slotNumber, __FILE__, __LINE__));
            object->slotCapacity = slotNumber;
        }
        object->slotCount = slotNumber;
        object->defaultKind = defaultKind;
        object->kind = objectKind;
        object->prototype = nullptr;
        // A recycled record looks like a new one: no class, no hooks.
        object->className = nullptr;
        object->getOwnProperty = nullptr;
        object->deleteProperty = nullptr;
        object->defineOwnProperty = nullptr;
        StampSlotKinds(object, slotNumber);
    } else {
        object = new ZBObjectBase(slotNumber, defaultKind);
        object->kind = objectKind;
    }
    if (allocateSlots && object->slots == nullptr && slotNumber > 0) {
        object->slots = static_cast<RValue*>(Memory_Alloc(sizeof(RValue) * slotNumber, __FILE__, __LINE__, true));
        object->slotCapacity = slotNumber;
        StampSlotKinds(object, slotNumber);
    }
    GC_RegisterObject(object);
    object->birthStamp = GC_GetStamp();
    object->flags = kObjectFlagExtensible;
    return object;
}

void ZBObjectBase_DeleteRecycled() {
    ObjectRecycle_SplicePending();
    for (int32_t kind = 0; kind < kObjectKindCount; ++kind) {
        while (ZBObjectBase* object = TakeRecycled(kind)) delete object;
    }
}

// ---- shared prototypes and plain structs ----

ZBObjectBase* Object_GetRootPrototype() {
    if (g_rootPrototype == nullptr) {
        g_rootPrototype = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
        g_rootPrototype->flags |= kObjectFlagExtensible;
        g_rootPrototype->className = "Object";
        // Its members ("toString") are found by name like any struct's.
        g_rootPrototype->getOwnProperty = Object_GetOwnProperty;
        ObjectContainer_Add(g_rootPrototype);
        // Whoever needs it first (the loader's global object, a struct
        // literal of compiled code, `new`), every struct has its text form
        // from here on.
        Prototype_AddToString(g_rootPrototype, Struct_ToTextRoutine);
    }
    return g_rootPrototype;
}

void Object_ForgetRootPrototype() { g_rootPrototype = nullptr; }

void Struct_SetupPlain(ZBObjectBase* object) {
    object->flags |= kObjectFlagExtensible;
    object->className = "Object";
    object->getOwnProperty = Object_GetOwnProperty;
    object->deleteProperty = Object_DeleteProperty;
    object->defineOwnProperty = Object_DefineOwnProperty;
    object->prototype = Object_GetRootPrototype();
    GC_WriteBarrier(object, object->prototype);
}

ZBObjectBase* Statics_NewObject() {
    // A plain struct (all three property hooks, the root prototype) under its
    // own class name.
    ZBObjectBase* statics = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(statics);
    statics->className = "[[Method]]";
    ObjectContainer_Add(statics);
    return statics;
}

void ZBObjectBase::SetupAccessorPrototype(ZBObjectBase** prototypeSlot, const char* classText,
                                          const char* prototypeClassText, const AccessorRow* rows, int rowCount) {
    flags |= kObjectFlagExtensible;
    className = classText;
    getOwnProperty = Object_GetOwnProperty;
    deleteProperty = Object_DeleteProperty;
    defineOwnProperty = Object_DefineOwnProperty;
    if (prototypeSlot == nullptr) return;
    if (*prototypeSlot == nullptr) {
        ZBObjectBase* root = Object_GetRootPrototype();
        ZBObjectBase* shared = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
        shared->flags |= kObjectFlagExtensible;
        shared->prototype = root;
        GC_WriteBarrier(shared, root);
        shared->className = prototypeClassText;
        shared->getOwnProperty = Object_GetOwnProperty;
        for (int i = 0; i < rowCount; ++i) {
            int32_t id = Variable_GetMemberId(shared, rows[i].name);
            RValue* cell = shared->GetOrCreateVarSlot(id);
            Value_Free(cell);
            Value_InitUndefined(cell);
            ZBObjectBase* accessor = Accessor_Create(nullptr, rows[i].getter, rows[i].setter);
            Value_InitObject(cell, accessor);
            cell->flags = 0;
            GC_WriteBarrier(shared, accessor);
        }
        ObjectContainer_Add(shared);
        *prototypeSlot = shared;
    }
    prototype = *prototypeSlot;
    GC_WriteBarrier(this, prototype);
}
