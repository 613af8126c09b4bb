// array_sort on 1 MB of script values (65536 reals in random order), next to
// the C++ standard library sorting the same numbers: std::sort over a
// std::vector<double>, and std::sort over the same value block with the
// runtime's comparison. Each iteration restores the unsorted order first.
#include <benchmark/benchmark.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"

namespace {

// A megabyte divided by the size of one value: 1048576 / 16 = 65536 elements when an RValue takes
// 16 bytes.
constexpr int32_t kElements = (1 << 20) / sizeof(RValue);

// The seed is fixed, so all three benchmarks sort the same sequence and their times can be
// compared.
std::vector<double> MakeNumbers() {
    std::mt19937 generator(12345);
    std::uniform_real_distribution<double> distribution(0.0, 1000000.0);
    std::vector<double> numbers(kElements);
    for (double& d : numbers) d = distribution(generator);
    return numbers;
}

void BM_ArraySort(benchmark::State& state) {
    const std::vector<double> numbers = MakeNumbers();
    ArrayData* array = Array_Create();
    Array_Resize(array, kElements);
    RValue args[2];
    args[0].kind = VALUE_ARRAY;
    args[0].flags = 0;
    args[0].arr = array;
    Value_InitBool(&args[1], 1);
    args[1].flags = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous call left these elements sorted, so without the refill later iterations
        // would time input already in order. The paused timer keeps the refill out of the figure.
        for (int32_t i = 0; i < kElements; ++i) Value_InitReal(&array->elements[i], numbers[static_cast<size_t>(i)]);
        state.ResumeTiming();
        RValue result{};
        Value_InitUndefined(&result);
        F_ArraySort(&result, nullptr, nullptr, 2, args);
        benchmark::DoNotOptimize(array->elements);
    }
    // Released once, after the last iteration. args[0] was given the bare pointer, which raised no
    // count, so it has no release of its own.
    GC_FreeObject(array->holder, false);
}
BENCHMARK(BM_ArraySort)->Unit(benchmark::kMicrosecond);

void BM_StdSortDoubles(benchmark::State& state) {
    const std::vector<double> numbers = MakeNumbers();
    std::vector<double> work;
    for (auto _ : state) {
        state.PauseTiming();
        // The copy has the size work already has after the first iteration, so its storage is
        // reused.
        work = numbers;
        state.ResumeTiming();
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StdSortDoubles)->Unit(benchmark::kMicrosecond);

void BM_StdSortValues(benchmark::State& state) {
    const std::vector<double> numbers = MakeNumbers();
    std::vector<RValue> work(kElements);
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < kElements; ++i) Value_InitReal(&work[static_cast<size_t>(i)], numbers[static_cast<size_t>(i)]);
        state.ResumeTiming();
        // std::sort wants a strict less-than, so the three-way result is reduced to < 0: two equal
        // values give false in both orders.
        std::sort(work.begin(), work.end(),
                  [](const RValue& a, const RValue& b) { return Value_Compare(&a, &b, g_RuntimeEpsilon, false) < 0; });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StdSortValues)->Unit(benchmark::kMicrosecond);

}  // namespace

// Spelled out instead of BENCHMARK_MAIN() so that the pools are on before a benchmark makes its
// values and arrays.
int main(int argc, char** argv) {
    Memory_EnablePools();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
