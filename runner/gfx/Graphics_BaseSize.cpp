// The base drawing size: the size a room start asks the frame to be drawn
// at, kept within what a surface of the device can hold.
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"

namespace {

int g_baseWidth = 0, g_baseHeight = 0;  // 0: never set

int Clamp(int value, int largest) { return value > largest ? largest : value; }

}  // namespace

void GR_MaxSurfaceSize(int* width, int* height) {
  // Surfaces are textures: the device's texture limit bounds both sides.
  const int largest = GR_GetMaxTextureSize();
  *width = largest;
  *height = largest;
}

void GR_SetBaseSize(int width, int height) {
  int maxW = 0, maxH = 0;
  GR_MaxSurfaceSize(&maxW, &maxH);
  width = Clamp(width, maxW);
  height = Clamp(height, maxH);
  if (width == g_baseWidth && height == g_baseHeight) return;
  g_baseWidth = width;
  g_baseHeight = height;
  GR_SetViewport(0, 0, width, height);
  GR_SetViewArea(0, 0, float(width), float(height), 0);
}
