// Conversions and argument readers: values to native numbers, text, pointers
// and objects.
//
// Two families. The conversions (Value_To*) serve operators and runtime code:
// they accept numeric text and word their errors after the conversion ("REAL
// argument is unset"). The argument readers (Arg_*) serve built-in routines on
// their argument array: stricter about text, they name the running built-in
// ("Unknown Function" when none runs) and the argument number, and end each
// message that names the expected type with the native type's tag: (ZBGR)
// double, (ZBGF) float, (ZBGI32) 32-bit, (ZBGU32) unsigned 32-bit, (ZBGB) bool,
// (ZBGS) string.
//
// Every error goes through Error_ReportRuntime; when the reporter returns, the
// routine returns the value its comment names.
#pragma once

#include <stdint.h>

struct RValue;
struct ArrayData;
class ZBObjectBase;

// On unless the data package's option flags (bit 31) ask for lax number text:
// while on, text with characters after the number does not parse.
extern bool g_StrictNumberParsing;

// Truncation toward zero as the processor's conversion does it: NaN and values
// outside the target range give the lowest integer of that range. (A plain C++
// cast of such a value is undefined.)
inline int64_t Real_TruncateInt64(double d) {
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return static_cast<int64_t>(d);
    return INT64_MIN;
}
inline int32_t Real_TruncateInt32(double d) {
    if (d > -2147483649.0 && d < 2147483648.0) return static_cast<int32_t>(d);
    return INT32_MIN;
}

// ---- number text ----
// Forms: "0b" + binary digits, "0x" + hexadecimal digits (both with '_'
// between digit groups), else a C runtime number ("ref " + number for reals;
// '_' groups for the integer readers). True when the text parsed; the out value
// is written either way (the partly parsed number on failure). Out-of-range
// decimal text for the integer readers saturates at the type's limits.
bool String_ParseNumber(const char* text, double* out);
bool String_ParseInt32(const char* text, int32_t* out);  // always strict
bool String_ParseInt64(const char* text, int64_t* out);
// A number that parses gives number > 0.5; else "true" or "false" in any case.
bool String_ParseBool(const char* text, bool* out);

// ---- conversions ----
double Value_ToReal(const RValue* v);
int32_t Value_ToInt32(const RValue* v);
int64_t Value_ToInt64(const RValue* v);
bool Value_ToBool(const RValue* v);
void* Value_ToPointer(const RValue* v);

// The instance or struct a value names: an object value itself; a number or an
// object or instance reference through Instance_FindForObject; else null.
ZBObjectBase* Value_ToInstance(const RValue* v);

// Hashes for set operations on arrays (64 bits) and for native extensions (32).
uint64_t Value_Hash(const RValue* v);
uint32_t Value_Hash32(const RValue* v);

// Reports "%s() must be called in an instance context" unless self is an
// instance; gives whether it is one.
bool Builtin_RequireInstance(ZBObjectBase* self);

// ---- argument readers ----
// args is the built-in's argument array, i the index (message number i + 1
// unless stated). Result after a reported error in brackets.
double Arg_GetReal(const RValue* args, int i);                 // (0)
float Arg_GetFloat(const RValue* args, int i);                 // (0)
int32_t Arg_GetInt32(const RValue* args, int i);               // (0)
uint32_t Arg_GetUInt32(const RValue* args, int i);             // (0)
int64_t Arg_GetInt64(const RValue* args, int i);               // (0)
bool Arg_GetBool(const RValue* args, int i);                   // (false)
// The text, valid until the end of the frame (non-strings: their text form in a
// nursery block).
const char* Arg_GetString(const RValue* args, int i);          // ("")
int64_t Arg_GetPointerOrNumber(const RValue* args, int i);     // (-1)
ZBObjectBase* Arg_GetStruct(const RValue* args, int i);        // (null)
// Messages number the argument i itself.
ArrayData* Arg_GetArray(const RValue* args, int i, bool refuseImmutable);  // (null)
// A method value argument as it is; a function id (a number or a script
// reference) made an unbound method by the built-in `method`, held in a value
// of the nursery until the end of the frame. Anything else reports "%s ::
// argument %d is neither a method or a function" with i itself as the number.
RValue* Arg_GetMethod(RValue* args, int i, ZBObjectBase* self, ZBObjectBase* other);  // (null)

// ---- reference readers ----
// The whole payload of a reference of typeCode (callers use the low 32 bits);
// -1 for undefined, objects and references of another type (reported unless
// quiet); any other kind is read by Arg_GetInt32.
int64_t Arg_GetRefIndex(const RValue* args, int i, uint32_t typeCode, bool quiet);
// The index, checked against [0, limit) and, with a table, a non-null entry;
// reported unless quietRange. Gives the index in every case.
int32_t Arg_GetRef(const RValue* args, int i, uint32_t typeCode, int32_t limit, void* const* table, bool quietRange,
                   bool quietKind);
// The index, checked by validator (true: a live index) unless skipCheck or no
// validator. Gives the index in every case.
typedef bool (*RefValidator)(int32_t index);
int32_t Arg_GetRefChecked(const RValue* args, int i, uint32_t typeCode, RefValidator validator, bool skipCheck,
                          bool quietKind);
