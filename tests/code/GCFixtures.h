// What the collector's tests read of the object table and the decrement
// lists beyond what the runner itself reads.
#pragma once

#include <stdint.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_GC.h"

// Objects the table holds now (outside a sweep in progress).
inline int32_t GC_LiveObjectCount() {
    int32_t live = 0;
    for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i) {
        if (GC_ObjectAt(i) != nullptr) ++live;
    }
    return live;
}

// Frees a test's own decrement list's arrays (after processing).
inline void DecrefList_Destroy(DecrefList* list) {
    Memory_Free(list->pending, 0);
    Memory_Free(list->pendingRecycle, 0);
    Memory_Free(list->holders, 0);
    *list = DecrefList{};
}
