// The GUI pass on the headless device: the GUI size and maximise settings
// place the draw GUI event's drawing in the window, a change made inside the
// pass takes effect at once, and mouse positions map back through the same
// transform.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/code/Kwl.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Gui.h"
#include "runner/run/Window.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "tests/room/TileFixture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/SurfaceReset.h"
#include "tests/support/InProcessRunner.h"

using namespace kwl;
using namespace tiletest;

namespace {

constexpr int kScreen = 32;
constexpr uint32_t kRedPixel = 0x0000FF, kBlack = 0;

// What the test object's draw GUI event and draw event do this time.
std::function<void()>& GuiBody() {
    static std::function<void()> body;
    return body;
}
std::function<void()>& DrawBody() {
    static std::function<void()> body;
    return body;
}

// An 8 x 8 GUI-space square at the GUI origin.
void GuiSquare() {
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(0, 0, 7, 7, false);
}

}  // namespace

KWL_EVENT(kwl_Object_oGuiTest_Draw_64) {
    
    if (GuiBody()) GuiBody()();
}
KWL_EVENT(kwl_Object_oGuiTest_Draw_0) {
    
    if (DrawBody()) DrawBody()();
}

namespace {

class GuiDraw : public roomtest::RoomGame {
protected:
    void SetUp() override {
        RoomGame::SetUp();
        ASSERT_TRUE(GR_D3D_Init(nullptr, kScreen, kScreen, 0));
        GR_BeginFrame();
        g_AppSurface = ApplicationSurface();
        g_RoomDraw = RoomDrawState();
        GuiBody() = GuiSquare;
    }
    void TearDown() override {
        GuiBody() = nullptr;
        DrawBody() = nullptr;
        Window_SetDevicePositionSource(nullptr);
        surfacetest::ResetSurfaces();
        g_AppSurface = ApplicationSurface();
        Camera_FreeAll();
        GR_Shutdown();
        RoomGame::TearDown();
    }

    // A 32 x 32 room with one instance on layer 10 whose draw GUI event runs
    // GuiBody and whose draw event runs DrawBody.
    bool LoadRoom() {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder = {0};
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {"kwl_Object_oGuiTest_Draw_64", "kwl_Object_oGuiTest_Draw_0"});
        pack::ObjectInfo object;
        object.name = "oGuiTest";
        object.events = {{8, 0, 1}, {8, 64, 0}};
        pack::WriteObjects(b, {object});
        pack::RoomInfo room;
        room.name = "rmFirst";
        room.width = room.height = kScreen;
        room.instances = {{0, 0, 0, 100001}};
        pack::RoomLayerInfo layer;
        layer.name = "Instances";
        layer.id = 10;
        layer.type = 2;
        layer.instanceIds = {100001};
        room.layers = {layer};
        pack::WriteRooms(b, {room});
        m_package = b.Build();
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        // The window clears in black, not in the white the package's options
        // give by default.
        Window_SetColour(0);
        return Enter(0) != nullptr;
    }

    uint32_t Pixel(int x, int y) {
        VertexBuilder_Flush();
        uint32_t rgba = 0;
        EXPECT_TRUE(GR_Screen_GetPixel(x, y, &rgba));
        return rgba & 0xFFFFFF;
    }
};

struct Placement {
    const char* name;
    std::function<void()> settings;
    std::vector<std::pair<int, int>> red;    // window pixels inside the square
    std::vector<std::pair<int, int>> black;  // and outside it
};

TEST_F(GuiDraw, SettingsPlaceTheGuiEventInTheWindow) {
    const Placement cases[] = {
        {"unset: GUI pixels are window pixels", [] {}, {{1, 1}, {6, 6}}, {{9, 9}, {20, 20}}},
        {"gui size 16 x 16 in a 32 x 32 window: doubled",
         [] { Call("display_set_gui_size", {Num(16), Num(16)}); },
         {{1, 1}, {13, 13}},
         {{17, 17}, {1, 18}}},
        {"maximise with scale 2 and offset (4, 6)",
         [] { Call("display_set_gui_maximise", {Num(2), Num(2), Num(4), Num(6)}); },
         {{5, 7}, {18, 20}},
         {{2, 2}, {5, 3}, {22, 24}}},
        {"maximise with -1, -1: scale 1, centred",
         [] { Call("display_set_gui_maximise", {Num(-1), Num(-1)}); },
         {{1, 1}, {6, 6}},
         {{9, 9}}},
        {"letterboxed 32 x 16 surface with gui size 16 x 8: follows the surface's rectangle",
         [] {
             g_AppSurface.keepAspect = true;
             g_AppSurface.width = 32;
             g_AppSurface.height = 16;
             Call("display_set_gui_size", {Num(16), Num(8)});
         },
         {{1, 9}, {13, 21}},
         {{1, 6}, {17, 9}, {1, 25}}},
    };
    ASSERT_TRUE(LoadRoom());
    for (const Placement& c : cases) {
        Gui_Reset();
        g_AppSurface = ApplicationSurface();
        c.settings();
        Draw_Room();
        for (auto [x, y] : c.red) EXPECT_EQ(Pixel(x, y), kRedPixel) << c.name << " at " << x << "," << y;
        for (auto [x, y] : c.black) EXPECT_EQ(Pixel(x, y), kBlack) << c.name << " at " << x << "," << y;
        EXPECT_FALSE(g_RoomDraw.guiPass);
    }
    Gui_Reset();
}

TEST_F(GuiDraw, ChangeInsideThePassTakesEffectAtOnceAndSurvivesASurfaceTarget) {
    ASSERT_TRUE(LoadRoom());
    static int32_t surface = -1;
    GuiBody() = [] {
        Call("display_set_gui_size", {Num(16), Num(16)});
        // A surface target set and reset inside the pass puts the GUI space back.
        if (!Surface_Exists(surface)) surface = Surface_Create(8, 8, -1, SURFACE_RGBA8UNORM);
        Surface_SetTarget(surface, -1);
        Draw_Clear(0xFF0000);
        Surface_ResetTarget();
        EXPECT_EQ(GR_GetViewArea().w, 16.0f);
        EXPECT_EQ(g_RoomDraw.visible.x1, 16.0f);
        GuiSquare();
    };
    Draw_Room();
    EXPECT_EQ(Pixel(13, 13), kRedPixel);
    EXPECT_EQ(Pixel(17, 17), kBlack);
    Gui_Reset();
}

TEST_F(GuiDraw, AGuiSizeSetInADrawEventSwitchesTheDrawingThatFollowsToGuiSpace) {
    ASSERT_TRUE(LoadRoom());
    GuiBody() = nullptr;
    DrawBody() = [] {
        Call("display_set_gui_size", {Num(16), Num(16)});
        GuiSquare();  // GUI pixels 0-7: window pixels 0-15
    };
    Draw_Room();
    EXPECT_EQ(Pixel(1, 1), kRedPixel);
    EXPECT_EQ(Pixel(13, 13), kRedPixel);
    EXPECT_EQ(Pixel(17, 17), kBlack);
    Gui_Reset();
}

TEST_F(GuiDraw, ClipRectangleOfAGuiSpaceElementIsMappedIntoTheWindow) {
    ASSERT_TRUE(LoadRoom());
    GuiBody() = nullptr;
    DrawBody() = [] {
        Draw_SetColour(0x0000FF);
        Draw_Rectangle(0, 0, 15, 15, false);
    };
    CLayer* layer = CurrentRoom->GetLayer(10);
    layer->space = LAYER_SPACE_GUI;
    layer->elementsHead->clip = new float[4]{0, 0, 3, 3};
    Call("display_set_gui_size", {Num(16), Num(16)});
    Draw_Room();
    // GUI (3, 3) is window (6, 6): the clip keeps window pixels 0..6.
    EXPECT_EQ(Pixel(1, 1), kRedPixel);
    EXPECT_EQ(Pixel(5, 5), kRedPixel);
    EXPECT_EQ(Pixel(8, 8), kBlack);
    EXPECT_EQ(Pixel(20, 20), kBlack);
    Gui_Reset();
}

TEST_F(GuiDraw, ClipRectangleOnAnOddSizedDisplayAddsTheTruncatedHalf) {
    // On a 33 x 33 display the clip's corners go through the GUI view matrix
    // and then add 33 / 2 = 16, not 16.5: with the GUI maximised at scale
    // 1.3 (view x = 1.3 gx - 16), GUI 2 is window 2.6 and GUI 10 window 13,
    // so the clip keeps window pixels 2..12.
    GR_Shutdown();
    ASSERT_TRUE(GR_D3D_Init(nullptr, 33, 33, 0));
    GR_BeginFrame();
    ASSERT_TRUE(LoadRoom());
    GuiBody() = nullptr;
    DrawBody() = [] {
        Draw_SetColour(0x0000FF);
        Draw_Rectangle(0, 0, 20, 20, false);
    };
    CLayer* layer = CurrentRoom->GetLayer(10);
    layer->space = LAYER_SPACE_GUI;
    layer->elementsHead->clip = new float[4]{2, 2, 10, 10};
    Call("display_set_gui_maximise", {Num(1.3), Num(1.3)});
    Draw_Room();
    EXPECT_EQ(Pixel(1, 5), kBlack);
    EXPECT_EQ(Pixel(2, 5), kRedPixel);
    EXPECT_EQ(Pixel(12, 5), kRedPixel);
    EXPECT_EQ(Pixel(13, 5), kBlack);
    Gui_Reset();
}

void MouseAt10And20(int device, int32_t* x, int32_t* y) {
    *x = device == 0 ? 10 : 0;
    *y = device == 0 ? 20 : 0;
}

TEST_F(GuiDraw, MousePositionsMapThroughTheGuiTransform) {
    ASSERT_TRUE(LoadRoom());
    Window_SetDevicePositionSource(MouseAt10And20);
    struct Case {
        const char* name;
        std::function<void()> settings;
        double x, y;
    };
    const Case cases[] = {
        {"unset", [] {}, 10, 20},
        {"gui size 16 x 16", [] { Call("display_set_gui_size", {Num(16), Num(16)}); }, 5, 10},
        {"gui size 64 x 64", [] { Call("display_set_gui_size", {Num(64), Num(64)}); }, 20, 40},
        {"maximise 2, 2, 4, 6", [] { Call("display_set_gui_maximise", {Num(2), Num(2), Num(4), Num(6)}); }, 3, 7},
        {"maximise with scale 0 reads it as 1", [] { Call("display_set_gui_maximise", {Num(0), Num(0)}); }, 10, 20},
        {"gui size 0 x 0 draws unscaled", [] { Call("display_set_gui_size", {Num(0), Num(0)}); }, 10, 20},
    };
    for (const Case& c : cases) {
        Gui_Reset();
        c.settings();
        // At once after the setting, and the same after a frame's GUI pass.
        EXPECT_EQ(Call("device_mouse_x_to_gui", {Num(0)}), c.x) << c.name;
        EXPECT_EQ(Call("device_mouse_y_to_gui", {Num(0)}), c.y) << c.name;
        Draw_Room();
        EXPECT_EQ(Call("device_mouse_x_to_gui", {Num(0)}), c.x) << c.name << " after a frame";
        EXPECT_EQ(Call("device_mouse_y_to_gui", {Num(0)}), c.y) << c.name << " after a frame";
    }
    Gui_Reset();
}

}  // namespace
