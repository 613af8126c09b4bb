// String built-ins: text forms and formatting, joining, measuring, positions
// and slices, searching, case mapping, filtering, replacing, trimming and
// splitting of UTF-8 text.
//
// Positions handed to and from game code count characters from 1 (only the
// byte built-ins count bytes); characters are stepped with the rule of
// Function_Utf8.h. Substring matches compare bytes and are tried only where a
// character starts. Any value may be passed where a text is expected: its text
// form is used.
//
// Main thread only, like all game code.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct RValue;
struct ArrayData;
class ZBObjectBase;

// The format with its placeholders "{0}" .. "{n-1}" replaced by the n texts
// ("{{" and "}}" stand for single braces; n = 0 gives the format unchanged);
// result (released first) becomes the new string.
void String_FormatPlaceholders(RValue* result, const char* format, const char* const* texts, int n);

// result (released first) := text with the first (or, with all, every
// non-overlapping) match of sub replaced, left to right. An empty sub gives a
// copy of the text.
void String_Replace(RValue* result, const char* text, const char* sub, const char* replacement, bool all);

// The trim-set forms: the byte offset of the first byte that remains after
// removing the set's strings from the start, and the byte length that remains
// after removing them from the end; -1 when an element is not a string. Empty
// strings in the set never match.
int64_t String_TrimStartSet(const char* text, const ArrayData* set);
int64_t String_TrimEndSet(const char* text, size_t length, const ArrayData* set);

// string_byte_at for compiled code: the byte at 1-based position (clamped to
// the text), 0 for the empty text.
double String_ByteAt(const char* text, int32_t position);

// result (released first) := a new string of the n bytes (no terminator
// needed in bytes). Longer than the runtime's string limit: reported, and
// result is left undefined.
void String_SetResult(RValue* result, const char* bytes, size_t n);

// ---- the built-ins (registry routines) ----

#define KW_STRING_BUILTIN(name) \
    void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
KW_STRING_BUILTIN(F_String);
KW_STRING_BUILTIN(F_StringExt);
KW_STRING_BUILTIN(F_StringFormat);
KW_STRING_BUILTIN(F_StringConcat);
KW_STRING_BUILTIN(F_StringConcatExt);
KW_STRING_BUILTIN(F_StringJoin);
KW_STRING_BUILTIN(F_StringJoinExt);
KW_STRING_BUILTIN(F_StringRepeat);
KW_STRING_BUILTIN(F_StringHashToNewline);

KW_STRING_BUILTIN(F_StringLength);
KW_STRING_BUILTIN(F_StringByteLength);
KW_STRING_BUILTIN(F_StringCharAt);
KW_STRING_BUILTIN(F_StringOrdAt);
KW_STRING_BUILTIN(F_StringByteAt);
KW_STRING_BUILTIN(F_StringSetByteAt);
KW_STRING_BUILTIN(F_StringCopy);
KW_STRING_BUILTIN(F_StringDelete);
KW_STRING_BUILTIN(F_StringInsert);
KW_STRING_BUILTIN(F_StringPos);
KW_STRING_BUILTIN(F_StringPosExt);
KW_STRING_BUILTIN(F_StringLastPos);
KW_STRING_BUILTIN(F_StringLastPosExt);
KW_STRING_BUILTIN(F_StringCount);
KW_STRING_BUILTIN(F_StringStartsWith);
KW_STRING_BUILTIN(F_StringEndsWith);
KW_STRING_BUILTIN(F_StringForeach);

KW_STRING_BUILTIN(F_StringLower);
KW_STRING_BUILTIN(F_StringUpper);
KW_STRING_BUILTIN(F_StringLetters);
KW_STRING_BUILTIN(F_StringDigits);
KW_STRING_BUILTIN(F_StringLettersDigits);
KW_STRING_BUILTIN(F_StringReplace);
KW_STRING_BUILTIN(F_StringReplaceAll);
KW_STRING_BUILTIN(F_StringTrim);
KW_STRING_BUILTIN(F_StringTrimStart);
KW_STRING_BUILTIN(F_StringTrimEnd);
KW_STRING_BUILTIN(F_StringSplit);
KW_STRING_BUILTIN(F_StringSplitExt);
#undef KW_STRING_BUILTIN
