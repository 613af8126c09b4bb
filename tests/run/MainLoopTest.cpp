// The main loop driven one frame at a time under a clock the test moves:
// the order of a frame's events, pacing, the room change codes after a
// frame, persistent instances and rooms, and the end of the run.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/debug/Profiler.h"
#include "runner/debug/Profiler_State.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/io/BufferManager.h"
#include "runner/io/GameSave.h"
#include "runner/run/Window.h"
#include "runner/input/IO_Main.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/Texture_Internal.h"
#include "runner/input/IO_VirtualKeys.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/MPGrid.h"
#include "runner/object/TimeSource.h"
#include "runner/object/Timeline.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/RoomLife_Internal.h"
#include "runner/run/SharedRunnerBlock.h"
#include "runner/sprite/Sprite.h"
#include "tests/object/ObjectFixture.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/sequence/SequenceFixture.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/run/ParentBlock.h"
#include "tests/support/ObjectRecycleLists.h"
#include "tests/support/ProfiledSections.h"
#include "tests/support/ConsoleSink.h"
#include "tests/support/InProcessRunner.h"
#include "tests/support/GCSteps.h"
#include "tests/support/ScopedEnv.h"

using namespace kwl;
using objtest::Ev;
using objtest::Log;
using objtest::Obj;

namespace {

// The instances waiting on the transition list.
int32_t CarriedCount() {
    int32_t n = 0;
    for (const CarriedInstance& c : g_CarriedInstances) n += c.inst != nullptr ? 1 : 0;
    return n;
}

// Object indices of the test game.
constexpr int32_t kLogger = 0;   // logs every event of a frame
constexpr int32_t kGoer = 1;     // asks for room 1 in its first begin step
constexpr int32_t kTraveller = 2;  // persistent
constexpr int32_t kStayer = 3;   // not persistent
constexpr int32_t kKeeper = 4;   // persistent, with a clean-up event only
constexpr int32_t kListener = 5;  // logs the system events

// The clock the loop paces with: moved by the test and by every sleep.
int64_t g_now = 0;
std::vector<int64_t> g_sleeps;
int64_t FakeClock() { return g_now; }
void FakeSleep(int64_t micros) {
    g_sleeps.push_back(micros);
    g_now += micros;
}

bool g_gotoDone = false;

void Note(const char* what) { Log().push_back(what); }
std::string RoomText() { return std::to_string(Room_Current); }

}  // namespace

KWL_EVENT(kwl_Object_oLogger_Create_0) {
    Note("create");
    static_cast<CInstance*>(selfObject())->alarm[0] = 1;
}
KWL_EVENT(kwl_Object_oLogger_Step_1) { Note("begin step"); }
KWL_EVENT(kwl_Object_oLogger_Alarm_0) { Note("alarm 0"); }
KWL_EVENT(kwl_Object_oLogger_Step_0) { Note("step"); }
KWL_EVENT(kwl_Object_oLogger_Step_2) { Note("end step"); }
KWL_EVENT(kwl_Object_oLogger_Other_0) { Note("outside room"); }
KWL_EVENT(kwl_Object_oLogger_Other_7) { Note("animation end"); }
KWL_EVENT(kwl_Object_oLogger_Draw_76) { Note("pre-draw"); }
KWL_EVENT(kwl_Object_oLogger_Draw_72) { Note("draw begin"); }
KWL_EVENT(kwl_Object_oLogger_Draw_0) { Note("draw"); }
KWL_EVENT(kwl_Object_oLogger_Draw_73) { Note("draw end"); }
KWL_EVENT(kwl_Object_oLogger_Draw_77) { Note("post-draw"); }
KWL_EVENT(kwl_Object_oLogger_Draw_74) { Note("gui begin"); }
KWL_EVENT(kwl_Object_oLogger_Draw_64) { Note("gui"); }
KWL_EVENT(kwl_Object_oLogger_Draw_75) { Note("gui end"); }

KWL_EVENT(kwl_Object_oGoer_Step_1) {
    Note("goer begin step");
    if (!g_gotoDone) {
        g_gotoDone = true;
        Room_Goto(1);
    }
}
KWL_EVENT(kwl_Object_oGoer_Step_0) { Note("goer step"); }
KWL_EVENT(kwl_Object_oGoer_Step_2) { Note("goer end step"); }
KWL_EVENT(kwl_Object_oGoer_Draw_0) { Note("goer draw"); }
KWL_EVENT(kwl_Object_oGoer_Other_5) { Log().push_back("goer room end " + RoomText()); }

KWL_EVENT(kwl_Object_oTraveller_Create_0) { Note("traveller create"); }
KWL_EVENT(kwl_Object_oTraveller_Other_4) { Log().push_back("traveller room start " + RoomText()); }
KWL_EVENT(kwl_Object_oTraveller_Other_5) { Log().push_back("traveller room end " + RoomText()); }
KWL_EVENT(kwl_Object_oTraveller_Other_3) { Note("traveller game end"); }
KWL_EVENT(kwl_Object_oTraveller_Other_2) { Note("traveller game start"); }

KWL_EVENT(kwl_Script_on_game_end) { Note("end script"); }
KWL_EVENT(kwl_GlobalScript_ends) {
    Note("first file's code");
    Game_EndDirect(0, nullptr);
}
KWL_EVENT(kwl_GlobalScript_after) { Note("second file's code"); }

KWL_EVENT(kwl_Object_oStayer_Other_4) { Log().push_back("stayer room start " + RoomText()); }
KWL_EVENT(kwl_Object_oStayer_Other_5) { Log().push_back("stayer room end " + RoomText()); }
KWL_EVENT(kwl_Object_oStayer_CleanUp_0) { Note("stayer clean-up"); }
KWL_EVENT(kwl_Object_oKeeper_CleanUp_0) { Note("keeper clean-up"); }
KWL_EVENT(kwl_Object_oListener_Other_75) { Note("system event"); }
KWL_EVENT(kwl_Object_oHearer_Other_76) {
    Note("message");
    Room_Goto(1);
}

namespace {

class Loop : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        g_now = 1000000;
        g_sleeps.clear();
        g_gotoDone = false;
        MainLoop_SetClock(FakeClock, FakeSleep);
        g_MainLoopTiming = MainLoopTiming();
        g_MainLoopTiming.method = 0;
        Obj stayer{"oStayer",
                   -1,
                   {{EVENT_OTHER, 4, "kwl_Object_oStayer_Other_4"},
                    {EVENT_OTHER, 5, "kwl_Object_oStayer_Other_5"},
                    {EVENT_CLEANUP, 0, "kwl_Object_oStayer_CleanUp_0"}}};
        Obj traveller{"oTraveller",
                      -1,
                      {{EVENT_CREATE, 0, "kwl_Object_oTraveller_Create_0"},
                       {EVENT_OTHER, 2, "kwl_Object_oTraveller_Other_2"},
                       {EVENT_OTHER, 3, "kwl_Object_oTraveller_Other_3"},
                       {EVENT_OTHER, 4, "kwl_Object_oTraveller_Other_4"},
                       {EVENT_OTHER, 5, "kwl_Object_oTraveller_Other_5"}}};
        traveller.persistent = true;
        Obj keeper{"oKeeper", -1, {{EVENT_CLEANUP, 0, "kwl_Object_oKeeper_CleanUp_0"}}};
        keeper.persistent = true;
        ASSERT_TRUE(Load({{"oLogger",
                           -1,
                           {{EVENT_CREATE, 0, "kwl_Object_oLogger_Create_0"},
                            {EVENT_STEP, 1, "kwl_Object_oLogger_Step_1"},
                            {EVENT_ALARM, 0, "kwl_Object_oLogger_Alarm_0"},
                            {EVENT_STEP, 0, "kwl_Object_oLogger_Step_0"},
                            {EVENT_STEP, 2, "kwl_Object_oLogger_Step_2"},
                            {EVENT_OTHER, 0, "kwl_Object_oLogger_Other_0"},
                            {EVENT_OTHER, 7, "kwl_Object_oLogger_Other_7"},
                            {EVENT_DRAW, 76, "kwl_Object_oLogger_Draw_76"},
                            {EVENT_DRAW, 72, "kwl_Object_oLogger_Draw_72"},
                            {EVENT_DRAW, 0, "kwl_Object_oLogger_Draw_0"},
                            {EVENT_DRAW, 73, "kwl_Object_oLogger_Draw_73"},
                            {EVENT_DRAW, 77, "kwl_Object_oLogger_Draw_77"},
                            {EVENT_DRAW, 74, "kwl_Object_oLogger_Draw_74"},
                            {EVENT_DRAW, 64, "kwl_Object_oLogger_Draw_64"},
                            {EVENT_DRAW, 75, "kwl_Object_oLogger_Draw_75"}}},
                          {"oGoer",
                           -1,
                           {{EVENT_STEP, 1, "kwl_Object_oGoer_Step_1"},
                            {EVENT_STEP, 0, "kwl_Object_oGoer_Step_0"},
                            {EVENT_STEP, 2, "kwl_Object_oGoer_Step_2"},
                            {EVENT_DRAW, 0, "kwl_Object_oGoer_Draw_0"},
                            {EVENT_OTHER, 5, "kwl_Object_oGoer_Other_5"}}},
                          traveller,
                          stayer,
                          keeper,
                          {"oListener", -1, {{EVENT_OTHER, 75, "kwl_Object_oListener_Other_75"}}}},
                         3));
        // The fixture made the rooms and ran room 0's template; the loop runs
        // copies of the templates instead.
        CurrentRoom = nullptr;
        Room_Current = -1;
        Game_Prepare();
        GameSpeed_SetFPS(&g_GameSpeed, 60);
    }
    void TearDown() override {
        Runner_Finalise();
        MainLoop_SetClock(nullptr, nullptr);
        g_MainLoopTiming = MainLoopTiming();
        Game::TearDown();
    }

    // Starts the game and makes an instance of object in the first room.
    CInstance* StartWith(int32_t object) {
        Run_Start();
        EXPECT_TRUE(Run_IsRunning());
        return object >= 0 ? Instance_CreateDepth(object, 10, 10, 0, nullptr, nullptr) : nullptr;
    }

    // One frame after `work` microseconds of the previous frame's work.
    int32_t Frame(int64_t work = 0) {
        g_now += work;
        return MainLoop_Frame();
    }
};

// A profiled frame opens a section for each phase: the passes, the motion,
// the checks between passes, the wait, the step and the draw of the room
// and of its view.
TEST_F(Loop, AProfiledFrameOpensTheSectionsOfItsPhases) {
    StartWith(kLogger);
    const std::set<uint32_t> sections = proftest::ProfiledSections([&] {
        Frame();
        Frame(1000);
    });
    for (uint32_t id : {kProfileHandleStep, kProfileHandleInstanceMovement, kProfileUpdateActiveLists,
                        kProfileHandleAlarm, kProfileHandleMouse, kProfileHandleOther, kProfileDrawRoom,
                        kProfileDrawTheRoom, kProfileRoomSpeedSync, kProfileDoAStep}) {
        EXPECT_EQ(sections.count(id), 1u) << id;
    }
}

TEST_F(Loop, FramesRunTheirEventsInFrameOrder) {
    StartWith(kLogger);
    Frame();
    Frame();
    const std::vector<std::string> draw = {"pre-draw", "draw begin", "draw", "draw end",
                                           "post-draw", "gui begin", "gui", "gui end"};
    std::vector<std::string> expected = {"create", "begin step", "alarm 0", "step", "end step"};
    expected.insert(expected.end(), draw.begin(), draw.end());
    expected.insert(expected.end(), {"begin step", "step", "end step"});
    expected.insert(expected.end(), draw.begin(), draw.end());
    // An instance without a sprite has no frames to wrap: no animation end.
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(g_FramesDrawn, 2);
}

// The nursery's temporary blocks live until the frame ends: the next frame
// gives them up, and its main buffer has grown to what the last frame took.
TEST_F(Loop, EachFrameResetsTheNursery) {
    StartWith(-1);
    Frame();
    const size_t before = g_NurseryCapacity;
    ASSERT_NE(Nursery_Acquire(before + 4096), nullptr);  // more than the main buffer holds
    EXPECT_GT(g_NurseryCapacity, g_NurseryMainSize);
    Frame();
    EXPECT_EQ(g_NurseryMainSize, g_NurseryCapacity);
    EXPECT_GE(g_NurseryMainSize, before + 4096);
}

std::string g_printed;
void PrintInto(void*, const char* text) { g_printed += text; }

TEST_F(Loop, TheFirstRoomStartPrintsTheMemoryUsage) {
    g_printed.clear();
    Console_SetSink(PrintInto, nullptr);
    StartWith(-1);
    Console_SetSink(nullptr, nullptr);
    // Once, when the game start has entered its first room.
    const size_t usage = g_printed.find("Total memory used = ");
    ASSERT_NE(usage, std::string::npos) << g_printed;
    EXPECT_GT(usage, g_printed.find("About to startroom"));
    EXPECT_EQ(g_printed.find("Total memory used = ", usage + 1), std::string::npos) << g_printed;
}

// The image index moves by the image speed times the sprite's own speed, per
// game frame or in frames per second over the game's 60, and wraps at the
// frame count with one animation-end event; without a sprite it moves by the
// image speed alone and, with no frames to wrap at, raises no animation end.
TEST_F(Loop, TheAnimationAdvancesByTheSpritesPlaybackSpeed) {
    CInstance* inst = StartWith(kLogger);
    const int32_t sprite = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(sprite);
    ASSERT_NE(s, nullptr);
    s->frameCount = 4;
    struct Case {
        bool withSprite;
        int32_t speedType;  // 1 per game frame, 0 frames per second
        float playbackSpeed, imageSpeed, before, after;
        bool wraps;
    };
    const Case cases[] = {
        {true, 1, 1, 1, 3, 0, true},     // 4 frames per game frame: 3 wraps to 0
        {true, 1, 2, 0.5f, 1, 2, false},
        {true, 0, 30, 1, 1, 1.5f, false},  // 30 frames per second at 60
        {true, 0, 30, 2, 3.5f, 0.5f, true},
        {true, 1, 1, -1, 0, 3, true},    // below frame 0 wraps to the last frames
        {false, 1, 30, 0.5f, 1, 1.5f, false},
        {false, 1, 30, -2, 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speedType) + " " + std::to_string(c.playbackSpeed) + " " +
                     std::to_string(c.imageSpeed) + " " + std::to_string(c.before));
        s->playbackSpeedType = c.speedType;
        s->playbackSpeed = c.playbackSpeed;
        inst->spriteIndex = c.withSprite ? sprite : -1;
        inst->imageSpeed = c.imageSpeed;
        inst->imageIndex = c.before;
        Log().clear();
        Instance_AdvanceAnimation(inst);
        EXPECT_FLOAT_EQ(inst->imageIndex, c.after);
        EXPECT_EQ(Log(), c.wraps ? std::vector<std::string>{"animation end"} : std::vector<std::string>{});
    }
    inst->spriteIndex = -1;
    Sprite_Delete(sprite);
}

TEST_F(Loop, MotionMovesInstancesBetweenStepAndEndStep) {
    CInstance* inst = StartWith(kLogger);
    inst->SetHSpeed(-20);  // x 10 -> -10: outside the room after the move
    Frame();
    EXPECT_FLOAT_EQ(inst->x, -10);
    EXPECT_FLOAT_EQ(inst->xPrevious, 10);
    const std::vector<std::string>& log = Log();
    auto at = [&](const char* what) { return std::find(log.begin(), log.end(), what) - log.begin(); };
    EXPECT_LT(at("step"), at("outside room"));
    EXPECT_LT(at("outside room"), at("end step"));
}

TEST_F(Loop, RoomGotoInBeginStepSkipsTheRestOfTheFrame) {
    StartWith(kGoer);
    CInstance* logger = Instance_CreateDepth(kLogger, 0, 0, 0, nullptr, nullptr);
    Log().clear();
    EXPECT_EQ(Frame(), 60);
    // The begin-step pass completes, then the step stops: no step, end step
    // or draw event in that frame.
    EXPECT_EQ(Log(), (std::vector<std::string>{"begin step", "goer begin step", "goer room end 0"}));
    EXPECT_EQ(Room_Current, 1);
    EXPECT_EQ(RoomChangeCode, kRoomChangeNone);
    EXPECT_EQ(g_FramesDrawn, 0);
    // Room 0 is not persistent: its copy and its instances are gone.
    EXPECT_EQ(Room_GetRunning(0), nullptr);
    EXPECT_EQ(Instance_FindById(logger->id), nullptr);
    EXPECT_EQ(CurrentRoom->activeCount, 0);
}

// Every flush of the pending lists is a profiled section, also the draw's.
TEST_F(Loop, TheDrawsFlushesAreProfiled) {
    StartWith(kLogger);
    const std::set<uint32_t> sections = proftest::ProfiledSections([] { MainLoop_Draw(); });
    EXPECT_EQ(sections.count(kProfileUpdateActiveLists), 1u);
}

// Virtual keys belong to their room: they stay over frames and go when the
// room ends.
TEST_F(Loop, RoomEndDeletesTheVirtualKeys) {
    IO_Init(nullptr, false, false);
    StartWith(-1);
    ASSERT_EQ(IO_VirtualKeyAdd(0, 0, 10, 10, 'A'), 1);
    ASSERT_EQ(IO_VirtualKeyAdd(20, 0, 10, 10, 'B'), 2);
    Frame();
    EXPECT_EQ(IO_VirtualKeyFindFree(), 2);
    Room_Goto(1);
    Frame();
    EXPECT_EQ(Room_Current, 1);
    for (int32_t slot : {0, 1}) EXPECT_EQ(IO_VirtualKeys()[slot].flags, 0) << slot;
    IO_Shutdown();
}

TEST_F(Loop, PersistentInstanceMovesToTheNextRoomOnItsLayerName) {
    Room_Get(0)->AddLayer(7, 300, "Actors");
    Run_Start();
    CLayer* actors = CurrentRoom->FindLayerByName("actors");
    ASSERT_NE(actors, nullptr);
    CInstance* traveller = Instance_CreateLayer(kTraveller, 5, 5, actors->id, nullptr, nullptr);
    CInstance* stayer = Instance_CreateDepth(kStayer, 5, 5, 0, nullptr, nullptr);
    ASSERT_NE(traveller, nullptr);
    ASSERT_NE(stayer, nullptr);
    const int32_t stayerId = stayer->id;
    Log().clear();
    Room_Goto(1);
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"traveller room end 0", "stayer room end 0", "stayer clean-up",
                                                "traveller room start 1"}));
    EXPECT_EQ(Room_Current, 1);
    EXPECT_EQ(Instance_FindById(traveller->id), traveller);
    EXPECT_EQ(Instance_FindById(stayerId), nullptr);
    EXPECT_EQ(CurrentRoom->activeHead, traveller);
    // Room 1 had no layer of that name: one was made at the instance's depth.
    CLayer* layer = CurrentRoom->GetLayer(traveller->layerId);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->name, "Actors");
    EXPECT_EQ(layer->depth, 300);
    // It is counted among its object's instances in the new room.
    CObject* object = Object_FindByIndex(kTraveller);
    ASSERT_EQ(object->instances.count, 1);
    EXPECT_EQ(object->instances.head->instance, traveller);
}

// The elements of a room's layers (the current room's by default) that refer
// to inst.
std::vector<const CLayerElement*> ElementsOf(const CInstance* inst, const CRoom* room = nullptr) {
    std::vector<const CLayerElement*> found;
    if (room == nullptr) room = CurrentRoom;
    for (const CLayer* layer = room->layersHead; layer != nullptr; layer = layer->next) {
        for (const CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
            if (e->kind == LAYER_ELEMENT_INSTANCE && e->instance.instance == inst) found.push_back(e);
        }
    }
    return found;
}

TEST_F(Loop, ACarriedInstanceHasOneElementInTheNextRoomAndLeavesNoneWhenDestroyed) {
    // One traveller on a named layer, one on the layer of its depth, one
    // moved to another depth's layer before the room change: each comes into
    // the next room with one element, on the layer it names, and its
    // destruction there takes that element away (an element left behind
    // would point at the freed instance when the room draws).
    Room_Get(0)->AddLayer(7, 300, "Actors");
    Run_Start();
    CInstance* named = Instance_CreateLayer(kTraveller, 5, 5, CurrentRoom->FindLayerByName("actors")->id, nullptr,
                                            nullptr);
    CInstance* byDepth = Instance_CreateDepth(kTraveller, 5, 5, 40, nullptr, nullptr);
    CInstance* moved = Instance_CreateDepth(kTraveller, 5, 5, 40, nullptr, nullptr);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(byDepth, nullptr);
    ASSERT_NE(moved, nullptr);
    moved->depth = -260;
    CurrentRoom->UpdateInstanceDepth(moved);
    Room_Goto(1);
    Frame();
    ASSERT_EQ(Room_Current, 1);
    for (CInstance* inst : {named, byDepth, moved}) {
        SCOPED_TRACE(inst == named ? "named" : inst == byDepth ? "by depth" : "moved");
        const std::vector<const CLayerElement*> elements = ElementsOf(inst);
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_NE(inst->instanceFlags & kInstOnLayer, 0u);
        ASSERT_NE(elements[0]->layer, nullptr);
        EXPECT_EQ(elements[0]->layer->id, inst->layerId);
    }
    EXPECT_STREQ(CurrentRoom->GetLayer(named->layerId)->name, "Actors");
    EXPECT_EQ(CurrentRoom->GetLayer(moved->layerId)->depth, -260);
    for (CInstance* inst : {named, byDepth, moved}) Instance_DestroyWithEvents(inst);
    Frame();
    for (CInstance* inst : {named, byDepth, moved}) EXPECT_TRUE(ElementsOf(inst).empty());
}

TEST_F(Loop, PersistentRoomKeepsItsInstancesForTheNextVisit) {
    Room_Get(0)->persistent = true;
    StartWith(-1);
    CInstance* stayer = Instance_CreateDepth(kStayer, 5, 5, 0, nullptr, nullptr);
    const int32_t id = stayer->id;
    Log().clear();
    Room_Goto(1);
    Frame();
    EXPECT_NE(Room_GetRunning(0), nullptr);
    EXPECT_EQ(Instance_FindById(id), nullptr);  // out of play while its room rests
    EXPECT_EQ(Object_FindByIndex(kStayer)->instances.count, 0);
    Room_Goto(0);
    Frame();
    EXPECT_EQ(Instance_FindById(id), stayer);
    EXPECT_EQ(Object_FindByIndex(kStayer)->instances.count, 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"stayer room end 0", "stayer room start 0"}));
    EXPECT_EQ(Room_CountExisting(), 1);  // room 1 was left and deleted
}

// Leaving a persistent room puts its layers to rest: its elements let go of
// their instances until the next visit sets the layers up again, on the
// layers the instances stood on.
TEST_F(Loop, APersistentRoomsLayersRestWhileItIsLeft) {
    Room_Get(0)->persistent = true;
    StartWith(-1);
    CInstance* stayer = Instance_CreateDepth(kStayer, 5, 5, 0, nullptr, nullptr);
    Frame();
    ASSERT_EQ(ElementsOf(stayer).size(), 1u);
    const int32_t layer = stayer->layerId;
    Room_Goto(1);
    Frame();
    ASSERT_NE(Room_GetRunning(0), nullptr);
    EXPECT_TRUE(ElementsOf(stayer, Room_GetRunning(0)).empty());
    Room_Goto(0);
    Frame();
    const std::vector<const CLayerElement*> back = ElementsOf(stayer);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->layer->id, layer);
    EXPECT_EQ(stayer->layerId, layer);
    EXPECT_NE(stayer->instanceFlags & kInstOnLayer, 0u);
}

TEST_F(Loop, RoomChangeCodesAfterAFrame) {
    // End: the frame reports 60 and the run stops; game end runs once.
    {
        CInstance* traveller = StartWith(kTraveller);
        ASSERT_NE(traveller, nullptr);
        RoomChangeCode = kRoomChangeEndGame;
        EXPECT_EQ(Frame(), 60);
        EXPECT_FALSE(Run_IsRunning());
        EXPECT_EQ(Frame(), 60);  // a frame of a stopped game does nothing
        Log().clear();
        Game_End();
        EXPECT_EQ(Log(), (std::vector<std::string>{"traveller room end 0", "traveller game end"}));
        EXPECT_EQ(CurrentRoom, nullptr);
        EXPECT_EQ(Room_CountExisting(), 0);
        Runner_Finalise();
    }
}

// The game's end gives a persistent instance its clean-up event, which
// leaving a room does not.
TEST_F(Loop, GameEndCleansUpPersistentInstances) {
    StartWith(kKeeper);
    Log().clear();
    Room_Goto(1);
    Frame();
    EXPECT_TRUE(Log().empty());
    RoomChangeCode = kRoomChangeEndGame;
    Frame();
    Game_End();
    EXPECT_EQ(Log(), (std::vector<std::string>{"keeper clean-up"}));
}

TEST_F(Loop, RestartEndsTheGameAndStartsTheFirstRoomWithoutPersistentInstances) {
    CInstance* traveller = StartWith(kTraveller);
    const int32_t id = traveller->id;
    Room_Goto(2);
    Frame();
    ASSERT_EQ(Room_Current, 2);
    Log().clear();
    Game_Restart();
    EXPECT_EQ(Frame(), 60);
    EXPECT_TRUE(Run_IsRunning());
    EXPECT_EQ(Log(), (std::vector<std::string>{"traveller room end 2", "traveller game end"}));
    EXPECT_EQ(Room_Current, 0);
    EXPECT_EQ(Instance_FindById(id), nullptr);
    EXPECT_EQ(CurrentRoom->activeCount, 0);
    EXPECT_EQ(CarriedCount(), 0);
}

// The start-up tells the audio system's status once, as a system event of
// the first frame; a restart starts the game again without telling it again.
TEST_F(Loop, TheAudioStatusIsToldOnceAfterTheStartNotOnRestarts) {
    StartWith(kListener);
    Frame();
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "system event"), 1);
    Game_Restart();
    Frame();
    Instance_CreateDepth(kListener, 0, 0, 0, nullptr, nullptr);
    Log().clear();
    Frame();
    Frame();
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "system event"), 0);
}

// Preparing a game sets the legacy caption values back: score 0, lives -1,
// without the no-more-lives event their setter runs.
TEST_F(Loop, GamePrepareResetsScoreAndLives) {
    auto set = [](const char* name, double v) {
        RValue value;
        Value_InitReal(&value, v);
        BuiltinVar_Set(nullptr, Variable_FindIdByName(name), 0, &value);
    };
    auto get = [](const char* name) {
        RValue value;
        Value_InitUndefined(&value);
        BuiltinVar_Get(nullptr, Variable_FindIdByName(name), 0, &value);
        return Value_AsReal(&value);
    };
    set("score", 50);
    set("lives", 3);
    Game_Prepare();
    EXPECT_EQ(get("score"), 0);
    EXPECT_EQ(get("lives"), -1);
}

// The preparation filters textures as the header asks, whatever the filter
// was before it.
TEST_F(Loop, GamePrepareAppliesTheHeadersTextureFilter) {
    const uint32_t flags = g_GameHeader.optionFlags;
    for (const bool linear : {true, false}) {
        SCOPED_TRACE(linear ? "linear" : "point");
        g_GameHeader.optionFlags = linear ? (flags | kGameHeaderInterpolate) : (flags & ~kGameHeaderInterpolate);
        GR_SetInterpolation(!linear);
        Game_Prepare();
        EXPECT_EQ(GR_GetInterpolation(), linear);
    }
    g_GameHeader.optionFlags = flags;
    GR_SetInterpolation(false);
}

// A start, and the start of a restart, begin the game as it began: no key
// held or typed, the GPU state stack back on its base, and the steps of the
// start on the console with the memory report after the first room.
TEST_F(Loop, GameStartAndRestartBeginFromAClearState) {
    ConsoleCapture console;
    const uint32_t base = RenderStateManager::GetState(1);
    // The start, then a restart of the game it started.
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "start");
        // What play leaves behind: a key pressed, text typed, states pushed and changed.
        IO_SetLastKey(65);
        IO_SetKeyboardString("abc");
        RenderStateManager::PushState();
        RenderStateManager::SetState(1, base + 1);
        RenderStateManager::PushState();
        const size_t before = console.text.size();
        if (restart) {
            Game_Restart();
            Frame();
        } else {
            StartWith(-1);
        }
        EXPECT_EQ(IO_GetLastKey(), 0);
        EXPECT_STREQ(IO_GetKeyboardString(), "");
        EXPECT_EQ(RenderStateManager::StackDepth(), 1);
        EXPECT_EQ(RenderStateManager::GetState(1), base);
        const std::string printed = console.text.substr(before);
        const std::string effectsDone = "Done g_EffectsManager.Init()\n";
        const size_t first = printed.find(effectsDone);
        EXPECT_EQ(printed.find(effectsDone, first + 1), std::string::npos) << "said once\n" << printed;
        size_t at = 0;
        for (const char* line : {"Done g_EffectsManager.Init()\n", "Done RenderStateManager\n", "Done ObjectLists\n",
                                 "Done Extension_Initialize\n", "About to startroom\n", "Total memory used = "}) {
            at = printed.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << " in\n" << printed;
            if (at == std::string::npos) break;
        }
    }
    while (RenderStateManager::StackDepth() > 0) RenderStateManager::PopState(false);
    RenderStateManager::SetState(1, base);
}

// A saved-game load asked for by -300 goes to the game-save code with the
// name game_load gave; the room stays and the keys held before are let go.
TEST_F(Loop, LoadRequestQueuesTheNamedLoadAndClearsTheKeyboard) {
    StartWith(kStayer);
    ConsoleCapture console;
    IO_SetLastKey(65);
    IO_SetKeyboardString("abc");
    RoomChangeCode = kRoomChangeLoadGame;
    Frame();
    EXPECT_EQ(RoomChangeCode, kRoomChangeNone);
    EXPECT_TRUE(Run_IsRunning());
    EXPECT_EQ(Room_Current, 0);
    EXPECT_EQ(CurrentRoom->activeCount, 1);
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    // The load was queued and tried: a name found in neither folder has no
    // path to name.
    EXPECT_TRUE(console.Has("WARNING: Game load failed,  not found\n")) << console.text;
}

// A queued load, however it was asked for, starts the loaded game with no
// key held and no typed text from the one it replaces.
TEST_F(Loop, AQueuedLoadClearsTheKeyboard) {
    StartWith(kStayer);
    const int32_t save = Buffer_Create(1024, 1, 1);
    ASSERT_TRUE(GameSave_ToBuffer(save));
    Frame();
    IO_SetLastKey(65);
    Frame();
    ASSERT_EQ(IO_GetLastKey(), 65) << "a frame alone keeps the last key";
    IO_SetKeyboardString("abc");
    ASSERT_TRUE(GameSave_QueueLoadBuffer(save));
    Frame();
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

// What game code holds outlives a restart: its buffers; its vertex formats
// go with the game that ended, and a restarted game builds its own. The
// cursor goes back to the one the game starts with.
TEST_F(Loop, RestartKeepsBuffersDropsVertexFormatsAndResetsTheCursor) {
    StartWith(-1);
    const int32_t buffer = Buffer_Create(16, 1, 1);
    ASSERT_NE(Buffer_GetByIndex(buffer), nullptr);
    VertexFormat_RegisterBuiltins();
    auto call = [](const char* name) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        BuiltinRoutine routine = nullptr;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        TempValue result;
        const BuiltinEntry* saved = g_CurrentBuiltin;
        g_CurrentBuiltin = Builtin_Row(id);
        routine(&result.v, nullptr, nullptr, 0, nullptr);
        g_CurrentBuiltin = saved;
        return Value_AsReal(&result.v);
    };
    call("vertex_format_begin");
    call("vertex_format_add_position");
    const int format = int(call("vertex_format_end"));
    ASSERT_NE(VertexFormat_Find(format), nullptr);
    const uint32_t headerFlags = g_GameHeader.optionFlags;
    g_GameHeader.optionFlags |= kGameHeaderShowCursor;
    Window_SetCursor(3);
    Game_Restart();
    Frame();
    ASSERT_TRUE(Run_IsRunning());
    EXPECT_NE(Buffer_GetByIndex(buffer), nullptr);
    EXPECT_EQ(VertexFormat_Find(format), nullptr);
    EXPECT_EQ(Window_GetCursor(), 0);  // the arrow the header asks for
    // The restarted game builds formats again, under new ids.
    call("vertex_format_begin");
    call("vertex_format_add_position");
    const int again = int(call("vertex_format_end"));
    EXPECT_NE(again, format);
    EXPECT_NE(VertexFormat_Find(again), nullptr);
    g_GameHeader.optionFlags = headerFlags;
    Runner_Finalise();
    EXPECT_EQ(Buffer_GetByIndex(buffer), nullptr);
    EXPECT_EQ(VertexFormat_Find(again), nullptr);
}

// A live wallpaper tests every 60th frame whether anything of it shows (a
// run without a window shows nothing); while occluded a frame runs no event
// and waits out its time, and the test comes every 10th frame.
TEST_F(Loop, AnOccludedWallpaperSkipsItsFramesAndWaitsThemOut) {
    StartWith(kLogger);
    struct Wallpaper {
        Wallpaper() { g_CommandLine.wallpaper = true; }
        ~Wallpaper() { g_CommandLine.wallpaper = false; }
    } wallpaper;
    for (int frame = 1; frame < 60; ++frame) Frame(20000);
    Log().clear();
    g_sleeps.clear();
    EXPECT_EQ(Frame(20000), 60);
    EXPECT_TRUE(Log().empty()) << Log().front();
    EXPECT_EQ(g_sleeps, (std::vector<int64_t>{1000000 / 60}));
    for (int frame = 1; frame < 10; ++frame) Frame(20000);
    EXPECT_TRUE(Log().empty()) << Log().front();
}

TEST_F(Loop, EndOfRunReleasesRoomsAndInstances) {
    Room_Get(1)->persistent = true;
    StartWith(kTraveller);
    Room_Goto(1);
    Frame();
    const int32_t stayer = Instance_CreateDepth(kStayer, 0, 0, 0, nullptr, nullptr)->id;
    Room_Goto(2);
    Frame();  // room 1 rests with the stayer; the traveller is in room 2
    ASSERT_EQ(Room_CountExisting(), 2);
    ASSERT_NE(CurrentRoom->activeHead, nullptr);
    const int32_t traveller = CurrentRoom->activeHead->id;
    Game_End();
    Runner_Finalise();
    EXPECT_EQ(Room_CountExisting(), 0);
    EXPECT_EQ(CarriedCount(), 0);
    // Neither id names an instance any more.
    EXPECT_EQ(Instance_FindById(stayer), nullptr);
    EXPECT_EQ(Instance_FindById(traveller), nullptr);
    EXPECT_EQ(CurrentRoom, nullptr);
    EXPECT_FALSE(Run_IsRunning());
}

// The structs the collector emptied and kept for reuse are deleted last.
TEST_F(Loop, EndOfRunDeletesTheRecycledStructs) {
    StartWith(-1);
    for (int i = 0; i < 4; ++i) Struct_SetupPlain(ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
    GC_CollectNow();
    ASSERT_NE(ObjectRecycle_Head(OBJECT_KIND_STRUCT), nullptr);
    Game_End();
    Runner_Finalise();
    EXPECT_EQ(ObjectRecycle_Head(OBJECT_KIND_STRUCT), nullptr);
}

TEST_F(Loop, RestartDropsTimeSourcesAndPendingCalls) {
    StartWith(-1);
    RValue callback;
    Value_InitReal(&callback, 0);
    const int32_t source = TimeSource_Create(kTimeSourceGameId, 10, kTimeSourceFrames, &callback, nullptr, 1, 1);
    const int32_t call = TimeSource_CallLater(10, kTimeSourceFrames, &callback, false);
    ASSERT_TRUE(TimeSource_Exists(source));
    ASSERT_EQ(TimeSource_Count(), 2);
    Game_Restart();
    Frame();
    EXPECT_TRUE(Run_IsRunning());
    EXPECT_FALSE(TimeSource_Exists(source));
    EXPECT_FALSE(TimeSource_Exists(call));
    EXPECT_EQ(TimeSource_Count(), 0);
}

TEST_F(Loop, EndOfRunReleasesSpritesTexturesAndTimelines) {
    StartWith(-1);
    Sprite_CreateEmpty();
    TimeLine_Add();
    ASSERT_GE(GR_Texture_CreatePageSlot(nullptr, 0, false), 0);
    ASSERT_GT(Sprite_TableSize(), 0);
    ASSERT_GT(TimeLine_Count(), 0);
    Game_End();
    Runner_Finalise();
    EXPECT_EQ(Sprite_TableSize(), 0);
    EXPECT_EQ(TimeLine_Count(), 0);
    EXPECT_EQ(GR_Texture_Count(), 0);
}

TEST_F(Loop, FramesAdvanceBackgroundTextureLoads) {
    StartWith(-1);
    // A page whose file is missing: its asynchronous load fails and the
    // request is dropped, but only when the frames move it along.
    const int id = GR_Texture_CreatePageSlot(nullptr, 0, false);
    ASSERT_GE(id, 0);
    GR_Texture_Lookup(id)->pageIndex = 0;
    const bool wasAsynchronous = g_TextureLoadAsynchronous;
    g_TextureLoadAsynchronous = true;
    GR_Texture_Prefetch(id);
    EXPECT_TRUE(TextureLoadManager::PageRequestPending(id));
    for (int i = 0; i < 2000 && TextureLoadManager::PageRequestPending(id); ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(TextureLoadManager::PageRequestPending(id));
    EXPECT_EQ(GR_Texture_Lookup(id)->loadError, -1);
    g_TextureLoadAsynchronous = wasAsynchronous;
}

TEST_F(Loop, TheTextureLoaderKnowsTheSpritesForItsDefaultSprite) {
    const int32_t sprite = Sprite_CreateEmpty();
    TextureLoadManager::SetMode(false, false, sprite);
    EXPECT_EQ(TextureLoadManager::DefaultSprite(), sprite);
    TextureLoadManager::SetMode(false, false, sprite + 1);  // no such sprite
    EXPECT_EQ(TextureLoadManager::DefaultSprite(), -1);
    TextureLoadManager::SetMode(false, false, -1);
}

// The game's start starts the profiler with the "-profiledump" file, unless
// the package turned the debugger off.
TEST_F(Loop, TheGameStartStartsTheProfilerUnlessTheDebuggerIsOff) {
    const std::string dump = "/tmp/kw_loop_profile.txt";
    g_CommandLine.profileDumpFile = dump;
    for (const uint8_t disabled : {0, 1}) {
        SCOPED_TRACE(int(disabled));
        Profiler::Shutdown();
        g_GameHeader.debugDisabled = disabled;
        Run_Start();
        EXPECT_EQ(g_ProfilerState.dumpFile, disabled == 0 ? dump : "");
    }
    Profiler::Shutdown();
    g_CommandLine.profileDumpFile.clear();
    g_GameHeader.debugDisabled = 0;
}

// The end of the run frees the motion-planning grids with the rest: a next
// game of the process finds none of them.
TEST_F(Loop, TheEndOfTheRunFreesTheMotionGrids) {
    StartWith(-1);
    const int32_t grid = MotionGrid_Create(0, 0, 4, 4, 16, 16);
    ASSERT_NE(MotionGrid_Get(grid), nullptr);
    Runner_Finalise();
    EXPECT_EQ(MotionGrid_Get(grid), nullptr);
}

// ---- the end scripts of the package ----

class EndScripts : public objtest::Game {};

TEST_F(EndScripts, KwenListsTheCodeRunWhenTheGameEnds) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    pack::WriteCode(b, {"kwl_Script_on_game_end"});
    pack::Chunk kwen = b.AddChunk("KWEN");
    kwen.U32(1);
    kwen.U32(0);
    std::vector<uint8_t> package = b.Build();
    Runner_Reset();
    ASSERT_TRUE(Runner_LoadPackage(package.data(), package.size())) << console.text;
    Game_EndDirect(0, nullptr);
    EXPECT_EQ(Log(), std::vector<std::string>{"end script"});
    EXPECT_EQ(RoomChangeCode, kRoomChangeEndGame);
    RoomChangeCode = kRoomChangeNone;
}

// The top-level code of the script files runs in its listed order before the
// first room, and a game end asked for there stops the code after it.
TEST_F(EndScripts, AGameEndInAScriptFilesCodeStopsTheFilesAfterIt) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    pack::WriteCode(b, {"kwl_GlobalScript_ends", "kwl_GlobalScript_after"});
    pack::Chunk glob = b.AddChunk("GLOB");
    glob.U32(2);
    glob.U32(0);
    glob.U32(1);
    std::vector<uint8_t> package = b.Build();
    Runner_Reset();
    ASSERT_TRUE(Runner_LoadPackage(package.data(), package.size())) << console.text;
    EXPECT_EQ(Log(), std::vector<std::string>{"first file's code"});
    EXPECT_EQ(RoomChangeCode, kRoomChangeEndGame);
    RoomChangeCode = kRoomChangeNone;

    // A package without top-level code runs none, not the last one's list.
    pack::Builder next;
    pack::WriteGeneral(next, pack::GeneralInfo());
    pack::WriteCode(next, {"kwl_GlobalScript_after"});
    package = next.Build();
    Log().clear();
    Runner_Reset();
    ASSERT_TRUE(Runner_LoadPackage(package.data(), package.size())) << console.text;
    EXPECT_TRUE(Log().empty());
}

TEST_F(EndScripts, KwenWithMoreIdsThanItHoldsIsRefused) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    pack::WriteCode(b, {"kwl_Script_on_game_end"});
    pack::Chunk kwen = b.AddChunk("KWEN");
    kwen.U32(3);
    kwen.U32(0);
    std::vector<uint8_t> package = b.Build();
    Runner_Reset();
    EXPECT_FALSE(Runner_LoadPackage(package.data(), package.size()));
    EXPECT_NE(console.text.find("KWEN chunk lists 3 code ids but holds only 8 bytes"), std::string::npos)
        << console.text;
}

// ---- pacing ----

// The real microseconds that f took.
template <class F>
int64_t RealTimeOf(F f) {
    const int64_t before = Timing_Time();
    f();
    return Timing_Time() - before;
}

// The frame's wait hands its budget to the main-thread jobs first, which
// count it in real time: what the frame really took (a few microseconds, or
// more on a loaded machine) may come off the sleep the loop's own clock gives.
void ExpectSleepOf(int64_t slept, int64_t expected, int64_t realSpent) {
    EXPECT_LE(slept, expected + 1);
    EXPECT_GE(slept, expected - 1 - realSpent);
}

TEST_F(Loop, FramePacing) {
    struct Case {
        const char* what;
        int32_t method;
        double refresh;
        int64_t work;        // microseconds of work before the frame
        int64_t sleep;       // expected sleep; -1: none
        int32_t swapInterval;
    };
    const Case cases[] = {
        {"late frame waits nothing", 0, 60, 20000, -1, 0},
        {"early frame sleeps the rest", 0, 60, 5000, 11666, 0},
        {"144 Hz is no multiple of 60: sleep", 1, 144, 5000, 11666, 0},
        {"120 Hz is twice 60: present paces", 1, 120, 5000, -1, 2},
        {"no pacing here", 2, 60, 5000, -1, 0},
    };
    StartWith(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_MainLoopTiming.method = c.method;
        g_MainLoopTiming.refreshRate = c.refresh;
        g_MainLoopTiming.swapInterval = 0;
        MainLoop_ResetClock();
        g_sleeps.clear();
        const int64_t spent = RealTimeOf([&] { Frame(c.work); });
        if (c.sleep < 0) {
            EXPECT_TRUE(g_sleeps.empty());
        } else {
            ASSERT_EQ(g_sleeps.size(), 1u);
            ExpectSleepOf(g_sleeps[0], c.sleep, spent);
        }
        EXPECT_EQ(g_MainLoopTiming.swapInterval, c.swapInterval);
    }
}

// A parent runner that handed this one its window can turn the pacing on
// vertical blanks off through the block it handed over: the frame sleeps
// instead, with vertical sync off.
TEST_F(Loop, AParentsTimingOverrideFallsBackToSleeping) {
    const blocktest::ParentBlock block = blocktest::MakeParentBlock();
    SharedRunnerBlock* parent = block.view;
    ASSERT_NE(parent, nullptr);
    parent->timingOverride = 1;
    {
        ScopedEnv handle("KILNWORKS_RUNNER_BLOCK_HANDLE", block.Handle().c_str());
        SharedRunnerBlock_Open();
    }
    StartWith(-1);
    g_MainLoopTiming.method = 1;
    g_MainLoopTiming.vsync = true;
    g_MainLoopTiming.refreshRate = 120;
    MainLoop_ResetClock();
    g_sleeps.clear();
    Frame(5000);
    EXPECT_EQ(g_MainLoopTiming.method, 0);
    EXPECT_FALSE(g_MainLoopTiming.vsync);
    ASSERT_EQ(g_sleeps.size(), 1u);
    EXPECT_NEAR(double(g_sleeps[0]), 11666.0, 1.0);
    EXPECT_EQ(g_MainLoopTiming.swapInterval, 0);
    // The rest of the program runs as a runner no parent asked anything of.
    parent->timingOverride = 0;
    munmap(parent, sizeof(SharedRunnerBlock));
}

// A room's end destroys the physics body of every instance, of those that
// stay in a persistent room as of those that travel on: the bodies belong to
// the room's world.
class PhysicsRoomEnd : public phystest::PhysicsGame {};

TEST_F(PhysicsRoomEnd, EveryBodyGoesWithTheRoom) {
    pack::ObjectInfo traveller = phystest::BoxObject("oTraveller", 8, 8, 0.5f);
    traveller.persistent = true;
    ASSERT_TRUE(Load({phystest::BoxObject("oStayer", 8, 8, 0.5f), traveller}));
    CurrentRoom->persistent = true;
    CInstance* stayer = Create(0, 10, 10);
    CInstance* off = Create(0, 40, 10);
    CInstance* goer = Create(1, 70, 10);
    ASSERT_NE(stayer->physicsObject, nullptr);
    ASSERT_NE(goer->physicsObject, nullptr);
    off->Deactivate();
    MainLoop_FlushPendingLists();
    Room_End(false);
    EXPECT_EQ(CarriedCount(), 1);
    for (CInstance* inst : {stayer, off, goer}) EXPECT_EQ(inst->physicsObject, nullptr) << inst->objectIndex;
}

// In a room with a physics world the world's step moves the instances: the
// step's motion is still the instance-movement section, with the world's own
// update inside it.
class PhysicsStep : public phystest::PhysicsGame {};

TEST_F(PhysicsStep, TheWorldsStepIsTheInstanceMovementSection) {
    ASSERT_TRUE(Load({phystest::BoxObject("oBox", 8, 8, 0.5f)}));
    ASSERT_NE(CurrentRoom->physicsWorld, nullptr);
    Create(0, 10, 10);
    const std::set<uint32_t> sections = proftest::ProfiledSections([] { DoAStep(); });
    EXPECT_EQ(sections.count(kProfileHandleInstanceMovement), 1u);
    EXPECT_EQ(sections.count(kProfilePhysicsWorldUpdate), 1u);
}

// A frame's step with a sequence on a room layer.
class SequenceStep : public seqtest::SequenceGame {};

RValue* SequenceStepEvent(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) {
    Note("sequence step");
    return result;
}

// A room change raised by the sequence update waits for the step pass: the
// step's one check follows that pass.
TEST_F(SequenceStep, ARoomChangeOfTheSequenceUpdateWaitsForTheStepPass) {
    pack::SequenceInfo seq;
    seq.name = "seqMessage";
    seq.playbackMode = kSequencePlayLoop;
    seq.playbackSpeed = 1;
    seq.speedType = 1;
    seq.length = 10;
    using W = pack::SeqWord;
    seq.messages = {seqtest::Frame(0, {seqtest::Key({W::I(0), W::I(1), W::S("go")})})};
    ASSERT_TRUE(Load({{"oHearer", -1, {{EVENT_OTHER, 76, "kwl_Object_oHearer_Other_76"}}}}, 2, {},
                     [&](pack::Builder& b) { pack::WriteSequences(b, {seq}); }));
    // The sequence's own step event, which runs with the step pass.
    RValue step;
    Value_MakeMethod(&step, SequenceStepEvent, nullptr);
    SequenceManager::GetSequence(0)->AddValue("event_step", &step, kPropertyPut);
    CLayer* layer = CurrentRoom->CreateLayer(0, "Sequences", LAYER_SPACE_ROOM);
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
    e->sequence.sequence = 0;
    Layer_AddNewElement(CurrentRoom, layer, e);
    ObjectLists_Build();
    Create(0);
    Log().clear();
    DoAStep();
    EXPECT_EQ(Log(), (std::vector<std::string>{"message", "sequence step"}));
    EXPECT_EQ(RoomChangeCode, 1);
    RoomChangeCode = kRoomChangeNone;
}

int64_t g_profilerNow = 0;
int64_t ProfilerClock() { return g_profilerNow += 50; }

// A profiled frame begins before its wait, and the wait leaves out what the
// profiler itself cost in the frame before: that is no work of the game's.
TEST_F(Loop, TheWaitLeavesOutTheProfilersOwnOverhead) {
    StartWith(-1);
    g_ProfilerClock = ProfilerClock;
    Profiler::Start(nullptr, 0);
    Profiler::SetEnabled(true);
    Frame();
    g_sleeps.clear();
    const int64_t spent = RealTimeOf([&] { Frame(5000); });
    const int64_t overhead = int64_t(Profiler::LastOverhead());
    EXPECT_GT(overhead, 0);
    ASSERT_EQ(g_sleeps.size(), 1u);
    ExpectSleepOf(g_sleeps[0], 16666 - 5000 + overhead, spent);
    Profiler::Shutdown();
    g_ProfilerClock = nullptr;
}

TEST_F(Loop, GameSpeedWithoutAFixedRate) {
    GameSpeed speed;
    GameSpeed_SetFPS(&speed, 0);
    EXPECT_EQ(GameSpeed_GetFPS(&speed), 30.0);  // no frame measured yet
    GameSpeed_Tick(&speed);
    g_now += 20000;
    EXPECT_EQ(GameSpeed_Tick(&speed), g_now);
    EXPECT_EQ(GameSpeed_GetFPS(&speed), 50.0);
    // A fixed rate steps by whole microseconds of 1000000 / rate.
    GameSpeed_SetFPS(&speed, 60);
    const int64_t start = speed.lastTick.load();
    g_now += 123456;
    EXPECT_EQ(GameSpeed_Tick(&speed), start + 16666);
    EXPECT_EQ(speed.gameTime.load(), 16666);
    speed.paused = true;
    GameSpeed_Tick(&speed);
    EXPECT_EQ(speed.gameTime.load(), 16666);
}

// The frame's wait frees what the collector's thread left for the main
// thread, testing its budget after every 8th release: once the budget is
// spent the rest waits for the next wait.
TEST_F(Loop, TheWaitFreesWhatTheCollectorLeftWithinItsBudget) {
    StartWith(-1);
    GC_ThreadStart();
    struct StopThread {
        ~StopThread() { GC_ThreadStop(); }
    } stopThread;
    // Twenty dead structs, each holding a share of one text.
    RValue shared;
    Value_InitString(&shared, "left by the dead");
    for (int i = 0; i < 20; ++i) {
        ZBObjectBase* dead = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_SetupPlain(dead);
        dead->AddValue("text", &shared, kPropertyPut);
    }
    ASSERT_EQ(shared.str->refCount, 21);
    // A collection hands them to the thread, which leaves the releases of
    // their texts to the main thread.
    ASSERT_TRUE(gctest::StepUntilTheFrameEnds());
    GC_WaitForThread();
    ASSERT_EQ(shared.str->refCount, 21);

    // Every reading of this clock is 10 microseconds after the last.
    static int64_t ticks = 0;
    MainLoop_SetClock([] { return ticks += 10; }, FakeSleep);
    EXPECT_EQ(Timing_FreeDeferredObjects(5), 0);  // 10 after the 8th release: over
    EXPECT_EQ(shared.str->refCount, 13);
    EXPECT_EQ(Timing_FreeDeferredObjects(1000), 980);  // one test after the 8th, then the end
    EXPECT_EQ(shared.str->refCount, 1);
    Value_Free(&shared);
}

// ---- the next pass of the process ----

TEST(NextPass, AnExitGameGivesTheNextCommandLine) {
    std::string commandLine;
    g_CommandLine.exitGame.clear();
    EXPECT_FALSE(Runner_PrepareNextPass(&commandLine));

    g_CommandLine.tokens = {"/bin/runner"};
    g_CommandLine.exitGame = "/games/launcher.win";
    ASSERT_TRUE(Runner_PrepareNextPass(&commandLine));
    EXPECT_EQ(commandLine, "\"/bin/runner\" -game \"/games/launcher.win\"");
    EXPECT_TRUE(g_CommandLine.exitGame.empty());
    g_CommandLine.tokens.clear();
}

}  // namespace
