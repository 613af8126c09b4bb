// The hottest value operations of compiled code: adding two numbers through
// the value operators, and copying then releasing a string value (a count
// raised, then lowered under the string lock). Each iteration is one operation,
// so the reported time is the time per operation.
#include <benchmark/benchmark.h>

#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Value.h"

namespace {

// left + right with both numbers, as compiled code evaluates an expression:
// operands in variables, the result into a fresh temporary.
void BM_ValueAddNumbers(benchmark::State& state) {
    RValue left{};
    Value_InitReal(&left, 1.25);
    RValue right{};
    Value_InitReal(&right, 0.5);
    for (auto _ : state) {
        RValue result;
        Value_Add(&result, &left, &right);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ValueAddNumbers);

// A copy into a fresh slot (the record's count + 1) and its release (count - 1
// under the string lock): what passing a string argument costs.
void BM_StringCopyRelease(benchmark::State& state) {
    RValue text{};
    Value_InitString(&text, "a string held by a variable");
    for (auto _ : state) {
        RValue copy;
        Value_CopyInto(&copy, &text);
        benchmark::DoNotOptimize(copy);
        Value_Free(&copy);
    }
    Value_Free(&text);
}
BENCHMARK(BM_StringCopyRelease);

}  // namespace

BENCHMARK_MAIN();
