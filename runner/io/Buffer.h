// Byte buffers: a block of memory with a type, an alignment, a read and write
// position and a used size. Game code reads and writes typed values in them
// through the buffer built-ins (BufferManager.h); the runner uses the same
// object as its general growable byte container.
//
// Invariants:
// - alignment is a power of two from 1 to 512; data is the raw block rounded up
//   to it (buffers that allocated their block) or the adopted memory itself.
// - 0 <= usedSize <= size; position >= 0 (it may lie past the size).
// - wrapPhase is 0 for every type but wrap; for wrap buffers it is the logical
//   stream offset of byte 0 modulo the alignment.
// - Value operations never touch memory outside [data, data + size).
//
// Main thread only; extension threads take "g_pBufferMutex" (BufferManager.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runner/code/Code_Value.h"

// Buffer types, as game code numbers them.
enum BufferType : int32_t {
    eBuffer_Fixed = 0,    // fixed size; a value that does not fit is refused
    eBuffer_Grow = 1,     // the size grows when a write runs past the end
    eBuffer_Wrap = 2,     // the position wraps from the end back to the start
    eBuffer_Fast = 3,     // fixed size, single bytes only
    eBuffer_Vertex = 4,   // behaves as fixed
};

// Value kinds: how a value is encoded (all multi-byte values little-endian).
enum BufferDataType : int32_t {
    eBuffer_U8 = 1,
    eBuffer_S8 = 2,
    eBuffer_U16 = 3,
    eBuffer_S16 = 4,
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F16 = 7,
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_Bool = 10,
    eBuffer_String = 11,  // text bytes and a zero byte
    eBuffer_U64 = 12,
    eBuffer_Text = 13,    // text bytes, no terminator
};

// Statuses of Write, WriteRaw and Read.
enum BufferStatus : int32_t {
    eBufferStatus_Done = 0,
    eBufferStatus_BadKind = -1,    // bad kind or text, or a read outside the buffer
    eBufferStatus_NoRoom = -2,     // the value does not fit
    eBufferStatus_RawKind = -4,    // raw write (or fast-buffer access) of a kind other than 1
};

// Seek bases.
enum BufferSeekBase : int32_t {
    eBufferSeek_Start = 0,
    eBufferSeek_Relative = 1,
    eBufferSeek_End = 2,
};

// The largest alignment a buffer keeps.
constexpr int32_t kBufferMaxAlignment = 512;
// Sizes and positions are 32-bit; no buffer grows past this many bytes (the
// block holds the size plus the alignment).
constexpr int32_t kBufferMaxSize = INT32_MAX - kBufferMaxAlignment;

// Element size of a kind: 1, 2, 4 or 8; 0 for the texts and unknown kinds.
int32_t Buffer_KindSize(int32_t kind);
// The alignment kept for a requested one: reduced modulo 512, then rounded up
// to a power of two (0 and 1 give 1).
int32_t Buffer_AlignmentFor(int32_t requested);

// IEEE 754 binary16: from a double (taken as a 32-bit float first; dropped
// mantissa bits rounded to nearest, ties away from zero) and back (exact).
uint16_t Half_FromFloat(double value);
float Half_ToFloat(uint16_t bits);

class IBuffer {
public:
    // A zero-filled buffer of size bytes that owns its block.
    IBuffer(int32_t size, int32_t type, int32_t requestedAlignment);
    // A buffer over memory given by the caller; it frees the memory when owns.
    IBuffer(void* memory, int32_t size, int32_t type, int32_t requestedAlignment, bool owns);
    // No block, size 0, alignment 1, grow.
    IBuffer();
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // ---- single values ----
    virtual int32_t Write(int32_t kind, const RValue* value);
    virtual int32_t WriteRaw(int32_t kind, const void* bytes, int32_t count);
    // result: an initialised value; its old contents are released.
    virtual int32_t Read(int32_t kind, RValue* result);
    virtual int32_t Seek(int32_t base, int32_t offset);
    // Leaves result untouched when nothing can be read at offset.
    virtual void Peek(int32_t offset, int32_t kind, RValue* result);
    virtual void Poke(int32_t offset, int32_t kind, const RValue* value);

    // ---- byte regions (BufferRegion.cpp) ----
    bool Save(const char* fileName, int32_t offset, int32_t size);
    bool Load(const char* fileName, int32_t sourceOffset, int32_t size, int32_t destinationOffset);
    void Base64Encode(RValue* result, int32_t offset, int32_t size);
    bool Base64Decode(const char* text, int32_t destinationOffset, int32_t size);
    void Md5(RValue* result, int32_t offset, int32_t size);
    void Sha1(RValue* result, int32_t offset, int32_t size);
    void Crc32(RValue* result, int32_t offset, int32_t size);
    // The used size afterwards. A negative size changes nothing.
    int32_t Resize(int32_t newSize);
    void CopyTo(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset,
                bool skipWhenEmpty);
    void Fill(int32_t offset, int32_t size, int32_t kind, const RValue* value, int32_t elementLength,
              bool zeroPadding);
    // A new engine-allocator block holding the zlib stream of the used range,
    // and its length; null for an empty range or a zlib failure.
    uint8_t* Compress(int32_t offset, int32_t size, int32_t* lengthOut);
    // A new engine-allocator block holding the inflated used range, and its
    // length; null when the bytes are no complete zlib stream or would inflate
    // past g_BufferInflateLimit.
    uint8_t* Decompress(int32_t* lengthOut);

    // ---- helpers for the runner's own users ----
    // Bytes written or read (element size x count, cut to what fits).
    int32_t WriteBytes(const void* bytes, int32_t elementSize, int32_t count);
    int32_t ReadBytes(void* destination, int32_t elementSize, int32_t count);
    // Write of kind 11; its status.
    int32_t WriteString(const char* text);
    // A copy (engine allocator; the caller frees it) of the kind-11 text at the
    // position, or null.
    char* ReadString();

    uint8_t* rawBlock = nullptr;  // the block as allocated or adopted; null when none
    int32_t blockSize = 0;        // size + alignment: the bytes asked of the allocator
    uint8_t* data = nullptr;      // first content byte
    int32_t size = 0;             // content bytes
    int32_t alignment = 1;        // power of two, 1 to 512
    int32_t type = eBuffer_Grow;  // BufferType
    int32_t position = 0;         // next sequential read or write; may lie past the size
    int32_t usedSize = 0;         // highest offset reached by a write, at most size
    int32_t wrapPhase = 0;        // wrap buffers: logical offset of byte 0 modulo the alignment
    RValue scratch;               // undefined when idle; used by WriteString and ReadString
    bool ownsMemory = true;       // the destructor frees rawBlock only when set
    int32_t refCount = 0;         // pending asynchronous loads into this buffer
    int32_t audioRefCount = 0;    // buffer sounds and queued chunks that play from its bytes

protected:
    // Rounds the position up to the alignment (logical offset for wrap
    // buffers) and wraps it into the buffer; false for a wrap buffer of size 0.
    bool AlignPosition();
    // Raises the used size to end, at most the size.
    void NoteUsed(int64_t end);
};

// Types 0, 1, 2 and 4.
class Buffer_Standard final : public IBuffer {
public:
    using IBuffer::IBuffer;
    ~Buffer_Standard() override = default;
};

// Type 3: byte-at-a-time access with one bounds test, no alignment, growth or
// wrapping. Only kind 1 is accepted.
class Buffer_Fast final : public IBuffer {
public:
    using IBuffer::IBuffer;
    ~Buffer_Fast() override = default;
    int32_t Write(int32_t kind, const RValue* value) override;
    int32_t Read(int32_t kind, RValue* result) override;
    void Peek(int32_t offset, int32_t kind, RValue* result) override;
    void Poke(int32_t offset, int32_t kind, const RValue* value) override;
};

// ---- region copies ----

// Copies size bytes (all of the source when negative) from source + sourceOffset
// into destination at destinationOffset. grow: the destination may grow (a grow
// buffer); the wrap flags let either side wrap at its end. Gives the
// destination offset after the last byte copied, or -1 when nothing could be.
int32_t Buffer_CopyRegion(IBuffer* destination, const uint8_t* source, int32_t sourceLength, int32_t sourceOffset,
                          int32_t size, int32_t destinationOffset, bool grow, bool destinationWrap, bool sourceWrap);
// The same between two raw memory areas, without growth or a used size.
int32_t Buffer_CopyRaw(uint8_t* destination, int32_t destinationLength, const uint8_t* source, int32_t sourceLength,
                       int32_t sourceOffset, int32_t size, int32_t destinationOffset, bool destinationWrap,
                       bool sourceWrap);

// Decompress refuses streams that inflate past this many bytes (1 GiB unless
// changed): a few bytes of crafted input can otherwise ask for gigabytes.
extern int64_t g_BufferInflateLimit;

// ---- file access ----
// The file layer the buffers load and save through: whole-file reads from the
// save area and from the game's bundle folder (a new engine-allocator block and
// its size, or null when the file is not there) and whole-file writes into the
// save area (false when the file could not be opened for writing). The file
// layer installs it at start-up; until then every load and save fails.
struct BufferFileAccess {
    uint8_t* (*loadFromSave)(const char* name, int32_t* sizeOut);
    uint8_t* (*loadFromBundle)(const char* name, int32_t* sizeOut);
    bool (*writeToSave)(const char* name, const void* bytes, int32_t length);
};
void Buffer_SetFileAccess(const BufferFileAccess* access);
// What is installed now.
extern BufferFileAccess g_BufferFileAccess;
// The whole file from the save area, else from the bundle folder; null when it
// is in neither or the name is an http or https address.
uint8_t* Buffer_LoadWholeFile(const char* name, int32_t* sizeOut);
