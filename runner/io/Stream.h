// Byte streams: the runner's small growable byte container for serialising
// data structures to hexadecimal text and back, and for zlib inflation of
// length-framed data. Values are little-endian; texts are stored as a 32-bit
// byte length and the bytes, with no terminator.
//
// Invariants: 0 <= position; data holds size bytes (null when size is 0);
// memory a stream obtains or grows is zero beyond what was copied into it.
#pragma once

#include <stdint.h>

struct ByteStream {
    ByteStream() = default;
    ~ByteStream();
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    // 32-bit byte length (0 for null), then the bytes.
    void WriteString(const char* text);
    // count, or 0 when count <= 0, bytes is null or the stream cannot grow.
    int64_t WriteBytes(const void* bytes, int64_t count);
    // A new zero-terminated text (engine allocator; the caller frees it), or
    // null for length 0 (and for a negative length, which no writer makes).
    char* ReadString();
    // Bytes copied: the smaller of count and what is left.
    int64_t ReadBytes(void* destination, int64_t count);
    // origin 0 start, 1 current, 2 end; the position never goes below 0.
    int64_t Seek(int64_t offset, int32_t origin);
    int64_t GetSize() const { return size; }
    // Replaces the contents with the bytes of the leading run of hex digit
    // pairs of text (either case); the empty text changes nothing.
    void FromHex(const char* text);
    // The bytes before the position as upper-case hex digits (engine
    // allocator; the caller frees it), or null when the position is 0.
    char* ToHex() const;

    bool borrowed = false;   // a view of someone else's bytes: never freed or grown in place
    int64_t size = 0;        // bytes of memory held (the capacity)
    int64_t position = 0;    // next byte read or written
    uint8_t* data = nullptr; // engine-allocator block, or the borrowed bytes, or null

private:
    // Makes room for n bytes at the position; false when memory ran out.
    bool Reserve(int64_t n);
};

// Owned, position 0, capacity zero-filled bytes (none for 0).
void ByteStream_Init(ByteStream* stream, int64_t capacity);
// An owned stream frees its memory (size 0); a borrowed one is left alone.
void ByteStream_Free(ByteStream* stream);
// 0 at or past the end; bytes past the end count as zero.
int32_t ByteStream_ReadInt32(ByteStream* stream);
int64_t ByteStream_ReadInt64(ByteStream* stream);
double ByteStream_ReadDouble(ByteStream* stream);

// Inflates the zlib stream (RFC 1950) at the input's position, appending to
// output. 0 at the end of the stream; zlib's code for damaged data; -3 when
// the input ends first; -1 when the output cannot grow or would grow past the
// inflation limit of the buffers (g_BufferInflateLimit).
int32_t ByteStream_Inflate(ByteStream* input, ByteStream* output);
// Inflates a 32-bit length and that many bytes of zlib data at the input's
// position (length 0: the whole input from its first byte). A new stream
// (delete it) at position 0 holding the inflated bytes, or null.
ByteStream* ZDecompressStream(ByteStream* input);
