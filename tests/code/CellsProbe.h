// The tests' look at the cell pools: the blocks of a pool, whether a cell lies
// in one, and how many cells wait on the main-thread free list.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Cells.h"
#include "runner/code/Code_Value.h"

struct CellPoolProbe {
    static int32_t BlockCount(const CCellPool& pool) {
        int32_t n = 0;
        for (void* block = pool.m_blocks; block != nullptr; block = Next(block)) ++n;
        return n;
    }
    static void* NewestBlock(const CCellPool& pool) { return pool.m_blocks; }
    static bool Owns(const CCellPool& pool, const void* cell) { return pool.InsideBlock(cell); }
    // Gives a pool's blocks back, for a pool a test made for a while.
    static void FreeBlocks(CCellPool& pool) {
        for (void* block = pool.m_blocks; block != nullptr;) {
            void* next = Next(block);
            Memory_Free(block, 0);
            block = next;
        }
        pool.m_blocks = nullptr;
        pool.m_freeHead = nullptr;
        pool.m_freeCount = 0;
    }

private:
    static void* Next(const void* block) {
        void* next;
        memcpy(&next, block, sizeof next);
        return next;
    }
};

// A pool a test makes and drops.
struct ScopedCellPool {
    CCellPool pool;
    ScopedCellPool(size_t cellSize, size_t blockAllocation, size_t firstOffset, int32_t cellsPerBlock)
        : pool(cellSize, blockAllocation, firstOffset, cellsPerBlock) {}
    ~ScopedCellPool() { CellPoolProbe::FreeBlocks(pool); }
    CCellPool* operator->() { return &pool; }
};

// The number of cells on the main-thread free list: takes them all (the pool
// hands out the first cell that is not on the list) and frees them again in
// the same order.
inline int64_t MainThreadFreeCells() {
    CCellPool* pool = ValueSlot_Pool();
    std::vector<RValue*> taken;
    for (;;) {
        int64_t poolFree = pool->FreeCount();
        RValue* cell = ValueSlot_Alloc();
        if (pool->FreeCount() != poolFree) {
            pool->Release(cell);
            break;
        }
        taken.push_back(cell);
    }
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) ValueSlot_Free(*it, nullptr);
    return static_cast<int64_t>(taken.size());
}
