// The collector's entry points used by the value routines: the write barrier,
// the dropped-reference note and the GC root stack.
#pragma once

#include <stdint.h>

class ZBObjectBase;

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

// Enters a new managed object in the collector's object table; gives its slot.
int32_t GC_RegisterObject(ZBObjectBase* object);
