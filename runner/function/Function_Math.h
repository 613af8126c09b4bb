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
#include "runner/code/Code_DirectCalls.h"

struct RValue;
class ZBObjectBase;

// Appends the 178 rows of the general built-ins in their fixed order: type
// checks, methods, arrays, random numbers, math, conversions, strings, vectors
// and weak references.
void Math_RegisterBuiltins();

// ---- direct-call forms ----
//
// Game code calls the forms of runner/code/Code_DirectCalls.h in place of the
// registry rows of abs, sign, clamp, max, min, irandom, irandom_range,
// point_direction and lengthdir_x/_y (through runner/code/Kwl.h); the
// built-ins are written over them, so the two give the same results and make
// the same draws.

