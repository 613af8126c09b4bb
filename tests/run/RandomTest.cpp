#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "runner/run/Random.h"

namespace {

// The generator as it stood before any test code ran: its state is a constant,
// so it is in place before the test program's own start-up.
const RandomState g_atStart = [] {
    RandomState s;
    Random_SaveState(&s);
    return s;
}();

// A second generator written from the rule alone, kept deliberately plain:
// seeding by x = (x * 214013 + 2531011) mod 2^32 then x = x >> 16, and the
// WELL512 step in the order of its description, with every shift masked to
// 32 bits by hand.
struct Reference {
    uint64_t w[16];
    unsigned i = 0;

    explicit Reference(uint32_t seed) {
        uint64_t x = seed;
        for (auto& word : w) {
            x = (x * 214013 + 2531011) % 4294967296ull;
            x = x >> 16;
            word = x;
        }
    }
    static uint64_t Shl(uint64_t v, int n) { return (v << n) & 0xFFFFFFFFull; }
    uint32_t Next() {
        uint64_t a = w[i];
        uint64_t c = w[(i + 13) % 16];
        uint64_t b = a ^ c ^ Shl(a, 16) ^ Shl(c, 15);
        c = w[(i + 9) % 16];
        c = c ^ (c >> 11);
        a = b ^ c;
        w[i] = a;
        uint64_t d = a ^ (Shl(a, 5) & 0xDA442D24ull);
        i = (i + 15) % 16;
        a = w[i];
        w[i] = a ^ b ^ d ^ Shl(a, 2) ^ Shl(b, 18) ^ Shl(c, 28);
        return static_cast<uint32_t>(w[i]);
    }
};

std::vector<uint32_t> Draw(int n) {
    std::vector<uint32_t> v;
    for (int k = 0; k < n; ++k) v.push_back(Random_Next());
    return v;
}

TEST(Random, SeedingFillsSixteenBitWordsByTheCongruentialStep) {
    // Seed 0: 0 * 214013 + 2531011 = 2531011, >> 16 = 38; then
    // 38 * 214013 + 2531011 = 10663505, >> 16 = 162; and so on.
    Random_SetSeed(0);
    RandomState s;
    Random_SaveState(&s);
    EXPECT_EQ(s.words[0], 38u);
    EXPECT_EQ(s.words[1], 162u);
    EXPECT_EQ(s.words[2], 567u);
    EXPECT_EQ(s.words[3], 1890u);
    EXPECT_EQ(s.index, 0u);
    for (uint32_t word : s.words) EXPECT_LT(word, 65536u);

    Random_SetSeed(12345);
    Random_SaveState(&s);
    EXPECT_EQ(s.words[0], 40352u);  // 12345 * 214013 + 2531011 = 2644521496, >> 16
    EXPECT_EQ(s.words[1], 739u);
}

TEST(Random, FirstDrawsFromGivenSeeds) {
    struct Case {
        uint32_t seed;
        uint32_t first[3];
    };
    // Values from the rule, worked out by a separate implementation.
    const Case cases[] = {
        {0, {0xcf0c5fecu, 0xe6e40fceu, 0x4d8d590eu}},
        {12345, {0x9f2e1bc8u, 0xea6d9b00u, 0x3610b680u}},
        {0xFFFFFFFFu, {0x012963b2u, 0xd56008e0u, 0xa3ed13c4u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(Random_SetSeed(c.seed), c.seed);
        EXPECT_EQ(Random_GetSeed(), c.seed);
        EXPECT_EQ(Draw(3), std::vector<uint32_t>(c.first, c.first + 3));
    }
}

TEST(Random, LongSequencesMatchTheReferenceAndRepeatPerSeed) {
    for (uint32_t seed : {0u, 1u, 12345u, 0x80000000u, 0xDEADBEEFu}) {
        SCOPED_TRACE(seed);
        Reference ref(seed);
        Random_SetSeed(seed);
        std::vector<uint32_t> first = Draw(2000);
        for (int k = 0; k < 2000; ++k) ASSERT_EQ(first[k], ref.Next()) << "draw " << k;
        Random_SetSeed(seed);
        EXPECT_EQ(Draw(2000), first);
    }
}

TEST(Random, UnseededGeneratorStandsWhereSeedZeroPutsIt) {
    Random_SetSeed(0);
    RandomState zero;
    Random_SaveState(&zero);
    EXPECT_EQ(g_atStart.seed, 0u);
    EXPECT_EQ(g_atStart.index, 0u);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(g_atStart.words[k], zero.words[k]);
}

TEST(Random, IRandomBoundsAndSteps) {
    // 7 and -7 draw from 0..6 and consume one step each.
    Random_SetSeed(99);
    std::vector<uint32_t> raw = Draw(2);
    Random_SetSeed(99);
    EXPECT_EQ(Random_IRandom(7), raw[0] % 7);
    EXPECT_EQ(Random_IRandom(-7), raw[1] % 7);

    // -2^31 gives the bound 2^31; 0 answers 0 and still takes its step.
    Random_SetSeed(5);
    raw = Draw(3);
    Random_SetSeed(5);
    EXPECT_EQ(Random_IRandom(INT32_MIN), raw[0] % 0x80000000u);
    EXPECT_EQ(Random_IRandom(0), 0u);
    EXPECT_EQ(Random_Next(), raw[2]);

    Random_SetSeed(7);
    for (int k = 0; k < 1000; ++k) {
        EXPECT_LT(Random_IRandom(3), 3u);
        EXPECT_EQ(Random_IRandom(1), 0u);
    }
}

TEST(Random, RealScalesTheDrawAndStaysBelowItsBound) {
    Random_SetSeed(42);
    std::vector<uint32_t> raw = Draw(3);
    Random_SetSeed(42);
    EXPECT_EQ(Random_Real(1.0), raw[0] / 4294967296.0);
    EXPECT_EQ(Random_Real(0.0), 0.0);  // still one step
    EXPECT_EQ(Random_Real(10.0), raw[2] / 4294967296.0 * 10.0);

    // The largest draw still gives less than the bound.
    EXPECT_LT(4294967295.0 / 4294967296.0 * 1.0, 1.0);
    for (int k = 0; k < 10000; ++k) {
        double v = Random_Real(1.0);
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
    }
}

TEST(Random, RestoredStateContinuesTheSavedSequence) {
    Random_SetSeed(2024);
    Draw(37);  // somewhere inside the word ring, index not 0
    RandomState saved;
    Random_SaveState(&saved);
    std::vector<uint32_t> first = Draw(10);
    Draw(5);
    Random_SetSeed(1);
    Random_RestoreState(saved);
    EXPECT_EQ(Draw(10), first);
    EXPECT_EQ(Random_GetSeed(), 2024u);
}

TEST(Random, RestoredIndexOutsideTheRingIsKeptInside) {
    // A state record read from outside (a recording) may hold any index; the
    // generator must never step outside its sixteen words.
    Random_SetSeed(3);
    RandomState s;
    Random_SaveState(&s);
    s.index = 0xFFFFFFF0u + 5;  // 5 modulo 16
    Random_RestoreState(s);
    RandomState back;
    Random_SaveState(&back);
    EXPECT_EQ(back.index, 5u);
    Draw(100);
}

}  // namespace
