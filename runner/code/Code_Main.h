// Conversions of values to native numbers.
#pragma once

#include <stdint.h>

struct RValue;

double Value_ToReal(const RValue* v);
int32_t Value_ToInt32(const RValue* v);
int64_t Value_ToInt64(const RValue* v);
bool Value_ToBool(const RValue* v);
