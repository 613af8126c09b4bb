// Conversions of the script object layer: a struct to a primitive value
// through its "valueOf" and "toString" methods, a value to a number the way the
// object layer reads it (white space around numeric text allowed, hexadecimal,
// the Infinity words, NaN for anything else), a value to its text, and a
// number to its shortest round-trip text.
//
// A struct's text form, Struct_ToText, is declared with the object layer's
// prototypes in Code_Internal.h and lives here.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct RValue;
class ZBObjectBase;

// Results of the object-layer conversions.
enum ConvertResult : int {
    CONVERT_DONE = 0,
    CONVERT_FAILED = 1,
    CONVERT_EXCEPTION = 2,  // a called method left a script exception pending
};

// Which method a struct is asked first for its primitive value.
enum PrimitiveHint : int {
    HINT_NUMBER = 0,  // "valueOf"
    HINT_STRING = 1,  // "toString", then "valueOf"
};

// out (released first) := value itself for numbers, strings, undefined, int32,
// int64, null, bool and references (references taken); an object's primitive
// value through Object_DefaultValue; any other kind reports
// "unhandled type for F_JS_ToPrimitive (%d)" and gives CONVERT_FAILED.
int Value_ToPrimitive(RValue* out, const RValue* value, int hint);
// The primitive value of object (out released first). The method looked up is
// called on its bound self, or on object, with object as other, and no
// arguments. Number hint: a primitive "valueOf" result, else NaN (always
// CONVERT_DONE). String hint: a primitive "toString" result, else a primitive
// "valueOf" result, else CONVERT_FAILED with out untouched.
int Object_DefaultValue(ZBObjectBase* object, RValue* out, int hint);

// out becomes a number (or an int64 for hexadecimal text outside the 32-bit
// range, or any hexadecimal text when int64 is set). Kinds with no numeric
// reading (arrays, pointers, vectors, accessors, iterators, unset) give
// CONVERT_DONE and leave out as it was. Instances give their id (through the
// instance directory; NaN while none is installed); other objects convert
// their number-hint primitive value, passing a failure or pending exception on.
int Value_ToNumeric(RValue* out, const RValue* value, bool int64);

// out (released first) := value's text: numbers in their shortest round-trip
// form ("NaN", "Infinity", "-Infinity", "0" for either zero), int32, int64 and
// references as the number of the same value, strings themselves, "undefined",
// "null", "true"/"false", objects the text of their string-hint primitive
// value, other kinds "[[unknown]]".
int Value_ToStringJS(RValue* out, const RValue* value);

// The text of d into buffer: with digits 0 the shortest digit string that reads
// back as d, else that many correctly rounded significant digits (trailing
// zeros dropped). Exponential form ("1e+21", "1.5e-7") when the decimal point
// lies 6 or more places before the first digit or more than 20 places after
// the last; fixed form otherwise. Gives the end of the text (its terminating
// zero), or null when buffer cannot hold digits + 10 characters or the text.
char* Number_ToText(char* buffer, double d, int digits, size_t size);

// True for the white space of the object layer's number text: U+0009..U+000D,
// U+0020, U+00A0, U+2028, and above U+00A0 the code points of the categories
// Mc, Zs, Zl, Zp, Cc, Cf, Cs and Co; a number above U+10FFFF counts as white
// space too (it takes the category of U+0000).
bool Char_IsJsSpace(uint32_t codePoint);

// True when c is one of the first base digits of 0-9a-z or 0-9A-Z.
bool Char_IsHexDigit(uint32_t c, int base);
