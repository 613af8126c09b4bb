#include "runner/base/Base64.h"

#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six-bit value of each character; -1 outside the alphabet ('=' included).
struct DecodeTable {
    int8_t value[256];
    constexpr DecodeTable() : value() {
        for (int i = 0; i < 256; ++i) value[i] = -1;
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
};
constexpr DecodeTable kDecode;

int SixBits(char c) { return kDecode.value[static_cast<unsigned char>(c)]; }

Base64ErrorReporter g_reporter = nullptr;

void Report(const char* text) {
    if (g_reporter != nullptr) {
        g_reporter(text);
        return;
    }
    Console_Printf("%s", text);
}

}  // namespace

void Base64_SetErrorReporter(Base64ErrorReporter reporter) { g_reporter = reporter; }

int64_t Base64_Encode(const uint8_t* bytes, size_t length, char* out, size_t capacity) {
    size_t textLength = (length + 2) / 3 * 4;
    if (textLength + 1 > capacity) {
        char text[192];
        snprintf(text, sizeof text,
                 "base64_encode:: error too small a buffer passed in to base64_encode, encoded size %d, buffer size %d\n",
                 static_cast<int>(textLength), static_cast<int>(capacity));
        if (capacity > 0) out[0] = '\0';
        Report(text);
        return -1;
    }
    char* o = out;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *o++ = kAlphabet[(group >> 18) & 63];
        *o++ = kAlphabet[(group >> 12) & 63];
        *o++ = kAlphabet[(group >> 6) & 63];
        *o++ = kAlphabet[group & 63];
    }
    size_t rest = length - i;
    if (rest > 0) {
        // The last one or two bytes, completed with zero bits.
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (rest == 2) group |= uint32_t{bytes[i + 1]} << 8;
        *o++ = kAlphabet[(group >> 18) & 63];
        *o++ = kAlphabet[(group >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        *o++ = '=';
    }
    *o = '\0';
    return static_cast<int64_t>(textLength);
}

size_t Base64_DecodedLength(const char* text) {
    size_t n = strlen(text);
    if (n == 0) return 0;
    n = (n + 3) / 4 * 4;
    // Every group before the last one counts as full; the last group gives one
    // byte per character of it after its first, up to the first '=' or other
    // character outside the alphabet. The last group starts inside the text, and
    // its NUL stops the count when the text ends early.
    const char* last = text + (n - 4);
    size_t tail = 0;
    while (tail < 3 && SixBits(last[tail + 1]) >= 0) ++tail;
    return 3 * (n - 4) / 4 + tail;
}

size_t Base64_Decode(const char* text, uint8_t* out, size_t capacity, bool asText) {
    size_t limit = capacity;
    if (asText) limit = capacity > 0 ? capacity - 1 : 0;
    size_t written = 0;
    auto put = [&](uint8_t b) {
        if (written < limit) out[written++] = b;
    };

    uint32_t group = 0;
    int count = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        int v = SixBits(*p);
        if (v < 0) break;
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            put(static_cast<uint8_t>(group >> 16));
            put(static_cast<uint8_t>(group >> 8));
            put(static_cast<uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    // A final group of k characters (2 or 3) gives k - 1 bytes.
    if (count >= 2) {
        group <<= 6 * (4 - count);
        put(static_cast<uint8_t>(group >> 16));
        if (count == 3) put(static_cast<uint8_t>(group >> 8));
    }
    if (asText && capacity > 0) out[written] = '\0';
    return written;
}
