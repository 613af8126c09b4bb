#include "runner/code/Code_Main.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "runner/base/Crc32.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_ObjectConversions.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"

bool g_StrictNumberParsing = true;

namespace {

// ---- number text ----

int DigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;  // no digit of any base
}

// A '_' digit group of hexadecimal text must begin with 0-9 or a capital A-F;
// lower-case digits are accepted inside the group.
bool GroupStarts(unsigned char c, int base) {
    if (base == 16) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    return DigitValue(c) < base;
}

// The base of a prefixed number ("0b" binary, "0x" hexadecimal), or 0.
int PrefixBase(const char* text) {
    if (text[0] != '0') return 0;
    if (text[1] == 'b') return 2;
    if (text[1] == 'x') return 16;
    return 0;
}

// Reads digits of base with '_' between groups, accumulating into *value with
// the given step (wrapping or saturating). Gives the end of the number; *any
// tells whether a digit came first.
template <typename Step>
const char* ReadDigitGroups(const char* p, int base, uint64_t* value, bool* any, Step step) {
    const char* first = p;
    for (; DigitValue(*p) < base; ++p) *value = step(*value, DigitValue(*p));
    *any = p != first;
    if (!*any) return p;
    while (*p == '_') {
        while (*p == '_') ++p;
        if (!GroupStarts(*p, base)) break;
        for (; DigitValue(*p) < base; ++p) *value = step(*value, DigitValue(*p));
    }
    return p;
}

// The digits after "0b" or "0x", wrapping in 64 bits.
const char* ReadPrefixed(const char* text, int base, uint64_t* bits, bool* any) {
    *bits = 0;
    return ReadDigitGroups(text + 2, base, bits, any,
                           [base](uint64_t v, int d) { return v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d); });
}

// A decimal integer as the C runtime reads one (leading white space and a sign
// allowed) with '_' between digit groups; the magnitude saturates.
//
// Decimal text saturates at the type's limits instead of wrapping as an
// unsigned reading would: read unsigned, "9223372036854775808" would give the
// most negative int64 and "99999999999999999999" would give -1, a positive
// number turned negative. A number too large to hold reads as the largest
// one of its sign, as the C runtime's signed reading gives it.
const char* ReadDecimal(const char* p, uint64_t* magnitude, bool* negative, bool* any) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    *negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    *magnitude = 0;
    return ReadDigitGroups(p, 10, magnitude, any, [](uint64_t v, int d) {
        if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / 10) return UINT64_MAX;
        return v * 10 + static_cast<uint64_t>(d);
    });
}

// A read magnitude as a signed integer between lowest and highest.
int64_t SignedWithin(uint64_t magnitude, bool negative, int64_t lowest, int64_t highest) {
    if (negative) {
        uint64_t limit = static_cast<uint64_t>(-(lowest + 1)) + 1;
        return magnitude >= limit ? lowest : -static_cast<int64_t>(magnitude);
    }
    return magnitude > static_cast<uint64_t>(highest) ? highest : static_cast<int64_t>(magnitude);
}

// Whether a read number that ended at end passes: it read a digit and, when
// strict, nothing follows it.
bool Accepts(bool any, const char* end, bool strict) { return any && (!strict || *end == '\0'); }

// Integer text: prefixed digits wrap in 64 bits, decimal text saturates at
// lowest and highest. *out is 0 for null text.
bool ParseInteger(const char* text, int64_t lowest, int64_t highest, bool strict, int64_t* out) {
    *out = 0;
    if (text == nullptr) return false;
    bool any;
    const char* end;
    if (int base = PrefixBase(text)) {
        uint64_t bits;
        end = ReadPrefixed(text, base, &bits, &any);
        *out = static_cast<int64_t>(bits);
    } else {
        uint64_t magnitude;
        bool negative;
        end = ReadDecimal(text, &magnitude, &negative, &any);
        *out = SignedWithin(magnitude, negative, lowest, highest);
    }
    return Accepts(any, end, strict);
}

// ---- conversions ----

// The text of a string value, or null for a value without record or text.
const char* TextOf(const RValue* v) { return v->str != nullptr ? v->str->text : nullptr; }

inline int32_t Low32(const RValue* v) { return static_cast<int32_t>(v->bits & 0xFFFFFFFFu); }

// The numeric reading of an object value or numeric text: a real or an int64.
RValue NumericOf(const RValue* v, bool int64) {
    RValue n;
    Value_InitReal(&n, 0.0);
    if (Value_ToNumeric(&n, v, int64) != CONVERT_DONE) Value_InitReal(&n, 0.0);
    return n;
}

// The string case of the conversions: zero (false) for a string without text,
// else the value Parse reads, with "unable to convert string \"<text>\" to
// <what>" reported when the text does not parse (Parse's partial value given).
template <typename T, bool (*Parse)(const char*, T*)>
T ConvertText(const RValue* v, const char* what) {
    const char* text = TextOf(v);
    if (text == nullptr) return T{};
    T value;
    if (!Parse(text, &value)) Error_ReportRuntime("unable to convert string \"%s\" to %s", text, what);
    return value;
}

// ---- argument readers ----

const char* RoutineName() { return Builtin_GetName(g_CurrentBuiltin); }

// "<routine> argument <i + 1> incorrect type (<kindName>) <tail><name>"
void ReportArgKind(int i, const char* kindName, const char* tail, const char* name) {
    Error_ReportRuntime("%s argument %d incorrect type (%s) %s%s", RoutineName(), i + 1, kindName, tail, name);
}

// The same for the kind of args[i].
void ReportArgType(const RValue* args, int i, const char* tail) { ReportArgKind(i, Value_KindName(&args[i]), tail, ""); }

bool StartsWithDigit(const char* text) { return text != nullptr && text[0] >= '0' && text[0] <= '9'; }

// Strings the numeric readers take through the object layer's conversion.
bool IsNumericText(const RValue* v, bool allowMinus) {
    const char* text = TextOf(v);
    if (StartsWithDigit(text)) return true;
    return allowMinus && text != nullptr && text[0] == '-' && StartsWithDigit(text + 1);
}

// A reader's double from the object layer's reading of an object or text.
double NumericReal(const RValue* v) {
    RValue n = NumericOf(v, false);
    return Value_Kind(&n) == VALUE_INT64 ? static_cast<double>(n.i64) : n.real;
}

// Low 32 bits of a real truncated to 64 bits (the readers' integer rule).
inline int32_t RealLow32(double d) { return static_cast<int32_t>(static_cast<uint64_t>(Real_TruncateInt64(d))); }

inline uint32_t RealToUInt32(double d) {
    if (d < 0) return static_cast<uint32_t>(Real_TruncateInt32(d));
    return static_cast<uint32_t>(static_cast<uint64_t>(Real_TruncateInt64(d)));
}

// How a numeric reader takes its argument: which text counts as a number, how
// objects and that text are read, and the end of its message.
struct NumberArgRule {
    bool negativeText;    // text may start with '-' and a digit, not only a digit
    bool readAsReal;      // the object layer's reading is taken as a double
    bool hexAsInt64;      // that reading gives every hexadecimal text as an int64
    const char* expecting;
};

constexpr NumberArgRule kRealArg = {false, true, false, "expecting a Number (ZBGR)"};
constexpr NumberArgRule kFloatArg = {true, true, false, "expecting a Number (ZBGF)"};
constexpr NumberArgRule kInt32Arg = {false, false, false, "expecting a Number (ZBGI32)"};
constexpr NumberArgRule kUInt32Arg = {false, false, false, "expecting a Number (ZBGU32)"};
constexpr NumberArgRule kInt64Arg = {false, false, true, "expecting a Number"};

// A numeric argument before the reader narrows it: a whole number (int32 and
// reference payloads sign-extended from their low 32 bits, int64 payloads as
// they are) or a real.
struct ArgNumber {
    bool whole;
    int64_t integer;
    double real;
};

// The argument as the rule reads it. An argument of no numeric reading is
// reported and reads as the whole number 0.
inline ArgNumber ReadNumberArg(const RValue* args, int i, const NumberArgRule& rule) {
    const RValue* v = &args[i];
    switch (Value_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return {false, 0, v->real};
    case VALUE_INT32:
    case VALUE_REF: return {true, Low32(v), 0.0};
    case VALUE_INT64: return {true, v->i64, 0.0};
    case VALUE_STRING:
        if (!IsNumericText(v, rule.negativeText)) break;
        [[fallthrough]];
    case VALUE_OBJECT: {
        if (rule.readAsReal) return {false, 0, NumericReal(v)};
        RValue n = NumericOf(v, rule.hexAsInt64);
        if (Value_Kind(&n) == VALUE_INT64) return {true, n.i64, 0.0};
        return {false, 0, n.real};
    }
    default: break;
    }
    ReportArgType(args, i, rule.expecting);
    return {true, 0, 0.0};
}

}  // namespace

// ---- number text ----

bool String_ParseNumber(const char* text, double* out) {
    *out = 0.0;
    if (text == nullptr) return false;
    if (int base = PrefixBase(text)) {
        uint64_t bits;
        bool any;
        const char* end = ReadPrefixed(text, base, &bits, &any);
        *out = static_cast<double>(static_cast<int64_t>(bits));
        return Accepts(any, end, g_StrictNumberParsing);
    }
    char* end;
    *out = strtod(text, &end);
    if (end == text && strncmp(text, "ref ", 4) == 0) {
        *out = strtod(text + 4, &end);
        if (end == text + 4) end = const_cast<char*>(text);
    }
    return Accepts(end != text, end, g_StrictNumberParsing);
}

bool String_ParseInt64(const char* text, int64_t* out) {
    return ParseInteger(text, INT64_MIN, INT64_MAX, g_StrictNumberParsing, out);
}

bool String_ParseInt32(const char* text, int32_t* out) {
    int64_t value;
    bool ok = ParseInteger(text, INT32_MIN, INT32_MAX, true, &value);
    *out = static_cast<int32_t>(static_cast<uint32_t>(value));  // prefixed text keeps its low 32 bits
    return ok;
}

bool String_ParseBool(const char* text, bool* out) {
    *out = false;
    if (text == nullptr) return false;
    double d;
    if (String_ParseNumber(text, &d)) {
        *out = d > 0.5;
        return true;
    }
    if (strcasecmp(text, "true") == 0) {
        *out = true;
        return true;
    }
    return strcasecmp(text, "false") == 0;
}

// ---- conversions ----

double Value_ToReal(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return v->real;
    case VALUE_INT32:
    case VALUE_REF: return Low32(v);
    case VALUE_INT64: return static_cast<double>(v->i64);
    case VALUE_STRING: return ConvertText<double, String_ParseNumber>(v, "number");
    case VALUE_OBJECT: {
        RValue n = NumericOf(v, false);
        return Value_ToReal(&n);
    }
    case VALUE_UNSET: Error_ReportRuntime("REAL argument is unset"); return 0.0;
    default: Error_ReportRuntime("REAL argument incorrect type %s", Value_KindName(v)); return 0.0;
    }
}

int32_t Value_ToInt32(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return Real_TruncateInt32(v->real);
    case VALUE_INT32:
    case VALUE_REF:
    case VALUE_INT64:
    case VALUE_PTR: return Low32(v);
    case VALUE_STRING: return ConvertText<int32_t, String_ParseInt32>(v, "integer");
    case VALUE_OBJECT: {
        RValue n = NumericOf(v, false);
        return Value_ToInt32(&n);
    }
    case VALUE_ARRAY: Error_ReportRuntime("I32 argument is array"); return 0;
    case VALUE_UNDEFINED: Error_ReportRuntime("I32 argument is undefined"); return 0;
    case VALUE_UNSET: Error_ReportRuntime("I32 argument is unset"); return 0;
    default: Error_ReportRuntime("I32 argument incorrect type %d", static_cast<int>(Value_Kind(v))); return 0;
    }
}

int64_t Value_ToInt64(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        double d = v->real;
        if (d != d) return 0;
        if (d == INFINITY) return INT64_MAX;
        return Real_TruncateInt64(d);  // -infinity and finite values out of range: INT64_MIN
    }
    case VALUE_INT32:
    case VALUE_REF: return Low32(v);
    case VALUE_INT64:
    case VALUE_PTR: return v->i64;
    case VALUE_STRING: return ConvertText<int64_t, String_ParseInt64>(v, "int64");
    case VALUE_OBJECT: {
        RValue n = NumericOf(v, true);
        return Value_ToInt64(&n);
    }
    case VALUE_ARRAY: Error_ReportRuntime("INT64 argument is array"); return 0;
    case VALUE_UNDEFINED: Error_ReportRuntime("I64 argument is undefined"); return 0;
    case VALUE_UNSET: Error_ReportRuntime("I64 argument is unset"); return 0;
    default: Error_ReportRuntime("I64 argument incorrect type %d", static_cast<int>(Value_Kind(v))); return 0;
    }
}

bool Value_ToBool(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return v->real > 0.5;
    case VALUE_INT32:
    case VALUE_REF: return Low32(v) > 0;
    case VALUE_INT64: return v->i64 > 0;
    case VALUE_PTR:
    case VALUE_OBJECT: return v->ptr != nullptr;
    case VALUE_UNDEFINED: return false;
    case VALUE_STRING: return ConvertText<bool, String_ParseBool>(v, "bool");  // false when it does not parse
    case VALUE_ARRAY: Error_ReportRuntime("bool argument is array"); return false;
    case VALUE_UNSET: Error_ReportRuntime("bool argument is unset"); return false;
    default: Error_ReportRuntime("bool argument incorrect type %d", static_cast<int>(Value_Kind(v))); return false;
    }
}

void* Value_ToPointer(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return reinterpret_cast<void*>(Real_TruncateInt64(v->real));
    case VALUE_INT32:
    case VALUE_REF: return reinterpret_cast<void*>(static_cast<intptr_t>(Low32(v)));
    case VALUE_INT64:
    case VALUE_PTR:
    case VALUE_ARRAY:
    case VALUE_OBJECT: return v->ptr;
    case VALUE_STRING: {
        const char* text = TextOf(v);
        return text == nullptr ? nullptr : reinterpret_cast<void*>(strtoull(text, nullptr, 16));
    }
    case VALUE_UNDEFINED: Error_ReportRuntime("PTR argument is undefined"); return nullptr;
    case VALUE_UNSET: Error_ReportRuntime("PTR argument is unset"); return nullptr;
    default: Error_ReportRuntime("PTR argument incorrect type %d", static_cast<int>(Value_Kind(v))); return nullptr;
    }
}

ZBObjectBase* Value_ToInstance(const RValue* v) {
    switch (v->kind) {  // the whole kind word
    case VALUE_OBJECT: return v->obj;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return Instance_FindForObject(Value_ToInt64(v));
    case VALUE_REF:
        if (Value_RefType(v) == REF_OBJECT || Value_RefType(v) == REF_INSTANCE) {
            return Instance_FindForObject(Value_ToInt64(v));
        }
        return nullptr;
    default: return nullptr;
    }
}

uint64_t Value_Hash(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_STRING: return v->str != nullptr ? Crc32_OfString(v->str->text) : 0;
    case VALUE_UNDEFINED: return 1;
    case VALUE_INT32: return static_cast<uint64_t>(static_cast<int64_t>(v->i32));
    case VALUE_UNSET: Error_ReportRuntime("HASH argument is unset"); return v->bits;
    default: return v->bits;
    }
}

uint32_t Value_Hash32(const RValue* v) {
    switch (Value_Kind(v)) {
    case VALUE_REAL: return static_cast<uint32_t>(Real_TruncateInt32(v->real));
    case VALUE_STRING: return v->str != nullptr ? Crc32_OfString(v->str->text) : 0;
    case VALUE_ARRAY:
        return v->arr != nullptr ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v->arr->elements)) : 0;
    case VALUE_UNDEFINED: return 1;
    case VALUE_UNSET: Error_ReportRuntime("HASH argument is unset"); return static_cast<uint32_t>(v->bits);
    default: return static_cast<uint32_t>(v->bits);
    }
}

bool Builtin_RequireInstance(ZBObjectBase* self) {
    if (self != nullptr && self->kind == OBJECT_KIND_INSTANCE) return true;
    Error_ReportRuntime("%s() must be called in an instance context", RoutineName());
    return false;
}

// ---- argument readers ----

double Arg_GetReal(const RValue* args, int i) {
    ArgNumber n = ReadNumberArg(args, i, kRealArg);
    return n.whole ? static_cast<double>(n.integer) : n.real;
}

float Arg_GetFloat(const RValue* args, int i) {
    ArgNumber n = ReadNumberArg(args, i, kFloatArg);
    return n.whole ? static_cast<float>(n.integer) : static_cast<float>(n.real);
}

int32_t Arg_GetInt32(const RValue* args, int i) {
    ArgNumber n = ReadNumberArg(args, i, kInt32Arg);
    return n.whole ? static_cast<int32_t>(static_cast<uint32_t>(n.integer)) : RealLow32(n.real);
}

uint32_t Arg_GetUInt32(const RValue* args, int i) {
    ArgNumber n = ReadNumberArg(args, i, kUInt32Arg);
    return n.whole ? static_cast<uint32_t>(n.integer) : RealToUInt32(n.real);
}

int64_t Arg_GetInt64(const RValue* args, int i) {
    ArgNumber n = ReadNumberArg(args, i, kInt64Arg);
    return n.whole ? n.integer : Real_TruncateInt64(n.real);
}

bool Arg_GetBool(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (Value_Kind(v)) {
    case VALUE_REAL: return v->real > 0.5;
    case VALUE_BOOL: return v->real != 0.0;  // NaN counts as not 0
    case VALUE_INT32:
    case VALUE_REF: return Low32(v) > 0;
    case VALUE_INT64: return v->i64 > 0;
    case VALUE_PTR:
    case VALUE_OBJECT: return v->ptr != nullptr;
    case VALUE_UNDEFINED: return false;
    default: break;
    }
    ReportArgType(args, i, "expecting a Boolean (ZBGB)");
    return false;
}

const char* Arg_GetString(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (Value_Kind(v)) {
    case VALUE_STRING: {
        const char* text = TextOf(v);
        return text != nullptr ? text : Text_Empty();
    }
    case VALUE_REAL:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        ScopedTextSink sink(kArgumentTextFirstBlock);
        Value_AppendAsText(&sink.position, &sink.start, &sink.capacity, v);
        size_t length = static_cast<size_t>(sink.position - sink.start);
        char* block = static_cast<char*>(Nursery_Acquire(length + 1));
        if (block == nullptr) return Text_Empty();
        memcpy(block, sink.start, length + 1);
        return block;
    }
    default: break;
    }
    ReportArgType(args, i, "expecting a String (ZBGS)");
    return Text_Empty();
}

int64_t Arg_GetPointerOrNumber(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (Value_Kind(v)) {
    case VALUE_REAL: return Real_TruncateInt64(v->real);
    case VALUE_PTR:
    case VALUE_INT64: return v->i64;
    case VALUE_INT32:
    case VALUE_REF: return Low32(v);
    default: break;
    }
    ReportArgType(args, i, "expecting a Number or Pointer");
    return -1;
}

ZBObjectBase* Arg_GetStruct(const RValue* args, int i) {
    const RValue* v = &args[i];
    if (v->kind == VALUE_OBJECT && v->obj != nullptr && v->obj->kind != OBJECT_KIND_INSTANCE) return v->obj;
    ReportArgType(args, i, "needs to be a struct");
    return nullptr;
}

ArrayData* Arg_GetArray(const RValue* args, int i, bool refuseImmutable) {
    const RValue* v = &args[i];
    if (Value_Kind(v) != VALUE_ARRAY) {
        Error_ReportRuntime("%s :: argument %d is not an array", RoutineName(), i);
        return nullptr;
    }
    if (refuseImmutable && v->arr != nullptr && (v->arr->flags & ARRAY_FLAG_IMMUTABLE) != 0) {
        Error_ReportRuntime("%s :: argument %d cannot be an immutable array", RoutineName(), i);
        return nullptr;
    }
    return v->arr;
}

RValue* Arg_GetMethod(RValue* args, int i, ZBObjectBase* self, ZBObjectBase* other) {
    RValue* v = &args[i];
    if (Value_IsScriptOrMethod(v)) {
        if (Value_Kind(v) == VALUE_OBJECT) return v;
        int32_t methodId = -1;
        BuiltinRoutine method = nullptr;
        if (Function_FindIdByName("method", &methodId)) Builtin_GetEntry(methodId, nullptr, &method, nullptr);
        auto* made = static_cast<RValue*>(Nursery_Acquire(sizeof(RValue)));
        if (method != nullptr && made != nullptr) {
            Value_InitUndefined(made);
            made->flags = 0;
            RValue methodArgs[2];
            Value_InitUndefined(&methodArgs[0]);
            methodArgs[0].flags = 0;
            Value_InitReal(&methodArgs[1], Value_ToInt32(v));
            methodArgs[1].flags = 0;
            method(made, self, other, 2, methodArgs);
            if (Value_Kind(made) == VALUE_OBJECT) return made;
            Value_Free(made);
        }
    }
    Error_ReportRuntime("%s :: argument %d is neither a method or a function", RoutineName(), i);
    return nullptr;
}

// ---- reference readers ----

int64_t Arg_GetRefIndex(const RValue* args, int i, uint32_t typeCode, bool quiet) {
    const RValue* v = &args[i];
    switch (Value_Kind(v)) {
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
        if (!quiet) ReportArgKind(i, Value_KindName(v), "expecting a ", RefType_GetName(typeCode));
        return -1;
    case VALUE_REF:
        if (Value_RefType(v) == typeCode) return v->i64;
        if (!quiet) ReportArgKind(i, RefType_GetName(Value_RefType(v)), "expecting a ", RefType_GetName(typeCode));
        return -1;
    default: return Arg_GetInt32(args, i);
    }
}

int32_t Arg_GetRef(const RValue* args, int i, uint32_t typeCode, int32_t limit, void* const* table, bool quietRange,
                   bool quietKind) {
    int32_t index = static_cast<int32_t>(static_cast<uint64_t>(Arg_GetRefIndex(args, i, typeCode, quietKind)));
    if (quietRange) return index;
    if (index < 0 || index >= limit || (table != nullptr && table[index] == nullptr)) {
        Error_ReportRuntime("%s argument %d invalid reference to (%s) - requested %d max is %d", RoutineName(), i + 1,
                            RefType_GetName(typeCode), index, limit);
    }
    return index;
}

int32_t Arg_GetRefChecked(const RValue* args, int i, uint32_t typeCode, RefValidator validator, bool skipCheck,
                          bool quietKind) {
    int32_t index = static_cast<int32_t>(static_cast<uint64_t>(Arg_GetRefIndex(args, i, typeCode, quietKind)));
    if (!skipCheck && validator != nullptr && !validator(index)) {
        Error_ReportRuntime("%s argument %d invalid reference to (%s) - requested %d", RoutineName(), i + 1,
                            RefType_GetName(typeCode), index);
    }
    return index;
}
