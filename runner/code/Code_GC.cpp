#include "runner/code/Code_GC.h"

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Object.h"

bool g_GCEnabled = true;

namespace {
int32_t g_droppedWatermark = -1;

// The root stack: a growable array of objects in the engine allocator.
ZBObjectBase** g_rootStack = nullptr;
int g_rootDepth = 0;
int g_rootCapacity = 0;
}  // namespace

void GC_WriteBarrier(ZBObjectBase* container, ZBObjectBase* object) {
    // Remembered sets arrive with the generational collector; until then every
    // object is kept by its owner and the barrier has nothing to record.
    (void)container;
    (void)object;
}

void GC_NoteDroppedRef(ZBObjectBase* object) {
    if (object != nullptr && object->generation > g_droppedWatermark) g_droppedWatermark = object->generation;
}

int32_t GC_DroppedWatermark() { return g_droppedWatermark; }
void GC_ResetDroppedWatermark() { g_droppedWatermark = -1; }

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

int32_t GC_RegisterObject(ZBObjectBase*) { return -1; }
