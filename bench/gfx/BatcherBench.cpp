// 100,000 textured quads per frame through the vertex batcher into the
// headless device. The reported time of each iteration is the time of
// batching and submission: reserving and writing the vertices, and the
// flushes that copy them into the ring buffers, apply states and issue the
// draws (the renderer's own work is kept out: bench/FrameTiming.h).
#include <cstdint>
#include <vector>

#include "bench/FrameTiming.h"
#include "runner/gfx/Graphics.h"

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
  benchframe::RunFrames(state, [&] {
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
  });
  GpuTexture_Free(page);
  GR_Shutdown();
}
BENCHMARK(BM_TexturedQuadsPerFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
