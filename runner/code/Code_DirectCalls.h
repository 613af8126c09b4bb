// The direct-call forms of the runner's hottest built-ins, declared where
// both their module and the game-code layer can see them: the math module's
// (runner/function/Function_Math.cpp), the variable module's
// (runner/function/Function_Variable.cpp) and the buffer table's write entry
// (runner/io/BufferManager.cpp). Game code reaches them through kwl::Abs,
// kwl::Sign and their siblings, kwl::BufferWrite and Frame::StructSet and
// Frame::StructRemove (runner/code/Kwl.h); the code layer itself never calls
// them.
#pragma once

#include <stdint.h>

struct RValue;
class ZBObjectBase;

// Plain values in and out, no argument errors.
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
// The variable module's (runner/function/Function_Variable.cpp), reached
// through Frame::StructSet and Frame::StructRemove.
void Struct_SetVariable(ZBObjectBase* self, ZBObjectBase* other, RValue* target, RValue* name, RValue* value);
void Struct_RemoveVariable(ZBObjectBase* self, ZBObjectBase* other, RValue* target, RValue* name);
// The buffer table's (runner/io/BufferManager.cpp): one value written into
// the buffer in slot index, the write's status; "Illegal Buffer Index %d" and
// -1 when the slot holds no buffer.
int32_t Buffer_WriteById(int32_t index, int32_t kind, const RValue* value);
