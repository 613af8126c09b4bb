// The stage manager's frame on a stage of many placed instances: whole
// frames (begin step, alarms, step, end step) while the view travels across
// the room, so that the work waves collect, mark, spawn and despawn, and the
// deactivation wave deactivates and activates around the view. Compared with
// the same frame in a room that holds only the manager.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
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

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

void SetView(kwl::GlobalScope& global, double x, double y) {
    global[g::view_X] = x;
    global[g::view_Y] = y;
    global[g::view_X1] = x + 160;
    global[g::view_Y1] = y + 90;
    global[g::view_X2] = x + 320;
    global[g::view_Y2] = y + 180;
}

// The objects the stage is made of, in turn: enemies that spawn, crates,
// actors of the object layer, collectibles, scenery marked in view.
const int32_t kFamilies[] = {a::pEnemy_1_Collision, a::pCrate, a::pActor, a::pCollectible,
                             a::pScenery_CloudPlatform};

void BM_StageFrame(benchmark::State& state) {
    const int instances = int(state.range(0));
    std::vector<uint8_t> package = game::BuildPackage();
    std::string saves;
    if (!BenchBoot_StartStage(state, package, &saves)) return;
    kwl::GlobalScope global;
    SetView(global, 0, 0);
    global[g::frameCount_Room] = 0;
    global[g::room_JustStarted] = 1;
    {
        kwl::Frame frame("stagebench", CurrentRoom->activeHead, CurrentRoom->activeHead);
        frame.Call(fn::instance_create_depth, 0, 0, 0, Obj(a::oStage));
        // The instances lie on a 20000 x 2000 stage, 16 x 16 each.
        uint32_t seed = 12345;
        for (int n = 0; n < instances; ++n) {
            seed = seed * 1103515245u + 12345u;
            const double x = double(seed % 20000u);
            seed = seed * 1103515245u + 12345u;
            const double y = double(seed % 2000u);
            Val inst = frame.Call(fn::instance_create_depth, x, y, n % 50, Obj(kFamilies[n % 5]));
            for (auto each : frame.With(inst)) {
                frame.Call(object_Variables);
                frame.self[sprite_index] = kwl::Frame::AssetRef(REF_SPRITE, 1);
                frame.Call(object_GloballyLoad, 0, 1, 1);  // not loaded, despawning
                frame.self[actorType] = 2;
                // What the enemy set-up gives an enemy: no linked instance,
                // no spawn-in delay, no destruction on despawn.
                frame.self[cork] = -1;
                frame.self[spawningEffect] = 0;
                frame.self[destroyOnDespawn] = 0;
            }
        }
    }
    // The view travels 4 pixels a frame to the right and back.
    double viewX = 0, direction = 4;
    for (auto _ : state) {
        viewX += direction;
        if (viewX > 19000 || viewX < 0) direction = -direction;
        SetView(global, viewX, 900);
        DoAStep();
    }
    state.SetItemsProcessed(state.iterations());
    BenchBoot_End(saves);
}
BENCHMARK(BM_StageFrame)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
