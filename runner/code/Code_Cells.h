// Pools of fixed-size cells carved from big blocks that are never given back:
// the 16-byte value cells that hold the map variables of managed objects, and
// the 32768-byte stack blocks of the bytecode interpreter.
//
// Invariants:
// - A free cell of a pool lies inside one of that pool's blocks; its first
//   8 bytes link the next free cell.
// - The main-thread cell free list is touched by the main thread only, without
//   a lock; every other list is under its pool's lock.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runner/base/MemoryManager.h"
#include "runner/base/SrwLock.h"

struct RValue;
struct DecrefList;

// A pool of equal cells cut from blocks of blockAllocation bytes. A block's
// first 8 bytes link the next block; the rest is filled with 0x78 when made.
// cellsPerBlock cells are threaded from the largest multiple of the cell size
// not above block start + firstOffset, lowest address first, so the last one
// threaded is the first handed out.
class CCellPool : public CBucketBase {
public:
    // The runner's pools live to the end of the program and never give their
    // blocks back, so a pool has no destructor of its own.
    CCellPool(size_t cellSize, size_t blockAllocation, size_t firstOffset, int32_t cellsPerBlock);
    CCellPool(const CCellPool&) = delete;
    CCellPool& operator=(const CCellPool&) = delete;

    bool Check() override;  // a free cell outside every block stops the program
    size_t BlockSize() const override { return m_cellSize; }
    void Release(void* cell) override;  // ignored for a cell outside the pool's blocks
    void* Take(bool clear);

    int64_t FreeCount();

private:
    friend struct CellPoolProbe;  // the tests' look inside the blocks
    bool AddBlock();  // under m_lock
    bool InsideBlock(const void* cell) const;

    size_t m_cellSize;
    size_t m_blockAllocation;
    size_t m_firstOffset;
    int32_t m_cellsPerBlock;
    void* m_blocks = nullptr;  // newest first
    void* m_freeHead = nullptr;
    int64_t m_freeCount = 0;
    SrwLock m_lock;
};

// Value cells: blocks of 1 MB plus 32 bytes, 65535 cells each.
constexpr size_t kValueCellBlockBytes = 1048576 + 32;
constexpr size_t kValueCellFirstOffset = 32;  // past the block link, on a 16-byte boundary
constexpr int32_t kValueCellsPerBlock = 65535;

RValue* ValueSlot_Alloc();
// With a list the cell joins the list's cell chain (the GC thread's path);
// without, the main-thread free list.
void ValueSlot_Free(RValue* cell, DecrefList* list);
// Bytes held by free cells: in the pool, on the main-thread list and waiting in
// decrement lists.
uint64_t ValueSlot_BytesFree();
// Moves a chain of cells (linked through their first 8 bytes) to the front of
// the main-thread free list; the cells are already counted as free.
void ValueSlot_SpliceFree(RValue* head, RValue* tail);
CCellPool* ValueSlot_Pool();

// Interpreter stack blocks: chunks of 1081360 bytes holding 31 blocks of
// 32768 bytes, each aligned to its size.
constexpr size_t kVMStackBlockBytes = 32768;
constexpr size_t kVMStackChunkBytes = 1081360;
constexpr size_t kVMStackFirstOffset = 32784;
constexpr int32_t kVMStackBlocksPerChunk = 31;

void* VMStackPool_Get(bool clear);
void VMStackPool_Release(void* block);
CCellPool* VMStackPool_Pool();
