// The hot paths of game code through the game-code layer: reading a variable
// of the running instance by id, calling a script with two arguments (beside
// the same work as a plain C++ call, to show the layer's overhead), and a
// `with` over 10,000 instances of a stand-in room.
#include <benchmark/benchmark.h>

#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Script.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Kwl.h"
#include "tests/code/ScriptTable.h"

using namespace kwl;

KWL_VAR(speed_H);
KWL_VAR(hits);
KWL_SCRIPT(bench_Add);

// function bench_Add(a, b) { return a + b; }
KWL_ROUTINE(kwl_Script_bench_Add, 2) {
    Return(arg(0) + arg(1));
}

namespace {

// The same work as bench_Add without the layer: two numbers in, their sum out.
__attribute__((noinline)) void PlainAdd(RValue* result, const RValue* a, const RValue* b) { Value_Add(result, a, b); }

// A room of instances for with(all): managed objects of object kind 1.
std::vector<ZBObjectBase*> g_room;
bool IsLive(ZBObjectBase*) { return true; }
void ForEachInRoom(bool (*fn)(ZBObjectBase*, void*), void* user) {
    for (ZBObjectBase* inst : g_room) {
        if (!fn(inst, user)) return;
    }
}
bool HasRoom() { return true; }

ZBObjectBase* NewInstance() {
    ZBObjectBase* inst = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_INSTANCE, false);
    RValue v;
    Value_InitReal(&v, 1.0);
    inst->SetVariable(speed_H.id, static_cast<int32_t>(kIndexWholeValue), &v);
    inst->SetVariable(hits.id, static_cast<int32_t>(kIndexWholeValue), &v);
    return inst;
}

// Start-up as the runner does it: the allocator's pools on, the script bound
// to its routine, names resolved.
void StartUp() {
    static bool done = false;
    if (done) return;
    done = true;
    Memory_EnablePools();
    int32_t code = Code_AddCompiled("kwl_Script_bench_Add");
    scripttable::Add("bench_Add", Code_GetByIndex(code), code);
    if (!Kwl_ResolveNames()) abort();
    g_ErrorsThrow = true;
}

// self[speed_H] read into a value of the routine: the lookup by id on the
// instance and the copy out.
void BM_KwlReadSelfVariable(benchmark::State& state) {
    StartUp();
    ZBObjectBase* inst = NewInstance();
    Frame frame("kwl_Object_oBench_Step_0", inst, inst);
    for (auto _ : state) {
        Val v = frame.self[speed_H];
        benchmark::DoNotOptimize(v.v);
    }
    GC_FreeObject(inst, false);
}
BENCHMARK(BM_KwlReadSelfVariable);

// bench_Add(1.25, 0.5) through the layer: arguments, the call through the
// code table, the callee's frame (record, array owner, argument frame) and
// the result.
void BM_KwlScriptCallTwoArguments(benchmark::State& state) {
    StartUp();
    ZBObjectBase* inst = NewInstance();
    Frame frame("kwl_Object_oBench_Step_0", inst, inst);
    Val a = 1.25;
    Val b = 0.5;
    for (auto _ : state) {
        Val sum = frame.Call(bench_Add, a, b);
        benchmark::DoNotOptimize(sum.v);
    }
    GC_FreeObject(inst, false);
}
BENCHMARK(BM_KwlScriptCallTwoArguments);

// The same addition as a plain C++ call.
void BM_PlainCallTwoArguments(benchmark::State& state) {
    RValue a, b;
    Value_InitReal(&a, 1.25);
    Value_InitReal(&b, 0.5);
    for (auto _ : state) {
        RValue sum;
        PlainAdd(&sum, &a, &b);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainCallTwoArguments);

// A room of count instances that with (all) walks, and one more instance to
// run the routine; EmptyRoom frees them all and forgets the room.
ZBObjectBase* FillRoom(int count) {
    StartUp();
    g_Instances = InstanceDirectory{};
    g_Instances.isLive = IsLive;
    g_Instances.forEachInRoom = ForEachInRoom;
    g_Instances.hasRoom = HasRoom;
    for (int i = 0; i < count; ++i) g_room.push_back(NewInstance());
    return NewInstance();
}

void EmptyRoom(ZBObjectBase* runner) {
    for (ZBObjectBase* inst : g_room) GC_FreeObject(inst, false);
    g_room.clear();
    GC_FreeObject(runner, false);
    g_Instances = InstanceDirectory{};
}

// with (all) { hits += 1 } over 10,000 instances: the list gathered once,
// then one pass per instance.
void BM_KwlWithOverInstances(benchmark::State& state) {
    ZBObjectBase* runner = FillRoom(static_cast<int>(state.range(0)));
    Frame frame("kwl_Object_oBench_Step_0", runner, runner);
    for (auto _ : state) {
        for (auto inst : frame.With(all)) frame.self[hits] += 1;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    EmptyRoom(runner);
}
BENCHMARK(BM_KwlWithOverInstances)->Arg(10000);

// The pass alone (no body), to tell the iteration from the body's work.
void BM_KwlWithPassesOnly(benchmark::State& state) {
    ZBObjectBase* runner = FillRoom(static_cast<int>(state.range(0)));
    Frame frame("kwl_Object_oBench_Step_0", runner, runner);
    for (auto _ : state) {
        int passes = 0;
        for (auto inst : frame.With(all)) ++passes;
        benchmark::DoNotOptimize(passes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    EmptyRoom(runner);
}
BENCHMARK(BM_KwlWithPassesOnly)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
