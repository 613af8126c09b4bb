// A headless graphics device for the back end's tests, with helpers that
// batch primitives in screen pixels and read the screen target back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/gfx/Shader.h"
#include "tests/code/ValueFixtures.h"

namespace gfxtest {

constexpr int kSize = 32;

struct ColourVertex {
  float x, y, z;
  uint32_t colour;
};
struct TexturedVertex {
  float u, v;
  uint32_t colour;
  float x, y, z;
};

// Colour words: red in the low byte, alpha in the top byte.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// Calls a registered built-in by name; registers each group of the graphics
// built-ins that no earlier case has (a case may have registered one group
// of them alone). The caller frees the result (FreeResult).
inline RValue Call(const char* name, std::vector<RValue> argv) {
  int32_t id = -1;
  if (!Function_FindIdByName("gpu_push_state", &id)) Graphics3D_RegisterBuiltins();
  if (!Function_FindIdByName("shader_set", &id)) Shader_RegisterBuiltins();
  if (!Function_FindIdByName("vertex_format_begin", &id)) VertexFormat_RegisterBuiltins();
  if (!Function_FindIdByName("vertex_begin", &id)) VertexBuffer_RegisterBuiltins();
  BuiltinRoutine routine = nullptr;
  EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
  Builtin_GetEntry(id, nullptr, &routine, nullptr);
  RValue result = vt::Undefined();
  if (routine) routine(&result, nullptr, nullptr, int(argv.size()), argv.data());
  return result;
}
inline RValue Call(const char* name, std::initializer_list<RValue> args = {}) {
  return Call(name, std::vector<RValue>(args));
}

// Frees an array result (no collector runs in these tests).
inline void FreeResult(RValue* v) {
  if (Value_Kind(v) == VALUE_ARRAY && v->arr) delete v->arr->holder;
  else Value_Free(v);
  *v = vt::Undefined();
}

// A result as a number (the result is freed).
inline double Num(RValue v) {
  const double d = Value_ToReal(&v);
  FreeResult(&v);
  return d;
}

// The elements of an array result as doubles (the result is freed).
inline std::vector<double> Reals(RValue v) {
  std::vector<double> out;
  if (Value_Kind(&v) == VALUE_ARRAY && v.arr)
    for (int i = 0; i < v.arr->length; ++i) out.push_back(Value_ToReal(&v.arr->elements[i]));
  FreeResult(&v);
  return out;
}

// The top-left width x height pixels of the screen target as colour words,
// rows top first, flushing first.
inline std::vector<uint32_t> ReadScreen(int width, int height) {
  std::vector<uint32_t> px(size_t(width) * size_t(height));
  uint8_t* bytes = GR_Screen_ReadPixels(0, 0, width, height);
  EXPECT_NE(bytes, nullptr);
  if (bytes) {
    for (size_t i = 0; i < px.size(); ++i)
      px[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
              uint32_t(bytes[4 * i + 3]) << 24;
    delete[] bytes;
  }
  return px;
}

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::g_reports.clear();
    Error_SetReportHandler(vt::CaptureReport);
    ASSERT_TRUE(GR_D3D_Init(nullptr, kSize, kSize, 0));
    GR_BeginFrame();
  }
  void TearDown() override {
    GR_Shutdown();
    Error_SetReportHandler(nullptr);
  }

  // The screen target's pixels, flushing first.
  std::vector<uint32_t> Screen() { return ReadScreen(kSize, kSize); }
  uint32_t Pixel(int x, int y) { return Screen()[size_t(y) * kSize + size_t(x)]; }

  // An axis-aligned rectangle of two triangles in pixel coordinates.
  void Rect(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0) {
    auto* v = static_cast<ColourVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, kVertexFormatColour, 6));
    v[0] = {x0, y0, z, colour};
    v[1] = {x1, y0, z, colour};
    v[2] = {x0, y1, z, colour};
    v[3] = {x1, y0, z, colour};
    v[4] = {x1, y1, z, colour};
    v[5] = {x0, y1, z, colour};
  }
};

}  // namespace gfxtest
