// Rollback sessions run frame by frame: a deterministic game passes the sync
// test, planted non-determinism is named by the diff report, the built-ins
// guard their order, and the single-player session passes inputs through.
#include <gtest/gtest.h>

#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/io/FileBuiltins.h"
#include "runner/io/GameSave.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Kwl.h"
#include "runner/function/Function_Random.h"
#include "runner/object/Instance_Create.h"
#include "runner/base/Timing.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Random.h"
#include "tests/net/RollbackFixture.h"
#include "tests/object/RunningGameFixture.h"

using rbtest::Obj;
using rbtest::RollbackGame;

namespace {

// Object indices of the test game.
constexpr int32_t kRunner = 0;  // the player object: moves with random steps, fires shots
constexpr int32_t kShot = 1;    // lives five steps
constexpr int32_t kWobbly = 2;  // the player object of the planted fault
constexpr int32_t kPlain = 3;   // not managed

// Changes every time it is read: what a step must never depend on.
int32_t g_outside = 0;
// Step events of player objects run, simulated again ones included.
int32_t g_runnerSteps = 0;

double Member(ZBObjectBase* o, const char* name) {
    RValue* cell = o->FindVarByName(name);
    return cell != nullptr ? Value_AsReal(cell) : -1;
}

void SetReal(ZBObjectBase* o, const char* name, double value) { o->AddReal(name, value, kPropertyPut); }

}  // namespace

KWL_EVENT(kwl_Object_oRunner_Create_0) {
    ZBObjectBase* self = selfObject();
    SetReal(self, "steps", 0);
    ZBObjectBase* stats = Rollback_NewStruct();
    stats->AddReal("speed", 1, kPropertyPut);
    self->AddObject("stats", stats, kPropertyPut);
    RValue* items = self->GetOrCreateVarByName("items");
    Array_PrepareForWrite(items, 2);
}

KWL_EVENT(kwl_Object_oRunner_Step_0) {
    auto* self = static_cast<CInstance*>(selfObject());
    ++g_runnerSteps;
    self->x += 1 + float(Random_IRandom(3));
    SetReal(self, "steps", Member(self, "steps") + 1);
    ZBObjectBase* stats = self->FindVarByName("stats")->obj;
    SetReal(stats, "speed", Member(stats, "speed") + Member(self, "player_id") + 1);
    RValue* items = self->FindVarByName("items");
    Value_SetReal(&items->arr->elements[1], Value_AsReal(&items->arr->elements[1]) + self->x);
    if (int32_t(Member(self, "steps")) % 20 == 0) {
        CInstance* shot = Instance_CreateDepth(kShot, self->x, self->y, 0, nullptr, nullptr);
        RValue ref;
        Value_InitRefTyped(&ref, REF_INSTANCE, shot->id);
        self->AddValue("lastShot", &ref, kPropertyPut);
    }
}

KWL_EVENT(kwl_Object_oShot_Create_0) { SetReal(selfObject(), "life", 5); }

KWL_EVENT(kwl_Object_oShot_Step_0) {
    auto* self = static_cast<CInstance*>(selfObject());
    self->y += 2;
    SetReal(self, "life", Member(self, "life") - 1);
    if (Member(self, "life") <= 0) Instance_Destroy(self, self, kTargetSelf, true, false);
}

KWL_EVENT(kwl_Object_oMover_Step_0) {
    auto* self = static_cast<CInstance*>(selfObject());
    self->x += 1;
    if (Room_Current == 0 && self->x == 5) Room_Goto(1);
}

KWL_EVENT(kwl_Object_oWobbly_Step_0) {
    auto* self = static_cast<CInstance*>(selfObject());
    self->x += 1;
    SetReal(self, "ticks", g_outside++);
}

// An unmanaged watcher: records the rollback start event and, when asked,
// makes a managed shot every step.
bool g_spawn = false;
std::vector<std::string> g_starts;

// With g_catchSpawn the report that refuses the shot throws and the step
// catches it, as game code may.
bool g_catchSpawn = false;
int32_t g_spawnsCaught = 0;

KWL_EVENT(kwl_Object_oWatcher_Step_0) {
    if (!g_spawn) return;
    if (!g_catchSpawn) {
        Instance_CreateDepth(kShot, 0, 0, 0, nullptr, nullptr);
        return;
    }
    g_ErrorsThrow = true;
    try {
        Instance_CreateDepth(kShot, 0, 0, 0, nullptr, nullptr);
    } catch (ZBKWLException&) {
        ++g_spawnsCaught;
    }
    g_ErrorsThrow = false;
}

bool g_drawSpawn = false;
int32_t g_draws = 0;

KWL_EVENT(kwl_Object_oWatcher_Draw_0) {
    ++g_draws;
    Random_Next();
    if (g_drawSpawn) Instance_CreateDepth(kShot, 0, 0, 0, nullptr, nullptr);
}

KWL_EVENT(kwl_Object_oWatcher_Other_77) {
    ZBObjectBase* param = Rollback_State().eventParam;
    g_starts.push_back("players=" + std::to_string(int(Member(param, "num_players"))) +
                       " first=" + std::to_string(int(Member(param, "first_start"))) +
                       " id=" + std::to_string(Rollback_State().eventId));
}

namespace {

constexpr int32_t kWatcher = 4;
constexpr int32_t kMover = 5;

class Session : public RollbackGame {
protected:
    bool LoadGame() {
        Obj runner{"oRunner", -1, {{EVENT_CREATE, 0, "kwl_Object_oRunner_Create_0"}, {EVENT_STEP, 0, "kwl_Object_oRunner_Step_0"}}};
        Obj shot{"oShot", -1, {{EVENT_CREATE, 0, "kwl_Object_oShot_Create_0"}, {EVENT_STEP, 0, "kwl_Object_oShot_Step_0"}}};
        Obj wobbly{"oWobbly", -1, {{EVENT_STEP, 0, "kwl_Object_oWobbly_Step_0"}}};
        Obj plain{"oPlain"};
        Obj watcher{"oWatcher", -1, {{EVENT_STEP, 0, "kwl_Object_oWatcher_Step_0"}, {EVENT_OTHER, 77, "kwl_Object_oWatcher_Other_77"},
                                        {EVENT_DRAW, 0, "kwl_Object_oWatcher_Draw_0"}}};
        Obj mover{"oMover", -1, {{EVENT_STEP, 0, "kwl_Object_oMover_Step_0"}}};
        watcher.persistent = true;
        runner.managed = shot.managed = wobbly.managed = mover.managed = true;
        g_spawn = g_drawSpawn = g_catchSpawn = false;
        g_spawnsCaught = 0;
        g_draws = 0;
        g_starts.clear();
        return LoadRollback({runner, shot, wobbly, plain, watcher, mover}, 2);
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Rollback_FrameCallback();
    }
    int64_t CurrentFrame() {
        return Rollback_State().currentFrame;
    }
};

TEST_F(Session, DeterministicGamePassesTheSyncTestForHundredsOfFrames) {
    ASSERT_TRUE(LoadGame());
    Call("rollback_define_player", {Real(kRunner)});
    Call("rollback_create_game", {Real(2)});
    EXPECT_TRUE(console.Has("Starting in local synctest mode, all events will fire twice.\n"));
    Frames(400);
    EXPECT_EQ(CurrentFrame(), 400);
    EXPECT_TRUE(Rollback_State().running);
    EXPECT_TRUE(console.Has("Creating 2 player objects in room.\n"));
    EXPECT_FALSE(console.Has("Diff")) << console.text.substr(console.text.find("=== Diff"), 3000);
    EXPECT_FALSE(console.Has("damaged"));

    // Both players moved every frame, shots came and went.
    std::vector<CInstance*> players;
    for (CInstance* inst : Managed()) {
        if (inst->objectIndex == kRunner) players.push_back(inst);
    }
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(Member(players[0], "steps"), 400);
    EXPECT_GE(players[0]->x, 400);
    EXPECT_EQ(Member(players[1], "player_id"), 1);
    RValue* lastShot = players[0]->FindVarByName("lastShot");
    ASSERT_NE(lastShot, nullptr);
    EXPECT_EQ(Value_Kind(lastShot), VALUE_REF);
}

TEST_F(Session, PlantedNonDeterminismIsNamedByTheDiffReport) {
    ASSERT_TRUE(LoadGame());
    Call("rollback_define_player", {Real(kWobbly)});
    Call("rollback_create_game", {Real(1)});
    Frames(5);
    EXPECT_TRUE(console.Has("============= Diff =============\n"));
    EXPECT_TRUE(console.Has("Instance 0 (oWobbly) diff in varMap.ticks: "));
    EXPECT_FALSE(console.Has("diff in i_x"));
    EXPECT_TRUE(console.Has("** state summary **\n"));
    EXPECT_TRUE(console.Has("- oWobbly, x: "));
    EXPECT_TRUE(console.Has("=========== End Diff ===========\n"));
}

TEST_F(Session, SinglePlayerPassesTheLocalInputThrough) {
    ASSERT_TRUE(LoadGame());
    Call("rollback_define_player", {Real(kRunner)});
    Call("rollback_create_game", {Real(1), Bool(false)});
    EXPECT_TRUE(console.Has("Starting in single player mode.\n"));
    Frames(3);
    EXPECT_EQ(CurrentFrame(), 3);
    TempValue info;
    Call("rollback_get_info", {Real(0)}, &info.v);
    ASSERT_EQ(Value_Kind(&info.v), VALUE_OBJECT);
    EXPECT_STREQ(Value_GetText(info.v.obj->FindVarByName("player_name")), "player 0");
    EXPECT_STREQ(Value_GetText(info.v.obj->FindVarByName("player_type")), "User");
    TempValue input;
    Call("rollback_get_input", {Real(0)}, &input.v);
    ASSERT_EQ(Value_Kind(&input.v), VALUE_OBJECT);
    EXPECT_EQ(Member(input.v.obj, "space"), 0);
    EXPECT_EQ(Member(input.v.obj, "space_pressed"), 0);

    // Leaving resets at the next frame; the frame after that is the main loop's.
    Call("rollback_leave_game");
    Frames(1);
    EXPECT_TRUE(console.Has("Resetting the game state\n"));
    EXPECT_FALSE(Rollback_State().created);
    Call("rollback_define_input", {});
    EXPECT_FALSE(console.Has("rollback_define_input must be called before"));
}

TEST_F(Session, BuiltinsRefuseWhatComesOutOfOrder) {
    ASSERT_TRUE(LoadGame());
    TempValue input;
    Call("rollback_get_input", {Real(0)}, &input.v);
    EXPECT_TRUE(console.Has("Do not read player input before the game has started. Call to rollback_get_input()."));
    EXPECT_EQ(Value_Kind(&input.v), VALUE_OBJECT);
    EXPECT_EQ(input.v.obj, nullptr);

    TempValue sync;
    Call("rollback_sync_on_frame", {}, &sync.v);
    EXPECT_FALSE(Value_AsBool(&sync.v));

    Call("rollback_create_game", {Real(2), Bool(false)});
    EXPECT_TRUE(console.Has("Multiplayer rollback is only supported in the velqrv target."));

    Call("rollback_define_player", {Real(kRunner)});
    EXPECT_TRUE(console.Has("rollback_define_player must be called before rollback_create_game"));
    Call("rollback_use_manual_start");
    EXPECT_TRUE(console.Has("rollback_use_manual_start must be called before rollback_create_game"));
}

// A session told it runs ahead (1005) skips whole frames until it has
// waited that many frames of the game's speed.
TEST_F(Session, ATimeSyncWaitSkipsFramesForItsTime) {
    ASSERT_TRUE(LoadGame());
    struct SpeedBack {
        double fps = GameSpeed_GetFPS(&g_GameSpeed);
        ~SpeedBack() { GameSpeed_SetFPS(&g_GameSpeed, fps); }
    } speedBack;
    GameSpeed_SetFPS(&g_GameSpeed, 50);
    Call("rollback_create_game", {Real(1), Bool(false)});
    Frames(3);
    ASSERT_EQ(CurrentFrame(), 3);
    SessionEvent wait;
    wait.code = kEventTimeSync;
    wait.a = 5;
    const int64_t start = Timing_Time();
    Rollback_GetSessionListener()->OnEvent(wait);
    EXPECT_NE(Rollback_State().eventId, kEventTimeSync);  // not posted to the game
    const int64_t target = Rollback_State().timeSyncTarget;
    EXPECT_GE(target, start + 100000);
    EXPECT_LE(target, Timing_Time() + 100000);
    Frames(3);
    if (Timing_Time() < target) EXPECT_EQ(CurrentFrame(), 3);
    while (Timing_Time() < target) {
        timespec t{0, 1000000};
        nanosleep(&t, nullptr);
    }
    Frames(1);
    EXPECT_EQ(CurrentFrame(), 4);
    EXPECT_EQ(Rollback_State().timeSyncTarget, 0);
}

// A multiplayer game is refused with its message and nothing else: no
// session, no frame driver; the game is created and active, the seed locked.
TEST_F(Session, AMultiplayerGameIsRefusedAndMakesNoSession) {
    ASSERT_TRUE(LoadGame());
    Call("rollback_define_player", {Real(kRunner)});
    TempValue text;
    Value_InitString(&text.v, "127.0.0.1:7000");
    Call("rollback_create_game", {Real(2), Bool(false), text.v});
    EXPECT_TRUE(console.Has("Multiplayer rollback is only supported in the velqrv target.")) << console.text;
    EXPECT_FALSE(console.Has("Starting"));
    EXPECT_EQ(Rollback_State().backend, nullptr);
    EXPECT_EQ(Rollback_State().sessionType, kSessionMultiplayer);
    EXPECT_TRUE(Rollback_State().created);
    EXPECT_TRUE(Rollback_State().active);
    EXPECT_TRUE(g_RandomSeedLocked);
    EXPECT_TRUE(Rollback_State().playerInfos.empty());
    Frames(3);
    EXPECT_EQ(CurrentFrame(), 0);
    EXPECT_FALSE(Rollback_State().running);
}

// A player count outside 1 to 4 is reported, and the game goes on with a
// session for the nearest count a session holds.
TEST_F(Session, APlayerCountOutOfRangeIsReportedAndTheGameGoesOn) {
    struct Case {
        double players;
        int32_t sessionPlayers;
    };
    ASSERT_TRUE(LoadGame());
    for (const Case& c : {Case{5, 4}, Case{0, 1}, Case{-3, 1}, Case{2147483647.0, 4}}) {
        SCOPED_TRACE(c.players);
        console.text.clear();
        Call("rollback_create_game", {Real(c.players)});
        EXPECT_TRUE(console.Has("rollback_create_game, number of players set to " +
                                std::to_string(int64_t(c.players)) + " but must be in the range 1 to 4."))
            << console.text;
        EXPECT_TRUE(console.Has("Starting in local synctest mode, all events will fire twice.\n"));
        ASSERT_NE(Rollback_State().backend, nullptr);
        EXPECT_EQ(Rollback_State().players, c.sessionPlayers);
        EXPECT_EQ(Rollback_State().playerInfos.size(), size_t(c.sessionPlayers));
        Frames(2);
        EXPECT_TRUE(Rollback_State().running);
        rbtest::ResetRollback();
    }
}

// The event variables read as nothing between events: no id, a null struct.
TEST_F(Session, TheEventParameterIsANullStructWhileNoEventRuns) {
    ASSERT_TRUE(LoadGame());
    TempValue param;
    ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("rollback_event_param"), 0, &param.v));
    EXPECT_EQ(Value_Kind(&param.v), VALUE_OBJECT);
    EXPECT_EQ(param.v.obj, nullptr);
    TempValue id;
    ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("rollback_event_id"), 0, &id.v));
    EXPECT_EQ(Value_AsReal(&id.v), 0);
}

// A local session has nobody to chat with: the message goes nowhere and
// game code gets no chat event for it.
TEST_F(Session, ChatInALocalSessionSendsNothing) {
    ASSERT_TRUE(LoadGame());
    Call("rollback_create_game", {Real(2)});
    Frames(1);
    const int64_t eventBefore = Rollback_State().eventId;
    console.text.clear();
    TempValue text;
    Value_InitString(&text.v, "hello");
    Call("rollback_chat", {text.v});
    Call("rollback_chat", {text.v, Real(1)});
    EXPECT_FALSE(console.Has("chat"));
    EXPECT_EQ(Rollback_State().eventId, eventBefore);
    EXPECT_NE(Rollback_State().eventId, kEventChat);
}

// An event whose handling throws (here the layer error of a joined player
// while reports are script exceptions) leaves its parameter struct to the
// collector. Only a networked backend sends this event, so the listener is
// called as such a backend would call it.
TEST_F(Session, AnEventWhoseHandlingThrowsHoldsNothingFromTheCollector) {
    ASSERT_TRUE(LoadGame());
    Rollback_State().playerLayerName = "Nowhere";
    SessionEvent joined;
    joined.code = kEventPlayerJoined;
    joined.player = 1;
    struct Throwing {
        Throwing() { g_ErrorsThrow = true; }
        ~Throwing() { g_ErrorsThrow = false; }
    } throwing;
    // A first script exception makes what every later one shares.
    EXPECT_THROW(Error_ReportRuntime("first"), ZBKWLException);
    const int32_t held = g_ObjectContainer->map->count;
    EXPECT_THROW(Rollback_GetSessionListener()->OnEvent(joined), ZBKWLException);
    EXPECT_EQ(g_ObjectContainer->map->count, held);
}

TEST_F(Session, InfoOfASyncTestNamesEachLocalPlayer) {
    ASSERT_TRUE(LoadGame());
    Call("rollback_define_player", {Real(kRunner)});
    Call("rollback_create_game", {Real(2)});
    Frames(1);
    TempValue guest;
    Call("rollback_get_info", {Real(1)}, &guest.v);
    EXPECT_STREQ(Value_GetText(guest.v.obj->FindVarByName("player_name")), "player 1");
    EXPECT_STREQ(Value_GetText(guest.v.obj->FindVarByName("player_type")), "Guest");
    TempValue outside;
    Call("rollback_get_info", {Real(5)}, &outside.v);
    EXPECT_TRUE(console.Has("Info player_id 5 is out of range."));
    ASSERT_EQ(Value_Kind(&outside.v), VALUE_OBJECT);
    EXPECT_EQ(outside.v.obj->varMap == nullptr ? 0 : outside.v.obj->varMap->count, 0);
}

TEST_F(Session, TheStartEventFiresOnceWhenTheGameRuns) {
    ASSERT_TRUE(LoadGame());
    Create(kWatcher);
    Call("rollback_define_player", {Real(kRunner)});
    Call("rollback_create_game", {Real(3)});
    Frames(4);
    EXPECT_EQ(g_starts, std::vector<std::string>{"players=3 first=1 id=0"});
}

// While rollback frames replace the main loop's update, a queued game load
// stays queued: no rollback frame applies it.
TEST_F(Session, AQueuedGameLoadStaysQueuedWhileRollbackFramesRun) {
    ASSERT_TRUE(LoadGame());
    Call("rollback_define_player", {Real(kRunner)});
    Call("rollback_create_game", {Real(1)});
    Frames(2);
    TempValue buffer;
    Call("buffer_create", {Real(64), Real(1), Real(1)}, &buffer.v);
    Call("game_load_buffer", {buffer.v});
    ASSERT_TRUE(GameSave_LoadPending());
    Frames(3);
    EXPECT_TRUE(GameSave_LoadPending());
    EXPECT_EQ(CurrentFrame(), 5);
    GameSave_ApplyQueued();  // an empty buffer: refused, and the queue is empty again
    Call("buffer_delete", {buffer.v});
}

TEST_F(Session, ManagedInstancesCannotBeMadeBeforeTheGameRuns) {
    ASSERT_TRUE(LoadGame());
    Create(kWatcher);
    g_spawn = true;
    Call("rollback_use_manual_start");
    Call("rollback_create_game", {Real(1), Bool(false)});
    Frames(1);
    EXPECT_TRUE(console.Has("Unable to create managed object during draw or destroy event and before the rollback "
                            "start event. Managed object can't be changed before the game has started"));
}

// The refusal comes before the instance is made: when it throws, no id is
// used and no half-made instance is left in its object's lists.
TEST_F(Session, AManagedInstanceRefusedByAThrowingReportIsNotMadeAtAll) {
    ASSERT_TRUE(LoadGame());
    Create(kWatcher);
    g_spawn = g_catchSpawn = true;
    Call("rollback_use_manual_start");
    Call("rollback_create_game", {Real(1), Bool(false)});
    const int32_t lastId = Instance_LastId;
    Frames(1);
    ASSERT_GT(g_spawnsCaught, 0);
    EXPECT_EQ(Instance_LastId, lastId);
    EXPECT_EQ(Object_FindByIndex(kShot)->instances.count, 0);
}

TEST_F(Session, DrawEventsChangeNeitherManagedInstancesNorTheSimulationsRandomNumbers) {
    ASSERT_TRUE(LoadGame());
    Create(kWatcher);
    Call("rollback_define_player", {Real(kWobbly)});
    Call("rollback_create_game", {Real(1), Bool(false)});
    Frames(2);
    uint8_t before[72];
    memcpy(before, Rollback_State().sessionRandom, sizeof before);
    g_drawSpawn = true;
    Frames(3);
    ASSERT_GT(g_draws, 0);
    EXPECT_EQ(memcmp(before, Rollback_State().sessionRandom, sizeof before), 0);
    EXPECT_TRUE(console.Has("Managed object can't be changed during the draw event"));
}

// While the game is active, a managed instance's variables are not written
// while the session holds them read-only, nor given a reference to an
// unmanaged instance; other writes go through.
TEST_F(Session, WritesToManagedInstancesAreGuardedWhileTheGameIsActive) {
    ASSERT_TRUE(LoadGame());
    Call("rollback_define_player", {Real(kRunner)});
    Call("rollback_create_game", {Real(1), Bool(false)});
    Frames(2);
    ASSERT_FALSE(Managed().empty());
    CInstance* player = Managed()[0];
    CInstance* plain = Create(kPlain);
    const int32_t id = Variable_GetMemberId(nullptr, "guarded");
    const int32_t whole = static_cast<int32_t>(kIndexWholeValue);
    RValue one = Real(1);
    RValue toPlain;
    Value_InitRefTyped(&toPlain, REF_INSTANCE, plain->id);
    RValue toPlayer;
    Value_InitRefTyped(&toPlayer, REF_INSTANCE, player->id);

    const char* reason = g_ManagedObjectGuardReason;
    ++g_ManagedObjectGuard;
    g_ManagedObjectGuardReason = "Held by the test.";
    EXPECT_TRUE(player->SetVariable(id, whole, &one));
    --g_ManagedObjectGuard;
    g_ManagedObjectGuardReason = reason;
    EXPECT_TRUE(console.Has("Writing to variable 'guarded' in managed object 'oRunner' which is read-only. Held by the test."))
        << console.text;
    EXPECT_TRUE(player->SetVariable(id, whole, &toPlain));
    EXPECT_TRUE(console.Has("Writing reference to unmanaged object 'oPlain' to variable 'guarded' in managed object 'oRunner'."));
    EXPECT_EQ(player->FindVarById(id), nullptr);

    EXPECT_TRUE(player->SetVariable(id, whole, &toPlayer));
    ASSERT_NE(player->FindVarById(id), nullptr);
    EXPECT_EQ(player->FindVarById(id)->kind, VALUE_REF);
    EXPECT_TRUE(plain->SetVariable(id, whole, &toPlain));
    ASSERT_NE(plain->FindVarById(id), nullptr);
    EXPECT_EQ(plain->FindVarById(id)->kind, VALUE_REF);
}

TEST_F(Session, ARoomChangeAtASynchronisedFrameMakesThePlayersAgain) {
    ASSERT_TRUE(LoadGame());
    Create(kWatcher);
    Call("rollback_define_player", {Real(kMover)});
    Call("rollback_create_game", {Real(1)});
    Frames(12);
    EXPECT_EQ(Room_Current, 1);
    EXPECT_TRUE(console.Has("Success sync_on_frame: 4, change room to 1.\n")) << console.text.substr(0, 3000);
    EXPECT_EQ(g_starts, (std::vector<std::string>{"players=1 first=1 id=0", "players=1 first=0 id=0"}));
    ASSERT_EQ(Managed().size(), 1u);
    EXPECT_EQ(Managed()[0]->objectIndex, kMover);
    EXPECT_FALSE(console.Has("Diff"));
}

TEST_F(Session, ManualStartWaitsForStartGame) {
    ASSERT_TRUE(LoadGame());
    Call("rollback_use_manual_start");
    Call("rollback_define_player", {Real(kRunner)});
    Call("rollback_create_game", {Real(1), Bool(false)});
    Frames(2);
    EXPECT_FALSE(Rollback_State().running);
    EXPECT_EQ(Managed().size(), 0u);
    Call("rollback_start_game");
    Frames(2);
    EXPECT_TRUE(Rollback_State().running);
    EXPECT_EQ(CurrentFrame(), 2);
}

}  // namespace

namespace {

TEST_F(Session, PreferencesSetBeforeTheGameReachEveryLocalPlayer) {
    ASSERT_TRUE(LoadGame());
    Call("rollback_use_player_prefs");
    ZBObjectBase* prefs = Rollback_NewStruct();
    prefs->AddReal("colour", 3, kPropertyPut);
    RValue value;
    Value_InitObject(&value, prefs);
    value.flags = 0;
    Call("rollback_set_player_prefs", {value});
    Call("rollback_define_player", {Real(kRunner)});
    Call("rollback_create_game", {Real(2)});
    EXPECT_TRUE(console.Has("Preferences set for player 0.\n"));
    EXPECT_TRUE(console.Has("Preferences set for player 1.\n"));
    // With preferences in use the game waits for its start.
    Frames(1);
    EXPECT_FALSE(Rollback_State().running);
    Call("rollback_start_game");
    Frames(2);
    EXPECT_TRUE(Rollback_State().running);
    TempValue got;
    Call("rollback_get_player_prefs", {Real(1)}, &got.v);
    ASSERT_EQ(Value_Kind(&got.v), VALUE_OBJECT);
    EXPECT_EQ(Member(got.v.obj, "colour"), 3);
    RValue* own = Managed()[0]->FindVarByName("player_prefs");
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(Value_Kind(own), VALUE_OBJECT);
    EXPECT_EQ(Member(own->obj, "colour"), 3);
}

// A member whose object the reader cannot make again (a weak reference)
// comes back as an object value holding no object; the members beside it
// come back whole.
TEST_F(Session, PreferencesKeepAnObjectTheyCannotRemakeAsNoObject) {
    ASSERT_TRUE(LoadGame());
    Call("rollback_use_player_prefs");
    ZBObjectBase* prefs = Rollback_NewStruct();
    RValue asValue;
    Value_InitObject(&asValue, prefs);
    asValue.flags = 0;
    TempValue weak;
    Call("weak_ref_create", {asValue}, &weak.v);
    ASSERT_EQ(Value_Kind(&weak.v), VALUE_OBJECT);
    prefs->AddValue("watch", &weak.v, kPropertyPut);
    prefs->AddReal("colour", 3, kPropertyPut);
    Call("rollback_set_player_prefs", {asValue});
    Call("rollback_define_player", {Real(kRunner)});
    Call("rollback_create_game", {Real(1)});
    EXPECT_TRUE(console.Has("No idea how to create OBJECT_KIND=6."));
    TempValue got;
    Call("rollback_get_player_prefs", {Real(0)}, &got.v);
    ASSERT_EQ(Value_Kind(&got.v), VALUE_OBJECT);
    EXPECT_EQ(Member(got.v.obj, "colour"), 3);
    RValue* watch = got.v.obj->FindVarByName("watch");
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(Value_Kind(watch), VALUE_OBJECT);
    EXPECT_EQ(watch->obj, nullptr);
}

TEST_F(Session, TheApiServerTakesItsHostFromTheLaunchParameters) {
    ASSERT_TRUE(LoadGame());
    const int32_t id = Variable_FindIdByName("rollback_api_server");
    File_SetParameters({"game", "api_env", "api_env=example.test"});
    TempValue server;
    ASSERT_TRUE(BuiltinVar_Get(nullptr, id, int32_t(kIndexWholeValue), &server.v));
    EXPECT_STREQ(Value_GetText(&server.v), "https://example.test");
    File_SetParameters({});
    TempValue plain;
    ASSERT_TRUE(BuiltinVar_Get(nullptr, id, int32_t(kIndexWholeValue), &plain.v));
    EXPECT_STREQ(Value_GetText(&plain.v), "https://");
}

// The rollback frame as the running program reaches it: the create-game
// built-in installs it into the main loop, which hands it each whole frame;
// the reset frame after leaving hands the frames back to the main loop.
class RollbackMainLoop : public objtest::RunningGame {
protected:
    void SetUp() override {
        RunningGame::SetUp();
        rbtest::ResetRollback();
        g_starts.clear();
        g_runnerSteps = 0;
        StartDevice();
        Obj runner{"oRunner", -1, {{EVENT_CREATE, 0, "kwl_Object_oRunner_Create_0"}, {EVENT_STEP, 0, "kwl_Object_oRunner_Step_0"}}};
        Obj shot{"oShot", -1, {{EVENT_CREATE, 0, "kwl_Object_oShot_Create_0"}, {EVENT_STEP, 0, "kwl_Object_oShot_Step_0"}}};
        Obj watcher{"oWatcher", -1, {{EVENT_OTHER, 77, "kwl_Object_oWatcher_Other_77"}}};
        runner.managed = shot.managed = true;
        ASSERT_TRUE(Load({runner, shot, watcher}));
        StartGame();
        CurrentRoom->AddLayer(7, 0, "Instances");
        ASSERT_NE(Instance_CreateDepth(2, 0, 0, 0, nullptr, nullptr), nullptr);
    }
    void TearDown() override {
        rbtest::ResetRollback();
        RunningGame::TearDown();
    }
    static void Call(const char* name, std::initializer_list<RValue> args) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
        const char* rowName = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = 0;
        Builtin_GetEntry(id, &rowName, &routine, &count);
        std::vector<RValue> argv(args);
        TempValue result;
        routine(&result.v, nullptr, nullptr, int(argv.size()), argv.data());
    }
    static RValue Real(double d) {
        RValue v;
        Value_InitReal(&v, d);
        v.flags = 0;
        return v;
    }
};

TEST_F(RollbackMainLoop, TheMainLoopHandsEachFrameToTheGameUntilItIsLeft) {
    Call("rollback_define_player", {Real(0)});
    Call("rollback_create_game", {Real(1), Real(0)});  // single player
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(g_starts, (std::vector<std::string>{"players=1 first=1 id=0"}));
    EXPECT_EQ(Rollback_State().currentFrame, 3);
    EXPECT_EQ(g_runnerSteps, 3);  // the player object, made at the start, steps once a frame

    Call("rollback_leave_game", {});
    Frame();
    EXPECT_TRUE(console.Has("Resetting the game state\n"));
    EXPECT_EQ(g_runnerSteps, 3);  // the reset frame runs nothing else
    Frame();
    EXPECT_EQ(g_runnerSteps, 4);  // an ordinary frame of the main loop
    EXPECT_EQ(Rollback_State().currentFrame, 0);
}

// Leaving a game that made no session (a refused multiplayer game) ends it
// too: a game created after that runs.
TEST_F(RollbackMainLoop, AGameCreatedAfterLeavingARefusedOneRuns) {
    Call("rollback_define_player", {Real(0)});
    Call("rollback_create_game", {Real(2), Real(0)});  // multiplayer: refused
    EXPECT_EQ(Rollback_State().backend, nullptr);
    Call("rollback_leave_game", {});
    Frame();
    Call("rollback_create_game", {Real(1), Real(0)});
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(Rollback_State().running);
    EXPECT_EQ(Rollback_State().currentFrame, 3);
    EXPECT_EQ(g_starts, (std::vector<std::string>{"players=1 first=1 id=0"}));
}

}  // namespace
