// Decoding a 256 x 256 PNG and batching filled rectangles and circles.
#include <benchmark/benchmark.h>
#include <png.h>

#include <vector>

#include "runner/gfx/Graphics.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Image.h"
#include "tests/support/DrawStateReset.h"

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> MakePng(int size) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(size) * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size * 4; ++x) row[size_t(x)] = uint8_t(x * 7 + y * 13);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void BM_PngDecode256(benchmark::State& state) {
  const std::vector<uint8_t> file = MakePng(256);
  for (auto _ : state) {
    int w = 0, h = 0;
    benchmark::DoNotOptimize(PNG_DecodeToRGBA(file.data(), file.size(), &w, &h, false));
    PNG_ReleaseReader();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}
BENCHMARK(BM_PngDecode256);

// Small filled rectangles (range 0) or 24-sided filled circles (range 1),
// written into the batch; consecutive shapes of one kind share a draw call,
// which the batcher makes whenever its staging area fills.
void BM_FilledShapes(benchmark::State& state) {
  if (!GR_D3D_Init(nullptr, 64, 64, 0)) {
    state.SkipWithError("no device");
    return;
  }
  GR_BeginFrame();
  drawtest::ResetDrawState();
  const bool circles = state.range(0) == 1;
  for (auto _ : state) {
    if (circles) Draw_Circle(8, 8, 4, false);
    else Draw_Rectangle(1, 2, 5, 6, false);
  }
  VertexBuilder_Flush();
  GR_Shutdown();
}
BENCHMARK(BM_FilledShapes)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
