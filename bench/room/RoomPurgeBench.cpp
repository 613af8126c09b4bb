// Purging destroyed instances from a room: the time per instance must stay
// flat as the room grows (the purge walks each list once).
#include <benchmark/benchmark.h>

#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/room/Room.h"
#include "runner/run/Startup.h"

namespace {

// Destroys every other instance (survivors stay between them) or all of them.
void Purge(benchmark::State& state, int32_t stride) {
    static bool initialised = false;
    if (!initialised) {
        Runner_InitSubsystems();
        initialised = true;
    }
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CRoom room;
        for (int32_t i = 0; i < count; ++i) room.CreateInstanceAtDepth(0, 0, static_cast<float>(i % 16), -1);
        int32_t k = 0;
        for (CInstance* i = room.activeHead; i != nullptr; i = i->roomNext, ++k) {
            if (k % stride != 0) continue;
            i->instanceFlags |= kInstDestroyed;
            ++g_DestroyedCount;
        }
        state.ResumeTiming();
        room.RemoveMarkedInstances();
        state.PauseTiming();
        room.ClearInstances();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

void BM_PurgeAll(benchmark::State& state) { Purge(state, 1); }
void BM_PurgeEveryOther(benchmark::State& state) { Purge(state, 2); }

}  // namespace

BENCHMARK(BM_PurgeAll)->RangeMultiplier(4)->Range(1 << 10, 1 << 15)->Iterations(3)->Complexity(benchmark::oN);
BENCHMARK(BM_PurgeEveryOther)->RangeMultiplier(4)->Range(1 << 10, 1 << 15)->Iterations(3)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
