// place_meeting against 10,000 instances spread over a large room: through
// the spatial tree (the built-in and its query core) and by a scan of every
// instance of the target. One iteration is one query at the next of a fixed
// set of random positions.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/base/Thread.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Kwl.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/Startup.h"
#include "runner/sprite/SpriteMask.h"
#include "tests/support/PlaceScan.h"
#include "tests/support/TestRooms.h"
#include "tests/support/ConsoleSink.h"
#include "tests/support/SpriteMaskTable.h"
#include "tests/support/InProcessRunner.h"

namespace {

constexpr int32_t kInstances = 10000;
constexpr float kRoomSize = 20000;  // about one 16 x 16 instance per 200 x 200 pixels
// Queries cycle through this many positions, drawn before timing so that the random generator
// stays out of the measured loop.
constexpr int32_t kPositions = 4096;

void Quiet(void*, const char*) {}

// An "OBJT" chunk of two unnamed objects without events (the oldest layout).
std::vector<uint8_t> ObjectChunk() {
    // The chunk is built as 32-bit words, while the offsets stored in it are in bytes from its
    // start; at() gives the byte offset of the next word to be appended.
    std::vector<uint32_t> words;
    auto at = [&]() { return static_cast<uint32_t>(words.size() * 4); };
    constexpr int32_t kObjects = 2;
    words.push_back(kObjects);
    const size_t slots = words.size();
    words.resize(words.size() + kObjects);
    for (int32_t i = 0; i < kObjects; ++i) {
        // The slot is reached by index, not by a kept pointer, because appending may move the
        // vector's storage. Object 0 starts after the count and two slots, at byte 12; its 12
        // words put object 1 at byte 60.
        words[slots + size_t(i)] = at();
        const uint32_t entry[] = {0, 0xFFFFFFFFu, 1, 0, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
        words.insert(words.end(), entry, entry + 9);
        words.push_back(1);  // one event type, with an empty list
        // at() is the offset of this very word, so adding 4 points to the word after it, the
        // list's count of zero. For object 0 the word lies at byte 52 and holds 56.
        words.push_back(at() + 4);
        words.push_back(0);
    }
    std::vector<uint8_t> bytes(words.size() * 4);
    memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// What the three benchmarks share: the instance that asks, which the room creates, and the query
// positions, where xs[i] and ys[i] form one point.
struct Field {
    CInstance* asker = nullptr;
    std::vector<float> xs, ys;
    bool ok = false;
};

// Builds the field on the first call and hands the same one to later calls, so all the benchmarks
// query identical instances at identical positions. The flag is set last; callers must check it,
// since a chunk that fails to load returns early with no asker and no positions.
Field& SetUpField() {
    static Field field;
    // Static because the chunk descriptor below holds pointers into these bytes, which would
    // dangle if a local vector were freed on return.
    static std::vector<uint8_t> chunk;
    if (field.ok) return field;
    Memory_EnablePools();
    Thread_MarkMainThread();
    Console_SetSink(Quiet, nullptr);
    Runner_InitSubsystems();
    Variable_InitTables(0, 0);
    GC_CreateGlobals(0);
    Kwl_InitRuntime();
    chunk = ObjectChunk();
    DataPackage_Chunk c{chunk.data(), chunk.size(), chunk.data(), 0, static_cast<uint32_t>(chunk.size()), "OBJT"};
    // The objects must be in the table before the room creates instances of indices 0 and 1.
    if (!Object_ReadChunk(c)) return field;
    Runner_StartGame();
    testrooms::Define(0);
    testrooms::SetCurrent(0);
    SpriteMaskInfo s;
    s.frameCount = 1;
    s.width = s.height = 16;
    s.originX = s.originY = 8;
    s.maskCount = 1;
    // The mask's edges are inclusive: 0 to 15 covers the 16 pixels of the sprite.
    s.maskRight = s.maskBottom = 15;
    spritemasktest::Define(0, s);
    // The fixed seed gives the same layout and query positions on each run of the same build, so
    // timings can be compared.
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> pos(0, kRoomSize);
    for (int32_t i = 0; i < kInstances; ++i) {
        // The targets are all of object 1 and the asker below is of object 0, which keeps the
        // asker out of the instances created as targets.
        CInstance* inst = CurrentRoom->CreateInstanceAtDepth(pos(rng), pos(rng), 0, 1);
        inst->SetSpriteIndex(0);
    }
    field.asker = CurrentRoom->CreateInstanceAtDepth(0, 0, 0, 0);
    field.asker->SetSpriteIndex(0);
    for (int32_t i = 0; i < kPositions; ++i) {
        field.xs.push_back(pos(rng));
        field.ys.push_back(pos(rng));
    }
    // The first query against the object puts its instances in the tree.
    Instance_PlaceQuery(field.asker, 0, 0, 1, nullptr);
    field.ok = true;
    return field;
}

// Times the call as a script's call reaches it: arguments packed into values, then the registered
// routine. Set against the tree benchmark, which makes the query directly, it shows what that
// layer costs.
void BM_PlaceMeetingBuiltin(benchmark::State& state) {
    Field& f = SetUpField();
    if (!f.ok) return state.SkipWithError("the objects did not load");
    int32_t id = -1;
    // Without a loaded game the registry is empty: register the group's rows.
    if (!Function_FindIdByName("place_meeting", &id)) Collision_RegisterBuiltins();
    if (!Function_FindIdByName("place_meeting", &id)) return state.SkipWithError("place_meeting is not registered");
    // The lookup by name is done once, before the loop, so only the routine's own call is timed.
    BuiltinRoutine routine = Builtin_Row(id)->routine;
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        RValue args[3];
        Value_InitReal(&args[0], f.xs[i]);
        Value_InitReal(&args[1], f.ys[i]);
        // The target is passed as a number, object index 1.
        Value_InitReal(&args[2], 1);
        RValue result;
        routine(&result, f.asker, nullptr, 3, args);
        hits += result.real != 0;
        i = (i + 1) % kPositions;
    }
    // A total over all iterations, not a rate, so it grows with the iteration count.
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_PlaceMeetingBuiltin)->Unit(benchmark::kNanosecond);

// Walks the positions in the same order as the other two benchmarks, from index 0 and back to it
// after 4095, so their times differ by method and not by input.
void BM_PlaceQueryTree(benchmark::State& state) {
    Field& f = SetUpField();
    if (!f.ok) return state.SkipWithError("the objects did not load");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Instance_PlaceQuery(f.asker, f.xs[i], f.ys[i], 1, nullptr));
        i = (i + 1) % kPositions;
    }
}
BENCHMARK(BM_PlaceQueryTree)->Unit(benchmark::kNanosecond);

// The baseline for the tree: the same asker, target and positions, answered by the test support's
// scan, whose cost grows with the number of instances.
void BM_PlaceQueryScan(benchmark::State& state) {
    Field& f = SetUpField();
    if (!f.ok) return state.SkipWithError("the objects did not load");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(placescan::PlaceScan(f.asker, f.xs[i], f.ys[i], 1, nullptr));
        i = (i + 1) % kPositions;
    }
}
BENCHMARK(BM_PlaceQueryScan)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
