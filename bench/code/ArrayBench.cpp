// Array element reads and writes through the routines compiled code uses:
// a[i] is Value_ArrayElementForRead, a[i] = v is Value_SetArrayElement. Each
// iteration is one element operation, so the reported time is the time per
// element operation.
#include <benchmark/benchmark.h>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"

namespace {

// Elements in the benchmark array: small enough to stay in the first-level
// cache, so the figures show the routines rather than memory traffic.
constexpr int32_t kElements = 1024;

// An array value of length reals, made one appended element at a time under
// the current array owner.
RValue MakeArray(int32_t length = kElements) {
    RValue a{};
    Value_InitUndefined(&a);
    for (int32_t i = 0; i < length; ++i) {
        RValue element;
        Value_InitReal(&element, i);
        Value_SetArrayElement(&a, &element, nullptr, i);
    }
    return a;
}

void FreeArray(RValue* a) {
    bool copyOnWrite = g_ArrayCopyOnWrite;
    g_ArrayCopyOnWrite = false;
    GCArrayThing* holder = a->arr->holder;
    Value_Free(a);
    delete holder;
    g_ArrayCopyOnWrite = copyOnWrite;
}

// The timed loop of the write benchmarks: v assigned into each element of a in
// turn, as compiled code writes a[i] = v.
void WriteEachElement(benchmark::State& state, RValue* a, const RValue* v) {
    int32_t i = 0;
    for (auto _ : state) {
        Value_SetArrayElement(a, const_cast<RValue*>(v), nullptr, i);
        i = (i + 1) & (kElements - 1);
    }
}

void BM_ElementRead(benchmark::State& state) {
    RValue a = MakeArray();
    double sum = 0;
    int32_t i = 0;
    for (auto _ : state) {
        RValue* element = Value_ArrayElementForRead(&a, i);
        sum += element->real;
        i = (i + 1) & (kElements - 1);
    }
    benchmark::DoNotOptimize(sum);
    FreeArray(&a);
}
BENCHMARK(BM_ElementRead);

// Writes of a real; range(0) = 1 runs with copy-on-write on (same owner, so no
// copy: the owner and count checks are the added cost).
void BM_ElementWriteReal(benchmark::State& state) {
    ZBObjectBase owner(0, VALUE_UNSET);
    g_ArrayCopyOnWrite = state.range(0) != 0;
    g_ArrayOwner = &owner;
    RValue a = MakeArray();
    RValue v{};
    Value_InitReal(&v, 1.5);
    WriteEachElement(state, &a, &v);
    FreeArray(&a);
    g_ArrayCopyOnWrite = false;
    g_ArrayOwner = nullptr;
}
BENCHMARK(BM_ElementWriteReal)->Arg(0)->Arg(1);

// Writes of a string: the old element's record is released (under the string
// lock) and the new one counted.
void BM_ElementWriteString(benchmark::State& state) {
    RValue a = MakeArray();
    RValue v{};
    Value_InitString(&v, "text");
    WriteEachElement(state, &a, &v);
    FreeArray(&a);
    Value_Free(&v);
}
BENCHMARK(BM_ElementWriteString);

// Appending one element at a time: the block grows to exactly the new length,
// so each append copies the whole array; range(0) is the final length.
void BM_AppendGrowth(benchmark::State& state) {
    const int32_t length = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        RValue a = MakeArray(length);
        FreeArray(&a);
    }
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_AppendGrowth)->Arg(16)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
