// Reading screen pixels back through the drawing built-ins, drawing paths,
// and the drawing switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/gfx/Camera.h"
#include "runner/object/Path.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Window.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/sprite/SpriteGfxFixture.h"
#include "tests/support/DrawStateReset.h"

using gfxtest::Rgba;
using spritetest::Call;

namespace {

class PixelPathTest : public spritetest::SpriteGfxTest {
 protected:
  void TearDown() override {
    Path_FreeAll();
    SpriteGfxTest::TearDown();
  }

  // How many pixels of row y are red.
  int RedInRow(const std::vector<uint32_t>& px, int y) {
    int n = 0;
    for (int x = 0; x < gfxtest::kSize; ++x) n += (px[size_t(y) * gfxtest::kSize + size_t(x)] & 0xFFFFFF) == 0x0000FF;
    return n;
  }
};

// The pixel under a position, with its alpha (_ext) or without; positions
// outside the screen read as 0.
TEST_F(PixelPathTest, GetPixelReadsTheScreenWithAndWithoutAlpha) {
  Draw_SetColour(0x3020FF);
  Draw_SetAlpha(0.5f);  // blending is off: the alpha byte is written as it is
  Draw_Rectangle(4, 4, 12, 12, false);
  struct Case {
    float x, y;
    double plain, ext;
  } cases[] = {
      {6, 6, 0x3020FF, double(0x7F3020FFu)},
      {6.4f, 5.6f, 0x3020FF, double(0x7F3020FFu)},  // rounded to the nearest pixel
      {1, 1, 0, double(0xFF000000u)},               // the cleared background: opaque black
      {-3, 5, 0, 0},
      {5, 40, 0, 0},
  };
  for (const Case& c : cases) {
    RValue plain = Call("draw_getpixel", {vt::Real(c.x), vt::Real(c.y)});
    RValue ext = Call("draw_getpixel_ext", {vt::Real(c.x), vt::Real(c.y)});
    EXPECT_EQ(Value_Kind(&plain), VALUE_REAL);
    EXPECT_EQ(plain.real, c.plain) << c.x << "," << c.y;
    EXPECT_EQ(ext.real, c.ext) << c.x << "," << c.y;
  }
}

// While a view with a camera is drawn, room positions are projected through
// the camera into the view's port, as the frame's view-port records hold
// them; a view without a camera rounds them.
TEST_F(PixelPathTest, GetPixelProjectsThroughTheViewBeingDrawn) {
  // The view-port mapping reads the cameras' matrices as a started runner's
  // camera built-ins hand them over.
  int32_t row = -1;
  if (!Function_FindIdByName("camera_create", &row)) Camera_RegisterBuiltins();
  for (int v = 0; v < kViewPortCount; ++v) ViewPort_Clear(v);
  CRoom room;
  room.viewsEnabled = true;
  CCamera* camera = Camera_Get(Camera_Create());
  camera->viewX = 100, camera->viewY = 200, camera->viewWidth = 64, camera->viewHeight = 64;
  camera->dirty = true;
  CRoomView* view = room.views[1];
  view->visible = true;
  view->cameraId = camera->id;
  view->xport = 0, view->yport = 0, view->wport = 32, view->hport = 32;
  CurrentRoom = &room;
  Draw_SetColour(0x0000FF);
  Draw_Rectangle(8, 8, 12, 12, false);
  g_RoomDraw.currentView = 1;
  // Before the frame's view update has written the view's record there is
  // nothing to map through: the position is only rounded.
  EXPECT_EQ(Call("draw_getpixel", {vt::Real(120), vt::Real(220)}).real, 0);
  EXPECT_EQ(Call("draw_getpixel", {vt::Real(10), vt::Real(10)}).real, 0x0000FF);
  Room_UpdateViews();
  g_RoomDraw.currentView = 1;
  EXPECT_EQ(Call("draw_getpixel", {vt::Real(120), vt::Real(220)}).real, 0x0000FF);  // pixel (10, 10)
  EXPECT_EQ(Call("draw_getpixel", {vt::Real(104), vt::Real(204)}).real, 0);        // pixel (2, 2)
  g_RoomDraw.currentView = 0;
  EXPECT_EQ(Call("draw_getpixel", {vt::Real(10), vt::Real(10)}).real, 0x0000FF);
  CurrentRoom = nullptr;
  for (int v = 0; v < kViewPortCount; ++v) ViewPort_Clear(v);
  g_PortScaleX = g_PortScaleY = 1.0f;
  Camera_FreeAll();
}

// A path is drawn as a line at its own place (absolute) or moved so that it
// starts at the given position; a missing path is reported.
TEST_F(PixelPathTest, DrawPathDrawsTheLineWhereAsked) {
  const int32_t id = Path_Add();
  CPath* path = Path_Get(id);
  ASSERT_NE(path, nullptr);
  path->SetClosed(false);
  path->AddPoint(2, 8, 100);
  path->AddPoint(28, 8, 100);
  Draw_SetColour(0x0000FF);
  Call("draw_path", {vt::Real(id), vt::Real(0), vt::Real(20), vt::Real(1)});
  std::vector<uint32_t> px = Screen();
  EXPECT_GT(RedInRow(px, 7) + RedInRow(px, 8), 20);
  EXPECT_EQ(RedInRow(px, 19) + RedInRow(px, 20), 0);
  Call("draw_path", {vt::Real(id), vt::Real(2), vt::Real(20), vt::Real(0)});
  px = Screen();
  EXPECT_GT(RedInRow(px, 19) + RedInRow(px, 20), 20);
  EXPECT_TRUE(vt::g_reports.empty());
  Call("draw_path", {vt::Real(id + 5), vt::Real(0), vt::Real(0), vt::Real(1)});
  EXPECT_TRUE(Reported("Trying to drawn non-existing path."));
}

// Arguments of the wrong kind are reported by the argument readers.
TEST_F(PixelPathTest, WrongArgumentsAreReportedWithTheValueModelsTexts) {
  RValue pixel = Call("draw_getpixel", {vt::Text("left"), vt::Real(1)});
  EXPECT_EQ(pixel.real, 0);
  EXPECT_TRUE(Reported("argument 1 incorrect type (string) expecting a Number"));
  vt::g_reports.clear();
  Call("draw_path", {vt::Undefined(), vt::Real(0), vt::Real(0), vt::Real(1)});
  EXPECT_TRUE(Reported("argument 1 incorrect type (undefined) expecting a Number"));
}

// The switches keep what they are given: levels clamped to 0..1, the
// skeleton switch answering -1 when set and 1 or 0 when read.
TEST_F(PixelPathTest, DrawingSwitchesKeepTheirSettings) {
  EXPECT_EQ(Call("draw_get_svg_aa_level").real, 1.0);
  Call("draw_set_svg_aa_level", {vt::Real(2.5)});
  Call("draw_set_swf_aa_level", {vt::Real(-1)});
  EXPECT_EQ(Call("draw_get_svg_aa_level").real, 1.0);
  EXPECT_EQ(Call("draw_get_swf_aa_level").real, 0.0);
  Call("draw_set_swf_aa_level", {vt::Real(0.25)});
  EXPECT_EQ(Call("draw_get_swf_aa_level").real, 0.25);
  Call("draw_enable_svg_aa", {vt::Real(0.6)});
  float level = 0;
  EXPECT_TRUE(Draw_VectorAntialiasing(false, &level));  // svg
  EXPECT_EQ(level, 1.0f);
  EXPECT_FALSE(Draw_VectorAntialiasing(true, &level));  // swf
  EXPECT_EQ(level, 0.25f);
  EXPECT_EQ(Call("draw_get_enable_skeleton_blendmodes").real, 0.0);
  EXPECT_EQ(Call("draw_enable_skeleton_blendmodes", {vt::Real(1)}).real, -1.0);
  EXPECT_EQ(Call("draw_get_enable_skeleton_blendmodes").real, 1.0);
  EXPECT_EQ(Call("display_set_windows_alternate_sync", {vt::Real(1)}).real, 0.0);
  Call("draw_enable_drawevent", {vt::Real(0.3)});
  EXPECT_FALSE(g_DrawEventsEnabled);
  Call("draw_enable_drawevent", {vt::Real(1)});
  EXPECT_TRUE(g_DrawEventsEnabled);
  drawtest::ResetDrawState();
  EXPECT_FALSE(Draw_VectorAntialiasing(false, &level));
  Draw_VectorAntialiasing(true, &level);
  EXPECT_EQ(level, 1.0f);
}

}  // namespace
