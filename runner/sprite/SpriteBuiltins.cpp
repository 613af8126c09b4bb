/*
 * Registers the drawing area's built-ins by calling each group's own registration function in
 * turn.
 */
#include "runner/sprite/SpriteBuiltins.h"

#include "runner/font/Font.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Colour.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/sprite/Surface.h"

void Sprite_RegisterBuiltins() {
  Colour_RegisterBuiltins();
  Surface_RegisterBuiltins();
  Draw_RegisterBuiltins();
  // Draw_RegisterBuiltins leaves out draw_getpixel, draw_path and the drawing switches; this call
  // adds them.
  DrawSettings_RegisterBuiltins();
  Font_RegisterBuiltins();
  Skeleton_RegisterBuiltins();
}
