// One collection of generations 0 to g: the object table, the write barrier,
// the roots, incremental marking, the dispose pass, the sweep, promotion and
// compaction, and the statistics that pace the next collections. When and how
// much to collect, and the GC thread, are in Code_GCThread.cpp.
//
// Invariants kept by this file:
// - table[i] is either null or an object whose slotIndex is i; liveCount is the
//   number of non-null entries.
// - Every free-range pair [first, last] has first <= last; a range may name
//   slots that were taken since (registration checks the slot is empty).
// - searchHint is at most every slot freed since it was last set.
// - A generation's [lowestSlot, highestSlot] covers the slots of its objects
//   (0x7FFFFFFF, -1 when it was never widened since the last reset).
// - The window [windowStart, windowEnd) is empty unless a collection is
//   marking, sweeping or packing; registration never hands out a slot inside
//   it, so everything in the window existed when the collection started.
//   While packing, the window is the whole range being packed.
// - While packing, the objects below the cursor are placed (packed, promoted
//   and inside their generation's slot range); those from the cursor on are
//   not yet, and their generations' ranges may not cover them.
// - A mark bit inside the window is set only for a slot that holds an object
//   marked by the collection in progress.
// - An object in a remembered set has flag 0x20; an object on the mark stack
//   has flag 0x10. Both leave when its table slot is freed, so neither the sets
//   nor the stack ever hold a freed object.
// - A young object Y referenced from an older object C sits in Y's own
//   generation's remembered set, and C in the set of every generation strictly
//   between theirs: the remembered set of generation g names every object
//   outside generations 0..g-1 that can reach into them.
// - While marking, an object in the window is either marked, on the mark
//   stack, or reachable from an unmarked object in the window (the barrier
//   queues whatever is stored into a marked object or one outside the window).
// - While sweeping, an object in the window of generation <= g whose bit is
//   clear is dead, and nothing hands it out again: no live object refers to
//   it, the weak references to it were cleared when the sweep began and
//   GC_ObjectAt hides it. So the sweep may free it in any later step.
#include "runner/code/Code_GC.h"

#include <string.h>

#include <exception>
#include <typeinfo>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Scoped.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Cells.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"

bool g_GCEnabled = true;

namespace {

const char kRegisterOffMainThread[] =
    "You are allocating a struct/array on a thread - this can also be caused by putting an object/array into a data "
    "structure (i.e. a ds_map) on a thread";
const char kBarrierOffMainThread[] =
    "You are copying a struct/array to another struct/array or a data structure on a thread";
const char kDisposeName[] = "@@Dispose@@";
const char kObjectContainerName[] = "@@ObjectContainer@@";

// The object table starts with room for 128 objects and grows by half again,
// so growth stays rare without doubling a table that may hold millions.
constexpr int32_t kObjectTableFirstCapacity = 128;
// A remembered set starts with 16 buckets: most generations remember few
// objects between collections.
constexpr int32_t kRememberedSetFirstCapacity = 16;
// Highest generation marked between collections: above every generation, so
// nothing is filtered out by age.
constexpr int32_t kNoGenerationLimit = 5;
// Incremental marking reads the clock only every 32 objects: a clock read
// costs about as much as marking a small struct.
constexpr int32_t kMarksPerClockRead = 32;
// Releases of the decrement list against a time budget test the clock after
// every 8th: the frame's wait spends what is left of it on them.
constexpr int32_t kReleasesPerClockTest = 8;
// The minimum marks per step follow the allocation rate: a running average
// (weight 0.02 for the newest step) of three times the table's growth, so
// marking outpaces allocation and a collection always ends.
constexpr float kMinimumMarksKeep = 0.98f;
constexpr float kMinimumMarksNew = 0.02f;
constexpr float kMinimumMarksPerNewObject = 3.0f;
// Survivors are packed when the window holds more than twice as many slots as
// live objects: then the next window shrinks by at least half.
constexpr double kCompactWhenSlotsPerLive = 2.0;
// The sweep reads each object's flags, generation and slot index, which share
// one cache line; asking for that line 16 objects ahead hides most of the
// memory latency of a window of scattered objects. Root queuing does the same.
constexpr int32_t kSweepPrefetchDistance = 16;
// Stages of the mark stack's prefetch, in entries below the top: far enough
// for a memory read to land before the entry is popped, near enough that the
// entry is rarely buried by the children pushed meanwhile. An 8-bucket map's
// entries take three cache lines.
constexpr int32_t kMarkPrefetchObject = 12;
constexpr int32_t kMarkPrefetchMap = 8;
constexpr int32_t kMarkPrefetchEntries = 4;
constexpr int32_t kMarkPrefetchEntryLines = 3;
// Copied roots are queued in batches of 64 whenever the mark stack runs
// low: enough for the stack's prefetch to stay ahead, few enough that one
// batch never holds a step past its deadline for long.
constexpr int32_t kRootsPerRefill = 64;
constexpr int32_t kRootRefillBelowDepth = 16;
// An empty slot range.
constexpr int32_t kNoLowestSlot = 0x7FFFFFFF;
constexpr int32_t kNoHighestSlot = -1;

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

GCGeneration g_generations[kGCGenerationCount] = {
    {nullptr, 0, kNoLowestSlot, kNoHighestSlot, -1, 0, 0, 0, 0, 4096.0f, 0, 0, 0, 0},
    {nullptr, 1, kNoLowestSlot, kNoHighestSlot, -1, 0, 0, 0, 0, 4096.0f, 0, 0, 0, 0},
    {nullptr, 2, kNoLowestSlot, kNoHighestSlot, -1, 0, 0, 0, 0, 4096.0f, 0, 0, 0, 0},
    {nullptr, 3, kNoLowestSlot, kNoHighestSlot, -1, 0, 0, 0, 0, 4096.0f, 0, 0, 0, 0},
    {nullptr, 4, kNoLowestSlot, kNoHighestSlot, -1, 0, 0, 0, 0, 4096.0f, 0, 0, 0, 0},
};

// ---- collector state ----
int32_t g_state = kGCIdle;
int32_t g_collectedGeneration = 0;
int32_t g_windowStart = 0;  // [start, end): the slots of generations 0..g being collected
int32_t g_windowEnd = 0;
int32_t g_allocGeneration = 0;
uint32_t g_stamp = 1;                          // incremented when a collection starts
bool g_forceFlag = true;                       // the next Mark ignores the generation limit once
int32_t g_highestMarked = kNoGenerationLimit;  // generations above it are not marked
int32_t g_markedCount = 0;
float g_minimumMarks = 0.0f;                   // marks per step before the clock is read
int32_t g_previousLiveCount = -1;              // live count at the last marking step
uint32_t g_rootAge = 0;                        // largest age among generation g's remembered objects

ZBObjectBase* g_engineRoots[kGCEngineRootCount] = {};

// Mark bitmap: one bit per table slot.
uint32_t* g_markBits = nullptr;
int32_t g_markWords = 0;

struct MarkEntry {
    ZBObjectBase* object;
    bool force;
};
// Marking pops from the top; whatever a step leaves is where the next resumes.
MarkEntry* g_markStack = nullptr;
int32_t g_markDepth = 0;
int32_t g_markCapacity = 0;

int32_t g_droppedWatermark = -1;

// The remembered set of the generation being collected, copied when the
// collection starts; marking queues its entries a batch at a time, so the
// first step does not read every root object at once.
ZBObjectBase** g_pendingRoots = nullptr;
int32_t g_pendingRootCount = 0;
int32_t g_pendingRootCapacity = 0;
int32_t g_pendingRootNext = 0;     // next copied root to queue
bool g_pendingRootsCheck = false;  // something was freed since the copy: check each root is still remembered

// The root stack: a growable array of objects in the engine allocator.
ZBObjectBase** g_rootStack = nullptr;
int g_rootDepth = 0;
int g_rootCapacity = 0;

// Dead array holders of a sweep on the main thread: every dead object's
// references are released first, then the holders are deleted once the sweep
// is done, so no release ever reads an array record that was freed earlier in
// the same sweep.
DecrefList g_sweepList;

// Where the sweep stands.
struct SweepCursor {
    int32_t next = 0;         // next window slot to look at
    int32_t limit = 0;        // objects the table held when the sweep began
    int32_t seen = 0;         // objects met so far, live and dead
    int32_t live = 0;         // objects left in the window so far
    bool defer = false;       // dead objects go to the GC thread (never turns back on)
    bool firstBatch = false;  // the next batch handed over is the sweep's first
};
SweepCursor g_sweep;

// Where the packing stands.
struct CompactCursor {
    int32_t next = 0;        // next slot to look at
    int32_t last = -1;       // the range's last slot
    int32_t placed = 0;      // first slot after the last object placed
    int32_t sweptStart = 0;  // the swept window, where a clear bitmap word
    int32_t sweptEnd = 0;    //   stands for 32 empty slots
};
CompactCursor g_compact;

// The clock the step budget and the traversal times are measured on.
int64_t Now() { return Timing_Time(); }

bool InWindow(int32_t index) { return index >= g_windowStart && index < g_windowEnd; }
void EmptyWindow() { g_windowStart = g_windowEnd = 0; }

void GrowArray(void** array, int32_t* capacity, int32_t needed, size_t entrySize) {
    if (needed <= *capacity) return;
    int32_t grown = *capacity ? *capacity * 2 : 1;
    while (grown < needed) grown *= 2;
    *array = Memory_Realloc(*array, entrySize * static_cast<size_t>(grown), __FILE__, __LINE__);
    *capacity = grown;
}

PtrHashMap* SetOf(GCGeneration& generation) {
    if (generation.rememberedSet == nullptr) generation.rememberedSet = new PtrHashMap(kRememberedSetFirstCapacity);
    return generation.rememberedSet;
}

void ClearSet(PtrHashMap* set) {
    if (set != nullptr && set->count > 0) set->Create(set->capacity);
}

// ---- the object table ----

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

// ---- remembered sets and the mark stack ----

void RememberIn(int32_t generation, ZBObjectBase* object) { g_generations[generation].Remember(object); }

// An object on its way out leaves every set it may be in.
void ForgetEverywhere(ZBObjectBase* object) {
    for (GCGeneration& generation : g_generations) {
        if (generation.rememberedSet != nullptr) generation.rememberedSet->Remove(object);
    }
    object->flags &= ~kObjectFlagRemembered;
}

void RemoveFromMarkStack(ZBObjectBase* object) {
    for (int32_t i = g_markDepth; i-- > 0;) {
        if (g_markStack[i].object != object) continue;
        g_markStack[i] = g_markStack[--g_markDepth];
        break;
    }
    object->flags &= ~kObjectFlagQueued;
}

void ClearMarkStack() {
    for (int32_t i = 0; i < g_markDepth; ++i) g_markStack[i].object->flags &= ~kObjectFlagQueued;
    g_markDepth = 0;
}

// The barrier's shading test: an object of the collection in progress that
// marking has not reached yet.
bool NeedsShading(ZBObjectBase* object) {
    return InWindow(object->slotIndex) && object->markStamp != g_stamp && object->generation <= g_collectedGeneration;
}

bool IsMarkBitSet(int32_t index) { return (g_markBits[index >> 5] >> (index & 31)) & 1u; }

// While a sweep is in progress: the object in window slot index was not
// reached and waits to be freed.
bool IsDeadInSweep(const ZBObjectBase* object, int32_t index) {
    return g_state == kGCSweeping && InWindow(index) && !IsMarkBitSet(index) && object->generation <= g_collectedGeneration;
}

// ---- starting a collection ----

bool RoomExists() { return g_Instances.hasRoom != nullptr && g_Instances.hasRoom(); }

// Copies generation g's remembered set for the marking steps to queue. Only
// the pointers are copied: reading the objects themselves is spread over the
// steps with the rest of marking.
void CopyRememberedRoots(int32_t g) {
    g_pendingRootCount = 0;
    g_pendingRootNext = 0;
    g_pendingRootsCheck = false;
    PtrHashMap* set = g_generations[g].rememberedSet;
    if (set == nullptr || set->count == 0) return;
    GrowArray(reinterpret_cast<void**>(&g_pendingRoots), &g_pendingRootCapacity, set->count, sizeof(ZBObjectBase*));
    for (int32_t i = 0; i < set->capacity; ++i) {
        if (set->IsUsed(i)) g_pendingRoots[g_pendingRootCount++] = static_cast<ZBObjectBase*>(set->entries[i].value);
    }
}

bool RootsPending() { return g_pendingRootNext < g_pendingRootCount; }

// Queues the next few copied roots, forced. Once anything was freed during
// marking, a copied root is queued only while it is still in the set: a freed
// object leaves the sets on its way out, so no freed root is ever read.
void QueuePendingRoots() {
    int32_t g = g_collectedGeneration;
    PtrHashMap* set = g_pendingRootsCheck ? g_generations[g].rememberedSet : nullptr;
    int32_t end = g_pendingRootNext + kRootsPerRefill;
    if (end > g_pendingRootCount) end = g_pendingRootCount;
    for (int32_t i = g_pendingRootNext; i < end; ++i) {
        if (i + kSweepPrefetchDistance < g_pendingRootCount && !g_pendingRootsCheck) {
            __builtin_prefetch(&g_pendingRoots[i + kSweepPrefetchDistance]->flags);
        }
        ZBObjectBase* object = g_pendingRoots[i];
        if (g_pendingRootsCheck && (set == nullptr || set->Find(object) == nullptr)) continue;
        if (object->generation == g) {
            uint32_t age = g_stamp - object->birthStamp;
            if (age > g_rootAge) g_rootAge = age;
        }
        GC_QueueMark(object, true);
    }
    g_pendingRootNext = end;
}

// The roots of a collection of generations 0..g: generation g's remembered
// set, then, while a room exists, the engine-owned instances. The room's
// instances are not roots of their own: they sit in the object container,
// which the global object reaches from the oldest generation's set, and an
// old instance's young children are in their own generation's set through
// the write barrier.
void QueueRoots(int32_t g) {
    g_rootAge = 0;
    CopyRememberedRoots(g);
    if (RoomExists()) {
        for (ZBObjectBase* root : g_engineRoots) GC_QueueMark(root, true);
    }
}

void StartCollection(int32_t g) {
    ++g_stamp;
    g_collectedGeneration = g;
    g_generations[g].traversalTime = 0;
    g_generations[g].collected = 0;
    int32_t lowest = kNoLowestSlot;
    int32_t highest = kNoHighestSlot;
    for (int32_t k = 0; k <= g; ++k) {
        if (g_generations[k].lowestSlot < lowest) lowest = g_generations[k].lowestSlot;
        if (g_generations[k].highestSlot > highest) highest = g_generations[k].highestSlot;
    }
    if (highest > g_table.capacity - 1) highest = g_table.capacity - 1;
    if (lowest <= highest) {
        g_windowStart = lowest;
        g_windowEnd = highest + 1;
        // Only the window's bits are read by this collection.
        int32_t firstWord = g_windowStart >> 5;
        int32_t lastWord = (g_windowEnd - 1) >> 5;
        memset(g_markBits + firstWord, 0, sizeof(uint32_t) * static_cast<size_t>(lastWord - firstWord + 1));
    } else {
        EmptyWindow();
    }
    ClearMarkStack();
    g_state = kGCMarking;
    g_markedCount = 0;
    g_highestMarked = g;
    QueueRoots(g);
}

// ---- marking ----

// Marking an object reads the object, its variable map, the map's entries
// and the cells, each a cache miss of its own in a large heap. The entries
// a few pops ahead are brought in stage by stage: the object first, then its
// map, then the map's entries, so that each read finds the line it needs.
void PrefetchMarkStack() {
    int32_t depth = g_markDepth;
    if (depth > kMarkPrefetchObject) {
        const ZBObjectBase* object = g_markStack[depth - kMarkPrefetchObject].object;
        __builtin_prefetch(object);
        __builtin_prefetch(&object->flags);
    }
    if (depth > kMarkPrefetchMap) {
        const VarHashMap* map = g_markStack[depth - kMarkPrefetchMap].object->varMap;
        if (map != nullptr) __builtin_prefetch(map);
    }
    if (depth > kMarkPrefetchEntries) {
        const VarHashMap* map = g_markStack[depth - kMarkPrefetchEntries].object->varMap;
        if (map != nullptr) {
            const char* entries = reinterpret_cast<const char*>(map->entries);
            for (int32_t line = 0; line < kMarkPrefetchEntryLines; ++line) __builtin_prefetch(entries + 64 * line);
        }
    }
}

// What one step may spend on marking: the marks it does before it first looks
// at the clock, and the time after which it stops.
struct StepBudget {
    int32_t minimum;
    int64_t start;
    int64_t deadline;
};

// Opens a step's budget. The minimum follows the table's growth since the
// previous step, whichever collection that step belonged to: the running
// average carries the allocation rate from one collection to the next.
StepBudget OpenStep() {
    int32_t live = g_table.liveCount;
    if (g_previousLiveCount != -1) {
        int32_t grown = live - g_previousLiveCount;
        g_minimumMarks = kMinimumMarksKeep * g_minimumMarks +
                         kMinimumMarksNew * kMinimumMarksPerNewObject * static_cast<float>(grown > 0 ? grown : 0);
    }
    g_previousLiveCount = live;
    int64_t start = Now();
    return StepBudget{static_cast<int32_t>(g_minimumMarks), start, start + GC_GetTargetFrameTime()};
}

// Marks from the stack until it is empty (true) or, unless synchronous, the
// step's budget is spent (false).
bool MarkSome(bool synchronous, const StepBudget& budget) {
    int64_t start = Now();
    GCGeneration& generation = g_generations[g_collectedGeneration];
    int32_t processed = 0;
    while (g_markDepth > 0 || RootsPending()) {
        if (g_markDepth < kRootRefillBelowDepth && RootsPending()) QueuePendingRoots();
        if (g_markDepth == 0) continue;
        PrefetchMarkStack();
        MarkEntry entry = g_markStack[--g_markDepth];
        if (entry.force) g_forceFlag = true;
        entry.object->Mark();
        entry.object->flags &= ~kObjectFlagQueued;
        ++processed;
        if (!synchronous && processed >= budget.minimum && processed % kMarksPerClockRead == 0) {
            int64_t now = Now();
            if (now > budget.deadline) {
                generation.traversalTime += now - start;
                return false;
            }
        }
    }
    generation.traversalTime += Now() - start;
    return true;
}

// ---- finishing: dispose, sweep, remembered sets, compaction, statistics ----

// Calls "@@Dispose@@" once on each unreachable object of generations 0..g that
// has one and has not had it called. True when at least one was called: then
// nothing is freed by this collection. A script error raised by a dispose
// method reaches the caller once the pass has left the collector consistent.
bool RunDisposePass(int32_t g) {
    if (!g_GameRunning || g_windowEnd <= g_windowStart) return false;
    int32_t id = Variable_FindNameId(kDisposeName);
    if (id < 0) return false;  // no object can have the member
    int32_t called = 0;
    std::exception_ptr error;
    for (int32_t i = g_windowStart; i < g_windowEnd; ++i) {
        if (IsMarkBitSet(i)) continue;
        ZBObjectBase* object = g_table.slots[i];
        if (object == nullptr || object->generation > g || (object->flags & kObjectFlagDisposed) != 0) continue;
        if (object->varMap == nullptr && object->slots == nullptr) continue;  // the method is an own variable
        ZBObjectBase* method = object->GetDisposeMethod();
        if (method == nullptr) continue;
        object->flags |= kObjectFlagDisposed;
        ++called;
        RValue methodValue;
        Value_InitObject(&methodValue, method);
        methodValue.flags = 0;
        RValue result;
        Value_InitUndefined(&result);
        result.flags = 0;
        try {
            Method_Invoke(object, &result, &methodValue, 0, nullptr);
        } catch (...) {
            if (!error) error = std::current_exception();
        }
        Value_Free(&result);
    }
    if (called == 0) return false;
    g_state = kGCDisposed;
    EmptyWindow();
    if (error) std::rethrow_exception(error);
    return true;
}

// Kinds whose slot 8 is the base one, which only clears the weak references
// pointing at the object: with none, the call can be skipped. The container
// kind is not among them: the time sources' callback proxies, of that kind,
// let go of their arguments there.
bool HasPlainWeakRefClear(int32_t kind) {
    switch (kind) {
    case OBJECT_KIND_STRUCT:
    case OBJECT_KIND_PROPERTY_PAIR:
    case OBJECT_KIND_METHOD:
    case OBJECT_KIND_ACCESSOR:
    case OBJECT_KIND_ARRAY_HOLDER:
    case OBJECT_KIND_PROTOTYPE: return true;
    default: return false;
    }
}

void ClearWeakRefsOf(ZBObjectBase* object) {
    if (object->weakRefCount != 0 || !HasPlainWeakRefClear(object->kind)) object->ClearWeakRefs();
}

// Frees one dead object found in slot index.
void FreeDead(ZBObjectBase* object, int32_t index, bool deferToThread) {
    if (object->slotIndex != index) {
        Console_Printf("Entry in wrong slot - entry = %d, actual = %d\n", object->slotIndex, index);
        object->slotIndex = index;  // the table is the truth: free the slot it occupies
    }
    if (deferToThread) {
        ClearWeakRefsOf(object);
        GC_FreeObjectSlot(index);
        object->slotIndex = -1;
        GC_DeferObject(object);
        return;
    }
    if (object->kind == OBJECT_KIND_ARRAY_HOLDER) {
        ClearWeakRefsOf(object);
        GC_FreeObjectSlot(index);
        object->slotIndex = -1;
        object->generation = 0;
        object->FreeToList(false, &g_sweepList);
        return;
    }
    GC_FreeObject(object, false);
}

// Sweeps the window from the cursor to its end. Full bitmap words count 32
// live objects at once; the walk also ends once it has met as many objects as
// the table held when the sweep began.
void SweepWindow(bool synchronous) {
    int64_t start = Now();
    int32_t g = g_collectedGeneration;
    GCGeneration& generation = g_generations[g];
    bool deferToThread = g_sweep.defer && !synchronous;
    if (!deferToThread) g_sweep.defer = false;  // once on the main thread, the rest follows there
    while (g_sweep.next < g_windowEnd && g_sweep.seen < g_sweep.limit) {
        int32_t index = g_sweep.next;
        if ((index & 31) == 0 && index + 32 <= g_windowEnd && g_markBits[index >> 5] == 0xFFFFFFFFu) {
            g_sweep.next += 32;
            g_sweep.seen += 32;
            g_sweep.live += 32;
            continue;
        }
        g_sweep.next = index + 1;
        if (index + kSweepPrefetchDistance < g_windowEnd) {
            ZBObjectBase* ahead = g_table.slots[index + kSweepPrefetchDistance];
            if (ahead != nullptr) __builtin_prefetch(&ahead->flags);
        }
        ZBObjectBase* object = g_table.slots[index];
        if (object == nullptr) continue;
        ++g_sweep.seen;
        if (IsMarkBitSet(index)) {
            ++g_sweep.live;
            continue;
        }
        if (object->generation > g) {
            // Older than the collection: it stays, and its bit says so to the
            // compaction that follows.
            g_markBits[index >> 5] |= 1u << (index & 31);
            ++g_sweep.live;
            continue;
        }
        FreeDead(object, index, deferToThread);
        ++generation.collected;
    }
    if (deferToThread) {
        GC_HandOverDeferred(g_sweep.firstBatch);
        g_sweep.firstBatch = false;
    }
    generation.traversalTime += Now() - start;
}

// Generation k's remembered objects move to k + 1 along with the promotion of
// generation k's survivors (k from g - 2 down to 0).
void MoveRememberedSetsUp(int32_t g) {
    for (int32_t k = g - 2; k >= 0; --k) {
        PtrHashMap* set = g_generations[k].rememberedSet;
        if (set == nullptr || set->count == 0) continue;
        for (int32_t i = 0; i < set->capacity; ++i) {
            if (set->IsUsed(i)) g_generations[k + 1].Remember(static_cast<ZBObjectBase*>(set->entries[i].value));
        }
        ClearSet(set);
    }
}

// Begins promoting the survivors of generations below g - 1 by one generation
// and packing every object of the generations' slot range at its low end, in
// order. The generations' ranges start empty and are widened again as the
// cursor places each object. False when the range is empty.
bool BeginCompaction(int32_t g) {
    int32_t lowest = kNoLowestSlot;
    int32_t highest = kNoHighestSlot;
    for (int32_t k = 0; k <= g; ++k) {
        GCGeneration& generation = g_generations[k];
        if (generation.lowestSlot < lowest) lowest = generation.lowestSlot;
        if (generation.highestSlot > highest) highest = generation.highestSlot;
        generation.lowestSlot = kNoLowestSlot;
        generation.highestSlot = kNoHighestSlot;
    }
    if (highest > g_table.capacity - 1) highest = g_table.capacity - 1;
    if (lowest > highest) return false;
    g_compact = CompactCursor{lowest, highest, lowest, g_windowStart, g_windowEnd};
    // The range holds the swept window (the generations' ranges only widen
    // between a collection's start and its end).
    if (lowest < g_windowStart || g_windowEnd <= g_windowStart) g_windowStart = lowest;
    if (highest + 1 > g_windowEnd) g_windowEnd = highest + 1;
    g_state = kGCCompacting;
    return true;
}

// Packs the range from the cursor to its end.
void CompactRange() {
    int64_t start = Now();
    int32_t g = g_collectedGeneration;
    CompactCursor& c = g_compact;
    while (c.next <= c.last) {
        int32_t i = c.next;
        // After the sweep, a swept slot holds an object exactly when its bit
        // is set (a free clears it): a clear word of the bitmap is 32 empty
        // slots. Slots from the cursor on have not been written since.
        if ((i & 31) == 0 && i >= c.sweptStart && i + 32 <= c.sweptEnd && g_markBits[i >> 5] == 0) {
            c.next += 32;
            continue;
        }
        c.next = i + 1;
        if (i + kSweepPrefetchDistance <= c.last) {
            ZBObjectBase* ahead = g_table.slots[i + kSweepPrefetchDistance];
            if (ahead != nullptr) __builtin_prefetch(&ahead->flags, 1);
        }
        ZBObjectBase* object = g_table.slots[i];
        if (object == nullptr) continue;
        if (object->generation < g - 1) ++object->generation;
        if (c.placed < i) {
            g_table.slots[c.placed] = object;
            g_table.slots[i] = nullptr;
            object->slotIndex = c.placed;
        }
        g_generations[object->generation].ExtendSlotRange(object->slotIndex);
        c.placed = object->slotIndex + 1;
    }
    g_generations[g].traversalTime += Now() - start;
    g_table.rangeCount = 0;
    if (c.placed < g_table.capacity) PushRange(c.placed, g_table.capacity - 1);
    if (g_table.searchHint > c.placed) g_table.searchHint = c.placed;
}

void RecordStatistics(int32_t g, int64_t frameCounter, int64_t elapsed) {
    GCGeneration& generation = g_generations[g];
    if (generation.lastFrame == -1) {
        generation.baselineCollected = generation.collected;
        generation.baselineMarked = g_markedCount;
        generation.baselineGeneration = g;
    } else if (generation.lastFrame != frameCounter - 1) {
        // Not collected in the previous step: take the newest older collection
        // since this one's last as the reference.
        generation.baselineGeneration = g;
        for (int32_t older = g + 1; older < kGCGenerationCount; ++older) {
            if (g_generations[older].lastFrame <= generation.lastFrame) continue;
            generation.baselineMarked = g_markedCount;
            generation.promotionFactor =
                g_markedCount > 0 ? static_cast<float>(generation.collected) / static_cast<float>(g_markedCount) : 4096.0f;
            generation.previousAge = generation.age;
            generation.baselineGeneration = older;
        }
    }
    generation.age = g_rootAge;
    generation.lastFrame = frameCounter;
    generation.touched = g_markedCount;
    generation.traversalTime += elapsed;
}

// Before a sweep step touches the hand-over lists, the GC thread must be idle
// and its last batch put back. False when an automatic step finds it busy:
// the step does nothing more and the next one tries again.
bool TakeBackThreadLists(bool synchronous) {
    if (!GC_ThreadInUse()) return true;
    if (!synchronous && GC_ThreadBusy()) return false;
    GC_WaitForThread();
    GC_ProcessDecrefLists();
    return true;
}

// Once marking is complete: the dispose pass, then the sweep begins. Every
// weak reference whose target was found dead is cleared first, so that no
// read can hand out an object the sweep is about to free. False when an
// automatic step must wait for the GC thread's previous batch (marking stays
// complete and the next step tries again).
bool BeginSweep(bool synchronous) {
    if (!TakeBackThreadLists(synchronous)) return false;
    GC_ApplyThreadRequest();
    g_highestMarked = kNoGenerationLimit;
    if (RunDisposePass(g_collectedGeneration)) return true;
    g_state = kGCSweeping;
    WeakRef_ClearWhere(GC_IsUnsweptDead);
    g_sweep = SweepCursor{};
    g_sweep.next = g_windowStart;
    g_sweep.limit = g_table.liveCount;
    g_sweep.defer = !synchronous && GC_ThreadInUse();
    g_sweep.firstBatch = true;
    if (g_sweep.defer) GC_ClearCollectionTime();
    return true;
}

// The collection is over: its statistics are recorded and the window emptied.
void EndCollection(int64_t frameCounter, int64_t elapsed) {
    RecordStatistics(g_collectedGeneration, frameCounter, elapsed);
    g_state = kGCIdle;
    EmptyWindow();
}

// After the sweep: the array holders freed on the main thread go, the
// remembered sets move up, and the survivors are promoted and packed before
// the statistics are recorded.
void EndSweep(int64_t frameCounter) {
    int64_t start = Now();
    int32_t g = g_collectedGeneration;
    DecrefList_Process(&g_sweepList);
    DecrefList_DeleteHolders(&g_sweepList);
    int32_t windowSize = g_windowEnd - g_windowStart;
    int32_t live = g_sweep.live;
    MoveRememberedSetsUp(g);
    bool sparse = windowSize > 0 && (live == 0 || static_cast<double>(windowSize) / live > kCompactWhenSlotsPerLive);
    g_generations[g].traversalTime += Now() - start;
    if ((sparse || g > 1) && BeginCompaction(g)) CompactRange();
    EndCollection(frameCounter, 0);
}

// Sweeps the rest of the window, then packs and records the statistics.
void ContinueSweep(int64_t frameCounter, bool synchronous) {
    if (!TakeBackThreadLists(synchronous)) return;
    SweepWindow(synchronous);
    EndSweep(frameCounter);
}

}  // namespace

// ---- generations ----

void GCGeneration::Remember(ZBObjectBase* object) {
    object->flags |= kObjectFlagRemembered;
    SetOf(*this)->Insert(object, object);
}

void GCGeneration::Forget(ZBObjectBase* object) {
    if (rememberedSet != nullptr) rememberedSet->Remove(object);
}

void GCGeneration::ExtendSlotRange(int32_t slot) {
    if (slot < 0) return;
    if (slot < lowestSlot) lowestSlot = slot;
    if (slot > highestSlot) highestSlot = slot;
}

void GCGeneration::Reset() {
    if (rememberedSet != nullptr) {
        PtrHashMap* set = rememberedSet;
        if (set->entryHook != nullptr) {
            for (int32_t i = 0; i < set->capacity; ++i) {
                if (set->IsUsed(i)) set->entryHook(&set->entries[i].key, &set->entries[i]);
            }
        }
        set->Create(set->capacity);
    }
    lowestSlot = kNoLowestSlot;
    highestSlot = kNoHighestSlot;
    baselineMarked = baselineCollected = 0;
    touched = collected = 0;
    previousAge = age = 0;
    baselineGeneration = 0;
    promotionFactor = 4096.0f;
}

GCGeneration* GC_Generation(int32_t index) {
    return index >= 0 && index < kGCGenerationCount ? &g_generations[index] : nullptr;
}

int32_t GC_GetAllocGeneration() { return g_allocGeneration; }
void GC_SetAllocGeneration(int32_t generation) { g_allocGeneration = generation; }
uint32_t GC_GetStamp() { return g_stamp; }

void GC_ForgetObject(ZBObjectBase* object) {
    if (object == nullptr) return;
    int32_t own = object->generation < kGCGenerationCount ? object->generation : kGCOldestGeneration;
    for (int32_t k = 0; k <= own; ++k) g_generations[k].Forget(object);
    object->flags &= ~kObjectFlagRemembered;
}

void GC_CreateGlobals(int32_t globalCount) {
    ScopedAssign oldest(g_allocGeneration, kGCOldestGeneration);  // the globals are made old
    g_ObjectContainer = new GCObjectContainer();
    ZBObjectBase* global = ZBObjectBase_Alloc(static_cast<uint32_t>(globalCount > 0 ? globalCount : 0), VALUE_UNSET,
                                              OBJECT_KIND_STRUCT, globalCount > 0);
    g_GlobalObject = global;
    Struct_SetupPlain(global);
    global->AddObject(kObjectContainerName, g_ObjectContainer, kPropertyBuiltin);
    g_generations[kGCOldestGeneration].Remember(global);
}

void GC_SetEngineRoot(GCEngineRoot which, ZBObjectBase* instance) {
    if (which >= 0 && which < kGCEngineRootCount) g_engineRoots[which] = instance;
}

// ---- write barrier and dropped references ----

void GC_WriteBarrier(ZBObjectBase* container, ZBObjectBase* object) {
    if (!g_GCEnabled || container == nullptr || object == nullptr) return;
    Thread_AssertMainThread(kBarrierOffMainThread);
    bool marking = g_state == kGCMarking;
    bool queued = false;
    if (marking && NeedsShading(object) && (container->markStamp == g_stamp || !InWindow(container->slotIndex))) {
        GC_QueueMark(object, true);
        queued = true;
    }
    int32_t objectGeneration = object->generation;
    int32_t containerGeneration = container->generation;
    if (objectGeneration >= containerGeneration) return;
    RememberIn(objectGeneration, object);
    if (marking && !queued && NeedsShading(object)) GC_QueueMark(object, true);
    for (int32_t k = objectGeneration + 1; k < containerGeneration && k < kGCGenerationCount; ++k) {
        RememberIn(k, container);
    }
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
ZBObjectBase* RootStack_At(int i) { return i >= 0 && i < g_rootDepth ? g_rootStack[i] : nullptr; }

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
    int32_t generation = GC_GetAllocGeneration();
    object->generation = generation;
    g_generations[generation].ExtendSlotRange(index);
    return index;
}

void GC_FreeSlotOf(ZBObjectBase* object) {
    int32_t index = object->slotIndex;
    if (index >= 0 && index < g_table.capacity && g_table.slots[index] == object) GC_FreeObjectSlot(index);
}

void GC_FreeObjectSlot(int32_t index) {
    if (index < 0 || index >= g_table.capacity) return;
    ZBObjectBase* object = g_table.slots[index];
    if (object == nullptr) return;
    if ((object->flags & kObjectFlagRemembered) != 0) ForgetEverywhere(object);
    if ((object->flags & kObjectFlagQueued) != 0) RemoveFromMarkStack(object);
    if (RootsPending()) g_pendingRootsCheck = true;
    // A set bit in the window stands for a live object in its slot: the sweep
    // counts a full bitmap word as 32 live objects.
    if (InWindow(index)) g_markBits[index >> 5] &= ~(1u << (index & 31));
    g_table.slots[index] = nullptr;
    PushRange(index, index);
    --g_table.liveCount;
    if (index < g_table.searchHint) g_table.searchHint = index;
}

ZBObjectBase* GC_ObjectAt(int32_t index) {
    if (index < 0 || index >= g_table.capacity) return nullptr;
    ZBObjectBase* object = g_table.slots[index];
    return object != nullptr && IsDeadInSweep(object, index) ? nullptr : object;
}

bool GC_IsUnsweptDead(const ZBObjectBase* object) {
    if (object == nullptr) return false;
    int32_t index = object->slotIndex;
    return InWindow(index) && g_table.slots[index] == object && IsDeadInSweep(object, index);
}

int32_t GC_ObjectTableCapacity() { return g_table.capacity; }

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

// ---- one collection ----

// Once marking is complete, the step that completed it runs the dispose
// pass, the sweep, the promotion and packing and records the statistics:
// between steps a collection is either marking or over, and gc_get_stats
// never reads a collection half-finished. Only marking is spread over steps
// within the time budget. While the sweep runs, GC_ObjectAt hides the
// window's unswept dead and registration keeps new objects out of the window.
int32_t GC_MarkAndSweep(int32_t g, int64_t frameCounter, bool synchronous) {
    if (!g_GCEnabled || g < 0 || g >= kGCGenerationCount) return g_state;
    if (g_state == kGCDisposed) g_state = kGCIdle;
    if (g_state == kGCIdle) StartCollection(g);
    if (g_state == kGCMarking) {
        if (!MarkSome(synchronous, OpenStep())) return g_state;
        if (!BeginSweep(synchronous) || g_state != kGCSweeping) return g_state;
    }
    ContinueSweep(frameCounter, synchronous);
    return g_state;
}

int32_t GC_GetState() { return g_state; }

void GC_SetIdle() {
    if (g_state == kGCSweeping) {
        // Half-swept (a sweep left by an error), the window still holds the
        // dead: finish them now, and the packing after them.
        ContinueSweep(GC_FrameCounter(), true);
    }
    g_state = kGCIdle;
    g_highestMarked = kNoGenerationLimit;
    g_pendingRootCount = g_pendingRootNext = 0;
    EmptyWindow();
}

int32_t GC_CollectedGeneration() { return g_collectedGeneration; }

void GC_ResetMarkingPace() {
    g_minimumMarks = 0.0f;
    g_previousLiveCount = -1;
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

void DecrefList_Process(DecrefList* list) { DecrefList_ProcessWithin(list, nullptr, 0, 0); }

bool DecrefList_ProcessWithin(DecrefList* list, int64_t (*clock)(), int64_t start, int64_t budget) {
    int32_t released = 0;
    while (list->pendingCount > 0) {
        const int32_t i = --list->pendingCount;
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
        if (clock != nullptr && ++released % kReleasesPerClockTest == 0 && clock() - start > budget) break;
    }
    if (list->cellHead != nullptr) ValueSlot_SpliceFree(list->cellHead, list->cellTail);
    list->cellHead = list->cellTail = nullptr;
    list->cellCount = 0;
    return list->pendingCount == 0;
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
