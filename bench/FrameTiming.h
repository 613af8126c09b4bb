// Frame timing for the benchmarks that draw into the headless device.
//
// The reported time of each frame is the time of the CPU work up to the last
// flush. The software renderer does its own work partly inside each draw call
// on this thread and partly on its worker threads afterwards; both are taken
// out of the reported time and shown as the "renderer_ms" counter: the time
// inside the draw calls, measured by wrapping the OpenGL draw entry point,
// plus the wait for the renderer to finish (a one-pixel read-back).
//
// Include this header in exactly one file of a program: it defines the
// wrapper of the draw entry point (a program's own definition takes
// precedence over the driver's).
#pragma once

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>

#include "runner/gfx/Graphics.h"

namespace benchframe {
using Clock = std::chrono::steady_clock;
// Seconds spent inside the driver's draw calls since the last reset.
inline double g_drawSeconds = 0;

// Runs the benchmark's iterations as frames: begins a frame, runs draw (which
// ends with a flush), takes the time, waits for the renderer and ends the
// frame; sets the "renderer_ms" and "draws_per_frame" counters.
template <class Draw>
void RunFrames(benchmark::State& state, Draw draw) {
  double rendererSeconds = 0;
  int draws = 0;
  for (auto _ : state) {
    g_drawSeconds = 0;
    const auto start = Clock::now();
    GR_BeginFrame();
    draw();
    const auto submitted = Clock::now();
    uint32_t pixel = 0;
    GR_Screen_GetPixel(0, 0, &pixel);
    benchmark::DoNotOptimize(pixel);
    rendererSeconds += g_drawSeconds + std::chrono::duration<double>(Clock::now() - submitted).count();
    state.SetIterationTime(std::chrono::duration<double>(submitted - start).count() - g_drawSeconds);
    draws = VertexBuilder_DrawCount();
    GR_EndFrame(false);
  }
  state.counters["renderer_ms"] = benchmark::Counter(rendererSeconds * 1000 / double(state.iterations()));
  state.counters["draws_per_frame"] = benchmark::Counter(double(draws));
}
}  // namespace benchframe

extern "C" void glDrawArrays(unsigned mode, int first, int count) {
  using DrawArrays = void (*)(unsigned, int, int);
  static const auto next = reinterpret_cast<DrawArrays>(dlsym(RTLD_NEXT, "glDrawArrays"));
  const auto start = benchframe::Clock::now();
  next(mode, first, count);
  benchframe::g_drawSeconds += std::chrono::duration<double>(benchframe::Clock::now() - start).count();
}
