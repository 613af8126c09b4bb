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

double Math_Sign(double x);  // -1 for NaN
double Math_Clamp(double value, double lo, double hi);
float Math_PointDirection(float x1, float y1, float x2, float y2);
float Math_LengthDirX(float length, float direction);
float Math_LengthDirY(float length, float direction);

