// The buffer table and its operations.
#include "runner/io/BufferManager.h"

#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/code/Code_Error.h"
#include "runner/io/Buffer.h"

namespace {

// The table's first size; it doubles after that.
constexpr int32_t kFirstSlotCount = 32;

// Growing may move this array, so keep slot indexes rather than pointers into it. It stays null
// until the first slot is reserved.
IBuffer** g_Buffers = nullptr;  // slots; null is empty
int32_t g_BufferSlots = 0;      // slots in g_Buffers

// What a reserved slot holds until its buffer is stored.
char g_ReservedMarker;
// The marker's address is non-null and cannot equal a real buffer's. It points at a single char,
// so it must never be dereferenced or deleted as a buffer; code that reads a slot compares against
// it first.
IBuffer* Reserved() { return reinterpret_cast<IBuffer*>(&g_ReservedMarker); }

Mutex& AllocMutex() {
    static Mutex mutex("Buffer_Alloc");
    return mutex;
}

// Takes the lock because another thread's Buffer_AllocSlot may be moving the array, and a write
// could otherwise land in the old block.
void Store(int32_t index, IBuffer* buffer) {
    MutexHold hold(AllocMutex());
    g_Buffers[index] = buffer;
}

}  // namespace

Mutex& Buffer_FrameMutex() {
    static Mutex mutex("g_pBufferMutex");
    return mutex;
}

// Finding and marking the slot happen under one hold of the lock, so two threads cannot receive
// the same index. With 32 slots all taken, the table grows to 64 and slot 32 is returned.
int32_t Buffer_AllocSlot() {
    MutexHold hold(AllocMutex());
    for (int32_t i = 0; i < g_BufferSlots; ++i) {
        if (g_Buffers[i] == nullptr) {
            g_Buffers[i] = Reserved();
            return i;
        }
    }
    int32_t first = g_BufferSlots;
    int32_t grown = g_BufferSlots == 0 ? kFirstSlotCount : g_BufferSlots * 2;
    g_Buffers = static_cast<IBuffer**>(MEM_REALLOC(g_Buffers, sizeof(IBuffer*) * static_cast<size_t>(grown)));
    // The added slots must read as null, since null is what marks a slot as free in the search
    // above.
    for (int32_t i = first; i < grown; ++i) g_Buffers[i] = nullptr;
    g_BufferSlots = grown;
    g_Buffers[first] = Reserved();
    return first;
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment) {
    int32_t index = Buffer_AllocSlot();
    IBuffer* buffer = nullptr;
    switch (type) {
    case eBuffer_Fixed:
    case eBuffer_Grow:
    case eBuffer_Wrap:
    case eBuffer_Vertex: buffer = new Buffer_Standard(size, type, alignment); break;
    case eBuffer_Fast: buffer = new Buffer_Fast(size, type, alignment); break;
    default:
        // Hands the reserved slot back. Without this it would stay taken, because Buffer_Delete
        // skips reserved slots.
        Store(index, nullptr);
        Error_ReportRuntime(
            "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
        return -1;
    }
    Store(index, buffer);
    return index;
}

int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, bool owns, int32_t type, int32_t alignment) {
    int32_t index = Buffer_AllocSlot();
    IBuffer* buffer;
    if (type == eBuffer_Fast) {
        buffer = new Buffer_Fast(size, type, alignment);
        // The fast buffer gets its own copy and owns is not consulted, so bytes remains the
        // caller's to free on this path.
        buffer->WriteRaw(eBuffer_U8, bytes, size);
    } else {
        buffer = new Buffer_Standard(bytes, size, type, alignment, owns);
    }
    buffer->usedSize = buffer->size;
    Store(index, buffer);
    return index;
}

// The table takes over the buffer: Buffer_Delete and Buffer_DeleteAll will delete it.
int32_t Buffer_Adopt(IBuffer* buffer) {
    int32_t index = Buffer_AllocSlot();
    Store(index, buffer);
    return index;
}

IBuffer* Buffer_GetByIndex(int32_t index) {
    if (index < 0 || index >= g_BufferSlots) return nullptr;
    IBuffer* buffer = g_Buffers[index];
    // Hides a slot whose buffer is still being constructed.
    return buffer == Reserved() ? nullptr : buffer;
}

// Passes on the status from Write, or gives -1 after reporting an index without a live buffer.
int32_t Buffer_WriteById(int32_t index, int32_t kind, const RValue* value) {
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        Error_ReportRuntime("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(kind, value);
}

int32_t Buffer_WriteRawById(int32_t index, const void* bytes, int32_t count) {
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        Error_ReportRuntime("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteRaw(eBuffer_U8, bytes, count);
}

void Buffer_Delete(int32_t index) {
    IBuffer* buffer = nullptr;
    {
        MutexHold hold(AllocMutex());
        if (index < 0 || index >= g_BufferSlots || g_Buffers[index] == Reserved()) return;
        buffer = g_Buffers[index];
        g_Buffers[index] = nullptr;
    }
    // The slot is emptied under the lock, but the destructor runs after its release, so other
    // threads do not wait for it. An empty slot gives null here, which delete ignores.
    delete buffer;
}

// The array and its slot count are kept, so the next reservation starts again at slot 0.
void Buffer_DeleteAll() {
    MutexHold hold(AllocMutex());
    for (int32_t i = 0; i < g_BufferSlots; ++i) {
        if (g_Buffers[i] != Reserved()) delete g_Buffers[i];
        g_Buffers[i] = nullptr;
    }
}

int32_t Buffer_CountLive(int32_t* lastIndex, int32_t* slotCount) {
    int32_t live = 0;
    int32_t last = -1;
    for (int32_t i = 0; i < g_BufferSlots; ++i) {
        if (g_Buffers[i] != nullptr) {
            ++live;
            last = i;
        }
    }
    if (lastIndex != nullptr) *lastIndex = last;
    if (slotCount != nullptr) *slotCount = g_BufferSlots;
    return live;
}

// Counts empty slots too; the reference checks use it as the upper bound for an index.
int32_t Buffer_SlotCount() { return g_BufferSlots; }
