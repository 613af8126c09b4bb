// A room start sizes the drawing from the room's view ports (or the room
// without views), and window points reach the room through the port records
// the room draw writes each frame.
#include <gtest/gtest.h>

#include "runner/code/Code_Function.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Viewport.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Window.h"
#include "tests/object/ObjectFixture.h"

namespace {

struct PortSpec {
    int view;
    int32_t x, y, w, h;
    bool visible;
};

class RoomViewSize : public objtest::Game {
 protected:
    void SetUp() override {
        Game::SetUp();
        ASSERT_TRUE(Load({{"oThing", -1, {}}}, 4));
        Room_Get(0)->width = 800;
        Room_Get(0)->height = 600;
        Ports(1, {{0, 0, 0, 300, 200, true}, {1, 300, 0, 200, 250, true}, {2, 0, 0, 900, 900, false}});
        Ports(2, {{0, 0, 0, 0, 0, true}});
        Ports(3, {{0, 10, 10, 100000, 50, true}});
        CurrentRoom = nullptr;
        Room_Current = -1;
        Window_SetInitialSize(0, 0);
        Game_Prepare();
        Run_Start();
    }
    void TearDown() override {
        for (int v = 0; v < kViewPortCount; ++v) ViewPort_Clear(v);
        g_AppSurface = ApplicationSurface();
        g_PortScaleX = g_PortScaleY = 1.0f;
        Runner_Finalise();
        Game::TearDown();
    }
    static void Ports(int32_t index, std::initializer_list<PortSpec> ports) {
        CRoom* room = Room_Get(index);
        room->viewsEnabled = true;
        for (const PortSpec& p : ports) {
            CRoomView* v = room->views[p.view];
            v->visible = p.visible;
            v->xport = p.x;
            v->yport = p.y;
            v->wport = p.w;
            v->hport = p.h;
        }
    }
    // The drawing size asked for: a new base size sets the view area the
    // frame is drawn through to (0, 0, width, height).
    static std::pair<int, int> Base() {
        const GR_ViewArea area = GR_GetViewArea();
        return {int(area.w), int(area.h)};
    }
};

TEST_F(RoomViewSize, RoomStartSizesTheDrawingFromItsPorts) {
    EXPECT_EQ(Base(), std::make_pair(800, 600));  // no views: the room's size
    Room_Switch(1);
    EXPECT_EQ(Base(), std::make_pair(500, 250));  // the visible ports' extent
    Room_Switch(2);
    EXPECT_EQ(Base(), std::make_pair(8, 8));      // never below 8
    Room_Switch(3);
    int maxW = 0, maxH = 0;
    GR_MaxSurfaceSize(&maxW, &maxH);
    EXPECT_EQ(Base(), std::make_pair(maxW, 60));  // capped to a surface's size
}

TEST_F(RoomViewSize, PortEdgesBeyondTheIntegersAreCapped) {
    // Ports as a damaged saved game may give them: right and bottom edges
    // past the 32-bit range either way.
    Ports(3, {{0, 2000000000, -2000000000, 2000000000, -2000000000, true}});
    int32_t w = 0, h = 0;
    Room_ViewportSize(Room_Get(3), &w, &h);
    int maxW = 0, maxH = 0;
    GR_MaxSurfaceSize(&maxW, &maxH);
    EXPECT_EQ(w, maxW);
    EXPECT_EQ(h, 8);
}

TEST_F(RoomViewSize, TheApplicationSurfaceSizeLeavesTheBaseAlone) {
    Room_Switch(1);
    GR_SetBaseSize(123, 45);
    // The surface was last made at the ports' extent: nothing to change.
    Window_SetInitialSize(500, 250);
    Room_ApplyViewportSize();
    EXPECT_EQ(Base(), std::make_pair(123, 45));
    Window_SetInitialSize(0, 0);
    Room_ApplyViewportSize();
    EXPECT_EQ(Base(), std::make_pair(500, 250));
}

TEST_F(RoomViewSize, WindowPointsMapThroughTheFramesPorts) {
    Room_Switch(1);
    g_AppSurface.width = 500;
    g_AppSurface.height = 250;
    Window_NoteClientSize(1000, 500);  // the window shows the surface at twice its size
    Room_UpdateViews();
    EXPECT_EQ(g_ViewPortActiveCount, 2);
    int32_t x = 0, y = 0;
    Window_ToRoomCoords(700, 100, &x, &y);
    EXPECT_EQ(Window_ViewAtPoint(700, 100), 1);
    EXPECT_EQ(x, 50);  // surface pixel (350, 50) in view 1's port from x 300
    EXPECT_EQ(y, 50);
    // Hiding the view takes its record away on the next frame's update; the
    // one port left fills the surface, so the point now lies in view 0.
    CurrentRoom->views[1]->visible = false;
    Room_UpdateViews();
    EXPECT_EQ(g_ViewPortActiveCount, 1);
    EXPECT_EQ(Window_ViewAtPoint(700, 100), 0);
    Window_ToRoomCoords(700, 100, &x, &y);
    EXPECT_EQ(x, 210);  // 350 surface pixels at 500 / 300 per port pixel
    EXPECT_EQ(y, 40);
}

// A room point goes to the port through the matrix the view was last drawn
// with, while a window point goes to the room through the camera as it now
// stands: a move of the camera since the frame's view update changes only
// the second.
TEST_F(RoomViewSize, RoomPointsMapThroughTheDrawnMatrixAndWindowPointsThroughTheMovedCamera) {
    Room_Switch(1);
    g_AppSurface.width = 500;
    g_AppSurface.height = 250;
    Window_NoteClientSize(500, 250);
    CCamera* camera = Camera_Get(Camera_Create());
    ASSERT_NE(camera, nullptr);
    camera->viewWidth = 300;
    camera->viewHeight = 200;
    camera->Rebuild();
    CurrentRoom->views[0]->cameraId = camera->id;
    Room_UpdateViews();
    int32_t px = 0, py = 0, rx = 0, ry = 0;
    Window_RoomToPort(0, 150, 100, &px, &py);
    EXPECT_EQ(std::make_pair(px, py), std::make_pair(150, 100));
    // Game code moves the camera 50 to the right.
    int32_t row = -1;
    ASSERT_TRUE(Function_FindIdByName("camera_set_view_pos", &row));
    RValue args[3], result;
    Value_InitReal(&args[0], camera->id);
    Value_InitReal(&args[1], 50);
    Value_InitReal(&args[2], 0);
    Value_InitUndefined(&result);
    Builtin_Row(row)->routine(&result, nullptr, nullptr, 3, args);
    ASSERT_TRUE(camera->dirty);
    Window_RoomToPort(0, 150, 100, &px, &py);
    EXPECT_EQ(std::make_pair(px, py), std::make_pair(150, 100));
    EXPECT_TRUE(camera->dirty);
    ASSERT_TRUE(Window_ToViewCoords(0, 150, 100, &rx, &ry));
    EXPECT_EQ(std::make_pair(rx, ry), std::make_pair(200, 100));
    EXPECT_FALSE(camera->dirty);
}

}  // namespace
