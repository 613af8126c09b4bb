// The game's actor collision step: 200 walking actors falling under gravity
// onto a stage of floors, walls, ledges, one-way platforms and slopes, each
// resolved by collision_Actor once per frame. One iteration is one frame of
// all 200; its CPU time is the main thread's.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "game/scripts/CollisionObjects.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tools/pack/Pack.h"
#include "tests/support/InProcessRunner.h"

namespace a = game::assets;
namespace o = game::collision;

KWL_BUILTIN(layer_create);

namespace {

constexpr int kActors = 200;
// Objects of the stand-in stage: one per collision class used, the actor.
constexpr int32_t kSolid = 1400;
// A platform of this object descends from the one-way family, while kSolid and kSlope both descend
// from the solid one.
constexpr int32_t kOneWay = 1401;
constexpr int32_t kSlope = 1402;
constexpr int32_t kActor = 1403;
// What the actors fall by each frame, and the fastest fall.
constexpr double kGravity = 0.25;
// From rest, 0.25 a frame reaches this speed on the twelfth frame of free fall; the thirteenth
// would give 3.25 and is cut back to 3.
constexpr double kMaxFall = 3;

// Owns the rows that its table points into, so it has to outlive the writing of the package, and a
// copy's table would still point at the first object's rows.
struct Stage {
    Stage() {
        // A row's position is its object index, so every index up to kActor gets a row, parentless
        // at first. The lines below then link only the families in use, for example kSolid to
        // kSolidFamily to pCollision_Solid to pCollision.
        for (int32_t i = 0; i <= kActor; ++i) rows.push_back({nullptr, i, a::noParent});
        rows[a::pCollision_Solid].parent = a::pCollision;
        rows[o::kSolidFamily].parent = a::pCollision_Solid;
        rows[a::kFamilyOneWayTop].parent = a::pCollision;
        rows[o::kOneWaySlope].parent = a::pCollision;
        rows[kSolid].parent = o::kSolidFamily;
        rows[kSlope].parent = o::kSolidFamily;
        rows[kOneWay].parent = a::kFamilyOneWayTop;
        rooms.push_back({"rmBench", 0, 1280, 720, false});
        // Taken once both vectors are filled: a later push_back could move the rows and leave
        // these pointers dangling.
        table.objects = {rows.data(), rows.size()};
        table.rooms = {rooms.data(), rooms.size()};
        table.spriteCount = 1;
    }
    std::vector<a::ObjectRow> rows;
    std::vector<a::RoomRow> rooms;
    a::Table table;
};

// The library may call this several times while it settles on an iteration count. The package,
// room and actors are made anew in each call, outside the timed loop.
void BM_CollisionActors(benchmark::State& bench) {
    Runner_InitSubsystems();
    Runner_SetPackageCheck(nullptr);
    Stage stage;
    pack::Builder builder;
    game::WritePackage(builder, stage.table);
    std::vector<uint8_t> package = builder.Build();
    Runner_Reset();
    if (!Runner_LoadPackage(package.data(), package.size())) {
        bench.SkipWithError("the stage package did not load");
        return;
    }
    Runner_StartGame();
    if (CurrentRoom == nullptr) Room_Start(0, true);
    kwl::Frame frame("collisionbench", nullptr, nullptr);
    frame.Call(layer_create, 0, "Enemies"_s);
    // The game's boot script is not called here, so these globals are given their values by hand
    // before the first collision call.
    frame.global[g::flag_Crates] = 0;
    frame.global[g::everythingIsIce] = 0;
    frame.global[g::everythingIsGust] = 0;
    frame.global[g::room_Wrap][2] = 0;
    frame.global[g::mode_Minigame] = 0;
    frame.global[g::mode_Randomizer] = 0;

    // The stage: a floor, walls at both ends, ledges of 4 and 6 pixels,
    // one-way platforms above and solid slopes.
    auto block = [&](int32_t object, int type, double x, double y, double w, double h) {
        Val inst = frame.Call(fn::instance_create_depth, x, y, 0, object);
        frame.Of(inst)[sprite_index] = 0;
        // Sizes become scales of a 16-pixel sprite: the 1280 x 80 floor gets 80 and 5.
        frame.Of(inst)[image_xscale] = w / 16;
        frame.Of(inst)[image_yscale] = h / 16;
        frame.Of(inst)[collisionType] = type;
        frame.Of(inst)[ignoreMount] = 9999;
        frame.Of(inst)[collisionParent] = noone;
        frame.Of(inst)[speed_H] = 0;
        frame.Of(inst)[speed_V] = 0;
    };
    block(kSolid, 0, 0, 640, 1280, 80);
    block(kSolid, 0, 0, 400, 16, 240);
    block(kSolid, 0, 1264, 400, 16, 240);
    // The pattern repeats every 100 pixels. Ledges and slopes end at the floor's top, 640: for i =
    // 3 the ledge is at x 380, y 634 and 6 high, and the slope starts at y 600 and is 40 high.
    for (int i = 0; i < 12; ++i) {
        block(kSolid, 0, 80 + i * 100, 640 - (i % 2 == 0 ? 4 : 6), 40, i % 2 == 0 ? 4 : 6);
        block(kOneWay, 3, 40 + i * 100, 560, 48, 8);
        block(kSlope, 1, 60 + i * 100, 600, 24, 40);
    }

    std::vector<CInstance*> actors;
    for (int i = 0; i < kActors; ++i) {
        // Starts lie between the two walls, x from 32 to 1226, and at y 420 to 492, above the
        // platforms at 560, so each actor begins in the air.
        Val inst = frame.Call(fn::instance_create_depth, 32 + (i * 6) % 1200, 420 + (i % 10) * 8, 0, kActor);
        CInstance* actor = Instance_FindById(ToInt(inst));
        kwl::Frame f("collisionbench_actor", actor, actor);
        f.self[sprite_index] = 0;
        f.self[actorType] = 2;
        f.self[speed_H] = i % 2 == 0 ? 1.5 : -1.5;
        f.self[speed_V] = 0;
        // kActor has no parent in the stage's table and so inherits nothing that could set these
        // variables; they get their starting values here.
        for (const kwl::Var* v : {&onGround, &onIce, &isGusting, &onMovingPlatform_TimeOut, &state, &baseState,
                                  &isDying, &cooldown_CeilingCollision, &ledgeChecks, &cooldown_LedgeChecks,
                                  &flag_DropDash, &canAttackJump, &isJumping, &pause_Action3, &drawSlopeOffset_Y,
                                  &accel_Attack, &isNotIdle}) {
            f.self[*v] = 0;
        }
        // These hold references, for which 0 could be read as object index 0, so the empty value
        // is noone.
        for (const kwl::Var* v : {&onMovingPlatform, &state_MOUNT_ID, &state_SWIM_ID, &baseObject}) f.self[*v] = noone;
        f.self[collisionCheck_H] = 1;
        f.self[collisionCheck_V] = 1;
        f.self[direction_V] = 1;
        f.self[last_Y] = actor->y;
        f.self[object_Width] = 16;
        f.self[isActive] = 1;
        f.self[squish_XScale] = 1;
        f.self[squish_YScale] = 1;
        // Runs once per actor, after its variables are set and before its first collision_Actor.
        f.Call(collision_Lists);
        actors.push_back(actor);
    }

    // Actors are not put back between iterations, so early frames time the fall and later ones
    // whatever the actors have come to by then.
    for (auto _ : bench) {
        for (CInstance* actor : actors) {
            kwl::Frame f("collisionbench_step", actor, actor);
            // Gravity is added for standing actors as well, so each call starts with a downward
            // pull to resolve.
            Val fall = f.self[speed_V] + kGravity;
            f.self[speed_V] = ToReal(fall) > kMaxFall ? kMaxFall : ToReal(fall);
            f.Call(collision_Actor);
        }
    }
    bench.counters["actors"] = kActors;
    // How many stand on something at the end: the frames resolved contacts.
    int standing = 0;
    for (CInstance* actor : actors) {
        kwl::Frame f("collisionbench_count", actor, actor);
        if (IsTrue(f.self[onGround])) ++standing;
    }
    bench.counters["standing"] = standing;
    // The room ends only after the count, which still reads the actors through their raw pointers.
    if (CurrentRoom != nullptr) Room_End(false);
    Runner_Reset();
}
BENCHMARK(BM_CollisionActors)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
