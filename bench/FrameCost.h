// What one whole frame of a running game costs on the headless device: the
// main thread's CPU time (the runner, the game's code and the driver's
// vertex work), the software rasteriser's (the CPU time of every other
// thread of the process, where Mesa's rasteriser draws) and the pixels the
// frame's draws shaded, as the driver's pipeline statistics count them.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>

#include "runner/gfx/Graphics.h"
#include "runner/os/Device.h"

struct FrameCost {
    double mainMs = 0;      // CPU time of the thread that ran the frame
    double rasterMs = 0;    // CPU time of the process's other threads meanwhile
    double shadedPixels = 0;
    int frames = 0;
};

inline double FrameCost_ClockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Runs `frame` once and adds what it cost. The count waits for the frame's
// draws to finish, so the rasteriser's share of the frame is inside it.
template <class Frame>
void FrameCost_Measure(FrameCost* cost, Frame&& frame) {
    dev::Context* context = GR_D3D_Context();
    const bool counting = context != nullptr && context->BeginShadedPixelCount() == dev::kOk;
    const double thread0 = FrameCost_ClockMs(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = FrameCost_ClockMs(CLOCK_PROCESS_CPUTIME_ID);
    frame();
    uint64_t shaded = 0;
    if (counting) context->EndShadedPixelCount(&shaded);
    const double thread = FrameCost_ClockMs(CLOCK_THREAD_CPUTIME_ID) - thread0;
    const double process = FrameCost_ClockMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
    cost->mainMs += thread;
    cost->rasterMs += process - thread;
    cost->shadedPixels += double(shaded);
    cost->frames += 1;
}

// The averages per frame as the benchmark's counters.
inline void FrameCost_Report(benchmark::State& state, const FrameCost& cost) {
    if (cost.frames == 0) return;
    const double n = cost.frames;
    state.counters["main_ms"] = cost.mainMs / n;
    state.counters["raster_ms"] = cost.rasterMs / n;
    state.counters["cpu_ms"] = (cost.mainMs + cost.rasterMs) / n;
    state.counters["shaded_px"] = cost.shadedPixels / n;
}
