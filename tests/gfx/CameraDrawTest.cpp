// Cameras in a running room: a view's camera puts its rectangle of the room
// on the screen, its scripts run around the view's draw, and it follows its
// target within the borders and speeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Kwl.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Window.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/room/RoomFixture.h"
#include "tests/support/SurfaceReset.h"
#include "tests/support/InProcessRunner.h"
#include "tests/support/BuiltinCall.h"

using namespace kwl;

namespace {

constexpr int kScreen = 32;
constexpr int32_t kSquare = 0, kMarker = 1, kBreaker = 2;
// The ids of the package's scripts (100000 + their index).
constexpr int32_t kUpdateScript = 100000, kBeginScript = 100001, kEndScript = 100002, kBreakScript = 100003,
                  kBreakLaterScript = 100004;
constexpr int32_t kRoomW = 200, kRoomH = 100;

std::vector<std::string>& CamLog() {
    static std::vector<std::string> log;
    return log;
}

}  // namespace

KWL_EVENT(kwl_Object_oCamSquare_Draw_0) {
    
    CInstance* inst = Instance_From(selfObject());
    CamLog().push_back("draw");
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(inst->x, inst->y, inst->x + 15, inst->y + 15, false);
}

namespace {
// The view area the back end held when the last pre-draw event ran.
GR_ViewArea g_preDrawArea;
}  // namespace

KWL_EVENT(kwl_Object_oCamMarker_Draw_76) { g_preDrawArea = GR_GetViewArea(); }

KWL_BUILTIN(camera_create);
KWL_BUILTIN(camera_destroy);
KWL_BUILTIN(camera_get_active);
KWL_BUILTIN(camera_set_end_script);
KWL_BUILTIN(script_execute);

// Destroys the camera of the view being drawn and makes another in its
// place, with an end script.
KWL_ROUTINE(kwl_Script_cam_break, 0) {
    Call(camera_destroy, Call(camera_get_active));
    Val made = Call(camera_create);
    Call(camera_set_end_script, made, AssetRef(REF_SCRIPT, kEndScript));
}

KWL_BUILTIN(camera_set_view_pos);
KWL_BUILTIN(camera_set_view_size);
KWL_VAR(event_object);

namespace {
// How many runs cam_break_later lets pass before it breaks its camera.
int g_runsBeforeBreak = 0;
}  // namespace

// Lets g_runsBeforeBreak runs pass; then destroys the camera it runs for and
// makes another (which takes a free slot below it) at 5, 7, sized 16 x 16,
// with an end script.
KWL_ROUTINE(kwl_Script_cam_break_later, 0) {
    if (g_runsBeforeBreak-- > 0) {
        CamLog().push_back("pass");
        return;
    }
    CamLog().push_back("break");
    Call(camera_destroy, self[event_object]);
    Val made = Call(camera_create);
    Call(camera_set_view_pos, made, 5, 7);
    Call(camera_set_view_size, made, 16, 16);
    Call(camera_set_end_script, made, AssetRef(REF_SCRIPT, kEndScript));
}

KWL_EVENT(kwl_Object_oCamBreaker_Draw_0) {
    CamLog().push_back("draw");
    Call(script_execute, AssetRef(REF_SCRIPT, kBreakScript));
}

namespace {
// The camera a script ran for (the event object) and the active camera.
std::string ScriptEntry(const char* which) {
    const CCamera* active = Camera_GetActive();
    return std::string(which) + " " + std::to_string(g_EventObject) + " active " +
           std::to_string(active != nullptr ? active->id : -1);
}
}  // namespace

KWL_ROUTINE(kwl_Script_cam_update, 0) { CamLog().push_back(ScriptEntry("update")); }
KWL_ROUTINE(kwl_Script_cam_begin, 0) { CamLog().push_back(ScriptEntry("begin")); }
KWL_ROUTINE(kwl_Script_cam_end, 0) { CamLog().push_back(ScriptEntry("end")); }

namespace {

RValue* LogUpdate(ZBObjectBase*, ZBObjectBase*, RValue* r, int, RValue**) {
    CamLog().push_back("update");
    return r;
}
RValue* LogBegin(ZBObjectBase*, ZBObjectBase*, RValue* r, int, RValue**) {
    CamLog().push_back("begin " + std::to_string(g_EventObject));
    return r;
}
RValue* LogEnd(ZBObjectBase*, ZBObjectBase*, RValue* r, int, RValue**) {
    CamLog().push_back("end");
    return r;
}

// A method value for a native routine, released with the test.
struct Method {
    explicit Method(KwlRoutine routine) {
        Value_InitUndefined(&value);
        value.flags = 0;
        Value_MakeMethod(&value, routine, nullptr);
    }
    ~Method() { Value_Free(&value); }
    RValue value;
};

class CameraRoomTest : public roomtest::RoomGame {
protected:
    void SetUp() override {
        RoomGame::SetUp();
        CamLog().clear();
        ASSERT_TRUE(GR_D3D_Init(nullptr, kScreen, kScreen, 0));
        GR_BeginFrame();
        g_AppSurface = ApplicationSurface();
        g_RoomDraw = RoomDrawState();
        Window_SetColour(0);
    }
    void TearDown() override {
        surfacetest::ResetSurfaces();
        g_AppSurface = ApplicationSurface();
        Camera_FreeAll();
        GR_Shutdown();
        RoomGame::TearDown();
    }

    // One room of kRoomW x kRoomH with these instances on one layer, entered.
    bool LoadRoom(std::vector<pack::RoomInstanceInfo> instances, bool views) {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {"kwl_Object_oCamSquare_Draw_0", "kwl_Object_oCamMarker_Draw_76",
                            "kwl_Object_oCamBreaker_Draw_0", "kwl_Script_cam_update", "kwl_Script_cam_begin",
                            "kwl_Script_cam_end", "kwl_Script_cam_break", "kwl_Script_cam_break_later"});
        std::vector<pack::ObjectInfo> objects(3);
        objects[kSquare].name = "oCamSquare";
        objects[kSquare].events = {{8, 0, 0}};
        objects[kMarker].name = "oCamMarker";
        objects[kMarker].events = {{8, 76, 1}};
        objects[kBreaker].name = "oCamBreaker";
        objects[kBreaker].events = {{8, 0, 2}};
        pack::WriteObjects(b, objects);
        pack::WriteScripts(b, {{"cam_update", 3}, {"cam_begin", 4}, {"cam_end", 5}, {"cam_break", 6},
                               {"cam_break_later", 7}});
        pack::RoomInfo r;
        r.name = "rmCamera";
        r.width = kRoomW;
        r.height = kRoomH;
        r.viewsEnabled = views;
        pack::RoomViewInfo view;
        view.visible = true;
        view.portWidth = kScreen;
        view.portHeight = kScreen;
        r.views = {view};
        r.instances = std::move(instances);
        pack::RoomLayerInfo layer;
        layer.name = "Instances";
        layer.id = 10;
        layer.type = 2;
        for (const auto& i : r.instances) layer.instanceIds.push_back(i.id);
        r.layers = {layer};
        pack::WriteRooms(b, {r});
        m_package = b.Build();
        Runner_Reset();
        if (!Runner_LoadPackage(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        if (Enter(0) == nullptr) return false;
        // As a room's start does: the cameras' script instance is made.
        g_CameraManager.RoomStart();
        return true;
    }

    // A camera on view 0 looking at the rectangle.
    CCamera* ViewCamera(float x, float y, float w, float h) {
        CCamera* c = g_CameraManager.CreateCamera();
        c->viewX = x;
        c->viewY = y;
        c->viewWidth = w;
        c->viewHeight = h;
        c->Rebuild();
        CurrentRoom->views[0]->cameraId = c->id;
        return c;
    }

    uint32_t Pixel(int x, int y) {
        VertexBuilder_Flush();
        uint32_t rgba = 0;
        EXPECT_TRUE(GR_Screen_GetPixel(x, y, &rgba));
        return rgba & 0xFFFFFF;
    }
};

constexpr uint32_t kRed = 0x0000FF;

using testcall::CallValue;

void CallBuiltin(const char* name, std::vector<RValue> args) {
    RValue r = CallValue(name, std::move(args));
    Value_Free(&r);
}

RValue Real(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

RValue Ref(uint32_t type, int32_t index) {
    RValue v;
    Value_InitRefTyped(&v, type, index);
    return v;
}
RValue ScriptRef(int32_t index) { return Ref(REF_SCRIPT, index); }
RValue BufferRef(int32_t index) { return Ref(REF_BUFFER, index); }

// camera_create's id.
double NewCamera() {
    RValue id = CallValue("camera_create", {});
    const double n = Value_ToReal(&id);
    Value_Free(&id);
    return n;
}

// A shift of the image along the clip-space y axis (element 13), set by game
// code as the view camera's projection, moves the image the way the room's y
// runs (down the screen for a positive shift), as placing the view higher in
// the room would; camera_get_proj_mat answers the projection as the device
// receives it, its y column negated.
TEST_F(CameraRoomTest, AProjectionShiftMovesTheImageTheWayTheRoomsYRuns) {
    ASSERT_TRUE(LoadRoom({{100, 50, kSquare, 100001}}, true));
    CCamera* c = ViewCamera(92, 42, 32, 32);  // the square on pixels 8..23
    // A quarter of the clip height after the 32 x 32 projection: 8 pixels.
    RValue ortho = CallValue("matrix_build_projection_ortho", {Real(32), Real(32), Real(0), Real(32000)});
    RValue shift = CallValue("matrix_build", {Real(0), Real(0.5), Real(0), Real(0), Real(0), Real(0), Real(1),
                                              Real(1), Real(1)});
    RValue projection = CallValue("matrix_multiply", {ortho, shift});
    CallBuiltin("camera_set_proj_mat", {Real(c->id), projection});
    Draw_Room();
    EXPECT_EQ(Pixel(12, 4), 0u);
    EXPECT_EQ(Pixel(12, 12), 0u);
    EXPECT_EQ(Pixel(12, 20), kRed);
    EXPECT_EQ(Pixel(12, 28), kRed);
    EXPECT_EQ(Pixel(4, 28), 0u);

    RValue got = CallValue("camera_get_proj_mat", {Real(c->id)});
    ASSERT_EQ(Value_Kind(&got), VALUE_ARRAY);
    ASSERT_EQ(got.arr->length, 16);
    const double want[16] = {2.0 / 32, 0, 0, 0, 0, -2.0 / 32, 0, 0, 0, 0, 1.0 / 32000, 0, 0, -0.5, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(Value_ToReal(Value_ArrayElementOrNull(&got, i)), want[i], 1e-6) << i;
    Value_Free(&got);
}

// The frame sets the default camera up for the whole target before the
// pre-draw event: a perspective one (its projection set by game code) has
// that rectangle as the view area, not the room the perspective matrices
// alone would give.
TEST_F(CameraRoomTest, APerspectiveCameraSetUpForARectangleHasItAsTheViewArea) {
    ASSERT_TRUE(LoadRoom({{0, 0, kMarker, 100001}}, true));
    RValue id = CallValue("camera_get_default", {});
    const double camera = Value_ToReal(&id);
    ASSERT_GE(camera, 0);
    RValue projection = CallValue("matrix_build_projection_perspective", {Real(1), Real(-1), Real(1), Real(32000)});
    CallBuiltin("camera_set_proj_mat", {Real(camera), projection});
    g_preDrawArea = GR_ViewArea{-1, -1, -1, -1, -1};
    Draw_Room();
    EXPECT_EQ(g_preDrawArea.x, 0);
    EXPECT_EQ(g_preDrawArea.y, 0);
    EXPECT_EQ(g_preDrawArea.w, kScreen);
    EXPECT_EQ(g_preDrawArea.h, kScreen);
    EXPECT_EQ(g_preDrawArea.angle, 0);
}

TEST_F(CameraRoomTest, ViewCameraShowsItsRectangleOfTheRoom) {
    ASSERT_TRUE(LoadRoom({{100, 50, kSquare, 100001}}, true));
    // 32 x 32 of the room around the square, one room unit per pixel.
    ViewCamera(92, 42, 32, 32);
    Draw_Room();
    EXPECT_EQ(Pixel(4, 4), 0u);
    EXPECT_EQ(Pixel(9, 9), kRed);
    EXPECT_EQ(Pixel(22, 22), kRed);
    EXPECT_EQ(Pixel(27, 27), 0u);

    // Half the size, twice the scale: the square starts at 8 and runs off the screen.
    CCamera* c = Camera_Get(CurrentRoom->views[0]->cameraId);
    c->viewX = 96;
    c->viewY = 46;
    c->viewWidth = 16;
    c->viewHeight = 16;
    c->dirty = true;
    Draw_Room();
    EXPECT_EQ(Pixel(6, 6), 0u);
    EXPECT_EQ(Pixel(9, 9), kRed);
    EXPECT_EQ(Pixel(30, 30), kRed);
}

TEST_F(CameraRoomTest, ScriptsRunAroundTheViewsDraw) {
    ASSERT_TRUE(LoadRoom({{100, 50, kSquare, 100001}}, true));
    CCamera* c = ViewCamera(92, 42, 32, 32);
    Method update(LogUpdate), begin(LogBegin), end(LogEnd);
    ASSERT_TRUE(c->SetScript(&c->updateScript, &update.value, "camera_set_update_script"));
    ASSERT_TRUE(c->SetScript(&c->beginScript, &begin.value, "camera_set_begin_script"));
    ASSERT_TRUE(c->SetScript(&c->endScript, &end.value, "camera_set_end_script"));
    Draw_Room();
    // The event object is the camera's id while its script runs.
    EXPECT_EQ(CamLog(), (std::vector<std::string>{"update", "begin " + std::to_string(c->id), "draw", "end"}));
    // The view's camera is not left active (the application surface's reset
    // applies again the camera the frame applied before it).
    EXPECT_NE(Camera_GetActive(), c);

    // Without views the default camera's scripts wrap the whole room's draw.
    CamLog().clear();
    CurrentRoom->viewsEnabled = false;
    Camera_CreateDefault();
    CCamera* d = Camera_Get(g_DefaultCameraId);
    ASSERT_TRUE(d->SetScript(&d->beginScript, &begin.value, "camera_set_begin_script"));
    ASSERT_TRUE(d->SetScript(&d->endScript, &end.value, "camera_set_end_script"));
    Draw_Room();
    EXPECT_EQ(CamLog(), (std::vector<std::string>{"begin " + std::to_string(d->id), "draw", "end"}));
}

// Game code that destroys the camera of the view being drawn (a draw event,
// or the camera's own begin script), and makes another with an end script
// (which takes a free slot below it), leaves the view no camera for the rest
// of its draw: nothing is applied or made active again and no end script
// runs, neither the destroyed camera's nor the new one's. Without views the
// end falls to the fallback camera, which has no end script.
TEST_F(CameraRoomTest, ACameraDestroyedDuringItsViewGetsNoFurtherSteps) {
    struct Case {
        const char* name;
        bool views;
        bool byBeginScript;  // else by a draw event
    };
    const Case cases[] = {
        {"draw event, views", true, false},
        {"draw event, no views", false, false},
        {"begin script, views", true, true},
        {"begin script, no views", false, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(LoadRoom({{100, 50, t.byBeginScript ? kSquare : kBreaker, 100001}}, t.views));
        CamLog().clear();
        const double freed = NewCamera();
        const double drawn = NewCamera();
        CallBuiltin("camera_destroy", {Real(freed)});
        CallBuiltin("camera_set_view_size", {Real(drawn), Real(kScreen), Real(kScreen)});
        if (t.byBeginScript) CallBuiltin("camera_set_begin_script", {Real(drawn), ScriptRef(kBreakScript)});
        if (t.views) CallBuiltin("view_set_camera", {Real(0), Real(drawn)});
        else CallBuiltin("camera_set_default", {Real(drawn)});
        Draw_Room();
        EXPECT_EQ(CamLog(), (std::vector<std::string>{"draw"}));
        // Without views the fallback camera, made for the end, took the
        // destroyed camera's slot.
        EXPECT_EQ(Camera_Get(int32_t(drawn)), t.views ? nullptr : g_CameraManager.fallback);
        // The camera made during the draw took the free slot and is kept.
        CCamera* made = Camera_Get(int32_t(freed));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Value_ToReal(&made->endScript), kEndScript);
    }
}

// Game code that destroys a camera from its update script, or from the begin
// or end script that a viewport-space layer's draw runs for the active camera
// (the view's, or the default camera's without views), and makes another in
// the free slot below it: the destroyed camera gets no further step, so it is
// not rebuilt, applied or set to the layer's rectangle (steps that would read
// its freed record, and land on the new camera when that one is given the
// same memory). The new camera stays as the game set it, and no end script
// runs.
TEST_F(CameraRoomTest, ACameraDestroyedByItsUpdateOrALayersScriptGetsNoFurtherSteps) {
    struct Case {
        const char* name;
        bool views;
        const char* setter;
        int runsBefore;  // runs let pass: the begin script runs for the view first
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"layer's begin script, views", true, "camera_set_begin_script", 1, {"pass", "break", "draw"}},
        {"layer's begin script, no views", false, "camera_set_begin_script", 1, {"pass", "break", "draw"}},
        {"layer's end script, views", true, "camera_set_end_script", 0, {"break", "draw"}},
        {"layer's end script, no views", false, "camera_set_end_script", 0, {"break", "draw"}},
        {"update script", true, "camera_set_update_script", 0, {"break", "draw"}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(LoadRoom({{100, 50, kSquare, 100001}}, t.views));
        RValue name;
        Value_InitString(&name, "hud_gui_layer");
        CallBuiltin("layer_create", {Real(0), name});
        CamLog().clear();
        const double freed = NewCamera();
        const double drawn = NewCamera();
        CallBuiltin("camera_destroy", {Real(freed)});
        CallBuiltin("camera_set_view_size", {Real(drawn), Real(kScreen), Real(kScreen)});
        CallBuiltin(t.setter, {Real(drawn), ScriptRef(kBreakLaterScript)});
        g_runsBeforeBreak = t.runsBefore;
        if (t.views) CallBuiltin("view_set_camera", {Real(0), Real(drawn)});
        else CallBuiltin("camera_set_default", {Real(drawn)});
        Draw_Room();
        EXPECT_EQ(CamLog(), t.log);
        CCamera* made = Camera_Get(int32_t(freed));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->viewX, 5);
        EXPECT_EQ(made->viewY, 7);
        EXPECT_EQ(made->viewWidth, 16);
        EXPECT_EQ(made->viewHeight, 16);
        // Nothing applied or rebuilt it.
        EXPECT_TRUE(made->dirty);
    }
}

// The outside-view events' pass rebuilds a moved view camera first, running
// its update script: one that destroys the camera (and makes another in its
// slot) leaves the view seeing nothing, and the pass reads nothing of the
// destroyed camera.
TEST_F(CameraRoomTest, TheOutsideViewPassLooksNoFurtherAtACameraItsUpdateScriptDestroyed) {
    ASSERT_TRUE(LoadRoom({{100, 50, kSquare, 100001}}, true));
    CamLog().clear();
    const double freed = NewCamera();
    const double drawn = NewCamera();
    CallBuiltin("camera_destroy", {Real(freed)});
    CallBuiltin("camera_set_view_size", {Real(drawn), Real(kScreen), Real(kScreen)});
    CallBuiltin("camera_set_update_script", {Real(drawn), ScriptRef(kBreakLaterScript)});
    g_runsBeforeBreak = 0;
    CallBuiltin("view_set_camera", {Real(0), Real(drawn)});
    Events_OutsideAndBoundary();
    EXPECT_EQ(CamLog(), std::vector<std::string>{"break"});
    CCamera* made = Camera_Get(int32_t(freed));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->viewX, 5);
    EXPECT_EQ(made->viewWidth, 16);
    EXPECT_TRUE(made->dirty);
}

// ---- saved games ----

// The bytes game_save_buffer writes now.
std::vector<uint8_t> SaveBytes() {
    const int32_t index = Buffer_Create(64, eBuffer_Grow, 1);
    CallBuiltin("game_save_buffer", {BufferRef(index)});
    IBuffer* b = Buffer_GetByIndex(index);
    std::vector<uint8_t> bytes(b->data, b->data + b->usedSize);
    Buffer_Delete(index);
    return bytes;
}

// Loads these bytes with game_load_buffer, which the next frame's start applies.
void LoadBytes(const std::vector<uint8_t>& bytes) {
    const int32_t index = Buffer_Create(int32_t(bytes.size()), eBuffer_Grow, 1);
    IBuffer* b = Buffer_GetByIndex(index);
    memcpy(b->data, bytes.data(), bytes.size());
    b->usedSize = int32_t(bytes.size());
    CallBuiltin("game_load_buffer", {BufferRef(index)});
    MainLoop_FrameStart();
    Buffer_Delete(index);
}

// A load replaces the cameras but keeps what their scripts run on: scripts
// given by script id run in the frames after it, as before it.
TEST_F(CameraRoomTest, ScriptsGivenByIdRunAfterALoad) {
    ASSERT_TRUE(LoadRoom({{100, 50, kSquare, 100001}}, true));
    const double id = NewCamera();
    CallBuiltin("camera_set_view_size", {Real(id), Real(kScreen), Real(kScreen)});
    CallBuiltin("view_set_camera", {Real(0), Real(id)});
    CallBuiltin("camera_set_update_script", {Real(id), ScriptRef(kUpdateScript)});
    CallBuiltin("camera_set_begin_script", {Real(id), ScriptRef(kBeginScript)});
    CallBuiltin("camera_set_end_script", {Real(id), ScriptRef(kEndScript)});
    const std::string camera = std::to_string(int32_t(id));
    // The update pass runs with the default camera active.
    const std::string standing = std::to_string(g_DefaultCameraId);
    const std::vector<std::string> frame = {"update " + camera + " active " + standing,
                                            "begin " + camera + " active " + camera, "draw",
                                            "end " + camera + " active " + camera};
    Draw_Room();
    EXPECT_EQ(CamLog(), frame);

    LoadBytes(SaveBytes());
    CamLog().clear();
    Draw_Room();
    EXPECT_EQ(CamLog(), frame);
}

// A load places each saved camera at its id and grows the table only where
// an id needs it, so a game started again does not take over the slot count
// of a save whose table had grown larger: with no saved camera past its own
// table, its next save is the size a save of the fresh game is; a camera past
// it comes back at its id, and the table grows for it alone.
TEST_F(CameraRoomTest, ALoadGrowsTheTableOnlyForTheIdsItPlaces) {
    for (bool keepLast : {false, true}) {
        SCOPED_TRACE(keepLast ? "last camera kept" : "all destroyed");
        ASSERT_TRUE(LoadRoom({}, true));
        const std::vector<uint8_t> fresh = SaveBytes();
        std::vector<double> made;
        for (int i = 0; i < 40; ++i) made.push_back(NewCamera());
        const double last = made.back();
        if (keepLast) made.pop_back();
        for (double id : made) CallBuiltin("camera_destroy", {Real(id)});
        if (keepLast) CallBuiltin("camera_set_view_size", {Real(last), Real(48), Real(24)});
        const std::vector<uint8_t> grown = SaveBytes();
        ASSERT_GT(grown.size(), fresh.size());

        ASSERT_TRUE(LoadRoom({}, true));
        ASSERT_EQ(Camera_Get(int32_t(last)), nullptr);
        LoadBytes(grown);
        const size_t next = SaveBytes().size();
        if (!keepLast) {
            EXPECT_EQ(next, fresh.size());
            continue;
        }
        EXPECT_LT(next, grown.size());
        RValue width = CallValue("camera_get_view_width", {Real(last)});
        EXPECT_EQ(Value_ToReal(&width), 48);
    }
}

// ---- following ----

struct FollowCase {
    const char* name;
    float start, size, border, speed;
    float position;  // of the followed instance, on the axis tested
    float expected;
};

TEST_F(CameraRoomTest, ViewFollowsItsTargetWithinBordersAndSpeeds) {
    ASSERT_TRUE(LoadRoom({{0, 0, kMarker, 100001}}, true));
    CInstance* target = Instance_FindById(100001);
    ASSERT_NE(target, nullptr);
    const FollowCase cases[] = {
        {"centred when the border is half the size", 0, 50, 25, -1, 100, 75},
        {"inside the margin: no move", 50, 100, 10, -1, 100, 50},
        {"left of the margin", 50, 100, 20, -1, 60, 40},
        {"right of the margin", 0, 100, 20, -1, 150, 70},
        {"clamped at the room's start", 50, 100, 20, -1, 10, 0},
        {"clamped at the room's end", 0, 100, 20, -1, 195, 100},
        {"wider than the room ends at a negative start", 0, 300, 10, -1, 100, -100},
        {"speed 0 freezes", 0, 100, 20, 0, 150, 0},
        {"speed limits the move", 0, 100, 20, 5, 150, 5},
        {"speed limits moving back", 60, 100, 20, 5, 10, 55},
        {"fractional positions are floored", 0, 50, 25, -1, 100.9f, 75},
    };
    CCamera* c = g_CameraManager.CreateCamera();
    c->target = 100001;
    for (const FollowCase& t : cases) {
        // x axis; the y axis stays inside its margin.
        c->viewX = t.start;
        c->viewWidth = t.size;
        c->borderX = t.border;
        c->speedX = t.speed;
        c->viewY = 0;
        c->viewHeight = 100;
        c->borderY = 0;
        c->speedY = -1;
        target->SetPosition(t.position, 50);
        c->Update();
        EXPECT_FLOAT_EQ(c->viewX, t.expected) << t.name;
        EXPECT_FLOAT_EQ(c->viewY, 0) << t.name;
    }
    // The y axis follows the same rules.
    c->viewX = 0;
    c->viewWidth = 200;
    c->viewY = 0;
    c->viewHeight = 40;
    c->borderY = 20;
    c->speedY = -1;
    target->SetPosition(10, 70);
    c->Update();
    EXPECT_FLOAT_EQ(c->viewY, 50);
    EXPECT_FLOAT_EQ(c->viewX, 0);
    // Moving the rectangle rebuilt the matrices around its new centre.
    EXPECT_FLOAT_EQ(c->invView[13], 70);
}

TEST_F(CameraRoomTest, FollowSkipsInstancesThatAreNotLiveAndUpdateScriptsReplaceIt) {
    ASSERT_TRUE(LoadRoom({{20, 0, kMarker, 100001}, {150, 0, kMarker, 100002}}, true));
    CInstance* first = Instance_FindById(100001);
    CCamera* c = g_CameraManager.CreateCamera();
    c->viewWidth = 50;
    c->viewHeight = 100;
    c->borderX = 25;
    c->speedX = c->speedY = -1;

    // An object target follows the first of its instances that is live.
    c->target = kMarker;
    c->Update();
    EXPECT_FLOAT_EQ(c->viewX, 0);  // centred on x 20, clamped at 0
    for (uint32_t flag : {kInstDeactivated, kInstDestroyed, kInstDestroyPending}) {
        c->viewX = 0;
        first->instanceFlags |= flag;
        c->Update();
        EXPECT_FLOAT_EQ(c->viewX, 125) << flag;  // the second instance
        first->instanceFlags &= ~flag;
    }

    // An instance target that is not live is not followed at all.
    c->target = 100001;
    c->viewX = 60;
    first->instanceFlags |= kInstDeactivated;
    c->Update();
    EXPECT_FLOAT_EQ(c->viewX, 60);
    first->instanceFlags &= ~kInstDeactivated;

    // A camera with an update script never follows.
    Method update(LogUpdate);
    ASSERT_TRUE(c->SetScript(&c->updateScript, &update.value, "camera_set_update_script"));
    c->Update();
    EXPECT_FLOAT_EQ(c->viewX, 60);
    EXPECT_EQ(CamLog(), (std::vector<std::string>{"update"}));

    // Between a room's end and the next room's start there is no script
    // instance: the script does not run, and the camera still does not follow.
    g_CameraManager.RoomEnd();
    c->Update();
    EXPECT_FLOAT_EQ(c->viewX, 60);
    EXPECT_EQ(CamLog(), (std::vector<std::string>{"update"}));
    g_CameraManager.RoomStart();
    c->Update();
    EXPECT_EQ(CamLog(), (std::vector<std::string>{"update", "update"}));
}

TEST_F(CameraRoomTest, AMethodHeldOnlyByACameraSurvivesACollection) {
    ASSERT_TRUE(LoadRoom({}, true));
    ASSERT_TRUE(g_GCEnabled);
    CCamera* c = g_CameraManager.CreateCamera();
    {
        Method update(LogUpdate);
        ASSERT_TRUE(c->SetScript(&c->updateScript, &update.value, "camera_set_update_script"));
    }
    GC_CollectNow();
    c->Update();
    EXPECT_EQ(CamLog(), (std::vector<std::string>{"update"}));
    // The camera's end lets the proxy and the method go.
    g_CameraManager.DestroyCamera(c->id);
    GC_CollectNow();
}

}  // namespace
