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

double Math_Abs(double x);
double Math_Sign(double x);  // -1 for NaN
double Math_Clamp(double value, double lo, double hi);
double Math_DegToRad(double x);
// As max and min over count values; the result (released first) is also returned.
RValue* Math_Max(RValue* result, int count, RValue** args);
RValue* Math_Min(RValue* result, int count, RValue** args);
float Math_PointDirection(float x1, float y1, float x2, float y2);
float Math_LengthDirX(float length, float direction);
float Math_LengthDirY(float length, float direction);
double Math_IRandom(int64_t n);
double Math_IRandomRange(int64_t a, int64_t b);

// array_get and array_set for compiled code: a pointer value is followed to the
// value it points at first.
RValue* Array_GetChecked(RValue* result, RValue* arrayValue, int32_t index, int readFlag);
void Array_SetChecked(RValue* arrayValue, int32_t index, RValue* value);
