// Collection pacing and the "GC Thread": the per-frame step the main loop runs
// after the draw, the choice of the next generation from the last one's
// statistics, the explicit full collection, and the thread that frees dead
// objects in the background while the game runs.
//
// The hand-over between the main thread and the GC thread:
// - The sweep (main thread) appends dead objects, already out of the object
//   table and with their weak references cleared, to the deferred list; then
//   it publishes the list's size and increments the request counter with a
//   release store.
// - The GC thread works only while done < request (read with acquire): when
//   the batch asks for it, it deletes the array holders that earlier sweeps
//   left; it frees the published objects into its decrement list, and
//   increments the done counter with a release store.
// - The main thread touches the deferred list, the decrement list and the
//   pending recycle lists again only after it has read done >= request with
//   acquire (automatic steps skip the sweep until then, synchronous paths
//   wait). Each counter has one writer.
// So every byte the thread writes in a batch happens-before the main thread's
// next look at it, and every byte the main thread hands over happens-before
// the thread's batch.
//
// Invariants:
// - The deferred list is empty whenever the thread is idle and the main thread
//   has processed the decrement list.
// - Array holders in the decrement list had their elements handed to the main
//   thread in the batch that freed them; they are deleted only by the first
//   batch of a later sweep, after the main thread has released every value of
//   the sweep that freed them (a sweep spread over several steps hands over
//   several batches), so no release reads a deleted record.
#include <sched.h>

#include <atomic>

#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/base/Scoped.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"

namespace {

// Generations 0 to 3 are collected automatically; 4 (what the game file
// loaded) only on request.
constexpr int32_t kHighestAutomaticGeneration = 3;
// A collection of generation 0 that marked at most 200 objects within 500 µs
// is cheap enough to stay at generation 0 however the counts move.
constexpr int32_t kCheapTouched = 200;
constexpr int64_t kCheapTraversalMicros = 500;
// Escalate when the live set more than doubled against the baseline.
constexpr double kEscalateOnLiveGrowth = 2.0;
// Escalate when fewer than 4 objects died per object marked ...
constexpr float kEscalateBelowDeathRate = 4.0f;
// ... and that rate fell below half of the rate the last older collection saw.
constexpr float kEscalateBelowFactorShare = 0.5f;
// Each escalation test raises the promotion factor by a tenth, so a generation
// that keeps escalating for the same reason eventually stops.
constexpr float kPromotionFactorGrowth = 1.1f;
// Escalate when this generation takes more than twice the time of the one
// below it.
constexpr double kEscalateOnTimeRatio = 2.0;
// A remembered set below 1/16 full and above 16 buckets is shrunk before its
// generation's collections read it.
constexpr int32_t kShrinkSetAbove = 16;
constexpr int32_t kShrinkSetBelowFill = 16;
// One incremental marking step spends at most this many microseconds at start.
constexpr int64_t kDefaultTargetFrameMicros = 100;
// The GC thread never plans further ahead than 40 ms.
constexpr int64_t kThreadLongestPlanMicros = 40000;
// The thread sleeps 70% of the time left until its deadline at most, and
// otherwise lengthens its sleep by 2% of the gap, so it wakes a few times per
// frame without spinning.
constexpr double kThreadSleepShare = 0.7;
constexpr double kThreadSleepGrowth = 0.02;
constexpr int32_t kDefaultGameSpeed = 60;

// ---- pacing state (main thread) ----
bool g_automatic = true;           // gc_enable
bool g_useDroppedWatermark = true;
bool g_threadSwitch = true;        // GC thread in use, when it runs
bool g_threadRequested = true;     // takes effect at the next sweep
bool g_collectRequest = false;     // gc_collect
bool g_headless = false;
int32_t g_nextGeneration = 0;
int32_t g_lastGeneration = 0;
int64_t g_frameCounter = 0;
int64_t g_targetFrameTime = kDefaultTargetFrameMicros;
bool g_statisticsValid = false;
std::atomic<int32_t> g_gameSpeed{kDefaultGameSpeed};

// ---- the hand-over ----
ZBObjectBase** g_deferred = nullptr;  // main thread appends while the thread is idle
int32_t g_deferredCount = 0;
int32_t g_deferredCapacity = 0;
int32_t g_deferredPublished = 0;      // read by the thread after the request's acquire
bool g_batchDeletesHolders = false;   // published with the request, as the count
std::atomic<uint32_t> g_requestCounter{0};
std::atomic<uint32_t> g_doneCounter{0};
DecrefList g_decrefList;              // filled by the thread, emptied by the main thread
std::atomic<int64_t> g_collectionTime{0};

Thread* g_thread = nullptr;
Mutex* g_termMutex = nullptr;

bool WorkPending() {
    return static_cast<int32_t>(g_doneCounter.load(std::memory_order_relaxed) -
                                g_requestCounter.load(std::memory_order_acquire)) < 0;
}

// One batch of the GC thread.
void RunBatch() {
    if (g_batchDeletesHolders) DecrefList_DeleteHolders(&g_decrefList);
    int32_t count = g_deferredPublished;
    for (int32_t i = 0; i < count; ++i) GC_FreeObjectDeferred(g_deferred[i], false, &g_decrefList);
    g_doneCounter.store(g_doneCounter.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

int64_t GCThreadMain(void* argument) {
    auto* self = static_cast<Thread*>(argument);
    bool first = true;
    int64_t previousNow = 0;
    int64_t lastSleep = 0;
    while (!self->StopRequested()) {
        int64_t now = Timing_Time();
        bool pending = WorkPending();
        int64_t deadline = now;
        if (!first) {
            int32_t fps = g_gameSpeed.load(std::memory_order_relaxed);
            if (fps <= 1) fps = 1;
            int64_t frame = 1000000 / fps;
            int64_t elapsed = pending ? now - previousNow : frame;
            int64_t plan = elapsed < frame ? elapsed : frame;
            if (plan > kThreadLongestPlanMicros) plan = kThreadLongestPlanMicros;
            deadline = now + plan;
        }
        previousNow = now;
        if (pending) {
            RunBatch();
            // "collection_time" is the time of the last batch, so only a
            // batch writes it: the idle passes between batches (many a frame)
            // would otherwise put their own few microseconds over it, and
            // gc_get_stats would nearly always read about 0. The main thread
            // sets it to 0 when a sweep for this thread starts, so a
            // collection that hands over nothing reads 0.
            g_collectionTime.store(Timing_Time() - now, std::memory_order_relaxed);
        }
        int64_t sleep = 0;
        if (!first) {
            double remaining = static_cast<double>(deadline - Timing_Time());
            if (static_cast<double>(lastSleep) > remaining * kThreadSleepShare) {
                lastSleep = static_cast<int64_t>(remaining * kThreadSleepShare);
            } else {
                lastSleep += static_cast<int64_t>((remaining - static_cast<double>(lastSleep)) * kThreadSleepGrowth);
            }
            if (lastSleep < 0) lastSleep = 0;
            sleep = lastSleep;
        }
        first = false;
        Timing_Sleep(sleep, false);
    }
    return 0;
}

// Chooses the next automatic generation from generation g's statistics.
void ChooseNextGeneration(int32_t g) {
    GCGeneration* generation = GC_Generation(g);
    g_lastGeneration = g;
    int32_t next = 0;
    if (generation->touched > kCheapTouched || generation->traversalTime > kCheapTraversalMicros) {
        bool escalate = false;
        int32_t divisor = generation->baselineMarked - generation->baselineCollected;
        double growth = divisor > 0 ? static_cast<double>(generation->touched - generation->collected) / divisor : 0.0;
        if (growth > kEscalateOnLiveGrowth) escalate = true;
        if (g < kHighestAutomaticGeneration && generation->touched > 0) {
            float factor = generation->promotionFactor;
            if (factor == 0.0f) escalate = true;
            if (factor > 0.0f) {
                float rate = static_cast<float>(generation->collected) / static_cast<float>(generation->touched);
                if (rate < kEscalateBelowDeathRate && rate / factor < kEscalateBelowFactorShare) escalate = true;
                generation->promotionFactor = factor * kPromotionFactorGrowth;
            }
        }
        if (g == 1 || g == 2) {
            int64_t below = GC_Generation(g - 1)->traversalTime;
            if (below > 0 && static_cast<double>(generation->traversalTime) / static_cast<double>(below) > kEscalateOnTimeRatio) {
                escalate = true;
            }
        }
        if (escalate) next = g + 1;
    }
    if (next > kHighestAutomaticGeneration) {
        GCGeneration* third = GC_Generation(kHighestAutomaticGeneration);
        third->baselineMarked = third->touched;
        next = kHighestAutomaticGeneration;
    }
    g_nextGeneration = next;
    ++g_frameCounter;
}

void ShrinkSetsBelow(int32_t g) {
    for (int32_t k = 0; k < g; ++k) {
        PtrHashMap* set = GC_Generation(k)->rememberedSet;
        if (set != nullptr && set->capacity > kShrinkSetAbove && set->count * kShrinkSetBelowFill < set->capacity) {
            set->Shrink(kShrinkSetAbove);
        }
    }
}

// Puts the thread's last batch back and deletes the holders it left, on the
// main thread (the thread is idle or gone).
void DrainThreadLists() {
    GC_WaitForThread();
    GC_ProcessDecrefLists();
    DecrefList_DeleteHolders(&g_decrefList);
}

}  // namespace

// ---- switches ----

void GC_SetAutomatic(bool on) { g_automatic = on; }
bool GC_IsAutomatic() { return g_automatic; }
void GC_RequestCollect() {
    g_collectRequest = true;
    g_nextGeneration = kHighestAutomaticGeneration;
}
void GC_SetTargetFrameTime(int64_t micros) { g_targetFrameTime = micros < 0 ? 0 : micros; }
int64_t GC_GetTargetFrameTime() { return g_targetFrameTime; }
void GC_SetThreadRequested(bool on) { g_threadRequested = on; }
bool GC_ThreadInUse() { return g_threadSwitch && g_thread != nullptr; }
void GC_ApplyThreadRequest() { g_threadSwitch = g_threadRequested; }
void GC_SetHeadless(bool on) {
    g_headless = on;
    if (on) g_automatic = false;
}
void GC_SetGameSpeed(int32_t framesPerSecond) { g_gameSpeed.store(framesPerSecond, std::memory_order_relaxed); }

int64_t GC_FrameCounter() { return g_frameCounter; }
int32_t GC_LastGeneration() { return g_lastGeneration; }

void GC_GetStats(GCStats* stats) {
    *stats = GCStats{};
    stats->valid = g_statisticsValid;
    const int32_t last = GC_LastGeneration();
    if (g_statisticsValid) {
        const GCGeneration* generation = GC_Generation(last);
        stats->touched = generation->touched;
        stats->collected = generation->collected;
        stats->traversalTime = generation->traversalTime;
    }
    stats->collectionTime = g_collectionTime.load(std::memory_order_relaxed);
    stats->frame = g_frameCounter;
    stats->generationCollected = last;
    stats->generationCount = kGCGenerationCount;
    int32_t capacity = GC_ObjectTableCapacity();
    for (int32_t i = 0; i < capacity; ++i) {
        ZBObjectBase* object = GC_ObjectAt(i);
        if (object != nullptr && object->generation >= 0 && object->generation < kGCGenerationCount) {
            ++stats->objectsInGeneration[object->generation];
        }
    }
}

// ---- steps ----

void GC_CollectStep(int32_t requested) {
    g_statisticsValid = false;
    if (!g_GCEnabled) return;
    if (!g_automatic && !g_collectRequest) return;
    bool synchronous = g_collectRequest || requested >= 0;
    if (synchronous) GC_SetIdle();
    int32_t g;
    int32_t current = GC_GetState();
    bool inProgress = current == kGCMarking || current == kGCSweeping;
    if (!synchronous && inProgress) {
        g = GC_CollectedGeneration();
    } else {
        if (requested >= 0) {
            g_nextGeneration = requested;
        } else if (g_useDroppedWatermark) {
            int32_t raised = GC_DroppedWatermark() + 1;
            if (raised > kHighestAutomaticGeneration) raised = kHighestAutomaticGeneration;
            if (raised > g_nextGeneration) g_nextGeneration = raised;
        }
        GC_ResetDroppedWatermark();
        g = g_nextGeneration;
        if (g >= kGCGenerationCount) return;
        ShrinkSetsBelow(g);
    }
    g_collectRequest = false;
    int32_t state = GC_MarkAndSweep(g, g_frameCounter, synchronous);
    if (state == kGCDisposed) {
        g_lastGeneration = g_nextGeneration;
        GC_SetIdle();
        ++g_frameCounter;
        return;
    }
    if (state == kGCMarking || state == kGCSweeping) return;
    g_statisticsValid = true;
    ChooseNextGeneration(g);
}

void GC_CollectNow() {
    if (!g_GCEnabled || g_headless) return;
    ScopedAssign automatic(g_automatic, true);
    GC_CollectStep(kGCOldestGeneration);
    if (GC_ThreadInUse()) {
        GC_WaitForThread();
        GC_ProcessDecrefLists();
    }
}

// ---- the hand-over ----

bool GC_ThreadBusy() {
    return static_cast<int32_t>(g_doneCounter.load(std::memory_order_acquire) -
                                g_requestCounter.load(std::memory_order_relaxed)) < 0;
}

void GC_WaitForThread() {
    while (GC_ThreadBusy() && g_thread != nullptr) sched_yield();
}

void GC_DeferObject(ZBObjectBase* object) {
    if (g_deferredCount == g_deferredCapacity) {
        int32_t grown = g_deferredCapacity ? g_deferredCapacity * 2 : 1;
        g_deferred = static_cast<ZBObjectBase**>(
            Memory_Realloc(g_deferred, sizeof(ZBObjectBase*) * static_cast<size_t>(grown), __FILE__, __LINE__));
        g_deferredCapacity = grown;
    }
    g_deferred[g_deferredCount++] = object;
}

void GC_HandOverDeferred(bool deleteHolders) {
    if (g_deferredCount == 0 && !(deleteHolders && g_decrefList.holderCount > 0)) return;
    g_deferredPublished = g_deferredCount;
    g_batchDeletesHolders = deleteHolders;
    g_requestCounter.store(g_requestCounter.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void GC_ClearCollectionTime() { g_collectionTime.store(0, std::memory_order_relaxed); }

void GC_ProcessDecrefLists() { GC_ProcessDecrefListsWithin(nullptr, 0, 0); }

void GC_ProcessDecrefListsWithin(int64_t (*clock)(), int64_t start, int64_t budget) {
    // The lists belong to the thread until it has finished its batch.
    if (GC_ThreadBusy()) return;
    ObjectRecycle_SplicePending();
    // Releases left pending wait for the next call or the next sweep, which
    // takes the lists back whole before it hands the thread a batch: none is
    // still pending when a batch deletes the array holders they read.
    DecrefList_ProcessWithin(&g_decrefList, clock, start, budget);
    // The thread has freed every deferred object it was given.
    g_deferredCount = 0;
    g_deferredPublished = 0;
}

// ---- the thread ----

void GC_ThreadStart() {
    if (g_thread != nullptr) return;
    g_termMutex = new Mutex("TermMutex");
    g_thread = new Thread();
    g_thread->stopLock = g_termMutex;
    if (!g_thread->Start(GCThreadMain, g_thread, "GC Thread", kThreadPriorityNormal)) {
        // Without the thread the sweep frees everything on the main thread.
        delete g_thread;
        delete g_termMutex;
        g_thread = nullptr;
        g_termMutex = nullptr;
    }
}

void GC_ThreadStop() {
    if (g_thread == nullptr) return;
    // The holders left to the thread go below, on the main thread: no sweep
    // may still hold releases that read their arrays.
    if (GC_GetState() == kGCSweeping) GC_SetIdle();
    GC_WaitForThread();
    g_thread->Stop();
    g_thread->Join();
    delete g_thread;
    delete g_termMutex;
    g_thread = nullptr;
    g_termMutex = nullptr;
    GC_ProcessDecrefLists();
    DecrefList_DeleteHolders(&g_decrefList);
}

// ---- shutdown and game change ----

void GC_Shutdown() {
    if (!g_GCEnabled) return;
    if (GC_GetState() == kGCSweeping) GC_SetIdle();
    DrainThreadLists();
    if (g_GlobalObject != nullptr) GC_ForgetObject(g_GlobalObject);
    // Nothing reaches them any more; the next full collection frees them. The
    // pointers that name them go too, so a later start makes them afresh
    // instead of using freed objects; the barrier's containers fall back on
    // the global object, so they are let go with it.
    g_GlobalObject = nullptr;
    g_ObjectContainer = nullptr;
    Object_ForgetRootPrototype();
    FunctionPrototype_Forget();
    Exception_ForgetPrototype();
    g_VariableContainer = nullptr;
    g_ElementContainer = nullptr;
    g_ArrayOwner = nullptr;
}

void GC_FlushAndReset() {
    if (!g_GCEnabled) return;
    GC_SetIdle();
    DrainThreadLists();
    g_nextGeneration = 0;
    g_frameCounter = 0;
    GC_ResetMarkingPace();
    for (int32_t k = 0; k < kGCGenerationCount; ++k) GC_Generation(k)->Reset();
}
