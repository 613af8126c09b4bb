// How far the waits overshoot the time asked for, and what a clock read costs.
// Plain waits sleep once; precise waits (frame pacing) sleep up to the margin
// before the end and spin the rest, so they should land within microseconds.
//
// Counters: overshoot_us (mean over the iterations) and max_overshoot_us.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "runner/base/Timing.h"

namespace {

void Wait(benchmark::State& state, bool precise, int32_t marginMs) {
    Timing_Init();
    Timing_SetSleepMargin(marginMs);
    const int64_t us = state.range(0);
    int64_t total = 0;
    int64_t worst = 0;
    int64_t n = 0;
    for (auto _ : state) {
        int64_t before = Timing_Time();
        Timing_Sleep(us, precise);
        int64_t over = Timing_Time() - before - us;
        total += over;
        worst = std::max(worst, over);
        ++n;
    }
    state.counters["overshoot_us"] = n ? static_cast<double>(total) / static_cast<double>(n) : 0.0;
    state.counters["max_overshoot_us"] = static_cast<double>(worst);
    Timing_SetSleepMargin(kTimingDefaultSleepMarginMs);
}

void Plain(benchmark::State& state) { Wait(state, false, kTimingDefaultSleepMarginMs); }
void PreciseMargin10(benchmark::State& state) { Wait(state, true, 10); }
void PreciseMargin2(benchmark::State& state) { Wait(state, true, 2); }
void PreciseMargin0(benchmark::State& state) { Wait(state, true, 0); }

// 1 ms, 5 ms, one frame at 60 and at 30 frames per second.
#define KW_WAITS ->Arg(1000)->Arg(5000)->Arg(16667)->Arg(33333)->Iterations(60)->Unit(benchmark::kMillisecond)
BENCHMARK(Plain) KW_WAITS;
BENCHMARK(PreciseMargin10) KW_WAITS;
BENCHMARK(PreciseMargin2) KW_WAITS;
BENCHMARK(PreciseMargin0) KW_WAITS;

void ClockRead(benchmark::State& state) {
    Timing_Init();
    for (auto _ : state) benchmark::DoNotOptimize(Timing_Time());
}
BENCHMARK(ClockRead);

}  // namespace

BENCHMARK_MAIN();
