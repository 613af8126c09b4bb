// What one whole frame of a running game costs on the headless device: the
// main thread's CPU time (the runner, the game's code and the driver's
// vertex work), the software rasteriser's (the CPU time of every other
// thread of the process, where Mesa's rasteriser draws) and the pixels the
// frame's draws shaded, as the driver's pipeline statistics count them, with
// the same figures for each target the frame drew into.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/gfx/Graphics.h"
#include "runner/os/Device.h"

struct FrameCost {
    double mainMs = 0;      // CPU time of the thread that ran the frame
    double rasterMs = 0;    // CPU time of the process's other threads meanwhile
    double shadedPixels = 0;
    int frames = 0;
    // The frames' work by target, summed, in the order the first frame
    // reached each target.
    std::vector<dev::TargetCost> targets;
};

inline double FrameCost_ClockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Adds one frame's work on a target to the sums.
inline void FrameCost_AddTarget(FrameCost* cost, const dev::TargetCost& t) {
    cost->shadedPixels += double(t.shaded);
    for (dev::TargetCost& sum : cost->targets) {
        if (sum.texture != t.texture) continue;
        sum.binds += t.binds;
        sum.draws += t.draws;
        sum.clears += t.clears;
        sum.clearedPixels += t.clearedPixels;
        sum.copies += t.copies;
        sum.shaded += t.shaded;
        return;
    }
    cost->targets.push_back(t);
}

// Runs `frame` once and adds what it cost. The count waits for the frame's
// draws to finish, so the rasteriser's share of the frame is inside it.
template <class Frame>
void FrameCost_Measure(FrameCost* cost, Frame&& frame) {
    dev::Context* context = GR_D3D_Context();
    dev::TargetCosts byTarget;
    const bool counting = context != nullptr && context->BeginTargetCount(&byTarget) == dev::kOk;
    const double thread0 = FrameCost_ClockMs(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = FrameCost_ClockMs(CLOCK_PROCESS_CPUTIME_ID);
    frame();
    if (counting) context->EndTargetCount();
    const double thread = FrameCost_ClockMs(CLOCK_THREAD_CPUTIME_ID) - thread0;
    const double process = FrameCost_ClockMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
    cost->mainMs += thread;
    cost->rasterMs += process - thread;
    if (counting) {
        for (uint32_t i = 0; i < byTarget.count; ++i) FrameCost_AddTarget(cost, byTarget.targets[i]);
        if (byTarget.others.binds != 0) FrameCost_AddTarget(cost, byTarget.others);
    }
    cost->frames += 1;
}

// The averages per frame as the benchmark's counters; each target's figures
// under "t<n> <width>x<height>", n in the order of first use, the size
// followed by "depth" for a depth-stencil texture and "window" for the back
// buffer.
inline void FrameCost_Report(benchmark::State& state, const FrameCost& cost) {
    if (cost.frames == 0) return;
    const double n = cost.frames;
    state.counters["main_ms"] = cost.mainMs / n;
    state.counters["raster_ms"] = cost.rasterMs / n;
    state.counters["cpu_ms"] = (cost.mainMs + cost.rasterMs) / n;
    state.counters["shaded_px"] = cost.shadedPixels / n;
    int index = 0;
    for (const dev::TargetCost& t : cost.targets) {
        char name[64];
        snprintf(name, sizeof name, "t%02d %ux%u%s", ++index, t.width, t.height,
                 t.depth ? " depth" : t.backBuffer ? " window" : "");
        const std::string key = name;
        state.counters[key + " binds"] = t.binds / n;
        state.counters[key + " draws"] = t.draws / n;
        state.counters[key + " clears"] = t.clears / n;
        state.counters[key + " cleared_px"] = double(t.clearedPixels) / n;
        state.counters[key + " copies"] = t.copies / n;
        state.counters[key + " shaded_px"] = double(t.shaded) / n;
    }
}
