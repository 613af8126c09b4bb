// Whole frames on a stage of 2,000 enemies of the ten movement families and
// the bare enemy parent, spawned and in view, with the wave timers running as
// the stage manager runs them: without the enemy batcher (argument 0) and
// with it (argument 1). The difference is the batcher's time per frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "bench/game/BenchBoot.h"
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/TableCopy.h"
#include "tools/pack/Pack.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The enemies of the stage, in turn: the bare parent and the ten families.
const int32_t kFamilies[] = {a::pEnemy_1_Collision, a::pEnemy_3_AttackJump, a::pEnemy_3_Dropping,
                             a::pEnemy_3_Flying,    a::pEnemy_3_Jumping,    a::pEnemy_3_Mimic,
                             a::pEnemy_3_Shooting,  a::pEnemy_3_Stalking,   a::pEnemy_3_Static,
                             a::pEnemy_3_Swooping,  a::pEnemy_3_Walking};
constexpr int kEnemies = 2000;

// The game's package with a 16 x 16 box on the enemy parent and the families.
std::vector<uint8_t> Package() {
    gametest::TableCopy table;
    for (int32_t object = a::pEnemy_1_Collision; object <= a::pEnemy_3_Walking; ++object) {
        table.objectSprites.push_back({object, 1});
    }
    table.Bind();
    pack::Builder builder;
    game::WritePackage(builder, table.table, game::PackageOptions{});
    return builder.Build();
}

void BM_EnemyBatcherFrame(benchmark::State& state) {
    const bool withBatcher = state.range(0) != 0;
    std::vector<uint8_t> package = Package();
    // The boxes added to the families differ from the table's package.
    Runner_SetPackageCheck(nullptr);
    std::string saves;
    if (!BenchBoot_StartStage(state, package, &saves)) return;
    kwl::GlobalScope global;
    global[g::view_X] = 0;
    global[g::view_Y] = 0;
    global[g::view_X2] = 4000;
    global[g::view_Y2] = 2000;
    global[g::room_JustStarted] = 0;
    global[g::frameCount_Room] = 100;
    global[g::pause_All] = 0;
    global[g::pause_Enemies] = 0;
    global[g::gravity] = 0.27;
    Val batcher;
    {
        kwl::Frame frame("enemybench", CurrentRoom->activeHead, CurrentRoom->activeHead);
        if (withBatcher) batcher = frame.Call(fn::instance_create_depth, 0, 0, 0, Obj(a::oInstanceBatcher_Enemies));
        // The enemies stand on a 4000 x 2000 stage, all in view and spawned.
        uint32_t seed = 12345;
        for (int n = 0; n < kEnemies; ++n) {
            seed = seed * 1103515245u + 12345u;
            const double x = double(seed % 4000u);
            seed = seed * 1103515245u + 12345u;
            const double y = double(seed % 2000u);
            Val inst = frame.Call(fn::instance_create_depth, x, y, 0, Obj(kFamilies[n % 11]));
            for (auto each : frame.With(inst)) {
                frame.self[isSpawned] = 1;
                frame.self[isInView] = 1;
                frame.self[isTethered] = 0;
                frame.self[move_Pattern] = 1;
                // The bare families have no sprite table of their own.
                frame.self[spriteControlled] = 1;
            }
        }
    }
    int wave = 0;
    for (auto _ : state) {
        ++wave;
        global[g::timer_Wave_2] = wave % 2 + 1;
        global[g::timer_Wave_5] = wave % 5 + 1;
        global[g::frameCount_WithoutPauses] = wave;
        DoAStep();
    }
    state.SetItemsProcessed(state.iterations() * kEnemies);
    BenchBoot_End(saves);
}
BENCHMARK(BM_EnemyBatcherFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
