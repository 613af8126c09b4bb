// The draw state: colour word, alpha, circle precision and tables, corner
// numbering, the quad colours and the clears.
#include <cmath>

#include "runner/gfx/Graphics.h"
#include "runner/sprite/Colour.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/sprite/Draw_Internal.h"

uint32_t DefaultDrawColour = 0xFFFFFFFFu;

DrawState g_Draw;

namespace {

// Colour words of the white quad with the corner numbers 0..3 in bits 0 and 16.
constexpr uint32_t kWhiteCornerIds[4] = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
// The cached white quad colours are rebuilt only when alpha moves by more.
constexpr double kQuadAlphaTolerance = 0.0001;

uint32_t g_WhiteQuad[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
uint32_t g_WhiteCornerQuad[4] = {kWhiteCornerIds[0], kWhiteCornerIds[1], kWhiteCornerIds[2], kWhiteCornerIds[3]};
uint32_t g_ScratchQuad[4];
float g_CachedQuadAlpha = 1.0f;

void BuildTables() {
  const float pi = 3.1415927f;
  for (int i = 0; i <= g_Draw.circlePrecision; ++i) {
    const float angle = float(2 * i) * pi / float(g_Draw.circlePrecision);
    g_Draw.cosTable[i] = std::cos(angle);
    g_Draw.sinTable[i] = std::sin(angle);
  }
}

void CornerSet(uint32_t* out, uint32_t w) {
  const uint32_t c = w & 0xFFFEFFFEu;
  out[0] = c;
  out[1] = c | 1;
  out[2] = c | 0x10000;
  out[3] = c | 0x10001;
}


}  // namespace

void Draw_SetColour(uint32_t colour) { g_Draw.colour = (colour & 0xFFFFFF) | g_Draw.alphaByte << 24; }

void Draw_SetAlpha(float alpha) {
  g_Draw.alphaByte = Alpha_ToByte(alpha);
  g_Draw.colour = (g_Draw.colour & 0xFFFFFF) | g_Draw.alphaByte << 24;
}

uint32_t Draw_GetColour() { return g_Draw.colour; }
float Draw_GetAlpha() { return float(g_Draw.alphaByte) / 255.0f; }

void Draw_SetCirclePrecision(int n) {
  if (n < 4) n = 4;
  else if (n > 64) n = 64;
  else n &= ~3;
  g_Draw.circlePrecision = n;
  BuildTables();
}

int Draw_GetCirclePrecision() { return g_Draw.circlePrecision; }
void Draw_InitCircleTables() { Draw_SetCirclePrecision(24); }

void Draw_SetDefaultColour(uint32_t colour) {
  DefaultDrawColour = colour;
  g_Draw.colour = colour;
}

void Draw_SetCornerIdMode(bool on) { g_Draw.cornerIdMode = on; }
bool Draw_GetCornerIdMode() { return g_Draw.cornerIdMode; }

const uint32_t* Draw_GetQuadColours(uint32_t colour, float alpha) {
  int32_t a = int32_t(alpha * 255.0f);
  if (a < 0) a = 0;
  if (a > 255) a = 255;
  const uint32_t w = uint32_t(a) << 24 | (colour & 0xFFFFFF);
  if ((colour & 0xFFFFFF) == 0xFFFFFF) {
    if (std::fabs(double(alpha) - double(g_CachedQuadAlpha)) > kQuadAlphaTolerance) {
      for (uint32_t& c : g_WhiteQuad) c = w;
      CornerSet(g_WhiteCornerQuad, w);
      g_CachedQuadAlpha = alpha;
    }
    return g_Draw.cornerIdMode ? g_WhiteCornerQuad : g_WhiteQuad;
  }
  if (g_Draw.cornerIdMode) CornerSet(g_ScratchQuad, w);
  else g_ScratchQuad[0] = g_ScratchQuad[1] = g_ScratchQuad[2] = g_ScratchQuad[3] = w;
  return g_ScratchQuad;
}

// ---------------------------------------------------------------------------
// Clears

void Draw_Clear(uint32_t colour) {
  VertexBuilder_Flush();
  GR_Clear(colour, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
}

void Draw_ClearAlpha(uint32_t colour, float alpha) {
  VertexBuilder_Flush();
  GR_Clear(colour | Alpha_ToByte(alpha) << 24, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
}

void Draw_ClearDepth(float depth) {
  VertexBuilder_Flush();
  GR_Clear(0, depth, 0, kClearDepth);
}

void Draw_ClearStencil(int32_t stencil) {
  VertexBuilder_Flush();
  GR_Clear(0, 0.0f, stencil, kClearStencil);
}

void Draw_ClearExt(bool hasColour, uint32_t colour, bool hasDepth, float depth, bool hasStencil, int32_t stencil) {
  VertexBuilder_Flush();
  const uint32_t flags = (hasColour ? kClearColour : 0) | (hasDepth ? kClearDepth : 0) | (hasStencil ? kClearStencil : 0);
  GR_Clear(colour, depth, stencil, flags);
}
