/*
 * Carries out the script operators on RValue operands: arithmetic, stepping and comparison. The
 * compound forms hold the arithmetic rules, chosen by the kind of the left operand, and change
 * that operand in place; the forms that give a new value copy left into result and run a compound
 * form on the copy through IntoNew, except that + and - settle two reals directly. The relational
 * functions all ask Value_Compare for a result code and differ only in the codes they accept.
 * Value_Compare handles two reals itself and sends other pairs to CompareMixed, where the order of
 * the tests is part of the rules. The shared state is the tolerance g_RuntimeEpsilon, read by the
 * relational functions and the deep array comparison.
 */
#include "runner/code/Code_Operators.h"

#include <math.h>
#include <string.h>

#include <unordered_set>
#include <utility>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"

namespace {

// The tolerance at start: numbers closer than this compare equal.
constexpr double kDefaultEpsilon = 0.00001;
// What math_set_epsilon(0) sets: equality keeps a tolerance for rounding.
constexpr double kZeroEpsilonReplacement = 0.00000000001;

// ---- results written over a number (nothing to release) ----

inline void SetReal(RValue* v, double d) {
    // Only payload and kind change; flags stay as they were. A string must not come through here,
    // since its record would be lost without a release: the string rows use Value_SetReal.
    v->real = d;
    v->kind = VALUE_REAL;
}
inline void SetInt32(RValue* v, int32_t i) {
    // The whole 64-bit payload is written, sign-extended, so nothing of an earlier double or int64
    // stays in the upper half: -1 sets all 64 bits.
    v->i64 = i;
    v->kind = VALUE_INT32;
}
inline void SetInt64(RValue* v, int64_t i) {
    v->i64 = i;
    v->kind = VALUE_INT64;
}
inline RValue RealValue(double d) {
    RValue v;
    v.real = d;
    v.flags = 0;
    v.kind = VALUE_REAL;
    return v;
}

// ---- wrapping integer arithmetic ----

inline int32_t Add32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
// Signed overflow is undefined in C++, so these helpers compute in unsigned and cast back. The
// lowest int32 minus 1 gives 2147483647.
inline int32_t Sub32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// Keeps the low 32 bits of the product: 65536 * 65536 gives 0.
inline int32_t Mul32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int64_t Add64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
inline int64_t Sub64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
inline int64_t Mul64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
// Quotients and remainders truncate toward zero (b is not 0). The one pair that
// overflows, the lowest integer by -1, wraps instead of trapping.
inline int32_t Div32(int32_t a, int32_t b) { return b == -1 ? Sub32(0, a) : a / b; }
// The remainder by -1 is 0 for every a, so answering it directly loses nothing and avoids the
// overflowing division. Otherwise the sign follows a: -7 by 3 gives -1.
inline int32_t Rem32(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
inline int64_t Div64(int64_t a, int64_t b) { return b == -1 ? Sub64(0, a) : a / b; }
inline int64_t Rem64(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

// ---- operands ----

// The right operand as a real: its payload when it is one, else converted.
inline double RealOf(const RValue* r) { return Value_Kind(r) == VALUE_REAL ? r->real : Value_ToReal(r); }
// An int32 or int64 operand as 64 bits (the int32 sign-extended).
inline int64_t WideOf(const RValue* r) { return Value_Kind(r) == VALUE_INT32 ? static_cast<int64_t>(r->i32) : r->i64; }
// Serves int32 and references alike: for a reference the low half is the index, and the type code
// in the upper half is dropped.
inline int32_t Low32(const RValue* v) { return static_cast<int32_t>(v->bits & 0xFFFFFFFFu); }
// Bools and references do not count as integers here, so in *=, /= and %= they take the real path
// through RealOf.
inline bool IsInteger(uint32_t kind) { return kind == VALUE_INT32 || kind == VALUE_INT64; }

// The string rule of -=, /= and ++/--: the text becomes the number it reads as.
void TextToReal(RValue* v) {
    // The text is read before v is overwritten, because it is the source of the number.
    double d = Value_ToReal(v);
    Value_SetReal(v, d);
}

// ---- errors ----

void ReportAddToString() { Error_ReportRuntime("unable to add a number to string"); }
void ReportDivideByZero() { Error_ReportRuntime("divide by zero"); }
void ReportModByZero() { Error_ReportRuntime("unable to mod by 0"); }

// fmod with the check of %=: a real divisor of 0 or NaN is reported, and the
// result is then NaN.
double ModReal(double a, double b) {
    // b != b holds only for NaN. When the report returns, fmod still runs; its result takes the
    // sign of a, so -7 by 3 gives -1.
    if (b == 0.0 || b != b) ReportModByZero();
    return fmod(a, b);
}

// ---- strings ----

uint32_t TextLength(const RefString* record) {
    // The static mark shares the length word, so it is masked off before the length is used. A
    // missing record or text counts as empty.
    return record != nullptr && record->text != nullptr ? record->length & ~kRefStringStatic : 0;
}

// left (a string) becomes a new string: its text followed by right's.
void Concatenate(RValue* left, const RValue* right) {
    const RefString* a = left->str;
    const RefString* b = right->str;
    uint32_t la = TextLength(a);
    uint32_t lb = TextLength(b);
    // Added in 64 bits, since two 32-bit lengths could wrap and slip under the limit. A sum that
    // is too long is reported and left keeps its old text.
    uint64_t total = static_cast<uint64_t>(la) + lb;
    if (total > kStringMaxLength) {
        Error_ReportRuntime("unable to add strings: %llu bytes is too long", static_cast<unsigned long long>(total));
        return;
    }
    // A fresh buffer and record are built instead of growing left's text, so other holders of the
    // old record don't see the change. The extra byte is for the terminating zero.
    char* text = static_cast<char*>(Memory_Alloc(static_cast<size_t>(total) + 1, __FILE__, __LINE__, false));
    if (la != 0) memcpy(text, a->text, la);
    if (lb != 0) memcpy(text + la, b->text, lb);
    text[total] = '\0';
    auto* record = static_cast<RefString*>(Memory_Alloc(sizeof(RefString), __FILE__, __LINE__, false));
    record->text = text;
    // The single reference belongs to left, which takes the record below.
    record->refCount = 1;
    record->length = static_cast<uint32_t>(total);
    // Released only after both texts are copied: in s += s, right shares left's record, and an
    // earlier release could destroy the text still to be read.
    Value_Free(left);
    left->str = record;
}

// ---- the real rows, shared by reals, bools turned real and texts turned real ----

inline void RealDivide(RValue* left, const RValue* right) { left->real /= RealOf(right); }
// Reports a divisor of 0 or NaN through ModReal, while RealDivide reports nothing and lets
// floating-point division give an infinity or NaN.
inline void RealModulo(RValue* left, const RValue* right) { left->real = ModReal(left->real, RealOf(right)); }

// Shared by ++ and --, with delta 1 or -1 and op used only in the error message. Integers keep
// their kind and wrap, so 2147483647 stepped up as int32 becomes -2147483648. Bools and strings
// turn into reals; for kinds without a row, v is reported as both operands.
void Step(RValue* v, int32_t delta, const char* op) {
    switch (Value_Kind(v)) {
    case VALUE_REAL: v->real += delta; return;
    case VALUE_BOOL: SetReal(v, v->real + delta); return;
    case VALUE_INT32: SetInt32(v, Add32(v->i32, delta)); return;
    case VALUE_INT64: SetInt64(v, Add64(v->i64, delta)); return;
    case VALUE_STRING: {
        double d = Value_ToReal(v);
        Value_SetReal(v, d + delta);
        return;
    }
    default: Value_ReportOperatorTypeError(op, v, v); return;
    }
}

// result := left, then op on it; when op raises a script exception, result is
// released before the exception goes on.
template <typename Op>
inline void IntoNew(RValue* result, const RValue* left, Op op) {
    // Since op works on the copy, left keeps its value. An op that reports and returns without
    // changing its operand leaves result equal to left: if the report returns, int32 7 / int32 0
    // gives 7.
    Value_CopyInto(result, left);
    try {
        op(result);
    } catch (...) {
        Value_Free(result);
        throw;
    }
}

// ---- comparison ----

// Kind classes as bit sets: bit n for kind n, bit 16 for the unset kind.
constexpr uint32_t Bit(uint32_t kind) { return 1u << kind; }
constexpr uint32_t kUnsetBit = 1u << 16;
// Kinds from 16 up, other than unset, give 0 and so belong to no class; such operands fail every
// bit test in CompareMixed.
inline uint32_t KindBit(uint32_t kind) { return kind < 16 ? Bit(kind) : (kind == VALUE_UNSET ? kUnsetBit : 0); }
constexpr uint32_t kNumbers = Bit(VALUE_REAL) | Bit(VALUE_BOOL);  // a double payload
constexpr uint32_t kInt32Like = Bit(VALUE_INT32) | Bit(VALUE_REF);  // a 32-bit integer payload
// The kinds that meet an array or undefined with a fixed answer.
constexpr uint32_t kScalarsAndObjects = Bit(VALUE_REAL) | Bit(VALUE_OBJECT) | Bit(VALUE_INT32) | Bit(VALUE_INT64) |
                                        Bit(VALUE_BOOL) | Bit(VALUE_REF);
// The kinds whose comparison with an unset value is reported.
constexpr uint32_t kComparedWithUnset = kScalarsAndObjects | Bit(VALUE_ARRAY);

// The order of two integers. (The order itself, not the sign of a wrapped
// difference: lowest - 1 must not come out above.)
template <typename T>
inline int32_t OrderOf(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Gives how x stands to y, with a difference of exactly e still equal. At the starting tolerance 1
// and 1.000001 are equal, because 0.000001 is below 0.00001.
int32_t CompareNumbers(double x, double y, double e) {
    double d = x - y;
    // Infinities of opposite sign give an infinite difference, so two infinities reach this test
    // only with the same sign. For a real NaN operand 2 * e lies above e as long as e is above 0,
    // which gives COMPARE_AFTER whichever side the NaN is on.
    if (d != d) d = isinf(x) && isinf(y) ? 0.0 : 2 * e;  // NaN: unequal unless both are infinities
    if (fabs(d) <= e) return COMPARE_EQUAL;
    return d < 0 ? COMPARE_BEFORE : COMPARE_AFTER;
}

// One operand comes from an int64 and is finite, so two infinities cannot meet and need no case. A
// NaN fails both tests below and ends as COMPARE_AFTER.
int32_t CompareRealWithInt64(double x, double y, double e) {
    double d = x - y;
    if (fabs(d) <= e) return COMPARE_EQUAL;
    return d < 0 ? COMPARE_BEFORE : COMPARE_AFTER;
}

// A real against an int32 or a reference index: both in single precision.
int32_t CompareSingle(float x, float y, double e) {
    // A float holds 24 significant bits, so large integers are rounded before they meet: int32
    // 16777217 becomes 16777216 and equals the real 16777216.
    float d = x - y;
    if (fabsf(d) <= e) return COMPARE_EQUAL;
    // A NaN difference fails d >= 0 and so gives COMPARE_BEFORE, the opposite of CompareNumbers.
    return d >= 0 ? COMPARE_AFTER : COMPARE_BEFORE;
}

// Null covers both a missing record and a record without text; callers must handle it before
// reading any characters.
const char* TextOrNull(const RValue* v) { return v->str != nullptr ? v->str->text : nullptr; }

// Two strings byte by byte; a missing text equals a missing or empty one and
// comes after any other, whichever side it is on.
int32_t CompareTexts(const RValue* a, const RValue* b) {
    const char* ta = TextOrNull(a);
    const char* tb = TextOrNull(b);
    if (ta == nullptr || tb == nullptr) {
        const char* other = ta != nullptr ? ta : tb;
        return other == nullptr || other[0] == '\0' ? COMPARE_EQUAL : COMPARE_AFTER;
    }
    int c = strcmp(ta, tb);  // compares as unsigned bytes
    return c < 0 ? COMPARE_BEFORE : (c > 0 ? COMPARE_AFTER : COMPARE_EQUAL);
}

// A string against another kind: the text is parsed as that kind's number.
// text is the string's text, other the other operand, textFirst its side.
int32_t CompareTextWith(const RValue* text, const RValue* other, bool textFirst, double e, bool ordering) {
    const char* t = TextOrNull(text);
    // Only for the messages, as printing a null pointer through %s is undefined. The parsers still
    // receive t itself.
    const char* shown = t != nullptr ? t : "";
    switch (Value_Kind(other)) {
    case VALUE_REAL: {
        double n;
        if (!String_ParseNumber(t, &n)) {
            // Equality tests pass ordering as false, so "abc" == 5 is quietly unequal while "abc"
            // < 5 is reported. Both give COMPARE_AFTER, whichever side the text is on.
            if (ordering) Error_ReportRuntime("unable to convert string \"%s\" to float", shown);
            return COMPARE_AFTER;
        }
        // Puts the operands back in their written order, so the result says how the left one
        // stands to the right one. For 5 < "7", a is 5 and b is 7, d is -2 and the result is
        // COMPARE_BEFORE.
        double a = textFirst ? n : other->real;
        double b = textFirst ? other->real : n;
        double d = a - b;
        if (d != d && isinf(a) && isinf(b)) d = 0.0;
        if (fabs(d) <= e) return COMPARE_EQUAL;
        // A NaN difference that is left over fails both tests and gives COMPARE_BEFORE.
        return d >= 0 ? COMPARE_AFTER : COMPARE_BEFORE;
    }
    case VALUE_INT32:
    case VALUE_REF:
    case VALUE_INT64: {
        int64_t n;
        if (!String_ParseInt64(t, &n)) {
            if (ordering) Error_ReportRuntime("unable to convert string \"%s\" to int64", shown);
            return COMPARE_AFTER;
        }
        // Integer comparisons are exact; the tolerance e plays no part in them.
        if (Value_Kind(other) == VALUE_INT64) return textFirst ? OrderOf(n, other->i64) : OrderOf(other->i64, n);
        // For int32 and references the parsed number is cut to its low 32 bits, the width of the
        // other operand.
        int32_t n32 = static_cast<int32_t>(static_cast<uint64_t>(n));
        return textFirst ? OrderOf(n32, Low32(other)) : OrderOf(Low32(other), n32);
    }
    case VALUE_BOOL: {
        bool parsed;
        if (!String_ParseBool(t, &parsed)) {
            if (ordering) Error_ReportRuntime("unable to convert string \"%s\" to bool", shown);
            return COMPARE_AFTER;
        }
        int32_t n = parsed ? 1 : 0;
        // A bool's payload is a double, truncated here so that both sides are compared as
        // integers.
        int32_t b = Real_TruncateInt32(other->real);
        return textFirst ? OrderOf(n, b) : OrderOf(b, n);
    }
    default: return textFirst ? COMPARE_AFTER : COMPARE_BEFORE;  // unreachable: callers pass these kinds only
    }
}

// Every pair but two reals, in the order of precedence of the rules; out of
// line so that Value_Compare's number path needs no stack frame.
__attribute__((noinline)) int32_t CompareMixed(const RValue* a, const RValue* b, uint32_t ka, uint32_t kb, double e, bool ordering) {
    uint32_t ba = KindBit(ka);
    uint32_t bb = KindBit(kb);
    // Tested before all other rules and reported even for equality tests. The second half leaves
    // out the unset bit because the first already covers two unset values. Unset against a string
    // or undefined is not reported and falls to the last line.
    if ((ba == kUnsetBit && (bb & (kComparedWithUnset | kUnsetBit)) != 0) ||
        (bb == kUnsetBit && (ba & kComparedWithUnset) != 0)) {
        Error_ReportRuntime("Cannot compare unset variables");
        return COMPARE_EQUAL;
    }
    // Value_Compare keeps two reals to itself, so a pair from there has at least one bool. The
    // bool's double payload is compared directly, with the tolerance.
    if ((ba & kNumbers) != 0 && (bb & kNumbers) != 0) return CompareNumbers(a->real, b->real, e);
    // The int64 is rounded to a double, which is exact only up to 2^53 in size: 9007199254740993
    // is compared as 9007199254740992.
    if (ka == VALUE_REAL && kb == VALUE_INT64) return CompareRealWithInt64(a->real, static_cast<double>(b->i64), e);
    if (ka == VALUE_INT64 && kb == VALUE_REAL) return CompareRealWithInt64(static_cast<double>(a->i64), b->real, e);
    if (ka == VALUE_REAL && (bb & kInt32Like) != 0) {
        // A reference takes part as its index alone: one with index 3 equals the real 3, whatever
        // its type code.
        return CompareSingle(static_cast<float>(a->real), static_cast<float>(Low32(b)), e);
    }
    if ((ba & kInt32Like) != 0 && kb == VALUE_REAL) {
        return CompareSingle(static_cast<float>(Low32(a)), static_cast<float>(b->real), e);
    }

    if (ka == VALUE_STRING && kb == VALUE_STRING) return CompareTexts(a, b);
    constexpr uint32_t kParsedAgainst = Bit(VALUE_REAL) | kInt32Like | Bit(VALUE_INT64) | Bit(VALUE_BOOL);
    if (ka == VALUE_STRING && (bb & kParsedAgainst) != 0) return CompareTextWith(a, b, true, e, ordering);
    // The string is the right operand here, so the arguments are swapped and textFirst is false to
    // keep the sense of the result.
    if (kb == VALUE_STRING && (ba & kParsedAgainst) != 0) return CompareTextWith(b, a, false, e, ordering);

    if (ka == VALUE_ARRAY && kb == VALUE_ARRAY) {
        // Arrays are equal only when both share the same, present ArrayData; contents are not
        // looked at, which is the task of Value_ArraysEqualDeep. Two different arrays give
        // COMPARE_AFTER in either order.
        return a->arr != nullptr && a->arr == b->arr ? COMPARE_EQUAL : COMPARE_AFTER;
    }
    if (ka == VALUE_ARRAY || kb == VALUE_ARRAY) {
        const RValue* array = ka == VALUE_ARRAY ? a : b;
        uint32_t otherKind = ka == VALUE_ARRAY ? kb : ka;
        // An array value without data counts as undefined.
        if (otherKind == VALUE_UNDEFINED) return array->arr != nullptr ? COMPARE_AFTER : COMPARE_EQUAL;
        // Equality with a number or object is quietly false, while an ordering is reported.
        // Strings and pointers are not in this set and go on to the last line.
        if ((KindBit(otherKind) & kScalarsAndObjects) != 0) {
            if (ordering) Error_ReportRuntime("Illegal array use");
            return COMPARE_AFTER;
        }
    }

    if (ka == VALUE_UNDEFINED && kb == VALUE_UNDEFINED) return COMPARE_EQUAL;
    if ((ka == VALUE_UNDEFINED && (bb & kScalarsAndObjects) != 0) ||
        (kb == VALUE_UNDEFINED && (ba & kScalarsAndObjects) != 0)) {
        // Matches none of the four ordering tests, so undefined < 3 and undefined >= 3 are both
        // false, while undefined != 3 is true.
        return COMPARE_UNORDERED;
    }
    if ((ka == VALUE_PTR && kb == VALUE_PTR) || (ka == VALUE_OBJECT && kb == VALUE_OBJECT)) {
        if (a->ptr == b->ptr) return COMPARE_EQUAL;
        // The reverse of the numeric order of the addresses.
        return reinterpret_cast<uintptr_t>(a->ptr) < reinterpret_cast<uintptr_t>(b->ptr) ? COMPARE_AFTER : COMPARE_BEFORE;
    }

    // Must come before the next test, which looks at the low halves only: two references with
    // index 5 and different type codes would be equal there.
    if (ka == VALUE_REF && kb == VALUE_REF) return OrderOf(a->i64, b->i64);  // type code, then index
    // From here on integers are compared exactly, the narrower one widened with its sign; bools
    // are truncated to the integer width of the other side.
    if ((ba & kInt32Like) != 0 && (bb & kInt32Like) != 0) return OrderOf(Low32(a), Low32(b));
    if ((ba & kInt32Like) != 0 && kb == VALUE_INT64) return OrderOf(static_cast<int64_t>(Low32(a)), b->i64);
    if (ka == VALUE_INT64 && (bb & kInt32Like) != 0) return OrderOf(a->i64, static_cast<int64_t>(Low32(b)));
    if (ka == VALUE_INT64 && kb == VALUE_INT64) return OrderOf(a->i64, b->i64);
    if ((ba & kInt32Like) != 0 && kb == VALUE_BOOL) return OrderOf(Low32(a), Real_TruncateInt32(b->real));
    if (ka == VALUE_BOOL && (bb & kInt32Like) != 0) return OrderOf(Real_TruncateInt32(a->real), Low32(b));
    if (ka == VALUE_INT64 && kb == VALUE_BOOL) return OrderOf(a->i64, Real_TruncateInt64(b->real));
    if (ka == VALUE_BOOL && kb == VALUE_INT64) return OrderOf(Real_TruncateInt64(a->real), b->i64);

    // Pairs no rule above settles, such as a real with an object or a string with an array. They
    // are never equal, and the kind of the left operand alone decides: a real gives
    // COMPARE_BEFORE, any other kind COMPARE_AFTER.
    return ka == VALUE_REAL ? COMPARE_BEFORE : COMPARE_AFTER;
}

inline int32_t CompareWith(const RValue* a, const RValue* b, bool ordering) {
    return Value_Compare(a, b, g_RuntimeEpsilon, ordering);
}
// These four name the codes they accept instead of testing a sign, so that COMPARE_UNORDERED fails
// each of them.
inline bool IsLess(int32_t c) { return c == COMPARE_BEFORE; }
inline bool IsLessEqual(int32_t c) { return c == COMPARE_BEFORE || c == COMPARE_EQUAL; }
inline bool IsGreater(int32_t c) { return c == COMPARE_AFTER; }
inline bool IsGreaterEqual(int32_t c) { return c == COMPARE_EQUAL || c == COMPARE_AFTER; }

// The deep comparison of two arrays: the difference of the lengths, then the
// elements in order, nested arrays element by element, giving the first
// non-zero result. It walks with a stack of its own, so no nesting depth can
// exhaust the thread's stack, and keeps the pairs on that stack in a set: a
// pair met again inside itself is taken as equal (arrays that contain
// themselves end), found without walking the chain of outer pairs.
struct ArrayPairHash {
    // The factor makes the hash depend on the order of the pair, so (a, b) and (b, a) usually land
    // apart.
    size_t operator()(const std::pair<const ArrayData*, const ArrayData*>& p) const {
        return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
    }
};

// Gives 0 for equal arrays. Two null arrays are equal; a single null gives 1.
int32_t ArraysEqualDeep(const ArrayData* a, const ArrayData* b) {
    if (a == nullptr || b == nullptr) return a == b ? 0 : 1;
    struct Frame {
        const ArrayData* a;
        const ArrayData* b;
        int32_t next;  // the next element to compare
    };
    std::vector<Frame> stack;
    std::unordered_set<std::pair<const ArrayData*, const ArrayData*>, ArrayPairHash> open;
    // Lengths 3 and 5 give 2. A pair is pushed only when this difference is 0, so from then on a's
    // length serves for both arrays.
    int32_t result = Sub32(b->length, a->length);
    if (result != 0) return result;
    stack.push_back({a, b, 0});
    open.insert({a, b});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.a->length) {
            // The pair leaves the set before its frame goes, because f refers to that frame. Only
            // pairs still being walked count as equal; the same pair met again later, side by
            // side, is compared anew.
            open.erase({f.a, f.b});
            stack.pop_back();
            continue;
        }
        const RValue* ea = &f.a->elements[f.next];
        const RValue* eb = &f.b->elements[f.next];
        // Advanced before the push further down, since push_back may move the frames and leave f
        // dangling. When the nested pair is finished, the walk goes on from here with the next
        // element.
        ++f.next;
        if (ea->kind != VALUE_ARRAY || eb->kind != VALUE_ARRAY) {
            // The operands are swapped so that the result says how b's element stands to a's, the
            // same direction as the length difference. With ordering false, text that cannot be
            // converted is just a difference and not reported.
            result = Value_Compare(eb, ea, g_RuntimeEpsilon, false);
        } else if (ea->arr == nullptr || eb->arr == nullptr) {
            result = ea->arr == eb->arr ? 0 : 1;
        } else if (open.count({ea->arr, eb->arr}) == 0) {
            // A pair that is already open skips this block and leaves result at 0, the value it
            // has at the start of each round. With a[0] = a and b[0] = b, the inner pair is found
            // open and the walk ends with 0.
            result = Sub32(eb->arr->length, ea->arr->length);
            if (result == 0) {
                stack.push_back({ea->arr, eb->arr, 0});
                open.insert({ea->arr, eb->arr});
            }
        }
        if (result != 0) return result;
    }
    return 0;
}

}  // namespace

double g_RuntimeEpsilon = kDefaultEpsilon;

void Value_SetRuntimeEpsilon(double epsilon) {
    // Written as a negated range test so that NaN is refused too. A refused value leaves the
    // earlier tolerance in force.
    if (!(epsilon >= 0.0 && epsilon < 1.0)) return;  // NaN fails both tests
    // The replacement also keeps CompareNumbers right for NaN, which needs 2 * e to be larger than
    // e.
    g_RuntimeEpsilon = epsilon == 0.0 ? kZeroEpsilonReplacement : epsilon;
}

// ---- compound assignment ----

void Value_AddAssign(RValue* left, const RValue* right) {
    uint32_t rk = Value_Kind(right);
    switch (Value_Kind(left)) {
    case VALUE_REAL: left->real += RealOf(right); return;
    // A bool already holds a double, so changing the kind is enough to make it a real.
    case VALUE_BOOL: left->kind = VALUE_REAL; left->real += RealOf(right); return;
    case VALUE_INT32:
        if (rk == VALUE_REAL) {
            // A real on the right makes the result real and an int64 makes it int64. Other kinds
            // are converted to int32, so int32 5 += true stays int32 and gives 6.
            SetReal(left, left->i32 + right->real);
        } else if (rk == VALUE_INT64) {
            SetInt64(left, Add64(left->i32, right->i64));
        } else {
            SetInt32(left, Add32(left->i32, Value_ToInt32(right)));
        }
        return;
    case VALUE_INT64:
        if (rk == VALUE_REAL) {
            SetReal(left, static_cast<double>(left->i64) + right->real);
        } else {
            SetInt64(left, Add64(left->i64, Value_ToInt64(right)));
        }
        return;
    case VALUE_STRING:
        if (rk == VALUE_STRING) {
            Concatenate(left, right);
        } else {
            // No conversion is tried in either direction, and left keeps its text.
            ReportAddToString();
        }
        return;
    default: Value_ReportOperatorTypeError("+=", left, right); return;
    }
}

void Value_SubAssign(RValue* left, const RValue* right) {
    uint32_t rk = Value_Kind(right);
    switch (Value_Kind(left)) {
    case VALUE_REAL: left->real -= RealOf(right); return;
    case VALUE_BOOL: left->kind = VALUE_REAL; left->real -= RealOf(right); return;
    // Unlike +=, a string on the left is read as a number: "10" -= 3 gives the real 7. RealOf
    // looks at right's kind afresh, so this also holds when right is left itself and has just
    // become a real.
    case VALUE_STRING: TextToReal(left); left->real -= RealOf(right); return;
    case VALUE_INT32:
        if (rk == VALUE_REAL) {
            SetReal(left, left->i32 - right->real);
        } else if (rk == VALUE_INT64) {
            SetInt64(left, Sub64(left->i32, right->i64));
        } else {
            SetInt32(left, Sub32(left->i32, Value_ToInt32(right)));
        }
        return;
    case VALUE_INT64:
        if (rk == VALUE_REAL) {
            SetReal(left, static_cast<double>(left->i64) - right->real);
        } else {
            SetInt64(left, Sub64(left->i64, Value_ToInt64(right)));
        }
        return;
    default: Value_ReportOperatorTypeError("-=", left, right); return;
    }
}

void Value_MulAssign(RValue* left, const RValue* right) {
    uint32_t rk = Value_Kind(right);
    uint32_t word = left->kind;  // the whole kind word
    // Tested before the switch, which would otherwise convert the string to a number. Only a
    // number on the left is repeated this way; a string on the left ends in the default row and is
    // reported.
    if (rk == VALUE_STRING && (word == VALUE_REAL || word == VALUE_INT32 || word == VALUE_INT64 || word == VALUE_BOOL)) {
        Value_RepeatString(left, right);
        return;
    }
    switch (Value_Kind(left)) {
    case VALUE_REAL: left->real *= RealOf(right); return;
    case VALUE_BOOL: left->kind = VALUE_REAL; left->real *= RealOf(right); return;
    case VALUE_INT32:
        if (rk == VALUE_INT32) {
            SetInt32(left, Mul32(left->i32, right->i32));
        } else if (rk == VALUE_INT64) {
            SetInt64(left, Mul64(left->i32, right->i64));
        } else {
            // Differs from += for bools and references: they go through RealOf, so int32 5 *= true
            // gives the real 5.
            SetReal(left, left->i32 * RealOf(right));
        }
        return;
    case VALUE_INT64:
        if (IsInteger(rk)) {
            SetInt64(left, Mul64(left->i64, WideOf(right)));
        } else {
            SetReal(left, static_cast<double>(left->i64) * RealOf(right));
        }
        return;
    default: Value_ReportOperatorTypeError("*=", left, right); return;
    }
}

void Value_DivAssign(RValue* left, const RValue* right) {
    uint32_t rk = Value_Kind(right);
    switch (Value_Kind(left)) {
    case VALUE_BOOL: left->kind = VALUE_REAL; [[fallthrough]];
    case VALUE_REAL:
        if (rk == VALUE_PTR) {
            Value_ReportOperatorTypeError("/=", left, right);
        } else {
            RealDivide(left, right);
        }
        return;
    case VALUE_STRING: TextToReal(left); RealDivide(left, right); return;
    case VALUE_INT32:
        if (IsInteger(rk)) {
            // Checked before either division, because integer division by zero is undefined. A
            // real zero takes the other branch and gives an infinity or NaN without a report.
            if (WideOf(right) == 0) {
                ReportDivideByZero();  // left keeps its value
            } else if (rk == VALUE_INT32) {
                // Two integers give a truncated integer: 7 / 2 is 3, while 7 / 2.0 goes through
                // the real branch and is 3.5.
                SetInt32(left, Div32(left->i32, right->i32));
            } else {
                // left is widened first, so the lowest int32 by an int64 -1 gives 2147483648
                // instead of wrapping.
                SetInt64(left, Div64(left->i32, right->i64));
            }
        } else {
            SetReal(left, left->i32 / RealOf(right));
        }
        return;
    case VALUE_INT64:
        if (rk == VALUE_PTR) {
            Value_ReportOperatorTypeError("/=", left, right);
        } else if (IsInteger(rk)) {
            if (WideOf(right) == 0) {
                ReportDivideByZero();
            } else {
                SetInt64(left, Div64(left->i64, WideOf(right)));
            }
        } else {
            SetReal(left, static_cast<double>(left->i64) / RealOf(right));
        }
        return;
    default: Value_ReportOperatorTypeError("/=", left, right); return;
    }
}

void Value_ModAssign(RValue* left, const RValue* right) {
    uint32_t rk = Value_Kind(right);
    switch (Value_Kind(left)) {
    case VALUE_BOOL: left->kind = VALUE_REAL; [[fallthrough]];
    case VALUE_REAL:
        if (rk == VALUE_PTR) {
            Value_ReportOperatorTypeError("%=", left, right);
        } else {
            RealModulo(left, right);
        }
        return;
    case VALUE_STRING: {
        double a = Value_ToReal(left);
        // Computed while left still holds its string, so left changes only once the remainder is
        // known.
        double r = ModReal(a, RealOf(right));
        Value_SetReal(left, r);
        return;
    }
    case VALUE_INT32:
    case VALUE_INT64: {
        bool wide = Value_Kind(left) == VALUE_INT64;
        if (rk == VALUE_PTR) {
            Value_ReportOperatorTypeError("%=", left, right);
        } else if (IsInteger(rk)) {
            if (WideOf(right) == 0) {
                ReportModByZero();  // left keeps its value
            } else if (!wide && rk == VALUE_INT32) {
                SetInt32(left, Rem32(left->i32, right->i32));
            } else {
                // One int64 operand is enough to make the result int64; WideOf sign-extends an
                // int32 on either side.
                SetInt64(left, Rem64(WideOf(left), WideOf(right)));
            }
        } else {
            // Here 7 % 2.5 gives 2. A real divisor of 0 is reported and, if the report returns,
            // left becomes NaN, whereas an integer 0 leaves it unchanged.
            SetReal(left, ModReal(static_cast<double>(WideOf(left)), RealOf(right)));
        }
        return;
    }
    default: Value_ReportOperatorTypeError("%=", left, right); return;
    }
}

void Value_AddAssignInt(RValue* left, int32_t right) {
    switch (left->kind) {  // the whole kind word
    case VALUE_REAL: left->real += right; return;
    case VALUE_BOOL: SetReal(left, left->real + right); return;
    case VALUE_INT32: SetInt32(left, Add32(left->i32, right)); return;
    case VALUE_INT64: SetInt64(left, Add64(left->i64, right)); return;
    case VALUE_STRING: ReportAddToString(); return;
    default: {
        // The message needs an RValue for the right side, so the integer is wrapped as a real and
        // shown with a real's type number.
        RValue r = RealValue(right);
        Value_ReportOperatorTypeError("+=", left, &r);
        return;
    }
    }
}

void Value_AddAssignReal(RValue* left, double right) {
    switch (left->kind) {  // the whole kind word
    case VALUE_REAL: left->real += right; return;
    case VALUE_BOOL: SetReal(left, left->real + right); return;
    // Integers on the left turn into reals here, even when right has no fraction;
    // Value_AddAssignInt keeps them integers.
    case VALUE_INT32: SetReal(left, left->i32 + right); return;
    case VALUE_INT64: SetReal(left, static_cast<double>(left->i64) + right); return;
    case VALUE_STRING: ReportAddToString(); return;
    default: {
        RValue r = RealValue(right);
        Value_ReportOperatorTypeError("+=", left, &r);
        return;
    }
    }
}

void Value_Increment(RValue* v) { Step(v, 1, "++"); }
void Value_Decrement(RValue* v) { Step(v, -1, "--"); }

// ---- new values ----

namespace {

// The general forms of + and -, kept out of line so that the number path of
// Value_Add and Value_Sub needs no stack frame.
__attribute__((noinline)) void AddAnyKinds(RValue* result, const RValue* left, const RValue* right) {
    // result is written before right is read, so on this path result must not be the same object
    // as right.
    IntoNew(result, left, [right](RValue* v) { Value_AddAssign(v, right); });
}
__attribute__((noinline)) void SubAnyKinds(RValue* result, const RValue* left, const RValue* right) {
    IntoNew(result, left, [right](RValue* v) { Value_SubAssign(v, right); });
}

}  // namespace

void Value_Add(RValue* result, const RValue* left, const RValue* right) {
    if (left->kind == VALUE_REAL && right->kind == VALUE_REAL) {  // the common case, kinds tested once
        // Computed before result is touched, so on this path result may be either operand. The old
        // content of result is overwritten without a release.
        double sum = left->real + right->real;
        result->flags = left->flags;
        result->kind = VALUE_REAL;
        result->real = sum;
        return;
    }
    AddAnyKinds(result, left, right);
}

void Value_Sub(RValue* result, const RValue* left, const RValue* right) {
    if (left->kind == VALUE_REAL && right->kind == VALUE_REAL) {
        double difference = left->real - right->real;
        result->flags = left->flags;
        result->kind = VALUE_REAL;
        result->real = difference;
        return;
    }
    SubAnyKinds(result, left, right);
}

void Value_Mul(RValue* result, const RValue* left, const RValue* right) {
    // There is no shortcut for two reals here, so every product goes through the copy and
    // Value_MulAssign, including the repeat rule for strings.
    IntoNew(result, left, [right](RValue* v) { Value_MulAssign(v, right); });
}

void Value_Div(RValue* result, const RValue* left, const RValue* right) {
    IntoNew(result, left, [right](RValue* v) { Value_DivAssign(v, right); });
}

namespace {
inline RValue Int32Value(int32_t i) {
    RValue v;
    v.i64 = i;
    v.flags = 0;
    v.kind = VALUE_INT32;
    return v;
}
}  // namespace

void Value_AddInt(RValue* result, const RValue* left, int32_t right) {
    // Wrapped as an int32 so that an integer on the left stays an integer: int32 5 plus 3 is int32
    // 8, while a real 5 gives the real 8.
    RValue r = Int32Value(right);
    IntoNew(result, left, [&r](RValue* v) { Value_AddAssign(v, &r); });
}
void Value_SubInt(RValue* result, const RValue* left, int32_t right) {
    RValue r = Int32Value(right);
    IntoNew(result, left, [&r](RValue* v) { Value_SubAssign(v, &r); });
}
void Value_MulInt(RValue* result, const RValue* left, int32_t right) {
    RValue r = Int32Value(right);
    IntoNew(result, left, [&r](RValue* v) { Value_MulAssign(v, &r); });
}
void Value_AddReal(RValue* result, const RValue* left, double right) {
    IntoNew(result, left, [right](RValue* v) { Value_AddAssignReal(v, right); });
}
void Value_SubReal(RValue* result, const RValue* left, double right) {
    // Wrapped as a real, which turns an integer on the left into a real: int32 5 minus 0.5 gives
    // 4.5.
    RValue r = RealValue(right);
    IntoNew(result, left, [&r](RValue* v) { Value_SubAssign(v, &r); });
}
void Value_MulReal(RValue* result, const RValue* left, double right) {
    RValue r = RealValue(right);
    IntoNew(result, left, [&r](RValue* v) { Value_MulAssign(v, &r); });
}
void Value_IntSub(RValue* result, int32_t left, const RValue* right) {
    // The integer becomes a real, so the result follows the real row whatever right is: 10 minus
    // int32 3 gives the real 7. A real on the right takes the short path of Value_Sub.
    RValue l = RealValue(left);
    Value_Sub(result, &l, right);
}

// ---- comparison ----

int32_t Value_Compare(const RValue* a, const RValue* b, double epsilon, bool ordering) {
    uint32_t ka = Value_Kind(a);
    uint32_t kb = Value_Kind(b);
    // The only pair settled without the out-of-line call. The result says how a stands to b;
    // ordering changes only which failures are reported, not the code returned.
    if (ka == VALUE_REAL && kb == VALUE_REAL) return CompareNumbers(a->real, b->real, epsilon);
    return CompareMixed(a, b, ka, kb, epsilon, ordering);
}

bool Value_Equal(const RValue* a, const RValue* b) { return CompareWith(a, b, false) == COMPARE_EQUAL; }
// The exact opposite of Value_Equal, so COMPARE_UNORDERED counts as not equal.
bool Value_NotEqual(const RValue* a, const RValue* b) { return CompareWith(a, b, false) != COMPARE_EQUAL; }
// Not the opposite of Value_GreaterEqual, as both are false for an unordered pair. Values within
// the tolerance are equal and so not less: 3 < 3.000001 is false at the starting tolerance.
bool Value_Less(const RValue* a, const RValue* b) { return IsLess(CompareWith(a, b, true)); }
bool Value_LessEqual(const RValue* a, const RValue* b) { return IsLessEqual(CompareWith(a, b, true)); }
bool Value_Greater(const RValue* a, const RValue* b) { return IsGreater(CompareWith(a, b, true)); }
bool Value_GreaterEqual(const RValue* a, const RValue* b) { return IsGreaterEqual(CompareWith(a, b, true)); }

int32_t Value_ArraysEqualDeep(const ArrayData* a, const ArrayData* b) { return ArraysEqualDeep(a, b); }

void Value_ReportOperatorTypeError(const char* op, const RValue* left, const RValue* right) {
    // Both texts are needed at once in a single message, so each operand has a sink of its own.
    ScopedTextSink lhs(kMessageTextFirstBlock);
    ScopedTextSink rhs(kMessageTextFirstBlock);
    Value_AppendAsText(&lhs.position, &lhs.start, &lhs.capacity, left);
    Value_AppendAsText(&rhs.position, &rhs.start, &rhs.capacity, right);
    // The start pointers are read only after the appends, which receive their addresses and may
    // change them.
    Error_ReportRuntime("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, lhs.start,
                        static_cast<int>(Value_Kind(left)), rhs.start, static_cast<int>(Value_Kind(right)));
}

// ---- median's comparator ----

int Value_CompareReals(const void* a, const void* b) {
    // The arguments point to bare doubles, not RValues, and no tolerance applies: 5 sorts before
    // 5.000001, though Value_Compare calls them equal at the starting tolerance.
    double d = *static_cast<const double*>(a) - *static_cast<const double*>(b);
    if (d < 0) return -1;
    return d == 0 ? 0 : 1;
}
