// Start-up and room changes drive the cameras, the drawing size after a
// game load, the mouse positions the window's point mapping reads, and the
// layer scripts' values across collections.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <string>
#include <utility>
#include <vector>

#include "runner/base/Base64.h"
#include "runner/base/JobManager.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Kwl.h"
#include "runner/function/Function_Debug.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/GameSave.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/CommandLine.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "runner/run/Window.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/SpriteMask.h"
#include "tests/room/RoomFixture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/SpriteMaskTable.h"
#include "tests/support/InProcessRunner.h"

namespace {

// Room 0: two views, not persistent. Room 1: one view, persistent. Room 2:
// no views, one layer.
constexpr int32_t kTwoViews = 0, kKeeps = 1, kPlain = 2;

std::vector<std::string>& Ran() {
    static std::vector<std::string> log;
    return log;
}

RValue* LayerBegin(ZBObjectBase*, ZBObjectBase*, RValue* r, int, RValue**) {
    Ran().push_back("begin");
    return r;
}

pack::RoomViewInfo View(int32_t x, int32_t y, int32_t w, int32_t h, int32_t px, int32_t py, int32_t pw, int32_t ph) {
    pack::RoomViewInfo v;
    v.visible = true;
    v.x = x;
    v.y = y;
    v.width = w;
    v.height = h;
    v.portX = px;
    v.portY = py;
    v.portWidth = pw;
    v.portHeight = ph;
    return v;
}

int CameraCount() {
    int n = 0;
    for (int32_t i = 0; i < g_CameraManager.capacity; ++i) n += g_CameraManager.slots[i] != nullptr ? 1 : 0;
    return n;
}

// The drawing size a room start asked for: a new base size sets the view
// area the frame is drawn through to (0, 0, width, height).
std::pair<int, int> BaseSize() {
    const GR_ViewArea area = GR_GetViewArea();
    return {int(area.w), int(area.h)};
}

double CallBuiltin(const char* name, std::vector<double> numbers) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    std::vector<RValue> args(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) Value_InitReal(&args[i], numbers[i]);
    TempValue result;
    routine(&result.v, nullptr, nullptr, int(args.size()), args.data());
    RValue copy = result.v;
    return Arg_GetReal(&copy, 0);
}

// Whether the collector's object table still lists the object (it may have
// moved to another slot). Reads no field of a freed object.
bool Registered(const ZBObjectBase* object) {
    for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i) {
        if (GC_ObjectAt(i) == object) return true;
    }
    return false;
}

}  // namespace

KWL_EVENT(kwl_Object_oWiringThing_Other_40) {
    
    const CInstance* inst = Instance_From(selfObject());
    Ran().push_back("outside " + std::to_string(int(inst->x)) + "," + std::to_string(int(inst->y)));
}

// The box-tested events of an object with a sprite: outside room, intersect
// boundary and boundary view 0.
void LogAt(const char* what, ZBObjectBase* self) {
    const CInstance* inst = Instance_From(self);
    Ran().push_back(std::string(what) + " " + std::to_string(int(inst->x)) + "," + std::to_string(int(inst->y)));
}
KWL_EVENT(kwl_Object_oWiringBox_Other_0) { LogAt("outside room", selfObject()); }
KWL_EVENT(kwl_Object_oWiringBox_Other_1) { LogAt("boundary", selfObject()); }
KWL_EVENT(kwl_Object_oWiringBox_Other_50) { LogAt("view boundary", selfObject()); }

namespace {

class Wiring : public roomtest::RoomGame {
protected:
    void SetUp() override {
        RoomGame::SetUp();
        Ran().clear();
        pack::RoomInfo views;
        views.name = "rmTwoViews";
        views.viewsEnabled = true;
        views.views = {View(10, 20, 100, 50, 0, 0, 300, 200), View(5, 6, 40, 30, 300, 0, 100, 100)};
        pack::RoomInfo keeps;
        keeps.name = "rmKeeps";
        keeps.persistent = true;
        keeps.viewsEnabled = true;
        keeps.views = {View(1, 2, 64, 48, 0, 0, 320, 240)};
        pack::RoomInfo plain;
        plain.name = "rmPlain";
        pack::RoomLayerInfo layer;
        layer.name = "Backdrop";
        layer.id = 7;
        plain.layers = {layer};
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0, 1, 2};
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {"kwl_Object_oWiringThing_Other_40", "kwl_Object_oWiringBox_Other_0",
                            "kwl_Object_oWiringBox_Other_1", "kwl_Object_oWiringBox_Other_50"});
        pack::ObjectInfo thing;
        thing.name = "oWiringThing";
        thing.events = {{EVENT_OTHER, 40, 0}};
        pack::ObjectInfo box;
        box.name = "oWiringBox";
        box.events = {{EVENT_OTHER, 0, 1}, {EVENT_OTHER, 1, 2}, {EVENT_OTHER, 50, 3}};
        pack::WriteObjects(b, {thing, box});
        pack::WriteRooms(b, {views, keeps, plain});
        m_package = b.Build();
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        // Saved globals are named by id; this code format knows run-time names.
        Variable_SetCodeFormat(15);
        Window_SetInitialSize(0, 0);
        Game_Prepare();
        Run_Start();
        ASSERT_EQ(Room_Current, kTwoViews);
    }
    void TearDown() override {
        g_AppSurface = ApplicationSurface();
        Runner_Finalise();
        RoomGame::TearDown();
    }
};

TEST_F(Wiring, PackageViewsGetCamerasAndRoomStartCopiesThem) {
    // The default camera comes first, then one camera per package view.
    EXPECT_EQ(g_DefaultCameraId, 0);
    const CRoom* tpl = Room_Get(kTwoViews);
    EXPECT_EQ(tpl->views[0]->cameraId, 1);
    EXPECT_EQ(tpl->views[1]->cameraId, 2);
    EXPECT_EQ(tpl->views[2]->cameraId, -1);
    EXPECT_EQ(Room_Get(kKeeps)->views[0]->cameraId, 3);
    EXPECT_EQ(g_CameraManager.firstFreeStart, 3);
    const CCamera* package = Camera_Get(1);
    ASSERT_NE(package, nullptr);
    EXPECT_FALSE(package->madeForView);

    // The running room's views hold copies of the package cameras.
    for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE(v);
        const int32_t id = CurrentRoom->views[v]->cameraId;
        const CCamera* source = Camera_Get(tpl->views[v]->cameraId);
        const CCamera* copy = Camera_Get(id);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(id, tpl->views[v]->cameraId);
        EXPECT_TRUE(copy->madeForView);
        EXPECT_EQ(std::vector<float>({copy->viewX, copy->viewY, copy->viewWidth, copy->viewHeight}),
                  std::vector<float>({source->viewX, source->viewY, source->viewWidth, source->viewHeight}));
        EXPECT_EQ(g_CameraManager.viewCameras[v + 1], copy);
    }
    EXPECT_FLOAT_EQ(Camera_Get(CurrentRoom->views[0]->cameraId)->viewX, 10);
    EXPECT_EQ(CurrentRoom->views[2]->cameraId, -1);
    EXPECT_NE(g_CameraManager.scriptInstance, nullptr);

    // A camera the game makes never takes a package view's slot, even a freed one.
    g_CameraManager.DestroyCamera(1);
    const int32_t made = Camera_Create();
    EXPECT_GT(made, 3);
}

TEST_F(Wiring, ADuplicatedRoomOwnsClonesOfItsSourcesViewCameras) {
    const CRoom* tpl = Room_Get(kTwoViews);
    g_CameraManager.DestroyCamera(tpl->views[1]->cameraId);  // a view whose camera is gone
    const int32_t copyIndex = Room_Duplicate(kTwoViews);
    const CRoom* copy = Room_Get(copyIndex);
    ASSERT_NE(copy, nullptr);
    const CCamera* clone = Camera_Get(copy->views[0]->cameraId);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(copy->views[0]->cameraId, tpl->views[0]->cameraId);
    EXPECT_FLOAT_EQ(clone->viewX, 10);
    EXPECT_EQ(copy->views[1]->cameraId, -1);
    EXPECT_EQ(copy->views[2]->cameraId, -1);
}

// room_duplicate makes a template whose view cameras are its own: the end of
// the running room does not take them, and entering the copy clones them.
TEST_F(Wiring, RoomDuplicateKeepsTheCopysViewCamerasAcrossARoomEnd) {
    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName("room_duplicate", &id));
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue source;
    Value_InitRefTyped(&source, REF_ROOM, kTwoViews);
    TempValue result;
    routine(&result.v, nullptr, nullptr, 1, &source);
    const int32_t copyIndex = Value_RefIndex(&result.v);
    const CRoom* copy = Room_Get(copyIndex);
    ASSERT_NE(copy, nullptr);
    const int32_t camera = copy->views[0]->cameraId;
    ASSERT_NE(Camera_Get(camera), nullptr);
    Room_Switch(kPlain);
    ASSERT_NE(Camera_Get(camera), nullptr) << "the room end took the template's camera";
    Room_Switch(copyIndex);
    const CCamera* running = Camera_Get(CurrentRoom->views[0]->cameraId);
    ASSERT_NE(running, nullptr);
    EXPECT_FLOAT_EQ(running->viewX, 10);
}

TEST_F(Wiring, APersistentRoomKeepsItsViewCamerasAcrossARoomChange) {
    // Default, three package cameras and the two copies of the running room.
    EXPECT_EQ(CameraCount(), 6);
    Room_Switch(kKeeps);
    EXPECT_EQ(CameraCount(), 5);  // the ended room's copies went
    const int32_t kept = CurrentRoom->views[0]->cameraId;
    ASSERT_NE(Camera_Get(kept), nullptr);
    Camera_Get(kept)->viewX = 33;  // as game code would move it

    Room_Switch(kPlain);
    EXPECT_EQ(CameraCount(), 5);
    ASSERT_NE(Camera_Get(kept), nullptr);
    EXPECT_TRUE(Camera_Get(kept)->kept);
    EXPECT_EQ(g_CameraManager.viewCameras[1], nullptr);

    Room_Switch(kKeeps);
    EXPECT_EQ(CameraCount(), 5);  // the kept copy serves again; no new one
    EXPECT_EQ(CurrentRoom->views[0]->cameraId, kept);
    EXPECT_FLOAT_EQ(Camera_Get(kept)->viewX, 33);
    EXPECT_EQ(g_CameraManager.viewCameras[1], Camera_Get(kept));
}

TEST_F(Wiring, AGameLoadSizesTheDrawingForTheLoadedRoom) {
    Room_Switch(kKeeps);
    EXPECT_EQ(BaseSize(), std::make_pair(320, 240));
    const int32_t save = Buffer_Create(64, eBuffer_Grow, 1);
    ASSERT_TRUE(GameSave_ToBuffer(save));
    Room_Switch(kPlain);
    EXPECT_EQ(BaseSize(), std::make_pair(640, 480));

    ASSERT_TRUE(GameSave_QueueLoadBuffer(save));
    ASSERT_TRUE(GameSave_ApplyQueued()) << console.text;
    EXPECT_EQ(Room_Current, kKeeps);
    EXPECT_EQ(BaseSize(), std::make_pair(320, 240));
}

TEST_F(Wiring, ThePointMappingSeesTheInputDevicePositions) {
    IO_Init(nullptr, false, false);
    Gui_Reset();
    IO_SetDeviceWindowPosition(0, 37, 21);
    IO_SetDeviceWindowPosition(3, 5, 6);
    EXPECT_EQ(Window_GetDeviceWindowX(0), 37);
    EXPECT_EQ(Window_GetDeviceWindowY(0), 21);
    EXPECT_EQ(Window_GetDeviceWindowY(3), 6);
    EXPECT_EQ(CallBuiltin("device_mouse_raw_x", {3}), 5);
    // The GUI starts the same size as the window: the point maps to itself.
    EXPECT_EQ(CallBuiltin("device_mouse_x_to_gui", {0}), 37);
    EXPECT_EQ(CallBuiltin("device_mouse_y_to_gui", {0}), 21);
    IO_Shutdown();
}

TEST_F(Wiring, ReadingAPackageResetsTheGuiSettings) {
    g_Gui.width = 200;
    g_Gui.xScale = 3;
    Runner_Reset();
    ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size()));
    EXPECT_EQ(g_Gui.width, -1);
    EXPECT_EQ(g_Gui.xScale, 1.0f);
}

TEST_F(Wiring, ScriptInstancesLetGoLeaveTheirObjectBeforeTheObjectsGo) {
    CInstance* cameraRunner = g_CameraManager.scriptInstance;
    ASSERT_NE(cameraRunner, nullptr);
    RValue scriptId;
    Value_InitReal(&scriptId, 0);
    Layer_SetEndScript(Room_Get(kPlain)->layersHead, &scriptId);
    CInstance* layerRunner = Layer_GetScriptInstance(false);
    ASSERT_NE(layerRunner, nullptr);
    Room_Switch(kPlain);   // the room end lets the cameras' instance go
    RoomLife_Shutdown();   // the game's end lets the layers' instance go
    // Not collected yet: once the objects are freed, freeing these must not
    // reach them.
    EXPECT_EQ(cameraRunner->objectRecord, nullptr);
    EXPECT_EQ(layerRunner->objectRecord, nullptr);
    EXPECT_EQ(Layer_GetScriptInstance(false), nullptr);
    Runner_Reset();
    GC_CollectNow();
}

TEST_F(Wiring, TheOutsideViewEventSeesTheViewCameraAfterItsUpdate) {
    // Only view 0 takes part: it looks at (10, 20) to (110, 70).
    CurrentRoom->views[1]->visible = false;
    const std::vector<std::pair<int, int>> points = {{60, 45}, {200, 45}, {60, 100}, {550, 45}};
    for (const auto& [x, y] : points) CurrentRoom->CreateInstanceAtDepth(float(x), float(y), 0, 0);
    Events_OutsideAndBoundary();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"outside 200,45", "outside 60,100", "outside 550,45"}));

    // A camera moved by game code is rebuilt before the pass reads it.
    CCamera* camera = Camera_Get(CurrentRoom->views[0]->cameraId);
    ASSERT_NE(camera, nullptr);
    camera->viewX = 500;
    camera->dirty = true;
    Ran().clear();
    Events_OutsideAndBoundary();
    EXPECT_FALSE(camera->dirty);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"outside 60,45", "outside 200,45", "outside 60,100"}));
}

TEST_F(Wiring, InstancesWithASpriteAreTestedByTheirBoxAgainstTheRoomAndTheViews) {
    // View 0 looks at (10, 20) to (110, 70); the room is 640 x 480.
    CurrentRoom->views[1]->visible = false;
    SpriteMaskInfo box;  // 10 x 10, origin at the top left, the whole image its mask
    box.frameCount = 1;
    box.width = box.height = 10;
    box.collisionKind = kSpriteCollideBox;
    box.maskCount = 1;
    box.maskRight = box.maskBottom = 9;
    spritemasktest::Define(0, box);
    const std::vector<std::pair<int, int>> boxed = {{50, 40}, {105, 40}, {200, 40}, {-5, 40}, {-20, 40}};
    for (const auto& [x, y] : boxed) {
        CInstance* inst = CurrentRoom->CreateInstanceAtDepth(float(x), float(y), 0, 1);
        ASSERT_NE(inst, nullptr);
        inst->spriteIndex = 0;
        inst->instanceFlags |= kInstBoxDirty;
    }
    // Without a sprite the position decides, and the view-boundary event
    // never comes.
    CurrentRoom->CreateInstanceAtDepth(108, 40, 0, 1);
    Events_OutsideAndBoundary();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"outside room -20,40", "boundary -5,40", "boundary -20,40",
                                               "view boundary 105,40"}));
    spritemasktest::Clear();
}

// A capture outlives the game's end (a restart keeps what game code holds)
// and closes, unsaved, with its buffer at the end of the run.
TEST_F(Wiring, AnUnsavedGifCaptureClosesWhenTheRunEnds) {
    ASSERT_EQ(CallBuiltin("gif_open", {8, 8}), 0);
    Game_End();
    EXPECT_EQ(CallBuiltin("gif_open", {8, 8}), 1);
    Runner_Finalise();
    EXPECT_EQ(CallBuiltin("gif_save_buffer", {0}), -1);
    EXPECT_EQ(CallBuiltin("gif_open", {8, 8}), 0);
}

TEST_F(Wiring, LayerScriptsTheirEffectAndTheScriptInstanceSurviveACollection) {
    Room_Switch(kPlain);
    ASSERT_TRUE(g_GCEnabled);
    CLayer* layer = CurrentRoom->layersHead;
    ASSERT_NE(layer, nullptr);
    // The layer holds the only references to a method and to a struct.
    ZBObjectBase* method = nullptr;
    ZBObjectBase* effect = nullptr;
    {
        TempValue value;
        Value_MakeMethod(&value.v, LayerBegin, nullptr);
        method = value.v.obj;
        Layer_SetBeginScript(layer, &value.v);
        TempValue fx;
        Value_MakeStruct(&fx.v);
        effect = fx.v.obj;
        Layer_SetEffect(layer, &fx.v);
    }
    RValue scriptId;
    Value_InitReal(&scriptId, 0);
    Layer_SetEndScript(layer, &scriptId);  // a script id needs the script instance
    CInstance* runner = Layer_GetScriptInstance(false);
    ASSERT_NE(runner, nullptr);
    const std::vector<ZBObjectBase*> held = {method, effect, runner};
    for (ZBObjectBase* object : held) ASSERT_TRUE(Registered(object)) << "not registered";

    GC_CollectNow();
    EXPECT_TRUE(Registered(method));
    EXPECT_TRUE(Registered(effect));
    EXPECT_TRUE(Registered(runner));
    Layer_RunScript(layer->id, &layer->beginScript, 8, 0);
    EXPECT_EQ(Ran(), std::vector<std::string>{"begin"});
}

}  // namespace

namespace {

// "-vmtrace", "-oldexec" and "-headless" reach the interpreter's trace, the
// code executor and the collector when a package loads; a load without them
// puts each back.
// A Base64 text too long for its buffer (an extension's call, say) goes to
// the runtime error report.
TEST_F(Wiring, ABase64BufferTooSmallIsARuntimeError) {
    Error_ClearLast();
    const uint8_t abc[] = {'a', 'b', 'c'};
    char out[4];
    EXPECT_EQ(Base64_Encode(abc, 3, out, sizeof out), -1);
    EXPECT_STREQ(Error_LastText(),
                 "base64_encode:: error too small a buffer passed in to base64_encode, encoded size 4, buffer size 4\n");
    Error_ClearLast();
}

// The job manager's token faults made on the main thread go to the runtime
// error report.
TEST_F(Wiring, AJobTokenFaultIsARuntimeError) {
    Error_ClearLast();
    JobManager* jobs = Runner_Jobs();
    const int32_t token = jobs->CreateTaskToken();
    jobs->ReleaseTaskToken(token);
    jobs->ReleaseTaskToken(token);
    EXPECT_EQ(std::string(Error_LastText()),
              "JobManager::ReleaseTaskToken() - token " + std::to_string(token) + " doesn't exist\n");
    Error_ClearLast();
}

// The end of the run stops and joins the job workers before it frees what
// their jobs touch: a job that is running finishes before Runner_Finalise
// goes on, a job that submits itself again from its worker is refused, no
// job runs after the run ended, and a next start gets a fresh manager.
std::atomic<int> g_slowJobStage{0};
std::atomic<int> g_resubmitted{0};
std::atomic<int> g_refused{0};
void SlowJob(void*) {
    g_slowJobStage.store(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    g_slowJobStage.store(2);
}
void ResubmittingJob(void*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (Runner_Jobs()->Submit(ResubmittingJob, nullptr, nullptr, -1, nullptr, 0, false) >= 0) {
        g_resubmitted.fetch_add(1);
    } else {
        g_refused.fetch_add(1);
    }
}

TEST_F(Wiring, TheRunsEndStopsAndJoinsTheJobWorkersFirst) {
    g_slowJobStage.store(0);
    g_resubmitted.store(0);
    g_refused.store(0);
    JobManager* jobs = Runner_Jobs();
    ASSERT_GE(jobs->Submit(SlowJob, nullptr, nullptr, -1, nullptr, 0, false), 0);
    ASSERT_GE(jobs->Submit(ResubmittingJob, nullptr, nullptr, -1, nullptr, 0, false), 0);
    while (g_slowJobStage.load() == 0 || g_resubmitted.load() < 3) std::this_thread::yield();

    Runner_Finalise();
    EXPECT_EQ(g_slowJobStage.load(), 2);
    // The chain ends refused, or with its last job dropped from a queue.
    const int resubmitted = g_resubmitted.load(), refused = g_refused.load();
    EXPECT_LE(refused, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_resubmitted.load(), resubmitted);
    EXPECT_EQ(g_refused.load(), refused);

    JobManager* next = Runner_Jobs();
    for (int32_t i = 0; i < next->WorkerCount(); ++i) {
        EXPECT_EQ(next->Worker(i)->thread.load(), nullptr);
        EXPECT_EQ(next->Worker(i)->queued.load(), 0);
    }
}

// The drawing switches a game turned on are off again for a next game in the
// process, as a process starts with them.
TEST_F(Wiring, TheRunsEndPutsTheVectorAndSkeletonDrawSettingsBack) {
    CallBuiltin("draw_enable_svg_aa", {1});
    CallBuiltin("draw_enable_swf_aa", {1});
    CallBuiltin("draw_set_svg_aa_level", {0.25});
    CallBuiltin("draw_set_swf_aa_level", {0.5});
    CallBuiltin("draw_enable_skeleton_blendmodes", {1});
    float level = 0;
    ASSERT_TRUE(Draw_VectorAntialiasing(false, &level));
    ASSERT_EQ(level, 0.25f);
    ASSERT_EQ(CallBuiltin("draw_get_enable_skeleton_blendmodes", {}), 1);

    Runner_Finalise();
    for (bool shapes : {false, true}) {
        level = 0;
        EXPECT_FALSE(Draw_VectorAntialiasing(shapes, &level)) << shapes;
        EXPECT_EQ(level, 1.0f) << shapes;
    }
    EXPECT_EQ(CallBuiltin("draw_get_enable_skeleton_blendmodes", {}), 0);
    EXPECT_EQ(CallBuiltin("draw_get_svg_aa_level", {}), 1);
}

// The runner's clock counts from the start of the process, not from the
// system's own origin.
TEST_F(Wiring, TheClockCountsFromTheStartUp) {
    const int64_t runner = Timing_Time();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t systemMicros = int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    EXPECT_GT(Timing_StartStamp(), 0);
    EXPECT_LE(runner, systemMicros - Timing_StartStamp() + 1);
}

TEST_F(Wiring, LoadingAPackageAppliesTheCommandLinesRuntimeSwitches) {
    const CommandLineOptions saved = g_CommandLine;
    g_CommandLine.vmTrace = true;
    g_CommandLine.codeExecutorEnabled = false;
    g_CommandLine.headless = true;
    Runner_Reset();
    const bool loaded = Runner_LoadPackage(m_package.data(), m_package.size());
    const bool trace = Debug_VMTrace, exec = g_CodeExecEnabled, automatic = GC_IsAutomatic();
    g_CommandLine = saved;
    Runner_Reset();
    ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size()));
    GC_SetAutomatic(true);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(trace);
    EXPECT_FALSE(exec);
    EXPECT_FALSE(automatic) << "-headless turns automatic collection off";
    EXPECT_FALSE(Debug_VMTrace);
    EXPECT_TRUE(g_CodeExecEnabled);
}

}  // namespace
