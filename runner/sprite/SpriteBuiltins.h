// The drawing area's built-ins: colours, surfaces, drawing, the drawing
// switches and nine-slice records (the "Graphic.." group).
#pragma once

void Sprite_RegisterBuiltins();
