// The per-frame input work: the poll that latches the message-side copy, and
// the typed-string text that keyboard_string reads.
#include <benchmark/benchmark.h>

#include "runner/input/IO_Main.h"

namespace {

void BM_PollQuiet(benchmark::State& state) {
    IO_Init(nullptr, false, false);
    for (auto _ : state) IO_Poll();
    IO_Shutdown();
}
BENCHMARK(BM_PollQuiet);

// A busy frame: two keys change, a button and the mouse move, and a character.
void BM_PollBusy(benchmark::State& state) {
    IO_Init(nullptr, false, false);
    int32_t i = 0;
    for (auto _ : state) {
        IO_OnKeyDown(65 + (i & 7), 0, false);
        IO_OnKeyUp(65 + ((i + 4) & 7), 0);
        IO_OnMouseMove(i & 255, (i >> 2) & 255);
        if (i & 1) {
            IO_OnMouseButtonDown(1, 0, 0);
        } else {
            IO_OnMouseButtonUp(1, 0, 0);
        }
        IO_OnChar('a' + (i % 26));
        IO_Poll();
        ++i;
    }
    IO_Shutdown();
}
BENCHMARK(BM_PollBusy);

void BM_KeyboardStringText(benchmark::State& state) {
    IO_Init(nullptr, false, false);
    IO_Poll();  // the first poll aligns the message side with the frame copy
    for (int32_t i = 0; i < state.range(0); ++i) IO_OnChar('a' + (i % 26));
    IO_Poll();
    for (auto _ : state) benchmark::DoNotOptimize(IO_GetKeyboardString());
    IO_Shutdown();
}
BENCHMARK(BM_KeyboardStringText)->Arg(16)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
