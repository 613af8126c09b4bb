/*
 * Hands out fixed-size cells from large blocks, keeping each free list inside the free cells
 * themselves, so no separate bookkeeping memory is needed. A pool takes a new block when its list
 * runs dry and pops and pushes cells under its lock. Value cells have a second, lock-free list in
 * front of their pool: allocation tries it first, and frees go there or into a decrement list
 * whose cells are spliced back later. An atomic counter tracks cells in those two places, so the
 * free-byte total stays right wherever a cell waits.
 */
#include "runner/code/Code_Cells.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "runner/base/Console.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Value.h"

namespace {

// New blocks are filled with this byte past their link, so a cell read before
// it was written shows a recognisable pattern.
constexpr int kFreshBlockFill = 0x78;
// The block link occupies the first 8 bytes; the fill starts at byte 16.
constexpr size_t kBlockFillOffset = 16;

// Copies bytes rather than reading through a pointer type, since the cell may last have held a
// value of another type.
void* ReadLink(const void* p) {
    void* next;
    memcpy(&next, p, sizeof next);
    return next;
}

void WriteLink(void* p, void* next) { memcpy(p, &next, sizeof next); }

}  // namespace

// ---- the pool ----

CCellPool::CCellPool(size_t cellSize, size_t blockAllocation, size_t firstOffset, int32_t cellsPerBlock)
    : m_cellSize(cellSize), m_blockAllocation(blockAllocation), m_firstOffset(firstOffset), m_cellsPerBlock(cellsPerBlock) {}

bool CCellPool::AddBlock() {
    char* block = static_cast<char*>(Memory_Alloc(m_blockAllocation, __FILE__, __LINE__, false));
    if (block == nullptr) return false;
    // Threading then overwrites the first 8 bytes of each cell, so the pattern shows from a cell's
    // byte 8 on.
    memset(block + kBlockFillOffset, kFreshBlockFill, m_blockAllocation - kBlockFillOffset);
    WriteLink(block, m_blocks);
    m_blocks = block;
    // The mask needs a cell size that is a power of two. Rounding down loses less than one cell:
    // with 32768-byte cells and offset 32784, the first cell starts more than 16 bytes into the
    // block, clear of the block link.
    uintptr_t first = (reinterpret_cast<uintptr_t>(block) + m_firstOffset) & ~static_cast<uintptr_t>(m_cellSize - 1);
    for (int32_t i = 0; i < m_cellsPerBlock; ++i) {
        void* cell = reinterpret_cast<void*>(first + static_cast<uintptr_t>(i) * m_cellSize);
        WriteLink(cell, m_freeHead);
        m_freeHead = cell;
    }
    m_freeCount += m_cellsPerBlock;
    return true;
}

void* CCellPool::Take(bool clear) {
    void* cell;
    {
        SrwHold hold(m_lock);
        if (m_freeHead == nullptr && !AddBlock()) return nullptr;
        cell = m_freeHead;
        m_freeHead = ReadLink(cell);
        --m_freeCount;
    }
    // Done after the lock is dropped, as the cell is already off the list. Without clear, the old
    // link and contents remain.
    if (clear) memset(cell, 0, m_cellSize);
    return cell;
}

bool CCellPool::InsideBlock(const void* cell) const {
    uintptr_t a = reinterpret_cast<uintptr_t>(cell);
    for (void* block = m_blocks; block != nullptr; block = ReadLink(block)) {
        uintptr_t first = (reinterpret_cast<uintptr_t>(block) + m_firstOffset) & ~static_cast<uintptr_t>(m_cellSize - 1);
        uintptr_t end = first + static_cast<uintptr_t>(m_cellsPerBlock) * m_cellSize;
        // An address between two cells is refused: with 16-byte cells, first + 24 leaves a
        // remainder of 8.
        if (a >= first && a < end) return (a - first) % m_cellSize == 0;
    }
    return false;
}

void CCellPool::Release(void* cell) {
    SrwHold hold(m_lock);
    if (!InsideBlock(cell)) return;
    WriteLink(cell, m_freeHead);
    m_freeHead = cell;
    ++m_freeCount;
}

bool CCellPool::Check() {
    SrwHold hold(m_lock);
    for (void* cell = m_freeHead; cell != nullptr; cell = ReadLink(cell)) {
        // Tested before the loop reads the cell's link, so a stray pointer is reported rather than
        // followed.
        if (!InsideBlock(cell)) {
            g_MemoryCorrupted = true;
            Console_Printf("Memory corruption detected in the %zu-byte cell pool\n", m_cellSize);
            abort();
        }
    }
    return true;
}

int64_t CCellPool::FreeCount() {
    SrwHold hold(m_lock);
    return m_freeCount;
}

// ---- value cells ----

namespace {

// The main-thread free list: no lock, main thread only.
RValue* g_mainFreeHead = nullptr;
// Free cells outside the pool: the main-thread list plus the cells waiting in
// decrement lists. The GC thread adds to it, so it is atomic.
std::atomic<int64_t> g_cellsOutsidePool{0};

uint64_t CellBytesFree() { return ValueSlot_BytesFree(); }
// Counts blocks, whereas CellBytesFree counts bytes.
uint64_t StackBlocksFree() { return static_cast<uint64_t>(VMStackPool_Pool()->FreeCount()); }

}  // namespace

CCellPool* ValueSlot_Pool() {
    // Made on first use and never destroyed: cells stay valid to the very end.
    static CCellPool* pool = [] {
        auto* made = new CCellPool(sizeof(RValue), kValueCellBlockBytes, kValueCellFirstOffset, kValueCellsPerBlock);
        Memory_SetCellFreeCounter(CellBytesFree);
        return made;
    }();
    return pool;
}

// The cell comes back uninitialised, and null when the pool cannot add a block.
RValue* ValueSlot_Alloc() {
    if (RValue* cell = g_mainFreeHead) {
        g_mainFreeHead = static_cast<RValue*>(ReadLink(cell));
        g_cellsOutsidePool.fetch_sub(1, std::memory_order_relaxed);
        return cell;
    }
    return static_cast<RValue*>(ValueSlot_Pool()->Take(false));
}

void ValueSlot_Free(RValue* cell, DecrefList* list) {
    if (cell == nullptr) return;
    if (list != nullptr) {
        DecrefList_AddCell(list, cell);
    } else {
        WriteLink(cell, g_mainFreeHead);
        g_mainFreeHead = cell;
    }
    // Counted on both paths, so a cell in a decrement list is free from this moment, before it can
    // be reused.
    g_cellsOutsidePool.fetch_add(1, std::memory_order_relaxed);
}

// tail must be the last cell of the chain from head, because its link is overwritten. The counter
// stays as it is: three cells freed through a list added 3 already, and adding again would count
// them twice.
void ValueSlot_SpliceFree(RValue* head, RValue* tail) {
    if (head == nullptr) return;
    WriteLink(tail, g_mainFreeHead);
    g_mainFreeHead = head;
}

uint64_t ValueSlot_BytesFree() {
    // Taking the first cell leaves 65534 in the pool; freeing it to the main-thread list adds 1
    // outside, giving 65535 cells. The two counts are read at separate moments, so another
    // thread's work can fall between them.
    int64_t cells = ValueSlot_Pool()->FreeCount() + g_cellsOutsidePool.load(std::memory_order_relaxed);
    return static_cast<uint64_t>(cells) * sizeof(RValue);
}

// ---- interpreter stack blocks ----

CCellPool* VMStackPool_Pool() {
    static CCellPool* pool = [] {
        auto* made = new CCellPool(kVMStackBlockBytes, kVMStackChunkBytes, kVMStackFirstOffset, kVMStackBlocksPerChunk);
        Memory_SetObjectPoolFreeCounter(StackBlocksFree);
        return made;
    }();
    return pool;
}

void* VMStackPool_Get(bool clear) { return VMStackPool_Pool()->Take(clear); }
void VMStackPool_Release(void* block) { VMStackPool_Pool()->Release(block); }
