/*
 * Converts script values to numbers, primitive values and text, and writes structs out as readable
 * text. Value_ToNumeric and Value_ToStringJS handle plain kinds directly and send objects through
 * Value_ToPrimitive, which calls the object's own valueOf or toString method; the primitive that
 * comes back is then converted by a second pass of the same function. Such calls can run script
 * code, so CONVERT_EXCEPTION and CONVERT_FAILED travel back up to the caller. Doubles are split
 * into decimal digits and a point position before they are laid out. Struct text relies on the
 * shared visited set and nesting counter to stop at structs that contain themselves.
 */
#include "runner/code/Code_ObjectConversions.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <string>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"

namespace {

// Both ends are inclusive, so a single code point has first equal to last. InSpaceTable needs the
// ranges ascending and not overlapping.
struct CodePointRange {
    uint32_t first;
    uint32_t last;
};

// Code points above U+00A0 of the categories Mc, Zs, Zl, Zp, Cc, Cf, Cs and Co,
// in ascending order (from the Unicode character database, version 14.0).
const CodePointRange kJsSpaceRanges[] = {
    {0xAD, 0xAD}, {0x600, 0x605}, {0x61C, 0x61C}, {0x6DD, 0x6DD}, {0x70F, 0x70F}, {0x890, 0x891},
    {0x8E2, 0x8E2}, {0x903, 0x903}, {0x93B, 0x93B}, {0x93E, 0x940}, {0x949, 0x94C}, {0x94E, 0x94F},
    {0x982, 0x983}, {0x9BE, 0x9C0}, {0x9C7, 0x9C8}, {0x9CB, 0x9CC}, {0x9D7, 0x9D7}, {0xA03, 0xA03},
    {0xA3E, 0xA40}, {0xA83, 0xA83}, {0xABE, 0xAC0}, {0xAC9, 0xAC9}, {0xACB, 0xACC}, {0xB02, 0xB03},
    {0xB3E, 0xB3E}, {0xB40, 0xB40}, {0xB47, 0xB48}, {0xB4B, 0xB4C}, {0xB57, 0xB57}, {0xBBE, 0xBBF},
    {0xBC1, 0xBC2}, {0xBC6, 0xBC8}, {0xBCA, 0xBCC}, {0xBD7, 0xBD7}, {0xC01, 0xC03}, {0xC41, 0xC44},
    {0xC82, 0xC83}, {0xCBE, 0xCBE}, {0xCC0, 0xCC4}, {0xCC7, 0xCC8}, {0xCCA, 0xCCB}, {0xCD5, 0xCD6},
    {0xD02, 0xD03}, {0xD3E, 0xD40}, {0xD46, 0xD48}, {0xD4A, 0xD4C}, {0xD57, 0xD57}, {0xD82, 0xD83},
    {0xDCF, 0xDD1}, {0xDD8, 0xDDF}, {0xDF2, 0xDF3}, {0xF3E, 0xF3F}, {0xF7F, 0xF7F}, {0x102B, 0x102C},
    {0x1031, 0x1031}, {0x1038, 0x1038}, {0x103B, 0x103C}, {0x1056, 0x1057}, {0x1062, 0x1064}, {0x1067, 0x106D},
    {0x1083, 0x1084}, {0x1087, 0x108C}, {0x108F, 0x108F}, {0x109A, 0x109C}, {0x1680, 0x1680}, {0x1715, 0x1715},
    {0x1734, 0x1734}, {0x17B6, 0x17B6}, {0x17BE, 0x17C5}, {0x17C7, 0x17C8}, {0x180E, 0x180E}, {0x1923, 0x1926},
    {0x1929, 0x192B}, {0x1930, 0x1931}, {0x1933, 0x1938}, {0x1A19, 0x1A1A}, {0x1A55, 0x1A55}, {0x1A57, 0x1A57},
    {0x1A61, 0x1A61}, {0x1A63, 0x1A64}, {0x1A6D, 0x1A72}, {0x1B04, 0x1B04}, {0x1B35, 0x1B35}, {0x1B3B, 0x1B3B},
    {0x1B3D, 0x1B41}, {0x1B43, 0x1B44}, {0x1B82, 0x1B82}, {0x1BA1, 0x1BA1}, {0x1BA6, 0x1BA7}, {0x1BAA, 0x1BAA},
    {0x1BE7, 0x1BE7}, {0x1BEA, 0x1BEC}, {0x1BEE, 0x1BEE}, {0x1BF2, 0x1BF3}, {0x1C24, 0x1C2B}, {0x1C34, 0x1C35},
    {0x1CE1, 0x1CE1}, {0x1CF7, 0x1CF7}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x2064}, {0x2066, 0x206F},
    {0x3000, 0x3000}, {0x302E, 0x302F}, {0xA823, 0xA824}, {0xA827, 0xA827}, {0xA880, 0xA881}, {0xA8B4, 0xA8C3},
    {0xA952, 0xA953}, {0xA983, 0xA983}, {0xA9B4, 0xA9B5}, {0xA9BA, 0xA9BB}, {0xA9BE, 0xA9C0}, {0xAA2F, 0xAA30},
    {0xAA33, 0xAA34}, {0xAA4D, 0xAA4D}, {0xAA7B, 0xAA7B}, {0xAA7D, 0xAA7D}, {0xAAEB, 0xAAEB}, {0xAAEE, 0xAAEF},
    {0xAAF5, 0xAAF5}, {0xABE3, 0xABE4}, {0xABE6, 0xABE7}, {0xABE9, 0xABEA}, {0xABEC, 0xABEC}, {0xD800, 0xF8FF},
    {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x11000, 0x11000}, {0x11002, 0x11002}, {0x11082, 0x11082},
    {0x110B0, 0x110B2}, {0x110B7, 0x110B8}, {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x1112C, 0x1112C},
    {0x11145, 0x11146}, {0x11182, 0x11182}, {0x111B3, 0x111B5}, {0x111BF, 0x111C0}, {0x111CE, 0x111CE},
    {0x1122C, 0x1122E}, {0x11232, 0x11233}, {0x11235, 0x11235}, {0x112E0, 0x112E2}, {0x11302, 0x11303},
    {0x1133E, 0x1133F}, {0x11341, 0x11344}, {0x11347, 0x11348}, {0x1134B, 0x1134D}, {0x11357, 0x11357},
    {0x11362, 0x11363}, {0x11435, 0x11437}, {0x11440, 0x11441}, {0x11445, 0x11445}, {0x114B0, 0x114B2},
    {0x114B9, 0x114B9}, {0x114BB, 0x114BE}, {0x114C1, 0x114C1}, {0x115AF, 0x115B1}, {0x115B8, 0x115BB},
    {0x115BE, 0x115BE}, {0x11630, 0x11632}, {0x1163B, 0x1163C}, {0x1163E, 0x1163E}, {0x116AC, 0x116AC},
    {0x116AE, 0x116AF}, {0x116B6, 0x116B6}, {0x11720, 0x11721}, {0x11726, 0x11726}, {0x1182C, 0x1182E},
    {0x11838, 0x11838}, {0x11930, 0x11935}, {0x11937, 0x11938}, {0x1193D, 0x1193D}, {0x11940, 0x11940},
    {0x11942, 0x11942}, {0x119D1, 0x119D3}, {0x119DC, 0x119DF}, {0x119E4, 0x119E4}, {0x11A39, 0x11A39},
    {0x11A57, 0x11A58}, {0x11A97, 0x11A97}, {0x11C2F, 0x11C2F}, {0x11C3E, 0x11C3E}, {0x11CA9, 0x11CA9},
    {0x11CB1, 0x11CB1}, {0x11CB4, 0x11CB4}, {0x11D8A, 0x11D8E}, {0x11D93, 0x11D94}, {0x11D96, 0x11D96},
    {0x11EF5, 0x11EF6}, {0x13430, 0x13438}, {0x16F51, 0x16F87}, {0x16FF0, 0x16FF1}, {0x1BCA0, 0x1BCA3},
    {0x1D165, 0x1D166}, {0x1D16D, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0xFFFFD},
    {0x100000, 0x10FFFD},
};

// The highest code point; anything above it counts as white space, because the
// category table's first record (U+0000, a control character) answers for it.
constexpr uint32_t kLastCodePoint = 0x10FFFF;

// Binary search over the half-open index span low..high. For c = 0x604 the search settles on
// {0x600, 0x605} and answers true; for 0x606 the span shrinks to nothing between two ranges and
// the answer is false.
bool InSpaceTable(uint32_t c) {
    size_t low = 0;
    size_t high = sizeof kJsSpaceRanges / sizeof kJsSpaceRanges[0];
    while (low < high) {
        size_t mid = (low + high) / 2;
        if (c > kJsSpaceRanges[mid].last) {
            low = mid + 1;
        } else if (c < kJsSpaceRanges[mid].first) {
            high = mid;
        } else {
            return true;
        }
    }
    return false;
}

// Decodes the UTF-8 sequence at p into *c and gives its byte length. A byte that
// does not start a well-formed sequence stands for itself, so malformed text
// still moves forward one byte at a time.
int DecodeUtf8(const unsigned char* p, uint32_t* c) {
    unsigned char b = p[0];
    // The count of leading one bits gives the length. A continuation byte (0x80 to 0xBF) or a byte
    // from 0xF8 up gives 0 and is then returned as itself, just like ASCII.
    int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (length <= 1) {
        *c = b;
        return 1;
    }
    // The shift leaves the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. Bytes E2 80 A8 run 0x2, 0x80, 0x2028.
    uint32_t value = b & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // This test also guards the end of the text: the terminating zero is not a continuation
        // byte, so a sequence cut short there returns before a later byte is read.
        if ((p[i] & 0xC0) != 0x80) {
            *c = b;
            return 1;
        }
        value = (value << 6) | (p[i] & 0x3F);
    }
    *c = value;
    return length;
}

// Gives the first character that is not white space, or the terminating zero when the text is
// empty or blank. Because malformed bytes stand for themselves, a lone byte 0xA0 is skipped like
// U+00A0.
const char* SkipSpace(const char* p) {
    for (;;) {
        uint32_t c;
        int n = DecodeUtf8(reinterpret_cast<const unsigned char*>(p), &c);
        if (c == 0 || !Char_IsJsSpace(c)) return p;
        p += n;
    }
}

// Decides whether a number was the whole text: "12 " passes, "12px" does not and becomes NaN.
bool OnlySpaceFollows(const char* p) { return *SkipSpace(p) == '\0'; }

// The caller must have checked c with Char_IsHexDigit in base 16; whatever is not a digit or
// lower-case letter is taken as upper case, so 'F' gives 15.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Number text of the object layer: see Value_ToNumeric.
void TextToNumeric(RValue* out, const char* text, bool int64) {
    const double nan = NAN;
    const char* p = SkipSpace(text);
    // Empty and blank text count as 0, not NaN.
    if (*p == '\0') {
        Value_InitReal(out, 0.0);
        return;
    }
    // Only an unsigned prefix takes this path; "-0x10" starts with its sign and goes on to strtod
    // below.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        // A prefix without a digit after it, as in "0x" or "0xg", is NaN.
        if (!Char_IsHexDigit(static_cast<unsigned char>(*p), 16)) {
            Value_InitReal(out, nan);
            return;
        }
        uint64_t bits = 0;
        // Unsigned arithmetic wraps, so with more than 16 digits the low 64 bits remain. "0x1F"
        // runs 1, then 1 * 16 + 15 = 31.
        for (; Char_IsHexDigit(static_cast<unsigned char>(*p), 16); ++p) bits = bits * 16 + HexDigitValue(*p);
        if (!OnlySpaceFollows(p)) {
            Value_InitReal(out, nan);
            return;
        }
        int64_t value = static_cast<int64_t>(bits);
        // Values outside the int32 range come out as int64 even when the caller did not ask for
        // it: "0x80000000" gives the int64 2147483648. Sixteen F digits wrap to -1, which fits and
        // gives the real -1. The int64 argument has no effect on decimal text.
        if (int64 || value < INT32_MIN || value > INT32_MAX) {
            Value_InitInt64(out, value);
        } else {
            Value_InitReal(out, static_cast<double>(value));
        }
        return;
    }
    double value;
    if (strncmp(p, "+Infinity", 9) == 0 || strncmp(p, "-Infinity", 9) == 0) {
        value = p[0] == '-' ? -INFINITY : INFINITY;
        p += 9;
    } else if (strncmp(p, "Infinity", 8) == 0) {
        value = INFINITY;
        // Letting only a sign, point or digit through to strtod keeps out the bare words it would
        // accept itself, so "inf" is NaN here.
        p += 8;
    } else if (*p == '+' || *p == '-' || *p == '.' || (*p >= '0' && *p <= '9')) {
        char* end;
        value = strtod(p, &end);
        // strtod consumes nothing from text such as "+" or ".", and its 0 must not pass for a
        // parsed number.
        if (end == p) value = nan;
        p = end;
    } else {
        value = nan;
    }
    Value_InitReal(out, OnlySpaceFollows(p) ? value : nan);
}

}  // namespace

// Code points up to U+00A0 have to be answered by the first line, since the table begins above
// them. Four-byte sequences can decode to more than kLastCodePoint, so that case does arise from
// text.
bool Char_IsJsSpace(uint32_t c) {
    if (c <= 0xA0) return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0;
    if (c == 0x2028) return true;
    if (c > kLastCodePoint) return true;
    return InSpaceTable(c);
}

// base is the number of digits accepted, in either case: 16 takes 0-9 and a-f, and 0 or less takes
// none. Callers with a char must cast it to unsigned char first, or a byte above 0x7F could widen
// to a huge code.
bool Char_IsHexDigit(uint32_t c, int base) {
    static const char kLower[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static const char kUpper[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The digit strings hold 36 characters; the cap keeps i inside them.
    if (base > 36) base = 36;
    for (int i = 0; i < base; ++i) {
        if (c == static_cast<unsigned char>(kLower[i]) || c == static_cast<unsigned char>(kUpper[i])) return true;
    }
    return false;
}

// The result is a real, except for hexadecimal text, which can give an int64. Value_Free is not
// called on out here, unlike in Value_ToPrimitive. A status other than CONVERT_DONE comes only
// from converting an object, and out is then left as it was.
int Value_ToNumeric(RValue* out, const RValue* value, bool int64) {
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    // A bool keeps its value in the real field, so both kinds read the same member.
    case VALUE_BOOL: Value_InitReal(out, value->real); break;
    case VALUE_INT32:
    // Takes the low 32 bits as a signed number and drops the upper half of the payload: 0xFFFFFFFF
    // reads as -1.
    case VALUE_REF: Value_InitReal(out, static_cast<int32_t>(value->bits & 0xFFFFFFFFu)); break;
    // Beyond 2^53 in magnitude the double may be a rounded neighbour of the integer.
    case VALUE_INT64: Value_InitReal(out, static_cast<double>(value->i64)); break;
    case VALUE_NULL:
    case VALUE_UNDEFINED: Value_InitReal(out, 0.0); break;
    case VALUE_STRING: TextToNumeric(out, Value_GetText(value), int64); break;
    case VALUE_OBJECT: {
        ZBObjectBase* object = value->obj;
        // An instance converts to its id without its valueOf being asked, or to NaN while the
        // instanceId hook is not set.
        if (object != nullptr && object->kind == OBJECT_KIND_INSTANCE) {
            Value_InitReal(out, g_Instances.instanceId != nullptr ? g_Instances.instanceId(object) : NAN);
            break;
        }
        TempValue primitive;
        int result = Value_ToPrimitive(&primitive.v, value, HINT_NUMBER);
        if (result != CONVERT_DONE) return result;
        // Recurses once at most: CONVERT_DONE from Value_ToPrimitive means a primitive kind, which
        // the other cases settle. A null object arrives here as NaN.
        return Value_ToNumeric(out, &primitive.v, int64);
    }
    default: break;
    }
    return CONVERT_DONE;
}

// ---- primitive values ----

namespace {

// Kinds outside this list, such as VALUE_OBJECT and VALUE_UNSET, are refused. The conversions
// depend on this to end their recursion after one step.
bool IsPrimitive(const RValue* v) {
    switch (Value_Kind(v)) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
        case VALUE_REF:
            return true;
        default:
            return false;
    }
}

// Calls the method object has under name (an accessor pair read through its
// getter) when it is callable. *found is true when it gave a primitive value,
// which then replaces out. Gives CONVERT_EXCEPTION when a call left a script
// exception pending, else CONVERT_DONE.
int CallForPrimitive(ZBObjectBase* object, const char* name, RValue* out, bool* found) {
    *found = false;
    TempValue method;
    if (Object_GetWithAccessor(object, &method.v, name) == CONVERT_EXCEPTION) return CONVERT_EXCEPTION;
    // A missing or uncallable member is no error: *found stays false and the caller goes on to its
    // next choice.
    if (!JS_IsCallable(&method.v)) return CONVERT_DONE;
    RootHold hold(object);
    TempValue result;
    if (Method_Invoke(object, &result.v, &method.v, 0, nullptr) == CONVERT_EXCEPTION) return CONVERT_EXCEPTION;
    // A method that returns an object is treated as if it had given nothing, and out keeps its old
    // content.
    if (!IsPrimitive(&result.v)) return CONVERT_DONE;
    // out gives up its old value only once a replacement exists. The plain struct copy below hands
    // over ownership without a second reference, which is why the temporary must be reset before
    // it goes out of scope.
    Value_Free(out);
    *out = result.v;
    Value_InitUndefined(&result.v);  // moved into out
    *found = true;
    return CONVERT_DONE;
}

}  // namespace

int Value_ToPrimitive(RValue* out, const RValue* value, int hint) {
    if (IsPrimitive(value)) {
        // Converting in place must stop here, because the Value_Free below would release the very
        // value about to be copied.
        if (out == value) return CONVERT_DONE;
        Value_Free(out);
        Value_CopyInto(out, value);
        return CONVERT_DONE;
    }
    if (Value_Kind(value) == VALUE_OBJECT) return Object_DefaultValue(value->obj, out, hint);
    Error_ReportRuntime("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(Value_Kind(value)));
    return CONVERT_FAILED;
}

// With HINT_NUMBER only valueOf is tried, and NaN stands in when it gives no primitive, so a null
// object also yields NaN. With another hint, toString is tried before valueOf, and CONVERT_FAILED
// reports a null object or that neither gave a primitive.
int Object_DefaultValue(ZBObjectBase* object, RValue* out, int hint) {
    bool found = false;
    if (hint == HINT_NUMBER) {
        if (object != nullptr && CallForPrimitive(object, "valueOf", out, &found) == CONVERT_EXCEPTION) {
            return CONVERT_EXCEPTION;
        }
        if (!found) {
            Value_Free(out);
            Value_InitReal(out, NAN);
            out->flags = 0;
        }
        return CONVERT_DONE;
    }
    if (object == nullptr) return CONVERT_FAILED;
    for (const char* name : {"toString", "valueOf"}) {
        if (CallForPrimitive(object, name, out, &found) == CONVERT_EXCEPTION) return CONVERT_EXCEPTION;
        if (found) return CONVERT_DONE;
    }
    return CONVERT_FAILED;
}

// ---- text ----

namespace {

// Where the decimal point falls and the digits of a finite, positive double:
// the value is 0.<digits> x 10^point.
struct DecimalDigits {
    // Digits without sign or point: 123.45 is "12345" with point 3, and 0.00123 is "123" with
    // point -2.
    std::string digits;
    int point;
};

// Splits scientific text "d[.ddd]e[+-]x" into its digits, trailing zeros
// dropped (one digit at least), and its decimal-point position.
DecimalDigits SplitScientific(const char* text, const char* end) {
    DecimalDigits result{std::string(), 0};
    const char* p = text;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.') result.digits.push_back(*p);
    }
    // The text need not end in a zero byte: the exponent is read up to end.
    int exponent = 0;
    if (p < end) {
        const char* digits = p + 1;
        // std::from_chars accepts a minus sign but no plus, so "+02" would otherwise leave the
        // exponent at 0.
        if (digits < end && *digits == '+') ++digits;
        std::from_chars(digits, end, exponent);
    }
    while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
    // Scientific form has one digit before the point, while this form has none, hence the extra
    // one: "1.2345e+02" becomes "12345" with point 3.
    result.point = exponent + 1;
    return result;
}

// Longest shortest-form scientific text of a double ("d.dddddddddddddddde-308").
constexpr size_t kShortestTextBytes = 64;

std::string LayoutNumber(const DecimalDigits& d, bool negative) {
    std::string text = negative ? "-" : "";
    int k = static_cast<int>(d.digits.size());
    int e = d.point;
    // Small values turn to exponent form below 0.000001: 1e-6 has point -5 and stays plain, 1e-7
    // has point -6. Large ones stay plain while at most 20 zeros pad the digits, so 1e20 (point
    // 21, one digit) is written out and 1e21 becomes "1e+21".
    if (e <= -6 || e > k + 20) {
        text.push_back(d.digits[0]);
        if (k > 1) {
            text.push_back('.');
            text.append(d.digits, 1, std::string::npos);
        }
        text.push_back('e');
        text.push_back(e - 1 >= 0 ? '+' : '-');
        text.append(std::to_string(e - 1 >= 0 ? e - 1 : 1 - e));
    } else if (e > 0) {
        // The digits end before the point, so zeros fill up to it: "12" with point 4 gives "1200".
        if (e >= k) {
            text.append(d.digits);
            text.append(static_cast<size_t>(e - k), '0');
        } else {
            // The point falls inside the digits: "12345" with point 3 gives "123.45".
            text.append(d.digits, 0, static_cast<size_t>(e));
            text.push_back('.');
            text.append(d.digits, static_cast<size_t>(e), std::string::npos);
        }
    } else {
        text.append("0.");
        // A point of zero or less counts the zeros after "0.": "123" with point -2 gives
        // "0.00123".
        text.append(static_cast<size_t>(-e), '0');
        text.append(d.digits);
    }
    return text;
}

// value := a new string of the number's text.
void SetNumberText(RValue* value, double d) {
    if (isnan(d)) {
        Value_InitString(value, "NaN");
    } else if (isinf(d)) {
        Value_InitString(value, d < 0 ? "-Infinity" : "Infinity");
    } else if (d == 0) {
        // Negative zero loses its sign here; Number_ToText would write "-0".
        Value_InitString(value, "0");
    } else {
        char buffer[256];
        Number_ToText(buffer, d, 0, sizeof buffer);
        Value_InitString(value, buffer);
    }
    value->flags = 0;
}

}  // namespace

// Returns the address of the terminating zero, so a caller can go on writing there, or null on bad
// arguments or too little room, with the buffer untouched. digits 0 asks for the shortest text
// that reads back as the same double; a positive count asks for that many significant digits, less
// trailing zeros.
char* Number_ToText(char* buffer, double d, int digits, size_t size) {
    if (buffer == nullptr || digits < 0 || size < static_cast<size_t>(digits) + 10) return nullptr;
    std::string text;
    // The sign is taken apart here and fabs used below, so the digit code sees positive values
    // only. signbit also catches -0, which a comparison with 0 would miss.
    bool negative = signbit(d);
    if (isnan(d)) {
        text = "NaN";
    } else if (isinf(d)) {
        text = negative ? "-Infinity" : "Infinity";
    } else if (d == 0) {
        text = negative ? "-0" : "0";
    } else if (digits == 0) {
        char shortest[kShortestTextBytes];
        // std::to_chars writes no terminating zero; r.ptr is what marks the end of the text.
        std::to_chars_result r = std::to_chars(shortest, shortest + sizeof shortest, fabs(d), std::chars_format::scientific);
        text = LayoutNumber(SplitScientific(shortest, r.ptr), negative);
    } else {
        std::string scientific(static_cast<size_t>(digits) + kShortestTextBytes, '\0');
        // The format puts one digit before the point, so digits - 1 follow it: 123.456 with digits
        // 4 prints "1.235e+02" and is laid out as "123.5".
        int n = snprintf(&scientific[0], scientific.size(), "%.*e", digits - 1, fabs(d));
        if (n < 0 || static_cast<size_t>(n) >= scientific.size()) return nullptr;
        text = LayoutNumber(SplitScientific(scientific.data(), scientific.data() + n), negative);
    }
    // The size test on entry is only a minimum. 1e20 with digits 1 passes it with 11 bytes but
    // needs 22, counting the terminator.
    if (text.size() + 1 > size) return nullptr;
    memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer + text.size();
}

int Value_ToStringJS(RValue* out, const RValue* value) {
    // A copy of the source first: out may be the value itself.
    TempValue source;
    Value_Free(&source.v);
    Value_CopyInto(&source.v, value);
    const RValue* v = &source.v;
    Value_Free(out);
    // If converting an object fails, out stays in this unset state and the status is passed on.
    Value_InitUnset(out);
    out->flags = 0;
    switch (Value_Kind(v)) {
        case VALUE_REAL: SetNumberText(out, v->real); break;
        case VALUE_INT32: SetNumberText(out, static_cast<double>(v->i32)); break;
        // Goes through a double, so large integers can round: 9007199254740993 is written
        // "9007199254740992".
        case VALUE_INT64: SetNumberText(out, static_cast<double>(v->i64)); break;
        case VALUE_REF: SetNumberText(out, static_cast<double>(Value_RefIndex(v))); break;
        case VALUE_STRING:
            Value_CopyInto(out, v);
            out->flags = 0;
            break;
        case VALUE_UNDEFINED: Value_InitString(out, "undefined"); break;
        case VALUE_NULL: Value_InitString(out, "null"); break;
        case VALUE_BOOL: Value_InitString(out, v->real != 0 ? "true" : "false"); break;
        case VALUE_OBJECT: {
            TempValue primitive;
            int result = Value_ToPrimitive(&primitive.v, v, HINT_STRING);
            if (result != CONVERT_DONE) return result;
            return Value_ToStringJS(out, &primitive.v);
        }
        default: Value_InitString(out, "[[unknown]]"); break;
    }
    return CONVERT_DONE;
}

// ---- struct text ----

namespace {

// An object value with a null pointer does not count as a struct, so callers may use v->obj after
// a true answer.
bool IsStructValue(const RValue* v) { return Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr; }

void AppendMember(TextSink* sink, bool* first, int32_t id, const RValue* value) {
    const char* name = Variable_GetName(id);
    // Names such as "@@Dispose@@" are hidden. Returning before *first is cleared keeps a hidden
    // member from leaving a stray separator.
    if (name != nullptr && name[0] == '@' && name[1] == '@') return;
    // The flag is shared by own members and prototype accessors, so the separator is right across
    // both loops.
    if (!*first) TextSink_AppendText(&sink->position, &sink->start, &sink->capacity, ", ");
    *first = false;
    TextSink_AppendText(&sink->position, &sink->start, &sink->capacity, name);
    TextSink_AppendText(&sink->position, &sink->start, &sink->capacity, " : ");
    if (Value_Kind(value) == VALUE_UNDEFINED) {
        TextSink_AppendText(&sink->position, &sink->start, &sink->capacity, "undefined");
    } else if (IsStructValue(value) && VisitedSet_Contains(value->obj)) {
        TextSink_AppendText(&sink->position, &sink->start, &sink->capacity, "\"Warning: recursive struct found\"");
    } else {
        Value_AppendAsText(&sink->position, &sink->start, &sink->capacity, value);
    }
}

// Marks a struct as being written (the visited set) and counts one nesting
// level, undone on every exit path; a struct already marked stays marked.
class VisitScope {
public:
    explicit VisitScope(const void* address) : m_address(VisitedSet_Contains(address) ? nullptr : address) {
        if (m_address != nullptr) VisitedSet_Insert(m_address);
        ++g_TextNestingLevel;
    }
    ~VisitScope() {
        --g_TextNestingLevel;
        if (m_address != nullptr) VisitedSet_Remove(m_address);
    }
    VisitScope(const VisitScope&) = delete;
    VisitScope& operator=(const VisitScope&) = delete;

private:
    // Null when an outer scope made the mark, so only the scope that inserted an address removes
    // it.
    const void* m_address;
};

}  // namespace

// Members appear in the order of the map's buckets, not in the order they were defined. A struct
// with nothing to show gives "{  }", the two spaces coming from the opening and closing pieces. s
// must not be null.
void Struct_ToText(RValue* result, ZBObjectBase* s) {
    ScopedTextSink sink(kMessageTextFirstBlock);
    TextSink_AppendText(&sink.position, &sink.start, &sink.capacity, "{ ");
    {
        VisitScope visit(s);
        bool first = true;
        VarHashMap* map = s->varMap;
        // Null and capacity are tested on each pass because map is read again after every member
        // written; a pointer kept from before could refer to a map that script has since replaced.
        for (int32_t i = 0; map != nullptr && i < map->capacity; ++i) {
            if (!map->IsUsed(i)) continue;
            const RValue* value = map->entries[i].value;
            int32_t id = map->entries[i].key;
            if (value == nullptr || Value_Kind(value) == VALUE_UNSET || id == kStaticsInitialisedId) continue;
            AppendMember(&sink, &first, id, value);
            map = s->varMap;  // a text form may have run script code
        }
        // Property accessors of the prototypes show with their current value.
        for (ZBObjectBase* p = s->prototype; p != nullptr; p = p->prototype) {
            VarHashMap* pmap = p->varMap;
            for (int32_t i = 0; pmap != nullptr && i < pmap->capacity; ++i) {
                if (!pmap->IsUsed(i)) continue;
                const RValue* cell = pmap->entries[i].value;
                // Ordinary prototype members, methods included, are left out; only accessor pairs
                // are shown.
                if (cell == nullptr || !IsStructValue(cell) || cell->obj->kind != OBJECT_KIND_ACCESSOR) continue;
                TempValue current;
                // The getter is run for s, not for the prototype p that holds the accessor, so the
                // text shows this struct's own value.
                Accessor_GetValue(&current.v, const_cast<RValue*>(cell), s, kIndexWholeValue);
                AppendMember(&sink, &first, pmap->entries[i].key, &current.v);
                pmap = p->varMap;
            }
        }
    }
    TextSink_AppendText(&sink.position, &sink.start, &sink.capacity, " }");
    // The old content of result is released only once the text is complete, so it may be the value
    // that refers to s during the walk.
    Value_Free(result);
    Value_InitString(result, sink.start);
    result->flags = 0;
}
