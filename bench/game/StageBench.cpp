// The stage manager's frame on a stage of many placed instances: whole
// frames (begin step, alarms, step, end step) while the view travels across
// the room, so that the work waves collect, mark, spawn and despawn, and the
// deactivation wave deactivates and activates around the view. The stage
// holds what a stage room of the game holds: the players on its floor, the
// stage manager, the object batcher (made at boot) and the enemy batcher,
// which run the crates', actors' and enemies' behaviour every frame.
// Compared with the same frame in a room that holds only those.
//
// The view travels away from the players, which stay at the start: the
// floor runs the stage's whole length so that the deactivation wave never
// takes the ground from under them, and the players are invincible (an
// assist option), so that no frame of the run is one of a room restart.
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
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The stage the instances lie on, and the view's height in the room: the
// view stays where the players stand, within the room.
constexpr double kStageWidth = 20000, kStageHeight = 2000;
constexpr double kViewY = 500;
// Frames played before the timed ones, at least.
constexpr int kOpeningFrames = 60;
// Frames timed: the same number in every run, so that every run times the
// same stretch of the stage (the view travels 10,000 pixels in them).
constexpr int kTimedFrames = 2500;
constexpr double kRandomSeed = 1;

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

// The frames of the stage, the view moved on before each. False once the
// stage asks for a change of room (a frame of a restart is not the stage's).
struct StagePlay {
    kwl::GlobalScope& global;
    double viewX = 0;
    double direction = 4;

    bool Frame() {
        viewX += direction;
        if (viewX > kStageWidth - 1000 || viewX < 0) direction = -direction;
        SetView(global, viewX, kViewY);
        DoAStep();
        return RoomChangeCode == kRoomChangeNone;
    }
};

// The frames before the timed ones; kept apart (not inlined) so that a
// profile of the benchmark can tell them from the timed frames.
[[gnu::noinline]] bool PlayOpening(StagePlay& play) {
    for (int n = 0; n < kOpeningFrames || kwl::IsTrue(play.global[g::room_JustStarted]); ++n) {
        if (!play.Frame()) return false;
    }
    return true;
}

// One timed frame, kept apart too, so that a profile can collect these alone
// (valgrind --tool=callgrind --toggle-collect='*TimedFrame*').
[[gnu::noinline]] bool TimedFrame(StagePlay& play) { return play.Frame(); }

void BM_StageFrame(benchmark::State& state) {
    const int instances = int(state.range(0));
    std::vector<uint8_t> package = game::BuildPackage();
    std::string saves;
    if (!BenchBoot_StartStage(state, package, &saves)) return;
    kwl::GlobalScope global;
    SetView(global, 0, kViewY);
    global[g::frameCount_Room] = 0;
    global[g::room_JustStarted] = 1;
    global[g::option_Assist_Invincibility_Player] = 1;
    {
        kwl::Frame frame("stagebench", CurrentRoom->activeHead, CurrentRoom->activeHead);
        // The game's random numbers start from one seed in every run, so
        // that each run lays out and plays the same frames.
        frame.Call(fn::random_set_seed, kRandomSeed);
        // The room's own set-up makes what it holds; what it lacks is made here.
        for (int32_t controller : {a::oStage, a::oInstanceBatcher_Objects, a::oInstanceBatcher_Enemies}) {
            if (!kwl::IsTrue(frame.Call(fn::instance_exists, Obj(controller)))) {
                frame.Call(fn::instance_create_depth, 0, 0, 0, Obj(controller));
            }
        }
        // The floor: the widest solid of the room, stretched to the stage's end.
        CInstance* floor = nullptr;
        for (SLinkedListNode* node = Object_FindByIndex(a::pSolid)->instancesRecursive.head; node != nullptr;
             node = node->next) {
            CInstance* solid = node->instance;
            solid->RefreshBoundingBox(false);
            if (floor == nullptr || solid->bboxRight - solid->bboxLeft > floor->bboxRight - floor->bboxLeft) {
                floor = solid;
            }
        }
        if (floor != nullptr) {
            for (auto each : frame.With(floor->id)) {
                frame.self[image_xscale] = frame.self[image_xscale] * kStageWidth / (floor->bboxRight - floor->bboxLeft);
            }
        }
        // The instances lie on a 20000 x 2000 stage, 16 x 16 each.
        uint32_t seed = 12345;
        for (int n = 0; n < instances; ++n) {
            seed = seed * 1103515245u + 12345u;
            const double x = double(seed % uint32_t(kStageWidth));
            seed = seed * 1103515245u + 12345u;
            const double y = double(seed % uint32_t(kStageHeight));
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
    // The view travels 4 pixels a frame to the right and back. The frames
    // timed are those of the stage in play: the room's opening (while
    // room_JustStarted holds, when every actor far from the view is sent
    // back to its origin) and the first deactivation waves come first.
    StagePlay play{global};
    bool playing = PlayOpening(play);
    for (auto _ : state) {
        if (!playing) break;
        playing = TimedFrame(play);
    }
    if (!playing) state.SkipWithError("the stage asked for a change of room");
    state.SetItemsProcessed(state.iterations());
    BenchBoot_CheckErrors(state);
    BenchBoot_End(saves);
}
BENCHMARK(BM_StageFrame)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond)->Iterations(kTimedFrames);

}  // namespace

BENCHMARK_MAIN();
