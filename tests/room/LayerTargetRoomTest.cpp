// The layer built-ins aimed at another room: which room they act on, and an
// instance put on a layer of a room that is not running, which stands there
// once the room is entered.
#include <gtest/gtest.h>

#include "runner/base/PackageRead.h"
#include "runner/object/Instance.h"
#include "runner/room/Function_Layer.h"
#include "tests/room/TileFixture.h"
#include "tests/support/TestRooms.h"

using namespace tiletest;

namespace {

pack::RoomLayerInfo InstanceLayer(const char* name, int32_t id, int32_t depth, std::vector<int32_t> ids) {
    pack::RoomLayerInfo l;
    l.name = name;
    l.id = id;
    l.type = 2;
    l.depth = depth;
    l.instanceIds = std::move(ids);
    return l;
}

int32_t InstanceElementCount(const CLayer* layer, int32_t instanceId) {
    int32_t n = 0;
    for (const CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        if (e->kind == LAYER_ELEMENT_INSTANCE && e->instance.instanceId == instanceId) ++n;
    }
    return n;
}

class LayerTargetRoom : public TileGame {
protected:
    void TearDown() override {
        g_LayerTargetRoom = -1;
        TileGame::TearDown();
    }

    // Room 0 holds instance 100001 on "Main"; room 1 (persistent when asked)
    // holds 100002 on "Front" and has an empty instance layer "Back".
    bool LoadTwoRooms(bool secondPersistent = false) {
        pack::RoomInfo first;
        first.name = "rmFirst";
        first.instances = {{0, 0, roomtest::kThing, 100001}};
        first.layers = {InstanceLayer("Main", 10, 0, {100001})};
        pack::RoomInfo second;
        second.name = "rmSecond";
        second.persistent = secondPersistent;
        second.instances = {{0, 0, roomtest::kThing, 100002}};
        second.layers = {InstanceLayer("Front", 20, 0, {100002}), InstanceLayer("Back", 21, 100, {})};
        return LoadWith({first, second}, {});
    }
};

TEST_F(LayerTargetRoom, BuiltinsActOnTheRoomTheTargetNames) {
    ASSERT_TRUE(LoadTwoRooms(true));
    ASSERT_NE(Enter(0), nullptr);
    CRoom* current = CurrentRoom;
    EXPECT_EQ(Call("layer_get_target_room", {}), -1);
    EXPECT_EQ(Layer_GetTargetRoom(), current);

    // The current room is not persistent: aiming at it reaches its template.
    Call("layer_set_target_room", {Num(0)});
    EXPECT_EQ(Call("layer_get_target_room", {}), 0);
    EXPECT_EQ(Layer_GetTargetRoom(), Room_Get(0));
    EXPECT_NE(Layer_GetTargetRoom(), current);

    // A persistent room: its template until it runs, then its running copy.
    Call("layer_set_target_room", {Num(1)});
    EXPECT_EQ(Layer_GetTargetRoom(), Room_Get(1));
    CRoom* running = testrooms::Instantiate(1);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(Layer_GetTargetRoom(), running);

    // An index of no room falls back to the current room; without an
    // argument the setter changes nothing.
    Call("layer_set_target_room", {Num(99)});
    EXPECT_EQ(Layer_GetTargetRoom(), current);
    Call("layer_set_target_room", {});
    EXPECT_EQ(Call("layer_get_target_room", {}), 99);
    Call("layer_reset_target_room", {});
    EXPECT_EQ(Call("layer_get_target_room", {}), -1);
    EXPECT_EQ(Layer_GetTargetRoom(), current);
}

TEST_F(LayerTargetRoom, InstanceAddedToAnotherRoomStandsOnThatLayerWhenTheRoomRuns) {
    ASSERT_TRUE(LoadTwoRooms());
    ASSERT_NE(Enter(0), nullptr);
    Call("layer_set_target_room", {Num(1)});
    Error_ClearLast();  // the caller reads the setter's undefined result as a number
    // The id belongs to no live instance: in another room it is not checked.
    Call("layer_add_instance", {Str("Back"), Num(100002)});
    EXPECT_STREQ(Error_LastText(), "");
    Call("layer_reset_target_room", {});

    CRoom* tmpl = Room_Get(1);
    EXPECT_EQ(InstanceElementCount(tmpl->GetLayer(20), 100002), 0);
    EXPECT_EQ(InstanceElementCount(tmpl->GetLayer(21), 100002), 1);
    CLayerElement** mapped = tmpl->instanceElementMap.FindValue(100002);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ((*mapped)->layer, tmpl->GetLayer(21));
    EXPECT_EQ((*mapped)->setUp, 0);
    // The current room is untouched.
    EXPECT_EQ(Instance_FindById(100001)->layerId, 10);

    CRoom* second = Enter(1);
    ASSERT_NE(second, nullptr);
    CInstance* inst = Instance_FindById(100002);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->layerId, 21);
    EXPECT_NE(inst->instanceFlags & kInstOnLayer, 0u);
    EXPECT_EQ(InstanceElementCount(second->GetLayer(21), 100002), 1);
    EXPECT_EQ(second->GetLayer(21)->elementsHead->instance.instance, inst);
    EXPECT_EQ(InstanceElementCount(second->GetLayer(20), 100002), 0);
}

TEST_F(LayerTargetRoom, InstanceOfAWaitingPersistentRoomMovesWithItsElement) {
    // A persistent room's running copy keeps its elements bound while another
    // room runs; entering it again sets up nothing, so the instance moves now.
    ASSERT_TRUE(LoadTwoRooms(true));
    CRoom* waiting = testrooms::Instantiate(1);
    ASSERT_NE(waiting, nullptr);
    waiting->SetupLayerElements();
    CInstance* inst = Instance_FindById(100002);
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->layerId, 20);
    ASSERT_NE(Enter(0), nullptr);

    Call("layer_set_target_room", {Num(1)});
    Call("layer_add_instance", {Str("Back"), Num(100002)});
    EXPECT_EQ(inst->layerId, 21);
    EXPECT_NE(inst->instanceFlags & kInstOnLayer, 0u);
    EXPECT_EQ(InstanceElementCount(waiting->GetLayer(20), 100002), 0);
    ASSERT_EQ(InstanceElementCount(waiting->GetLayer(21), 100002), 1);
    EXPECT_EQ(waiting->GetLayer(21)->elementsHead->instance.instance, inst);
}

TEST_F(LayerTargetRoom, AddingToTheLayerItAlreadyStandsOnKeepsOneElement) {
    ASSERT_TRUE(LoadTwoRooms());
    ASSERT_NE(Enter(0), nullptr);
    Call("layer_set_target_room", {Num(1)});
    Call("layer_add_instance", {Str("Front"), Num(100002)});
    Call("layer_add_instance", {Str("Front"), Num(100002)});
    EXPECT_EQ(InstanceElementCount(Room_Get(1)->GetLayer(20), 100002), 1);

    // A layer that is not in the target room is the usual error.
    Call("layer_add_instance", {Str("Main"), Num(100001)});
    EXPECT_STREQ(Error_LastText(), "layer_add_instance() - could not find specified layer in current room");
}

TEST_F(LayerTargetRoom, DestroyingInstancesOfATemplateLeavesTheLiveInstancesAlone) {
    // The running copy's instances carry the template's placed ids: emptying
    // the template's layer must not destroy the live instance of that id.
    ASSERT_TRUE(LoadTwoRooms());
    ASSERT_NE(Enter(0), nullptr);
    Call("layer_set_target_room", {Num(0)});
    Call("layer_destroy_instances", {Str("Main")});
    EXPECT_EQ(Room_Get(0)->GetLayer(10)->elementsHead, nullptr);
    CInstance* live = Instance_FindById(100001);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->IsLive());
    EXPECT_EQ(live->layerId, 10);

    // Aimed at the current room the same call destroys its instances.
    Call("layer_reset_target_room", {});
    Call("layer_destroy_instances", {Str("Main")});
    CInstance* gone = Instance_FindById(100001);
    EXPECT_TRUE(gone == nullptr || !gone->IsLive());
}

}  // namespace

namespace {

class LayerNames : public LayerTargetRoom {};

// A package room's layer names itself with the package's text, and so do its
// tilemap and background elements and their copies in the running room: the
// element of the running copy keeps its name when the template's layer is
// destroyed.
TEST_F(LayerNames, ARunningElementKeepsItsNameWhenTheTemplatesLayerGoes) {
    pack::RoomInfo room;
    room.name = "rmTiles";
    room.layers = {tiletest::TilemapLayer(30, 50, 0, 2, 2, {1, 2, 3, 4})};
    ASSERT_TRUE(LoadWith({room}, {}));
    ASSERT_NE(Enter(0), nullptr);
    CLayer* running = CurrentRoom->GetLayer(30);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(running->elementsHead, nullptr);
    const char* name = running->elementsHead->name;
    ASSERT_STREQ(name, "Tiles30");
    EXPECT_TRUE(DataPackage_Contains(name));

    Call("layer_set_target_room", {Num(0)});
    ASSERT_NE(Layer_GetTargetRoom(), CurrentRoom);
    Call("layer_destroy", {Str("Tiles30")});
    EXPECT_EQ(Room_Get(0)->GetLayer(30), nullptr);
    Call("layer_reset_target_room", {});
    EXPECT_EQ(running->elementsHead->name, name);
    EXPECT_TRUE(DataPackage_Contains(running->elementsHead->name));
    EXPECT_STREQ(running->elementsHead->name, "Tiles30");
}

}  // namespace
