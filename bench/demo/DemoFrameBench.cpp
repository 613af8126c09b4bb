// The yardstick of the game's frame benchmark (bench/game/FrameBench.cpp):
// the demo's first room, its play room, with the whole frame (input, step,
// draw and present) on the headless device in a 1280 x 720 window, measured
// the same way (bench/FrameCost.h).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/FrameCost.h"
#include "demo/DemoAssets.h"
#include "demo/DemoPackage.h"
#include "runner/code/Code_Error.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/support/InProcessRunner.h"

namespace {

// The main loop's pacing method that leaves frames unpaced.
constexpr int32_t kTimingNone = 2;
// Frames the room runs before it is measured.
constexpr int kSettleFrames = 120;

void BM_DemoFirstRoomFrame(benchmark::State& state) {
    Runner_InitSubsystems();
    if (!GR_D3D_Init(nullptr, 1280, 720, 0)) {
        state.SkipWithError("no graphics device");
        return;
    }
    g_MainLoopTiming = MainLoopTiming();
    g_MainLoopTiming.method = kTimingNone;
    std::vector<uint8_t> package = demo::BuildPackage();
    Runner_Reset();
    if (!Runner_LoadPackage(package.data(), package.size())) {
        state.SkipWithError("the demo package did not load");
        return;
    }
    IO_Init(nullptr, false, false);
    Game_Prepare();
    Run_Start();
    if (!Run_IsRunning() || CurrentRoom == nullptr || CurrentRoom->index != demo::rmPlay) {
        state.SkipWithError("the demo did not start in its play room");
        return;
    }
    for (int n = 0; n < kSettleFrames; ++n) MainLoop_Frame();
    const int errors = Error_ReportCount();
    FrameCost cost;
    for (auto _ : state) FrameCost_Measure(&cost, [] { MainLoop_Frame(); });
    FrameCost_Report(state, cost);
    if (Error_ReportCount() != errors) state.SkipWithError("the demo reported a runtime error");
}

}  // namespace

BENCHMARK(BM_DemoFirstRoomFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

BENCHMARK_MAIN();
