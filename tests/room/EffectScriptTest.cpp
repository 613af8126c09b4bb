// Script effects: a layer effect whose host is the struct a constructor
// script of the game makes. The runner writes the parameters onto the host,
// calls its step, layer, room start and room end methods, runs its cleanup
// when the collector lets it go, and takes every room's layer effects away
// at game end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Code.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Kwl.h"
#include "runner/code/Code_Object.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Effects.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "tests/room/RoomFixture.h"
#include "tests/support/InProcessRunner.h"

namespace {

constexpr int32_t kFxLayer = 10, kSecondLayer = 11;

// The host methods' calls, each with the host's g_Strength at the time.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// A call with arguments also notes its first argument ('i' when an int32)
// and the event object, type and number it ran under.
template <const char* kName>
void Record(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    Value_InitUndefined(result);
    const RValue* strength = self != nullptr ? self->FindVarByName("g_Strength") : nullptr;
    std::string call = std::string(kName) + " " +
                       (strength != nullptr ? std::to_string(int(Value_AsReal(strength) * 10)) : "-");
    if (argc > 0) {
        call += " arg " + std::to_string(int(Value_AsReal(&args[0]))) + (Value_Kind(&args[0]) == VALUE_INT32 ? "i" : "");
        call += " ev " + std::to_string(g_EventObject) + " " + std::to_string(g_EventType) + " " +
                std::to_string(g_EventSubtype);
    }
    Calls().push_back(call);
}

constexpr char kStep[] = "step", kBegin[] = "layer_begin", kEnd[] = "layer_end", kRoomStart[] = "room_start",
               kRoomEnd[] = "room_end", kCleanup[] = "cleanup";

void AddMethod(ZBObjectBase* self, const char* name, BuiltinRoutine routine) {
    RValue v;
    Value_InitObject(&v, FunctionObject_Create(routine, 0, false));
    self->AddValue(name, &v, kPropertyPut);
    Value_Free(&v);
}

// The constructor script "effect_counter": a struct with the six methods.
RValue* EffectCounter(ZBObjectBase* self, ZBObjectBase*, RValue* result, int, RValue**) {
    AddMethod(self, "step", Record<kStep>);
    AddMethod(self, "layer_begin", Record<kBegin>);
    AddMethod(self, "layer_end", Record<kEnd>);
    AddMethod(self, "room_start", Record<kRoomStart>);
    AddMethod(self, "room_end", Record<kRoomEnd>);
    AddMethod(self, "cleanup", Record<kCleanup>);
    return result;
}
const CompiledCodeRegistrar g_effectCounter("kwl_Script_effect_counter", EffectCounter);

}  // namespace

// An object whose begin step and step note themselves among the host's calls.
KWL_EVENT(kwl_Object_oFxWatcher_Step_1) { Calls().push_back("begin step"); }
KWL_EVENT(kwl_Object_oFxWatcher_Step_0) { Calls().push_back("step"); }

namespace {

const char* const kDefinition =
    R"({"name":"effect_counter","type":"effect","scriptname":"effect_counter",)"
    R"("parameters":[{"name":"g_Strength","type":"float","elements":1,"default":0.5}]})";

class EffectScriptTest : public roomtest::RoomGame {
protected:
    void SetUp() override {
        RoomGame::SetUp();
        Calls().clear();
        ASSERT_TRUE(Load());
    }
    void TearDown() override {
        g_GameRunning = false;
        RoomGame::TearDown();
        // The effects the game left are garbage now: collected, they take
        // their retired types with them.
        GC_CollectNow();
    }

    // One room: the Fx layer carries the described effect with g_Strength 2;
    // a second layer carries none.
    bool Load() {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {"kwl_Script_effect_counter", "kwl_Object_oFxWatcher_Step_1",
                            "kwl_Object_oFxWatcher_Step_0"});
        pack::ObjectInfo watcher;
        watcher.name = "oFxWatcher";
        watcher.events = {{EVENT_STEP, 1, 1}, {EVENT_STEP, 0, 2}};
        pack::WriteObjects(b, {watcher});
        pack::WriteScripts(b, {{"effect_counter", 0x80000000u}});
        pack::Chunk feds = b.AddChunk("FEDS");
        feds.U32(1);
        std::vector<pack::Label> slots = feds.OffsetList(1, "fx");
        feds.Bind(slots[0]);
        feds.Str("effect_counter");
        feds.Str(kDefinition);
        pack::RoomInfo r;
        r.name = "rmFx";
        pack::RoomLayerInfo fx;
        fx.name = "Fx";
        fx.id = kFxLayer;
        fx.effectType = "effect_counter";
        fx.properties = {{0, "g_Strength", "2"}};
        pack::RoomLayerInfo second;
        second.name = "Second";
        second.id = kSecondLayer;
        second.depth = 10;
        r.layers = {fx, second};
        pack::WriteRooms(b, {r});
        m_package = b.Build();
        Runner_Reset();
        if (!Runner_LoadPackage(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        return true;
    }

    static EffectInstance* EffectOf(CRoom* room, int32_t layerId) {
        CLayer* layer = room != nullptr ? room->GetLayer(layerId) : nullptr;
        if (layer == nullptr || !Value_IsEffectStruct(&layer->effect)) return nullptr;
        return static_cast<EffectInstance*>(layer->effect.obj);
    }
};

}  // namespace

TEST_F(EffectScriptTest, TheHostsMethodsRunThroughTheRoomsLife) {
    Room_Start(0, true);
    ASSERT_NE(CurrentRoom, nullptr);
    EffectInstance* fx = EffectOf(CurrentRoom, kFxLayer);
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->host, nullptr);
    // The layer's stored value replaced the default, on the host.
    ASSERT_NE(fx->FindMember("g_Strength"), nullptr);
    EXPECT_EQ(Value_AsReal(fx->FindMember("g_Strength")), 2);
    EXPECT_EQ(fx->FindVarByName("g_Strength"), nullptr) << "parameters live on the host";
    EXPECT_EQ(Calls(), std::vector<std::string>({"room_start 20"}));

    // An instance shared by two layers steps once per frame.
    RValue shared;
    Value_InitObject(&shared, fx);
    Layer_SetEffect(CurrentRoom->GetLayer(kSecondLayer), &shared);
    Value_Free(&shared);
    CurrentRoom->AddEffectLayer(kSecondLayer);
    Calls().clear();
    EffectsManager::Step(CurrentRoom);
    EffectsManager::Step(CurrentRoom);
    EXPECT_EQ(Calls(), std::vector<std::string>({"step 20", "step 20"}));

    // A parameter set by the game reaches the host; the draw calls the layer methods.
    RValue strength;
    Value_InitReal(&strength, 0.3);
    EXPECT_TRUE(fx->SetParameter("g_Strength", &strength));
    EXPECT_FALSE(fx->SetParameter("g_Nothing", &strength));
    // The layer draw calls each layer's "layer_begin" and "layer_end" with
    // that layer's id, under the event context of the layer's draw event.
    Calls().clear();
    const int32_t savedObject = g_EventObject;
    Draw_Layers(DrawRegion{0, 0, 640, 480}, LAYER_SPACE_ROOM);
    EXPECT_EQ(Calls(), std::vector<std::string>({"layer_begin 3 arg 11i ev 11 8 0", "layer_end 3 arg 11i ev 11 8 0",
                                                 "layer_begin 3 arg 10i ev 10 8 0", "layer_end 3 arg 10i ev 10 8 0"}));
    EXPECT_EQ(g_EventObject, savedObject);
    // So does an event pass that walks the layers, with its own event.
    Layer_GetScriptInstance(true);
    Calls().clear();
    Draw_EventPass(DrawRegion{0, 0, 640, 480}, 8, 72, LAYER_SPACE_ROOM);
    EXPECT_EQ(Calls(), std::vector<std::string>({"layer_begin 3 arg 11i ev 11 8 72", "layer_end 3 arg 11i ev 11 8 72",
                                                 "layer_begin 3 arg 10i ev 10 8 72", "layer_end 3 arg 10i ev 10 8 72"}));
    // A disabled effect is left out.
    CurrentRoom->GetLayer(kSecondLayer)->effectEnabled = 0;
    Calls().clear();
    Draw_EventPass(DrawRegion{0, 0, 640, 480}, 8, 72, LAYER_SPACE_ROOM);
    EXPECT_EQ(Calls(), std::vector<std::string>({"layer_begin 3 arg 10i ev 10 8 72", "layer_end 3 arg 10i ev 10 8 72"}));

    // A hidden layer's effect does not step, but hears of the room's end.
    CurrentRoom->GetLayer(kFxLayer)->visible = false;
    CurrentRoom->GetLayer(kSecondLayer)->visible = false;
    Calls().clear();
    EffectsManager::Step(CurrentRoom);
    Room_End(false);
    EXPECT_EQ(Calls(), std::vector<std::string>({"room_end 3", "room_end 3"}));
}

// In a frame's step the layer effects step after the begin-step pass, just
// before the step pass.
TEST_F(EffectScriptTest, TheEffectsStepRunsBetweenTheBeginStepAndTheStepPass) {
    Room_Start(0, true);
    ASSERT_NE(CurrentRoom, nullptr);
    ASSERT_NE(Instance_CreateDepth(0, 0, 0, 0, nullptr, nullptr), nullptr);
    Calls().clear();
    DoAStep();
    EXPECT_EQ(Calls(), std::vector<std::string>({"begin step", "step 20", "step"}));
    Room_End(false);
}

// Each step scrolls every layer of the room by its speeds, visible or not.
TEST_F(EffectScriptTest, TheStepScrollsTheRoomsLayers) {
    Room_Start(0, true);
    ASSERT_NE(CurrentRoom, nullptr);
    CLayer* layer = CurrentRoom->GetLayer(kSecondLayer);
    ASSERT_NE(layer, nullptr);
    layer->hSpeed = 1;
    layer->vSpeed = -0.5f;
    layer->visible = false;
    DoAStep();
    DoAStep();
    EXPECT_FLOAT_EQ(layer->xOffset, 2);
    EXPECT_FLOAT_EQ(layer->yOffset, -1);
    Room_End(false);
}

// A layer script given as a method runs on the shared script-callback
// instance, under the layer's event context.
TEST_F(EffectScriptTest, A_LayerMethodScriptRunsOnTheScriptCallbackInstance) {
    static ZBObjectBase* seenSelf;
    static int32_t seenObject;
    seenSelf = nullptr;
    seenObject = -1;
    RValue method;
    Value_InitObject(&method, FunctionObject_Create(
                                  [](RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
                                      Value_InitUndefined(result);
                                      seenSelf = self;
                                      seenObject = g_EventObject;
                                  },
                                  0, false));
    Layer_RunScript(kFxLayer, &method, 8, 0);
    Value_Free(&method);
    EXPECT_NE(seenSelf, nullptr);
    EXPECT_EQ(seenSelf, g_CameraManager.ScriptInstance(false));
    EXPECT_EQ(seenObject, kFxLayer);
}

TEST_F(EffectScriptTest, ANameWithoutAConstructorMakesNothing) {
    EXPECT_EQ(EffectsManager::CreateInstance("effect_missing"), nullptr);
    EXPECT_EQ(EffectsManager::CreateInstance("_effect_missing"), nullptr);
    const EffectType* made = Effects_FindType("effect_missing");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind, EFFECT_KIND_SCRIPT);
    EXPECT_EQ(made->programName, "effect_missing");
}

TEST_F(EffectScriptTest, TheCollectorRunsTheEffectsCleanupOnce) {
    // A layer's effect survives young collections: the layers' root holds it.
    EffectInstance* layerEffect = EffectOf(Room_Get(0), kFxLayer);
    ASSERT_NE(layerEffect, nullptr);
    const int32_t slot = layerEffect->slotIndex;
    // What earlier games left goes first, without its clean-up (the game
    // that made it is not running).
    GC_CollectStep(0);
    GC_CollectStep(0);
    EXPECT_EQ(GC_ObjectAt(slot), layerEffect);
    g_GameRunning = true;
    EffectInstance* fx = EffectsManager::CreateInstance("effect_counter");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(Value_AsReal(fx->FindMember("g_Strength")), 0.5);  // the default
    Calls().clear();
    GC_CollectStep(0);
    GC_CollectStep(0);
    EXPECT_EQ(Calls(), std::vector<std::string>({"cleanup 5"}));
}

// The layers' root keeps a method that a layer's begin or end script holds:
// while either script still holds one, once the other no longer does, and
// not after neither does. Weak references held by globals tell whether the
// collector found each method unreachable.
TEST_F(EffectScriptTest, ALayersScriptMethodLivesWhileTheLayerHoldsIt) {
    Room_Start(0, true);
    ASSERT_NE(CurrentRoom, nullptr);
    CLayer* layer = CurrentRoom->GetLayer(kSecondLayer);
    ASSERT_NE(layer, nullptr);
    auto newMethod = [](const char* watcher) {
        RValue v;
        Value_InitObject(&v, FunctionObject_Create(
                                 [](RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
                                     Value_InitUndefined(result);
                                 },
                                 0, false));
        auto* weak = new CWeakRef();
        weak->SetTarget(v.obj);
        v.obj->AddWeakRef(weak);
        RValue held;
        Value_InitObject(&held, weak);
        g_GlobalObject->AddValue(watcher, &held, kPropertyPut);
        Value_Free(&held);
        return std::pair{v, weak};
    };
    auto [begin, beginWatch] = newMethod("fxtest_begin_watch");
    auto [end, endWatch] = newMethod("fxtest_end_watch");
    RValue none;
    Value_InitReal(&none, -1);
    Layer_SetBeginScript(layer, &begin);
    Layer_SetEndScript(layer, &end);
    Value_Free(&begin);
    Value_Free(&end);
    GC_CollectNow();
    EXPECT_NE(beginWatch->target, nullptr);
    EXPECT_NE(endWatch->target, nullptr);

    Layer_SetBeginScript(layer, &none);
    GC_CollectNow();
    EXPECT_EQ(beginWatch->target, nullptr);
    EXPECT_NE(endWatch->target, nullptr) << "the end script still holds its method";

    Layer_SetEndScript(layer, &none);
    GC_CollectNow();
    EXPECT_EQ(endWatch->target, nullptr);
    RValue undefined;
    Value_InitUndefined(&undefined);
    g_GlobalObject->AddValue("fxtest_begin_watch", &undefined, kPropertyPut);
    g_GlobalObject->AddValue("fxtest_end_watch", &undefined, kPropertyPut);
    Room_End(false);
}

TEST_F(EffectScriptTest, GameEndTakesEveryRoomsEffectsAway) {
    Room_Start(0, true);
    CRoom* running = CurrentRoom;
    CRoom* model = Room_Get(0);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(EffectOf(model, kFxLayer), nullptr);
    ASSERT_FALSE(model->effectLayerIds.empty());
    ASSERT_FALSE(running->effectLayerIds.empty());
    EffectsManager::Shutdown();
    EXPECT_EQ(EffectOf(model, kFxLayer), nullptr);
    EXPECT_EQ(EffectOf(running, kFxLayer), nullptr);
    EXPECT_TRUE(model->effectLayerIds.empty());
    EXPECT_TRUE(running->effectLayerIds.empty());
    // The next start gives the layers new effects.
    EffectsManager::Init();
    EXPECT_NE(EffectOf(model, kFxLayer), nullptr);
    EXPECT_EQ(model->effectLayerIds, std::vector<int32_t>({kFxLayer}));
}
