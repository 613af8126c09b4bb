// 100,000 textured quads per frame through the vertex batcher into the
// headless device.
//
// The reported time of each iteration is the time of batching and
// submission: reserving and writing the vertices, and the flushes that copy
// them into the ring buffers, apply states and issue the draws. The software
// renderer does its own work (vertex shading, set-up and rasterising) partly
// inside each draw call on this thread and partly on its worker threads
// afterwards; both are taken out of the reported time and shown as the
// "renderer_ms" counter: the time inside the draw calls, which this program
// measures by wrapping the OpenGL draw entry point, plus the wait for the
// renderer to finish (a one-pixel read-back).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "runner/gfx/Graphics.h"

namespace {
using Clock = std::chrono::steady_clock;
// Seconds spent inside the driver's draw calls since the last reset.
double g_drawSeconds = 0;
}  // namespace

// The device layer's draw call lands here (this program's definition takes
// precedence over the driver's), is timed, and goes on to the driver.
extern "C" void glDrawArrays(unsigned mode, int first, int count) {
  using DrawArrays = void (*)(unsigned, int, int);
  static const auto next = reinterpret_cast<DrawArrays>(dlsym(RTLD_NEXT, "glDrawArrays"));
  const auto start = Clock::now();
  next(mode, first, count);
  g_drawSeconds += std::chrono::duration<double>(Clock::now() - start).count();
}

namespace {

// Quads per frame.
constexpr int kQuads = 100000;
// The screen target: big enough that the quads spread, small enough that
// rasterising stays a small share of the run.
constexpr int kTargetSize = 256;
// Each quad covers 4 x 4 pixels.
constexpr float kQuadSize = 4;

struct TexturedVertex {
  float u, v;
  uint32_t colour;
  float x, y, z;
};

void BM_TexturedQuadsPerFrame(benchmark::State& state) {
  if (!GR_D3D_Init(nullptr, kTargetSize, kTargetSize, 0)) {
    state.SkipWithError("no headless device");
    return;
  }
  std::vector<uint32_t> texels(64 * 64, 0xFFFFFFFFu);
  GpuTexture* page = GpuTexture_Create(64, 64, texels.data(), false);
  double rendererSeconds = 0;
  int draws = 0;
  for (auto _ : state) {
    g_drawSeconds = 0;
    const auto start = Clock::now();
    GR_BeginFrame();
    for (int i = 0; i < kQuads; ++i) {
      const float x = float((i * 7) % (kTargetSize - 4)), y = float((i * 13) % (kTargetSize - 4));
      auto* v = static_cast<TexturedVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, page, 24, 6));
      const uint32_t c = 0xFF000000u | uint32_t(i);
      v[0] = {0, 0, c, x, y, 0};
      v[1] = {1, 0, c, x + kQuadSize, y, 0};
      v[2] = {0, 1, c, x, y + kQuadSize, 0};
      v[3] = {1, 0, c, x + kQuadSize, y, 0};
      v[4] = {1, 1, c, x + kQuadSize, y + kQuadSize, 0};
      v[5] = {0, 1, c, x, y + kQuadSize, 0};
    }
    VertexBuilder_Flush();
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
  GpuTexture_Free(page);
  GR_Shutdown();
}
BENCHMARK(BM_TexturedQuadsPerFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
