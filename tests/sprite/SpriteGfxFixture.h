// A headless device with the draw state reset, blending off so pixels read
// back exactly, and a caller for the drawing area's built-ins.
#pragma once

#include "runner/sprite/Draw.h"
#include "runner/sprite/SpriteBuiltins.h"
#include "runner/sprite/Surface.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/support/DrawStateReset.h"
#include "tests/support/SurfaceReset.h"

namespace spritetest {

using gfxtest::kSize;
using gfxtest::Rgba;

// Registers the drawing area's built-ins unless a case before did.
inline void EnsureBuiltins() {
  int32_t id = -1;
  if (!Function_FindIdByName("surface_create", &id)) Sprite_RegisterBuiltins();
}

// Calls a built-in of the drawing area by name; the caller frees the result.
inline RValue Call(const char* name, std::initializer_list<RValue> args = {}) {
  EnsureBuiltins();
  return gfxtest::Call(name, args);
}

inline RValue SurfaceRef(int32_t id) {
  RValue v{};
  Value_InitRefTyped(&v, REF_SURFACE, id);
  return v;
}

// Starts the device and the drawing state; frees every surface afterwards.
inline void StartDrawing() {
  drawtest::ResetDrawState();
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  Draw_Clear(Rgba(0, 0, 0, 255));
}

inline void StopDrawing() {
  Surface_ReleaseAllTextures();
  surfacetest::ResetSurfaces();
}

class SpriteGfxTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    StartDrawing();
  }
  void TearDown() override {
    StopDrawing();
    GfxTest::TearDown();
  }
  bool Reported(const std::string& text) {
    for (const std::string& r : vt::g_reports)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace spritetest
