#include "runner/base/MemoryManager.h"

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <new>

#include "runner/base/Console.h"
#include "runner/base/Mutex.h"

// Invariants kept by this file:
// - Every heap block handed out carries the 32-byte guard header; the running
//   total counts the requested sizes of live heap blocks only.
// - The page registry is sorted by page start and its ranges never overlap; an
//   address inside a registered range belongs to that page's pool.
// - Aligned blocks always come from the heap path, so the registry never sees
//   an address that a pool did not hand out itself.
// - Lock order: stripe lock of a block, then a pool lock or the allocator lock;
//   the registry lock is innermost.

bool g_MemoryCorrupted = false;
size_t g_NurseryCapacity = 0;
size_t g_NurseryMainSize = 0;

namespace {

#define MEMORY_NO_ASAN __attribute__((no_sanitize("address")))

const char kAllocatorTag[] = "MemoryManager";
const char kCodeTag[] = "Code";
const char kAllocatorHeaderTag[] = "MemoryManager.h";

// Pools, chosen by request size. The 16384 class serves only requests of exactly
// that size (page-sized buffers of the vertex and text code).
constinit CBucket g_bucket8(8, 131072);
constinit CBucket g_bucket16(16, 262144);
constinit CBucket g_bucket32(32, 262144);
constinit CBucket g_bucket64(64, 524288);
constinit CBucket g_bucket128(128, 524288);
constinit CBucket g_bucket256(256, 1048576);
constinit CBucket g_bucket512(512, 2097152);
constinit CBucket g_bucket16384(16384, 262144);
CBucket* const g_buckets[] = {&g_bucket8,   &g_bucket16,  &g_bucket32,  &g_bucket64,
                              &g_bucket128, &g_bucket256, &g_bucket512, &g_bucket16384};

bool g_poolsEnabled = false;
SrwLock g_allocatorLock;
int64_t g_heapTotal = 0;
int64_t g_heapPeak = 0;

MemoryFreeCounter g_cellFreeCounter = nullptr;
MemoryFreeCounter g_objectPoolFreeCounter = nullptr;
MemoryFailureReporter g_failureReporter = nullptr;

// 32 stripe locks; a block's lock comes from its address alone.
constexpr int kStripeCount = 32;
SrwLock g_stripes[kStripeCount];

SrwLock& StripeFor(const void* p) {
    uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    return g_stripes[(((a >> 8) ^ a) * 7) % kStripeCount];
}

// Page registry: sorted {start, end, pool}, in the C runtime heap.
struct PageRange {
    uintptr_t start;
    uintptr_t end;  // inclusive
    CBucket* pool;
};
SrwLock g_registryLock;
PageRange* g_pages = nullptr;
int g_pageCount = 0;
// Raised once the first page is registered (pages are never taken out): until
// then no block is a pool's and a look-up needs no lock. A program that runs
// without pools frees every block without taking the registry's lock.
std::atomic<bool> g_anyPage{false};
int g_pageCapacity = 0;

void Registry_Insert(uintptr_t start, uintptr_t end, CBucket* pool) {
    SrwHold hold(g_registryLock);
    if (g_pages == nullptr) {
        g_pageCapacity = 16;
        g_pages = static_cast<PageRange*>(malloc(sizeof(PageRange) * g_pageCapacity));
    } else if (g_pageCount + 1 >= g_pageCapacity) {
        int grown = g_pageCapacity + g_pageCapacity / 2;
        auto* p = static_cast<PageRange*>(realloc(g_pages, sizeof(PageRange) * grown));
        if (p == nullptr) abort();  // the registry cannot lose a page
        g_pages = p;
        g_pageCapacity = grown;
    }
    if (g_pages == nullptr) abort();
    int i = g_pageCount;
    while (i > 0 && g_pages[i - 1].start > start) {
        g_pages[i] = g_pages[i - 1];
        --i;
    }
    g_pages[i] = PageRange{start, end, pool};
    ++g_pageCount;
    g_anyPage.store(true, std::memory_order_release);
}

CBucket* Registry_Find(const void* block) {
    // A block handed out by a pool was handed out after its page was
    // registered, and whoever passed the block on passed that on too.
    if (!g_anyPage.load(std::memory_order_acquire)) return nullptr;
    uintptr_t a = reinterpret_cast<uintptr_t>(block);
    SrwHold hold(g_registryLock);
    int lo = 0, hi = g_pageCount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (a < g_pages[mid].start) {
            hi = mid - 1;
        } else if (a > g_pages[mid].end) {
            lo = mid + 1;
        } else {
            return g_pages[mid].pool;
        }
    }
    return nullptr;
}

CBucket* PoolFor(size_t n) {
    if (!g_poolsEnabled) return nullptr;
    if (n <= 8) return &g_bucket8;
    if (n <= 16) return &g_bucket16;
    if (n <= 32) return &g_bucket32;
    if (n <= 64) return &g_bucket64;
    if (n <= 128) return &g_bucket128;
    if (n <= 256) return &g_bucket256;
    if (n <= 512) return &g_bucket512;
    if (n == 16384) return &g_bucket16384;
    return nullptr;
}

uint32_t ReadWord(const void* p, ptrdiff_t offset) {
    uint32_t w;
    memcpy(&w, static_cast<const char*>(p) + offset, 4);
    return w;
}

// Live heap blocks: the C runtime addresses of the heap blocks handed out and
// not yet released, under the allocator lock. The guard words alone cannot
// tell a block of this allocator from foreign memory: the C runtime keeps a
// released block's bytes, so a block it hands out later can stand just after
// an old header whose guard words are still there. The set decides whether a
// block is ours; the guard words then tell a damaged header.
//
// The set is a bitmap with one bit per address the C runtime can hand out
// (its blocks are aligned to max_align_t), in leaves of one megabyte of
// address space each, found through a small directory keyed by the
// megabyte. Blocks handed out one after another lie close together, so their
// bits share a leaf and mostly a cache line: a hashed set of addresses sends
// every insertion and lookup to a line of its own, which with hundreds of
// thousands of live blocks misses the caches on nearly every call. Leaves
// stay once made: 8 KB (with 16-byte alignment) for each megabyte of address
// space the heap has used.
constexpr uintptr_t kLiveGrain = alignof(max_align_t);
constexpr int kLiveGrainShift = __builtin_ctzll(kLiveGrain);
constexpr int kLiveLeafShift = 20;  // address bits one leaf covers
constexpr size_t kLiveLeafWords = (size_t(1) << (kLiveLeafShift - kLiveGrainShift)) / 64;
static_assert((kLiveGrain & (kLiveGrain - 1)) == 0 && kLiveGrain >= 8, "the C runtime aligns its blocks to a power of two");

struct LiveLeaf {
    uint64_t bits[kLiveLeafWords];
};
struct LiveDirEntry {
    uintptr_t key;   // address >> kLiveLeafShift
    LiveLeaf* leaf;  // null marks an empty slot
};
LiveDirEntry* g_liveDir = nullptr;
size_t g_liveDirCapacity = 0;  // a power of two, or 0 before the first block
size_t g_liveDirCount = 0;
// The leaf found last: the next call mostly wants the same one.
uintptr_t g_liveLastKey = 0;
LiveLeaf* g_liveLastLeaf = nullptr;

size_t LiveDirSlot(uintptr_t key, size_t capacity) {
    return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
}

// The leaf of the megabyte key, or null when none was made.
LiveLeaf* LiveLeafOf(uintptr_t key) {
    if (g_liveLastLeaf != nullptr && g_liveLastKey == key) return g_liveLastLeaf;
    if (g_liveDirCapacity == 0) return nullptr;
    for (size_t i = LiveDirSlot(key, g_liveDirCapacity);; i = (i + 1) & (g_liveDirCapacity - 1)) {
        if (g_liveDir[i].leaf == nullptr) return nullptr;
        if (g_liveDir[i].key == key) {
            g_liveLastKey = key;
            g_liveLastLeaf = g_liveDir[i].leaf;
            return g_liveLastLeaf;
        }
    }
}

// A leaf made ahead (Live_Reserve), taken by the next leaf made.
LiveLeaf* g_liveSpareLeaf = nullptr;

// Room in the directory for one more leaf; false when there is no memory.
bool LiveDirRoom() {
    if ((g_liveDirCount + 1) * 2 <= g_liveDirCapacity) return true;
    size_t capacity = g_liveDirCapacity ? g_liveDirCapacity * 2 : 64;
    auto* dir = static_cast<LiveDirEntry*>(calloc(capacity, sizeof(LiveDirEntry)));
    if (dir == nullptr) return false;
    for (size_t i = 0; i < g_liveDirCapacity; ++i) {
        if (g_liveDir[i].leaf == nullptr) continue;
        size_t j = LiveDirSlot(g_liveDir[i].key, capacity);
        while (dir[j].leaf != nullptr) j = (j + 1) & (capacity - 1);
        dir[j] = g_liveDir[i];
    }
    free(g_liveDir);
    g_liveDir = dir;
    g_liveDirCapacity = capacity;
    return true;
}

// The leaf of the megabyte key, made when missing; null when there is no
// memory for it.
LiveLeaf* LiveLeafMade(uintptr_t key) {
    if (LiveLeaf* leaf = LiveLeafOf(key)) return leaf;
    if (!LiveDirRoom()) return nullptr;
    LiveLeaf* leaf = g_liveSpareLeaf;
    g_liveSpareLeaf = nullptr;
    if (leaf == nullptr) leaf = static_cast<LiveLeaf*>(calloc(1, sizeof(LiveLeaf)));
    if (leaf == nullptr) return nullptr;
    size_t i = LiveDirSlot(key, g_liveDirCapacity);
    while (g_liveDir[i].leaf != nullptr) i = (i + 1) & (g_liveDirCapacity - 1);
    g_liveDir[i] = LiveDirEntry{key, leaf};
    ++g_liveDirCount;
    g_liveLastKey = key;
    g_liveLastLeaf = leaf;
    return leaf;
}

size_t LiveBit(uintptr_t address) {
    return (address & ((uintptr_t(1) << kLiveLeafShift) - 1)) >> kLiveGrainShift;
}

// False when the set could not take the address (no memory for its leaf):
// the block is then refused.
bool Live_Insert(uintptr_t address) {
    if (address % kLiveGrain != 0) return false;  // not an address the C runtime hands out
    LiveLeaf* leaf = LiveLeafMade(address >> kLiveLeafShift);
    if (leaf == nullptr) return false;
    size_t bit = LiveBit(address);
    leaf->bits[bit / 64] |= uint64_t(1) << (bit % 64);
    return true;
}

bool Live_Contains(uintptr_t address) {
    if (address == 0 || address % kLiveGrain != 0) return false;
    LiveLeaf* leaf = LiveLeafOf(address >> kLiveLeafShift);
    if (leaf == nullptr) return false;
    size_t bit = LiveBit(address);
    return (leaf->bits[bit / 64] >> (bit % 64)) & 1;
}

// The address must be in the set.
void Live_Erase(uintptr_t address) {
    LiveLeaf* leaf = LiveLeafOf(address >> kLiveLeafShift);
    size_t bit = LiveBit(address);
    leaf->bits[bit / 64] &= ~(uint64_t(1) << (bit % 64));
}

// Makes the next Live_Insert of an aligned address sure to succeed: the
// directory has room for one more leaf and a leaf is made ahead. False when
// there is no memory for them.
bool Live_Reserve() {
    if (!LiveDirRoom()) return false;
    if (g_liveSpareLeaf == nullptr) g_liveSpareLeaf = static_cast<LiveLeaf*>(calloc(1, sizeof(LiveLeaf)));
    return g_liveSpareLeaf != nullptr;
}

// The header (32 bytes before) of a live heap block of this allocator, or null
// when the block is not one or its guard words are damaged. Called under the
// allocator lock.
MEMORY_NO_ASAN const char* HeapHeader(const void* block) {
    const char* header = static_cast<const char*>(block) - kMemoryHeaderBytes;
    if (!Live_Contains(reinterpret_cast<uintptr_t>(header))) return nullptr;
    uint32_t g1, g2;
    memcpy(&g1, header + 12, 4);
    memcpy(&g2, header + 16, 4);
    return (g1 == kMemoryGuardWord1 && g2 == kMemoryGuardWord2) ? header : nullptr;
}

// The start of the block an aligned address was cut from (the address itself
// when it carries no marker).
MEMORY_NO_ASAN const void* UnalignBlock(const void* block) {
    int32_t offsetWord;
    memcpy(&offsetWord, static_cast<const char*>(block) - 4, 4);
    if (offsetWord < 0 && ReadWord(block, -8) == kMemoryAlignedMarker) {
        uint32_t d = static_cast<uint32_t>(offsetWord) & 0x7FFFFFFFu;
        return static_cast<const char*>(block) - d;
    }
    return block;
}

void ReportFailure(size_t size) {
    int64_t total = 0, freeBytes = 0, peak = 0;
    Memory_GetUsage(&total, &freeBytes, &peak);
    if (total) Console_Printf("Total memory used = %lld (0x%08llx) bytes %.2fMB\n", (long long)total, (unsigned long long)total, total / 1048576.0);
    if (freeBytes) Console_Printf("Free memory = %lld (0x%08llx) bytes %.2fMB\n", (long long)freeBytes, (unsigned long long)freeBytes, freeBytes / 1048576.0);
    if (peak) Console_Printf("Peak memory used = %lld (0x%08llx) bytes %.2fMB\n", (long long)peak, (unsigned long long)peak, peak / 1048576.0);
    char text[1024];
    snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n", (unsigned long long)size);
    if (g_failureReporter) {
        g_failureReporter(text);
    } else {
        Console_Printf("%s", text);
    }
}

void* HeapAlloc(size_t n, bool clear) {
    if (n > SIZE_MAX - kMemoryHeaderBytes) return nullptr;
    char* raw = static_cast<char*>(clear ? calloc(1, n + kMemoryHeaderBytes) : malloc(n + kMemoryHeaderBytes));
    if (raw == nullptr) return nullptr;
    uint64_t zero = 0;
    uint32_t size32 = static_cast<uint32_t>(n);
    memcpy(raw + 0, &zero, 8);
    memcpy(raw + 8, &size32, 4);
    memcpy(raw + 12, &kMemoryGuardWord1, 4);
    memcpy(raw + 16, &kMemoryGuardWord2, 4);
    memcpy(raw + 20, &zero, 8);
    memset(raw + 28, 0, 4);
    {
        SrwHold hold(g_allocatorLock);
        if (!Live_Insert(reinterpret_cast<uintptr_t>(raw))) {
            free(raw);
            return nullptr;
        }
        g_heapTotal += static_cast<int64_t>(n);
        if (g_heapTotal > g_heapPeak) g_heapPeak = g_heapTotal;
    }
    return raw + kMemoryHeaderBytes;
}

// Resizes a heap block (not an aligned one) of oldSize bytes in place where
// the C runtime can, else by its own move: a block that grows one element at
// a time (an array filled from its start) was copied whole at every step.
// The bytes past the old size are zero, as in a fresh cleared block. Null,
// the block as it was, when there is no memory.
void* HeapResize(void* block, size_t oldSize, size_t newSize) {
    if (newSize > SIZE_MAX - kMemoryHeaderBytes) return nullptr;
    char* header = static_cast<char*>(block) - kMemoryHeaderBytes;
    SrwHold hold(g_allocatorLock);
    // A move must enter the set: its memory is made before the move, which
    // cannot then be undone.
    if (!Live_Reserve()) return nullptr;
    char* raw = static_cast<char*>(realloc(header, newSize + kMemoryHeaderBytes));
    if (raw == nullptr) return nullptr;
    if (raw != header) {
        Live_Erase(reinterpret_cast<uintptr_t>(header));
        Live_Insert(reinterpret_cast<uintptr_t>(raw));
    }
    const uint32_t size32 = static_cast<uint32_t>(newSize);
    memcpy(raw + 8, &size32, 4);
    if (newSize > oldSize) memset(raw + kMemoryHeaderBytes + oldSize, 0, newSize - oldSize);
    g_heapTotal += static_cast<int64_t>(newSize) - static_cast<int64_t>(oldSize);
    if (g_heapTotal > g_heapPeak) g_heapPeak = g_heapTotal;
    return raw + kMemoryHeaderBytes;
}

// Bytes the caller may use in an existing block; -1 for a block this allocator
// did not make.
MEMORY_NO_ASAN int64_t BlockUsableSize(void* block) {
    if (CBucket* pool = Registry_Find(block)) return static_cast<int64_t>(pool->BlockSize());
    SrwHold hold(g_allocatorLock);
    const void* base = UnalignBlock(block);
    const char* header = HeapHeader(base);
    if (header == nullptr) return -1;
    uint32_t size32;
    memcpy(&size32, header + 8, 4);
    return static_cast<int64_t>(size32) - (static_cast<const char*>(block) - static_cast<const char*>(base));
}

// Nursery state, under "NurseryMutex".
char* g_nurseryMain = nullptr;
char* g_nurseryPos = nullptr;
size_t g_nurseryRemaining = 0;
void* g_nurseryOverflow = nullptr;  // chain: each block's first 8 bytes point at the next
char* g_nurseryLast = nullptr;      // the block handed out last (null: none), and its size
size_t g_nurseryLastSize = 0;

Mutex& NurseryMutex() {
    // Made on the first nursery request; lives for the whole run.
    static Mutex* m = new (malloc(sizeof(Mutex))) Mutex("NurseryMutex");
    return *m;
}

}  // namespace

// ---- pools ----

bool CBucket::AddPage() {
    char* page = static_cast<char*>(HeapAlloc(PageAllocation(), true));
    if (page == nullptr) return false;
    memset(page + 16, 0x78, PageAllocation() - 16);
    void* next = m_firstPage;
    CBucket* self = this;
    memcpy(page, &next, 8);
    memcpy(page + 8, &self, 8);
    m_firstPage = page;
    uintptr_t first = (reinterpret_cast<uintptr_t>(page) + 16 + m_blockSize - 1) & ~(uintptr_t)(m_blockSize - 1);
    size_t count = BlocksPerPage();
    // Thread the blocks so the lowest address is taken first.
    for (size_t i = count; i-- > 0;) {
        void* block = reinterpret_cast<void*>(first + i * m_blockSize);
        memcpy(block, &m_freeHead, 8);
        m_freeHead = block;
        ++m_freeCount;
    }
    Registry_Insert(reinterpret_cast<uintptr_t>(page), reinterpret_cast<uintptr_t>(page) + PageAllocation() - 1, this);
    return true;
}

void* CBucket::Take(bool clear) {
    void* block;
    {
        SrwHold hold(m_lock);
        if (m_freeHead == nullptr && !AddPage()) return nullptr;
        block = m_freeHead;
        memcpy(&m_freeHead, block, 8);
        --m_freeCount;
        ++m_inUseCount;
    }
    if (clear) memset(block, 0, m_blockSize);
    return block;
}

void CBucket::Release(void* block) {
    SrwHold hold(m_lock);
    memcpy(block, &m_freeHead, 8);
    m_freeHead = block;
    ++m_freeCount;
    --m_inUseCount;
}

bool CBucket::Check() {
    SrwHold hold(m_lock);
    for (void* b = m_freeHead; b != nullptr;) {
        uintptr_t a = reinterpret_cast<uintptr_t>(b);
        bool inside = false;
        for (char* page = static_cast<char*>(m_firstPage); page != nullptr;) {
            uintptr_t start = reinterpret_cast<uintptr_t>(page) + 16;
            if (a >= start && a < start + m_pageBytes) {
                inside = true;
                break;
            }
            memcpy(&page, page, 8);
        }
        if (!inside) {
            g_MemoryCorrupted = true;
            return false;
        }
        memcpy(&b, b, 8);
    }
    return true;
}

int64_t CBucket::FreeCount() {
    SrwHold hold(m_lock);
    return m_freeCount;
}

// ---- allocation ----

void Memory_EnablePools() { g_poolsEnabled = true; }

void* Memory_Alloc(size_t size, const char* /*file*/, int /*line*/, bool clear) {
    if (size == 0) return nullptr;
    void* block = nullptr;
    if (CBucket* pool = PoolFor(size)) {
        block = pool->Take(clear);
    } else {
        block = HeapAlloc(size, clear);
    }
    if (block == nullptr) ReportFailure(size);
    return block;
}

void* Memory_AllocForCode(size_t size) { return Memory_Alloc(size, kCodeTag, 0, false); }
void* Memory_ReallocForCode(void* block, size_t size) { return Memory_Realloc(block, size, kCodeTag, 0); }

void* Memory_AllocAligned(size_t size, size_t alignment, const char* /*file*/, int /*line*/) {
    if (size == 0) return nullptr;
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
    // Always the heap path: an aligned address cut from a pool block would be
    // taken for a block of that pool when released. Heap blocks are at least
    // 8-byte aligned, so a non-zero shift d is at least 8 and the marker words
    // stay inside the block.
    if (size > SIZE_MAX - alignment) {
        ReportFailure(size);
        return nullptr;
    }
    char* base = static_cast<char*>(HeapAlloc(size + alignment - 1, false));
    if (base == nullptr) {
        ReportFailure(size);
        return nullptr;
    }
    uintptr_t a = (reinterpret_cast<uintptr_t>(base) + alignment - 1) & ~(uintptr_t)(alignment - 1);
    char* aligned = reinterpret_cast<char*>(a);
    uint32_t d = static_cast<uint32_t>(aligned - base);
    if (d != 0) {
        uint32_t word = d | 0x80000000u;
        memcpy(aligned - 8, &kMemoryAlignedMarker, 4);
        memcpy(aligned - 4, &word, 4);
    }
    return aligned;
}

MEMORY_NO_ASAN void Memory_Free(void* block, int flag) {
    if (block == nullptr) return;
    SrwLock* stripe = nullptr;
    if (flag != 1) {
        stripe = &StripeFor(block);
        stripe->AcquireExclusive();
    }
    if (CBucket* pool = Registry_Find(block)) {
        pool->Release(block);
    } else {
        SrwHold hold(g_allocatorLock);
        const void* base = UnalignBlock(block);
        if (const char* header = HeapHeader(base)) {
            uint32_t size32;
            memcpy(&size32, header + 8, 4);
            g_heapTotal -= size32;
            Live_Erase(reinterpret_cast<uintptr_t>(header));
            free(const_cast<char*>(header));
        } else {
            free(block);
        }
    }
    if (stripe) stripe->ReleaseExclusive();
}

void Memory_FreeBlock(void* block) { Memory_Free(block, 0); }

void* Memory_Realloc(void* block, size_t newSize, const char* file, int line) {
    if (block == nullptr) return Memory_Alloc(newSize, file, line, true);
    SrwHold stripe(StripeFor(block));
    int64_t oldSize = Registry_Find(block) != nullptr || Memory_IsValidBlock(block) ? BlockUsableSize(block) : -1;
    if (oldSize < 0) {
        Console_Printf("Why are we reallocing a block that we didn't alloc?!\n");
        abort();
    }
    if (static_cast<size_t>(oldSize) == newSize) return block;
    if (newSize == 0) {
        Memory_Free(block, 1);
        return nullptr;
    }
    // A heap block whose new size a pool would not serve stays a heap block.
    if (PoolFor(newSize) == nullptr && Registry_Find(block) == nullptr && UnalignBlock(block) == block) {
        if (void* resized = HeapResize(block, static_cast<size_t>(oldSize), newSize)) return resized;
    }
    void* fresh = Memory_Alloc(newSize, file, line, true);
    if (fresh == nullptr) return nullptr;
    memcpy(fresh, block, static_cast<size_t>(oldSize) < newSize ? static_cast<size_t>(oldSize) : newSize);
    Memory_Free(block, 1);
    return fresh;
}

void* Memory_ReallocField(void** field, size_t newSize, const char* file, int line) {
    *field = Memory_Realloc(*field, newSize, file, line);
    return *field;
}

MEMORY_NO_ASAN bool Memory_IsValidBlock(const void* block) {
    if (block == nullptr || Registry_Find(block) != nullptr) return false;
    SrwHold hold(g_allocatorLock);
    return HeapHeader(UnalignBlock(block)) != nullptr;
}

void* Memory_HookArrayAlloc(void* /*user*/, unsigned count, unsigned size) {
    return Memory_Alloc(static_cast<size_t>(count) * size, kAllocatorHeaderTag, 0, true);
}
void Memory_HookFreeUser(void* /*user*/, void* block) { Memory_Free(block, 0); }
void* Memory_HookAlloc(size_t size) { return Memory_Alloc(size, kAllocatorHeaderTag, 0, false); }
void* Memory_HookRealloc(void* block, size_t size) { return Memory_Realloc(block, size, kAllocatorHeaderTag, 0); }
void Memory_HookFree(void* block) { Memory_Free(block, 0); }

void* Memory_New(size_t size) { return Memory_Alloc(size, kAllocatorTag, 0, true); }
void Memory_Delete(void* block) { Memory_Free(block, 0); }

// ---- usage ----

void Memory_SetCellFreeCounter(MemoryFreeCounter counter) { g_cellFreeCounter = counter; }
void Memory_SetObjectPoolFreeCounter(MemoryFreeCounter counter) { g_objectPoolFreeCounter = counter; }
void Memory_SetFailureReporter(MemoryFailureReporter reporter) { g_failureReporter = reporter; }

uint64_t Memory_GetPoolCounts() {
    uint64_t bytes = 0;
    for (CBucket* b : g_buckets) bytes += static_cast<uint64_t>(b->FreeCount()) * b->BlockSize();
    if (g_objectPoolFreeCounter) bytes += g_objectPoolFreeCounter() * 32768;
    return bytes;
}

// The pool counts are read under each pool's lock before the allocator lock is
// taken for the peak: a pool that is adding a page holds its own lock while it
// takes the allocator lock, so the opposite order could deadlock.
void Memory_GetUsage(int64_t* total, int64_t* freeBytes, int64_t* peak) {
    int64_t poolFree = static_cast<int64_t>(Memory_GetPoolCounts());
    int64_t cellFree = g_cellFreeCounter ? static_cast<int64_t>(g_cellFreeCounter()) : 0;
    SrwHold hold(g_allocatorLock);
    struct mallinfo2 info = mallinfo2();
    int64_t heapInUse = static_cast<int64_t>(info.uordblks + info.hblkhd);
    // Allocators that replace the C runtime's (sanitizers) report nothing here;
    // the bytes this allocator counted itself are then the best measure.
    if (heapInUse < g_heapTotal) heapInUse = g_heapTotal;
    *freeBytes = poolFree + cellFree;
    *total = heapInUse - *freeBytes;
    if (*total > g_heapPeak) g_heapPeak = *total;
    *peak = g_heapPeak;
}

int Memory_ReportUsage(MemoryUsageCallback callback, void* user, bool quiet) {
    int64_t total, freeBytes, peak;
    Memory_GetUsage(&total, &freeBytes, &peak);
    int result = 0;
    if (callback) {
        if (total) result = callback(user, "totalUsed", total);
        if (freeBytes) result = callback(user, "free", freeBytes);
        if (peak) result = callback(user, "peakUsage", peak);
    }
    if (!quiet) {
        if (total) Console_Printf("Total memory used = %lld (0x%08llx) bytes %.2fMB\n", (long long)total, (unsigned long long)total, total / 1048576.0);
        if (freeBytes) Console_Printf("Free memory = %lld (0x%08llx) bytes %.2fMB\n", (long long)freeBytes, (unsigned long long)freeBytes, freeBytes / 1048576.0);
        if (peak) Console_Printf("Peak memory used = %lld (0x%08llx) bytes %.2fMB\n", (long long)peak, (unsigned long long)peak, peak / 1048576.0);
    }
    return result;
}

void Memory_DumpStats(int /*level*/, const char* /*title*/) {}

// ---- nursery ----

void* Nursery_Acquire(size_t n) {
    MutexHold hold(NurseryMutex());
    void* block;
    if (g_nurseryRemaining < n) {
        // The capacity is raised only once its block is had: a request that
        // cannot be served must not make the next reset grow the main buffer
        // to a size that fails again.
        size_t capacity = g_NurseryCapacity * 3 / 2;
        if (capacity < n) capacity = n * 3 / 2;
        if (capacity < n) capacity = n;  // n of 0 or 1, or n * 3 / 2 out of range
        if (capacity > SIZE_MAX - 8) capacity = SIZE_MAX - 8;
        char* overflow = static_cast<char*>(Memory_Alloc(capacity + 8, kAllocatorTag, 0, true));
        if (overflow == nullptr) return nullptr;
        g_NurseryCapacity = capacity;
        memcpy(overflow, &g_nurseryOverflow, 8);
        g_nurseryOverflow = overflow;
        block = overflow + 8;
        g_nurseryPos = overflow + 8 + n;
        g_nurseryRemaining = g_NurseryCapacity - n;
    } else {
        block = g_nurseryPos;
        g_nurseryPos += n;
        g_nurseryRemaining -= n;
    }
    g_nurseryLast = static_cast<char*>(block);
    g_nurseryLastSize = n;
    return block;
}

void Nursery_Release(void* block) {
    MutexHold hold(NurseryMutex());
    // Only the block handed out last can be given back: its bytes lie just
    // before the current position. Any other block waits for the reset.
    if (block == nullptr || block != g_nurseryLast) return;
    g_nurseryPos = g_nurseryLast;
    g_nurseryRemaining += g_nurseryLastSize;
    g_nurseryLast = nullptr;
    g_nurseryLastSize = 0;
}

void Nursery_Reset() {
    MutexHold hold(NurseryMutex());
    while (g_nurseryOverflow != nullptr) {
        void* next;
        memcpy(&next, g_nurseryOverflow, 8);
        Memory_Free(g_nurseryOverflow, 0);
        g_nurseryOverflow = next;
    }
    if (g_NurseryMainSize != g_NurseryCapacity) {
        void* grown = Memory_Realloc(g_nurseryMain, g_NurseryCapacity, kAllocatorTag, 0);
        if (grown != nullptr || g_NurseryCapacity == 0) {
            g_nurseryMain = static_cast<char*>(grown);
            g_NurseryMainSize = g_NurseryCapacity;
        } else {
            // Keep the old buffer; the next frame overflows again and retries.
            g_NurseryCapacity = g_NurseryMainSize;
        }
    }
    g_nurseryPos = g_nurseryMain;
    g_nurseryRemaining = g_NurseryMainSize;
    g_nurseryLast = nullptr;
    g_nurseryLastSize = 0;
}

// ---- the program-wide allocation operators ----

#include "runner/base/MemoryOperators.inc"
