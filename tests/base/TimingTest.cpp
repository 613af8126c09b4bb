// Waits are checked for what they guarantee: ordering, and "at least" bounds.
// How far a wait overshoots depends on the machine's load; the timing
// benchmark measures it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runner/base/Timing.h"

namespace {

std::atomic<int> g_pumps{0};
void CountPump() { g_pumps.fetch_add(1); }

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Timing_Init();
        g_pumps = 0;
        Timing_SetMessagePump(&CountPump);
        Timing_SetSleepMargin(kTimingDefaultSleepMarginMs);
    }
    void TearDown() override {
        Timing_SetMessagePump(nullptr);
        Timing_SetSleepMargin(kTimingDefaultSleepMarginMs);
    }
};

TEST_F(TimingTest, ClockStartsAtInitAndNeverGoesBack) {
    int64_t first = Timing_Time();
    EXPECT_GE(first, 0);
    int64_t stamp = Timing_StartStamp();
    EXPECT_GT(stamp, 0);
    int64_t last = first;
    for (int k = 0; k < 100000; ++k) {
        int64_t now = Timing_Time();
        ASSERT_GE(now, last);
        last = now;
    }
    EXPECT_EQ(Timing_StartStamp(), stamp);

    // A second Init (a game change) restarts the clock and takes a new stamp.
    Timing_Sleep(20000, false);
    EXPECT_GE(Timing_Time(), 20000);
    Timing_Init();
    EXPECT_GE(Timing_Time(), 0);
    EXPECT_GE(Timing_StartStamp(), stamp + 20000);
}

TEST_F(TimingTest, EmptyWaitsReturnAtOnceWithoutPumping) {
    for (bool precise : {false, true}) {
        for (int64_t us : {int64_t{0}, int64_t{-1}, int64_t{-5000000}, INT64_MIN}) {
            Timing_Sleep(us, precise);
            Timing_WaitMicroseconds(us, precise);
        }
    }
    EXPECT_EQ(g_pumps.load(), 0);
}

TEST_F(TimingTest, PlainWaitSleepsAtLeastItsTimeWithoutPumping) {
    for (int64_t us : {1, 999, 2500, 20000}) {
        int64_t before = Timing_Time();
        Timing_Sleep(us, false);
        EXPECT_GE(Timing_Time() - before, us);
    }
    EXPECT_EQ(g_pumps.load(), 0);
}

TEST_F(TimingTest, PreciseWaitReachesItsEndAndPumpsMessages) {
    for (int32_t margin : {10, 0, 2}) {
        Timing_SetSleepMargin(margin);
        for (int64_t us : {1, 8000, 10999, 15000}) {
            SCOPED_TRACE(us);
            g_pumps = 0;
            int64_t before = Timing_Time();
            Timing_Sleep(us, true);
            EXPECT_GE(Timing_Time() - before, us);
            EXPECT_GE(g_pumps.load(), 1);
        }
    }
    // Without a pump installed the spin still ends on time.
    Timing_SetMessagePump(nullptr);
    int64_t before = Timing_Time();
    Timing_Sleep(3000, true);
    EXPECT_GE(Timing_Time() - before, 3000);
}

TEST_F(TimingTest, SleptPartOfAPreciseWait) {
    struct Case {
        int64_t us;
        int32_t margin;
        int64_t ms;
    };
    const Case cases[] = {
        {15000, 10, 5},  // a 5 ms sleep, the rest spun
        {8000, 10, 0},   // all spun
        {10999, 10, 0},  // 999 / 1000 truncates to 0
        {11000, 10, 1},
        {2500, 0, 2},    // margin 0: whole milliseconds slept, the rest spun
        {999, 0, 0},
        {3000000, 10, 2990},
        {5000, -3, 5},   // a negative margin counts as 0: never past the end
    };
    for (const Case& c : cases) EXPECT_EQ(Timing_CoarseMilliseconds(c.us, c.margin), c.ms) << c.us << " " << c.margin;
}

TEST_F(TimingTest, SleepMarginIsProcessWide) {
    EXPECT_EQ(Timing_GetSleepMargin(), 10);
    Timing_SetSleepMargin(1);
    int32_t seen = -1;
    std::thread([&] { seen = Timing_GetSleepMargin(); }).join();
    EXPECT_EQ(seen, 1);
}

TEST_F(TimingTest, LongWaitsAreCutToThreeSeconds) {
    // Asked for 5 s: the wait ends after 3 s. The upper bound leaves two
    // seconds of slack, far more than a loaded machine's wake-up delay.
    int64_t before = Timing_Time();
    Timing_Sleep(5000000, false);
    int64_t took = Timing_Time() - before;
    EXPECT_GE(took, kTimingMaxWaitMicros);
    EXPECT_LT(took, 5000000);
}

TEST_F(TimingTest, AnyThreadMayReadTheClockAndSleep) {
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            int64_t before = Timing_Time();
            Timing_Sleep(5000, false);
            if (Timing_Time() - before >= 5000) ok.fetch_add(1);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 4);
}

}  // namespace
