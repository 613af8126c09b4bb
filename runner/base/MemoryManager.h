// The engine allocator. Every block of the runner and of the game code comes from
// here: a heap path with a 32-byte guard header per block, fixed-size block pools
// for small and page-sized requests, an aligned variant, and the nursery, a
// per-frame scratch arena for temporary texts. The program-wide allocation and
// release operators are routed through it.
//
// Heap block header, 32 bytes before the caller's address:
//   +0  u64 0   +8 u32 requested size   +12 u32 0xDEADC0DE   +16 u32 0xBAADB00B   +20 u64 0
// Aligned block moved by d bytes: the word 8 bytes before the address holds
// 0x1234ABCD and the word 4 bytes before it d | 0x80000000.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runner/base/SrwLock.h"

constexpr uint32_t kMemoryGuardWord1 = 0xDEADC0DE;
constexpr uint32_t kMemoryGuardWord2 = 0xBAADB00B;
constexpr uint32_t kMemoryAlignedMarker = 0x1234ABCD;
constexpr size_t kMemoryHeaderBytes = 32;

// Allocation. Size 0 gives null. With clear the block is zeroed. The source file
// and line are accepted for the caller's documentation and not recorded.
void* Memory_Alloc(size_t size, const char* file, int line, bool clear);
void* Memory_AllocAligned(size_t size, size_t alignment, const char* file, int line);
void* Memory_Realloc(void* block, size_t newSize, const char* file, int line);
void* Memory_ReallocField(void** field, size_t newSize, const char* file, int line);
// flag 1: the caller already holds the block's stripe lock (reallocation).
void Memory_Free(void* block, int flag = 0);
void Memory_FreeBlock(void* block);
bool Memory_IsValidBlock(const void* block);

// Entries of compiled code and the string routines (not cleared).
void* Memory_AllocForCode(size_t size);
void* Memory_ReallocForCode(void* block, size_t size);

// The program-wide allocation operator: cleared blocks.
void* Memory_New(size_t size);
void Memory_Delete(void* block);

// Allocation hooks for the libraries that take them, tagged as the
// allocator's own blocks. The array form (count x size, cleared) and the
// release with a user value have the shapes of zlib's stream hooks; the plain
// allocation (not cleared), reallocation and release are FreeType's memory
// routines.
void* Memory_HookArrayAlloc(void* user, unsigned count, unsigned size);
void Memory_HookFreeUser(void* user, void* block);
void* Memory_HookAlloc(size_t size);
void* Memory_HookRealloc(void* block, size_t size);
void Memory_HookFree(void* block);

#define MEM_ALLOC(size) Memory_Alloc((size), __FILE__, __LINE__, true)
#define MEM_ALLOC_RAW(size) Memory_Alloc((size), __FILE__, __LINE__, false)
#define MEM_REALLOC(block, size) Memory_Realloc((block), (size), __FILE__, __LINE__)
#define MEM_FREE(block) Memory_Free((block), 0)

// From this call on, small requests may be served by the pools.
void Memory_EnablePools();

// Free bytes held by the pools (every class, plus the managed-object store's
// large-block pool through its counter hook).
uint64_t Memory_GetPoolCounts();

// Usage (takes the pool and allocator locks itself): total bytes in use on the C runtime heap less the free bytes held by
// the pools and the value-cell free list; free is those free bytes; peak is the
// allocator's peak, raised to total first.
void Memory_GetUsage(int64_t* total, int64_t* freeBytes, int64_t* peak);

// Writes the usage through callback (each non-zero number) and, unless quiet, to
// the debug console. Gives the last callback result (0 when none was called).
typedef int (*MemoryUsageCallback)(void* user, const char* name, int64_t value);
int Memory_ReportUsage(MemoryUsageCallback callback, void* user, bool quiet);
void Memory_DumpStats(int level, const char* title);

// Counters of free bytes owned by the value model (its value-cell free list and
// the managed-object store's large-block pool), registered by that code.
typedef uint64_t (*MemoryFreeCounter)();
void Memory_SetCellFreeCounter(MemoryFreeCounter counter);
void Memory_SetObjectPoolFreeCounter(MemoryFreeCounter counter);

// The runtime error reporter that an allocation failure goes through; it may
// throw. Until one is installed the failure text goes to the debug console.
typedef void (*MemoryFailureReporter)(const char* text);
void Memory_SetFailureReporter(MemoryFailureReporter reporter);

extern bool g_MemoryCorrupted;

// Fixed-size block pool. Pages are heap blocks of pageBytes + 16 + blockSize
// bytes: a 16-byte header {next page, owning pool}, then blocks aligned to the
// block size (pageBytes / blockSize - 1 of them). Free blocks hold the next free
// block in their first 8 bytes. Pages are never returned to the heap.
class CBucketBase {
public:
    virtual bool Check() = 0;                 // validate the free list
    virtual size_t BlockSize() const = 0;
    virtual void Release(void* block) = 0;    // give a block back

protected:
    ~CBucketBase() = default;
};

class CBucket : public CBucketBase {
public:
    constexpr CBucket(size_t blockSize, size_t pageBytes) : m_blockSize(blockSize), m_pageBytes(pageBytes) {}

    bool Check() override;
    size_t BlockSize() const override { return m_blockSize; }
    void Release(void* block) override;
    void* Take(bool clear);

    size_t PageBytes() const { return m_pageBytes; }
    size_t PageAllocation() const { return m_pageBytes + 16 + m_blockSize; }
    size_t BlocksPerPage() const { return m_pageBytes / m_blockSize - 1; }
    int64_t FreeCount();

private:
    bool AddPage();  // under m_lock

    size_t m_blockSize;
    size_t m_pageBytes;
    void* m_firstPage = nullptr;  // page list, newest first
    void* m_freeHead = nullptr;   // may be null: a new page is made on demand
    int64_t m_freeCount = 0;
    int64_t m_inUseCount = 0;  // blocks handed out and not given back
    SrwLock m_lock;
};

// Nursery: blocks valid until the next reset (once per frame, main loop).
void* Nursery_Acquire(size_t n);
// Gives back the block handed out last (its bytes can be handed out again);
// any other block is ignored.
void Nursery_Release(void* block);
void Nursery_Reset();
// The capacity reached so far and the size of the main buffer, which the
// next reset grows to that capacity; under "NurseryMutex".
extern size_t g_NurseryCapacity;
extern size_t g_NurseryMainSize;
