// The list container: a growable array of values in insertion order.
#include <stdlib.h>
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/run/Random.h"

namespace {
// Appending grows by an eighth of the capacity, at least this many slots.
constexpr int32_t kListMinGrowth = 16;
// Insert and Set grow by exactly this many slots.
constexpr int32_t kListStepGrowth = 16;
// Shuffling makes this many swaps per element.
constexpr int32_t kShuffleSwapsPerElement = 8;

// Overwrites without releasing, so the slot must no longer own a value. It is left as the real 0.
void ZeroSlot(RValue* slot) {
    slot->bits = 0;
    slot->flags = 0;
    slot->kind = VALUE_REAL;
}
}  // namespace

// Clear has to run before the array is freed, since it walks the items to release them and their
// nested structures.
CDS_List::~CDS_List() {
    Clear();
    Memory_Free(items, 0);
    items = nullptr;
    capacity = 0;
    Ds_DetachProxy(&proxy);
}

// Changes the capacity only, never the count. The array may move, so pointers obtained from
// GetItem do not outlive a call that gets here.
void CDS_List::Reserve(int32_t slots) {
    Memory_ReallocField(reinterpret_cast<void**>(&items), sizeof(RValue) * static_cast<size_t>(slots), __FILE__,
                        __LINE__);
    capacity = slots;
}

void CDS_List::Add(const RValue* value) {
    if (count >= capacity) {
        // An empty list gets 16 slots. The eighth takes over from a capacity of 136 on; at 200 it
        // adds 25.
        int32_t growth = capacity >> 3;
        if (growth < kListMinGrowth) growth = kListMinGrowth;
        Reserve(count + growth);
    }
    Store(&items[count], value);
    ++count;
}

void CDS_List::Insert(int32_t index, const RValue* value) {
    // An index equal to count is allowed and appends; anything outside is ignored without a
    // report.
    if (index < 0 || index > count) return;
    if (count >= capacity) Reserve(count + kListStepGrowth);
    memmove(&items[index + 1], &items[index], sizeof(RValue) * static_cast<size_t>(count - index));
    // After the move this slot still holds the bits of the value that now lives at index + 1.
    // Resetting it leaves that value with one owner before Store writes here.
    Value_InitUnset(&items[index]);
    items[index].flags = 0;
    Store(&items[index], value);
    ++count;
}

void CDS_List::Delete(int32_t index) {
    if (index < 0 || index >= count) return;
    Value_Free(&items[index]);
    memmove(&items[index], &items[index + 1], sizeof(RValue) * static_cast<size_t>(count - index - 1));
    // The last slot is a bitwise duplicate of its neighbour after the move, so it is zeroed, not
    // freed.
    ZeroSlot(&items[count - 1]);
    --count;
}

// Returns previous itself, so a successful call without previous also gives null; only callers
// that pass one can tell failure from the return value.
RValue* CDS_List::Set(int32_t index, const RValue* value, RValue* previous) {
    if (index < 0) {
        Error_ReportRuntime("DS_LIST index is negative (%d)\n", index);
        return nullptr;
    }
    if (index >= kDsMaxSlots) {
        // The slots up to it could never be allocated.
        Error_ReportRuntime("DS_LIST index is too large (%d)\n", index);
        return nullptr;
    }
    // Setting past the end extends the list: with count 3 and capacity 16, index 40 gives count 41
    // and capacity 57.
    if (index >= count) count = index + 1;
    if (count >= capacity) Reserve(count + kListStepGrowth);
    // The old value is copied out before Store replaces it, and the caller then has to free that
    // copy.
    if (previous != nullptr) Value_Copy(previous, &items[index]);
    Store(&items[index], value);
    return previous;
}

void CDS_List::Replace(int32_t index, const RValue* value) {
    if (index < 0 || index >= count) {
        Error_ReportRuntime("ds_list_replace :: Trying to access an out-of-bounds index [| %d]", index);
        return;
    }
    Value_Free(&items[index]);
    Value_InitUndefined(&items[index]);
    Store(&items[index], value);
}

RValue* CDS_List::GetItem(int32_t index) { return index < 0 || index >= count ? nullptr : &items[index]; }

int32_t CDS_List::FindIndex(const RValue* value) {
    for (int32_t i = 0; i < count; ++i) {
        if (Ds_Compare(&items[i], value) == 0) return i;
    }
    return -1;
}

void CDS_List::Clear() {
    DsMutexHold hold;
    Ds_BeginClear(&visitStamp);
    for (int32_t i = 0; i < count; ++i) {
        // Must come before the mask below, which strips the marks that tell a nested map or list
        // from a plain number.
        Ds_DestroyNested(&items[i]);
        items[i].kind &= 0xFFFF;
        Value_Free(&items[i]);
        Value_InitUndefined(&items[i]);
    }
    Ds_EndClear();
    if (items != nullptr) memset(items, 0, sizeof(RValue) * static_cast<size_t>(capacity));
    count = 0;
    Ds_DetachProxy(&proxy);
}

void CDS_List::Assign(const CDS_List* source) {
    if (source == nullptr) {
        Clear();
        return;
    }
    // A list copied onto itself keeps what it holds: releasing every value
    // first and then copying the released slots back would leave each one
    // pointing at freed strings, arrays and structs.
    if (source == this) return;
    // Releases the values only; unlike Clear, it makes no Ds_DestroyNested call for marked ones.
    for (int32_t i = 0; i < count; ++i) Value_Free(&items[i]);
    if (items != nullptr) memset(items, 0, sizeof(RValue) * static_cast<size_t>(capacity));
    count = source->count;
    Reserve(source->capacity);
    if (proxy == nullptr && source->proxy != nullptr) Ds_EnsureProxy(&proxy, DS_KIND_LIST, this);
    DsRootHold hold(proxy);
    for (int32_t i = 0; i < capacity; ++i) Ds_StoreHeld(&items[i], &source->items[i]);
}

namespace {
// qsort passes no context to its comparison, so the direction travels through this variable, and
// two sorts cannot run at once.
int32_t g_sortDirection = 1;
int CompareElements(const void* a, const void* b) {
    return Ds_Compare(static_cast<const RValue*>(a), static_cast<const RValue*>(b)) * g_sortDirection;
}
}  // namespace

void CDS_List::Sort(bool ascending) {
    if (count < 2) return;
    g_sortDirection = ascending ? 1 : -1;
    // Elements are moved as raw bytes, so ownership moves with them. The order of equal elements
    // is unspecified.
    qsort(items, static_cast<size_t>(count), sizeof(RValue), CompareElements);
}

void CDS_List::Shuffle() {
    // Five elements get 40 swaps. An empty list makes no pass, so no random number is drawn for a
    // range of 0.
    for (int32_t pass = 0; pass < count * kShuffleSwapsPerElement; ++pass) {
        uint32_t i1 = Random_IRandom(count);
        uint32_t i2 = Random_IRandom(count);
        RValue t = items[i1];
        items[i1] = items[i2];
        items[i2] = t;
    }
}
