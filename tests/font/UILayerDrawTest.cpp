// The frame's draw lays the UI layers out: view-space layers in the view
// pass, GUI-space layers in the GUI pass with the visible GUI rectangle.
#include <gtest/gtest.h>

#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Gui.h"
#include "runner/run/Window.h"
#include "runner/sprite/Surface.h"
#include "tests/font/UILayerFixture.h"
#include "tests/support/SurfaceReset.h"

using namespace uitest;
using namespace kw::uilayer;

namespace {

constexpr int kWindowWidth = 64, kWindowHeight = 48;

class UILayerDraw : public UIGame {
protected:
    void SetUp() override {
        UIGame::SetUp();
        ASSERT_TRUE(GR_D3D_Init(nullptr, kWindowWidth, kWindowHeight, 0));
        GR_BeginFrame();
        g_AppSurface = ApplicationSurface();
        g_RoomDraw = RoomDrawState();
    }
    void TearDown() override {
        Gui_Reset();
        surfacetest::ResetSurfaces();
        g_AppSurface = ApplicationSurface();
        Camera_FreeAll();
        GR_Shutdown();
        UIGame::TearDown();
    }
};

// A layer of the space holding one sprite anchored at the bottom-right corner.
pack::UILayerInfo CornerLayer(const char* name, int32_t space) {
    pack::UILayerInfo l;
    l.name = name;
    l.space = space;
    pack::UINodeInfo corner = pack::UIElement(5, kWideSprite);
    corner.element.anchor = ORIGIN_BOTTOM_RIGHT;
    l.children = {corner};
    return l;
}

const CLayerElement* CornerOf(const char* name) {
    const UILayer* ui = UILayer_FindByName(name);
    return ui != nullptr && !ui->elements.empty() ? CurrentRoom->GetLayerElement(ui->elements[0]->elementId) : nullptr;
}

TEST_F(UILayerDraw, EachPassLaysOutTheLayersOfItsSpace) {
    ASSERT_TRUE(Load({CornerLayer("menu", 1), CornerLayer("hud", 2)}));
    Draw_Room();
    const CLayerElement* gui = CornerOf("menu");
    const CLayerElement* view = CornerOf("hud");
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(view, nullptr);
    // The GUI is the window's size; the view pass shows the whole room.
    EXPECT_FLOAT_EQ(gui->sprite.x, kWindowWidth - 1);
    EXPECT_FLOAT_EQ(gui->sprite.y, kWindowHeight - 1);
    EXPECT_FLOAT_EQ(view->sprite.x, 639);
    EXPECT_FLOAT_EQ(view->sprite.y, 479);

    Call("display_set_gui_size", {Num(32), Num(24)});
    Draw_Room();
    EXPECT_FLOAT_EQ(gui->sprite.x, 31);
    EXPECT_FLOAT_EQ(gui->sprite.y, 23);
    EXPECT_FLOAT_EQ(view->sprite.x, 639);
}

// A view without a camera lays out in its port size; drawing to a surface,
// its port is the surface (32 x 16 here, the view's port being 100 x 80).
TEST_F(UILayerDraw, AViewWithoutACameraLaysOutInTheSizeOfWhatItDrawsTo) {
    pack::RoomViewInfo port;
    port.visible = true;
    port.portWidth = 100;
    port.portHeight = 80;
    views = {port};
    ASSERT_TRUE(Load({CornerLayer("hud", 2)}));
    const double surface = Call("surface_create", {Num(32), Num(16)});
    Call("view_set_camera", {Num(0), Num(-1)});
    Call("view_set_surface_id", {Num(0), Num(surface)});
    Draw_Room();
    const CLayerElement* view = CornerOf("hud");
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->sprite.x, 31);
    EXPECT_FLOAT_EQ(view->sprite.y, 15);
    // Drawing to the window again, it lays out in its port.
    Call("view_set_surface_id", {Num(0), Num(-1)});
    Draw_Room();
    view = CornerOf("hud");
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->sprite.x, 99);
    EXPECT_FLOAT_EQ(view->sprite.y, 79);
}

}  // namespace
