#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "tests/support/ConsoleSink.h"

namespace {

bool AllZero(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != 0) return false;
    }
    return true;
}

uint32_t WordBefore(const void* block, int bytes) {
    uint32_t w;
    memcpy(&w, static_cast<const char*>(block) - bytes, 4);
    return w;
}

class PooledMemory : public ::testing::Test {
protected:
    void SetUp() override { Memory_EnablePools(); }
};

TEST(Memory, ZeroSizesAndNullBlocks) {
    EXPECT_EQ(Memory_Alloc(0, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(Memory_AllocAligned(0, 64, __FILE__, __LINE__), nullptr);
    Memory_Free(nullptr, 0);  // does nothing

    void* fresh = Memory_Realloc(nullptr, 40, __FILE__, __LINE__);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(AllZero(fresh, 40));
    EXPECT_EQ(Memory_Realloc(fresh, 0, __FILE__, __LINE__), nullptr);
}

TEST(Memory, HeapBlockCarriesGuardHeaderAndCountsBytes) {
    int64_t before = 0, freeBytes = 0, peak = 0;
    Memory_GetUsage(&before, &freeBytes, &peak);
    void* block = Memory_Alloc(1000, __FILE__, __LINE__, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(WordBefore(block, 20), kMemoryGuardWord1);
    EXPECT_EQ(WordBefore(block, 16), kMemoryGuardWord2);
    EXPECT_EQ(WordBefore(block, 24), 1000u);
    EXPECT_TRUE(AllZero(block, 1000));
    EXPECT_TRUE(Memory_IsValidBlock(block));
    // The usage report counts it, and its peak follows.
    int64_t held = 0;
    Memory_GetUsage(&held, &freeBytes, &peak);
    EXPECT_GE(held, before + 1000);
    EXPECT_GE(peak, held);
    Memory_Free(block, 0);
}

TEST(Memory, CorruptedGuardWordIsDetected) {
    // Larger than the biggest pool class: a heap block with a guard header even
    // after an earlier case has turned the pools on (they stay on).
    char* block = static_cast<char*>(Memory_Alloc(1000, __FILE__, __LINE__, false));
    ASSERT_TRUE(Memory_IsValidBlock(block));
    uint32_t saved;
    memcpy(&saved, block - 20, 4);
    uint32_t bad = 0x12345678;
    memcpy(block - 20, &bad, 4);
    EXPECT_FALSE(Memory_IsValidBlock(block));
    memcpy(block - 20, &saved, 4);
    EXPECT_TRUE(Memory_IsValidBlock(block));
    Memory_Free(block, 0);
}

// A block the allocator never handed out is not valid, even where the 32 bytes
// before it hold a header with intact guard words: the C runtime keeps the bytes
// of a released block, so a later block can stand just after an old header. The
// foreign block here carries a copy of a live block's header on purpose.
TEST(Memory, ForeignBlocksAreNotValid) {
    void* foreign = malloc(64);
    memset(foreign, 0, 64);
    EXPECT_FALSE(Memory_IsValidBlock(foreign));
    free(foreign);

    char* ours = static_cast<char*>(Memory_Alloc(1000, __FILE__, __LINE__, true));
    ASSERT_TRUE(Memory_IsValidBlock(ours));
    char* copy = static_cast<char*>(malloc(kMemoryHeaderBytes + 64));
    memcpy(copy, ours - kMemoryHeaderBytes, kMemoryHeaderBytes + 64);
    EXPECT_EQ(WordBefore(copy + kMemoryHeaderBytes, 20), kMemoryGuardWord1);
    EXPECT_EQ(WordBefore(copy + kMemoryHeaderBytes, 16), kMemoryGuardWord2);
    EXPECT_FALSE(Memory_IsValidBlock(copy + kMemoryHeaderBytes));
    free(copy);
    Memory_Free(ours, 0);
}

TEST(Memory, AlignedBlocks) {
    for (size_t alignment : {16u, 64u, 256u, 4096u}) {
        void* block = Memory_AllocAligned(100, alignment, __FILE__, __LINE__);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment;
        EXPECT_TRUE(Memory_IsValidBlock(block)) << alignment;
        if (WordBefore(block, 8) == kMemoryAlignedMarker) {
            EXPECT_NE(WordBefore(block, 4) & 0x80000000u, 0u);
        }
        // Reallocating an aligned block copies what it held; the usable size comes
        // from the underlying block less the shift, so the copy stays inside it.
        memset(block, 0xAB, 100);
        unsigned char* grown = static_cast<unsigned char*>(Memory_Realloc(block, 100 + 2 * alignment, __FILE__, __LINE__));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(grown[0], 0xAB);
        EXPECT_EQ(grown[99], 0xAB);
        EXPECT_TRUE(AllZero(grown + 100 + alignment, alignment));
        Memory_Free(grown, 0);
    }
}

TEST(Memory, ReallocKeepsContentsAndZeroesTheNewTail) {
    unsigned char* block = static_cast<unsigned char*>(Memory_Alloc(600, __FILE__, __LINE__, false));
    for (int i = 0; i < 600; ++i) block[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(Memory_Realloc(block, 600, __FILE__, __LINE__), block);  // same size: same block
    unsigned char* grown = static_cast<unsigned char*>(Memory_Realloc(block, 5000, __FILE__, __LINE__));
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 600; ++i) ASSERT_EQ(grown[i], static_cast<unsigned char>(i));
    EXPECT_TRUE(AllZero(grown + 600, 4400));
    unsigned char* shrunk = static_cast<unsigned char*>(Memory_Realloc(grown, 10, __FILE__, __LINE__));
    for (int i = 0; i < 10; ++i) ASSERT_EQ(shrunk[i], static_cast<unsigned char>(i));
    void* field = shrunk;
    Memory_ReallocField(&field, 20, __FILE__, __LINE__);
    EXPECT_EQ(static_cast<unsigned char*>(field)[9], 9);
    Memory_Free(field, 0);
}

// A heap block grown a step at a time, or shrunk, is still a block of the
// allocator under its new size: its header follows, an address it left is no
// longer taken for a block, and a size that cannot be had leaves it as it
// was.
TEST(Memory, AResizedHeapBlockIsKeptInTheBooks) {
    size_t size = 1024;
    unsigned char* block = static_cast<unsigned char*>(Memory_Alloc(size, __FILE__, __LINE__, false));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(i * 7);
    // Another block after it, so that some steps move it.
    void* neighbour = Memory_Alloc(2048, __FILE__, __LINE__, false);
    int moves = 0;
    bool leftBlocksValid = false, tailsZero = true, headersRight = true;
    for (int step = 0; step < 200; ++step) {
        unsigned char* grown = static_cast<unsigned char*>(Memory_Realloc(block, size + 16, __FILE__, __LINE__));
        ASSERT_NE(grown, nullptr);
        if (grown != block) {
            ++moves;
            leftBlocksValid = leftBlocksValid || Memory_IsValidBlock(block);
        }
        tailsZero = tailsZero && AllZero(grown + size, 16);
        for (int i = 0; i < 16; ++i) grown[size + i] = static_cast<unsigned char>((size + i) * 7);
        block = grown;
        size += 16;
        headersRight = headersRight && WordBefore(block, 24) == size;
    }
    EXPECT_GT(moves, 0);
    EXPECT_FALSE(leftBlocksValid);
    EXPECT_TRUE(tailsZero);
    EXPECT_TRUE(headersRight);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7)) << i;
    EXPECT_TRUE(Memory_IsValidBlock(block));

    EXPECT_EQ(Memory_Realloc(block, SIZE_MAX - 8, __FILE__, __LINE__), nullptr);
    EXPECT_TRUE(Memory_IsValidBlock(block));
    EXPECT_EQ(WordBefore(block, 24), size);

    unsigned char* shrunk = static_cast<unsigned char*>(Memory_Realloc(block, 700, __FILE__, __LINE__));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_TRUE(Memory_IsValidBlock(shrunk));
    EXPECT_EQ(WordBefore(shrunk, 24), 700u);
    for (size_t i = 0; i < 700; ++i) ASSERT_EQ(shrunk[i], static_cast<unsigned char>(i * 7)) << i;
    Memory_Free(shrunk, 0);
    Memory_Free(neighbour, 0);
}

TEST(MemoryDeath, ReallocOfAForeignBlockStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Console_SetSink([](void*, const char* text) { fputs(text, stderr); }, nullptr);
            void* foreign = calloc(1, 64);
            Memory_Realloc(foreign, 128, __FILE__, __LINE__);
        },
        "Why are we reallocing a block that we didn't alloc");
}

TEST_F(PooledMemory, SizeClassesChooseThePools) {
    struct Case {
        size_t size;
        bool pooled;
    };
    const Case cases[] = {{1, true}, {8, true}, {9, true}, {100, true}, {512, true},
                          {513, false}, {16383, false}, {16384, true}, {16385, false}};
    for (const Case& c : cases) {
        void* block = Memory_Alloc(c.size, __FILE__, __LINE__, true);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(!Memory_IsValidBlock(block), c.pooled) << c.size;
        EXPECT_TRUE(AllZero(block, c.size)) << c.size;
        Memory_Free(block, 0);
    }
}

TEST_F(PooledMemory, PoolBlocksAreAlignedReusedAndCounted) {
    uint64_t before = Memory_GetPoolCounts();
    void* a = Memory_Alloc(64, __FILE__, __LINE__, false);
    void* b = Memory_Alloc(64, __FILE__, __LINE__, false);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    EXPECT_NE(a, b);
    Memory_Free(a, 0);
    void* again = Memory_Alloc(40, __FILE__, __LINE__, false);  // same 64-byte class
    EXPECT_EQ(again, a);
    Memory_Free(again, 0);
    Memory_Free(b, 0);
    // A page was made for the class at most once; freed blocks are counted as free.
    EXPECT_GE(Memory_GetPoolCounts(), before);
}

TEST_F(PooledMemory, ReallocBetweenPoolAndHeap) {
    unsigned char* small = static_cast<unsigned char*>(Memory_Alloc(10, __FILE__, __LINE__, false));
    memset(small, 7, 10);
    // A pool block's current size is its class size (16 here): the new tail
    // past it is zeroed.
    unsigned char* big = static_cast<unsigned char*>(Memory_Realloc(small, 2000, __FILE__, __LINE__));
    EXPECT_TRUE(Memory_IsValidBlock(big));
    EXPECT_EQ(big[9], 7);
    EXPECT_TRUE(AllZero(big + 16, 1984));
    unsigned char* back = static_cast<unsigned char*>(Memory_Realloc(big, 12, __FILE__, __LINE__));
    EXPECT_FALSE(Memory_IsValidBlock(back));
    EXPECT_EQ(back[9], 7);
    Memory_Free(back, 0);
}

TEST(Memory, AllocationOperatorsGoThroughTheAllocator) {
    struct Thing {
        int values[300];
    };
    Thing* t = new Thing;  // heap-sized: carries the guard header, starts zeroed
    EXPECT_TRUE(Memory_IsValidBlock(t));
    EXPECT_TRUE(AllZero(t, sizeof(Thing)));
    delete t;
    struct alignas(64) Wide {
        char bytes[200];
    };
    Wide* w = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 64, 0u);
    delete w;
    char* none = new char[0];
    EXPECT_NE(none, nullptr);
    delete[] none;
}

TEST(Memory, FailureIsReportedWithTheUsage) {
    std::string captured;
    Console_SetSink([](void* user, const char* text) { *static_cast<std::string*>(user) += text; }, &captured);
    static std::string reported;
    Memory_SetFailureReporter([](const char* text) { reported = text; });
    void* block = Memory_Alloc(SIZE_MAX - 8, __FILE__, __LINE__, false);
    Memory_SetFailureReporter(nullptr);
    Console_SetSink(nullptr, nullptr);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(reported, "Memory allocation failed: Attempting to allocate 18446744073709551607 bytes\n");
    EXPECT_NE(captured.find("Total memory used = "), std::string::npos);
}

TEST(Memory, UsageReportNamesEachNumber) {
    struct Seen {
        std::string names;
        int calls = 0;
    } seen;
    std::string printed;
    Console_SetSink([](void* user, const char* text) { *static_cast<std::string*>(user) += text; }, &printed);
    int last = Memory_ReportUsage(
        [](void* user, const char* name, int64_t value) {
            auto* s = static_cast<Seen*>(user);
            s->names += name;
            s->names += ' ';
            return ++s->calls;
        },
        &seen, false);
    Console_SetSink(nullptr, nullptr);
    EXPECT_NE(seen.names.find("totalUsed"), std::string::npos);
    EXPECT_NE(seen.names.find("peakUsage"), std::string::npos);
    EXPECT_EQ(last, seen.calls);
    EXPECT_NE(printed.find("Peak memory used = "), std::string::npos);
    EXPECT_NE(printed.find("MB\n"), std::string::npos);
}

TEST(Nursery, AcquireAndGrowth) {
    Nursery_Reset();
    // Frame 1: more than the (empty) main buffer holds: served from overflow blocks.
    char* a = static_cast<char*>(Nursery_Acquire(100));
    char* b = static_cast<char*>(Nursery_Acquire(50));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    memset(a, 1, 100);
    memset(b, 2, 50);
    EXPECT_EQ(a[99], 1);
    EXPECT_EQ(b, a + 100);  // the rest of the first overflow block
    ASSERT_NE(Nursery_Acquire(10), nullptr);  // a second, larger one

    size_t reached = g_NurseryCapacity;
    EXPECT_GE(reached, 160u);
    Nursery_Reset();
    EXPECT_EQ(g_NurseryMainSize, reached);  // the main buffer grew to the capacity reached

    // Frame 2: the same demand now fits in the main buffer, back to back.
    char* d = static_cast<char*>(Nursery_Acquire(100));
    char* e = static_cast<char*>(Nursery_Acquire(50));
    EXPECT_EQ(e, d + 100);
    Nursery_Reset();
    EXPECT_EQ(g_NurseryMainSize, reached);

    // A request that cannot be served gives null and leaves the capacity, so
    // the next reset keeps the main buffer it has.
    EXPECT_EQ(Nursery_Acquire(SIZE_MAX - 16), nullptr);
    EXPECT_EQ(g_NurseryCapacity, reached);
    Nursery_Reset();
    EXPECT_EQ(g_NurseryMainSize, reached);
}

// Only the block handed out last goes back: its bytes are handed out again by
// the next request. Any other block, or one given back twice, changes nothing.
// (Small requests, so the capacity stays below what the growth test needs.)
TEST(Nursery, ReleaseGivesBackOnlyTheLastBlock) {
    Nursery_Reset();
    char* c = static_cast<char*>(Nursery_Acquire(16));
    ASSERT_NE(c, nullptr);
    Nursery_Release(c);
    EXPECT_EQ(Nursery_Acquire(16), c) << "the last block's bytes are handed out again";
    char* a = static_cast<char*>(Nursery_Acquire(8));
    char* b = static_cast<char*>(Nursery_Acquire(8));
    Nursery_Release(a);  // not the last one: ignored
    char* x = static_cast<char*>(Nursery_Acquire(8));
    EXPECT_NE(x, a);
    EXPECT_NE(x, b);
    char* d = static_cast<char*>(Nursery_Acquire(8));
    Nursery_Release(d);
    Nursery_Release(d);  // no block is remembered any more
    EXPECT_EQ(Nursery_Acquire(8), d);
    EXPECT_NE(Nursery_Acquire(8), d);
    Nursery_Reset();
}

}  // namespace
