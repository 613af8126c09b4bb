// 10,000 glyphs per frame from a font file's glyph cache, drawn as text into
// the headless device: 100 strings of 100 characters, every glyph already in
// the cache (a first frame, outside the timing, fills it).
//
// The reported time of each iteration is the CPU time of the text drawing
// and its submission: line breaking, glyph lookups, cache stamps, quad
// writes, and the flushes that copy the vertices into the ring buffers and
// issue the draws (the renderer's own work is kept out: bench/FrameTiming.h).
#include <string>

#include "bench/FrameTiming.h"
#include "runner/font/Font.h"
#include "runner/gfx/Graphics.h"

namespace {

constexpr int kLines = 100;
constexpr int kLineLength = 100;
constexpr int kTargetSize = 512;

void BM_GlyphsPerFrame(benchmark::State& state) {
  if (!GR_D3D_Init(nullptr, kTargetSize, kTargetSize, 0)) {
    state.SkipWithError("no headless device");
    return;
  }
  Font_Init();
  const int32_t font = Font_AddFromFile("DejaVuSans", 8, false, false, 32, 127);
  if (font < 0) {
    state.SkipWithError("DejaVuSans not found (fonts-dejavu-core)");
    GR_Shutdown();
    return;
  }
  Font_SetCurrent(font);
  // 100 distinct lines of the printable ASCII characters.
  std::string lines[kLines];
  for (int l = 0; l < kLines; ++l)
    for (int i = 0; i < kLineLength; ++i) lines[l] += char(33 + (l + i * 7) % 94);
  auto frame = [&] {
    for (int l = 0; l < kLines; ++l) Text_Draw(0, float((l * 5) % kTargetSize), lines[l].c_str(), -1, -1);
    VertexBuilder_Flush();
  };
  GR_BeginFrame();
  frame();
  GR_EndFrame(false);
  benchframe::RunFrames(state, [&] {
    Font_UpdateCaches();
    frame();
  });
  // The glyphs the run needed and no longer finds in the cache (0: none was
  // made again during the timing).
  int uncached = 0;
  for (int c = 33; c < 127; ++c) uncached += Font_Get(font)->FindGlyph(c, false) == nullptr;
  state.counters["uncached_after_run"] = benchmark::Counter(double(uncached));
  state.SetItemsProcessed(int64_t(state.iterations()) * kLines * kLineLength);
  Font_Init();
  Text_Finalise();
  GR_Shutdown();
}
BENCHMARK(BM_GlyphsPerFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
