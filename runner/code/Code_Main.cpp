#include "runner/code/Code_Main.h"

#include "runner/code/Code_Value.h"

// Numbers of every numeric kind; the text and object forms come with the
// operator and conversion code.
double Value_ToReal(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return v->real;
    case VALUE_INT32: return v->i32;
    case VALUE_INT64: return static_cast<double>(v->i64);
    default: return 0.0;
    }
}

int32_t Value_ToInt32(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_INT32: return v->i32;
    case VALUE_INT64: return static_cast<int32_t>(v->i64);
    default: return static_cast<int32_t>(static_cast<int64_t>(Value_ToReal(v)));
    }
}

int64_t Value_ToInt64(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_INT32: return v->i32;
    case VALUE_INT64: return v->i64;
    default: return static_cast<int64_t>(Value_ToReal(v));
    }
}

bool Value_ToBool(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_INT32: return v->i32 > 0;
    case VALUE_INT64: return v->i64 > 0;
    default: return Value_ToReal(v) > 0.5;
    }
}
