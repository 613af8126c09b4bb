// A small growable byte container for serialisation: little-endian numbers,
// texts stored with a 32-bit length and no terminator, the upper-case
// hexadecimal text of what was written (read back in either case), and the
// zlib inflation of length-framed data. The containers' text form and the
// sprite loader's alpha blocks go through it.
#pragma once

#include <stdint.h>

struct ByteStream {
    bool borrowed = false;    // a view of someone else's bytes: freeing it frees nothing
    int64_t size = 0;         // bytes of memory held (the capacity)
    int64_t position = 0;     // the next byte read or written
    uint8_t* data = nullptr;  // engine allocator, or null

    // Each write grows the memory when the value does not fit before the
    // size, to the larger of what it needs and twice the size, and advances
    // the position by what it wrote.
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    // A 32-bit byte length (0 for null), then the bytes without terminator.
    void WriteString(const char* text);
    // The bytes written: count, or 0 when count <= 0, there are no bytes or
    // the memory could not grow.
    int32_t WriteBytes(const void* bytes, int32_t count);

    // A new zero-terminated text (engine allocator; the caller frees it) of
    // the length read, holding the bytes present; null for length 0. The
    // length and the text advance the position by the bytes they found.
    char* ReadString();
    // The number of bytes copied: the smaller of count and what is left.
    int32_t ReadBytes(void* destination, int32_t count);
    // origin 0 from the start, 1 from the position, 2 from the size; other
    // origins leave the position. Gives the position.
    int64_t Seek(int64_t offset, int32_t origin);
    int64_t GetSize() const { return size; }

    // The stream becomes the bytes of the leading run of hexadecimal digit
    // pairs (a final single digit is ignored), position 0. An empty text
    // changes nothing.
    void FromHex(const char* text);
    // A new text (engine allocator) of the bytes before the position, two
    // upper-case digits each; null when nothing was written.
    char* ToHex() const;
};

// Owned, position 0, zero-filled memory of capacity bytes (none for 0).
void ByteStream_Init(ByteStream* stream, int64_t capacity);
// An owned stream frees its memory and its size becomes 0; a borrowed one is
// not touched.
void ByteStream_Free(ByteStream* stream);

// Values at the position, bytes beyond the size counting as zero; the
// position advances by the value's size, so a value cut short leaves it past
// the end. 0, and the position left, at or past the end.
int32_t ByteStream_ReadInt32(ByteStream* stream);
int64_t ByteStream_ReadInt64(ByteStream* stream);
double ByteStream_ReadDouble(ByteStream* stream);

// Inflates the zlib data (RFC 1950) of input from its position, appending to
// output at its position. Inflation also ends, as done, once maxOutput bytes
// are out: the callers need no more, and a few bytes of crafted data could
// otherwise ask for gigabytes. 0 when done, the zlib code of a data or memory
// error, -3 for a stream that asks for a dictionary or ends before it is
// complete, -1 when output cannot grow.
int32_t ByteStream_Inflate(ByteStream* input, ByteStream* output, int64_t maxOutput);

// The inflated bytes of a 32-bit little-endian length L and L bytes of zlib
// data at the input's position (L = 0: the whole input is the zlib data), at
// most maxOutput of them, in a new stream at position 0 (the caller frees it
// with ByteStream_Free and delete); its size is its grown capacity, zero
// beyond the inflated bytes. Null when the data is damaged or ends early.
ByteStream* ZDecompressStream(ByteStream* input, int64_t maxOutput);
