// Surfaces on the headless device: drawing into them, the surface stack,
// read-back, copying and saving.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/debug/Debug_LinkState.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Matrix.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferGraphics.h"
#include "runner/io/BufferManager.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Gui.h"
#include "runner/run/Window.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Image.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/io/FileTestArea.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/sprite/SpriteGfxFixture.h"

namespace {

using namespace spritetest;

constexpr uint32_t kBlack = Rgba(0, 0, 0, 255);

class SurfaceTest : public SpriteGfxTest {
 protected:
  int32_t Create(int w, int h) {
    RValue r = Call("surface_create", {vt::Real(w), vt::Real(h)});
    EXPECT_EQ(Value_RefType(&r), uint32_t(REF_SURFACE));
    return Value_RefIndex(&r);
  }
  double Real(const char* name, std::initializer_list<RValue> args) {
    RValue r = Call(name, args);
    const double d = Value_ToReal(&r);
    gfxtest::FreeResult(&r);
    return d;
  }
};

TEST_F(SurfaceTest, PrimitivesDrawIntoASurfaceAndReadBack) {
  const int32_t s = Create(16, 8);
  EXPECT_EQ(Real("surface_get_width", {SurfaceRef(s)}), 16);
  EXPECT_EQ(Real("surface_get_height", {SurfaceRef(s)}), 8);
  EXPECT_EQ(Real("surface_get_format", {SurfaceRef(s)}), SURFACE_RGBA8UNORM);
  ASSERT_EQ(Real("surface_set_target", {SurfaceRef(s)}), 1);
  EXPECT_EQ(Surface_GetTarget(), s);
  Draw_ClearAlpha(0xFF0000, 0.5f);  // blue at half alpha
  Draw_SetColour(0x0000FF);
  Draw_Rectangle(0, 0, 3, 3, false);
  EXPECT_EQ(Real("surface_reset_target", {}), 1);

  EXPECT_EQ(Real("surface_getpixel", {SurfaceRef(s), vt::Real(1), vt::Real(1)}), 0x0000FF);
  EXPECT_EQ(Real("surface_getpixel_ext", {SurfaceRef(s), vt::Real(1), vt::Real(1)}), double(0xFF0000FFu));
  EXPECT_EQ(Real("surface_getpixel_ext", {SurfaceRef(s), vt::Real(10), vt::Real(5)}), double(0x7FFF0000u));
  EXPECT_EQ(Real("surface_getpixel", {SurfaceRef(s), vt::Real(16), vt::Real(0)}), 0);  // outside
  EXPECT_EQ(Pixel(1, 1), kBlack);  // the screen target was left alone

  // Drawing the surface back onto the screen.
  Draw_Surface(s, 8, 8);
  EXPECT_EQ(Pixel(9, 9), Rgba(255, 0, 0, 255));
  EXPECT_EQ(Pixel(20, 12), Rgba(0, 0, 255, 127));
}

TEST_F(SurfaceTest, TiledSurfacesCoverTheRoom) {
  const int32_t s = Create(4, 4);
  ASSERT_TRUE(Surface_SetTarget(s, -1));
  Draw_Clear(Rgba(0, 0, 255, 255));
  Draw_SetColour(0xFFFFFF);
  Draw_Rectangle(0, 0, 0, 0, false);
  ASSERT_TRUE(Surface_ResetTarget());
  Draw_SurfaceTiled(s, 1, 2, 1, 1, 0xFFFFFF, 1);  // no room: nothing
  EXPECT_EQ(Pixel(1, 2), kBlack);
  CRoom room(0);
  room.width = 24;
  room.height = 24;
  CurrentRoom = &room;
  Draw_SurfaceTiled(s, 1, 2, 1, 1, 0xFFFFFF, 1);
  CurrentRoom = nullptr;
  for (auto [x, y] : {std::pair{1, 2}, {5, 6}, {21, 22}, {1, 22}})
    EXPECT_EQ(Pixel(x, y), Rgba(255, 255, 255, 255)) << x << "," << y;
  EXPECT_EQ(Pixel(0, 0), Rgba(0, 0, 255, 255));  // the tile before (1, 2) reaches the room's edge
  EXPECT_EQ(Pixel(25, 25), kBlack);              // outside the room
}

// Tiled surfaces go through the texture's tiling: a negative scale gives no
// tile, and the one colour's alpha is rounded.
TEST_F(SurfaceTest, TiledSurfacesTakeTheTexturesTiling) {
  const int32_t s = Create(4, 4);
  ASSERT_TRUE(Surface_SetTarget(s, -1));
  Draw_Clear(Rgba(0, 0, 255, 255));
  Draw_SetColour(0xFFFFFF);
  Draw_Rectangle(0, 0, 0, 0, false);  // a white top-left pixel
  ASSERT_TRUE(Surface_ResetTarget());
  CRoom room(0);
  room.width = room.height = 24;
  CurrentRoom = &room;
  const uint32_t white = Rgba(255, 255, 255, 255), blue = Rgba(0, 0, 255, 255);
  struct Case {
    const char* what;
    float x, xscale, alpha;
    int px;             // probed at (px, 0)
    uint32_t expected;
  } cases[] = {
      {"a plain tile", 0, 1, 1, 4, white},
      {"between its white pixels", 0, 1, 1, 5, blue},
      {"a negative scale draws nothing", 0, -1, 1, 3, Rgba(0, 0, 0, 255)},
      {"alpha 0.5 is 128", 0, 1, 0.5f, 4, Rgba(255, 255, 255, 128)},
  };
  for (const Case& c : cases) {
    Draw_Clear(Rgba(0, 0, 0, 255));
    Draw_SurfaceTiled(s, c.x, 0, c.xscale, 1, 0xFFFFFF, c.alpha);
    EXPECT_EQ(Pixel(c.px, 0), c.expected) << c.what;
  }
  CurrentRoom = nullptr;
}

// Surfaces draw through the textured quads: in corner-id mode the four-colour
// form carries the corner numbers in the low bits of red and blue (the
// top-left corner clears both), while the plain form draws white.
TEST_F(SurfaceTest, SurfacesDrawWithTheTexturedQuadsCornerColours) {
  const int32_t s = Create(4, 4);
  ASSERT_TRUE(Surface_SetTarget(s, -1));
  Draw_Clear(Rgba(255, 255, 255, 255));
  ASSERT_TRUE(Surface_ResetTarget());
  gfxtest::Num(Call("shader_enable_corner_id", {vt::Real(1)}));
  const RValue white = vt::Real(0xFFFFFF);
  struct Case {
    const char* what;
    const char* builtin;
    std::vector<RValue> args;
    uint32_t topLeft;
  } cases[] = {
      {"general", "draw_surface_general",
       {SurfaceRef(s), vt::Real(0), vt::Real(0), vt::Real(4), vt::Real(4), vt::Real(0), vt::Real(0), vt::Real(16),
        vt::Real(16), vt::Real(0), white, white, white, white, vt::Real(1)},
       Rgba(254, 255, 254, 255)},
      {"plain", "draw_surface", {SurfaceRef(s), vt::Real(0), vt::Real(0)}, Rgba(255, 255, 255, 255)},
  };
  for (const Case& c : cases) {
    Draw_Clear(Rgba(0, 0, 0, 255));
    gfxtest::Num(gfxtest::Call(c.builtin, c.args));
    EXPECT_EQ(Pixel(0, 0), c.topLeft) << c.what;
  }
  gfxtest::Num(Call("shader_enable_corner_id", {vt::Real(0)}));
}

TEST_F(SurfaceTest, TheStackRestoresTargetViewportAndView) {
  const int32_t a = Create(8, 8), b = Create(4, 4);
  GR_SetViewport(2, 3, 20, 25);
  GR_SetViewArea(5, 6, 20, 25, 0);
  float projection[16], view[16];
  GR_GetMatrix(MATRIX_PROJECTION, projection);
  GR_GetMatrix(MATRIX_VIEW, view);
  GpuTexture* screen = GR_GetRenderTarget(0);

  ASSERT_TRUE(Surface_SetTarget(a, -1));
  EXPECT_EQ(GR_GetRenderTarget(0), Surface_GetColourGpu(a));
  EXPECT_EQ(GR_GetDepthTarget(), Surface_GetDepthGpu(a));
  EXPECT_EQ(GR_GetViewport().w, 8);
  ASSERT_TRUE(Surface_SetTarget(b, -1));
  EXPECT_EQ(GR_GetViewport().w, 4);
  // The same target again pushes a level without touching the device.
  ASSERT_TRUE(Surface_SetTarget(b, -1));
  EXPECT_EQ(SurfaceStack_Count(), 3);
  ASSERT_TRUE(Surface_ResetTarget());
  EXPECT_EQ(GR_GetRenderTarget(0), Surface_GetColourGpu(b));
  ASSERT_TRUE(Surface_ResetTarget());
  EXPECT_EQ(GR_GetRenderTarget(0), Surface_GetColourGpu(a));
  EXPECT_EQ(GR_GetViewport().w, 8);
  ASSERT_TRUE(Surface_ResetTarget());

  EXPECT_EQ(GR_GetRenderTarget(0), screen);
  const GR_Rect vp = GR_GetViewport();
  EXPECT_EQ(vp.x, 2);
  EXPECT_EQ(vp.y, 3);
  EXPECT_EQ(vp.w, 20);
  EXPECT_EQ(vp.h, 25);
  EXPECT_EQ(GR_GetViewArea().x, 5);
  float after[16];
  GR_GetMatrix(MATRIX_PROJECTION, after);
  EXPECT_EQ(std::memcmp(after, projection, sizeof after), 0);
  GR_GetMatrix(MATRIX_VIEW, after);
  EXPECT_EQ(std::memcmp(after, view, sizeof after), 0);
  EXPECT_EQ(Surface_GetTarget(), -1);

  EXPECT_EQ(Real("surface_reset_target", {}), 0);
  EXPECT_TRUE(Reported("Unbalanced surface stack. you are trying to pop a surface that has not been set."));
}

// A level saves the camera applied when it was pushed (as a view's draw
// applies its camera) and applies it again with its matrices of then; a camera
// destroyed in between is not brought back, even when a new camera took its id.
TEST_F(SurfaceTest, TheStackRestoresTheAppliedCamera) {
  int32_t row = -1;
  if (!Function_FindIdByName("camera_create", &row)) Camera_RegisterBuiltins();
  const int32_t s = Create(8, 8);
  const int32_t id = int32_t(Real("camera_create", {}));
  CCamera* camera = Camera_Get(id);
  camera->viewWidth = camera->viewHeight = 32;
  camera->dirty = true;
  Camera_SetActive(camera);
  camera->ApplyMatrices();
  float view[16];
  std::memcpy(view, camera->view, sizeof view);

  // Game code moves the camera's view while drawing into the surface, and
  // the view's draw ends with no camera applied before the reset.
  ASSERT_EQ(Real("surface_set_target", {SurfaceRef(s)}), 1);
  double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1};
  RValue matrix{};
  Array_CreateFromReals(&matrix, 16, moved);
  RValue r = Call("camera_set_view_mat", {vt::Real(id), matrix});
  gfxtest::FreeResult(&r);
  gfxtest::FreeResult(&matrix);
  ASSERT_EQ(camera->view[12], 5.0f);
  Camera_SetActive(nullptr);
  ASSERT_EQ(Real("surface_reset_target", {}), 1);
  EXPECT_EQ(Real("camera_get_active", {}), id);
  EXPECT_EQ(std::memcmp(camera->view, view, sizeof view), 0);

  // Destroyed while the surface is the target: the new camera in its slot
  // stays unapplied and keeps its own matrices.
  Camera_SetActive(camera);
  ASSERT_EQ(Real("surface_set_target", {SurfaceRef(s)}), 1);
  Real("camera_destroy", {vt::Real(id)});
  const int32_t next = int32_t(Real("camera_create", {}));
  ASSERT_EQ(next, id) << "the slot is reused";
  CCamera* fresh = Camera_Get(next);
  float freshView[16];
  std::memcpy(freshView, fresh->view, sizeof freshView);
  ASSERT_EQ(Real("surface_reset_target", {}), 1);
  EXPECT_EQ(Real("camera_get_active", {}), -1);
  EXPECT_EQ(std::memcmp(fresh->view, freshView, sizeof freshView), 0);
  Camera_FreeAll();
}

// A pop that changes targets puts back the view the saved camera gives, or
// the one the saved rectangle gives without a camera: a view matrix game
// code set over it before the push (matrix_set) does not come back.
TEST_F(SurfaceTest, APopRebuildsTheViewFromTheCameraOrTheSavedRectangle) {
  const int32_t s = Create(8, 8);
  const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1};
  float expected[16], after[16];
  for (bool withCamera : {true, false}) {
    SCOPED_TRACE(withCamera ? "a camera applied" : "no camera");
    CCamera* camera = nullptr;
    if (withCamera) {
      camera = g_CameraManager.CreateCamera();
      camera->viewWidth = camera->viewHeight = 32;
      camera->Rebuild();
      Camera_SetActive(camera);
      camera->ApplyMatrices();
    } else {
      Camera_SetActive(nullptr);
      GR_SetViewArea(5, 6, 20, 25, 0);
    }
    GR_GetMatrix(MATRIX_VIEW, expected);
    GR_SetMatrix(MATRIX_VIEW, moved);  // as matrix_set(matrix_view, ...) does
    ASSERT_TRUE(Surface_SetTarget(s, -1));
    ASSERT_TRUE(Surface_ResetTarget());
    GR_GetMatrix(MATRIX_VIEW, after);
    EXPECT_EQ(std::memcmp(after, expected, sizeof after), 0) << "view x " << after[12];
    EXPECT_EQ(Camera_GetActive(), camera);
  }
  Camera_FreeAll();
}

// In the GUI pass the last pop restores the GUI view, not what was saved.
TEST_F(SurfaceTest, TheLastPopOfTheGuiPassRestoresTheGuiView) {
  const int32_t a = Create(8, 8);
  Draw_RestoreGuiTransform();
  float gui[16];
  GR_GetMatrix(MATRIX_PROJECTION, gui);
  g_RoomDraw.guiPass = true;
  GR_SetViewArea(5, 6, 20, 25, 0);  // not the GUI view
  ASSERT_TRUE(Surface_SetTarget(a, -1));
  ASSERT_TRUE(Surface_ResetTarget());
  g_RoomDraw.guiPass = false;
  float after[16];
  GR_GetMatrix(MATRIX_PROJECTION, after);
  EXPECT_EQ(std::memcmp(after, gui, sizeof after), 0);
}

TEST_F(SurfaceTest, NestingStopsAtTheDeviceAndStackLimits) {
  int32_t s[9];
  for (int32_t& id : s) id = Create(2, 2);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(Surface_SetTarget(s[i], -1)) << i;
  EXPECT_FALSE(Surface_SetTarget(s[8], -1));
  EXPECT_TRUE(Reported("surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."));
  // The refused level still holds an entry; one reset removes it.
  EXPECT_EQ(SurfaceStack_Count(), 9);
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(Surface_ResetTarget()) << i;
  EXPECT_EQ(GR_GetRenderTarget(0), ScreenTarget);

  vt::g_reports.clear();
  for (int i = 0; i < 17; ++i) ASSERT_TRUE(Surface_SetTarget(s[0], -1)) << i;
  EXPECT_FALSE(Surface_SetTarget(s[0], -1));
  EXPECT_TRUE(Reported("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."));
  while (SurfaceStack_Count() > 0) ASSERT_TRUE(Surface_ResetTarget());

  EXPECT_FALSE(Surface_SetTarget(12345, -1));
  EXPECT_TRUE(Reported("Trying to set a surface target that does not exist."));
  EXPECT_FALSE(Surface_SetTargetExt(4, s[0], -1));
}

TEST_F(SurfaceTest, SurfacesInUseAreKeptAndFreedIdsAreNotReused) {
  const int32_t a = Create(4, 4);
  ASSERT_TRUE(Surface_SetTarget(a, -1));
  Call("surface_free", {SurfaceRef(a)});
  EXPECT_TRUE(Reported("It can not be freed until it has been removed from the surface stack."));
  EXPECT_EQ(Real("surface_resize", {SurfaceRef(a), vt::Real(8), vt::Real(8)}), 0);
  EXPECT_TRUE(Reported("It can not be resized until it has been removed from the surface stack."));
  EXPECT_TRUE(Surface_Exists(a));
  ASSERT_TRUE(Surface_ResetTarget());

  EXPECT_EQ(Real("surface_resize", {SurfaceRef(a), vt::Real(8193), vt::Real(8)}), 0);
  EXPECT_TRUE(Reported("Invalid surface dimensions"));
  EXPECT_EQ(Real("surface_resize", {SurfaceRef(a), vt::Real(8), vt::Real(6)}), 1);
  EXPECT_EQ(Surface_GetWidth(a), 8);
  EXPECT_EQ(Surface_GetHeight(a), 6);

  Call("surface_free", {SurfaceRef(a)});
  EXPECT_EQ(Real("surface_exists", {SurfaceRef(a)}), 0);
  const int32_t b = Create(4, 4);
  EXPECT_NE(b, a);

  // The application surface is never freed by game code, and its resize is
  // left to the frame's draw.
  Surface_SetApplicationId(b);
  Call("surface_free", {SurfaceRef(b)});
  EXPECT_TRUE(Surface_Exists(b));
  EXPECT_EQ(Real("surface_resize", {SurfaceRef(b), vt::Real(20), vt::Real(10)}), 1);
  int w = 0, h = 0;
  EXPECT_TRUE(Surface_TakeApplicationResize(&w, &h));
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 10);
  EXPECT_FALSE(Surface_TakeApplicationResize(&w, &h));
  Surface_SetApplicationId(NoSurfaceId);

  vt::g_reports.clear();
  Call("surface_create", {vt::Real(0), vt::Real(4)});
  EXPECT_TRUE(Reported("Can't create a surface with either a width or height with a value less than or equal to zero"));
  Call("surface_create", {vt::Real(4), vt::Real(4), vt::Real(3)});
  EXPECT_TRUE(Reported("Surface can't be created with format 3"));
  // The device makes every colour format; the depth formats are no surfaces.
  vt::g_reports.clear();
  for (int format : {6, 9, 10, 11, 12, 13, 14, 15}) {
    EXPECT_EQ(Real("surface_format_is_supported", {vt::Real(format)}), 1) << format;
    RValue r = Call("surface_create", {vt::Real(4), vt::Real(4), vt::Real(format)});
    ASSERT_EQ(Value_RefType(&r), uint32_t(REF_SURFACE)) << format;
    EXPECT_EQ(Real("surface_get_format", {r}), format);
    Call("surface_free", {r});
  }
  EXPECT_TRUE(vt::g_reports.empty());
  for (int format : {7, 8, 16}) EXPECT_EQ(Real("surface_format_is_supported", {vt::Real(format)}), 0) << format;

  // Without depth buffers a surface has no depth texture.
  Call("surface_depth_disable", {vt::Real(1)});
  const int32_t c = Create(2, 2);
  EXPECT_EQ(Real("surface_has_depth", {SurfaceRef(c)}), 0);
  EXPECT_EQ(Real("surface_get_depth_disable", {}), 1);
  Call("surface_depth_disable", {vt::Real(0)});

  // A display reset takes every surface with it.
  Surface_ReleaseAllTextures();
  EXPECT_EQ(Real("surface_exists", {SurfaceRef(b)}), 0);
  EXPECT_EQ(Real("surface_exists", {SurfaceRef(c)}), 0);
}

TEST_F(SurfaceTest, CopyAndPartialCopyMoveThePixels) {
  const int32_t src = Create(4, 4), dst = Create(8, 8);
  ASSERT_TRUE(Surface_SetTarget(src, -1));
  Draw_Clear(Rgba(10, 20, 30, 255));
  Draw_ClearExt(false, 0, false, 0, false, 0);
  Draw_SetColour(0x0000FF);
  Draw_Rectangle(0, 0, 0, 0, false);  // the top-left pixel red
  ASSERT_TRUE(Surface_ResetTarget());
  ASSERT_TRUE(Surface_SetTarget(dst, -1));
  Draw_Clear(kBlack);
  ASSERT_TRUE(Surface_ResetTarget());

  Call("surface_copy", {SurfaceRef(dst), vt::Real(2), vt::Real(3), SurfaceRef(src)});
  auto px = [&](int x, int y) { return uint32_t(Real("surface_getpixel_ext", {SurfaceRef(dst), vt::Real(x), vt::Real(y)})); };
  EXPECT_EQ(px(2, 3), Rgba(255, 0, 0, 255));
  EXPECT_EQ(px(5, 6), Rgba(10, 20, 30, 255));
  EXPECT_EQ(px(1, 3), kBlack);
  EXPECT_EQ(px(6, 7), kBlack);
  Call("surface_copy_part", {SurfaceRef(dst), vt::Real(7), vt::Real(0), SurfaceRef(src), vt::Real(0), vt::Real(0),
                             vt::Real(2), vt::Real(2)});
  EXPECT_EQ(px(7, 0), Rgba(255, 0, 0, 255));  // clipped at the right edge
  EXPECT_EQ(px(6, 0), kBlack);

  Call("surface_copy", {SurfaceRef(dst), vt::Real(0), vt::Real(0), SurfaceRef(999)});
  EXPECT_TRUE(Reported("Trying to use non-existing surface."));

  // Read-back into a bitmap: the part outside the surface reads as zero.
  ConsoleCapture console;
  TBitmap* image = GR_Surface_Screenshot_Part(src, 2, 2, 4, 4);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(console.Has("Trying to grab data from outside surface bounds: x = 2, y = 2, w = 4, h = 4\n"));
  uint32_t words[16];
  std::memcpy(words, image->Lock(0, nullptr, nullptr), sizeof words);
  EXPECT_EQ(words[0], Rgba(10, 20, 30, 255));
  EXPECT_EQ(words[3], 0u);
  EXPECT_EQ(words[15], 0u);
  delete image;
}

TEST_F(SurfaceTest, BuffersReadAndWriteSurfacePixels) {
  const int32_t s = Create(2, 2);  // registering the built-ins installs the buffer links
  ASSERT_TRUE(Surface_SetTarget(s, -1));
  Draw_Clear(Rgba(1, 2, 3, 4));
  ASSERT_TRUE(Surface_ResetTarget());
  IBuffer* out = Buffer_GetByIndex(Buffer_Create(16, 0, 1));
  ASSERT_NE(out, nullptr);
  Buffer_GetSurface(out, s);
  uint32_t words[4];
  std::memcpy(words, out->data, sizeof words);
  EXPECT_EQ(words[0], Rgba(1, 2, 3, 4));
  EXPECT_EQ(words[3], Rgba(1, 2, 3, 4));

  const uint32_t in[4] = {Rgba(9, 9, 9, 9), 0, 0, Rgba(7, 6, 5, 4)};
  std::memcpy(out->data, in, sizeof in);
  Buffer_SetSurface(out, s, 0);
  EXPECT_EQ(Real("surface_getpixel_ext", {SurfaceRef(s), vt::Real(1), vt::Real(1)}), double(Rgba(7, 6, 5, 4)));
  Buffer_DeleteAll();

  // A surface the device cannot make leaves no record.
  RValue r = Call("surface_create", {vt::Real(1 << 20), vt::Real(4)});
  EXPECT_EQ(Value_RefIndex(&r), -1);
}

TEST(PixelToValue, EachFormatConverts) {
  const uint8_t rgba[4] = {1, 2, 3, 4};
  RValue v{};
  EXPECT_EQ(Pixel_ToValue(&v, rgba, SURFACE_RGBA8UNORM), 0);
  EXPECT_EQ(v.real, double(0x04030201u));
  Pixel_ToValue(&v, rgba, SURFACE_R8UNORM);
  EXPECT_EQ(v.real, 1);
  Pixel_ToValue(&v, rgba, SURFACE_RG8UNORM);
  EXPECT_EQ(v.real, 0x0201);
  const uint8_t four[2] = {0x0F, 0xF0};  // alpha 15, red 0, green 0, blue 15
  Pixel_ToValue(&v, four, SURFACE_RGBA4UNORM);
  EXPECT_EQ(v.real, double(0xFFFF0000u));
  EXPECT_EQ(Pixel_ToValue(&v, rgba, 99), -1);
  EXPECT_EQ(v.real, 0);
  const float f[4] = {0.5f, 0.25f, 2, 1};
  Pixel_ToValue(&v, reinterpret_cast<const uint8_t*>(f), SURFACE_RGBA32FLOAT);
  EXPECT_EQ(gfxtest::Reals(v), (std::vector<double>{0.5, 0.25, 2, 1}));
}

// The debugger hears of a resize that was made, not of one refused.
TEST_F(SurfaceTest, OnlyAResizeMadeIsToldToTheDebugger) {
  ASSERT_TRUE(Debug_Listen(0));
  const int32_t a = Create(4, 4);
  g_DebugLink.messages.clear();
  ASSERT_TRUE(Surface_SetTarget(a, -1));
  EXPECT_EQ(Real("surface_resize", {SurfaceRef(a), vt::Real(8), vt::Real(8)}), 0);
  ASSERT_TRUE(Surface_ResetTarget());
  EXPECT_EQ(Real("surface_resize", {SurfaceRef(a), vt::Real(8), vt::Real(6)}), 1);
  std::vector<std::string> told;
  for (const DebugLinkMessage& m : g_DebugLink.messages) {
    if (m.kind == kDebugMessageGraphics) told.push_back(m.text);
  }
  Debug_StopServer();
  Call("surface_free", {SurfaceRef(a)});
  vt::g_reports.clear();
  EXPECT_EQ(told, std::vector<std::string>{"Resize surface to 8x6 (id " + std::to_string(a) + ")"});
}

// A surface id without a record: the queries report and answer what the table
// gives for none; surface_free reports for an id of 0 or more and says
// nothing for undefined or a negative id. Only a surface freed is told to the
// debugger.
TEST_F(SurfaceTest, QueriesAndFreeOfAMissingSurfaceReport) {
  ASSERT_TRUE(Debug_Listen(0));
  const int32_t gone = Create(4, 4);
  g_DebugLink.messages.clear();
  Call("surface_free", {SurfaceRef(gone)});
  auto toldFrees = [] {
    std::vector<std::string> told;
    for (const DebugLinkMessage& m : g_DebugLink.messages) {
      if (m.kind == kDebugMessageGraphics && m.text.rfind("Free surface", 0) == 0) told.push_back(m.text);
    }
    g_DebugLink.messages.clear();
    return told;
  };
  EXPECT_EQ(toldFrees(), std::vector<std::string>{"Free surface (id " + std::to_string(gone) + ")"});
  vt::g_reports.clear();
  constexpr const char* kNone = "Trying to use non-existing surface.";
  struct Case {
    const char* name;
    RValue arg;
    const char* argText;
    double result;  // NaN: undefined
    bool reports;
  };
  const double kUndefined = std::nan("");
  const Case cases[] = {
      {"surface_get_width", SurfaceRef(gone), "freed", -1, true},
      {"surface_get_height", SurfaceRef(gone), "freed", -1, true},
      {"surface_get_texture", SurfaceRef(gone), "freed", -1, true},
      {"surface_get_texture_depth", SurfaceRef(gone), "freed", -1, true},
      {"surface_get_format", SurfaceRef(gone), "freed", 0, true},
      {"surface_get_width", vt::Real(1000), "1000", -1, true},
      {"surface_free", SurfaceRef(gone), "freed", kUndefined, true},
      {"surface_free", vt::Real(1000), "1000", kUndefined, true},
      {"surface_free", vt::Real(-1), "-1", kUndefined, false},
      {"surface_free", vt::Undefined(), "undefined", kUndefined, false},
  };
  for (const Case& c : cases) {
    vt::g_reports.clear();
    RValue r = Call(c.name, {c.arg});
    if (std::isnan(c.result)) {
      EXPECT_EQ(Value_Kind(&r), uint32_t(VALUE_UNDEFINED)) << c.name << " " << c.argText;
    } else {
      EXPECT_EQ(Value_ToReal(&r), c.result) << c.name << " " << c.argText;
    }
    EXPECT_EQ(vt::g_reports, c.reports ? std::vector<std::string>{kNone} : std::vector<std::string>{})
        << c.name << " " << c.argText;
  }

  // The application surface answers its stored size while it has no record.
  const int32_t app = Create(6, 5);
  Surface_SetApplicationId(app);
  Surface_ReleaseAllTextures();
  vt::g_reports.clear();
  EXPECT_EQ(Real("surface_get_width", {SurfaceRef(Surface_GetApplicationId())}), 6);
  EXPECT_EQ(Real("surface_get_height", {SurfaceRef(Surface_GetApplicationId())}), 5);
  EXPECT_TRUE(vt::g_reports.empty());

  const std::vector<std::string> told = toldFrees();
  Debug_StopServer();
  EXPECT_EQ(told, std::vector<std::string>{});
}

// surface_save writes a PNG into the save area that decodes to the drawn pixels.
class SurfaceSaveTest : public FileTestArea {
 protected:
  void SetUp() override {
    FileTestArea::SetUp();
    vt::g_reports.clear();
    Error_SetReportHandler(vt::CaptureReport);
    ASSERT_TRUE(GR_D3D_Init(nullptr, kSize, kSize, 0));
    GR_BeginFrame();
    StartDrawing();
    // The window the screen belongs to.
    m_client[0] = Window_GetClientWidth();
    m_client[1] = Window_GetClientHeight();
    Window_NoteClientSize(kSize, kSize);
  }
  void TearDown() override {
    Window_NoteClientSize(m_client[0], m_client[1]);
    StopDrawing();
    GR_Shutdown();
    Error_SetReportHandler(nullptr);
    FileTestArea::TearDown();
  }
  // The width and height of the PNG screen_save_part writes for that part.
  std::pair<int, int> SavedPart(int x, int y, int w, int h) {
    RValue name = vt::Text("part.png");
    Call("screen_save_part", {name, vt::Real(x), vt::Real(y), vt::Real(w), vt::Real(h)});
    Value_Free(&name);
    const std::string shot = ReadFile(save + "/part.png");
    int pw = 0, ph = 0;
    if (PNG_DecodeToRGBA(shot.data(), shot.size(), &pw, &ph, false) == nullptr) return {0, 0};
    PNG_ReleaseReader();
    return {pw, ph};
  }
  int32_t m_client[2] = {0, 0};
};

// screen_save_part keeps to the window's client area, whatever the size of
// the screen target.
TEST_F(SurfaceSaveTest, ScreenSavePartClipsToTheWindowsClientArea) {
  struct Case {
    int clientW, clientH, x, y, w, h;
    std::pair<int, int> saved;
  } cases[] = {
      {kSize / 2, kSize, 0, 0, kSize, 2, {kSize / 2, 2}},
      {kSize, kSize / 4, 1, 0, 4, kSize, {4, kSize / 4}},
      {kSize * 2, kSize, 0, 0, kSize + 3, 1, {kSize + 3, 1}},
      {kSize, kSize, -3, -1, 5, 4, {2, 3}},
  };
  for (const Case& c : cases) {
    Window_NoteClientSize(c.clientW, c.clientH);
    EXPECT_EQ(SavedPart(c.x, c.y, c.w, c.h), c.saved) << c.clientW << "x" << c.clientH << " " << c.x << "," << c.w;
  }
}

TEST_F(SurfaceSaveTest, SavedPngsDecodeToTheDrawnPixels) {
  RValue r = Call("surface_create", {vt::Real(6), vt::Real(4)});
  const int32_t s = Value_RefIndex(&r);
  ASSERT_TRUE(Surface_SetTarget(s, -1));
  Draw_ClearAlpha(0x00FF00, 0.25f);
  Draw_SetColour(0x0000FF);
  Draw_Rectangle(0, 0, 1, 1, false);
  ASSERT_TRUE(Surface_ResetTarget());

  RValue name = vt::Text("shots/new/one.png");
  Call("surface_save", {SurfaceRef(s), name});
  const std::string file = ReadFile(save + "/shots/new/one.png");
  int w = 0, h = 0;
  const uint8_t* px = PNG_DecodeToRGBA(file.data(), file.size(), &w, &h, false);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 4);
  uint32_t words[24];
  std::memcpy(words, px, sizeof words);
  PNG_ReleaseReader();
  EXPECT_EQ(words[0], Rgba(255, 0, 0, 255));
  EXPECT_EQ(words[7], Rgba(255, 0, 0, 255));
  EXPECT_EQ(words[2], Rgba(0, 255, 0, 63));
  EXPECT_EQ(words[23], Rgba(0, 255, 0, 63));

  Call("surface_save_part", {SurfaceRef(s), name, vt::Real(1), vt::Real(1), vt::Real(2), vt::Real(1)});
  const std::string part = ReadFile(save + "/shots/new/one.png");
  px = PNG_DecodeToRGBA(part.data(), part.size(), &w, &h, false);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  std::memcpy(words, px, 8);
  PNG_ReleaseReader();
  EXPECT_EQ(words[0], Rgba(255, 0, 0, 255));
  EXPECT_EQ(words[1], Rgba(0, 255, 0, 63));

  // The screen is saved opaque.
  Draw_ClearAlpha(0xFF0000, 0);
  Call("screen_save_part", {name, vt::Real(-2), vt::Real(0), vt::Real(4), vt::Real(1)});
  const std::string shot = ReadFile(save + "/shots/new/one.png");
  px = PNG_DecodeToRGBA(shot.data(), shot.size(), &w, &h, false);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 2);
  std::memcpy(words, px, 4);
  PNG_ReleaseReader();
  EXPECT_EQ(words[0], Rgba(0, 0, 255, 255));
  Value_Free(&name);

  EXPECT_FALSE(write_png_file("x.png", nullptr, 0, 0));
}

// screen_save keeps the part of the window the application surface fills.
TEST_F(SurfaceSaveTest, ScreenSaveTakesTheApplicationSurfacesRectangle) {
  const ApplicationSurface kept = g_AppSurface;
  g_AppSurface.enabled = g_AppSurface.keepAspect = true;
  g_AppSurface.width = kSize;
  g_AppSurface.height = kSize / 2;
  RValue name = vt::Text("screen.png");
  Call("screen_save", {name});
  Value_Free(&name);
  g_AppSurface = kept;
  const std::string shot = ReadFile(save + "/screen.png");
  int w = 0, h = 0;
  ASSERT_NE(PNG_DecodeToRGBA(shot.data(), shot.size(), &w, &h, false), nullptr);
  PNG_ReleaseReader();
  EXPECT_EQ(w, kSize);
  EXPECT_EQ(h, kSize / 2);
}

}  // namespace
