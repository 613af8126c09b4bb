// Hot paths of the data structures: appending to a list, looking up text keys
// in a map of the default 256 buckets, and reading grid cells through the
// entry point compiled code uses.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"

namespace {

// One iteration builds a list from empty and destroys it, so growth and release are part of the
// time. The item count turns that into a rate per append.
void BM_ListAdd(benchmark::State& state) {
    for (auto _ : state) {
        CDS_List list;
        RValue v{};
        for (int64_t i = 0; i < state.range(0); ++i) {
            Value_InitReal(&v, static_cast<double>(i));
            list.Add(&v);
        }
        benchmark::DoNotOptimize(list.items);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListAdd)->Arg(1000)->Arg(100000);

// Looks up keys that are all present, in the order they were added. Over 256 buckets, 100 keys
// leave more than half of them empty, while 10000 average about 39 to a bucket.
void BM_MapFindText(benchmark::State& state) {
    CDS_Map map;
    std::vector<RValue> keys(static_cast<size_t>(state.range(0)));
    for (int64_t i = 0; i < state.range(0); ++i) {
        char name[32];
        snprintf(name, sizeof name, "key_%lld", static_cast<long long>(i));
        keys[static_cast<size_t>(i)].flags = 0;
        Value_InitString(&keys[static_cast<size_t>(i)], name);
        RValue v{};
        Value_InitReal(&v, static_cast<double>(i));
        map.Add(&keys[static_cast<size_t>(i)], &v);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.Find(&keys[i]));
        if (++i == keys.size()) i = 0;
    }
    for (RValue& k : keys) Value_Free(&k);
}
BENCHMARK(BM_MapFindText)->Arg(100)->Arg(10000);

void BM_GridGet(benchmark::State& state) {
    RValue ref{};
    DsGrid_Create(&ref, 64, 64);
    int32_t id = Value_RefIndex(&ref);
    RValue cell{};
    Value_InitUndefined(&cell);
    int32_t x = 0;
    for (auto _ : state) {
        // The low six bits of x pick the column and the next six the row, so reads run along a row
        // and stay inside 64 x 64: x = 200 reads column 8 of row 3.
        DsGrid_Get(&cell, id, x & 63, (x >> 6) & 63);
        ++x;
    }
    benchmark::DoNotOptimize(cell);
    // The grid is held by id, not by a local object as the list and map are, so no destructor here
    // releases it.
    DataStructures_FreeAll();
}
BENCHMARK(BM_GridGet);

}  // namespace

BENCHMARK_MAIN();
