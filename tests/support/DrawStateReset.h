// Puts the draw state back as a run starts with it, for tests and benches
// that draw in one process one case after another: draw colour and alpha,
// circle precision, corner-id mode, the default draw colour and the drawing
// switches.
#pragma once

#include "runner/sprite/Draw.h"
#include "runner/sprite/Draw_Internal.h"
#include "runner/sprite/SpriteDraw.h"

namespace drawtest {

inline void ResetDrawState() {
  g_Draw = DrawState{};
  DefaultDrawColour = 0xFFFFFFFFu;
  Draw_InitCircleTables();
  Draw_ResetSettings();
}

}  // namespace drawtest
