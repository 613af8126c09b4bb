// The collector with a large old heap: 1,000,000 live structs in the older
// generations, then 100,000 new structs of which one in N (the argument: 10 or
// 100) is stored into an old struct through the write barrier and survives;
// the rest are garbage.
//
// - BM_YoungCollectionPause: one collection of generation 0 run as the main
//   loop runs it, in incremental steps (marking, then sweeping) with the GC
//   thread freeing the dead.
//   The manual time is the main thread's time over all steps; "max_step_us"
//   is the longest single step, the pause a frame sees, with "p50_step_us"
//   and "p99_step_us" the median and 99th percentile of the steps.
// - BM_YoungCollectionAtOnce: the same collection in one synchronous step,
//   freeing on the main thread.
// - BM_FullCollection: an explicit collection of all five generations.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"

namespace {

constexpr int32_t kOldStructs = 1000000;
constexpr int32_t kOldPerArray = 1000;  // the old structs sit in 1,000 arrays held by the global object
constexpr int32_t kYoungStructs = 100000;

using Clock = std::chrono::steady_clock;

double MicrosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

ZBObjectBase* NewStruct(int32_t valueId, double value) {
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    s->AddRealAtId(valueId, value, kPropertyPut);
    return s;
}

// The old heap, made once: 1,000,000 structs reachable from the global object
// and promoted to generation 3 by three full collections.
struct Heap {
    std::vector<ZBObjectBase*> old;
    int32_t valueId;
    int32_t youngId;
    uint32_t pick = 1;

    Heap() {
        GC_CreateGlobals(0);
        GC_ThreadStart();
        valueId = Variable_GetMemberId(nullptr, "bench_value");
        youngId = Variable_GetMemberId(nullptr, "bench_young");
        old.reserve(kOldStructs);
        for (int32_t a = 0; a < kOldStructs / kOldPerArray; ++a) {
            RValue list{};
            Value_InitUndefined(&list);
            for (int32_t i = 0; i < kOldPerArray; ++i) {
                ZBObjectBase* s = NewStruct(valueId, i);
                old.push_back(s);
                RValue v{};
                Value_InitObject(&v, s);
                Value_SetArrayElement(&list, &v, nullptr, i);
            }
            // Each array under its own name.
            char name[32];
            snprintf(name, sizeof name, "bench_old_%d", a);
            g_GlobalObject->AddValueAtId(Variable_GetMemberId(nullptr, name), &list, kPropertyPut);
        }
        for (int i = 0; i < 3; ++i) GC_CollectNow();
    }

    // 100,000 new structs; one in keptEvery replaces the young member of an
    // old struct, which drops the one stored there before.
    void MakeYoung(int64_t keptEvery) {
        for (int32_t i = 0; i < kYoungStructs; ++i) {
            ZBObjectBase* young = NewStruct(valueId, i);
            if (i % keptEvery != 0) continue;
            pick = pick * 1664525u + 1013904223u;
            ZBObjectBase* holder = old[(pick >> 8) % old.size()];
            RValue v{};
            Value_InitObject(&v, young);
            holder->AddValueAtId(youngId, &v, kPropertyPut);
        }
    }

    // Between measurements: promote what survived and drop what died, so every
    // measurement starts from the same heap.
    void Settle() {
        GC_CollectStep(3);
        GC_WaitForThread();
        GC_ProcessDecrefLists();
    }
};

Heap& OldHeap() {
    static Heap* heap = new Heap();
    return *heap;
}

void BM_YoungCollectionPause(benchmark::State& state) {
    Heap& heap = OldHeap();
    double maxStep = 0;
    std::vector<double> stepTimes;
    int64_t steps = 0;
    for (auto _ : state) {
        heap.MakeYoung(state.range(0));
        double total = 0;
        do {
            // The GC thread frees the last batch during the frame between two steps.
            GC_WaitForThread();
            Clock::time_point start = Clock::now();
            GC_MarkAndSweep(0, GC_FrameCounter(), false);
            double step = MicrosSince(start);
            total += step;
            if (step > maxStep) maxStep = step;
            stepTimes.push_back(step);
            ++steps;
        } while (GC_GetState() != kGCIdle);
        state.SetIterationTime(total / 1e6);
        state.PauseTiming();
        heap.Settle();
        state.ResumeTiming();
    }
    state.counters["max_step_us"] = maxStep;
    // On a loaded machine the longest step is often one the scheduler
    // interrupted; the 99th percentile shows the steps' own length.
    std::sort(stepTimes.begin(), stepTimes.end());
    state.counters["p50_step_us"] = stepTimes.empty() ? 0.0 : stepTimes[stepTimes.size() / 2];
    state.counters["p99_step_us"] = stepTimes.empty() ? 0.0 : stepTimes[stepTimes.size() * 99 / 100];
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_YoungCollectionPause)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_YoungCollectionAtOnce(benchmark::State& state) {
    Heap& heap = OldHeap();
    for (auto _ : state) {
        state.PauseTiming();
        heap.MakeYoung(state.range(0));
        state.ResumeTiming();
        GC_CollectStep(0);
        state.PauseTiming();
        heap.Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_YoungCollectionAtOnce)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FullCollection(benchmark::State& state) {
    Heap& heap = OldHeap();
    for (auto _ : state) {
        state.PauseTiming();
        heap.MakeYoung(10);
        state.ResumeTiming();
        GC_CollectNow();
    }
    GCStats stats;
    GC_GetStats(&stats);
    int32_t live = 0;
    for (int32_t n : stats.objectsInGeneration) live += n;
    state.counters["live_objects"] = live;
}
BENCHMARK(BM_FullCollection)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
