/*
 * Checks the fixed-size cell pools at two levels: private pools driven directly through Take,
 * Release and Check, and the shared pools behind ValueSlot_Alloc and VMStackPool_Get. The shared
 * pools may already have been used by other tests in the process, so those tests compare with
 * counts read beforehand and not with fixed totals. Many address checks lean on the free lists
 * being last in, first out: the cell freed last is the one expected back first. Cells taken from
 * the shared pools are given back at the end, directly or through a decrement list.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Cells.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Value.h"
#include "tests/code/CellsProbe.h"
#include "tests/support/ConsoleSink.h"
#include "tests/code/GCFixtures.h"

namespace {

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(CellsPool, FirstTakeMakesABlockAndHandsOutTheLastCellThreaded) {
    ScopedCellPool scoped(sizeof(RValue), kValueCellBlockBytes, kValueCellFirstOffset, kValueCellsPerBlock);
    CCellPool& pool = scoped.pool;
    EXPECT_EQ(CellPoolProbe::BlockCount(pool), 0);
    void* first = pool.Take(false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CellPoolProbe::BlockCount(pool), 1);
    EXPECT_EQ(pool.FreeCount(), kValueCellsPerBlock - 1);

    // The block may start at any address, so adding 32 and rounding down to 16 puts the first cell
    // 17 to 32 bytes in, past the link at the front. A block at 0x1008 gives 0x1028, rounded down
    // to 0x1020.
    const unsigned char* block = static_cast<const unsigned char*>(CellPoolProbe::NewestBlock(pool));
    uintptr_t firstCell = (Address(block) + 32) & ~uintptr_t(15);
    EXPECT_EQ(Address(first), firstCell + uintptr_t(kValueCellsPerBlock - 1) * 16);
    EXPECT_EQ(block[16], 0x78);  // filled from byte 16 on (cells keep only their link)
    EXPECT_EQ(block[kValueCellBlockBytes - 1], 0x78);
    void* second = pool.Take(true);
    EXPECT_EQ(Address(second), Address(first) - 16);
    EXPECT_EQ(memcmp(second, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), 0);  // cleared on request

    // The whole block is handed out before a second one is made.
    for (int32_t i = 2; i < kValueCellsPerBlock; ++i) pool.Take(false);
    // Two cells were taken above and the loop takes the rest, so the block is used up exactly; the
    // next Take has to make another.
    EXPECT_EQ(CellPoolProbe::BlockCount(pool), 1);
    EXPECT_EQ(pool.FreeCount(), 0);
    pool.Take(false);
    EXPECT_EQ(CellPoolProbe::BlockCount(pool), 2);

    pool.Release(second);
    EXPECT_EQ(pool.Take(false), second);  // last released, first taken
    int outside = 0;
    int64_t freeBefore = pool.FreeCount();
    pool.Release(&outside);  // not a cell of this pool: ignored
    EXPECT_EQ(pool.FreeCount(), freeBefore);
    EXPECT_FALSE(CellPoolProbe::Owns(pool, &outside));
    // The pool has two blocks by now and this cell comes from the one made earlier, so the lookup
    // must cover more than the latest block.
    EXPECT_TRUE(CellPoolProbe::Owns(pool, first));
    EXPECT_TRUE(pool.Check());
}

TEST(CellsPool, StackBlocksAreAlignedToTheirSize) {
    ScopedCellPool scoped(kVMStackBlockBytes, kVMStackChunkBytes, kVMStackFirstOffset, kVMStackBlocksPerChunk);
    CCellPool& pool = scoped.pool;
    EXPECT_EQ(pool.BlockSize(), 32768u);
    void* blocks[kVMStackBlocksPerChunk];
    for (auto& b : blocks) {
        b = pool.Take(true);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Address(b) % kVMStackBlockBytes, 0u);
    }
    EXPECT_EQ(CellPoolProbe::BlockCount(pool), 1);  // 31 blocks to a chunk
    const char* chunk = static_cast<const char*>(CellPoolProbe::NewestBlock(pool));
    for (void* b : blocks) {
        // The first 16 bytes stay out of reach of the cells because the link to the next chunk is
        // stored at the front.
        EXPECT_GE(Address(b), Address(chunk) + 16);
        EXPECT_LE(Address(b) + kVMStackBlockBytes, Address(chunk) + kVMStackChunkBytes);
    }
    EXPECT_EQ(static_cast<const char*>(blocks[0])[32767], 0);  // cleared
    pool.Take(false);
    EXPECT_EQ(CellPoolProbe::BlockCount(pool), 2);
}

// EXPECT_DEATH matches what the dying child process writes to stderr, so the console is sent there
// first. A free cell keeps the link to the next free cell in its first bytes; overwriting it makes
// the list lead to stray, which lies in no block.
TEST(CellsPool, CheckStopsOnAFreeCellOutsideTheBlocks) {
    EXPECT_DEATH(
        {
            Console_SetSink([](void*, const char* text) { fputs(text, stderr); }, nullptr);
            CCellPool pool(sizeof(RValue), kValueCellBlockBytes, kValueCellFirstOffset, kValueCellsPerBlock);
            void* cell = pool.Take(false);
            pool.Release(cell);
            static char stray[16];
            void* link = stray;
            memcpy(cell, &link, sizeof link);  // a corrupted free list
            pool.Check();
        },
        "Memory corruption detected in the 16-byte cell pool");
}

TEST(CellsValueSlot, MainThreadListFirstThenThePool) {
    RValue* a = ValueSlot_Alloc();
    RValue* b = ValueSlot_Alloc();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(CellPoolProbe::Owns(*ValueSlot_Pool(), a));
    uint64_t bytes = ValueSlot_BytesFree();
    // Must be read before the two frees below. Counting empties the list and refills it in the
    // same order, so it does not disturb the reuse order checked later.
    int64_t mainFree = MainThreadFreeCells();
    ValueSlot_Free(a, nullptr);
    ValueSlot_Free(b, nullptr);
    EXPECT_EQ(ValueSlot_BytesFree(), bytes + 32);
    EXPECT_EQ(MainThreadFreeCells(), mainFree + 2);
    EXPECT_EQ(ValueSlot_Alloc(), b);  // last freed, first reused, no lock taken
    EXPECT_EQ(ValueSlot_Alloc(), a);
    EXPECT_EQ(ValueSlot_BytesFree(), bytes);

    // The allocator's usage report counts the free cells.
    int64_t total, freeBytes, peak;
    Memory_GetUsage(&total, &freeBytes, &peak);
    // A lower bound, since the report may include free memory other than value cells.
    EXPECT_GE(static_cast<uint64_t>(freeBytes), ValueSlot_BytesFree());

    // Freed into a decrement list: counted as free, reusable after the splice.
    DecrefList list;
    ValueSlot_Free(a, &list);
    ValueSlot_Free(b, &list);
    EXPECT_EQ(list.cellCount, 2);
    EXPECT_EQ(list.cellHead, b);
    EXPECT_EQ(list.cellTail, a);  // the first cell pushed
    EXPECT_EQ(ValueSlot_BytesFree(), bytes + 32);
    // The cells are already counted as free, but the main-thread list does not see them until
    // DecrefList_Process joins the two.
    EXPECT_EQ(MainThreadFreeCells(), mainFree);
    DecrefList_Process(&list);
    EXPECT_EQ(MainThreadFreeCells(), mainFree + 2);
    EXPECT_EQ(list.cellHead, nullptr);
    EXPECT_EQ(ValueSlot_Alloc(), b);
    EXPECT_EQ(ValueSlot_Alloc(), a);
    ValueSlot_Free(a, nullptr);
    ValueSlot_Free(b, nullptr);
    DecrefList_Destroy(&list);
}

TEST(CellsValueSlot, DecrefListReleasesPendingValues) {
    RValue* cell = ValueSlot_Alloc();
    Value_InitString(cell, "pending");
    RValue kept{};
    Value_InitString(&kept, "kept");
    RValue odd{};
    Value_InitReal(&odd, 1);
    DecrefList list;
    // The flag says whether the cell itself is recycled after its value is released. It must be
    // false for kept and odd, which are locals: recycling them would put stack addresses on the
    // free list.
    DecrefList_AddPending(&list, cell, true);
    DecrefList_AddPending(&list, &kept, false);
    DecrefList_AddPending(&list, &odd, false);  // not a string or array: reported, skipped
    int64_t mainFree = MainThreadFreeCells();
    DecrefList_Process(&list);
    EXPECT_EQ(kept.kind, VALUE_UNSET);
    EXPECT_EQ(list.pendingCount, 0);
    EXPECT_EQ(MainThreadFreeCells(), mainFree + 1);  // only the flagged cell recycled
    DecrefList_Destroy(&list);
}

TEST(CellsStackPool, GetAndReleaseThroughTheSharedPool) {
    void* block = VMStackPool_Get(true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Address(block) % kVMStackBlockBytes, 0u);
    // Read after the Get, so a chunk made by that call is already in the count and the release
    // adds exactly one.
    int64_t freeBlocks = VMStackPool_Pool()->FreeCount();
    VMStackPool_Release(block);
    EXPECT_EQ(VMStackPool_Pool()->FreeCount(), freeBlocks + 1);
    EXPECT_EQ(VMStackPool_Get(false), block);
    VMStackPool_Release(block);
}

}  // namespace
