// Running rooms: the running copy of a template with its placed instances
// and creation order, layers and elements of the copy, instances moving
// between layers, removing elements and layers, and purging instances.
#include <gtest/gtest.h>

#include <math.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/code/Kwl.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/RoomLife.h"
#include "runner/run/RoomLife_Internal.h"
#include "tests/room/RoomFixture.h"
#include "tests/support/TestRooms.h"

using namespace kwl;
using namespace roomtest;

namespace {
std::string Who(ZBObjectBase* self) {
    CInstance* inst = Instance_From(self);
    return inst != nullptr ? std::to_string(inst->id) : "room";
}
}  // namespace

KWL_EVENT(kwl_RoomCC_rmFirst_0_Create) { Log().push_back("cc " + Who(selfObject())); }
KWL_EVENT(kwl_RoomCC_rmFirst_1_Create) { Log().push_back("cc " + Who(selfObject())); }
KWL_EVENT(kwl_RoomCC_rmFirst_2_Create) { Log().push_back("precc " + Who(selfObject())); }
KWL_EVENT(kwl_Object_oThing_PreCreate_0) { Log().push_back("precreate " + Who(selfObject())); }
KWL_EVENT(kwl_Object_oThing_Create_0) { Log().push_back("create " + Who(selfObject())); }
// Registered after the instance codes although the package lists it first:
// rooms bind their codes through the package's code table, not by position.
KWL_EVENT(kwl_Room_rmFirst_Create) { Log().push_back("room code"); }

namespace {

class RoomRun : public RoomGame {
protected:
    // Two rooms placing the same three instances, listed in the creation
    // order 3, 1, 2 and on an instance layer; the first has a 20 x 15
    // tilemap.
    void LoadTwoRooms() {
        std::vector<pack::RoomInfo> rooms(2);
        for (int32_t i = 0; i < 2; ++i) {
            pack::RoomInfo& r = rooms[size_t(i)];
            r.name = i == 0 ? "rmFirst" : "rmSecond";
            r.creationCode = kCodeRoom;
            const int32_t base = 100001 + 10 * i;
            r.instances = {{1, 1, kThing, base, kCodeInstance0},
                           {2, 2, kThing, base + 1, kCodeInstance1, 1, 1, 1, 0, 0xFFFFFFFF, 0, kCodeInstance2},
                           {3, 3, kThing, base + 2, -1},
                           {4, 4, -1, base + 3, -1}};
            r.creationOrder = {base + 2, base, base + 1};
            pack::RoomLayerInfo inst;
            inst.name = "Instances";
            inst.id = 10 + i;
            inst.depth = 100;
            inst.instanceIds = {base, base + 1, base + 2};
            r.layers = {inst};
        }
        pack::RoomLayerInfo map;
        map.name = "Tiles";
        map.id = 20;
        map.type = 4;
        map.depth = 300;
        map.tileset = 0;
        map.tilemapWidth = 20;
        map.tilemapHeight = 15;
        std::vector<uint32_t> cells(300);
        for (size_t k = 0; k < cells.size(); ++k) cells[k] = uint32_t(k / 7);
        map.encodedCells = pack::EncodeTileCells(cells);
        rooms[0].layers.push_back(map);
        ASSERT_TRUE(Load(rooms)) << console.text;
    }

    std::vector<int32_t> ActiveIds(const CRoom* room) {
        std::vector<int32_t> ids;
        for (CInstance* i = room->activeHead; i != nullptr; i = i->roomNext) ids.push_back(i->id);
        return ids;
    }
};

}  // namespace

TEST_F(RoomRun, TheFirstRoomRunsItsPackageCreationOrderAndLaterRoomsTheirTableOrder) {
    LoadTwoRooms();
    CRoom* first = Enter(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, Room_Get(0));  // the template is never run
    EXPECT_EQ(Log(), (std::vector<std::string>{"precreate 100003", "create 100003", "precreate 100001",
                                               "create 100001", "cc 100001", "precreate 100002", "precc 100002",
                                               "create 100002", "cc 100002", "room code"}));
    // The record with object -1 makes no instance.
    EXPECT_EQ(ActiveIds(first), (std::vector<int32_t>{100001, 100002, 100003}));

    Log().clear();
    testrooms::SetCurrent(-1);
    CRoom* second = Enter(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"precreate 100011", "create 100011", "cc 100011", "precreate 100012",
                                               "precc 100012", "create 100012", "cc 100012", "precreate 100013",
                                               "create 100013", "room code"}));
}

// The room start of the main loop runs the same order on the running copy it
// makes, and the room's own creation code last.
TEST_F(RoomRun, RoomStartRunsTheCreationOrderThenTheRoomCode) {
    LoadTwoRooms();
    Room_Start(0, false);
    ASSERT_NE(CurrentRoom, nullptr);
    EXPECT_NE(CurrentRoom, Room_Get(0));
    EXPECT_EQ(Log(), (std::vector<std::string>{"precreate 100003", "create 100003", "precreate 100001",
                                               "create 100001", "cc 100001", "precreate 100002", "precc 100002",
                                               "create 100002", "cc 100002", "room code"}));
    EXPECT_EQ(ActiveIds(CurrentRoom), (std::vector<int32_t>{100001, 100002, 100003}));
    Room_End(false);
}

TEST_F(RoomRun, TheCopyKeepsLayerAndElementIdsAndExpandsTilemapCells) {
    LoadTwoRooms();
    const CRoom* tpl = Room_Get(0);
    CRoom* run = Enter(0);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->layerCount, tpl->layerCount);
    // Same ids; a room-space layer of the copy holds them in the reverse of
    // the template's order.
    for (const CLayer *a = tpl->layersHead, *b = run->layersHead; a != nullptr; a = a->next, b = b->next) {
        EXPECT_EQ(a->id, b->id);
        EXPECT_NE(a, b);
        std::vector<int32_t> reversed = ElementIds(a);
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(ElementIds(b), reversed);
    }
    // Placed instances stand on the layer the room data names.
    CInstance* inst = Instance_FindById(100002);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->layerId, 10);
    EXPECT_NE(inst->instanceFlags & kInstOnLayer, 0u);
    EXPECT_EQ(inst->depth, 100.0f);

    const CLayerElement* map = run->GetLayer(20)->elementsHead;
    ASSERT_NE(map->tilemap.cells, nullptr);
    EXPECT_EQ(map->tilemap.cells[0], 0u);
    EXPECT_EQ(map->tilemap.cells[299], 299u / 7);
    EXPECT_FALSE(console.Has("size mismatch"));
    // Copying a running copy copies its expanded cells.
    CRoom again;
    again.CopyFrom(run, false, false);
    const CLayerElement* copied = again.GetLayer(20)->elementsHead;
    ASSERT_NE(copied->tilemap.cells, map->tilemap.cells);
    EXPECT_EQ(std::vector<uint32_t>(copied->tilemap.cells, copied->tilemap.cells + 300),
              std::vector<uint32_t>(map->tilemap.cells, map->tilemap.cells + 300));
}

// The builder reverses an assets layer's records; the running copy reverses
// them again, so the running room holds its sprites and tiles in data order
// and the record listed last is drawn last, on top.
TEST_F(RoomRun, TheRunningRoomHoldsAnAssetsLayersElementsInDataOrder) {
    pack::RoomInfo r;
    r.name = "rmAssets";
    pack::RoomLayerInfo assets;
    assets.name = "Assets";
    assets.id = 30;
    assets.type = 3;
    for (const char* name : {"a", "b", "c"}) {
        pack::RoomSpriteInfo s;
        s.name = name;
        assets.sprites.push_back(s);
    }
    pack::RoomTileInfo tile;
    assets.tiles = {tile};
    r.layers = {assets};
    ASSERT_TRUE(Load({r})) << console.text;
    auto kinds = [](const CLayer* layer) {
        std::string text;
        for (const CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
            text += e->kind == LAYER_ELEMENT_SPRITE ? std::string(e->name) : std::string("tile");
            text += ' ';
        }
        return text;
    };
    EXPECT_EQ(kinds(Room_Get(0)->GetLayer(30)), "c b a tile ");
    CRoom* run = Enter(0);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(kinds(run->GetLayer(30)), "tile a b c ");
}

// Restarting the room with a persistent instance of it: the room's new copy
// makes the other placed instances again, and the traveller itself comes in
// in place of its placed record.
TEST_F(RoomRun, A_CarriedInstanceIsNotMadeAgainFromThePlacedRecord) {
    LoadTwoRooms();
    Room_Start(0, false);
    CInstance* traveller = Instance_FindById(100002);
    ASSERT_NE(traveller, nullptr);
    traveller->instanceFlags |= kInstPersistent;
    Room_Switch(0);
    EXPECT_EQ(ActiveIds(CurrentRoom), (std::vector<int32_t>{100001, 100003, 100002}));
    EXPECT_EQ(Instance_FindById(100002), traveller);
    EXPECT_TRUE(g_RoomTransitionInstances.empty());
    EXPECT_TRUE(g_CarriedInstances.empty());
}

// The instances room end carries on are the ones the next copy of a room
// leaves out of its placed records; the traveller keeps its object.
TEST_F(RoomRun, TheInstancesRoomEndCarriesAreNotMadeAgainByTheNextCopy) {
    LoadTwoRooms();
    Room_Start(0, false);
    CInstance* traveller = Instance_FindById(100002);
    ASSERT_NE(traveller, nullptr);
    traveller->instanceFlags |= kInstPersistent;
    Room_End(false);
    EXPECT_EQ(g_CarriedInstances.size(), 1u);
    EXPECT_EQ(traveller->objectRecord, Object_FindByIndex(kThing));
    CRoom* run = testrooms::Instantiate(0);
    EXPECT_EQ(ActiveIds(run), (std::vector<int32_t>{100001, 100003}));
}

// The shared layer-script instance is let go at every room end, a
// persistent room's and another's, so that a later room without layer
// scripts draws without it.
TEST_F(RoomRun, RoomEndLetsTheLayerScriptInstanceGo) {
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "persistent room" : "other room");
        LoadTwoRooms();
        Room_Get(0)->persistent = persistent;
        Room_Start(0, false);
        RValue script;
        Value_InitReal(&script, 0);
        Layer_SetBeginScript(CurrentRoom->GetLayer(10), &script);
        ASSERT_NE(Layer_GetScriptInstance(false), nullptr);
        Room_End(false);
        EXPECT_EQ(Layer_GetScriptInstance(false), nullptr);
    }
}

TEST_F(RoomRun, RoomInstanceAddJoinsTheFirstRoomsCreationOrderOnlyBeforeTheGameStarts) {
    LoadTwoRooms();
    const int32_t before = Room_Get(0)->AddPlacedInstance(5.7f, 6.2f, kOther);
    EXPECT_EQ(Room_Get(0)->creationOrder.back(), before);
    EXPECT_EQ(Room_Get(0)->placed.back().x, 5);
    Enter(0);
    const size_t orderSize = Room_Get(0)->creationOrder.size();
    Room_Get(0)->AddPlacedInstance(1, 1, kOther);
    EXPECT_EQ(Room_Get(0)->creationOrder.size(), orderSize);
    EXPECT_NE(Instance_FindById(before), nullptr);
}

TEST_F(RoomRun, RoomOrderNextAndPrevious) {
    ASSERT_TRUE(Load({pack::RoomInfo(), pack::RoomInfo(), pack::RoomInfo(), pack::RoomInfo(), pack::RoomInfo(),
                      pack::RoomInfo(), pack::RoomInfo(), pack::RoomInfo()},
                     {3, 5, 3, 7}))
        << console.text;
    EXPECT_EQ(Room_GetNext(3), 7);
    EXPECT_EQ(Room_GetPrevious(3), 5);
    EXPECT_EQ(Room_GetNext(7), -1);
    EXPECT_EQ(Room_GetPrevious(7), 3);
    EXPECT_EQ(Room_GetFirst(), 3);
    EXPECT_EQ(Room_GetLast(), 7);
    // room_add names new rooms after their index.
    EXPECT_EQ(Room_Add(), 8);
    EXPECT_EQ(Room_Add(), 9);
    EXPECT_STREQ(Room_GetName(9), "__newroom9");
    EXPECT_EQ(Room_Duplicate(42), -1);
    EXPECT_EQ(Room_Duplicate(3), 10);
    EXPECT_STREQ(Room_GetName(10), "__newroom10");
}

// ---- layers in a running room ----

namespace {

class Layers : public RoomGame {
protected:
    void SetUp() override {
        RoomGame::SetUp();
        pack::RoomInfo r;
        r.name = "rmFirst";
        ASSERT_TRUE(Load({r})) << console.text;
        room = Enter(0);
        ASSERT_NE(room, nullptr);
    }
    CInstance* Make(float depth) { return room->CreateInstanceAtDepth(0, 0, depth, kOther); }
    CRoom* room = nullptr;
};

}  // namespace

TEST_F(Layers, LayerListOrderBySpaceAndDepth) {
    CLayer* a = room->CreateLayer(10, "a", LAYER_SPACE_ROOM);
    CLayer* b = room->CreateLayer(10, "b", LAYER_SPACE_ROOM);
    CLayer* low = room->CreateLayer(-1000, "low", LAYER_SPACE_ROOM);
    CLayer* gui = room->CreateLayer(1000, "gui", LAYER_SPACE_GUI);
    EXPECT_EQ(b->id, a->id + 1);
    std::vector<const CLayer*> order;
    for (const CLayer* l = room->layersHead; l != nullptr; l = l->next) order.push_back(l);
    EXPECT_EQ(order, (std::vector<const CLayer*>{gui, low, a, b}));
    // The depth search stops at the first deeper layer, the GUI layer here.
    EXPECT_EQ(room->FindLayerAtDepth(10, false), nullptr);
    room->DestroyLayer(gui->id);
    EXPECT_EQ(room->FindLayerAtDepth(10, false), a);
    EXPECT_EQ(room->FindLayerAtDepth(10, true), nullptr);
}

TEST_F(Layers, InstanceElementsLeadNonInstanceElements) {
    CLayer* layer = room->CreateLayer(0, "mixed", LAYER_SPACE_ROOM);
    CLayerElement* bg = Layer_NewElement(LAYER_ELEMENT_BACKGROUND);
    room->AddLayerElement(layer, bg, true);
    CInstance* inst = room->CreateInstanceOnLayer(0, 0, layer, kOther);
    CLayerElement* sprite = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    room->AddLayerElement(layer, sprite, true);
    ASSERT_EQ(layer->elementCount, 3);
    EXPECT_EQ(layer->elementsHead->instance.instance, inst);
    EXPECT_EQ(layer->elementsHead->next, sprite);
    EXPECT_EQ(layer->elementsTail, bg);

    // Adding an instance already on a layer changes nothing and says nothing.
    room->AddInstanceToLayer(layer, inst, 0);
    EXPECT_EQ(layer->elementCount, 3);
    EXPECT_FALSE(console.Has("multiple times"));
}

TEST_F(Layers, A_DepthChangeMovesTheAutomaticLayerOrTheInstance) {
    CInstance* inst = Make(100);
    CLayer* own = room->GetLayer(inst->layerId);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->autoCreated);
    // Within 20 of the layer's depth, alone on it: the layer follows.
    inst->depth = 110;
    room->UpdateInstanceDepth(inst);
    EXPECT_EQ(inst->layerId, own->id);
    EXPECT_EQ(own->depth, 110);
    // Further: the instance moves to a layer of its depth; the emptied layer goes.
    const int32_t oldId = own->id;
    inst->depth = 140;
    room->UpdateInstanceDepth(inst);
    EXPECT_NE(inst->layerId, oldId);
    EXPECT_EQ(room->GetLayer(oldId), nullptr);
    EXPECT_EQ(room->GetLayer(inst->layerId)->depth, 140);
    EXPECT_EQ(inst->depth, 140.0f);
    // A layer holding another instance as well stays; the instance moves.
    CInstance* second = Make(140);
    EXPECT_EQ(second->layerId, inst->layerId);
    second->depth = 145;
    room->UpdateInstanceDepth(second);
    EXPECT_NE(second->layerId, inst->layerId);
    EXPECT_EQ(room->GetLayer(second->layerId)->depth, 145);
    EXPECT_EQ(room->GetLayer(inst->layerId)->depth, 140);
}

TEST_F(Layers, DepthsThatAreNoWholeNumberGoToTheLowestIntegerLayer) {
    // A NaN depth (from a save or a script) or one beyond the int range gives
    // the processor's answer for the conversion, never an undefined cast.
    CInstance* created = Make(NAN);
    ASSERT_NE(room->GetLayer(created->layerId), nullptr);
    EXPECT_EQ(room->GetLayer(created->layerId)->depth, INT32_MIN);
    CInstance* moved = Make(10);
    moved->depth = NAN;
    room->UpdateInstanceDepth(moved);
    EXPECT_EQ(moved->layerId, created->layerId);
    moved->depth = 1e10f;
    room->UpdateInstanceDepth(moved);
    EXPECT_EQ(moved->layerId, created->layerId);
}

TEST_F(Layers, LoweringAnAutomaticLayerOntoAnotherMergesThem) {
    CInstance* a = Make(50);
    CInstance* b = Make(80);
    CLayer* la = room->GetLayer(a->layerId);
    CLayer* lb = room->GetLayer(b->layerId);
    const int32_t gone = lb->id;
    const int32_t before = room->layerCount;
    room->SetLayerDepth(lb, 50, true);
    EXPECT_EQ(room->layerCount, before - 1);
    EXPECT_EQ(room->GetLayer(gone), nullptr);
    EXPECT_EQ(la->elementCount, 2);
    EXPECT_EQ(b->layerId, la->id);
    // Removing both instances empties the merged layer, which then goes.
    const int32_t merged = la->id;
    room->RemoveInstanceFromLayer(a);
    room->RemoveInstanceFromLayer(b);
    EXPECT_EQ(room->GetLayer(merged), nullptr);
}

TEST_F(Layers, RemovingElementsAndDestroyingLayersLeaveNoDanglingElement) {
    // The last instance of an automatic layer takes the layer with it.
    CInstance* alone = Make(7);
    const int32_t autoId = alone->layerId;
    room->RemoveInstanceFromLayer(alone);
    EXPECT_EQ(room->GetLayer(autoId), nullptr);
    EXPECT_EQ(alone->layerId, -1);
    EXPECT_EQ(alone->instanceFlags & kInstOnLayer, 0u);

    // A named layer stays when it empties.
    CLayer* named = room->CreateLayer(0, "named", LAYER_SPACE_ROOM);
    CInstance* on = room->CreateInstanceOnLayer(0, 0, named, kOther);
    room->RemoveInstanceFromLayer(on);
    EXPECT_EQ(room->GetLayer(named->id), named);
    EXPECT_EQ(named->elementCount, 0);

    // A removed element's id is never found again; its record comes back with a new id.
    CLayerElement* sprite = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    const int32_t oldId = room->AddLayerElement(named, sprite, true);
    room->RemoveLayerElementById(oldId, false, false);
    EXPECT_EQ(room->GetLayerElement(oldId), nullptr);
    CLayerElement* again = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(again, sprite);
    EXPECT_GT(room->AddLayerElement(named, again, true), oldId);

    // Destroying a layer destroys the instances on it, and a second call for it does nothing.
    CLayer* doomed = room->CreateLayer(5, "doomed", LAYER_SPACE_ROOM);
    std::vector<CInstance*> three;
    std::vector<int32_t> threeIds;
    for (int i = 0; i < 3; ++i) {
        three.push_back(room->CreateInstanceOnLayer(0, 0, doomed, kOther));
        threeIds.push_back(three.back()->id);
    }
    const int32_t doomedId = doomed->id;
    room->DestroyLayer(doomedId);
    room->DestroyLayer(doomedId);
    EXPECT_EQ(room->GetLayer(doomedId), nullptr);
    for (CInstance* i : three) {
        EXPECT_NE(i->instanceFlags & kInstDestroyed, 0u);
        EXPECT_EQ(room->instanceElementMap.FindValue(i->id), nullptr);
    }
    room->RemoveMarkedInstances();
    for (int32_t id : threeIds) EXPECT_EQ(Instance_FindById(id), nullptr);
    EXPECT_EQ(room->elementMap.count, [&] {
        int32_t n = 0;
        for (const CLayer* l = room->layersHead; l != nullptr; l = l->next) n += l->elementCount;
        return n;
    }());
}

TEST_F(Layers, AnElementOnAnotherLayerIsReportedAndKept) {
    CLayer* a = room->CreateLayer(0, "a", LAYER_SPACE_ROOM);
    CLayer* b = room->CreateLayer(1, "b", LAYER_SPACE_ROOM);
    CInstance* inst = room->CreateInstanceOnLayer(0, 0, a, kOther);
    room->RemoveInstanceElement(b, inst);
    EXPECT_TRUE(console.Has("Layer system integrity compromised, instance " + std::to_string(inst->id) +
                            " not on layer " + std::to_string(b->id)));
    EXPECT_EQ(a->elementCount, 1);
}

TEST_F(Layers, DeactivatedInstancesElementsMoveToTheEndAndBack) {
    CLayer* layer = room->CreateLayer(0, "l", LAYER_SPACE_ROOM);
    CInstance* a = room->CreateInstanceOnLayer(0, 0, layer, kOther);
    CInstance* b = room->CreateInstanceOnLayer(0, 0, layer, kOther);
    ASSERT_EQ(layer->elementsHead->instance.instance, b);
    b->SetDeactivatedFlag(true);
    room->ApplyActivation();
    EXPECT_EQ(layer->elementsTail->instance.instance, b);
    EXPECT_EQ(room->deactivatedHead, b);
    // Deactivated and reactivated within one frame: it stays where it was.
    a->SetDeactivatedFlag(true);
    a->SetDeactivatedFlag(false);
    room->ApplyActivation();
    EXPECT_EQ(room->activeCount, 1);
    EXPECT_EQ(room->activeHead, a);
    b->SetDeactivatedFlag(false);
    room->ApplyActivation();
    EXPECT_EQ(layer->elementsHead->instance.instance, b);
    EXPECT_EQ(room->activeCount, 2);
}

// Setting a room's layers up again (entering a persistent room) walks each
// layer from its last element to its first and moves every deactivated
// instance's element to the end as it meets it.
TEST_F(Layers, SettingUpAgainMovesDeactivatedElementsToTheEndFromTheLast) {
    CLayer* layer = room->CreateLayer(0, "l", LAYER_SPACE_ROOM);
    CInstance* a = room->CreateInstanceOnLayer(0, 0, layer, kOther);
    CInstance* b = room->CreateInstanceOnLayer(0, 0, layer, kOther);
    CInstance* c = room->CreateInstanceOnLayer(0, 0, layer, kOther);
    a->SetDeactivatedFlag(true);
    c->SetDeactivatedFlag(true);
    room->ApplyActivation();
    auto order = [&] {
        std::vector<CInstance*> seen;
        for (const CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) seen.push_back(e->instance.instance);
        return seen;
    };
    ASSERT_EQ(order(), (std::vector<CInstance*>{b, a, c}));
    room->ResetLayerElements();
    room->SetupLayerElements();
    EXPECT_EQ(order(), (std::vector<CInstance*>{b, c, a}));
}

TEST_F(Layers, LayersOutsideRoomSpaceAreCarriedIntoTheNextRoom) {
    CLayer* gui = room->CreateLayer(0, "hud", LAYER_SPACE_GUI);
    CLayer* plain = room->CreateLayer(0, "plain", LAYER_SPACE_ROOM);
    const int32_t spriteId = room->AddLayerElement(gui, Layer_NewElement(LAYER_ELEMENT_SPRITE), true);
    const int32_t plainId = plain->id;
    room->FreeLayers();
    EXPECT_EQ(room->layersHead, nullptr);
    CRoom next;
    next.AdoptCarriedLayers();
    EXPECT_EQ(next.GetLayer(gui->id), gui);
    EXPECT_EQ(next.GetLayer(plainId), nullptr);
    CLayer* owner = nullptr;
    EXPECT_NE(next.GetLayerElement(spriteId, &owner), nullptr);
    EXPECT_EQ(owner, gui);
}

TEST_F(Layers, UpkeepScrollsLayersAndAnimatesElements) {
    g_LayerAssetHooks.spriteFrameCount = [](int32_t) { return 4; };
    g_LayerAssetHooks.framesPerSecond = [] { return 60.0; };
    g_LayerAssetHooks.tilesetAnimation = [](int32_t, int32_t* frames, int64_t* time) {
        *frames = 4;
        *time = 100000;
        return true;
    };
    CLayer* layer = room->CreateLayer(0, "bg", LAYER_SPACE_ROOM);
    layer->visible = 0;
    layer->hSpeed = 1;
    layer->vSpeed = -0.5f;
    struct Case {
        float speed;
        int32_t type;
        float from;
        float to;
    };
    const std::vector<Case> cases = {{2, 1, 3, 1}, {-2, 1, 0, 2}, {0.5f, 0, 0, 0.5f / 60}};
    std::vector<CLayerElement*> bgs;
    for (const Case& c : cases) {
        CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_BACKGROUND);
        e->background.settings = new CBackgroundSettings();
        e->background.settings->imageSpeed = c.speed;
        e->background.settings->imageSpeedType = c.type;
        e->background.settings->imageIndex = c.from;
        room->AddLayerElement(layer, e, true);
        bgs.push_back(e);
    }
    CLayerElement* map = Layer_NewElement(LAYER_ELEMENT_TILEMAP);
    map->tilemap.tileset = 0;
    map->tilemap.animationFrame = 3.9f;
    room->AddLayerElement(layer, map, true);
    room->UpdateLayers();
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FLOAT_EQ(bgs[i]->background.settings->imageIndex, cases[i].to) << i;
    }
    EXPECT_EQ(layer->xOffset, 1.0f);
    EXPECT_EQ(layer->yOffset, -0.5f);
    EXPECT_NEAR(map->tilemap.animationFrame, 3.9f + 1.0f / 6 - 4, 1e-5);
}

TEST_F(Layers, PurgingManyDestroyedInstancesIsLinear) {
    // Seconds of this thread's processor time to purge n destroyed instances
    // spread over 16 automatic layers, the least of three purges: wall-clock
    // time and a single purge both take in whatever else the machine ran
    // meanwhile, which on a loaded machine made one size seem tens of times
    // slower than the other.
    auto purgeOnce = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i) Make(static_cast<float>(i % 16));
        for (CInstance* i = room->activeHead; i != nullptr; i = i->roomNext) {
            i->instanceFlags |= kInstDestroyed;
            ++g_DestroyedCount;
        }
        timespec start{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        room->RemoveMarkedInstances();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        EXPECT_EQ(room->activeCount, 0);
        EXPECT_EQ(room->instanceElementMap.count, 0);
        EXPECT_EQ(room->layerCount, 0);  // every automatic layer emptied and went
        return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    };
    auto purge = [&](int32_t n) {
        double least = purgeOnce(n);
        for (int run = 1; run < 3; ++run) least = std::min(least, purgeOnce(n));
        return least;
    };
    const double small = purge(15000);
    const double large = purge(60000);
    RecordProperty("purge_seconds_15000", std::to_string(small));
    RecordProperty("purge_seconds_60000", std::to_string(large));
    // Four times the instances: about four times the time; a walk per
    // instance would take sixteen.
    EXPECT_LT(large, small * 10 + 0.05);
}
