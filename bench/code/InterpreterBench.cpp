// The bytecode interpreter's dispatch loop: a counting loop of 10 million
// iterations, i = i + 1 while i < n, in two forms.
//
//   stack:  the counter stays on the operand stack as a 4-byte integer (dup,
//           push.i, add.i.i, set, bt: 6 instructions per iteration), the cost
//           of dispatch and typed arithmetic alone;
//   locals: the counter is a local variable (push.v, add, pop.v, push.v, set,
//           bt: 7 instructions per iteration), as compiled scripts keep their
//           locals.
//
//   compiled: the locals loop as compiled game code writes it, through the
//           game-code layer (a value local, the runtime's add and
//           comparison), for the interpreter against the compiled form.
//
// Counters: "per_iteration" and "per_instruction" (per the form's
// instruction count): seconds, from the wall time of the whole run.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Kwl.h"
#include "runner/code/VM_Exec.h"

namespace {
constexpr int32_t kIterations = 10000000;
}  // namespace

using kwl::Val;

// The locals loop compiled: i = 0; do i = i + 1 while (i < n); return i.
KWL_ROUTINE(kwl_Script_bench_Count, 1) {
    Val i = 0;
    do {
        i = i + 1;
    } while (Lt(i, arg(0)));
    Return(i);
}

namespace {

struct Asm {
    std::vector<uint8_t> bytes;
    int32_t Here() const { return static_cast<int32_t>(bytes.size()); }
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    void Jump(uint32_t byte, int32_t target) { Word(byte << 24 | (static_cast<uint32_t>((target - Here()) / 4) & 0x7FFFFF)); }
};

CCode* Entry(const Asm& a, int32_t locals) {
    Code_SetMode(CODE_MODE_BYTECODE);
    CCode* entry = Code_GetByIndex(Code_Add(Code_Count(), 1));
    entry->name = "bench_loop";
    auto* buffer = new VMBuffer();
    buffer->size = a.Here();
    buffer->code = static_cast<uint8_t*>(MEM_ALLOC(a.bytes.size()));
    memcpy(buffer->code, a.bytes.data(), a.bytes.size());
    buffer->ownsCode = true;
    buffer->localsCount = locals;
    entry->bytecode = buffer;
    return entry;
}

// i = 0; do i = i + 1 while (i < n); with i on the stack.
CCode* StackLoop() {
    Asm a;
    a.Word(0x84020000u);  // push.i 0
    int32_t top = a.Here();
    a.Word(0x84020001u);  // push.i 1
    a.Word(0x0C220000u);  // add.i.i
    a.Word(0x86020000u);  // dup.i
    a.Word(0xC0020000u);  // push.i n
    a.Word(static_cast<uint32_t>(kIterations));
    a.Word(0x15220100u);  // set.i.i <
    a.Jump(0xB7, top);    // bt
    a.Word(0x07520000u);  // conv.i.v
    a.Word(0x9C050000u);  // ret.v
    return Entry(a, 0);
}

// The same loop with i a local variable.
CCode* LocalsLoop() {
    constexpr uint32_t kLocal = 0xA0000000u | 100001u;
    Asm a;
    a.Word(0x84020000u);  // push.i 0
    a.Word(0x07520000u);  // conv.i.v
    a.Word(0x4555FFF9u);  // pop.v.v local i
    a.Word(kLocal);
    int32_t top = a.Here();
    a.Word(0xC005FFF9u);  // push.v local i
    a.Word(kLocal);
    a.Word(0x84020001u);  // push.i 1
    a.Word(0x0C520000u);  // add.i.v (a value result)
    a.Word(0x4555FFF9u);  // pop.v.v local i
    a.Word(kLocal);
    a.Word(0xC005FFF9u);  // push.v local i
    a.Word(kLocal);
    a.Word(0xC0020000u);  // push.i n
    a.Word(static_cast<uint32_t>(kIterations));
    a.Word(0x15520100u);  // set.i.v <
    a.Jump(0xB7, top);    // bt
    a.Word(0xC005FFF9u);  // push.v local i
    a.Word(kLocal);
    a.Word(0x9C050000u);  // ret.v
    return Entry(a, 1);
}

void Run(benchmark::State& state, CCode* entry, int instructionsPerIteration) {
    ZBObjectBase* self = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    double last = 0;
    for (auto _ : state) {
        RValue result;
        Value_InitUndefined(&result);
        VM_ExecCode(entry, self, self, &result, nullptr, 0, nullptr);
        last = Value_AsReal(&result);
        benchmark::DoNotOptimize(last);
    }
    if (last != kIterations) state.SkipWithError("the loop did not count to its end");
    double iterations = static_cast<double>(state.iterations()) * kIterations;
    state.counters["per_iteration"] =
        benchmark::Counter(iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_instruction"] = benchmark::Counter(iterations * instructionsPerIteration,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_InterpreterLoopStack(benchmark::State& state) {
    static CCode* entry = StackLoop();
    Run(state, entry, 6);
}
BENCHMARK(BM_InterpreterLoopStack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InterpreterLoopLocals(benchmark::State& state) {
    static CCode* entry = LocalsLoop();
    Run(state, entry, 7);
}
BENCHMARK(BM_InterpreterLoopLocals)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompiledLoopLocals(benchmark::State& state) {
    ZBObjectBase* self = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    double last = 0;
    for (auto _ : state) {
        RValue n, result;
        Value_InitReal(&n, kIterations);
        Value_InitUndefined(&result);
        RValue* args[1] = {&n};
        kwl_Script_bench_Count(self, self, &result, 1, args);
        last = Value_AsReal(&result);
        benchmark::DoNotOptimize(last);
    }
    if (last != kIterations) state.SkipWithError("the loop did not count to its end");
    state.counters["per_iteration"] = benchmark::Counter(static_cast<double>(state.iterations()) * kIterations,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompiledLoopLocals)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
