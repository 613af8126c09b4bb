// The room draw pass on the headless device: layers drawn from the highest
// depth to the lowest, the draw events in the frame's order, background
// colour fills, views, and the unbalanced surface stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/code/Kwl.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/os/Device.h"
#include "runner/room/Room_Draw.h"
#include "runner/sequence/Skeleton.h"
#include "runner/run/Window.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/code/ValueFixtures.h"
#include "tests/gfx/TexturedShaderStage.h"
#include "tests/room/TileFixture.h"
#include "tools/pack/Chunks_Shader.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/SurfaceReset.h"
#include "tests/support/InProcessRunner.h"

using namespace kwl;

namespace {

constexpr int kScreen = 32;
constexpr int32_t kRed = 0, kBlue = 1, kWatcher = 2, kLeaker = 3;

std::vector<std::string>& DrawLog() {
    static std::vector<std::string> log;
    return log;
}

// A 16 x 16 square at the instance's position in the given colour.
void Square(ZBObjectBase* self, uint32_t colour) {
    CInstance* inst = Instance_From(self);
    Draw_SetColour(colour);
    Draw_Rectangle(inst->x, inst->y, inst->x + 15, inst->y + 15, false);
}

}  // namespace

namespace {
// The drawing instance while a red square's draw event last ran.
CInstance* g_drawingInRedDraw = nullptr;
// When set, the post-draw event leaves shader 0 current.
bool g_postDrawSetsShader = false;
}  // namespace

KWL_EVENT(kwl_Object_oRed_Draw_0) {
    g_drawingInRedDraw = Draw_CurrentInstance;
    Square(selfObject(), 0x0000FF);
}
KWL_EVENT(kwl_Object_oBlue_Draw_0) { Square(selfObject(), 0xFF0000); }
KWL_EVENT(kwl_Object_oWatcher_Draw_76) { DrawLog().push_back("pre"); }
// The draw begin event notes a shader current while it runs.
KWL_EVENT(kwl_Object_oWatcher_Draw_72) { DrawLog().push_back(Shader_Current() >= 0 ? "begin shaded" : "begin"); }
KWL_EVENT(kwl_Object_oWatcher_Draw_0) { DrawLog().push_back("draw"); }
KWL_EVENT(kwl_Object_oWatcher_Draw_73) { DrawLog().push_back("end"); }
KWL_EVENT(kwl_Object_oWatcher_Draw_77) {
    DrawLog().push_back("post");
    if (g_postDrawSetsShader) Shader_Set(0);
}
KWL_EVENT(kwl_Object_oWatcher_Draw_74) { DrawLog().push_back("gui begin"); }
KWL_EVENT(kwl_Object_oWatcher_Draw_64) { DrawLog().push_back("gui"); }
KWL_EVENT(kwl_Object_oWatcher_Draw_75) { DrawLog().push_back("gui end"); }
KWL_EVENT(kwl_Object_oLeaker_Draw_0) {
    
    static int32_t surface = -1;
    if (!Surface_Exists(surface)) surface = Surface_Create(8, 8, -1, SURFACE_RGBA8UNORM);
    Surface_SetTarget(surface, -1);
}

namespace {

const std::vector<std::string>& DrawCodeNames() {
    static const std::vector<std::string> names = {
        "kwl_Object_oRed_Draw_0",     "kwl_Object_oBlue_Draw_0",    "kwl_Object_oWatcher_Draw_76",
        "kwl_Object_oWatcher_Draw_72", "kwl_Object_oWatcher_Draw_0", "kwl_Object_oWatcher_Draw_73",
        "kwl_Object_oWatcher_Draw_77", "kwl_Object_oWatcher_Draw_74", "kwl_Object_oWatcher_Draw_64",
        "kwl_Object_oWatcher_Draw_75", "kwl_Object_oLeaker_Draw_0",
    };
    return names;
}

pack::RoomLayerInfo InstanceLayer(int32_t id, int32_t depth, std::vector<int32_t> ids) {
    pack::RoomLayerInfo l;
    l.name = "Instances" + std::to_string(id);
    l.id = id;
    l.type = 2;
    l.depth = depth;
    l.instanceIds = std::move(ids);
    return l;
}

class RoomDrawTest : public roomtest::RoomGame {
protected:
    void SetUp() override {
        RoomGame::SetUp();
        DrawLog().clear();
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

    bool LoadRoom(const pack::RoomInfo& room) {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, DrawCodeNames());
        std::vector<pack::ObjectInfo> objects(4);
        objects[kRed].name = "oRed";
        objects[kRed].events = {{8, 0, 0}};
        objects[kBlue].name = "oBlue";
        objects[kBlue].events = {{8, 0, 1}};
        objects[kWatcher].name = "oWatcher";
        objects[kWatcher].events = {{8, 76, 2}, {8, 72, 3}, {8, 0, 4}, {8, 73, 5},
                                    {8, 77, 6}, {8, 74, 7}, {8, 64, 8}, {8, 75, 9}};
        objects[kLeaker].name = "oLeaker";
        objects[kLeaker].events = {{8, 0, 10}};
        pack::WriteObjects(b, objects);
        if (!shaders.empty()) pack::WriteShaders(b, shaders);
        pack::RoomInfo r = room;
        r.name = "rmFirst";
        r.width = r.height = kScreen;
        pack::WriteRooms(b, {r});
        m_package = b.Build();
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        return Enter(0) != nullptr;
    }

    // Shaders the next LoadRoom writes into the package.
    std::vector<pack::ShaderInfo> shaders;

    uint32_t Pixel(int x, int y) {
        VertexBuilder_Flush();
        uint32_t rgba = 0;
        EXPECT_TRUE(GR_Screen_GetPixel(x, y, &rgba));
        return rgba & 0xFFFFFF;
    }
};

constexpr uint32_t kRedPixel = 0x0000FF, kBluePixel = 0xFF0000, kGreenPixel = 0x00FF00;

TEST_F(RoomDrawTest, LayersDrawFromTheHighestDepthToTheLowest) {
    pack::RoomInfo room;
    room.instances = {{0, 0, kRed, 100001}, {8, 8, kBlue, 100002}};
    // The blue square's layer is listed first but lies nearer (lower depth).
    room.layers = {InstanceLayer(10, -100, {100002}), InstanceLayer(11, 100, {100001})};
    ASSERT_TRUE(LoadRoom(room));
    Draw_Room();
    EXPECT_EQ(Pixel(2, 2), kRedPixel);
    EXPECT_EQ(Pixel(10, 10), kBluePixel);  // blue over red where they overlap
    EXPECT_EQ(Pixel(28, 28), 0u);
}

// A game shader for the batcher's textured vertices whose pixel stage
// declares `uniforms` and sets o_Colour by `body`.
pack::ShaderInfo PixelShader(const char* name, const std::string& uniforms, const std::string& body) {
    pack::ShaderInfo s;
    s.name = name;
    s.vertex = gfxtest::TexturedVertexStage();
    s.pixel.glsl = "#version 330 core\n" + uniforms + "in vec4 v_Colour;\nin vec2 v_Uv;\nout vec4 o_Colour;\n" +
                   "void main() { " + body + " }\n";
    return s;
}

// A game shader painting everything it draws in plain green.
pack::ShaderInfo GreenShader() { return PixelShader("shGreen", "", "o_Colour = vec4(0.0, 1.0, 0.0, 1.0);"); }

// Shader 0 for the layer with that id, as game code sets it.
void SetLayerShader(int32_t layerId) {
    RValue shader;
    Value_InitRefTyped(&shader, REF_SHADER, 0);
    RValue layer;
    Value_InitReal(&layer, layerId);
    tiletest::Call("layer_shader", {layer, shader});
}

// Background layer 12 at depth 200 filled with a colour (0xAABBGGRR).
pack::RoomLayerInfo ColourBackground(uint32_t colour) {
    pack::RoomLayerInfo back;
    back.name = "Background";
    back.id = 12;
    back.type = 1;
    back.depth = 200;
    back.background.colour = colour;
    return back;
}

// The layer's shader is current while its elements draw and while the event
// passes run its instances' events, and is reset after the layer.
TEST_F(RoomDrawTest, A_LayersShaderDrawsItsElementsAndEvents) {
    shaders = {GreenShader()};
    pack::RoomInfo room;
    room.instances = {{0, 0, kRed, 100001}, {16, 16, kBlue, 100002}, {0, 0, kWatcher, 100003}};
    room.layers = {InstanceLayer(10, 0, {100001, 100003}), InstanceLayer(11, 100, {100002})};
    ASSERT_TRUE(LoadRoom(room));
    SetLayerShader(10);
    Draw_Room();
    EXPECT_EQ(Pixel(2, 2), kGreenPixel);     // the red square, through the shader
    EXPECT_EQ(Pixel(20, 20), kBluePixel);    // the layer without a shader
    EXPECT_EQ(Shader_Current(), -1);
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"pre", "begin shaded", "draw", "end", "post", "gui begin", "gui",
                                                    "gui end"}));
}

// A layer script id below -1 runs nothing. Raised by 100000, the id chosen
// here would name the built-in shader_reset, which, run as the begin script,
// would draw the layer's square without the layer's shader.
TEST_F(RoomDrawTest, A_LayersScriptIdBelowMinusOneRunsNothing) {
    shaders = {GreenShader()};
    pack::RoomInfo room;
    room.instances = {{0, 0, kRed, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001})};
    ASSERT_TRUE(LoadRoom(room));
    SetLayerShader(10);
    int32_t reset = -1;
    ASSERT_TRUE(Function_FindIdByName("shader_reset", &reset));
    const double script = reset - 100000;
    ASSERT_LT(script, -1);
    tiletest::Call("layer_script_begin", {tiletest::Num(10), tiletest::Num(script)});
    Draw_Room();
    EXPECT_EQ(Pixel(2, 2), kGreenPixel);
}

TEST_F(RoomDrawTest, BackgroundWithoutSpriteFillsTheView) {
    pack::RoomInfo room;
    room.instances = {{0, 0, kRed, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001}), ColourBackground(0xFF00FF00)};
    ASSERT_TRUE(LoadRoom(room));
    Draw_Room();
    EXPECT_EQ(Pixel(30, 30), kGreenPixel);
    EXPECT_EQ(Pixel(2, 2), kRedPixel);  // the instance layer above it
}

// Under a game shader that samples a texture, a background's colour fill
// reaches the shader with texture coordinates running 0..1 across the target
// from its top-left corner.
TEST_F(RoomDrawTest, ABackgroundFillGivesATexturedShaderItsCoordinates) {
    pack::ShaderInfo uv = PixelShader("shUv", "uniform sampler2D kw_BaseTexture;\n",
                                      "o_Colour = vec4(v_Uv, texture(kw_BaseTexture, v_Uv).b, 1.0);");
    uv.pixel.samplers = {{"kw_BaseTexture", 0}};
    shaders = {uv};
    pack::RoomInfo room;
    room.layers = {ColourBackground(0xFF00FF00)};
    ASSERT_TRUE(LoadRoom(room));
    SetLayerShader(12);
    Draw_Room();
    const uint32_t topLeft = Pixel(0, 0), bottomRight = Pixel(kScreen - 1, kScreen - 1);
    EXPECT_LT(topLeft & 0xFF, 16u);
    EXPECT_LT((topLeft >> 8) & 0xFF, 16u);
    EXPECT_GT(bottomRight & 0xFF, 240u);
    EXPECT_GT((bottomRight >> 8) & 0xFF, 240u);
    EXPECT_EQ(bottomRight >> 16, 0xFFu);  // the white texture where none is bound
}

// An opaque background colour fills the view with a clear, which shades no
// pixel and leaves the pixels the drawn quad would; a translucent one is
// drawn and blended over what lies beneath.
TEST_F(RoomDrawTest, AnOpaqueBackgroundColourIsClearedAndATranslucentOneBlended) {
    struct Case {
        const char* what;
        uint32_t colour;     // the layer's, 0xAABBGGRR
        uint32_t pixel;      // what the view shows beside the square
        bool shadesTheView;  // its draw shades every pixel of the view
    };
    const Case cases[] = {
        {"opaque", 0xFF00FF00, kGreenPixel, false},
        {"translucent", 0x8000FF00, 0x008000, true},
    };
    // Pixels shaded by one frame's draw of the room, with or without the
    // background layer.
    auto frame = [&](const Case* c, uint32_t* pixel) -> uint64_t {
        pack::RoomInfo room;
        room.instances = {{0, 0, kRed, 100001}};
        room.layers = {InstanceLayer(10, 0, {100001})};
        if (c != nullptr) room.layers.push_back(ColourBackground(c->colour));
        EXPECT_TRUE(LoadRoom(room));
        uint64_t shaded = 0;
        const bool counting = GR_D3D_Context()->BeginShadedPixelCount() == dev::kOk;
        Draw_Room();
        VertexBuilder_Flush();
        if (counting) GR_D3D_Context()->EndShadedPixelCount(&shaded);
        *pixel = Pixel(30, 30);
        EXPECT_EQ(Pixel(2, 2), kRedPixel);
        return counting ? shaded : UINT64_MAX;
    };
    uint32_t bare = 0;
    const uint64_t without = frame(nullptr, &bare);
    if (without == UINT64_MAX) GTEST_SKIP() << "the driver counts no shaded pixels";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t pixel = 0;
        const uint64_t shaded = frame(&c, &pixel);
        EXPECT_EQ(pixel, c.pixel);
        // The driver may count a few pixels beside the view's edges too.
        if (c.shadesTheView) EXPECT_GE(shaded, without + uint64_t(kScreen) * kScreen);
        else EXPECT_EQ(shaded, without);
    }
}

// Where the application surface is drawn over the whole window, the
// window's clear of the frame is left out, the window showing the surface
// all the same; letterboxed, the clear is carried out and shows in the bars.
TEST_F(RoomDrawTest, TheWindowsClearIsLeftOutWhereTheApplicationSurfaceCoversIt) {
    pack::RoomInfo room;
    room.instances = {{0, 0, kRed, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001})};
    ASSERT_TRUE(LoadRoom(room));
    Window_SetColour(kBluePixel);
    // The colour clears of one frame's draw.
    auto clears = [&]() -> int64_t {
        dev::TargetCosts costs;
        const bool counting = GR_D3D_Context()->BeginTargetCount(&costs) == dev::kOk;
        Draw_Room();
        VertexBuilder_Flush();
        if (!counting) return -1;
        EXPECT_EQ(GR_D3D_Context()->EndTargetCount(), dev::kOk);
        int64_t n = 0;
        for (uint32_t i = 0; i < costs.count; ++i) n += costs.targets[i].depth ? 0 : costs.targets[i].clears;
        return n;
    };
    g_AppSurface = ApplicationSurface();
    const int64_t whole = clears();
    EXPECT_EQ(Pixel(2, 2), kRedPixel);
    EXPECT_EQ(Pixel(28, 28), 0u) << "the surface shows where it holds nothing";
    g_AppSurface = ApplicationSurface();
    g_AppSurface.keepAspect = true;
    g_AppSurface.width = kScreen;
    g_AppSurface.height = kScreen / 2;
    const int64_t letterboxed = clears();
    EXPECT_EQ(Pixel(2, 2), kBluePixel) << "the bar above the surface";
    EXPECT_EQ(Pixel(2, 10), kRedPixel);
    EXPECT_EQ(Pixel(2, 28), kBluePixel) << "the bar below it";
    if (whole < 0) GTEST_SKIP() << "the driver keeps no pipeline statistics";
    EXPECT_EQ(letterboxed, whole + 1);
}

// The display set-up's keep-aspect option letterboxes the application
// surface into the window.
TEST_F(RoomDrawTest, TheDisplaysKeepAspectOptionLetterboxesTheApplicationSurface) {
    pack::RoomInfo room;
    room.instances = {{0, 0, kRed, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001})};
    ASSERT_TRUE(LoadRoom(room));
    GR_Shutdown();
    ASSERT_TRUE(GR_D3D_Init(nullptr, kScreen, kScreen, kDisplayFlagKeepAspect));
    GR_BeginFrame();
    Window_SetColour(kBluePixel);
    g_AppSurface.width = kScreen;
    g_AppSurface.height = kScreen / 2;
    Draw_Room();
    EXPECT_EQ(Pixel(2, 2), kBluePixel) << "the bar above the surface";
    EXPECT_EQ(Pixel(2, 10), kRedPixel);
    EXPECT_EQ(Pixel(2, 28), kBluePixel) << "the bar below it";
}

// A shader the game left current is not used to draw the application surface
// into the window, and is current again afterwards.
TEST_F(RoomDrawTest, TheApplicationSurfaceIsDrawnWithoutTheGamesShader) {
    shaders = {GreenShader()};
    pack::RoomInfo room;
    room.instances = {{0, 0, kRed, 100001}, {0, 0, kWatcher, 100002}};
    room.layers = {InstanceLayer(10, 0, {100001, 100002})};
    ASSERT_TRUE(LoadRoom(room));
    g_postDrawSetsShader = true;
    Draw_Room();
    g_postDrawSetsShader = false;
    EXPECT_EQ(Shader_Current(), 0);
    Shader_Reset();
    EXPECT_EQ(Pixel(2, 2), kRedPixel);
    EXPECT_EQ(Pixel(28, 28), 0u);
}

// An instance's draw event runs with it as the drawing instance, which is
// put back afterwards.
TEST_F(RoomDrawTest, A_DrawEventRunsWithItsInstanceAsTheDrawingInstance) {
    pack::RoomInfo room;
    room.instances = {{0, 0, kRed, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001})};
    ASSERT_TRUE(LoadRoom(room));
    g_drawingInRedDraw = nullptr;
    Draw_Room();
    EXPECT_EQ(g_drawingInRedDraw, Instance_FindById(100001));
    EXPECT_EQ(Draw_CurrentInstance, nullptr);
}

// The view update runs each visible view's camera with that view current and
// leaves view 0 current for the step that follows.
TEST_F(RoomDrawTest, UpdatingTheViewsLeavesViewZeroCurrent) {
    pack::RoomInfo room;
    room.viewsEnabled = true;
    pack::RoomViewInfo view;
    view.visible = true;
    view.width = view.height = view.portWidth = view.portHeight = kScreen;
    room.views = {view, pack::RoomViewInfo(), view};
    ASSERT_TRUE(LoadRoom(room));
    g_RoomDraw.currentView = 5;
    Room_UpdateViews();
    EXPECT_EQ(g_RoomDraw.currentView, 0);
    EXPECT_TRUE(g_ViewPorts[2].active);
    EXPECT_FALSE(g_ViewPorts[1].active);
}

TEST_F(RoomDrawTest, DrawEventsRunInTheFramesOrder) {
    pack::RoomInfo room;
    room.instances = {{0, 0, kWatcher, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001})};
    ASSERT_TRUE(LoadRoom(room));
    Draw_Room();
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"pre", "begin", "draw", "end", "post", "gui begin", "gui",
                                                    "gui end"}));

    // The same instance on a GUI-space layer: its draw begin, draw and draw
    // end run inside the GUI pass, and it gets no draw GUI events.
    DrawLog().clear();
    CurrentRoom->GetLayer(10)->space = LAYER_SPACE_GUI;
    Draw_Room();
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"pre", "begin", "draw", "end"}));
}

TEST_F(RoomDrawTest, ViewsWithNoneVisibleStillRunTheOtherPasses) {
    pack::RoomInfo room;
    room.viewsEnabled = true;
    room.instances = {{0, 0, kWatcher, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001})};
    ASSERT_TRUE(LoadRoom(room));
    Draw_Room();
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"pre", "post", "gui begin", "gui", "gui end"}));
}

// A room whose one view shows the 16 x 16 rectangle at (8, 8) on the whole
// screen, with a red 16 x 16 square there.
pack::RoomInfo OneViewOnTheRedSquare() {
    pack::RoomInfo room;
    room.viewsEnabled = true;
    pack::RoomViewInfo view;
    view.visible = true;
    view.x = 8;
    view.y = 8;
    view.width = 16;
    view.height = 16;
    view.portWidth = kScreen;
    view.portHeight = kScreen;
    room.views = {view};
    room.instances = {{8, 8, kRed, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001})};
    return room;
}

TEST_F(RoomDrawTest, ViewDrawsItsRectangleIntoItsPort) {
    pack::RoomInfo room = OneViewOnTheRedSquare();
    ASSERT_TRUE(LoadRoom(room));
    Draw_Room();
    // The 16 x 16 square at (8, 8) fills the view, which is scaled to the screen.
    EXPECT_EQ(Pixel(1, 1), kRedPixel);
    EXPECT_EQ(Pixel(30, 30), kRedPixel);
}

// A view that names no camera draws its port through the matrices in force,
// here the default camera's over the whole window, not through its own
// rectangle.
TEST_F(RoomDrawTest, AViewWithoutACameraDrawsThroughTheMatricesInForce) {
    pack::RoomInfo room = OneViewOnTheRedSquare();
    ASSERT_TRUE(LoadRoom(room));
    // view_camera[0] = -1, as game code sets it.
    CurrentRoom->views[0]->cameraId = -1;
    Draw_Room();
    EXPECT_EQ(Pixel(1, 1), 0u);
    EXPECT_EQ(Pixel(10, 10), kRedPixel);
    EXPECT_EQ(Pixel(28, 28), 0u);
}

// A game that destroys the default camera has the frame set up through the
// spare camera; the frame makes no new default camera.
TEST_F(RoomDrawTest, WithTheDefaultCameraDestroyedTheFrameUsesTheSpareCamera) {
    pack::RoomInfo room;
    room.viewsEnabled = true;
    pack::RoomViewInfo view;
    view.visible = true;
    view.width = view.height = view.portWidth = view.portHeight = kScreen;
    room.views = {view};
    room.instances = {{0, 0, kRed, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001})};
    ASSERT_TRUE(LoadRoom(room));
    const int32_t defaultId = g_DefaultCameraId;
    ASSERT_NE(Camera_Get(defaultId), nullptr);
    RValue id;
    Value_InitReal(&id, defaultId);
    tiletest::Call("camera_destroy", {id});
    ASSERT_EQ(Camera_Get(defaultId), nullptr);
    Draw_Room();
    EXPECT_EQ(Pixel(2, 2), kRedPixel);
    EXPECT_EQ(Pixel(28, 28), 0u);
    EXPECT_EQ(g_DefaultCameraId, defaultId);
    EXPECT_EQ(Camera_Get(defaultId), nullptr);
}

TEST_F(RoomDrawTest, UnbalancedSurfaceStackSkipsTheRestOfTheFrame) {
    pack::RoomInfo room;
    room.instances = {{0, 0, kLeaker, 100001}, {0, 0, kWatcher, 100002}};
    room.layers = {InstanceLayer(10, 0, {100001, 100002})};
    ASSERT_TRUE(LoadRoom(room));
    Draw_Room();
    EXPECT_STREQ(Error_LastText(),
                 "Unbalanced surface stack. You MUST use surface_reset_target() for each set. {1}\n");
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"pre", "begin", "draw", "end", "post"}));
    Surface_ResetTarget();
}

// A rectangle within the cache's tolerance of one seen before takes that
// entry whole (its rectangle and matrices) instead of a rebuild; another
// rectangle is built afresh.
TEST_F(RoomDrawTest, CameraCacheSkipsARebuild) {
    Camera_CreateDefault();
    Camera_SetDefaultView(0, 0, 100, 50, 0);
    CCamera* camera = Camera_GetActive();
    ASSERT_NE(camera, nullptr);
    float built[16];
    ASSERT_TRUE(Camera_GetViewProjection(g_DefaultCameraId, false, built));
    Camera_SetDefaultView(0.000004f, 0, 100, 50, 0);
    EXPECT_EQ(camera->viewX, 0.0f);  // the cached rectangle, not the one asked for
    float cached[16];
    ASSERT_TRUE(Camera_GetViewProjection(g_DefaultCameraId, false, cached));
    EXPECT_EQ(std::vector<float>(cached, cached + 16), std::vector<float>(built, built + 16));
    Camera_SetDefaultView(0.5f, 0, 100, 60, 0);
    EXPECT_EQ(camera->viewX, 0.5f);
    EXPECT_EQ(camera->viewHeight, 60.0f);
}

// Entries are stamped with the frame they were last used in: within one
// frame a hit does not make an entry newer than the others, so a miss
// replaces the first entry. A perspective camera is built afresh each time.
TEST_F(RoomDrawTest, CameraCacheStampsByFrameAndLeavesPerspectiveCamerasOut) {
    Camera_CreateDefault();
    CCamera* camera = Camera_Get(g_DefaultCameraId);
    ASSERT_NE(camera, nullptr);
    for (int i = 0; i < 16; ++i) Camera_SetView(float(i) * 10, 0, 100, 50, 0, camera);
    Camera_SetView(0, 0, 100, 50, 0, camera);    // a hit of the first entry
    Camera_SetView(500, 0, 100, 50, 0, camera);  // a miss: the first entry goes
    Camera_SetView(0.000004f, 0, 100, 50, 0, camera);
    EXPECT_EQ(camera->viewX, 0.000004f);         // built: the first entry went
    Camera_SetView(10.000004f, 0, 100, 50, 0, camera);
    EXPECT_EQ(camera->viewX, 10.0f);             // the second entry stayed

    camera->projection[11] = 1;
    camera->Rebuild();
    ASSERT_FALSE(camera->plain2D);
    Camera_SetView(20, 0, 100, 50, 0, camera);
    EXPECT_EQ(camera->viewX, 20.0f);
    Camera_SetView(20.000004f, 0, 100, 50, 0, camera);
    EXPECT_EQ(camera->viewX, 20.000004f);        // no entry was kept for it
    EXPECT_FALSE(camera->plain2D);
    EXPECT_NE(camera->projection[11], 0.0f);
    // The layers are culled against the rectangle it frames.
    Camera_SetView(40, 30, 100, 50, 0, camera);
    const GR_CullBounds b = GR_GetCullBounds();  // with the back end's margin of under a pixel
    EXPECT_NEAR(b.left, 40, 1);
    EXPECT_NEAR(b.top, 30, 1);
    EXPECT_NEAR(b.right, 140, 1);
    EXPECT_NEAR(b.bottom, 80, 1);
}

// Calls a built-in by name through the registry; its result as a number.
double CallBuiltin(const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue result = vt::Undefined();
    routine(&result, nullptr, nullptr, int(args.size()), args.data());
    const double answer = Value_AsReal(&result);
    Value_Free(&result);
    return answer;
}

// A display reset lets every surface go: game code finds its own gone and
// makes it again; the next frame makes the application surface again at the
// size it had. Until then application_surface reads as none, whose width is
// that size and which takes a resize for the surface to come (the game's
// screen-size setting resizes it right after changing the window).
TEST_F(RoomDrawTest, ADisplayResetLetsTheSurfacesGoAndTheFrameMakesTheApplicationSurfaceAgain) {
    pack::RoomInfo room;
    room.instances = {{0, 0, kRed, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001})};
    ASSERT_TRUE(LoadRoom(room));
    const auto call = CallBuiltin;
    auto appSurface = [] {
        RValue v = vt::Undefined();
        EXPECT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("application_surface"), 0, &v));
        return v;
    };
    Draw_Room();
    call("surface_resize", {appSurface(), vt::Real(16), vt::Real(16)});
    Draw_Room();
    const int32_t app = Surface_GetApplicationId();
    ASSERT_TRUE(Surface_Exists(app));
    ASSERT_EQ(Surface_GetWidth(app), 16);
    const int32_t mine = Surface_Create(4, 4, -1, SURFACE_RGBA8UNORM);
    ASSERT_GE(mine, 0);
    call("display_reset", {vt::Real(0), vt::Real(0)});
    Window_UpdateDisplay();  // the main loop's countdown reaches the reset
    EXPECT_EQ(call("surface_exists", {vt::Ref(REF_SURFACE, mine)}), 0);
    EXPECT_EQ(call("surface_exists", {appSurface()}), 0);
    EXPECT_EQ(call("surface_get_width", {appSurface()}), 16);
    Error_ClearLast();
    EXPECT_EQ(call("surface_resize", {appSurface(), vt::Real(20), vt::Real(12)}), 1);
    EXPECT_EQ(Error_LastText() != nullptr ? std::string(Error_LastText()) : "", "");
    GR_BeginFrame();
    Draw_Room();
    EXPECT_EQ(call("surface_exists", {appSurface()}), 1);
    EXPECT_EQ(call("surface_get_width", {appSurface()}), 20);
    EXPECT_EQ(call("surface_get_height", {appSurface()}), 12);
}

// The frame makes the application surface once: the textures in use grow
// by that surface's own, and application_surface reads its size.
TEST_F(RoomDrawTest, TheFrameMakesTheApplicationSurfaceOnce) {
    pack::RoomInfo room;
    room.instances = {{0, 0, kRed, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001})};
    ASSERT_TRUE(LoadRoom(room));
    const auto call = CallBuiltin;
    auto texturesInUse = [] {
        int n = 0;
        for (int i = 0; i < GR_Texture_Count(); ++i) {
            const TextureSlot* slot = GR_Texture_Lookup(i);
            if (slot != nullptr && slot->valid) ++n;
        }
        return n;
    };
    Draw_Room();
    // Switched off for a frame and on again, the surface is made anew.
    call("application_surface_enable", {vt::Real(0)});
    Draw_Room();
    ASSERT_FALSE(Surface_Exists(Surface_GetApplicationId()));
    const int before = texturesInUse();
    call("application_surface_enable", {vt::Real(1)});
    Draw_Room();
    const int32_t app = Surface_GetApplicationId();
    ASSERT_TRUE(Surface_Exists(app));
    const SurfaceRecord* r = Surface_Get(app);
    EXPECT_EQ(texturesInUse(), before + (r->colourTexture >= 0) + (r->depthTexture >= 0));
    RValue ref = vt::Undefined();
    ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("application_surface"), 0, &ref));
    EXPECT_EQ(call("surface_get_width", {ref}), kScreen);
    EXPECT_EQ(call("surface_get_height", {ref}), kScreen);
    EXPECT_EQ(Pixel(2, 2), kRedPixel);
}

TEST_F(RoomDrawTest, SecondDeviceInTheSameProcessDrawsTheRoom) {
    pack::RoomInfo room;
    room.instances = {{0, 0, kRed, 100001}};
    room.layers = {InstanceLayer(10, 0, {100001})};
    ASSERT_TRUE(LoadRoom(room));
    Draw_Room();
    EXPECT_EQ(Pixel(2, 2), kRedPixel);

    // The device goes away with the application surface made on it; the next
    // device draws the same room through a surface of its own.
    GR_Shutdown();
    ASSERT_TRUE(GR_D3D_Init(nullptr, kScreen, kScreen, 0));
    GR_BeginFrame();
    Draw_Room();
    EXPECT_EQ(Pixel(2, 2), kRedPixel);
    EXPECT_EQ(Pixel(28, 28), 0u);
}

}  // namespace
