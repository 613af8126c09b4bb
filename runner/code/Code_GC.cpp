#include "runner/code/Code_GC.h"

#include <string.h>

#include <typeinfo>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Thread.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Cells.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"

// Invariants kept by this file:
// - table[i] is either null or an object whose slotIndex is i; liveCount is the
//   number of non-null entries.
// - Every free-range pair [first, last] has first <= last; a range may name
//   slots that were taken since (registration checks the slot is empty).
// - searchHint is at most every slot freed since it was last set.
// - A generation's [lowest, highest] covers the slots of its objects
//   (0x7FFFFFFF, -1 when empty).

bool g_GCEnabled = true;

namespace {

const char kRegisterOffMainThread[] =
    "You are allocating a struct/array on a thread - this can also be caused by putting an object/array into a data "
    "structure (i.e. a ds_map) on a thread";
const char kBarrierOffMainThread[] =
    "You are copying a struct/array to another struct/array or a data structure on a thread";

// The object table starts with room for 128 objects and grows by half again.
constexpr int32_t kObjectTableFirstCapacity = 128;

struct FreeRange {
    int32_t first;
    int32_t last;
};

struct ObjectTable {
    ZBObjectBase** slots = nullptr;
    int32_t capacity = 0;
    int32_t liveCount = 0;
    int32_t searchHint = 0;
    FreeRange* ranges = nullptr;  // stack; room for capacity pairs
    int32_t rangeCount = 0;
};
ObjectTable g_table;

// The window of the collection in progress: [windowStart, windowEnd); empty
// while no collection runs, so registration may use any slot.
int32_t g_windowStart = 0;
int32_t g_windowEnd = 0;

struct GenerationRange {
    int32_t lowest = 0x7FFFFFFF;
    int32_t highest = -1;
};
GenerationRange g_generations[kGCGenerationCount];

int32_t g_allocGeneration = 0;
uint32_t g_stamp = 1;             // incremented when a collection starts
bool g_forceFlag = true;          // the next Mark ignores the generation limit once
int32_t g_highestMarked = 5;      // generations above it are not marked; 5 between collections
int32_t g_markedCount = 0;

// Mark bitmap: one bit per table slot.
uint32_t* g_markBits = nullptr;
int32_t g_markWords = 0;

struct MarkEntry {
    ZBObjectBase* object;
    bool force;
};
MarkEntry* g_markStack = nullptr;
int32_t g_markDepth = 0;
int32_t g_markCapacity = 0;

int32_t g_droppedWatermark = -1;

// The root stack: a growable array of objects in the engine allocator.
ZBObjectBase** g_rootStack = nullptr;
int g_rootDepth = 0;
int g_rootCapacity = 0;

bool InWindow(int32_t index) { return index >= g_windowStart && index < g_windowEnd; }

void PushRange(int32_t first, int32_t last) {
    // The stack has room for one pair per slot; a push on a full stack drops
    // the range, and the linear scans of registration still find its slots.
    if (g_table.rangeCount >= g_table.capacity) return;
    g_table.ranges[g_table.rangeCount++] = FreeRange{first, last};
}

void GrowTable() {
    int32_t window = g_windowEnd - g_windowStart;
    int32_t oldCapacity = g_table.capacity;
    int32_t newCapacity = oldCapacity == 0 ? kObjectTableFirstCapacity : (oldCapacity + window) * 3 / 2;
    g_table.slots = static_cast<ZBObjectBase**>(
        Memory_Realloc(g_table.slots, sizeof(ZBObjectBase*) * static_cast<size_t>(newCapacity), __FILE__, __LINE__));
    memset(g_table.slots + oldCapacity, 0, sizeof(ZBObjectBase*) * static_cast<size_t>(newCapacity - oldCapacity));
    g_table.ranges = static_cast<FreeRange*>(
        Memory_Realloc(g_table.ranges, sizeof(FreeRange) * static_cast<size_t>(newCapacity), __FILE__, __LINE__));
    g_table.capacity = newCapacity;
    PushRange(oldCapacity, newCapacity - 1);
    int32_t words = (newCapacity + 31) / 32;
    g_markBits = static_cast<uint32_t*>(Memory_Realloc(g_markBits, sizeof(uint32_t) * static_cast<size_t>(words), __FILE__, __LINE__));
    memset(g_markBits + g_markWords, 0, sizeof(uint32_t) * static_cast<size_t>(words - g_markWords));
    g_markWords = words;
}

// A free slot from the free ranges, or -1.
int32_t TakeFromRanges() {
    while (g_table.rangeCount > 0) {
        FreeRange& top = g_table.ranges[g_table.rangeCount - 1];
        int32_t candidate = top.first++;
        if (top.first > top.last) --g_table.rangeCount;
        if (!InWindow(candidate) && candidate < g_table.capacity && g_table.slots[candidate] == nullptr) return candidate;
    }
    return -1;
}

int32_t ScanForEmpty(int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        if (!InWindow(i) && g_table.slots[i] == nullptr) return i;
    }
    return -1;
}

// A free slot by linear search: from the hint up to the window, then past the
// window (wrapping to 0), then from the window's end to the hint.
int32_t ScanTable() {
    int32_t capacity = g_table.capacity;
    int32_t hint = g_table.searchHint;
    int32_t upTo = (g_windowEnd > g_windowStart && hint < g_windowStart) ? g_windowStart : capacity;
    int32_t found = ScanForEmpty(hint, upTo);
    if (found >= 0) return found;
    int32_t outside = capacity - (g_windowEnd - g_windowStart);
    for (int32_t n = 0, i = g_windowEnd % capacity; n < outside; ++n, i = (i + 1) % capacity) {
        if (!InWindow(i) && g_table.slots[i] == nullptr) return i;
    }
    return ScanForEmpty(g_windowEnd, hint);
}

void GrowArray(void** array, int32_t* capacity, int32_t needed, size_t entrySize) {
    if (needed <= *capacity) return;
    int32_t grown = *capacity ? *capacity * 2 : 1;
    while (grown < needed) grown *= 2;
    *array = Memory_Realloc(*array, entrySize * static_cast<size_t>(grown), __FILE__, __LINE__);
    *capacity = grown;
}

}  // namespace

// ---- write barrier and dropped references ----

void GC_WriteBarrier(ZBObjectBase* container, ZBObjectBase* object) {
    if (!g_GCEnabled || container == nullptr || object == nullptr) return;
    Thread_AssertMainThread(kBarrierOffMainThread);
    // Remembered sets arrive with the generational collection; until then
    // every object is kept by its owner and the barrier has nothing to record.
}

void GC_NoteDroppedRef(ZBObjectBase* object) {
    if (object != nullptr && object->generation > g_droppedWatermark) g_droppedWatermark = object->generation;
}

int32_t GC_DroppedWatermark() { return g_droppedWatermark; }
void GC_ResetDroppedWatermark() { g_droppedWatermark = -1; }

// ---- root stack ----

void RootStack_Push(ZBObjectBase* object) {
    if (!g_GCEnabled) return;
    if (g_rootDepth == g_rootCapacity) {
        int grown = g_rootCapacity ? g_rootCapacity * 2 : 64;
        g_rootStack = static_cast<ZBObjectBase**>(Memory_Realloc(g_rootStack, sizeof(ZBObjectBase*) * grown, __FILE__, __LINE__));
        g_rootCapacity = grown;
    }
    g_rootStack[g_rootDepth++] = object;
}

void RootStack_Pop(int n) {
    g_rootDepth -= n;
    if (g_rootDepth < 0) g_rootDepth = 0;
}

ZBObjectBase* RootStack_Top() { return g_rootDepth > 0 ? g_rootStack[g_rootDepth - 1] : nullptr; }
int RootStack_Depth() { return g_rootDepth; }

// ---- object table ----

int32_t GC_RegisterObject(ZBObjectBase* object) {
    if (!g_GCEnabled || object == nullptr) return -1;
    Thread_AssertMainThread(kRegisterOffMainThread);
    int32_t window = g_windowEnd - g_windowStart;
    if (g_table.capacity == 0 || g_table.liveCount >= g_table.capacity - window) GrowTable();
    int32_t index = TakeFromRanges();
    if (index < 0) index = ScanTable();
    g_table.slots[index] = object;
    ++g_table.liveCount;
    g_table.searchHint = index;
    object->slotIndex = index;
    object->generation = g_allocGeneration;
    GC_ExtendSlotRange(g_allocGeneration, index);
    return index;
}

void GC_FreeObjectSlot(int32_t index) {
    if (index < 0 || index >= g_table.capacity || g_table.slots[index] == nullptr) return;
    g_table.slots[index] = nullptr;
    PushRange(index, index);
    --g_table.liveCount;
    if (index < g_table.searchHint) g_table.searchHint = index;
}

ZBObjectBase* GC_ObjectAt(int32_t index) {
    if (index < 0 || index >= g_table.capacity) return nullptr;
    return g_table.slots[index];
}

int32_t GC_LiveObjectCount() { return g_table.liveCount; }
int32_t GC_ObjectTableCapacity() { return g_table.capacity; }

// ---- generations ----

int32_t GC_GetAllocGeneration() { return g_allocGeneration; }
void GC_SetAllocGeneration(int32_t generation) { g_allocGeneration = generation; }
uint32_t GC_GetStamp() { return g_stamp; }

void GC_ExtendSlotRange(int32_t generation, int32_t slot) {
    if (generation < 0 || generation >= kGCGenerationCount || slot < 0) return;
    GenerationRange& range = g_generations[generation];
    if (slot < range.lowest) range.lowest = slot;
    if (slot > range.highest) range.highest = slot;
}

void GC_GetSlotRange(int32_t generation, int32_t* lowest, int32_t* highest) {
    if (generation < 0 || generation >= kGCGenerationCount) {
        *lowest = 0x7FFFFFFF;
        *highest = -1;
        return;
    }
    const GenerationRange& range = g_generations[generation];
    *lowest = range.lowest;
    *highest = range.highest;
}

// ---- marking helpers ----

void GC_QueueMark(ZBObjectBase* object, bool force) {
    if (object == nullptr || (object->flags & kObjectFlagQueued) != 0 || object->markStamp == g_stamp) return;
    if (!force && object->generation > g_highestMarked) return;
    object->flags |= kObjectFlagQueued;
    GrowArray(reinterpret_cast<void**>(&g_markStack), &g_markCapacity, g_markDepth + 1, sizeof(MarkEntry));
    g_markStack[g_markDepth++] = MarkEntry{object, force};
}

void GC_MarkValue(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_ARRAY:
        if (value->arr != nullptr) GC_QueueMark(value->arr->holder, false);
        break;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR: GC_QueueMark(value->obj, false); break;
    default: break;
    }
}

bool GC_TakeForceFlag() {
    bool force = g_forceFlag;
    g_forceFlag = false;
    return force;
}

int32_t GC_HighestGenerationMarked() { return g_highestMarked; }

void GC_NoteMarked(ZBObjectBase* object) {
    ++g_markedCount;
    int32_t index = object->slotIndex;
    if (index >= 0 && index < g_table.capacity) g_markBits[index >> 5] |= 1u << (index & 31);
}

// ---- decrement lists ----

void DecrefList_AddCell(DecrefList* list, RValue* cell) {
    memcpy(cell, &list->cellHead, sizeof(RValue*));
    if (list->cellHead == nullptr) list->cellTail = cell;
    list->cellHead = cell;
    ++list->cellCount;
}

void DecrefList_AddPending(DecrefList* list, RValue* value, bool recycleCell) {
    int32_t capacity = list->pendingCapacity;
    GrowArray(reinterpret_cast<void**>(&list->pending), &capacity, list->pendingCount + 1, sizeof(RValue*));
    if (capacity != list->pendingCapacity) {
        list->pendingRecycle = static_cast<uint8_t*>(Memory_Realloc(list->pendingRecycle, static_cast<size_t>(capacity), __FILE__, __LINE__));
        list->pendingCapacity = capacity;
    }
    list->pending[list->pendingCount] = value;
    list->pendingRecycle[list->pendingCount] = recycleCell ? 1 : 0;
    ++list->pendingCount;
}

void DecrefList_AddHolder(DecrefList* list, GCArrayThing* holder) {
    GrowArray(reinterpret_cast<void**>(&list->holders), &list->holderCapacity, list->holderCount + 1, sizeof(GCArrayThing*));
    list->holders[list->holderCount++] = holder;
}

void DecrefList_Process(DecrefList* list) {
    for (int32_t i = list->pendingCount; i-- > 0;) {
        RValue* value = list->pending[i];
        switch (Value_Kind(value)) {
        case VALUE_ARRAY:
            // The holder belongs to the collector: only the share is dropped.
            if (g_ArrayCopyOnWrite && value->arr != nullptr) --value->arr->refCount;
            break;
        case VALUE_STRING:
            if (value->str != nullptr) RefString_Release(value->str);
            break;
        default: Console_Printf("Invalid rval found in decref list\n"); break;
        }
        Value_InitUnset(value);
        if (list->pendingRecycle[i] == 1) ValueSlot_Free(value, list);
    }
    list->pendingCount = 0;
    if (list->cellHead != nullptr) ValueSlot_SpliceFree(list->cellHead, list->cellTail);
    list->cellHead = list->cellTail = nullptr;
    list->cellCount = 0;
}

void DecrefList_DeleteHolders(DecrefList* list) {
    for (int32_t i = list->holderCount; i-- > 0;) {
        GCArrayThing* holder = list->holders[i];
        if (holder == nullptr) {
            Console_Printf("NULL array found in free list\n");
            continue;
        }
        if (holder->data == nullptr) Console_Printf("Array in free list is malformed\n");
        delete holder;
    }
    list->holderCount = 0;
}

void DecrefList_Destroy(DecrefList* list) {
    Memory_Free(list->pending, 0);
    Memory_Free(list->pendingRecycle, 0);
    Memory_Free(list->holders, 0);
    *list = DecrefList{};
}

// ---- freeing one dead object ----

namespace {
// A plain object of a kind that is not recycled is deleted once released: its
// slots 6 and 7 release but do not delete (they leave that to the recycling).
bool IsPlainObject(ZBObjectBase* object) { return typeid(*object) == typeid(ZBObjectBase); }
}  // namespace

void GC_FreeObject(ZBObjectBase* object, bool keepSmallMap) {
    if (object == nullptr) return;
    if (object->kind == OBJECT_KIND_METHOD) {
        GC_FreeObjectSlot(object->slotIndex);
        object->slotIndex = -1;
        object->ClearWeakRefs();
        delete object;
        return;
    }
    if (object->slotIndex >= 0) {
        GC_FreeObjectSlot(object->slotIndex);
        object->slotIndex = -1;
        object->generation = 0;
    }
    object->className = nullptr;
    object->prototype = nullptr;
    object->flags = kObjectFlagExtensible;
    bool plain = IsPlainObject(object);
    object->Free(keepSmallMap);
    if (!plain) return;
    if (ObjectKind_IsRecycled(object->kind)) {
        ObjectRecycle_Push(object);
    } else {
        delete object;
    }
}

void GC_FreeObjectDeferred(ZBObjectBase* object, bool keepSmallMap, DecrefList* list) {
    if (object == nullptr) return;
    bool plain = IsPlainObject(object);
    object->FreeToList(keepSmallMap, list);
    if (!plain) return;
    if (ObjectKind_IsRecycled(object->kind)) {
        ObjectRecycle_PushPending(object);
    } else {
        delete object;
    }
}
