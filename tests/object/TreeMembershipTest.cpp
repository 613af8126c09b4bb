// Which instances the spatial trees hold: an instance made at run time whose
// object only inherits the tree mark is boxed and in its tree at once, a
// copy and a carried instance are in the tree exactly while they live there,
// and none stays in a tree once it is destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "runner/code/Kwl.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferValue.h"
#include "runner/object/Instance_Copy.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/SpatialTree.h"
#include "runner/room/Room_State.h"
#include "runner/run/RoomLife.h"
#include "tests/object/CollisionFixture.h"
#include "tests/support/SpriteMaskTable.h"

using colltest::BoxSprite;
using objtest::Ev;
using objtest::Log;
using objtest::Obj;

namespace {

// oHunter (0) has a collision event with oPrey (1), which has none of its
// own; oPreyKin (2) is a child of oPrey and oPreyGrandchild (3) a child of
// oPreyKin, neither with a collision flag of its own. oTraveller (4) is a
// child of oPreyGrandchild whose instances are persistent. oPlain (5) takes
// part in no collision event.
constexpr int32_t kA = 0;
constexpr int32_t kB = 1;
constexpr int32_t kG = 3;
constexpr int32_t kK = 4;
constexpr int32_t kPlain = 5;
constexpr int32_t kSprite = 0;

std::string Who(ZBObjectBase* o) { return std::to_string(static_cast<CInstance*>(o)->id); }

bool Collect(CInstance* inst, void* context) {
    static_cast<std::vector<CInstance*>*>(context)->push_back(inst);
    return true;
}

// Every entry of the three trees.
std::vector<CInstance*> TreeEntries() {
    std::vector<CInstance*> out;
    const float big = std::numeric_limits<float>::max();
    for (int32_t i = 0; i < 3; ++i) {
        int32_t counter = 0;
        Collision_GetTree(i)->Search({-big, -big, big, big}, &counter, Collect, &out);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool InTree(CInstance* inst) {
    const std::vector<CInstance*> all = TreeEntries();
    return std::find(all.begin(), all.end(), inst) != all.end();
}

}  // namespace

KWL_EVENT(kwl_Object_oHunter_Collision_oPrey) {
    Log().push_back("A:" + Who(selfObject()) + "x" + Who(otherObject()));
}

namespace {

class TreeMembership : public colltest::CollisionGame {
protected:
    void SetUp() override {
        CollisionGame::SetUp();
        ASSERT_TRUE(LoadGame()) << console.text;
    }

    bool LoadGame() {
        spritemasktest::Define(kSprite, BoxSprite(10, 10));
        const std::vector<Obj> objects = {
            Obj{"oHunter", -1, {Ev{4, kB, "kwl_Object_oHunter_Collision_oPrey"}}, false, true, false, kSprite},
            Obj{"oPrey", -1, {}, false, true, false, kSprite},
            Obj{"oPreyKin", kB, {}, false, true, false, kSprite},
            Obj{"oPreyGrandchild", 2, {}, false, true, false, kSprite},
            Obj{"oTraveller", kG, {}, true, true, false, kSprite},
            Obj{"oPlain", -1, {}, false, true, false, kSprite},
        };
        if (!Load(objects, 2)) return false;
        Collision_ResetTrees();
        g_AllObjectsSpatial = false;
        return true;
    }

    // Destroys the instance as instance_destroy does and lets the room purge it.
    void Destroy(CInstance* inst) {
        Instance_Destroy(inst, inst, -1, true, false);
        CurrentRoom->RemoveMarkedInstances();
    }
};

// While the trees hold every collidable instance (a query for all instances
// asked for that), an instance made at run time is boxed and in its tree at
// once, whatever marks its object has: here the marks were cleared by the
// start of a persistent room entered again, which leaves that state on.
TEST_F(TreeMembership, WhileTheTreesHoldEveryInstanceANewOneIsInItsTreeOnceMade) {
    struct Route {
        const char* name;
        CInstance* (*make)();
    };
    const Route routes[] = {
        {"instance_create_depth", [] { return Instance_CreateDepth(kPlain, 0, 0, 0, nullptr, nullptr); }},
        {"instance_create_layer", [] { return Instance_CreateLayer(kPlain, 0, 0, 7, nullptr, nullptr); }},
        {"instance_copy",
         [] { return Instance_Copy(Instance_CreateDepth(kPlain, 0, 0, 0, nullptr, nullptr), false); }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(LoadGame()) << console.text;
        for (int32_t room : {0, 1}) {
            Room_Get(room)->persistent = true;
            Room_Get(room)->AddLayer(7, 0, "Things");
        }
        Room_Start(0, false);
        Room_Switch(1);
        Room_Switch(0);
        std::vector<CInstance*> hits;
        Collision_QueryRectangle(nullptr, -100, -100, -90, -90, 0, kTargetAll, false, nullptr, &hits);
        ASSERT_TRUE(g_AllObjectsSpatial);
        Room_Switch(1);
        ASSERT_EQ(Object_FindByIndex(kPlain)->flags & kObjectSpatial, 0u);

        CInstance* made = r.make();
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made->instanceFlags & kInstInTree, 0u);
        EXPECT_FLOAT_EQ(made->bboxRight, 10);
        Collision_QueryRectangle(nullptr, 2, 2, 4, 4, 0, kTargetAll, false, nullptr, &hits);
        EXPECT_NE(std::find(hits.begin(), hits.end(), made), hits.end());
    }
}

// Whatever gave an object the tree mark (a query for all instances, a query
// for the object, an instance carried into a room), the next room start takes
// every mark off again.
TEST_F(TreeMembership, TheNextRoomStartTakesOffEveryMarkWhateverGaveIt) {
    struct Route {
        const char* name;
        int32_t marked;
        void (*mark)();
    };
    const Route routes[] = {
        {"a query for all instances", kPlain,
         [] {
             std::vector<CInstance*> hits;
             Collision_QueryRectangle(nullptr, -100, -100, -90, -90, 0, kTargetAll, false, nullptr, &hits);
         }},
        {"a query for the object", kPlain,
         [] {
             Instance_CreateDepth(kPlain, 0, 0, 0, nullptr, nullptr);
             std::vector<CInstance*> hits;
             Collision_QueryRectangle(nullptr, -100, -100, -90, -90, 0, kPlain, false, nullptr, &hits);
         }},
        // The room start that carries it in marks its object after clearing
        // the marks; it leaves that room before the next start.
        {"an instance carried in", kK,
         [] {
             Instance_CreateDepth(kK, 0, 0, 0, nullptr, nullptr);
             Room_Switch(0);
             Instance_Destroy(CurrentRoom->activeHead, CurrentRoom->activeHead, -1, true, false);
             CurrentRoom->RemoveMarkedInstances();
         }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(LoadGame()) << console.text;
        Room_Start(0, false);
        Room_Switch(1);
        r.mark();
        ASSERT_NE(Object_FindByIndex(r.marked)->flags & kObjectSpatial, 0u);
        Room_Switch(Room_Current == 0 ? 1 : 0);
        for (int32_t object = kA; object <= kPlain; ++object) {
            EXPECT_EQ(Object_FindByIndex(object)->flags & kObjectSpatial, 0u) << object;
        }
        Room_End(false);
    }
}

// A copy is in its tree from the moment it is made, and a copy, a carried
// instance and its source all leave the tree when destroyed: no freed
// instance stays in a tree.
TEST_F(TreeMembership, CopiesAndCarriedInstancesAreInTheTreeExactlyWhileTheyLive) {
    Room_Start(0, false);
    CInstance* g = Instance_CreateDepth(kG, 0, 0, 0, nullptr, nullptr);
    ASSERT_TRUE(InTree(g));
    CInstance* copy = Instance_Copy(g, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->instanceFlags & kInstInTree, 0u);
    EXPECT_EQ(TreeEntries(), (std::vector<CInstance*>{std::min(g, copy), std::max(g, copy)}));
    Destroy(copy);
    EXPECT_EQ(TreeEntries(), std::vector<CInstance*>{g});

    // A persistent instance goes on into the next room: there it is in the
    // tree of that room once, and leaves it when destroyed.
    CInstance* k = Instance_CreateDepth(kK, 20, 20, 0, nullptr, nullptr);
    ASSERT_TRUE(InTree(k));
    Room_Switch(1);
    ASSERT_EQ(CurrentRoom->activeHead, k);
    Collision_FlushDirtyBoxes();
    EXPECT_NE(k->instanceFlags & kInstInTree, 0u);
    EXPECT_EQ(TreeEntries(), std::vector<CInstance*>{k});
    CInstance* kCopy = Instance_Copy(k, false);
    Destroy(k);
    EXPECT_EQ(TreeEntries(), std::vector<CInstance*>{kCopy});
    Destroy(kCopy);
    EXPECT_TRUE(TreeEntries().empty());
}

// A room read back from a saved game that is not the current room keeps its
// instances out of the running room's collision lists: its instance of a
// collision object is neither boxed into the trees nor met by the pass.
TEST_F(TreeMembership, AStoredRoomReadFromASaveTakesNoPartInTheRunningRoomsCollisions) {
    CInstance* prey = Instance_CreateDepth(kB, 0, 0, 0, nullptr, nullptr);
    Buffer_Standard bytes(64, eBuffer_Grow, 1);
    BufferValueStream stream(&bytes);
    Room_WriteState(CurrentRoom, &stream);
    Destroy(prey);
    CInstance* hunter = Instance_CreateDepth(kA, 0, 0, 0, nullptr, nullptr);

    stream.Seek(0);
    auto* stored = new CRoom(1);
    ASSERT_TRUE(Room_ReadState(stored, &stream, false));
    ASSERT_EQ(stored->activeCount, 1);
    EXPECT_EQ(stored->activeHead->objectIndex, kB);
    Log().clear();
    Events_Collisions();
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(TreeEntries(), std::vector<CInstance*>{hunter});
    Room_DiscardLoaded(stored);
}

}  // namespace
