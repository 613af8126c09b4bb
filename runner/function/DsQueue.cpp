// Queues (first in, first out), stacks (last in, first out) and priority
// queues (unordered pairs of value and priority, searched by a scan).
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_GC.h"
#include "runner/function/DsContainers.h"

namespace {
// Every array of these containers grows by this many slots.
constexpr int32_t kGrowth = 16;
// A queue compacts once more than this many values were taken from its front.
constexpr int32_t kQueueCompactHead = 16;

void ReallocSlots(RValue** items, int32_t slots) {
    Memory_ReallocField(reinterpret_cast<void**>(items), sizeof(RValue) * static_cast<size_t>(slots), __FILE__,
                        __LINE__);
}

void ReleaseSlots(RValue* items, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        Value_Free(&items[i]);
        Value_InitUndefined(&items[i]);
    }
}

void ZeroSlot(RValue* slot) {
    slot->bits = 0;
    slot->flags = 0;
    slot->kind = VALUE_REAL;
}

// Copies n source slots into a fresh array of n slots, references taken; the
// caller holds the proxy on the root stack.
void CopySlots(RValue** items, const RValue* source, int32_t n) {
    ReallocSlots(items, n);
    for (int32_t i = 0; i < n; ++i) {
        ZeroSlot(&(*items)[i]);
        Ds_StoreHeld(&(*items)[i], &source[i]);
    }
}
}  // namespace

// ---- queue ----

CDS_Queue::~CDS_Queue() {
    Clear();
    Memory_Free(items, 0);
    items = nullptr;
    Ds_DetachProxy(&proxy);
}

void CDS_Queue::Enqueue(const RValue* value) {
    if (end >= capacity) {
        ReallocSlots(&items, end + kGrowth);
        capacity = end + kGrowth;
    }
    Ds_StoreValue(&proxy, DS_KIND_QUEUE, this, &items[end], value);
    ++end;
}

RValue* CDS_Queue::Dequeue() {
    if (head == end) return nullptr;
    RValue* answer = &items[head];
    ++head;
    if (head > kQueueCompactHead && head > end / 2) {
        // The live values move to the front. With head > end / 2 they land
        // below the slot handed back, which keeps its value for the caller.
        int32_t live = end - head;
        for (int32_t i = 0; i < live; ++i) {
            Value_Free(&items[i]);
            items[i] = items[head + i];
            ZeroSlot(&items[head + i]);
        }
        end = live;
        head = 0;
    }
    return answer;
}

void CDS_Queue::Clear() {
    if (items != nullptr) ReleaseSlots(items, capacity);
    head = 0;
    end = 0;
    capacity = 0;
    Ds_DetachProxy(&proxy);
}

void CDS_Queue::Assign(const CDS_Queue* source) {
    if (source == nullptr) {
        Clear();
        return;
    }
    // A queue copied onto itself keeps its values: releasing every slot first
    // and then copying the released slots back would leave each one pointing
    // at freed strings, arrays and structs.
    if (source == this) return;
    if (items != nullptr) ReleaseSlots(items, capacity);
    end = source->end;
    head = source->head;
    capacity = source->capacity;
    if (proxy == nullptr && source->proxy != nullptr) Ds_EnsureProxy(&proxy, DS_KIND_QUEUE, this);
    DsRootHold hold(proxy);
    CopySlots(&items, source->items, capacity);
}

// ---- stack ----

CDS_Stack::~CDS_Stack() {
    Clear();
    Ds_DetachProxy(&proxy);
}

void CDS_Stack::Push(const RValue* value) {
    if (count >= capacity) {
        ReallocSlots(&items, count + kGrowth);
        capacity = count + kGrowth;
    }
    Ds_StoreValue(&proxy, DS_KIND_STACK, this, &items[count], value);
    ++count;
}

RValue* CDS_Stack::Pop() {
    if (count == 0) return nullptr;
    --count;
    return &items[count];
}

void CDS_Stack::Clear() {
    if (items != nullptr) ReleaseSlots(items, count);
    count = 0;
    capacity = 0;
    Memory_Free(items, 0);
    items = nullptr;
    Ds_DetachProxy(&proxy);
}

void CDS_Stack::Assign(const CDS_Stack* source) {
    if (source == nullptr) {
        Clear();
        return;
    }
    // A stack copied onto itself keeps its values, as a queue does.
    if (source == this) return;
    if (items != nullptr) ReleaseSlots(items, count);
    count = source->count;
    capacity = source->capacity;
    if (proxy == nullptr && source->proxy != nullptr) Ds_EnsureProxy(&proxy, DS_KIND_STACK, this);
    DsRootHold hold(proxy);
    CopySlots(&items, source->items, capacity);
}

// ---- priority queue ----

CDS_Priority::~CDS_Priority() {
    Clear();
    Ds_DetachProxy(&proxy);
}

void CDS_Priority::Add(const RValue* value, const RValue* priority) {
    if (count >= valueCapacity) {
        ReallocSlots(&values, count + kGrowth);
        ReallocSlots(&priorities, count + kGrowth);
        valueCapacity = count + kGrowth;
        priorityCapacity = count + kGrowth;
    }
    if (Ds_IsCollectable(value) || Ds_IsCollectable(priority)) Ds_EnsureProxy(&proxy, DS_KIND_PRIORITY, this);
    DsRootHold hold(proxy);
    Ds_StoreHeld(&values[count], value);
    Ds_StoreHeld(&priorities[count], priority);
    ++count;
}

int32_t CDS_Priority::BestIndex(bool highest) const {
    if (count == 0) return -1;
    int32_t best = 0;
    for (int32_t i = 1; i < count; ++i) {
        int32_t c = Ds_Compare(&priorities[i], &priorities[best]);
        if (highest ? c == 1 : c < 0) best = i;
    }
    return best;
}

int32_t CDS_Priority::IndexOf(const RValue* value) const {
    for (int32_t i = 0; i < count; ++i) {
        if (Ds_Compare(&values[i], value) == 0) return i;
    }
    return -1;
}

void CDS_Priority::RemoveAt(int32_t index) {
    Value_Free(&values[index]);
    Value_Free(&priorities[index]);
    int32_t last = count - 1;
    if (index != last) {
        values[index] = values[last];
        priorities[index] = priorities[last];
    }
    ZeroSlot(&values[last]);
    ZeroSlot(&priorities[last]);
    --count;
}

RValue* CDS_Priority::FindMax() {
    int32_t i = BestIndex(true);
    return i < 0 ? nullptr : &values[i];
}

RValue* CDS_Priority::FindMin() {
    int32_t i = BestIndex(false);
    return i < 0 ? nullptr : &values[i];
}

void CDS_Priority::DeleteMax(RValue* result) {
    Value_Free(result);
    result->flags = 0;
    Value_InitReal(result, 0);
    int32_t i = BestIndex(true);
    if (i < 0) return;
    Value_Copy(result, &values[i]);
    RemoveAt(i);
}

void CDS_Priority::DeleteMin(RValue* result) {
    Value_Free(result);
    result->flags = 0;
    Value_InitReal(result, 0);
    int32_t i = BestIndex(false);
    if (i < 0) return;
    Value_Copy(result, &values[i]);
    RemoveAt(i);
}

RValue* CDS_Priority::FindPriority(const RValue* value) {
    int32_t i = IndexOf(value);
    return i < 0 ? nullptr : &priorities[i];
}

void CDS_Priority::ChangePriority(const RValue* value, const RValue* priority) {
    int32_t i = IndexOf(value);
    if (i < 0) return;
    if (Ds_IsCollectable(value) || Ds_IsCollectable(priority)) Ds_EnsureProxy(&proxy, DS_KIND_PRIORITY, this);
    DsRootHold hold(proxy);
    Ds_StoreHeld(&priorities[i], priority);
}

void CDS_Priority::DeleteValue(const RValue* value) {
    int32_t i = IndexOf(value);
    if (i >= 0) RemoveAt(i);
}

void CDS_Priority::Clear() {
    count = 0;
    if (values != nullptr) ReleaseSlots(values, valueCapacity);
    if (priorities != nullptr) ReleaseSlots(priorities, priorityCapacity);
    Memory_Free(values, 0);
    Memory_Free(priorities, 0);
    values = nullptr;
    priorities = nullptr;
    valueCapacity = 0;
    priorityCapacity = 0;
    Ds_DetachProxy(&proxy);
}

void CDS_Priority::Assign(const CDS_Priority* source) {
    if (source == nullptr) {
        Clear();
        return;
    }
    // A priority queue copied onto itself keeps its entries, as a queue does.
    if (source == this) return;
    if (values != nullptr) ReleaseSlots(values, valueCapacity);
    if (priorities != nullptr) ReleaseSlots(priorities, priorityCapacity);
    count = source->count;
    if (proxy == nullptr && source->proxy != nullptr) Ds_EnsureProxy(&proxy, DS_KIND_PRIORITY, this);
    DsRootHold hold(proxy);
    valueCapacity = source->valueCapacity;
    CopySlots(&values, source->values, valueCapacity);
    priorityCapacity = source->priorityCapacity;
    CopySlots(&priorities, source->priorities, priorityCapacity);
}
