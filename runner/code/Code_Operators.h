// Value operators and comparison: every arithmetic and comparison operator of
// the scripting language, evaluated on values.
//
// Result kinds of mixed operands: an int32 stays an int32 against int32 and
// integer-like operands, meets an int64 as an int64 and a real as a real; a
// bool becomes a real; integer arithmetic wraps. Strings concatenate with + and
// repeat when a number is multiplied by one. Operands that do not fit report
// "invalid type for <op> ..." and leave the left value as it was.
//
// All six comparisons rest on Value_Compare, which treats two numbers as equal
// when they differ by at most the runtime epsilon.
//
// Errors go through Error_ReportRuntime. When it raises a script exception the
// operation does not complete; a new-value form then releases its result.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Builtin.h"

struct RValue;
struct ArrayData;

// The tolerance of every value comparison; 0.00001 at start.
extern double g_RuntimeEpsilon;
// The rule of math_set_epsilon: a value outside [0, 1) is ignored, and 0
// becomes 0.00000000001 (equality must keep some tolerance).
void Value_SetRuntimeEpsilon(double epsilon);

// ---- compound assignment: left changes in place, right is only read ----
void Value_AddAssign(RValue* left, const RValue* right);  // +=
void Value_SubAssign(RValue* left, const RValue* right);  // -=
void Value_MulAssign(RValue* left, const RValue* right);  // *=
void Value_DivAssign(RValue* left, const RValue* right);  // /=
void Value_ModAssign(RValue* left, const RValue* right);  // %=
void Value_AddAssignInt(RValue* left, int32_t right);     // += literal
void Value_AddAssignReal(RValue* left, double right);     // += literal
void Value_Increment(RValue* v);                          // ++
void Value_Decrement(RValue* v);                          // --

// ---- operators making a new value: result is uninitialised on entry ----
void Value_Add(RValue* result, const RValue* left, const RValue* right);
void Value_Sub(RValue* result, const RValue* left, const RValue* right);
void Value_Mul(RValue* result, const RValue* left, const RValue* right);
void Value_Div(RValue* result, const RValue* left, const RValue* right);
// value op literal: an int literal is an int32, so value + 1 keeps an int32.
void Value_AddInt(RValue* result, const RValue* left, int32_t right);
void Value_SubInt(RValue* result, const RValue* left, int32_t right);
void Value_MulInt(RValue* result, const RValue* left, int32_t right);
void Value_AddReal(RValue* result, const RValue* left, double right);
void Value_SubReal(RValue* result, const RValue* left, double right);
void Value_MulReal(RValue* result, const RValue* left, double right);
// 0 - value: unary minus; the literal is a real, so the result is a real
// for every number kind (a literal on the left of any other operator is a
// real value, and goes through the value forms above).
void Value_IntSub(RValue* result, int32_t left, const RValue* right);

// ---- comparison ----

// Results of Value_Compare.
enum CompareResult : int32_t {
    COMPARE_BEFORE = -1,
    COMPARE_EQUAL = 0,
    COMPARE_AFTER = 1,  // also "not equal" for pairs without an order
    COMPARE_UNORDERED = -2,
};
// ordering: on for <, <=, >, >= (some failures are then reported), off for ==, !=.
int32_t Value_Compare(const RValue* a, const RValue* b, double epsilon, bool ordering);

bool Value_Equal(const RValue* a, const RValue* b);
bool Value_NotEqual(const RValue* a, const RValue* b);
bool Value_Less(const RValue* a, const RValue* b);
bool Value_LessEqual(const RValue* a, const RValue* b);
bool Value_Greater(const RValue* a, const RValue* b);
bool Value_GreaterEqual(const RValue* a, const RValue* b);
// 0 when the arrays hold equal elements, nested arrays compared the same way
// (array_equals). A record that is null equals only another null record.
int32_t Value_ArraysEqualDeep(const ArrayData* a, const ArrayData* b);

// Reports "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)".
void Value_ReportOperatorTypeError(const char* op, const RValue* left, const RValue* right);

// ---- median's comparator ----

// Sort comparator over doubles (median): sign of a - b, 1 for a NaN difference.
int Value_CompareReals(const void* a, const void* b);
