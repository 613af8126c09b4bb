// The stage's collision shapes and the parents of stage objects, run in the
// booted game on the stand-in package: what each shape is after its create
// through the parent chain of the game's asset table, the surface markers,
// and actors moved through collision_Actor against the shapes.
#include <string>
#include <vector>

#include "tests/game/StageFixture.h"
#include "tests/game/TableCopy.h"
#include "tools/pack/Pack.h"

namespace {

class Shapes : public Stage {
protected:
    // A shape instance covering w x h pixels at (x, y): the stand-in package
    // gives the shapes no sprite, so each gets the 16 x 16 box, scaled.
    Val Shape(double x, double y, double w, double h, int32_t object) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        Of(inst)[image_xscale] = w / 16;
        Of(inst)[image_yscale] = h / 16;
        return inst;
    }
    double Fly(const Val& actor, double speed);
};

struct ShapeRow {
    const char* name;
    int32_t object;
    double collisionType;
    bool solid;     // names the solids' parent as its collision parent
    int32_t family; // the collision family collision_Actor gathers it by
};

TEST_F(Shapes, EachShapeNamesItsSurfaceOverTheCollisionDefaultsOfItsParents) {
    const std::vector<ShapeRow> rows = {
        {"pSolid", a::pSolid, 0, true, 1241},
        {"pSolid_Slope", a::pSolid_Slope, 1, true, 1241},
        {"oSlippery_Slope", a::oSlippery_Slope, 2, true, 1241},
        {"pOneWay_T", a::pOneWay_T, 3, false, 1216},
        {"oOneWay_T_Slope", a::oOneWay_T_Slope, 4, false, 564},
        {"oOneWay_B", a::oOneWay_B, 7, false, 1240},
        {"oOneWay_L", a::oOneWay_L, 8, false, 1240},
        {"oOneWay_R", a::oOneWay_R, 9, false, 1240},
    };
    for (const ShapeRow& r : rows) {
        SCOPED_TRACE(r.name);
        Val inst = Create(40, 40, r.object);
        EXPECT_EQ(V(inst, collisionType), r.collisionType);
        EXPECT_EQ(V(inst, isInView), 0);
        EXPECT_EQ(V(inst, isDestructible), 0);
        EXPECT_EQ(V(inst, speed_H), 0);
        EXPECT_EQ(V(inst, speed_V), 0);
        EXPECT_EQ(V(inst, ignoreMount), 9999);
        EXPECT_EQ(V(inst, isSpawned), 0);
        EXPECT_EQ(V(inst, collideIfSpawned), 0);
        if (r.solid) {
            EXPECT_TRUE(Eq(Of(inst)[collisionParent], Obj(a::pCollision_Solid)));
        } else {
            EXPECT_EQ(V(inst, collisionParent), -4);
        }
        // Placed unseen; a shape, never a stage object with lists.
        EXPECT_EQ(V(inst, visible), 0);
        EXPECT_FALSE(frame->Has(inst, list_collisions));
        EXPECT_TRUE(IsTrue(frame->Call(fn::object_is_ancestor, Obj(r.object), Obj(a::pCollision))));
        EXPECT_TRUE(IsTrue(frame->Call(fn::object_is_ancestor, Obj(r.object), Obj(r.family))));
        frame->Call(fn::instance_destroy, inst);
    }
    // A platform built at run time starts without width and not set up.
    Val platform = Create(40, 40, a::pOneWay_T);
    EXPECT_EQ(V(platform, sWidth), 0);
    EXPECT_EQ(V(platform, isSetUp), 0);
}

TEST_F(Shapes, TheMixInParentsAndSurfaceMarkersSetTheirFlags) {
    Val none = Create(10, 10, a::pSurface_None);
    EXPECT_EQ(V(none, hide), 1);
    // Rain: despawning but not spawned out, on whole pixels (halves to even).
    Val rain = Create(10.5, 20.6, a::pSurface_Rain);
    EXPECT_EQ(V(rain, hide), 1);
    EXPECT_EQ(V(rain, globallyLoaded), 0);
    EXPECT_EQ(V(rain, isSpawned), 0);
    EXPECT_EQ(V(rain, despawns), 1);
    EXPECT_EQ(V(rain, x), 10);
    EXPECT_EQ(V(rain, y), 21);
    Val spikes = Create(10, 10, a::pSnowSpikes);
    EXPECT_EQ(V(spikes, hide), 0);
    Val bonus = Create(10, 10, a::pAttribute_Bonus);
    EXPECT_EQ(V(bonus, ignoreEnemies), 1);
    // A batcher gets the shared defaults and no lists.
    Val batcher = Create(10, 10, a::pInstanceBatcher);
    EXPECT_EQ(V(batcher, actorType), 4);
    EXPECT_EQ(V(batcher, state_MOUNT_ID), -4);
    EXPECT_FALSE(frame->Has(batcher, list_collisions));
    // Made after the room started, a pHide instance stays as its record says.
    Val hidden = Create(10, 10, a::pHide);
    EXPECT_EQ(V(hidden, visible), 1);
}

TEST_F(Shapes, AStageObjectStartsOutOfPlayWithListsAndAGloballyLoadedOneInPlayWithout) {
    Val plain = Create(10, 10, a::pObject);
    EXPECT_EQ(V(plain, globallyLoaded), 0);
    EXPECT_EQ(V(plain, isSpawned), 0);
    EXPECT_EQ(V(plain, despawns), 0);
    for (kwl::Var* list : {&list_collisions, &list_bridges, &list_collisionLister}) {
        EXPECT_TRUE(IsTrue(frame->Call(fn::ds_exists, Of(plain)[*list], 2)));
    }
    Val loaded = Create(10, 10, a::pObject_GloballyLoaded);
    EXPECT_EQ(V(loaded, globallyLoaded), 1);
    EXPECT_EQ(V(loaded, isSpawned), 1);
    EXPECT_EQ(V(loaded, despawns), 1);
    EXPECT_EQ(V(loaded, actorType), 4);
    EXPECT_FALSE(frame->Has(loaded, list_collisions));
}

// The sticky markers: spawned out from their create wherever they stand,
// and shown by the collision-debug option from the next end step on.
TEST_F(Shapes, TheStickyMarkersStartSpawnedOutAndShowWhileCollisionsAreDebugged) {
    global[g::option_Debug_Collision] = 0;
    global[g::layer_Collision] = -200;
    Val floor = Create(2000, 2000, a::oSticky_H);  // far outside the view
    Val wall = Create(40, 40, a::oSticky_V);      // inside it
    for (const Val& marker : {floor, wall}) {
        EXPECT_EQ(V(marker, isSpawned), 0);
        EXPECT_EQ(V(marker, globallyLoaded), 0);
        EXPECT_EQ(V(marker, despawns), 1);
        EXPECT_EQ(V(marker, canCollide), 1);
        EXPECT_EQ(V(marker, onGround), 1);
        EXPECT_EQ(V(marker, ignoreScreenWrap), 1);
        EXPECT_EQ(V(marker, visible), 0);
    }
    EXPECT_EQ(V(floor, isActive), 0);  // the spawn-out stopped it
    Of(wall)[depth] = 7;
    global[g::option_Debug_Collision] = 1;
    Step();
    EXPECT_EQ(V(floor, visible), 1);
    EXPECT_EQ(V(floor, depth), -250);
    EXPECT_EQ(V(wall, visible), 1);
    EXPECT_EQ(V(wall, depth), 7);
    global[g::option_Debug_Collision] = 0;
    Step();
    EXPECT_EQ(V(floor, visible), 0);
    EXPECT_EQ(V(wall, visible), 0);
}

// ---- actors against the shapes ----

// An actor moved through collision_Actor frame by frame, its fall sped up by
// 0.2 a frame between the calls as an actor's own update does, until it
// stands on something. Its highest top on the way.
double Shapes::Fly(const Val& actor, double speed) {
    Of(actor)[speed_V] = speed;
    Of(actor)[onGround] = 0;
    double top = V(actor, y);
    for (int i = 0; i < 200; ++i) {
        On(actor, collision_Actor);
        top = std::min(top, V(actor, y));
        if (IsTrue(Of(actor)[onGround])) break;
        Of(actor)[speed_V] += 0.2;
    }
    return top;
}

// One jump from a pSolid floor (top at y 200) under a 64 x 8 shape whose
// top is at y 150, rising at 6 a frame.
struct Jump {
    const char* what;
    int32_t over;  // the shape above
    double peak;   // the highest the actor's top reaches, at most
    bool bumps;    // its head stops at the shape's underside (y 158)
    double rest;   // its bottom where it comes to rest
};

TEST_F(Shapes, AnActorLandsOnAFloorAndAPlatformAndJumpsUpThroughTheOneWayOne) {
    const std::vector<Jump> jumps = {
        {"through a one-way platform onto it", a::pOneWay_T, 134, false, 150},
        {"into a solid, back onto the floor", a::pSolid, 159, true, 200},
    };
    for (const Jump& j : jumps) {
        SCOPED_TRACE(j.what);
        Val floor = Shape(0, 200, 640, 16, a::pSolid);
        Val over = Shape(280, 150, 64, 8, j.over);
        Val actor = Actor(304, 170, 2);
        On(actor, collision_Lists);  // the scratch lists an actor's parent gives it
        // Falls from rest onto the floor and stands on it.
        Fly(actor, 0);
        ASSERT_EQ(V(actor, onGround), 1);
        EXPECT_EQ(V(actor, speed_V), 0);
        EXPECT_NEAR(V(actor, y) + 16, 200, 0.5);
        // Jumps.
        double top = Fly(actor, -6);
        EXPECT_LE(top, j.peak);
        if (j.bumps) {
            EXPECT_GE(top, 157.5);
        }
        EXPECT_EQ(V(actor, onGround), 1);
        EXPECT_EQ(V(actor, speed_V), 0);
        EXPECT_NEAR(V(actor, y) + 16, j.rest, 0.5);
        for (const Val& inst : {floor, over, actor}) frame->Call(fn::instance_destroy, inst);
    }
}

// ---- the parents' life cycle, on a package whose shapes are stage objects ----

// The game's table with the collision shapes under pObject (so they own
// collision lists) and a pHide instance placed in the stage room.
class ShapeLife : public Stage {
protected:
    std::vector<uint8_t> Package() override {
        // The package is the same in every case: it is written once.
        static const std::vector<uint8_t> package = [this] {
            gametest::TableCopy copy;
            copy.Object(a::pCollision).parent = a::pObject;
            std::vector<a::InstanceRow> instances(copy.table.instances.begin(), copy.table.instances.end());
            instances.push_back({a::s1, 0, a::pHide, a::noCode});
            copy.table.instances = {instances.data(), instances.size()};
            pack::Builder builder;
            WritePackage(builder, copy.table, Options());
            return builder.Build();
        }();
        Runner_PackageCheck check = Runner_SetPackageCheck(nullptr);
        m_check = check;
        return package;
    }
    void TearDown() override {
        Stage::TearDown();
        Runner_SetPackageCheck(m_check);
    }
    Runner_PackageCheck m_check = nullptr;
};

TEST_F(ShapeLife, AShapesFirstAlarmDestroysItAndItsDestroyReleasesItsLists) {
    Val solid = Create(10, 10, a::pSolid);
    std::vector<Val> lists;
    for (kwl::Var* list : {&list_collisions, &list_bridges, &list_collisionLister}) {
        lists.push_back(Of(solid)[*list]);
        ASSERT_TRUE(IsTrue(frame->Call(fn::ds_exists, lists.back(), 2)));
    }
    // pCollision's own values stand over pObject's defaults.
    EXPECT_EQ(V(solid, isInView), 0);
    EXPECT_EQ(V(solid, collisionType), 0);
    Of(solid)[names::alarm][0] = 2;
    Step();
    EXPECT_TRUE(Active(solid));
    Step();
    EXPECT_FALSE(Active(solid));
    for (const Val& list : lists) EXPECT_FALSE(IsTrue(frame->Call(fn::ds_exists, list, 2)));
}

TEST_F(ShapeLife, RoomEndLeavesEveryListVariableOfAStageObjectEmpty) {
    Val platform = Create(10, 10, a::pOneWay_T);
    std::vector<Val> lists;
    for (kwl::Var* list : {&list_collisions, &list_bridges, &list_collisionLister}) lists.push_back(Of(platform)[*list]);
    for (auto each : frame->With(platform)) frame->Call(fn::event_perform, 7, 5);  // the room-end event
    for (kwl::Var* list : {&list_collisions, &list_bridges, &list_collisionLister}) {
        EXPECT_EQ(V(platform, *list), -1);
    }
    for (const Val& list : lists) EXPECT_FALSE(IsTrue(frame->Call(fn::ds_exists, list, 2)));
    // Destroyed after its room end: nothing is released twice.
    frame->Call(fn::instance_destroy, platform);
    EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Error_LastText();
}

TEST_F(ShapeLife, APlacedHiddenInstanceIsInvisibleOnceItsRoomStarts) {
    int placed = 0;
    for (auto each : frame->With(Obj(a::pHide))) {
        ++placed;
        EXPECT_FALSE(IsTrue(frame->self[visible]));
    }
    EXPECT_EQ(placed, 1);
}

TEST_F(ShapeLife, TheStageManagerNeverDespawnsAGloballyLoadedInstance) {
    Manager();
    PastOpening();
    // Both in play in the spawn region beyond the in-view box, then far
    // outside it: only the one loaded for the whole room stays in play.
    // An enemy whose set-up loads it for the whole room.
    Val loaded = Create(400, 100, 1184);
    On(loaded, object_GloballyLoad, true);
    Of(loaded)[sprite_index] = Spr(kBox);
    Of(loaded)[spawningEffect] = 0;
    Val plain = Actor(400, 100, 1184);
    Of(plain)[despawns] = 1;
    for (int pass = 0; pass < 3; ++pass) NextWave(2);
    ASSERT_EQ(V(plain, isSpawned), 1);
    for (const Val& inst : {loaded, plain}) {
        Of(inst)[despawnTimer_Max] = 5;
        Of(inst)[origin_X] = 2000;
        Of(inst)[x] = 1500;
    }
    for (int pass = 0; pass < 4; ++pass) NextWave(2);
    EXPECT_EQ(V(plain, isSpawned), 0);
    EXPECT_EQ(V(plain, x), 2000);
    EXPECT_EQ(V(loaded, isSpawned), 1);
    EXPECT_EQ(V(loaded, x), 1500);
    EXPECT_FALSE(InList(list_despawnObjects, loaded));
}

}  // namespace
