// The drawing built-ins and the drawing entry points that compiled game code
// calls directly.
#pragma once

#include <stdint.h>

class CInstance;

// Draws the instance's sprite at its position with its image settings.
void Draw_Self(CInstance* inst);
// A negative sub-image takes the instance's image index; a missing sprite
// reports "Unable to render sprite %d".
void Draw_Sprite(CInstance* inst, int32_t sprite, float subimage, float x, float y);
void Draw_SpriteExt(CInstance* inst, int32_t sprite, float subimage, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha);

// Registers the draw state, primitive, clear, sprite and surface built-ins.
void Draw_RegisterBuiltins();
