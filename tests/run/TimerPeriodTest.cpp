// The timer period start-up sets: while it is in force the sleep margin is at
// most the period; undoing it gives the margin back, once.
#include <gtest/gtest.h>

#include "runner/base/Timing.h"
#include "runner/run/Startup.h"
#include "tests/run/ConsoleCapture.h"

namespace {

TEST(TimerPeriod, LowersTheSleepMarginWhileSetAndGivesItBack) {
    const int32_t saved = Timing_GetSleepMargin();
    Timing_SetSleepMargin(10);
    ConsoleCapture console;
    Timer_SetSchedulerResolution(Timer_MinimumPeriod());
    EXPECT_EQ(Timing_GetSleepMargin(), 1);
    // A second period undoes the first before it is set; a coarse one leaves
    // the smaller margin alone, and periods are clamped.
    Timer_SetSchedulerResolution(5000000);
    EXPECT_EQ(Timing_GetSleepMargin(), 10);
    Timer_RestoreSchedulerResolution();
    Timer_RestoreSchedulerResolution();
    EXPECT_EQ(Timing_GetSleepMargin(), 10);
    EXPECT_EQ(console.text,
              "Setting scheduler resolution to 1\n"
              "Unsetting previous scheduler resolution of 1\n"
              "Setting scheduler resolution to 1000000\n"
              "Unsetting previous scheduler resolution of 1000000\n");
    // No period: nothing is set or printed.
    console.text.clear();
    Timer_SetSchedulerResolution(0);
    EXPECT_EQ(console.text, "");
    Timing_SetSleepMargin(saved);
}

}  // namespace
