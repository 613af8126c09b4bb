/*
 * Reads and writes little-endian values, length-prefixed text, hexadecimal text and zlib data over
 * one growable block of memory. Reads and writes share a single position, so a stream that was
 * just written must be moved back before it is read. Owned growth goes through Reserve, which the
 * write paths call before they copy; numeric reads go through Take, which pads short values with
 * zeros. ZDecompressStream wraps the framed bytes in a temporary stream, and ByteStream_Inflate
 * pulls from that in chunks and appends to a new output stream.
 */
#include "runner/io/ByteStream.h"

#include <string.h>
#include <zlib.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"

namespace {

// Bytes of input taken, and of output made, per inflate call.
constexpr int64_t kInflateChunk = 16384;
// Sizes and positions stay within the 32-bit range.
constexpr int64_t kMaxStreamSize = INT32_MAX;

// Room for count more bytes at the position: the memory grows to the larger
// of what is needed and twice the size, zero-filled beyond what it held.
bool Reserve(ByteStream* s, int64_t count) {
    // A position beyond the size is accepted, since Seek can put it there; the gap is then
    // zero-filled by the growth. With size 4 and position 4, one more byte needs 5 but the memory
    // grows to 8; an empty stream writing 4 bytes gets exactly 4.
    if (s->position < 0) return false;
    const int64_t needed = s->position + count;
    // This test precedes the borrowed one, so a borrowed view can be overwritten in place within
    // its size but cannot grow.
    if (needed <= s->size) return true;
    if (s->borrowed || needed > kMaxStreamSize) return false;
    int64_t grown = s->size * 2;
    if (grown < needed) grown = needed;
    if (grown > kMaxStreamSize) grown = kMaxStreamSize;
    uint8_t* block = static_cast<uint8_t*>(MEM_REALLOC(s->data, static_cast<size_t>(grown)));
    if (block == nullptr) return false;
    // The old size marks where the new bytes begin, so the fill has to happen before size is
    // updated.
    memset(block + s->size, 0, static_cast<size_t>(grown - s->size));
    s->data = block;
    s->size = grown;
    return true;
}

// A value is written whole or not at all: when Reserve fails, neither the bytes nor the position
// change, and the caller is not told.
void Put(ByteStream* s, const void* bytes, int64_t count) {
    if (!Reserve(s, count)) return;
    memcpy(s->data + s->position, bytes, static_cast<size_t>(count));
    s->position += count;
}

// count bytes at the position into out, those beyond the size as zero. The
// position advances by count (a value read whole, so a short read ends past
// the end) or, with onlyPresent, by the bytes present. False at or past the end.
bool Take(ByteStream* s, void* out, int64_t count, bool onlyPresent = false) {
    // Clearing first supplies the zeros for missing bytes. With size 6 and position 4, a 4-byte
    // read gets two stored bytes and two zeros and leaves the position at 8, or at 6 with
    // onlyPresent.
    memset(out, 0, static_cast<size_t>(count));
    if (s->data == nullptr || s->position < 0 || s->position >= s->size) return false;
    int64_t n = s->size - s->position;
    if (n > count) n = count;
    memcpy(out, s->data + s->position, static_cast<size_t>(n));
    s->position += onlyPresent ? n : count;
    return true;
}

// Bytes 01 02 00 00 give 1 + 2 * 256 = 513. Assembling by shifts makes the result independent of
// the machine's byte order, and unsigned arithmetic keeps the top byte out of a signed shift.
int32_t Int32Of(const uint8_t (&b)[4]) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Whatever data pointed to before is overwritten without being freed. A capacity outside the range
// gives an empty stream, which can still grow on its first write.
void ByteStream_Init(ByteStream* stream, int64_t capacity) {
    stream->borrowed = false;
    stream->position = 0;
    stream->size = capacity > 0 && capacity <= kMaxStreamSize ? capacity : 0;
    stream->data = stream->size > 0 ? static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(stream->size))) : nullptr;
    // Keeps size and data in agreement after a failed allocation, so that the bounds checks
    // elsewhere hold.
    if (stream->data == nullptr) stream->size = 0;
}

void ByteStream_Free(ByteStream* stream) {
    if (stream->borrowed) return;
    if (stream->data != nullptr) MEM_FREE(stream->data);
    stream->data = nullptr;
    stream->size = 0;
}

// ---- writes ----

void ByteStream::WriteInt32(int32_t value) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    Put(this, b, 4);
}

void ByteStream::WriteInt64(int64_t value) {
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    Put(this, b, 8);
}

// The bit pattern is copied rather than converted, so ByteStream_ReadDouble gets back the
// identical value.
void ByteStream::WriteDouble(double value) {
    int64_t bits;
    memcpy(&bits, &value, 8);
    WriteInt64(bits);
}

void ByteStream::WriteString(const char* text) {
    const size_t n = text != nullptr ? strlen(text) : 0;
    WriteInt32(static_cast<int32_t>(n));
    if (n > 0) WriteBytes(text, static_cast<int32_t>(n));
}

int32_t ByteStream::WriteBytes(const void* bytes, int32_t count) {
    if (count <= 0 || bytes == nullptr || !Reserve(this, count)) return 0;
    memcpy(data + position, bytes, static_cast<size_t>(count));
    position += count;
    return count;
}

// ---- reads ----

int32_t ByteStream_ReadInt32(ByteStream* stream) {
    uint8_t b[4];
    if (!Take(stream, b, 4)) return 0;
    return Int32Of(b);
}

int64_t ByteStream_ReadInt64(ByteStream* stream) {
    uint8_t b[8];
    if (!Take(stream, b, 8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return static_cast<int64_t>(v);
}

double ByteStream_ReadDouble(ByteStream* stream) {
    int64_t bits = ByteStream_ReadInt64(stream);
    double d;
    memcpy(&d, &bits, 8);
    return d;
}

char* ByteStream::ReadString() {
    // The length advances the position only by the bytes it found.
    uint8_t b[4];
    const int32_t length = Take(this, b, 4, true) ? Int32Of(b) : 0;
    // A negative length (damaged text) gives null like an empty one: a block
    // of length + 1 bytes would be no block at all.
    if (length <= 0) return nullptr;
    // ReadBytes adds no terminator and may copy fewer than length bytes, so the end of the text
    // depends on the block from MEM_ALLOC being zero-filled.
    char* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(length) + 1));
    ReadBytes(text, length);
    return text;
}

// Unlike Take, this leaves the rest of the destination untouched when fewer than count bytes
// remain.
int32_t ByteStream::ReadBytes(void* destination, int32_t count) {
    if (destination == nullptr || count <= 0 || data == nullptr || position < 0 || position >= size) return 0;
    int64_t n = size - position;
    if (n > count) n = count;
    memcpy(destination, data + position, static_cast<size_t>(n));
    position += n;
    return static_cast<int32_t>(n);
}

// The result is not limited to the stream's range. At a negative position reads find nothing and
// writes are refused.
int64_t ByteStream::Seek(int64_t offset, int32_t origin) {
    switch (origin) {
    case 0: position = offset; break;
    case 1: position += offset; break;
    case 2: position = size + offset; break;
    default: break;
    }
    return position;
}

// ---- hexadecimal text ----

void ByteStream::FromHex(const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    int64_t pairs = 0;
    // The first digit is tested for the terminator before the second is looked at, so the scan
    // stays inside the text. "4F2x" stops after one pair and yields the single byte 0x4F.
    while (text[2 * pairs] != '\0' && text[2 * pairs + 1] != '\0' && HexDigit(text[2 * pairs]) >= 0 &&
           HexDigit(text[2 * pairs + 1]) >= 0 && pairs < kMaxStreamSize) {
        ++pairs;
    }
    // Old contents go even when no pair was found: a non-empty text without leading pairs leaves
    // an empty stream. A borrowed block is only let go, and the stream owns its memory from here
    // on.
    if (!borrowed && data != nullptr) MEM_FREE(data);
    borrowed = false;
    data = pairs > 0 ? static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(pairs))) : nullptr;
    size = data != nullptr ? pairs : 0;
    position = 0;
    for (int64_t i = 0; i < size; ++i) {
        data[i] = static_cast<uint8_t>(HexDigit(text[2 * i]) << 4 | HexDigit(text[2 * i + 1]));
    }
}

char* ByteStream::ToHex() const {
    if (position <= 0 || data == nullptr) return nullptr;
    static const char kDigits[] = "0123456789ABCDEF";
    // The position can lie past the size after a Seek or a short read, so the count is limited to
    // bytes that exist.
    const int64_t n = position < size ? position : size;
    char* text = static_cast<char*>(MEM_ALLOC_RAW(static_cast<size_t>(2 * n + 1)));
    for (int64_t i = 0; i < n; ++i) {
        text[2 * i] = kDigits[data[i] >> 4];
        text[2 * i + 1] = kDigits[data[i] & 15];
    }
    text[2 * n] = '\0';
    return text;
}

// ---- inflation ----

int32_t ByteStream_Inflate(ByteStream* input, ByteStream* output, int64_t maxOutput) {
    z_stream z{};
    z.zalloc = Memory_HookArrayAlloc;  // zlib's memory: the engine allocator's, zero-filled
    z.zfree = Memory_HookFreeUser;
    int code = inflateInit(&z);
    if (code != Z_OK) return code;
    uint8_t chunk[kInflateChunk];
    int32_t result = -3;  // the input ran out before the end of the stream
    bool ended = false;
    while (!ended) {
        if (input->data == nullptr || input->position < 0 || input->position >= input->size) break;
        int64_t take = input->size - input->position;
        if (take > kInflateChunk) take = kInflateChunk;
        z.next_in = input->data + input->position;
        z.avail_in = static_cast<uInt>(take);
        input->position += take;
        do {
            z.next_out = chunk;
            z.avail_out = static_cast<uInt>(kInflateChunk);
            code = inflate(&z, Z_NO_FLUSH);
            // Z_NEED_DICT is a positive code that the error test below would not catch; no
            // dictionary can be supplied, so it counts as damaged data.
            if (code == Z_NEED_DICT) code = Z_DATA_ERROR;
            // Z_BUF_ERROR is deliberately absent from this list: it only means no progress was
            // possible, as when the previous call filled the chunk exactly and no input is left.
            // The loop then goes on to fetch more input.
            if (code == Z_DATA_ERROR || code == Z_MEM_ERROR || code == Z_STREAM_ERROR) {
                inflateEnd(&z);
                return code;
            }
            int64_t made = kInflateChunk - z.avail_out;
            bool enough = false;
            // The limit applies to the output's position, not to the bytes of this call, and a
            // negative maxOutput means no limit. With a limit of 20000, the first full chunk
            // leaves 16384 written, and the second is cut to 3616.
            if (maxOutput >= 0 && output->position + made >= maxOutput) {
                made = maxOutput - output->position;
                enough = true;
            }
            if (made > 0 && output->WriteBytes(chunk, static_cast<int32_t>(made)) != made) {
                inflateEnd(&z);
                return -1;
            }
            if (code == Z_STREAM_END || enough) {
                ended = true;
                result = 0;
                break;
            }
        } while (z.avail_out == 0);
        // Input this call did not take is given again from where it stopped.
        input->position -= z.avail_in;
    }
    inflateEnd(&z);
    return result;
}

ByteStream* ZDecompressStream(ByteStream* input, int64_t maxOutput) {
    int32_t length = 0;
    if (input->position < input->size) length = ByteStream_ReadInt32(input);
    ByteStream compressed;
    if (length != 0) {
        // Read as unsigned: a length past the bytes left takes what is left.
        int64_t left = input->size - input->position;
        // A length field cut short moves the position past the end: with size 6 and position 4 it
        // ends at 8, making left -2.
        if (left < 0) left = 0;
        int64_t n = static_cast<int64_t>(static_cast<uint32_t>(length));
        if (n > left) n = left;
        // A view avoids copying the data, and marking it borrowed lets the shared ByteStream_Free
        // below run for both branches without releasing the input's memory.
        compressed.borrowed = true;
        compressed.data = n > 0 ? input->data + input->position : nullptr;
        compressed.size = n;
        // The input moves past the whole framed block, however much of it zlib goes on to use, so
        // that whatever follows can be read next.
        input->position += n;
    } else {
        // Also reached when the input was already at its end, since length then stays 0. The copy
        // starts at the first byte of the input, not at its position.
        ByteStream_Init(&compressed, input->size);
        if (compressed.size > 0) memcpy(compressed.data, input->data, static_cast<size_t>(compressed.size));
        input->position = input->size;
    }
    Console_Printf("ZDecompressStream %d\n", length);
    ByteStream* output = new ByteStream();
    const int32_t result = ByteStream_Inflate(&compressed, output, maxOutput);
    ByteStream_Free(&compressed);
    if (result != 0) {
        ByteStream_Free(output);
        delete output;
        return nullptr;
    }
    Console_Printf("Done ZDecompressStream\n");
    // Until here the position held the number of inflated bytes; the rewind lets the caller read
    // from the start.
    output->position = 0;
    return output;
}
