#include "runner/code/Code_Object.h"

#include <new>
#include <stdlib.h>

#include "runner/base/Mutex.h"

namespace {
Mutex* g_memoryManagerMutex = nullptr;
}

void MemoryManagerMutex_Create() {
    if (g_memoryManagerMutex == nullptr) {
        g_memoryManagerMutex = new (malloc(sizeof(Mutex))) Mutex("MemoryManagerMutex");
    }
}

void MemoryManagerMutex_Enter() {
    MemoryManagerMutex_Create();
    g_memoryManagerMutex->Lock();
}

void MemoryManagerMutex_Leave() { g_memoryManagerMutex->Unlock(); }

ZBObjectBase* g_GlobalObject = nullptr;
