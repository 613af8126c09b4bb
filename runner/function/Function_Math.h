// General math for game code: the math built-ins, the runtime's math epsilon
// and the direct-call forms that compiled code uses in place of the hottest
// built-ins.
//
// Which argument reader a built-in uses is part of its behaviour: the
// single-precision ones (distances, directions, lengthdir, angle_difference,
// the normalised dot products) work in floats throughout, so their results
// match float arithmetic exactly and their type errors end "(ZBGF)".
//
// Main thread only.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Builtin.h"

struct RValue;
class ZBObjectBase;

// Appends the 178 rows of the general built-ins in their fixed order: type
// checks, methods, arrays, random numbers, math, conversions, strings, vectors
// and weak references.
void Math_RegisterBuiltins();

// ---- direct-call forms: plain values in and out, no argument errors ----
//
// Game code calls these in place of the registry rows of abs, sign, clamp,
// max, min, irandom, irandom_range, point_direction and lengthdir_x/_y
// (through runner/code/Kwl.h); the built-ins are written over them, so the
// two give the same results and make the same draws.

double Math_Abs(double x);
double Math_Sign(double x);  // -1 for NaN
double Math_Clamp(double value, double lo, double hi);
// max and min over count values: result becomes a copy of the winning value
// itself (any kind); each value's number is read as compiled code converts
// values. Also returns result.
RValue* Math_Max(RValue* result, int count, RValue** args);
RValue* Math_Min(RValue* result, int count, RValue** args);
float Math_PointDirection(float x1, float y1, float x2, float y2);
float Math_LengthDirX(float length, float direction);
float Math_LengthDirY(float length, float direction);
// irandom and irandom_range: two draws each.
double Math_IRandom(int64_t n);
double Math_IRandomRange(int64_t a, int64_t b);

