// The garbage collector of managed objects: a generational, incremental
// mark-and-sweep collector with five generations.
//
// Every managed object registers in one object table. A collection covers
// generations 0 to g: it marks from generation g's remembered set (and the
// engine's root instances), frees what it did not reach, promotes and packs the
// survivors. Older generations are not traced; a reference stored from an older
// object into a younger one is recorded by the write barrier in remembered
// sets. Marking can be spread over several frames within a time budget.
//
// This header has three parts: the collection itself and the barrier
// (Code_GC.cpp), the pacing and the "GC Thread" that frees dead objects in the
// background (Code_GCThread.cpp), and the freeing of one dead object.
//
// Main thread only, except GC_FreeObjectDeferred and the decrement lists,
// which the GC thread uses on objects already removed from the table.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;
class GCArrayThing;
class PtrHashMap;

extern bool g_GCEnabled;  // the collector exists: registration, barrier and root stack are active

// ---- the write barrier and dropped references ----

// Call after storing a reference to object inside container. Off the main
// thread it prints the thread-safety message and carries on.
void GC_WriteBarrier(ZBObjectBase* container, ZBObjectBase* object);
// An array, object or accessor reference was overwritten by undefined: the
// next automatic step may collect up to that object's generation.
void GC_NoteDroppedRef(ZBObjectBase* object);
int32_t GC_DroppedWatermark();  // highest generation noted since the last step; -1 none
void GC_ResetDroppedWatermark();

// ---- the GC root stack ----
// Not a set of roots: its top is the container the barrier uses for values
// copied by Value_CopyRefs, so code pushes an object before it assigns into
// one of its variables and pops it after.
void RootStack_Push(ZBObjectBase* object);  // nothing while the collector is off
void RootStack_Pop(int n);                  // the depth never goes below 0
ZBObjectBase* RootStack_Top();              // null when empty
int RootStack_Depth();
ZBObjectBase* RootStack_At(int i);          // entry i from the bottom; null outside the depth

// Keeps an object on the root stack for a scope, so that it is popped on every
// exit, unwinding included.
struct RootHold {
    explicit RootHold(ZBObjectBase* object) { RootStack_Push(object); }
    ~RootHold() { RootStack_Pop(1); }
    RootHold(const RootHold&) = delete;
    RootHold& operator=(const RootHold&) = delete;
};

// ---- the object table ----

// Enters a managed object in the table and gives its slot (also stored in
// object->slotIndex); the object takes the allocation generation and widens
// that generation's slot range. Gives -1 and registers nothing while the
// collector is off. While a collection is marking, the slot lies outside the
// slots being collected.
int32_t GC_RegisterObject(ZBObjectBase* object);
// Empties a table slot: every free path of a registered object ends here. The
// object leaves the remembered sets and the mark stack on the way out, so no
// freed object is ever traced.
void GC_FreeObjectSlot(int32_t index);
// Empties the object's own slot, when the table holds it there.
void GC_FreeSlotOf(ZBObjectBase* object);
// The object in a slot; null for a free or out-of-range slot, and for an
// object the sweep in progress has found dead but not freed yet (such an
// object must never be handed out again: the sweep frees it).
ZBObjectBase* GC_ObjectAt(int32_t index);
// True for an object that the sweep in progress found unreachable and has not
// freed yet.
bool GC_IsUnsweptDead(const ZBObjectBase* object);
int32_t GC_ObjectTableCapacity();

// ---- generations ----

constexpr int32_t kGCGenerationCount = 5;  // 0 youngest .. 4 oldest
constexpr int32_t kGCOldestGeneration = kGCGenerationCount - 1;

// One generation's record: its remembered set, the table slots its objects
// occupy and the statistics that pace the next collections.
class GCGeneration {
public:
    // Enters object in the remembered set and flags it (0x20).
    void Remember(ZBObjectBase* object);
    void Forget(ZBObjectBase* object);
    // Widens [lowestSlot, highestSlot] to include slot.
    void ExtendSlotRange(int32_t slot);
    // Back to the start values; lastFrame and traversalTime stay.
    void Reset();

    PtrHashMap* rememberedSet;    // object -> object: roots of this generation's collection
    int32_t index;                // 0..4
    int32_t lowestSlot;           // 0x7FFFFFFF when the generation holds no object
    int32_t highestSlot;          // -1 when the generation holds no object
    int64_t lastFrame;            // frame counter of its last collection; -1 never
    int32_t baselineMarked;       // marked count taken as the reference for growth
    int32_t baselineCollected;    // collected count taken with it
    int32_t touched;              // objects marked by its last collection ("objects_touched")
    int32_t collected;            // objects freed by its last collection ("objects_collected")
    float promotionFactor;        // collected / marked of the last older collection; 4096 at start
    uint32_t previousAge;         // largest age among its remembered objects, last time
    uint32_t age;                 // the same, this time
    int32_t baselineGeneration;   // generation whose collection set the baseline
    int64_t traversalTime;        // microseconds marking and sweeping its latest collection ("traversal_time")
};

GCGeneration* GC_Generation(int32_t index);  // null outside 0..4

// The generation new objects get: 4 while the game file loads, else 0.
int32_t GC_GetAllocGeneration();
void GC_SetAllocGeneration(int32_t generation);
// For its lifetime, everything made goes into the oldest generation; the
// allocation generation is 0 afterwards. The game file's load holds one for
// the whole of its chunk reading and name binding: what the load makes lives
// as long as the game, so no young collection should trace or move it.
struct GCLoadGeneration {
    GCLoadGeneration() { GC_SetAllocGeneration(kGCOldestGeneration); }
    ~GCLoadGeneration() { GC_SetAllocGeneration(0); }
    GCLoadGeneration(const GCLoadGeneration&) = delete;
    GCLoadGeneration& operator=(const GCLoadGeneration&) = delete;
};
// The collection stamp, incremented when a collection starts (1 at start).
uint32_t GC_GetStamp();

// Removes object from the remembered sets of generations 0 to its own; used
// before code frees an object explicitly.
void GC_ForgetObject(ZBObjectBase* object);

// Load time: makes the global object (a struct with globalCount dense slots,
// unset) and the object container in generation 4, stores the container as the
// global's member "@@ObjectContainer@@" and enters the global object in
// generation 4's remembered set; the allocation generation is what it was
// before afterwards.
void GC_CreateGlobals(int32_t globalCount);

// Engine-owned objects that hold scripts outside any room's lists; each is a
// forced root of every collection while a room exists. Null: none. The layer
// slot holds the layers' script holder, which marks the begin and end scripts
// and effects that the layers keep outside any managed object. The
// instances that run those scripts, the camera manager's and the debugger's
// are held by the object container instead, which keeps them alive in every
// collection of their generation and lets go of them on every path that
// frees them, so their slots stay null.
enum GCEngineRoot : int32_t {
    kGCRootLayerScripts = 0,   // the layers' begin and end scripts
    kGCRootCameraScripts = 1,  // the camera manager's script instance
    kGCRootDebugger = 2,       // the debugger link's instance
    kGCEngineRootCount = 3,
};
void GC_SetEngineRoot(GCEngineRoot which, ZBObjectBase* instance);

// ---- marking: used by the objects' Mark operations ----

// Queues an object for marking (nothing when already queued or marked with the
// current stamp, or, without force, above the highest generation marked).
void GC_QueueMark(ZBObjectBase* object, bool force);
// Queues the object behind a value: an array's holder, an object, an accessor.
void GC_MarkValue(const RValue* value);
// The force flag lets the next Mark ignore the generation limit once; Mark
// takes it (reads and clears it).
bool GC_TakeForceFlag();
int32_t GC_HighestGenerationMarked();
// Records a mark of the current collection (count and bitmap bit).
void GC_NoteMarked(ZBObjectBase* object);

// ---- one collection ----

enum GCState : int32_t {
    kGCIdle = 0,
    kGCMarking = 1,   // marking in progress, possibly over several steps
    kGCDisposed = 2,  // finished early: dispose methods ran, nothing freed
    kGCSweeping = 3,    // marking complete; the dead are being freed (within the step that completed marking)
    kGCCompacting = 4,  // swept; the survivors are being promoted and packed (within that step too)
};

// Runs or continues one collection of generations 0 to g (nothing for g outside
// 0..4 or with the collector off): starts it when idle and marks within the
// step's budget; the step that completes the marking also sweeps, packs the
// survivors and records the statistics, whatever the budget.
// A collection already in progress is continued whatever g is given. A
// synchronous collection runs to the end and frees on the main thread. Gives
// the state afterwards.
int32_t GC_MarkAndSweep(int32_t g, int64_t frameCounter, bool synchronous);
int32_t GC_GetState();
// Drops a collection that is marking (marking is restarted by the next start)
// or the finished-early state; a sweep left in progress is completed at once.
void GC_SetIdle();
int32_t GC_CollectedGeneration();  // g of the collection in progress or last run
// The minimum marks per step and the live count it follows back to their start
// values (a game change restarts the pacing).
void GC_ResetMarkingPace();

// ---- pacing and the GC thread (Code_GCThread.cpp) ----

// One step: -1 is the main loop's automatic step after the draw; 0..4 collects
// those generations at once.
void GC_CollectStep(int32_t requested);
// A full collection of all five generations, run to the end at once; nothing
// while the collector is off or in headless mode.
void GC_CollectNow();

// The switches the built-ins reach.
void GC_SetAutomatic(bool on);  // gc_enable
bool GC_IsAutomatic();          // gc_is_enabled
void GC_RequestCollect();       // gc_collect: the next step collects 0..3 in one go
void GC_SetTargetFrameTime(int64_t micros);  // gc_target_frame_time; negative gives 0
int64_t GC_GetTargetFrameTime();
// "MultithreadGCOn" / "MultithreadGCOff": takes effect at the next sweep.
void GC_SetThreadRequested(bool on);
// True while the sweep hands dead objects to the GC thread (switch on and the
// thread running).
bool GC_ThreadInUse();
// "-headless": the automatic switch off and explicit collections skipped.
void GC_SetHeadless(bool on);
// The game speed in frames per second; the GC thread plans its sleeps on it.
void GC_SetGameSpeed(int32_t framesPerSecond);

int64_t GC_FrameCounter();       // steps taken ("gc_frame")
int32_t GC_LastGeneration();     // g of the last finished step ("generation_collected")

// What gc_get_stats reports.
struct GCStats {
    bool valid;                  // the last step finished a collection
    int32_t touched;             // of the last generation collected, when valid
    int32_t collected;
    int64_t traversalTime;
    int64_t collectionTime;      // microseconds of the GC thread's last batch
    int64_t frame;
    int32_t generationCollected;
    int32_t generationCount;     // 5
    int32_t objectsInGeneration[kGCGenerationCount];
};
void GC_GetStats(GCStats* stats);

// Starts the "GC Thread" once, after the global object and the object
// container exist.
void GC_ThreadStart();
// Lets the thread finish its batch, stops and joins it (runner exit, tests).
void GC_ThreadStop();
// Main thread, while the GC thread is idle: puts back what the thread freed
// (recycled objects, value cells) and releases the strings and arrays it left.
void GC_ProcessDecrefLists();
// The same within a time budget (DecrefList_ProcessWithin): the frame's wait
// frees what it has time for; every sweep takes the rest back first.
void GC_ProcessDecrefListsWithin(int64_t (*clock)(), int64_t start, int64_t budget);
// Shutdown and game change: complete a sweep in progress, wait for the thread
// and process its lists.
void GC_Shutdown();        // also forgets the global roots
void GC_FlushAndReset();   // also resets the generations and the pacing
// The shared prototypes GC_Shutdown forgets, so that the next start makes
// them afresh: the root "Object" prototype (Code_Object.cpp), the
// "[[Method]]" function prototype (Code_Internal.cpp) and the
// "[[ZBKWLException]]" prototype of error structs (Code_Exception.cpp).
void Object_ForgetRootPrototype();
void FunctionPrototype_Forget();
void Exception_ForgetPrototype();

// ---- the hand-over between the sweep and the GC thread ----

// True while the thread has not finished the last batch handed to it.
bool GC_ThreadBusy();
// Waits until the thread has finished every batch handed to it.
void GC_WaitForThread();
// The sweep appends a dead object, already out of the table, for the thread.
void GC_DeferObject(ZBObjectBase* object);
// Publishes the deferred objects and wakes the thread's next batch. With
// deleteHolders the batch first deletes the array holders that earlier sweeps
// left in the decrement list; a sweep asks for it only in its first batch, so
// no holder goes while a release of the same sweep may still read its array.
void GC_HandOverDeferred(bool deleteHolders);
// "collection_time" := 0; a sweep that hands nothing over leaves it there.
void GC_ClearCollectionTime();
// The GC-thread switch takes its requested value (at the sweep).
void GC_ApplyThreadRequest();

// ---- decrement lists ----

// What the GC thread cannot release itself: recycled value cells, strings and
// arrays whose release must run on the main thread, and array holders to
// delete in the next batch.
struct DecrefList {
    RValue* cellHead = nullptr;        // chain of recycled cells (linked through their first 8 bytes)
    RValue* cellTail = nullptr;        // the first cell pushed
    int32_t cellCount = 0;
    RValue** pending = nullptr;        // values whose payload waits for release
    uint8_t* pendingRecycle = nullptr; // per pending value: 1 recycle its cell after the release
    int32_t pendingCount = 0;
    int32_t pendingCapacity = 0;
    GCArrayThing** holders = nullptr;  // array holders waiting to be deleted
    int32_t holderCount = 0;
    int32_t holderCapacity = 0;
};

void DecrefList_AddCell(DecrefList* list, RValue* cell);
void DecrefList_AddPending(DecrefList* list, RValue* value, bool recycleCell);
void DecrefList_AddHolder(DecrefList* list, GCArrayThing* holder);
// The main thread's half: releases the pending strings and arrays, hands the
// recycled cells to the main-thread cell free list and empties the list.
void DecrefList_Process(DecrefList* list);
// The same within a time budget: after every 8th release, once clock() -
// start exceeds budget microseconds, the releases not yet made stay pending
// (the cells of those made go to the free list). Without a clock, all. Gives
// whether none is left pending.
bool DecrefList_ProcessWithin(DecrefList* list, int64_t (*clock)(), int64_t start, int64_t budget);
// Deletes the holders waiting in the list (the next batch's first step).
void DecrefList_DeleteHolders(DecrefList* list);

// ---- freeing one dead object ----

// Frees now, on the main thread: recycles kinds 0, 2 and 4, deletes the rest.
void GC_FreeObject(ZBObjectBase* object, bool keepSmallMap);
// The GC thread's form: releases into list; recycled kinds wait on the
// pending lists until the main thread splices them in.
void GC_FreeObjectDeferred(ZBObjectBase* object, bool keepSmallMap, DecrefList* list);
