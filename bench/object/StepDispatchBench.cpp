// The step pass over a room of 10,000 instances of 10 objects, each object
// with a step event whose routine adds to one of the instance's variables.
// One iteration is one whole pass, so the reported time is the time per pass.
#include <benchmark/benchmark.h>

#include <vector>

#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/base/Thread.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Kwl.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/Startup.h"
#include "tests/support/TestRooms.h"
#include "tests/support/ConsoleSink.h"
#include "tests/support/InProcessRunner.h"

using namespace kwl;

KWL_VAR(ticks);

KWL_EVENT(kwl_Object_oBench_Step_0) {
    self[ticks] += 1;
}

namespace {

constexpr int32_t kObjects = 10;
constexpr int32_t kInstances = 10000;

void Quiet(void*, const char*) {}

// An "OBJT" chunk of kObjects unnamed objects, each with one step event
// running code index 0. Without a game header the chunk is read in the
// oldest layout: no physics block.
std::vector<uint8_t> ObjectChunk(uint32_t* bodyOffset) {
    std::vector<uint32_t> words;
    auto at = [&]() { return static_cast<uint32_t>(words.size() * 4); };
    words.push_back(kObjects);
    const size_t slots = words.size();
    words.resize(words.size() + kObjects);
    for (int32_t i = 0; i < kObjects; ++i) {
        words[slots + size_t(i)] = at();
        const uint32_t entry[] = {0, 0xFFFFFFFFu, 1, 0, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
        words.insert(words.end(), entry, entry + 9);
        // No game header: the oldest layout, without the physics block.
        words.push_back(EVENT_STEP + 1);  // event types 0..3
        const size_t lists = words.size();
        words.resize(words.size() + EVENT_STEP + 1);
        for (int32_t t = 0; t <= EVENT_STEP; ++t) {
            words[lists + size_t(t)] = at();
            if (t != EVENT_STEP) {
                words.push_back(0);
                continue;
            }
            words.push_back(1);
            words.push_back(at() + 4);
            words.push_back(kStepNormal);  // subtype
            words.push_back(1);            // one action
            words.push_back(at() + 4);
            for (int w = 0; w < 8; ++w) words.push_back(0);
            words.push_back(0);  // code index
        }
    }
    *bodyOffset = 0;
    std::vector<uint8_t> bytes(words.size() * 4);
    memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

void BM_StepPass(benchmark::State& state) {
    Memory_EnablePools();
    Thread_MarkMainThread();
    Console_SetSink(Quiet, nullptr);
    Runner_InitSubsystems();
    // The start-up steps the dispatch needs: the code entry, the names, the
    // collector's globals and the object table.
    Variable_InitTables(0, 0);
    GC_CreateGlobals(0);
    Code_SetMode(CODE_MODE_COMPILED);
    Code_AddCompiled("kwl_Object_oBench_Step_0");
    Kwl_InitRuntime();
    if (!Kwl_ResolveNames()) {
        state.SkipWithError("a name did not resolve");
        return;
    }
    uint32_t bodyOffset = 0;
    std::vector<uint8_t> chunk = ObjectChunk(&bodyOffset);
    DataPackage_Chunk c{chunk.data(), chunk.size(), chunk.data(), bodyOffset, static_cast<uint32_t>(chunk.size()), "OBJT"};
    if (!Object_ReadChunk(c)) {
        state.SkipWithError("the objects did not load");
        return;
    }
    Runner_StartGame();
    testrooms::Define(0);
    testrooms::SetCurrent(0);
    for (int32_t i = 0; i < kInstances; ++i) {
        CInstance* inst = CurrentRoom->CreateInstanceAtDepth(0, 0, 0, i % kObjects);
        RValue zero;
        Value_InitReal(&zero, 0);
        inst->SetVariable(ticks.id, static_cast<int32_t>(0x80000000u), &zero);
    }
    for (auto _ : state) Events_Step(kStepNormal);
    state.SetItemsProcessed(state.iterations() * kInstances);
    Runner_Reset();
    Console_SetSink(nullptr, nullptr);
}
BENCHMARK(BM_StepPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
