// 20,000 live particles stepped and drawn each frame on the headless device:
// one system whose emitter streams 200 particles a step over a 600 x 400
// ellipse, each living 100 steps, with gravity, direction and speed wiggles,
// three colours over life and a built-in shape (so every particle is one
// quad in the vertex batcher). The stream fills the system before timing.
//
// BM_ParticleStep times the step alone. BM_ParticleFrame times a frame: the
// step, the draw into the vertex batcher and the flush that hands the
// vertices to the driver. Both report the main thread's CPU time (the
// machine may be busy with other work; wall time would count that too).
// On Mesa's software rasteriser the flush also runs the driver's vertex
// work on this thread, the work a graphics card does; on Mesa's no-op
// driver, which takes every call and draws nothing, the figure is the
// runner's own cost:
//   build-release/bench/particlebench
//   GALLIUM_NOOP=1 build-release/bench/particlebench
// The aim is at most 4 ms a frame in the optimised build.
#include <benchmark/benchmark.h>

#include <time.h>

#include <vector>

#include "runner/gfx/Graphics.h"
#include "runner/room/Room.h"
#include "runner/run/Random.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "runner/sequence/Particle.h"
#include "runner/sprite/Draw.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"
#include "tests/support/DrawStateReset.h"
#include "tests/support/InProcessRunner.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kLife = 100;          // steps
constexpr int kPerStep = 200;       // kLife x kPerStep = 20,000 live particles
constexpr int kFillSteps = kLife + 5;

struct Scene {
    std::vector<uint8_t> package;
    int32_t system = -1;
    bool ready = false;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Loads a one-room game and fills a system to its steady 20,000 particles.
bool Start(benchmark::State& state) {
    Scene& s = TheScene();
    if (s.ready) return true;
    Runner_InitSubsystems();
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0)) {
        state.SkipWithError("no headless device");
        return false;
    }
    pack::Builder b;
    pack::GeneralInfo general;
    general.roomOrder = {0};
    pack::WriteGeneral(b, general);
    pack::WriteCode(b, {});
    pack::RoomInfo room;
    room.name = "rmParticles";
    room.width = kWidth;
    room.height = kHeight;
    pack::WriteRooms(b, {room});
    s.package = b.Build();
    if (!Runner_LoadPackage(s.package.data(), s.package.size())) {
        state.SkipWithError("the package did not load");
        return false;
    }
    Runner_StartGame();
    Room_Start(0, false);
    Random_SetSeed(1);

    s.system = ParticleSystem_Create(-1, true);
    const int32_t emitter = ParticleEmitter_Create(s.system);
    const int32_t type = ParticleType_Create();
    ParticleType* t = ParticleType_Get(type);
    t->shape = 1;  // disk
    t->sizeXMin = t->sizeYMin = 0.1f;
    t->sizeXMax = t->sizeYMax = 0.3f;
    t->speedMin = 0.5f;
    t->speedMax = 2;
    t->speedWiggle = 0.2f;
    t->dirMin = 0;
    t->dirMax = 360;
    t->dirWiggle = 10;
    t->gravAmount = 0.02f;
    t->lifeMin = t->lifeMax = kLife;
    t->colourMode = 2;
    t->colour[0] = 0x2040FF;
    t->colour[1] = 0x20FFFF;
    t->colour[2] = 0xFF4020;
    t->alpha1 = 1;
    t->alpha2 = 0.8f;
    t->alpha3 = 0;
    ParticleEmitter_SetRegion(s.system, emitter, 212, 812, 184, 584, 1, 0);
    ParticleEmitter_SetStream(s.system, emitter, type, kPerStep);
    for (int i = 0; i < kFillSteps; ++i) ParticleSystem_Update(s.system);
    if (Particles_Count(s.system) < kLife * kPerStep) {
        state.SkipWithError("the system did not fill");
        return false;
    }
    drawtest::ResetDrawState();
    s.ready = true;
    return true;
}

double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_ParticleStep(benchmark::State& state) {
    if (!Start(state)) return;
    const int32_t system = TheScene().system;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        ParticleSystem_Update(system);
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.counters["particles"] = Particles_Count(system);
}
BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_ParticleFrame(benchmark::State& state) {
    if (!Start(state)) return;
    const int32_t system = TheScene().system;
    int draws = 0;
    for (auto _ : state) {
        GR_BeginFrame();
        const double start = ThreadSeconds();
        ParticleSystem_Update(system);
        ParticleSystem_DrawNow(system);
        VertexBuilder_Flush();
        state.SetIterationTime(ThreadSeconds() - start);
        draws = VertexBuilder_DrawCount();
        // The rasteriser finishes the frame outside the timed part.
        uint32_t pixel = 0;
        GR_Screen_GetPixel(0, 0, &pixel);
        benchmark::DoNotOptimize(pixel);
        GR_EndFrame(false);
    }
    state.counters["particles"] = Particles_Count(system);
    state.counters["draws_per_frame"] = draws;
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
