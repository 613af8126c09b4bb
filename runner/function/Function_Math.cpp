// Math built-ins. Every routine sets the result to a number unless its comment
// says otherwise; degree conversions multiply first and divide second.
#include "runner/function/Function_Math.h"

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_Method.h"
#include "runner/function/Function_Random.h"
#include "runner/function/Function_String.h"
#include "runner/function/Function_Type.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kPiF = 3.1415927f;
// lengthdir snaps a result whose fraction is below this to its integer part.
constexpr float kLengthDirSnap = 9.9999997e-05f;

void SetReal(RValue* result, double d) {
    Value_Free(result);
    Value_InitReal(result, d);
    result->flags = 0;
}

#define ROUTINE(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

// One-argument double routines.
#define UNARY(name, expression)                 \
    ROUTINE(name) {                             \
        double x = Arg_GetReal(args, 0);        \
        SetReal(result, (expression));          \
    }

UNARY(F_MathAbs, Math_Abs(x))
UNARY(F_MathFloor, floor(x))
UNARY(F_MathCeil, ceil(x))
UNARY(F_MathSign, Math_Sign(x))
UNARY(F_MathSqr, x * x)
UNARY(F_MathExp, exp(x))
UNARY(F_MathLn, log(x))
UNARY(F_MathLog2, log(x) / log(2.0))
UNARY(F_MathLog10, log10(x))
UNARY(F_MathSin, sin(x))
UNARY(F_MathCos, cos(x))
UNARY(F_MathTan, tan(x))
UNARY(F_MathArcTan, atan(x))
UNARY(F_MathDSin, sin(x * kPi / 180.0))
UNARY(F_MathDCos, cos(x * kPi / 180.0))
UNARY(F_MathDTan, tan(x * kPi / 180.0))
UNARY(F_MathDArcTan, atan(x) * 180.0 / kPi)
UNARY(F_MathDegToRad, x * kPi / 180.0)
UNARY(F_MathRadToDeg, x * 180.0 / kPi)

ROUTINE(F_MathFrac) {
    double whole;
    SetReal(result, modf(Arg_GetReal(args, 0), &whole));
}

// Round to nearest, ties to even, through a 64-bit integer. Values too large
// for it are already whole and are returned as they are.
ROUTINE(F_MathRound) {
    double x = Arg_GetReal(args, 0);
    if (isinf(x) || isnan(x) || fabs(x) >= 9223372036854775808.0) {
        SetReal(result, x);
        return;
    }
    SetReal(result, static_cast<double>(static_cast<int64_t>(nearbyint(x))));
}

ROUTINE(F_MathSqrt) {
    double x = Arg_GetReal(args, 0);
    if (isnan(x)) {
        Error_ReportRuntime("Cannot apply sqrt to NaN");
        return;
    }
    if (x < -g_RuntimeEpsilon) {
        Error_ReportRuntime("Cannot apply sqrt to negative number.");
        return;
    }
    SetReal(result, sqrt(x > 0.0 ? x : 0.0));
}

// The inverse-sine and -cosine range rule: up to the epsilon outside [-1, 1]
// is clamped into it; further out (or NaN) is an error.
bool InRange(double* x) {
    double e = g_RuntimeEpsilon;
    if (isnan(*x) || *x < -1.0 - e || *x > 1.0 + e) return false;
    if (*x < -1.0) *x = -1.0;
    if (*x > 1.0) *x = 1.0;
    return true;
}

ROUTINE(F_MathArcSin) {
    double x = static_cast<double>(Arg_GetFloat(args, 0));
    if (!InRange(&x)) {
        Error_ReportRuntime("Error in function arcsin().");
        return;
    }
    SetReal(result, asin(x));
}

ROUTINE(F_MathArcCos) {
    double x = Arg_GetReal(args, 0);
    SetReal(result, 0.0);
    if (!InRange(&x)) {
        Error_ReportRuntime("Error in function arccos().");
        return;
    }
    result->real = acos(x);
}

ROUTINE(F_MathDArcSin) {
    double x = Arg_GetReal(args, 0);
    if (!InRange(&x)) {
        Error_ReportRuntime("Error in function arcsin().");
        return;
    }
    SetReal(result, asin(x) * 180.0 / kPi);
}

ROUTINE(F_MathDArcCos) {
    double x = Arg_GetReal(args, 0);
    SetReal(result, 0.0);
    if (!InRange(&x)) {
        Error_ReportRuntime("Error in function arccos().");
        return;
    }
    result->real = acos(x) * 180.0 / kPi;
}

ROUTINE(F_MathArcTan2) {
    double y = Arg_GetReal(args, 0);
    double x = Arg_GetReal(args, 1);
    SetReal(result, atan2(y, x));
}

ROUTINE(F_MathDArcTan2) {
    double y = Arg_GetReal(args, 0);
    double x = Arg_GetReal(args, 1);
    SetReal(result, atan2(y, x) * 180.0 / kPi);
}

ROUTINE(F_MathPower) {
    double x = Arg_GetReal(args, 0);
    double y = Arg_GetReal(args, 1);
    SetReal(result, pow(x, y));
}

ROUTINE(F_MathLogN) {
    double n = Arg_GetReal(args, 0);
    double x = Arg_GetReal(args, 1);
    SetReal(result, log(x) / log(n));
}

// min and max over count values: value(i) gives argument i, number(i) its
// number. The winner is copied (shared by reference); ties keep the earlier
// argument, and a NaN never wins against or over a number.
template <bool kMax, typename ValueAt, typename NumberAt>
void Extreme(RValue* result, int count, ValueAt value, NumberAt number) {
    if (count <= 0) {
        SetReal(result, 0.0);
        return;
    }
    int best = 0;
    double c = number(0);
    for (int i = 1; i < count; ++i) {
        double d = number(i);
        if (kMax ? c < d : c > d) {
            best = i;
            c = d;
        }
    }
    Value_Free(result);
    Value_Copy(result, value(best));
}

ROUTINE(F_MathMin) {
    Extreme<false>(result, argc, [&](int i) { return &args[i]; }, [&](int i) { return Arg_GetReal(args, i); });
}

ROUTINE(F_MathMax) {
    Extreme<true>(result, argc, [&](int i) { return &args[i]; }, [&](int i) { return Arg_GetReal(args, i); });
}

ROUTINE(F_MathMean) {
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += Arg_GetReal(args, i);
    SetReal(result, argc > 0 ? sum / argc : 0.0);
}

ROUTINE(F_MathMedian) {
    if (argc <= 0) {
        SetReal(result, 0.0);
        return;
    }
    std::vector<double> values(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) values[i] = Arg_GetReal(args, i);
    qsort(values.data(), values.size(), sizeof(double), Value_CompareReals);
    SetReal(result, values[static_cast<size_t>(argc / 2)]);
}

ROUTINE(F_MathClamp) {
    double value = Arg_GetReal(args, 0);
    double lo = Arg_GetReal(args, 1);
    double hi = Arg_GetReal(args, 2);
    SetReal(result, Math_Clamp(value, lo, hi));
}

ROUTINE(F_MathLerp) {
    double a = Arg_GetReal(args, 0);
    double b = Arg_GetReal(args, 1);
    double t = Arg_GetReal(args, 2);
    SetReal(result, t * (b - a) + a);
}

ROUTINE(F_MathPointDistance) {
    float x1 = Arg_GetFloat(args, 0);
    float y1 = Arg_GetFloat(args, 1);
    float x2 = Arg_GetFloat(args, 2);
    float y2 = Arg_GetFloat(args, 3);
    float dx = x2 - x1;
    float dy = y2 - y1;
    SetReal(result, static_cast<double>(sqrtf(dx * dx + dy * dy)));
}

ROUTINE(F_MathPointDistance3D) {
    float x1 = Arg_GetFloat(args, 0);
    float y1 = Arg_GetFloat(args, 1);
    float z1 = Arg_GetFloat(args, 2);
    float x2 = Arg_GetFloat(args, 3);
    float y2 = Arg_GetFloat(args, 4);
    float z2 = Arg_GetFloat(args, 5);
    float dx = x2 - x1;
    float dy = y2 - y1;
    float dz = z2 - z1;
    SetReal(result, static_cast<double>(sqrtf(dx * dx + dy * dy + dz * dz)));
}

ROUTINE(F_MathPointDirection) {
    float y2 = Arg_GetFloat(args, 3);
    float x2 = Arg_GetFloat(args, 2);
    float y1 = Arg_GetFloat(args, 1);
    float x1 = Arg_GetFloat(args, 0);
    SetReal(result, static_cast<double>(Math_PointDirection(x1, y1, x2, y2)));
}

ROUTINE(F_MathLengthDirX) {
    float length = Arg_GetFloat(args, 0);
    float direction = Arg_GetFloat(args, 1);
    SetReal(result, static_cast<double>(Math_LengthDirX(length, direction)));
}

ROUTINE(F_MathLengthDirY) {
    float length = Arg_GetFloat(args, 0);
    float direction = Arg_GetFloat(args, 1);
    SetReal(result, static_cast<double>(Math_LengthDirY(length, direction)));
}

ROUTINE(F_MathDotProduct) {
    double x1 = Arg_GetReal(args, 0);
    double y1 = Arg_GetReal(args, 1);
    double x2 = Arg_GetReal(args, 2);
    double y2 = Arg_GetReal(args, 3);
    SetReal(result, x1 * x2 + y1 * y2);
}

ROUTINE(F_MathDotProduct3D) {
    double x1 = Arg_GetReal(args, 0);
    double y1 = Arg_GetReal(args, 1);
    double z1 = Arg_GetReal(args, 2);
    double x2 = Arg_GetReal(args, 3);
    double y2 = Arg_GetReal(args, 4);
    double z2 = Arg_GetReal(args, 5);
    SetReal(result, x1 * x2 + y1 * y2 + z1 * z2);
}

ROUTINE(F_MathDotProductNormalised) {
    float x1 = Arg_GetFloat(args, 0);
    float y1 = Arg_GetFloat(args, 1);
    float x2 = Arg_GetFloat(args, 2);
    float y2 = Arg_GetFloat(args, 3);
    float dot = x1 * x2 + y1 * y2;
    SetReal(result, static_cast<double>(dot / (sqrtf(x2 * x2 + y2 * y2) * sqrtf(x1 * x1 + y1 * y1))));
}

ROUTINE(F_MathDotProduct3DNormalised) {
    float x1 = Arg_GetFloat(args, 0);
    float y1 = Arg_GetFloat(args, 1);
    float z1 = Arg_GetFloat(args, 2);
    float x2 = Arg_GetFloat(args, 3);
    float y2 = Arg_GetFloat(args, 4);
    float z2 = Arg_GetFloat(args, 5);
    float dot = x1 * x2 + y1 * y2 + z1 * z2;
    float lengths = sqrtf(x2 * x2 + y2 * y2 + z2 * z2) * sqrtf(x1 * x1 + y1 * y1 + z1 * z1);
    SetReal(result, static_cast<double>(dot / lengths));
}

ROUTINE(F_MathAngleDifference) {
    float a = Arg_GetFloat(args, 0);
    float b = Arg_GetFloat(args, 1);
    float t = fmodf(a - b, 360.0f);
    float u = fmodf(t + 540.0f, 360.0f);
    SetReal(result, static_cast<double>(u - 180.0f));
}

ROUTINE(F_MathSetEpsilon) { Value_SetRuntimeEpsilon(Arg_GetReal(args, 0)); }

ROUTINE(F_MathGetEpsilon) { SetReal(result, g_RuntimeEpsilon); }

#undef UNARY
#undef ROUTINE

// Splits v into whole and fraction; a fraction too small to matter snaps the
// result to the whole part.
float SnapLengthDir(float v) {
    float whole;
    float fraction = modff(v, &whole);
    return fabsf(fraction) < kLengthDirSnap ? whole : v;
}

}  // namespace

// ---- direct-call forms ----

double Math_Abs(double x) { return fabs(x); }

double Math_Sign(double x) {
    if (x > 0.0) return 1.0;
    if (x == 0.0) return 0.0;
    return -1.0;  // negative, or NaN
}

double Math_Clamp(double value, double lo, double hi) {
    double m = lo > value ? lo : value;
    return hi < m ? hi : m;
}

RValue* Math_Max(RValue* result, int count, RValue** args) {
    Extreme<true>(result, count, [&](int i) { return args[i]; }, [&](int i) { return Value_ToReal(args[i]); });
    return result;
}

RValue* Math_Min(RValue* result, int count, RValue** args) {
    Extreme<false>(result, count, [&](int i) { return args[i]; }, [&](int i) { return Value_ToReal(args[i]); });
    return result;
}

float Math_PointDirection(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    float a = atan2f(dy, dx) * 180.0f / kPiF;
    return a <= 0.0f ? -a : 360.0f - a;
}

float Math_LengthDirX(float length, float direction) {
    float r = direction * kPiF / 180.0f;
    return SnapLengthDir(length * cosf(r));
}

float Math_LengthDirY(float length, float direction) {
    float r = direction * kPiF / 180.0f;
    return SnapLengthDir(-(length * sinf(r)));
}

double Math_IRandom(int64_t n) { return static_cast<double>(Random_IRandomInclusive(n)); }

double Math_IRandomRange(int64_t a, int64_t b) { return static_cast<double>(Random_IRandomRangeInclusive(a, b)); }

// ---- registration ----

// The math, type, method, random, array and string rows, in the order that
// fixes their registry indices relative to each other.
void Math_RegisterBuiltins() {
    Builtin_Register("is_bool", F_IsBool, 1);
    Builtin_Register("is_real", F_IsReal, 1);
    Builtin_Register("is_numeric", F_IsNumeric, 1);
    Builtin_Register("is_string", F_IsString, 1);
    Builtin_Register("is_array", F_IsArray, 1);
    Builtin_Register("is_undefined", F_IsUndefined, 1);
    Builtin_Register("is_int32", F_IsInt32, 1);
    Builtin_Register("is_int64", F_IsInt64, 1);
    Builtin_Register("is_ptr", F_IsPtr, 1);
    Builtin_Register("is_struct", F_IsStruct, 1);
    Builtin_Register("is_callable", F_IsCallable, 1);
    Builtin_Register("is_handle", F_IsHandle, 1);
    Builtin_Register("method", F_Method, 2);
    Builtin_Register("method_get_index", F_MethodGetIndex, 1);
    Builtin_Register("method_get_self", F_MethodGetSelf, 1);
    Builtin_Register("method_call", F_MethodCall, -1);
    Builtin_Register("is_method", F_IsMethod, 1);
    Builtin_Register("is_nan", F_IsNan, 1);
    Builtin_Register("is_infinity", F_IsInfinity, 1);
    Builtin_Register("typeof", F_TypeOf, 1);
    Builtin_Register("instanceof", F_InstanceOf, 1);
    Builtin_Register("is_instanceof", F_IsInstanceOf, 2);
    Builtin_Register("array_length", F_ArrayLength, 1);
    Builtin_Register("array_length_1d", F_ArrayLength, 1);
    Builtin_Register("array_length_2d", F_ArrayLength2D, 2);
    Builtin_Register("array_height_2d", F_ArrayHeight2D, 1);
    Builtin_Register("array_get", F_ArrayGet, 2);
    Builtin_Register("array_set", F_ArraySet, 3);
    Builtin_Register("array_set_pre", F_ArraySetPre, 3);
    Builtin_Register("array_set_post", F_ArraySetPost, 3);
    Builtin_Register("array_get_2D", F_ArrayGet2D, 2);
    Builtin_Register("array_set_2D", F_ArraySet2D, 3);
    Builtin_Register("array_set_2D_pre", F_ArraySet2DPre, 3);
    Builtin_Register("array_set_2D_post", F_ArraySet2DPost, 3);
    Builtin_Register("array_equals", F_ArrayEquals, 2);
    Builtin_Register("array_create", F_ArrayCreate, -1);
    Builtin_Register("array_copy", F_ArrayCopy, 5);
    Builtin_Register("array_resize", F_ArrayResize, 2);
    Builtin_Register("array_push", F_ArrayPush, -1);
    Builtin_Register("array_pop", F_ArrayPop, 1);
    Builtin_Register("array_shift", F_ArrayShift, 1);
    Builtin_Register("array_insert", F_ArrayInsert, -1);
    Builtin_Register("array_delete", F_ArrayDelete, 3);
    Builtin_Register("array_sort", F_ArraySort, 2);
    Builtin_Register("array_shuffle", F_ArrayShuffle, -1);
    Builtin_Register("array_shuffle_ext", F_ArrayShuffleExt, -1);
    Builtin_Register("array_first", F_ArrayFirst, 1);
    Builtin_Register("array_last", F_ArrayLast, 1);
    Builtin_Register("array_create_ext", F_ArrayCreateExt, 2);
    Builtin_Register("array_find_index", F_ArrayFindIndex, -1);
    Builtin_Register("array_get_index", F_ArrayGetIndex, -1);
    Builtin_Register("array_contains", F_ArrayContains, -1);
    Builtin_Register("array_contains_ext", F_ArrayContainsExt, -1);
    Builtin_Register("array_any", F_ArrayAny, -1);
    Builtin_Register("array_all", F_ArrayAll, -1);
    Builtin_Register("array_foreach", F_ArrayForeach, -1);
    Builtin_Register("array_reduce", F_ArrayReduce, -1);
    Builtin_Register("array_filter", F_ArrayFilter, -1);
    Builtin_Register("array_filter_ext", F_ArrayFilterExt, -1);
    Builtin_Register("array_map", F_ArrayMap, -1);
    Builtin_Register("array_map_ext", F_ArrayMapExt, -1);
    Builtin_Register("array_copy_while", F_ArrayCopyWhile, -1);
    Builtin_Register("array_unique", F_ArrayUnique, -1);
    Builtin_Register("array_unique_ext", F_ArrayUniqueExt, -1);
    Builtin_Register("array_reverse", F_ArrayReverse, -1);
    Builtin_Register("array_reverse_ext", F_ArrayReverseExt, -1);
    Builtin_Register("array_concat", F_ArrayConcat, -1);
    Builtin_Register("array_union", F_ArrayUnion, -1);
    Builtin_Register("array_intersection", F_ArrayIntersection, -1);
    Builtin_Register("@@array_set_owner@@", F_ArraySetOwner, 1);
    Builtin_Register("random", F_Random, 1);
    Builtin_Register("random_range", F_RandomRange, 2);
    Builtin_Register("irandom", F_IRandom, 1);
    Builtin_Register("irandom_range", F_IRandomRange, 2);
    Builtin_Register("random_set_seed", F_RandomSetSeed, 1);
    Builtin_Register("random_get_seed", F_RandomGetSeed, 0);
    Builtin_Register("randomize", F_Randomize, 0);
    Builtin_Register("randomise", F_Randomize, 0);
    Builtin_Register("abs", F_MathAbs, 1);
    Builtin_Register("round", F_MathRound, 1);
    Builtin_Register("floor", F_MathFloor, 1);
    Builtin_Register("ceil", F_MathCeil, 1);
    Builtin_Register("sign", F_MathSign, 1);
    Builtin_Register("frac", F_MathFrac, 1);
    Builtin_Register("sqrt", F_MathSqrt, 1);
    Builtin_Register("sqr", F_MathSqr, 1);
    Builtin_Register("exp", F_MathExp, 1);
    Builtin_Register("ln", F_MathLn, 1);
    Builtin_Register("log2", F_MathLog2, 1);
    Builtin_Register("log10", F_MathLog10, 1);
    Builtin_Register("sin", F_MathSin, 1);
    Builtin_Register("cos", F_MathCos, 1);
    Builtin_Register("tan", F_MathTan, 1);
    Builtin_Register("arcsin", F_MathArcSin, 1);
    Builtin_Register("arccos", F_MathArcCos, 1);
    Builtin_Register("arctan", F_MathArcTan, 1);
    Builtin_Register("arctan2", F_MathArcTan2, 2);
    Builtin_Register("dsin", F_MathDSin, 1);
    Builtin_Register("dcos", F_MathDCos, 1);
    Builtin_Register("dtan", F_MathDTan, 1);
    Builtin_Register("darcsin", F_MathDArcSin, 1);
    Builtin_Register("darccos", F_MathDArcCos, 1);
    Builtin_Register("darctan", F_MathDArcTan, 1);
    Builtin_Register("darctan2", F_MathDArcTan2, 2);
    Builtin_Register("degtorad", F_MathDegToRad, 1);
    Builtin_Register("radtodeg", F_MathRadToDeg, 1);
    Builtin_Register("power", F_MathPower, 2);
    Builtin_Register("logn", F_MathLogN, 2);
    Builtin_Register("min", F_MathMin, -1);
    Builtin_Register("max", F_MathMax, -1);
    Builtin_Register("mean", F_MathMean, -1);
    Builtin_Register("median", F_MathMedian, -1);
    Builtin_Register("choose", F_Choose, -1);
    Builtin_Register("clamp", F_MathClamp, 3);
    Builtin_Register("lerp", F_MathLerp, 3);
    Builtin_Register("real", F_Real, 1);
    Builtin_Register("bool", F_Bool, 1);
    Builtin_Register("string", F_String, -1);
    Builtin_Register("int64", F_Int64, 1);
    Builtin_Register("ptr", F_Ptr, 1);
    Builtin_Register("handle_parse", F_HandleParse, 1);
    Builtin_Register("string_format", F_StringFormat, 3);
    Builtin_Register("chr", F_Chr, 1);
    Builtin_Register("ansi_char", F_AnsiChar, 1);
    Builtin_Register("ord", F_Ord, 1);
    Builtin_Register("string_length", F_StringLength, 1);
    Builtin_Register("string_pos", F_StringPos, 2);
    Builtin_Register("string_pos_ext", F_StringPosExt, 3);
    Builtin_Register("string_last_pos", F_StringLastPos, 2);
    Builtin_Register("string_last_pos_ext", F_StringLastPosExt, 3);
    Builtin_Register("string_copy", F_StringCopy, 3);
    Builtin_Register("string_char_at", F_StringCharAt, 2);
    Builtin_Register("string_ord_at", F_StringOrdAt, 2);
    Builtin_Register("string_byte_length", F_StringByteLength, 1);
    Builtin_Register("string_byte_at", F_StringByteAt, 2);
    Builtin_Register("string_set_byte_at", F_StringSetByteAt, 3);
    Builtin_Register("string_delete", F_StringDelete, 3);
    Builtin_Register("string_insert", F_StringInsert, 3);
    Builtin_Register("string_lower", F_StringLower, 1);
    Builtin_Register("string_upper", F_StringUpper, 1);
    Builtin_Register("string_repeat", F_StringRepeat, 2);
    Builtin_Register("string_letters", F_StringLetters, 1);
    Builtin_Register("string_digits", F_StringDigits, 1);
    Builtin_Register("string_lettersdigits", F_StringLettersDigits, 1);
    Builtin_Register("string_replace", F_StringReplace, 3);
    Builtin_Register("string_replace_all", F_StringReplaceAll, 3);
    Builtin_Register("string_count", F_StringCount, 2);
    Builtin_Register("string_hash_to_newline", F_StringHashToNewline, 1);
    Builtin_Register("string_ext", F_StringExt, 2);
    Builtin_Register("string_trim_start", F_StringTrimStart, 1);
    Builtin_Register("string_trim_end", F_StringTrimEnd, 1);
    Builtin_Register("string_trim", F_StringTrim, 1);
    Builtin_Register("string_starts_with", F_StringStartsWith, 2);
    Builtin_Register("string_ends_with", F_StringEndsWith, 2);
    Builtin_Register("string_split", F_StringSplit, -1);
    Builtin_Register("string_split_ext", F_StringSplitExt, -1);
    Builtin_Register("string_join", F_StringJoin, -1);
    Builtin_Register("string_join_ext", F_StringJoinExt, -1);
    Builtin_Register("string_concat", F_StringConcat, -1);
    Builtin_Register("string_concat_ext", F_StringConcatExt, -1);
    Builtin_Register("string_foreach", F_StringForeach, -1);
    Builtin_Register("point_distance", F_MathPointDistance, 4);
    Builtin_Register("point_direction", F_MathPointDirection, 4);
    Builtin_Register("lengthdir_x", F_MathLengthDirX, 2);
    Builtin_Register("lengthdir_y", F_MathLengthDirY, 2);
    Builtin_Register("point_distance_3d", F_MathPointDistance3D, 6);
    Builtin_Register("dot_product", F_MathDotProduct, 4);
    Builtin_Register("dot_product_normalised", F_MathDotProductNormalised, 4);
    Builtin_Register("dot_product_normalized", F_MathDotProductNormalised, 4);
    Builtin_Register("dot_product_3d", F_MathDotProduct3D, 6);
    Builtin_Register("dot_product_3d_normalised", F_MathDotProduct3DNormalised, 6);
    Builtin_Register("dot_product_3d_normalized", F_MathDotProduct3DNormalised, 6);
    Builtin_Register("math_set_epsilon", F_MathSetEpsilon, 1);
    Builtin_Register("math_get_epsilon", F_MathGetEpsilon, 0);
    Builtin_Register("angle_difference", F_MathAngleDifference, 2);
    Builtin_Register("weak_ref_create", F_WeakRefCreate, 1);
    Builtin_Register("weak_ref_alive", F_WeakRefAlive, 1);
    Builtin_Register("weak_ref_any_alive", F_WeakRefAnyAlive, -1);
}
