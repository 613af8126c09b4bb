// The runtime hash map against std::unordered_map on 1M integer keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"

namespace {

// Both the number of keys a map holds and the number of operations in one timed pass. Each
// benchmark multiplies it by the iteration count to report items, so a loop over a different
// number of keys would give a wrong rate.
constexpr int kKeys = 1000000;

// Distinct keys in random order, and as many keys that are absent.
struct Keys {
    std::vector<int32_t> present;
    std::vector<int32_t> absent;
    Keys() {
        std::vector<int32_t> all(2 * kKeys);
        // Distinct by construction: 3, 10, 17 and so on up to 1999999 * 7 + 3 = 13999996, which
        // fits an int32_t.
        for (int i = 0; i < 2 * kKeys; ++i) all[i] = i * 7 + 3;
        // The fixed seed gives both maps, and repeated runs of one build, the same keys in the
        // same order.
        std::mt19937 rng(42);
        std::shuffle(all.begin(), all.end(), rng);
        // Splitting after the shuffle spreads absent keys over the same range as present ones;
        // unshuffled, every absent key would be larger than every present one.
        present.assign(all.begin(), all.begin() + kKeys);
        absent.assign(all.begin() + kKeys, all.end());
    }
};

const Keys& TheKeys() {
    // Built on the first call, which each benchmark makes before its timed loop, so the shuffle is
    // never measured.
    static Keys keys;
    return keys;
}

void RuntimeMap_Insert(benchmark::State& state) {
    const Keys& k = TheKeys();
    for (auto _ : state) {
        // A new map each iteration, so growth from empty and the destructor are part of the
        // measured time.
        IntHashMap8 map;
        for (int32_t key : k.present) map.Insert(key, static_cast<uint64_t>(key));
        benchmark::DoNotOptimize(map.count);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void StdMap_Insert(benchmark::State& state) {
    const Keys& k = TheKeys();
    for (auto _ : state) {
        std::unordered_map<int32_t, uint64_t> map;
        for (int32_t key : k.present) map[key] = static_cast<uint64_t>(key);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

// Hit selects the keys looked up, present or absent. The map is filled once before the loop, so
// only lookups are timed.
template <bool Hit>
void RuntimeMap_Find(benchmark::State& state) {
    const Keys& k = TheKeys();
    IntHashMap8 map;
    for (int32_t key : k.present) map.Insert(key, static_cast<uint64_t>(key));
    const std::vector<int32_t>& probe = Hit ? k.present : k.absent;
    for (auto _ : state) {
        // Summing the found values keeps the compiler from dropping the lookups; on a miss pass it
        // stays 0.
        uint64_t sum = 0;
        for (int32_t key : probe) {
            if (const uint64_t* v = map.FindValue(key)) sum += *v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

template <bool Hit>
void StdMap_Find(benchmark::State& state) {
    const Keys& k = TheKeys();
    std::unordered_map<int32_t, uint64_t> map;
    for (int32_t key : k.present) map[key] = static_cast<uint64_t>(key);
    const std::vector<int32_t>& probe = Hit ? k.present : k.absent;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int32_t key : probe) {
            // Uses find because operator[] would insert each absent key, turning later passes into
            // hits.
            auto it = map.find(key);
            if (it != map.end()) sum += it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void RuntimeMap_Erase(benchmark::State& state) {
    const Keys& k = TheKeys();
    for (auto _ : state) {
        // Filling is untimed, but the map is destroyed after timing resumes, so freeing the
        // emptied map counts.
        state.PauseTiming();
        IntHashMap8 map;
        for (int32_t key : k.present) map.Insert(key, static_cast<uint64_t>(key));
        state.ResumeTiming();
        for (int32_t key : k.present) map.Remove(key);
        benchmark::DoNotOptimize(map.count);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void StdMap_Erase(benchmark::State& state) {
    const Keys& k = TheKeys();
    for (auto _ : state) {
        state.PauseTiming();
        std::unordered_map<int32_t, uint64_t> map;
        for (int32_t key : k.present) map[key] = static_cast<uint64_t>(key);
        state.ResumeTiming();
        for (int32_t key : k.present) map.erase(key);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

}  // namespace

BENCHMARK(RuntimeMap_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMap_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(RuntimeMap_Find<true>)->Name("RuntimeMap_Hit")->Unit(benchmark::kMillisecond);
BENCHMARK(StdMap_Find<true>)->Name("StdMap_Hit")->Unit(benchmark::kMillisecond);
BENCHMARK(RuntimeMap_Find<false>)->Name("RuntimeMap_Miss")->Unit(benchmark::kMillisecond);
BENCHMARK(StdMap_Find<false>)->Name("StdMap_Miss")->Unit(benchmark::kMillisecond);
BENCHMARK(RuntimeMap_Erase)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMap_Erase)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The runner serves small blocks from its pools from start-up on; so do the
    // node allocations of the standard map here.
    Memory_EnablePools();
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv; anything left ends the program before a
    // benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
