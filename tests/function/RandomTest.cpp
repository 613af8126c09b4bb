// Random built-ins: seeded sequences, ranges, the draws each call makes, and
// the seed lock.
#include <gtest/gtest.h>
#include <string.h>

#include <set>

#include "runner/function/Function_Random.h"
#include "runner/run/Random.h"
#include "tests/function/MathTestSupport.h"

namespace {

using namespace corefn;
using vt::Real;

// Saves the generator state before each test and puts it back afterwards, so a test may seed and
// draw freely without changing what later tests see. The seed lock is cleared too, because the
// test that sets it leaves it set.
class RandomBuiltins : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Random_SaveState(&m_saved);
    }
    void TearDown() override {
        Random_RestoreState(m_saved);
        g_RandomSeedLocked = false;
        CoreFixture::TearDown();
    }
    // The number of generator steps the call made.
    int DrawsOf(const char* name, std::vector<RValue> args) {
        // Compares the state after the call with the states reached by stepping on from the state
        // before it. For irandom they match after two steps, so the answer is 2. The match is
        // tested before each step, so a call that draws nothing gives 0. On a match the generator
        // stands where the call left it; with no match at 0 to 7 steps the answer is -1.
        RandomState before;
        Random_SaveState(&before);
        CallWith(name, args);
        RandomState after;
        Random_SaveState(&after);
        Random_RestoreState(before);
        for (int n = 0; n < 8; ++n) {
            RandomState now;
            Random_SaveState(&now);
            if (memcmp(&now, &after, sizeof now) == 0) return n;
            Random_Next();
        }
        return -1;
    }
    RandomState m_saved;
};

TEST_F(RandomBuiltins, TheSameSeedGivesTheSameResults) {
    auto run = [&] {
        // Seeding inside the lambda restarts the sequence for each run. The calls after it share
        // that one sequence, so their order is part of the result.
        CallReals("random_set_seed", {12345});
        std::vector<double> out;
        out.push_back(CallReals("random", {10}).real());
        out.push_back(CallReals("random_range", {-5, 5}).real());
        out.push_back(CallReals("irandom", {100}).real());
        out.push_back(CallReals("irandom_range", {-3, 3}).real());
        out.push_back(CallReals("choose", {1, 2, 3, 4}).real());
        return out;
    };
    std::vector<double> first = run();
    EXPECT_EQ(run(), first);
    // The seed is reported as it was set; the draws made since do not change it.
    EXPECT_EQ(CallReals("random_get_seed", {}).real(), 12345.0);
    // A negative seed is taken as an unsigned 32-bit value.
    EXPECT_EQ(CallReals("random_set_seed", {-1}).real(), 0.0);
    EXPECT_EQ(CallReals("random_get_seed", {}).real(), 4294967295.0);
}

TEST_F(RandomBuiltins, ResultsFollowTheGeneratorOutput) {
    CallReals("random_set_seed", {7});
    RandomState start;
    Random_SaveState(&start);
    // Looks ahead at three draws and then rewinds, so the built-ins below meet the same ones:
    // random takes d1, irandom takes d2 and d3.
    uint32_t d1 = Random_Next();
    uint32_t d2 = Random_Next();
    uint32_t d3 = Random_Next();
    Random_RestoreState(start);
    // Dividing by 2^32 gives a u from 0 up to but not including 1, so random(8) stays below 8.
    const double u = d1 / 4294967296.0;
    EXPECT_EQ(CallReals("random", {8}).real(), 8 * u);
    // irandom: two draws, high word second, top bit cleared, modulo n + 1.
    uint64_t v = ((uint64_t(d3) << 32) | d2) & 0x7FFFFFFFFFFFFFFFull;
    EXPECT_EQ(CallReals("irandom", {1000}).real(), double(v % 1001));
}

TEST_F(RandomBuiltins, RangesIncludeTheirEnds) {
    std::set<double> seen;
    for (int i = 0; i < 400; ++i) {
        double a = CallReals("irandom", {-3}).real();
        double b = CallReals("irandom_range", {5, 2}).real();
        double c = CallReals("random_range", {1, -1}).real();
        EXPECT_TRUE(a >= -3 && a <= 0 && a == double(int64_t(a)));
        EXPECT_TRUE(b >= 2 && b <= 5);
        // The upper end is open here, unlike the two whole-number calls, and the reversed bounds
        // are still put in order.
        EXPECT_TRUE(c >= -1 && c < 1);
        seen.insert(a);
        seen.insert(b + 10);
    }
    EXPECT_EQ(seen.size(), 8u);  // -3..0 and 12..15 all met
    // With n = 0 the modulus is 1, which leaves 0 as the one possible result.
    EXPECT_EQ(CallReals("irandom", {0}).real(), 0.0);
    EXPECT_EQ(CallReals("random_range", {4, 4}).real(), 4.0);

    // Either order of bounds makes the same draws and result.
    RandomState s;
    Random_SaveState(&s);
    double forward = CallReals("irandom_range", {2, 5}).real();
    Random_RestoreState(s);
    EXPECT_EQ(CallReals("irandom_range", {5, 2}).real(), forward);
}

TEST_F(RandomBuiltins, EachBuiltinMakesItsDraws) {
    struct Row {
        const char* name;
        std::vector<double> args;
        int draws;
    };
    const Row rows[] = {
        {"random", {1}, 1},          {"random_range", {0, 9}, 1}, {"irandom", {9}, 2},
        {"irandom_range", {0, 9}, 2}, {"choose", {1, 2}, 1},       {"choose", {}, 0},
    };
    for (const Row& row : rows) {
        std::vector<RValue> args;
        for (double d : row.args) args.push_back(Real(d));
        EXPECT_EQ(DrawsOf(row.name, args), row.draws) << row.name;
    }
    EXPECT_EQ(CallReals("choose", {}).real(), 0.0);
}

TEST_F(RandomBuiltins, WholeRangeBoundsStayInRange) {
    RValue lo = vt::Int64(INT64_MIN), hi = vt::Int64(INT64_MAX);
    for (int i = 0; i < 50; ++i) {
        Result r = CallWith("irandom", {hi});
        EXPECT_GE(r.real(), 0.0);
        Result w = CallWith("irandom_range", {lo, hi});
        // Any number from the full 64-bit range is valid here, so only NaN, which differs from
        // itself, can be ruled out.
        EXPECT_FALSE(w.real() != w.real());
    }
    Result least = CallWith("irandom", {lo});
    EXPECT_LE(least.real(), 0.0);
}

TEST_F(RandomBuiltins, ChooseCopiesAnyKind) {
    RValue text = vt::Text("only");
    Result r = CallWith("choose", {text});
    EXPECT_EQ(r.text(), "only");
    EXPECT_EQ(r.v.str, text.str);  // shared, counted
    EXPECT_EQ(text.str->refCount, 2);
    Value_Free(&text);
}

TEST_F(RandomBuiltins, LockedSeedIsReportedAndStillSet) {
    g_RandomSeedLocked = true;
    CallReals("random_set_seed", {99});
    Result seed = CallReals("randomize", {});
    // Both calls report the lock, yet the seed read back is the one randomize returned, so the
    // lock does not stop the change.
    ASSERT_EQ(vt::g_reports.size(), 2u);
    EXPECT_EQ(vt::g_reports[0], "The random number seed is set to be read-only");
    EXPECT_EQ(CallReals("random_get_seed", {}).real(), seed.real());
    EXPECT_GE(seed.real(), 0.0);
}

}  // namespace
