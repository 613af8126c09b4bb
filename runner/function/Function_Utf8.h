// UTF-8 text routines: stepping, decoding, encoding, counting and comparing
// zero-terminated UTF-8 text by code point.
//
// Nothing here validates its input. Every walker steps by the length that the
// first byte of a character announces (Utf8_CharLength), whatever the following
// bytes are, and every decoder takes the low six bits of each following byte.
// That gives the standard answer on well-formed text and one fixed, non-failing
// walk over malformed bytes, so that positions, lengths and slices computed by
// different built-ins agree on any input.
//
// Invariant of every routine: no byte after the terminating zero is read. A
// character whose announced length runs into the terminator ends at the
// terminator (its missing bytes decode as zero bits), and stepping backward
// never moves before the first byte.
//
// No routine allocates, keeps state or reports anything.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Bytes a character takes, judged on its first byte b alone: below 0x80 one;
// 0xF0-0xF7 four; otherwise three when bit 5 is set (0xE0-0xEF, and also the
// continuation bytes 0xA0-0xBF and 0xF8-0xFF); otherwise two (0xC0-0xDF and the
// continuation bytes 0x80-0x9F).
inline int Utf8_CharLength(uint8_t b) {
    if (b < 0x80) return 1;
    if ((b & 0xF8) == 0xF0) return 4;
    return (b & 0x20) != 0 ? 3 : 2;
}

// A byte of the form 10xxxxxx.
inline bool Utf8_IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Bytes the character at p takes, cut short at the terminator: 0 at the
// terminator itself, else 1 to 4.
inline int Utf8_Step(const char* p) {
    const auto* s = reinterpret_cast<const uint8_t*>(p);
    if (s[0] == 0) return 0;
    int n = Utf8_CharLength(s[0]);
    for (int k = 1; k < n; ++k) {
        if (s[k] == 0) return k;
    }
    return n;
}

// The position after skipping count characters from p (stopping at the
// terminator); *skipped, when given, receives how many were skipped.
const char* Utf8_Skip(const char* p, int64_t count, int64_t* skipped);

// Substring search at character starts: from p (a character start of a text
// whose terminator is at end), the first character start q at which the n > 0
// bytes of sub follow, with q + n <= end; null when there is none. *steps,
// when given, receives the characters stepped from p to q.
const char* Utf8_FindFrom(const char* p, const char* end, const char* sub, size_t n, int64_t* steps);

// The code point at *cursor; the cursor advances by the character's length (not
// at all at the terminator, whose code point is 0).
uint32_t Utf8_Next(const char** cursor);
// The code point at p; nothing advances.
uint32_t Utf8_Decode(const char* p);

// Writes the encoding of c (1 to 4 bytes, no terminator) at *cursor and
// advances it. No check for surrogates or values above 0x10FFFF: bits above
// 21 are dropped.
void Utf8_PutChar(char** cursor, uint32_t c);
// Writes the encoding of c into buffer (room for 4 bytes) and gives its length.
int Utf8_Encode(char* buffer, uint32_t c);

// Characters in the text: the bytes before the terminator that are not
// continuation bytes. On malformed text this may differ from the number of
// steps a walker takes (a stray continuation byte counts none).
int64_t Utf8_Length(const char* text);

// The position of the last character equal to either ASCII character c1 or c2
// (the terminator counts as a character 0), or null.
const char* Utf8_FindLastOfEither(const char* text, char c1, char c2);

// Wide-character case classes and mappings (towlower, towupper, iswupper,
// iswlower) over the whole basic plane, whatever the process locale is.
uint32_t Utf8_ToLower(uint32_t c);
uint32_t Utf8_ToUpper(uint32_t c);
bool Utf8_IsUpper(uint32_t c);
bool Utf8_IsLower(uint32_t c);

// White space: U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680, U+180E,
// U+2000-U+200D, U+2028, U+2029, U+202F, U+205F, U+2060, U+3000, U+FEFF.
bool Utf8_IsSpaceCode(uint32_t c);
// Whether the code point at p is white space.
inline bool Utf8_IsSpace(const char* p) { return Utf8_IsSpaceCode(Utf8_Decode(p)); }
