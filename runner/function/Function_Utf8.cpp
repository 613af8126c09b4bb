#include "runner/function/Function_Utf8.h"

#include <locale.h>
#include <string.h>
#include <wctype.h>

namespace {

// Decodes the character at s, which takes n bytes (n from Utf8_Step, so none of
// them is the terminator); the bytes a cut-short character lacks count as zero
// bits.
uint32_t DecodeBytes(const uint8_t* s, int n, int announced) {
    uint32_t b1 = n > 1 ? s[1] & 0x3Fu : 0;
    uint32_t b2 = n > 2 ? s[2] & 0x3Fu : 0;
    uint32_t b3 = n > 3 ? s[3] & 0x3Fu : 0;
    switch (announced) {
    case 1: return s[0];
    case 2: return (s[0] & 0x1Fu) << 6 | b1;
    case 3: return (s[0] & 0x0Fu) << 12 | b1 << 6 | b2;
    default: return (s[0] & 0x07u) << 18 | b1 << 12 | b2 << 6 | b3;
    }
}

// The code point at p and its step.
uint32_t DecodeAt(const char* p, int* step) {
    const auto* s = reinterpret_cast<const uint8_t*>(p);
    int n = Utf8_Step(p);
    *step = n;
    if (n == 0) return 0;
    return DecodeBytes(s, n, Utf8_CharLength(s[0]));
}

// The character classes and case mappings of the whole basic plane: the C
// runtime's "C" locale knows only ASCII, its UTF-8 twin knows them all. Made
// once; null when the system lacks it (then only ASCII letters map).
locale_t UnicodeLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

const char* Utf8_Skip(const char* p, int64_t count, int64_t* skipped) {
    int64_t done = 0;
    while (done < count) {
        int n = Utf8_Step(p);
        if (n == 0) break;
        p += n;
        ++done;
    }
    if (skipped != nullptr) *skipped = done;
    return p;
}

const char* Utf8_FindFrom(const char* p, const char* end, const char* sub, size_t n, int64_t* steps) {
    int64_t stepped = 0;
    const char first = sub[0];
    while (static_cast<size_t>(end - p) >= n) {
        // The next byte that could start a match, then the walk up to it:
        // whole runs of ASCII at a time, else one character at a time.
        const char* q = static_cast<const char*>(memchr(p, first, static_cast<size_t>(end - p) - n + 1));
        if (q == nullptr) break;
        while (p < q) {
            if (q - p >= 8) {
                uint64_t w;
                memcpy(&w, p, sizeof w);
                if ((w & 0x8080808080808080ull) == 0) {
                    p += 8;
                    stepped += 8;
                    continue;
                }
            }
            p += Utf8_Step(p);
            ++stepped;
        }
        if (p == q) {
            // The first byte matched; the second is tested before the call.
            if (n == 1 || (q[1] == sub[1] && memcmp(q + 2, sub + 2, n - 2) == 0)) {
                if (steps != nullptr) *steps = stepped;
                return q;
            }
            p += Utf8_Step(p);
            ++stepped;
        }
        // Otherwise q lay inside a character: the search goes on after it.
    }
    if (steps != nullptr) *steps = stepped;
    return nullptr;
}

uint32_t Utf8_Next(const char** cursor) {
    int n = 0;
    uint32_t c = DecodeAt(*cursor, &n);
    *cursor += n;
    return c;
}

uint32_t Utf8_Decode(const char* p) {
    int n = 0;
    return DecodeAt(p, &n);
}

void Utf8_PutChar(char** cursor, uint32_t c) { *cursor += Utf8_Encode(*cursor, c); }

int Utf8_Encode(char* buffer, uint32_t c) {
    auto* out = reinterpret_cast<uint8_t*>(buffer);
    if (c < 0x80) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | ((c >> 6) & 0x1F));
        out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<uint8_t>(0xE0 | ((c >> 12) & 0x0F));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<uint8_t>(0xF0 | ((c >> 18) & 0x07));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 4;
}

int64_t Utf8_Length(const char* text) {
    // The length first (the C library's scan stops at the terminator without
    // reading past it), then a count over known bytes, which the compiler
    // turns into wide operations.
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    size_t n = strlen(text);
    int64_t count = 0;
    for (size_t i = 0; i < n; ++i) count += (s[i] & 0xC0) != 0x80;
    return count;
}

const char* Utf8_FindLastOfEither(const char* text, char c1, char c2) {
    const auto* first = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* p = first + strlen(text);
    const uint32_t w1 = static_cast<uint8_t>(c1);
    const uint32_t w2 = static_cast<uint8_t>(c2);
    for (;;) {
        uint32_t c = Utf8_Decode(reinterpret_cast<const char*>(p));
        if (c == w1 || c == w2) return reinterpret_cast<const char*>(p);
        if (p == first) return nullptr;
        if (*p < 0x80) {
            --p;
        } else {
            do {
                --p;
            } while (p > first && Utf8_IsContinuation(*p));
        }
    }
}

uint32_t Utf8_ToLower(uint32_t c) {
    locale_t locale = UnicodeLocale();
    if (locale == static_cast<locale_t>(0)) return static_cast<uint32_t>(towlower(static_cast<wint_t>(c)));
    return static_cast<uint32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

uint32_t Utf8_ToUpper(uint32_t c) {
    locale_t locale = UnicodeLocale();
    if (locale == static_cast<locale_t>(0)) return static_cast<uint32_t>(towupper(static_cast<wint_t>(c)));
    return static_cast<uint32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

bool Utf8_IsUpper(uint32_t c) {
    locale_t locale = UnicodeLocale();
    if (locale == static_cast<locale_t>(0)) return iswupper(static_cast<wint_t>(c)) != 0;
    return iswupper_l(static_cast<wint_t>(c), locale) != 0;
}

bool Utf8_IsLower(uint32_t c) {
    locale_t locale = UnicodeLocale();
    if (locale == static_cast<locale_t>(0)) return iswlower(static_cast<wint_t>(c)) != 0;
    return iswlower_l(static_cast<wint_t>(c), locale) != 0;
}

bool Utf8_IsSpaceCode(uint32_t c) {
    if (c >= 0x09 && c <= 0x0D) return true;
    if (c < 0x80) return c == 0x20;
    if (c >= 0x2000 && c <= 0x200D) return true;
    switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x180E:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x2060:
    case 0x3000:
    case 0xFEFF: return true;
    default: return false;
    }
}
