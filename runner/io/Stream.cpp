/*
 * Little-endian writers grow the stream through Reserve, while the readers pad or shorten what
 * runs past the end instead of failing. One position serves reading and writing, and size is the
 * capacity, so after a run of writes it is position that marks where the written bytes end; ToHex
 * relies on this. ZDecompressStream frames its input as a borrowed view, lets ByteStream_Inflate
 * append to a new stream, and rewinds that stream for the reader.
 */
#include "runner/io/Stream.h"

#include <string.h>
#include <zlib.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/io/Buffer.h"

namespace {

// Bytes inflated per call into the output.
constexpr uInt kInflateChunk = 16384;

const char kHexDigits[] = "0123456789ABCDEF";

// Gives -1 for every other character, including the terminating zero, which is how FromHex finds
// the end of the digit run.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads n bytes at the position into out, bytes past the end counting as zero;
// the position advances by n. False (nothing moved) at or past the end.
bool ReadPadded(ByteStream* s, uint8_t* out, int n) {
    if (s->position >= s->size) return false;
    // With size 6, position 4 and n 4, two bytes are copied, two stay zero and the position
    // becomes 8. The position can therefore end up beyond size, which later code has to allow for.
    int64_t left = s->size - s->position;
    int64_t take = left < n ? left : n;
    memset(out, 0, static_cast<size_t>(n));
    memcpy(out, s->data + s->position, static_cast<size_t>(take));
    s->position += n;
    return true;
}

uint64_t LoadLE(const uint8_t* p, int n) {
    uint64_t v = 0;
    // The cast comes before the shift because an int could not hold shifts of 32 and more. Bytes
    // 01 02 00 00 give 1 + 2 * 256 = 513.
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

voidpf ZAlloc(voidpf, uInt items, uInt itemSize) {
    return Memory_Alloc(static_cast<size_t>(items) * itemSize, __FILE__, __LINE__, true);
}
void ZFree(voidpf, voidpf block) { Memory_Free(block, 0); }

}  // namespace

ByteStream::~ByteStream() { ByteStream_Free(this); }

// Overwrites the fields without releasing anything, so the stream must not own memory when this is
// called.
void ByteStream_Init(ByteStream* stream, int64_t capacity) {
    stream->borrowed = false;
    stream->position = 0;
    stream->size = capacity > 0 ? capacity : 0;
    stream->data = stream->size > 0 ? static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(stream->size))) : nullptr;
    if (stream->data == nullptr) stream->size = 0;
}

// Leaves position as it was. A second call does nothing, since data is null by then.
void ByteStream_Free(ByteStream* stream) {
    if (stream->borrowed) return;
    if (stream->data != nullptr) MEM_FREE(stream->data);
    stream->data = nullptr;
    stream->size = 0;
}

bool ByteStream::Reserve(int64_t n) {
    int64_t needed = position + n;
    // A borrowed view takes the slow path for any real write, even one that would fit, because it
    // must get its own memory first.
    if (needed <= size && !(borrowed && n > 0)) return true;
    // At least doubling keeps the number of copies low over many small writes: size 8 and position
    // 8 with 4 more bytes need 12, and 16 are allocated.
    int64_t grown = needed > size * 2 ? needed : size * 2;
    if (grown < size) grown = size;
    uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(grown)));
    if (block == nullptr) return false;
    // A borrowed view is copied into memory of the stream's own before the
    // first write, so the owner's bytes are never written or reallocated.
    if (size > 0 && data != nullptr) memcpy(block, data, static_cast<size_t>(size));
    if (!borrowed && data != nullptr) MEM_FREE(data);
    data = block;
    size = grown;
    borrowed = false;
    return true;
}

void ByteStream::WriteInt32(int32_t value) {
    if (!Reserve(4)) return;
    // Shifting the unsigned value makes negative numbers well defined: -2 is stored as FE FF FF
    // FF.
    for (int i = 0; i < 4; ++i) data[position + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    position += 4;
}

void ByteStream::WriteInt64(int64_t value) {
    if (!Reserve(8)) return;
    for (int i = 0; i < 8; ++i) data[position + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    position += 8;
}

void ByteStream::WriteDouble(double value) {
    int64_t bits;
    memcpy(&bits, &value, 8);
    WriteInt64(bits);
}

void ByteStream::WriteString(const char* text) {
    size_t length = text != nullptr ? strlen(text) : 0;
    WriteInt32(static_cast<int32_t>(length));
    if (length > 0) WriteBytes(text, static_cast<int64_t>(length));
}

int64_t ByteStream::WriteBytes(const void* bytes, int64_t count) {
    if (count <= 0 || bytes == nullptr) return 0;
    if (!Reserve(count)) return 0;
    memcpy(data + position, bytes, static_cast<size_t>(count));
    position += count;
    return count;
}

int32_t ByteStream_ReadInt32(ByteStream* stream) {
    uint8_t b[4];
    return ReadPadded(stream, b, 4) ? static_cast<int32_t>(LoadLE(b, 4)) : 0;
}

int64_t ByteStream_ReadInt64(ByteStream* stream) {
    uint8_t b[8];
    return ReadPadded(stream, b, 8) ? static_cast<int64_t>(LoadLE(b, 8)) : 0;
}

double ByteStream_ReadDouble(ByteStream* stream) {
    int64_t bits = ByteStream_ReadInt64(stream);
    double d;
    memcpy(&d, &bits, 8);
    return d;
}

char* ByteStream::ReadString() {
    int32_t length = ByteStream_ReadInt32(this);
    if (length <= 0) return nullptr;
    int64_t left = position < size ? size - position : 0;
    int64_t take = length < left ? length : left;
    // The text holds at most the bytes present; the block is no larger than
    // they need, whatever length the data claims.
    char* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(take) + 1));
    if (text == nullptr) return nullptr;
    // No terminator is written, as the block comes zero-filled and is one byte longer than the
    // text.
    if (take > 0) memcpy(text, data + position, static_cast<size_t>(take));
    position += take;
    return text;
}

int64_t ByteStream::ReadBytes(void* destination, int64_t count) {
    if (destination == nullptr || count <= 0 || position >= size) return 0;
    int64_t n = count < size - position ? count : size - position;
    memcpy(destination, data + position, static_cast<size_t>(n));
    position += n;
    return n;
}

int64_t ByteStream::Seek(int64_t offset, int32_t origin) {
    int64_t p = position;
    switch (origin) {
    case 0: p = offset; break;
    case 1: p = position + offset; break;
    case 2: p = size + offset; break;
    default: break;
    }
    // Only the lower end is clamped. A position past the end is allowed: reads there give nothing,
    // and a write grows the stream to reach it.
    position = p < 0 ? 0 : p;
    return position;
}

void ByteStream::FromHex(const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    int64_t pairs = 0;
    // The order of the tests matters: the second character of a pair is looked at only once the
    // first is known not to be the terminator. "4A6" counts one pair, and the odd 6 is dropped.
    while (text[pairs * 2] != '\0' && text[pairs * 2 + 1] != '\0' && HexValue(text[pairs * 2]) >= 0 &&
           HexValue(text[pairs * 2 + 1]) >= 0) {
        ++pairs;
    }
    // Freeing leaves a borrowed view's fields untouched, so all of them are set again below.
    ByteStream_Free(this);
    data = pairs > 0 ? static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(pairs))) : nullptr;
    size = data != nullptr ? pairs : 0;
    borrowed = false;
    position = 0;
    for (int64_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(HexValue(text[i * 2]) << 4 | HexValue(text[i * 2 + 1]));
}

char* ByteStream::ToHex() const {
    // The position may lie beyond size after a padded read or a seek, so the smaller one bounds
    // the loop.
    int64_t n = position < size ? position : size;
    if (n <= 0) return nullptr;
    char* text = static_cast<char*>(MEM_ALLOC_RAW(static_cast<size_t>(n) * 2 + 1));
    if (text == nullptr) return nullptr;
    for (int64_t i = 0; i < n; ++i) {
        text[i * 2] = kHexDigits[data[i] >> 4];
        text[i * 2 + 1] = kHexDigits[data[i] & 0xF];
    }
    text[n * 2] = '\0';
    return text;
}

int32_t ByteStream_Inflate(ByteStream* input, ByteStream* output) {
    z_stream z{};
    z.zalloc = ZAlloc;
    z.zfree = ZFree;
    int code = inflateInit(&z);
    if (code != Z_OK) return code;
    uint8_t chunk[kInflateChunk];
    const int64_t limit = g_BufferInflateLimit;
    int64_t produced = 0;
    code = Z_OK;
    while (code != Z_STREAM_END) {
        int64_t left = input->size - input->position;
        if (left <= 0) break;
        uInt take = left < kInflateChunk ? static_cast<uInt>(left) : kInflateChunk;
        z.next_in = input->data + input->position;
        z.avail_in = take;
        // The whole piece counts as consumed, even if the zlib stream ends inside it, so the
        // input's position may finish past the stream's last byte.
        input->position += take;
        do {
            z.next_out = chunk;
            z.avail_out = kInflateChunk;
            code = inflate(&z, Z_NO_FLUSH);
            // Z_NEED_DICT is a positive code that the error test below would let through, and no
            // dictionary is ever supplied.
            if (code == Z_NEED_DICT) code = Z_DATA_ERROR;
            if (code == Z_DATA_ERROR || code == Z_MEM_ERROR || code == Z_STREAM_ERROR) {
                inflateEnd(&z);
                return code;
            }
            int64_t have = kInflateChunk - z.avail_out;
            produced += have;
            // The limit is tested before the chunk is appended, so output never receives bytes
            // beyond it. Chunks appended earlier stay in output after a failure.
            if (produced > limit || (have > 0 && output->WriteBytes(chunk, have) != have)) {
                inflateEnd(&z);
                return -1;
            }
        } while (z.avail_out == 0 && code != Z_STREAM_END);
    }
    inflateEnd(&z);
    return code == Z_STREAM_END ? 0 : Z_DATA_ERROR;
}

ByteStream* ZDecompressStream(ByteStream* input) {
    int32_t length = input->position < input->size ? ByteStream_ReadInt32(input) : 0;
    ByteStream packed;
    if (length > 0) {
        int64_t left = input->position < input->size ? input->size - input->position : 0;
        int64_t take = length < left ? length : left;
        // Marking the view as borrowed keeps packed's destructor from freeing the input's bytes.
        packed.borrowed = true;
        // Reading the length can carry the position past size, so the pointer is clamped to the
        // end and take is then 0.
        packed.data = input->data + (input->position < input->size ? input->position : input->size);
        packed.size = take;
        input->position += take;
    } else if (length == 0) {
        ByteStream_Init(&packed, input->size);
        if (input->size > 0) memcpy(packed.data, input->data, static_cast<size_t>(input->size));
        input->position = input->size;
    }
    Console_Printf("ZDecompressStream %d\n", length);
    if (length < 0) return nullptr;  // no writer makes a negative length: the data is damaged
    ByteStream* out = new ByteStream();
    if (ByteStream_Inflate(&packed, out) != 0) {
        delete out;
        return nullptr;
    }
    Console_Printf("Done ZDecompressStream\n");
    // Writing left the position at the end of the inflated bytes. Size may be larger than their
    // count: 20000 bytes arriving as 16384 and 3616 leave a capacity of 32768.
    out->position = 0;
    return out;
}
