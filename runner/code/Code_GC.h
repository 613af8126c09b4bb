// The collector's entry points used by the value routines and the object
// layer: the write barrier, the dropped-reference note, the GC root stack, the
// object table every managed object registers in, the allocation generation,
// and the two ways of freeing a dead object. The marking and sweeping
// collection itself is built on these.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;
class GCArrayThing;

// Call after storing a reference to object inside container.
void GC_WriteBarrier(ZBObjectBase* container, ZBObjectBase* object);
// An array, object or accessor reference was overwritten by undefined.
void GC_NoteDroppedRef(ZBObjectBase* object);
int32_t GC_DroppedWatermark();  // highest generation noted since the last step; -1 none
void GC_ResetDroppedWatermark();

extern bool g_GCEnabled;

// Objects pushed while code assigns into them; the top is the barrier's container.
void RootStack_Push(ZBObjectBase* object);
void RootStack_Pop(int n);
ZBObjectBase* RootStack_Top();
int RootStack_Depth();

// ---- the object table ----

// Enters a managed object in the collector's object table and gives its slot
// (also stored in object->slotIndex; with the collector on, the object takes
// the allocation generation and widens that generation's slot range). Gives
// -1 and registers nothing while the collector is off.
int32_t GC_RegisterObject(ZBObjectBase* object);
// Empties a table slot: every free path of a registered object ends here.
void GC_FreeObjectSlot(int32_t index);
ZBObjectBase* GC_ObjectAt(int32_t index);  // null for a free or out-of-range slot
int32_t GC_LiveObjectCount();
int32_t GC_ObjectTableCapacity();

// Five generations, 0 (youngest) to 4 (oldest).
constexpr int32_t kGCGenerationCount = 5;
// The generation new objects get: 4 while the game file loads, else 0.
int32_t GC_GetAllocGeneration();
void GC_SetAllocGeneration(int32_t generation);
// The collection stamp, incremented when a collection starts (1 at start).
uint32_t GC_GetStamp();
// Widens a generation's [lowest, highest] slot range to include slot.
void GC_ExtendSlotRange(int32_t generation, int32_t slot);
void GC_GetSlotRange(int32_t generation, int32_t* lowest, int32_t* highest);

// ---- marking helpers used by the objects' Mark operations ----

// Queues an object for marking (nothing when already queued or marked with
// the current stamp, or, without force, above the highest generation marked).
void GC_QueueMark(ZBObjectBase* object, bool force);
// Queues the object behind a value: an array's holder, an object, an accessor.
void GC_MarkValue(const RValue* value);
// The force flag lets the next Mark ignore the generation limit once; Mark
// takes it (reads and clears it).
bool GC_TakeForceFlag();
int32_t GC_HighestGenerationMarked();
// Records a mark of the current collection (count and bitmap bit).
void GC_NoteMarked(ZBObjectBase* object);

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
// Deletes the holders waiting in the list (the next batch's first step).
void DecrefList_DeleteHolders(DecrefList* list);
// Frees the list's own arrays (after processing).
void DecrefList_Destroy(DecrefList* list);

// ---- freeing one dead object ----

// Frees now, on the main thread: recycles kinds 0, 2 and 4, deletes the rest.
void GC_FreeObject(ZBObjectBase* object, bool keepSmallMap);
// The GC thread's form: releases into list; recycled kinds wait on the
// pending lists until the main thread splices them in.
void GC_FreeObjectDeferred(ZBObjectBase* object, bool keepSmallMap, DecrefList* list);
