// The drawing built-ins and the drawing entry points that compiled game code
// calls directly.
#pragma once

#include <stdint.h>

class CInstance;

// Draws the instance's sprite at its position with its image settings.
void Draw_Self(CInstance* inst);

// Registers the draw state, primitive, clear, sprite and surface built-ins.
void Draw_RegisterBuiltins();

// The skeleton blend-mode switch, off at start (the antialiasing of vector
// sprites: Draw_VectorAntialiasing).
bool Draw_GetSkeletonBlendModes();
// Puts the vector antialiasing and skeleton settings back as they are at
// start (the end of a run, for a next game in the process).
void Draw_ResetSettings();

// Registers draw_getpixel, draw_path, draw_enable_drawevent and the drawing
// switches.
void DrawSettings_RegisterBuiltins();

// ---- array results of the graphics built-ins ----

struct RValue;
struct ArrayData;

// One element of Array_CreateFromPairs: the text when not null, else the real.
struct ArrayPair {
  double real;
  const char* text;
};

// result := a new array of the n reals.
void Array_CreateFromReals(RValue* result, int n, const double* reals);
// result := a new array of n elements, each a copy of its text or its real.
void Array_CreateFromPairs(RValue* result, int n, const ArrayPair* pairs);
// Appends a copy of value to an array value holding a record; nothing else.
void Array_AppendValue(RValue* array, const RValue* value);
// The array's length; -1 for a value that is no array or has no record.
int32_t Array_LengthOf(const RValue* value);
