// The layer instance built-ins over a packaged room: activation by layer,
// membership, moving and destroying a layer's instances.
#include <gtest/gtest.h>

#include "runner/object/Instance.h"
#include "runner/code/Variable_BuiltIn.h"
#include "tests/room/TileFixture.h"

using namespace tiletest;

namespace {

class LayerInstances : public TileGame {
protected:
    // Layer 10 ("Crowd") holds five oThing instances and a tilemap; layer 11
    // ("Side") one oOther.
    CRoom* EnterCrowdRoom() {
        pack::RoomInfo room;
        room.name = "rmFirst";
        for (int32_t i = 0; i < 5; ++i) room.instances.push_back({i, i, roomtest::kThing, 100001 + i});
        room.instances.push_back({50, 50, roomtest::kOther, 100010});
        pack::RoomLayerInfo crowd;
        crowd.name = "Crowd";
        crowd.id = 10;
        crowd.type = 2;
        crowd.instanceIds = {100001, 100002, 100003, 100004, 100005};
        pack::RoomLayerInfo side;
        side.name = "Side";
        side.id = 11;
        side.type = 2;
        side.depth = 10;
        side.instanceIds = {100010};
        room.layers = {crowd, side, TilemapLayer(12, 20, 0, 2, 2, {1, 0, 0, 1})};
        if (!LoadWith({room}, {pack::SimpleTileset("ts", 8, 8, 2, 2)})) return nullptr;
        return Enter(0);
    }

    static int32_t Deactivated() {
        int32_t n = 0;
        for (int32_t id = 100001; id <= 100005; ++id) {
            CInstance* inst = Instance_FindById(id);
            if (inst != nullptr && (inst->instanceFlags & kInstDeactivated) != 0) ++n;
        }
        return n;
    }
};

TEST_F(LayerInstances, ActivationWalksStopAtTheFirstInstanceAlreadyInThatState) {
    ASSERT_NE(EnterCrowdRoom(), nullptr);
    g_PendingActivations.clear();
    Call("instance_deactivate_layer", {Str("Crowd")});
    EXPECT_EQ(Deactivated(), 5);
    EXPECT_EQ(g_PendingActivations.size(), 5u);
    g_PendingActivations.clear();
    Call("instance_deactivate_layer", {Str("Crowd")});  // stops at the first, already deactivated
    EXPECT_TRUE(g_PendingActivations.empty());

    // The first two in the layer's order active again: activation from the
    // back stops there.
    CLayerElement* head = CurrentRoom->GetLayer(10)->elementsHead;
    head->instance.instance->SetDeactivatedFlag(false);
    head->next->instance.instance->SetDeactivatedFlag(false);
    Call("instance_activate_layer", {Str("Crowd")});
    EXPECT_EQ(Deactivated(), 0);
    EXPECT_EQ(g_PendingActivations.size(), 3u);
    g_PendingActivations.clear();
}

// Writing the layer variable takes the instance off its layer and puts it on
// the one named; on_ui_layer tells viewport- and GUI-space layers.
TEST_F(LayerInstances, TheLayerVariableMovesTheInstanceBetweenLayers) {
    ASSERT_NE(EnterCrowdRoom(), nullptr);
    CInstance* side = Instance_FindById(100010);
    ASSERT_NE(side, nullptr);
    const int32_t whole = static_cast<int32_t>(0x80000000u);
    auto read = [&](const char* name) {
        TempValue out;
        EXPECT_TRUE(BuiltinVar_Get(side, Variable_FindIdByName(name), whole, &out.v)) << name;
        return Value_Kind(&out.v) == VALUE_REF ? double(Value_RefIndex(&out.v)) : Value_AsReal(&out.v);
    };
    auto write = [&](double layerId) {
        RValue ref;
        Value_InitRefTyped(&ref, REF_LAYER, int32_t(layerId));
        EXPECT_TRUE(side->SetVariable(Variable_FindIdByName("layer"), whole, &ref));
    };
    EXPECT_EQ(read("layer"), 11);
    CLayer* crowd = CurrentRoom->GetLayer(10);
    CLayer* sideLayer = CurrentRoom->GetLayer(11);
    const int32_t crowdCount = crowd->elementCount;
    write(10);
    EXPECT_EQ(Call("layer_has_instance", {Str("Crowd"), Num(100010)}), 1);
    EXPECT_EQ(Call("layer_has_instance", {Str("Side"), Num(100010)}), 0);
    // Its element moved with it.
    EXPECT_EQ(sideLayer->elementCount, 0);
    EXPECT_EQ(crowd->elementCount, crowdCount + 1);
    EXPECT_EQ(read("layer"), 10);
    EXPECT_EQ(read("on_ui_layer"), 0);

    for (const char* name : {"hud_gui_layer", "hud_gui_gui_layer"}) {
        const double ui = Call("layer_create", {Num(0), Str(name)});
        write(ui);
        EXPECT_EQ(Call("layer_has_instance", {Num(ui), Num(100010)}), 1) << name;
        EXPECT_EQ(Call("layer_has_instance", {Str("Crowd"), Num(100010)}), 0) << name;
        EXPECT_EQ(read("on_ui_layer"), 1) << name;
    }
    // A layer that does not exist leaves the instance on none.
    write(9999);
    EXPECT_EQ(read("layer"), -1);
    EXPECT_EQ(read("on_ui_layer"), 0);
}

TEST_F(LayerInstances, MembershipMovingAndDestroying) {
    CRoom* room = EnterCrowdRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(Call("layer_has_instance", {Str("Crowd"), Num(roomtest::kThing)}), 1);
    EXPECT_EQ(Call("layer_has_instance", {Str("Crowd"), Num(roomtest::kOther)}), 0);
    EXPECT_EQ(Call("layer_has_instance", {Str("Crowd"), Num(100010)}), 0);
    console.text.clear();
    EXPECT_EQ(Call("layer_has_instance", {Str("Crowd"), Num(100000)}), 0);
    EXPECT_TRUE(console.Has("layer_has_instance() - could not find specified instance\n"));

    // Moved to the crowd, the side instance stands on it.
    Call("layer_add_instance", {Str("Crowd"), Num(100010)});
    EXPECT_EQ(Call("layer_has_instance", {Str("Crowd"), Num(100010)}), 1);
    EXPECT_EQ(Call("layer_has_instance", {Str("Side"), Num(100010)}), 0);

    // The instance element gives its instance; another kind gives "no instance".
    const int32_t first = FirstElement(room, 10);
    EXPECT_EQ(Call("layer_instance_get_instance", {Num(first)}),
              room->GetLayerElement(first)->instance.instanceId);
    EXPECT_EQ(Call("layer_instance_get_instance", {Num(FirstElement(room, 12))}), -4);

    // Destroying the crowd's instances keeps the layer and its other elements.
    Call("layer_destroy_instances", {Str("Crowd")});
    for (int32_t id : {100001, 100003, 100005, 100010}) {
        CInstance* inst = Instance_FindById(id);
        EXPECT_TRUE(inst == nullptr || (inst->instanceFlags & kInstDestroyed) != 0) << id;
    }
    ASSERT_NE(room->GetLayer(10), nullptr);
    EXPECT_EQ(room->GetLayer(10)->elementCount, 0);
    EXPECT_EQ(room->GetLayer(12)->elementCount, 1);
}

}  // namespace
