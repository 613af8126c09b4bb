// Surfaces of every format through the built-ins: pixels written from a
// buffer, read back one at a time and whole, copied to another surface of the
// same format, and saved (only rgba8unorm saves). Also the limits of
// read-backs and copy rectangles, and a surface that is the target cannot be
// sampled.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "runner/io/Buffer.h"
#include "runner/io/BufferGraphics.h"
#include "runner/io/BufferManager.h"
#include "runner/sprite/Image.h"
#include "tests/io/FileTestArea.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/sprite/SpriteGfxFixture.h"

namespace {

using namespace spritetest;

constexpr int kW = 4, kH = 3;

struct FormatCase {
  int format;
  std::vector<uint8_t> pixel;       // the bytes of one pixel in the format
  std::vector<double> ext;          // surface_getpixel_ext of it
  std::vector<double> plain;        // surface_getpixel of it
  const char* name;
};

// Half floats: 0.5 = 0x3800, 0.25 = 0x3400, 2 = 0x4000, 1 = 0x3C00.
std::vector<uint8_t> Floats(std::initializer_list<float> values) {
  std::vector<uint8_t> out(values.size() * 4);
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

const std::vector<FormatCase>& Cases() {
  static const std::vector<FormatCase> cases = {
      {SURFACE_RGBA8UNORM, {10, 20, 30, 40}, {double(0x281E140Au)}, {double(0x1E140Au)}, "surface_rgba8unorm"},
      {SURFACE_R16FLOAT, {0x00, 0x38}, {0.5, 0, 0, 0}, {0.5, 0, 0}, "surface_r16float"},
      {SURFACE_R32FLOAT, Floats({0.75f}), {0.75, 0, 0, 0}, {0.75, 0, 0}, "surface_r32float"},
      // alpha 15, red 15, green 0, blue 15
      {SURFACE_RGBA4UNORM, {0x0F, 0xFF}, {double(0xFFFF00FFu)}, {double(0xFF00FFu)}, "surface_rgba4unorm"},
      {SURFACE_R8UNORM, {200}, {200}, {200}, "surface_r8unorm"},
      {SURFACE_RG8UNORM, {0x34, 0x12}, {double(0x1234)}, {double(0x1234)}, "surface_rg8unorm"},
      {SURFACE_RGBA16FLOAT, {0x00, 0x38, 0x00, 0x34, 0x00, 0x40, 0x00, 0x3C}, {0.5, 0.25, 2, 1}, {0.5, 0.25, 2},
       "surface_rgba16float"},
      {SURFACE_RGBA32FLOAT, Floats({0.5f, 0.25f, 2, 1}), {0.5, 0.25, 2, 1}, {0.5, 0.25, 2}, "surface_rgba32float"},
  };
  return cases;
}

// A real result as one element, an array result as its elements.
std::vector<double> Values(RValue r) {
  if (Value_Kind(&r) == VALUE_ARRAY) return gfxtest::Reals(r);
  return {Value_ToReal(&r)};
}

class SurfaceFormatTest : public FileTestArea {
 protected:
  void SetUp() override {
    FileTestArea::SetUp();
    vt::g_reports.clear();
    Error_SetReportHandler(vt::CaptureReport);
    ASSERT_TRUE(GR_D3D_Init(nullptr, gfxtest::kSize, gfxtest::kSize, 0));
    GR_BeginFrame();
    StartDrawing();
    int32_t id = -1;
    if (!Function_FindIdByName("buffer_set_surface", &id)) Buffer_RegisterGraphicsBuiltins();
  }
  void TearDown() override {
    Buffer_DeleteAll();
    StopDrawing();
    GR_Shutdown();
    Error_SetReportHandler(nullptr);
    FileTestArea::TearDown();
  }
  int32_t Create(int w, int h, int format) {
    RValue r = Call("surface_create", {vt::Real(w), vt::Real(h), vt::Real(format)});
    EXPECT_EQ(Value_RefType(&r), uint32_t(REF_SURFACE));
    return Value_RefIndex(&r);
  }
  static RValue BufferRef(int32_t index) {
    RValue v{};
    Value_InitRefTyped(&v, REF_BUFFER, index);
    return v;
  }
  std::vector<double> Get(const char* name, int32_t s, int x, int y) {
    return Values(Call(name, {SurfaceRef(s), vt::Real(x), vt::Real(y)}));
  }
  bool Reported(const std::string& text) {
    for (const std::string& r : vt::g_reports)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SurfaceFormatTest, EveryFormatWritesReadsCopiesAndSaves) {
  for (const FormatCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    vt::g_reports.clear();
    const size_t bpp = c.pixel.size();
    const int32_t s = Create(kW, kH, c.format);
    ASSERT_GE(s, 0);

    // Write: every pixel zero but (1, 1), from a buffer of the format's rows.
    std::vector<uint8_t> bytes(size_t(kW) * kH * bpp, 0);
    std::memcpy(&bytes[(size_t(1) * kW + 1) * bpp], c.pixel.data(), bpp);
    const int32_t in = Buffer_Create(int32_t(bytes.size()), 0, 1);
    std::memcpy(Buffer_GetByIndex(in)->data, bytes.data(), bytes.size());
    Call("buffer_set_surface", {BufferRef(in), SurfaceRef(s), vt::Real(0)});

    // Read back one pixel, with and without its last channel.
    EXPECT_EQ(Get("surface_getpixel_ext", s, 1, 1), c.ext);
    EXPECT_EQ(Get("surface_getpixel", s, 1, 1), c.plain);
    const std::vector<double> zero = Get("surface_getpixel_ext", s, 0, 0);
    for (double v : zero) EXPECT_EQ(v, 0);
    EXPECT_EQ(Get("surface_getpixel_ext", s, kW, 0), std::vector<double>{0});  // outside

    // Read back whole: the buffer takes the same rows.
    const int32_t out = Buffer_Create(1, 1, 1);  // grows
    Call("buffer_get_surface", {BufferRef(out), SurfaceRef(s), vt::Real(0)});
    IBuffer* o = Buffer_GetByIndex(out);
    ASSERT_GE(size_t(o->size), bytes.size());
    EXPECT_EQ(std::memcmp(o->data, bytes.data(), bytes.size()), 0);

    // Copy into a surface of the same format, one pixel right and down.
    const int32_t d = Create(kW, kH, c.format);
    Call("surface_copy", {SurfaceRef(d), vt::Real(1), vt::Real(1), SurfaceRef(s)});
    EXPECT_EQ(Get("surface_getpixel_ext", d, 2, 2), c.ext);
    for (double v : Get("surface_getpixel_ext", d, 1, 1)) EXPECT_EQ(v, 0);
    Call("surface_copy_part", {SurfaceRef(d), vt::Real(0), vt::Real(0), SurfaceRef(s), vt::Real(1), vt::Real(1),
                               vt::Real(1), vt::Real(1)});
    EXPECT_EQ(Get("surface_getpixel_ext", d, 0, 0), c.ext);

    // Save: only rgba8unorm is written.
    RValue name = vt::Text("format.png");
    std::remove((save + "/format.png").c_str());
    Call("surface_save", {SurfaceRef(s), name});
    Value_Free(&name);
    if (c.format == SURFACE_RGBA8UNORM) {
      const std::string file = ReadFile(save + "/format.png");
      int w = 0, h = 0;
      const uint8_t* px = PNG_DecodeToRGBA(file.data(), file.size(), &w, &h, false);
      ASSERT_NE(px, nullptr);
      EXPECT_EQ(w, kW);
      EXPECT_EQ(std::memcmp(px, bytes.data(), bytes.size()), 0);
      PNG_ReleaseReader();
      EXPECT_TRUE(vt::g_reports.empty());
    } else {
      EXPECT_TRUE(Reported(std::string("F_SurfaceSave: surface format is ") + c.name +
                           " but must be surface_rgba8unorm"));
      EXPECT_FALSE(std::filesystem::exists(save + "/format.png"));
    }
    Call("surface_free", {SurfaceRef(s)});
    Call("surface_free", {SurfaceRef(d)});
  }
}

// A rectangle far larger than any texture is not read back (it would ask for
// tens of gigabytes), and positions near the ends of the 32-bit range neither
// wrap nor copy anything.
TEST_F(SurfaceFormatTest, HugeAndFarRectanglesAreRefusedOrClipped) {
  const int32_t s = Create(kW, kH, SURFACE_RGBA8UNORM);
  ConsoleCapture console;
  RValue name = vt::Text("huge.png");
  Call("surface_save_part", {SurfaceRef(s), name, vt::Real(0), vt::Real(0), vt::Real(100000), vt::Real(100000)});
  Value_Free(&name);
  EXPECT_FALSE(std::filesystem::exists(save + "/huge.png"));
  EXPECT_TRUE(console.Has("GR_Texture_ReadPixels - a 100000 x 100000 rectangle is too large to read back\n"));
  EXPECT_EQ(GR_Texture_ReadPixels(Surface_GetColourGpu(s), INT32_MIN, 0, INT32_MAX, 1), nullptr);
  EXPECT_EQ(GR_Surface_Screenshot_Part(s, 0, 0, 20000, 20000), nullptr);  // would be a 1.6 GB bitmap

  const int32_t d = Create(kW, kH, SURFACE_RGBA8UNORM);
  ASSERT_TRUE(Surface_SetTarget(d, -1));
  Draw_Clear(Rgba(1, 2, 3, 255));
  ASSERT_TRUE(Surface_ResetTarget());
  Call("surface_copy_part", {SurfaceRef(d), vt::Real(INT32_MAX), vt::Real(INT32_MAX), SurfaceRef(s),
                             vt::Real(INT32_MAX), vt::Real(INT32_MAX), vt::Real(INT32_MAX), vt::Real(INT32_MAX)});
  Call("surface_copy_part", {SurfaceRef(d), vt::Real(INT32_MIN), vt::Real(0), SurfaceRef(s), vt::Real(0),
                             vt::Real(0), vt::Real(INT32_MAX), vt::Real(1)});
  EXPECT_EQ(Get("surface_getpixel_ext", d, 0, 0), std::vector<double>{double(Rgba(1, 2, 3, 255))});
  EXPECT_EQ(Get("surface_getpixel_ext", d, kW - 1, kH - 1), std::vector<double>{double(Rgba(1, 2, 3, 255))});
}

// Drawing a surface into itself: the texture is refused at the sampler stage
// and the surface keeps its own pixels.
TEST_F(SurfaceFormatTest, ASurfaceThatIsTheTargetIsNotSampled) {
  const int32_t s = Create(kW, kH, SURFACE_RGBA8UNORM);
  ASSERT_TRUE(Surface_SetTarget(s, -1));
  Draw_Clear(Rgba(9, 8, 7, 255));
  ConsoleCapture console;
  GR_SetTexture(1, Surface_GetColourGpu(s));
  EXPECT_TRUE(console.Has("Trying to set texture that is also bound as surface - bailing...\n"));
  // The stage's record takes it; the device stage keeps what it had.
  EXPECT_EQ(RenderStateManager::GetTexture(1), Surface_GetColourGpu(s));
  ASSERT_TRUE(Surface_ResetTarget());
  // Outside the surface's turn as target the same texture binds.
  GR_SetTexture(1, Surface_GetColourGpu(s));
  EXPECT_EQ(RenderStateManager::GetTexture(1), Surface_GetColourGpu(s));
  GR_SetTexture(1, nullptr);

  // A surface's depth texture while it is the depth target.
  ASSERT_TRUE(Surface_SetTarget(s, -1));
  GpuTexture* depth = Surface_GetDepthGpu(s);
  ASSERT_NE(depth, nullptr);
  GR_SetTexture(1, depth);
  EXPECT_TRUE(console.Has("Trying to set texture that is also bound as depth buffer - bailing...\n"));
  EXPECT_EQ(RenderStateManager::GetTexture(1), depth);
  ASSERT_TRUE(Surface_ResetTarget());

  Call("surface_copy", {SurfaceRef(s), vt::Real(0), vt::Real(0), SurfaceRef(s)});
  EXPECT_TRUE(console.Has("Trying to set texture that is also bound as surface - bailing...\n"));
}

}  // namespace
