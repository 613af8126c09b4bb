// Conversions of the script object layer: a value to a number the way the
// object layer reads it (white space around numeric text allowed, hexadecimal,
// the Infinity words, NaN for anything else).
#pragma once

#include <stdint.h>

struct RValue;

// Results of the object-layer conversions.
enum ConvertResult : int {
    CONVERT_DONE = 0,
    CONVERT_FAILED = 1,
    CONVERT_EXCEPTION = 2,  // a called method left a script exception pending
};

// out becomes a number (or an int64 for hexadecimal text outside the 32-bit
// range, or any hexadecimal text when int64 is set). Kinds with no numeric
// reading (arrays, pointers, vectors, accessors, iterators, unset) give
// CONVERT_DONE and leave out as it was. Instances give their id and other
// objects their valueOf result once the object layer provides them; until then
// both give NaN.
int Value_ToNumeric(RValue* out, const RValue* value, bool int64);

// True for the white space of the object layer's number text: U+0009..U+000D,
// U+0020, U+00A0, U+2028, and above U+00A0 the code points of the categories
// Mc, Zs, Zl, Zp, Cc, Cf, Cs and Co; a number above U+10FFFF counts as white
// space too (it takes the category of U+0000).
bool Char_IsJsSpace(uint32_t codePoint);

// True when c is one of the first base digits of 0-9a-z or 0-9A-Z.
bool Char_IsHexDigit(uint32_t c, int base);
