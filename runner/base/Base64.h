// Base64 coding with the standard alphabet (A-Z, a-z, 0-9, '+', '/') and '='
// as the fill character. Callers own the buffers; nothing is allocated here.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Writes the Base64 text of the bytes and a NUL into out. When the text and its
// NUL do not fit the capacity, the error reporter is told, out receives an empty
// text (when the capacity allows one byte) and the result is -1; otherwise the
// result is the length of the text without its NUL.
int64_t Base64_Encode(const uint8_t* bytes, size_t length, char* out, size_t capacity);

// Bytes needed to decode the text: never fewer than Base64_Decode yields.
size_t Base64_DecodedLength(const char* text);

// Decodes characters up to the end of the text, a '=' or the first character
// outside the alphabet. Writes at most capacity bytes, or in text mode at most
// capacity - 1 bytes and a NUL. The result is the number of bytes written (the
// NUL not counted).
size_t Base64_Decode(const char* text, uint8_t* out, size_t capacity, bool asText);

// Where the encoder's too-small-buffer report goes. The runtime installs its
// error reporter at start-up; until then (and after null) the text goes to the
// debug console.
typedef void (*Base64ErrorReporter)(const char* text);
void Base64_SetErrorReporter(Base64ErrorReporter reporter);
