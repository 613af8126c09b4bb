// Byte buffers: operations on ranges of bytes. Loading and saving files,
// copies between buffers and raw memory, fills, base64 text, digests and zlib
// compression. None of them moves the position.
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <unordered_map>

#include "runner/base/Base64.h"
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/io/Buffer.h"
#include "runner/io/Digest.h"

BufferFileAccess g_BufferFileAccess{};

namespace {

int64_t Mod(int64_t a, int64_t m) {
    int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// The used range: start clamped to 0 .. used - 1, length cut to what is used.
// False when no used byte lies in it.
bool UsedRange(const IBuffer* b, int32_t offset, int32_t size, int64_t* start, int64_t* length) {
    if (b->usedSize <= 0 || b->data == nullptr) return false;
    int64_t s = offset < 0 ? 0 : (offset > b->usedSize - 1 ? b->usedSize - 1 : offset);
    int64_t n = size < 0 ? b->usedSize : size;
    if (n > b->usedSize - s) n = b->usedSize - s;
    *start = s;
    *length = n;
    return n > 0;
}

// Walks the whole range of the digests: pieces of one run, restarting at 0 for
// wrap buffers. A wrap buffer's range goes round as often as its length asks,
// so a digest costs what the same number of bytes of a plain buffer cost: at
// most 2^31 bytes, as for the largest buffer there can be. Each pass is fed to
// the digest as one piece (two when it starts inside the buffer).
template <typename Fn>
void ForWholeRange(const IBuffer* b, int32_t offset, int32_t size, Fn&& piece) {
    if (b->size <= 0 || b->data == nullptr) return;
    if (b->type != eBuffer_Wrap) {
        int64_t s = offset < 0 ? 0 : (offset > b->size - 1 ? b->size - 1 : offset);
        int64_t n = size < 0 ? b->size : size;
        if (n > b->size - s) n = b->size - s;
        if (n > 0) piece(b->data + s, static_cast<size_t>(n));
        return;
    }
    int64_t s = Mod(offset, b->size);
    int64_t left = size < 0 ? b->size : size;
    while (left > 0) {
        int64_t n = left < b->size - s ? left : b->size - s;
        piece(b->data + s, static_cast<size_t>(n));
        left -= n;
        s = 0;
    }
}

bool IsUrl(const char* name) { return strncmp(name, "http://", 7) == 0 || strncmp(name, "https://", 8) == 0; }

// Copies count bytes in pieces that wrap either side at its end (the caller
// has reduced both offsets into range). Gives the final destination offset.
int64_t CopyPieces(uint8_t* dst, int64_t dstLength, int64_t dstOffset, const uint8_t* src, int64_t srcLength,
                   int64_t srcOffset, int64_t count, IBuffer* usedOwner) {
    while (count > 0) {
        int64_t n = count;
        if (n > dstLength - dstOffset) n = dstLength - dstOffset;
        if (n > srcLength - srcOffset) n = srcLength - srcOffset;
        memmove(dst + dstOffset, src + srcOffset, static_cast<size_t>(n));
        if (usedOwner != nullptr) {
            int64_t end = dstOffset + n;
            if (end > usedOwner->usedSize) usedOwner->usedSize = static_cast<int32_t>(end);
        }
        count -= n;
        dstOffset = (dstOffset + n) % dstLength;
        srcOffset = (srcOffset + n) % srcLength;
    }
    return dstOffset;
}

}  // namespace

int64_t g_BufferInflateLimit = int64_t(1) << 30;

// ---- file access ----

void Buffer_SetFileAccess(const BufferFileAccess* access) { g_BufferFileAccess = access ? *access : BufferFileAccess{}; }

uint8_t* Buffer_LoadWholeFile(const char* name, int32_t* sizeOut) {
    *sizeOut = 0;
    if (name == nullptr || IsUrl(name)) return nullptr;
    uint8_t* bytes = nullptr;
    if (g_BufferFileAccess.loadFromSave != nullptr) bytes = g_BufferFileAccess.loadFromSave(name, sizeOut);
    if (bytes == nullptr && g_BufferFileAccess.loadFromBundle != nullptr) bytes = g_BufferFileAccess.loadFromBundle(name, sizeOut);
    if (bytes == nullptr || *sizeOut < 0) {
        if (bytes != nullptr) MEM_FREE(bytes);
        *sizeOut = 0;
        return nullptr;
    }
    return bytes;
}

// ---- copies ----

int32_t Buffer_CopyRegion(IBuffer* destination, const uint8_t* source, int32_t sourceLength, int32_t sourceOffset,
                          int32_t size, int32_t destinationOffset, bool grow, bool destinationWrap, bool sourceWrap) {
    if (destination == nullptr || source == nullptr || sourceLength <= 0) return -1;
    int64_t count = size < 0 ? sourceLength : size;
    int64_t srcOffset = sourceOffset;
    bool wrapSource = false;
    if (sourceWrap) {
        srcOffset = Mod(srcOffset, sourceLength);
        wrapSource = srcOffset + count > sourceLength;
    } else {
        srcOffset = srcOffset < 0 ? 0 : (srcOffset > sourceLength - 1 ? sourceLength - 1 : srcOffset);
        if (count > sourceLength - srcOffset) count = sourceLength - srcOffset;
    }
    int64_t dstOffset = destinationOffset;
    bool wrapDestination = false;
    if (grow && destination->type == eBuffer_Grow) {
        if (dstOffset < 0) dstOffset = 0;
        if (dstOffset + count > kBufferMaxSize) return -1;
        if (dstOffset + count > destination->size) destination->Resize(static_cast<int32_t>(dstOffset + count));
        if (dstOffset + count > destination->size) return -1;
    } else {
        if (destination->size <= 0 || destination->data == nullptr) return -1;
        if (destinationWrap) {
            dstOffset = Mod(dstOffset, destination->size);
            wrapDestination = dstOffset + count > destination->size;
        } else {
            if (dstOffset < 0) dstOffset = 0;
            if (dstOffset >= destination->size) return -1;
            if (count > destination->size - dstOffset) count = destination->size - dstOffset;
        }
    }
    if (count <= 0) return static_cast<int32_t>(dstOffset);
    if (!wrapSource && !wrapDestination) {
        memmove(destination->data + dstOffset, source + srcOffset, static_cast<size_t>(count));
        int64_t end = dstOffset + count;
        if (end > destination->usedSize) destination->usedSize = static_cast<int32_t>(end);
        return static_cast<int32_t>(end);
    }
    return static_cast<int32_t>(CopyPieces(destination->data, destination->size, dstOffset, source, sourceLength,
                                           srcOffset, count, destination));
}

int32_t Buffer_CopyRaw(uint8_t* destination, int32_t destinationLength, const uint8_t* source, int32_t sourceLength,
                       int32_t sourceOffset, int32_t size, int32_t destinationOffset, bool destinationWrap,
                       bool sourceWrap) {
    if (destination == nullptr || source == nullptr || sourceLength <= 0) return -1;
    int64_t count = size < 0 ? sourceLength : size;
    int64_t srcOffset = sourceOffset;
    bool wrapSource = false;
    if (sourceWrap) {
        srcOffset = Mod(srcOffset, sourceLength);
        wrapSource = srcOffset + count > sourceLength;
    } else {
        srcOffset = srcOffset < 0 ? 0 : (srcOffset > sourceLength - 1 ? sourceLength - 1 : srcOffset);
        if (count > sourceLength - srcOffset) count = sourceLength - srcOffset;
    }
    if (destinationLength <= 0) return -1;
    int64_t dstOffset = destinationOffset;
    bool wrapDestination = false;
    if (destinationWrap) {
        dstOffset = Mod(dstOffset, destinationLength);
        wrapDestination = dstOffset + count > destinationLength;
    } else {
        if (dstOffset < 0) dstOffset = 0;
        if (dstOffset >= destinationLength) return -1;
        if (count > destinationLength - dstOffset) count = destinationLength - dstOffset;
    }
    if (count <= 0) return static_cast<int32_t>(dstOffset);
    if (!wrapSource && !wrapDestination) {
        memmove(destination + dstOffset, source + srcOffset, static_cast<size_t>(count));
        return static_cast<int32_t>(dstOffset + count);
    }
    return static_cast<int32_t>(
        CopyPieces(destination, destinationLength, dstOffset, source, sourceLength, srcOffset, count, nullptr));
}

void IBuffer::CopyTo(int32_t sourceOffset, int32_t size_, IBuffer* destination, int32_t destinationOffset,
                     bool skipWhenEmpty) {
    if (destination == nullptr) return;
    if (skipWhenEmpty) {
        int64_t from = sourceOffset < usedSize ? sourceOffset : usedSize;
        int64_t avail = static_cast<int64_t>(usedSize) - from;
        int64_t n = size_ < avail ? size_ : avail;
        if (n == 0) return;
    }
    bool grow = destination->type == eBuffer_Grow || destination->size == 0;
    if (destination == this && size > 0) {
        // Growing the destination would free the bytes being copied: copy them first.
        uint8_t* copy = static_cast<uint8_t*>(MEM_ALLOC_RAW(static_cast<size_t>(size)));
        memcpy(copy, data, static_cast<size_t>(size));
        Buffer_CopyRegion(destination, copy, size, sourceOffset, size_, destinationOffset, grow,
                          destination->type == eBuffer_Wrap, type == eBuffer_Wrap);
        MEM_FREE(copy);
        return;
    }
    Buffer_CopyRegion(destination, data, size, sourceOffset, size_, destinationOffset, grow,
                      destination->type == eBuffer_Wrap, type == eBuffer_Wrap);
}

// ---- files ----

bool IBuffer::Load(const char* fileName, int32_t sourceOffset, int32_t size_, int32_t destinationOffset) {
    if (fileName == nullptr || IsUrl(fileName)) return false;
    int32_t n = 0;
    uint8_t* file = Buffer_LoadWholeFile(fileName, &n);
    if (file == nullptr) return false;
    if (n > 0) {
        int64_t src = sourceOffset < 0 ? 0 : (sourceOffset > n - 1 ? n - 1 : sourceOffset);
        int64_t count = size_ < 0 ? n : size_;
        if (count > n - src) count = n - src;
        int64_t dst = destinationOffset;
        if (type == eBuffer_Grow) {
            if (dst < 0) dst = 0;
            if (dst + count <= kBufferMaxSize) {
                if (dst + count > size) Resize(static_cast<int32_t>(dst + count));
                memcpy(data + dst, file + src, static_cast<size_t>(count));
                NoteUsed(dst + count);
            }
        } else if (size > 0 && data != nullptr) {
            if (type == eBuffer_Wrap) {
                dst = Mod(dst, size);
                CopyPieces(data, size, dst, file, n, src, count, this);
            } else {
                if (dst < 0) dst = 0;
                if (dst < size) {
                    if (count > size - dst) count = size - dst;
                    memcpy(data + dst, file + src, static_cast<size_t>(count));
                    NoteUsed(dst + count);
                }
            }
        }
    }
    MEM_FREE(file);
    return true;
}

bool IBuffer::Save(const char* fileName, int32_t offset, int32_t size_) {
    if (fileName == nullptr || g_BufferFileAccess.writeToSave == nullptr) return false;
    int64_t start = 0, length = 0;
    if (!UsedRange(this, offset, size_, &start, &length)) return g_BufferFileAccess.writeToSave(fileName, "", 0);
    uint8_t* copy = static_cast<uint8_t*>(MEM_ALLOC_RAW(static_cast<size_t>(length)));
    if (copy == nullptr) return false;
    memcpy(copy, data + start, static_cast<size_t>(length));
    bool written = g_BufferFileAccess.writeToSave(fileName, copy, static_cast<int32_t>(length));
    MEM_FREE(copy);
    return written;
}

// ---- base64 ----

void IBuffer::Base64Encode(RValue* result, int32_t offset, int32_t size_) {
    int64_t start = 0, length = 0;
    Value_Free(result);
    if (!UsedRange(this, offset, size_, &start, &length)) {
        Value_InitString(result, "");
        return;
    }
    size_t capacity = static_cast<size_t>((length + 2) / 3 * 4 + 1);
    char* text = static_cast<char*>(MEM_ALLOC_RAW(capacity));
    Base64_Encode(data + start, static_cast<size_t>(length), text, capacity);
    Value_InitString(result, text);
    MEM_FREE(text);
}

bool IBuffer::Base64Decode(const char* text, int32_t destinationOffset, int32_t size_) {
    if (text == nullptr) return false;
    size_t capacity = Base64_DecodedLength(text);
    if (capacity == 0 || capacity > static_cast<size_t>(kBufferMaxSize)) return false;
    uint8_t* bytes = static_cast<uint8_t*>(MEM_ALLOC_RAW(capacity));
    size_t n = Base64_Decode(text, bytes, capacity, false);
    if (n == 0) {
        MEM_FREE(bytes);
        return false;
    }
    Buffer_CopyRegion(this, bytes, static_cast<int32_t>(n), 0, size_, destinationOffset,
                      type == eBuffer_Grow || size == 0, type == eBuffer_Wrap, false);
    MEM_FREE(bytes);
    return true;
}

// ---- digests ----

void IBuffer::Md5(RValue* result, int32_t offset, int32_t size_) {
    if (size <= 0) return;
    Md5Context md5;
    ForWholeRange(this, offset, size_, [&](const uint8_t* p, size_t n) { md5.Update(p, n); });
    md5.Final();
    char text[33];
    md5.ToText(text);
    Value_Free(result);
    Value_InitString(result, text);
}

void IBuffer::Sha1(RValue* result, int32_t offset, int32_t size_) {
    Sha1Context sha;
    ForWholeRange(this, offset, size_, [&](const uint8_t* p, size_t n) { sha.Update(p, n); });
    sha.Final();
    char text[41];
    sha.ToText(text);
    Value_Free(result);
    Value_InitString(result, text);
}

void IBuffer::Crc32(RValue* result, int32_t offset, int32_t size_) {
    uint32_t crc = kDigestCrc32Start;
    ForWholeRange(this, offset, size_, [&](const uint8_t* p, size_t n) { crc = Digest_Crc32Continue(crc, p, n); });
    Value_Free(result);
    Value_InitReal(result, static_cast<double>(crc));
}

// ---- fill ----

void IBuffer::Fill(int32_t offset, int32_t size_, int32_t kind, const RValue* value, int32_t elementLength,
                   bool zeroPadding) {
    if (size <= 0 || data == nullptr || kind < 1 || kind > 13) return;
    // Encode through a scratch buffer of our own so the text kinds and the
    // number kinds share Write's encoding.
    Buffer_Standard scratchBuffer(0, eBuffer_Grow, 1);
    if (scratchBuffer.Write(kind, value) != eBufferStatus_Done) return;
    const uint8_t* element = scratchBuffer.data;
    int64_t elementSize = scratchBuffer.usedSize;
    if (elementSize <= 0) return;

    int64_t length = size_ < 0 ? size : size_;
    int64_t at = offset;
    const bool wrap = type == eBuffer_Wrap;
    if (wrap) {
        at = Mod(at, size);  // the range wraps, as many times as its length asks
    } else {
        if (at < 0 || at >= size) return;
        if (length > size - at) length = size - at;
    }
    if (elementSize > length) return;
    int64_t step = alignment;
    if (elementLength > 0) {
        if (elementSize > elementLength) elementSize = elementLength;
        step = elementLength;
    }
    // Offsets are logical (they run past the end of a wrap buffer); the byte
    // at logical offset x is data[x % size]. Steps are counted from offset 0.
    const int64_t rangeEnd = at + length;
    int64_t highest = 0;
    auto physical = [&](int64_t x) { return wrap ? x % size : x; };
    // Writes bytes x .. x + n - 1, byte i being byteAt(i). On a wrap buffer a
    // run longer than the buffer leaves only its last size bytes behind.
    auto put = [&](int64_t x, int64_t n, auto&& byteAt) {
        int64_t first = wrap && n > size ? n - size : 0;
        for (int64_t i = first; i < n; ++i) data[physical(x + i)] = byteAt(i);
        if (wrap && n - first >= size - physical(x + first)) highest = size;
        else if (physical(x + n - 1) + 1 > highest) highest = physical(x + n - 1) + 1;
    };
    // A wrap range longer than the buffer goes round it again and again. The
    // walk is the same each time it enters a pass at the same distance past
    // the buffer's start, and a run of passes that ends where it began only
    // rewrites the bytes it wrote the time before: once such a run is seen,
    // the walk skips over whole repeats of it, keeping the last passes before
    // the range's end to be walked. The work is then a few passes, not up to
    // 2^31 / size of them.
    bool skipRepeats = wrap && length > 2 * size;
    std::unordered_map<int64_t, int64_t> passEntries;  // distance past the start -> pass
    int64_t pass = -1;
    for (int64_t x = at; rangeEnd - x >= elementSize;) {
        if (skipRepeats && x / size != pass) {
            pass = x / size;
            auto seen = passEntries.emplace(x - pass * size, pass);
            if (!seen.second) {
                const int64_t repeat = (pass - seen.first->second) * size;
                const int64_t room = rangeEnd - x - 2 * size - step - elementSize;
                if (room > 0) x += room / repeat * repeat;
                skipRepeats = false;
            }
        }
        if (physical(x) % step == 0) {
            put(x, elementSize, [&](int64_t i) { return element[i]; });
            x += elementSize;
            continue;
        }
        int64_t next = x + (step - physical(x) % step);
        if (next > rangeEnd) next = rangeEnd;
        if (zeroPadding) {
            put(x, next - x, [](int64_t) { return uint8_t(0); });
        } else if (wrap && physical(x) + (next - x) > size) {
            highest = size;  // the gap runs over the end
        } else if (physical(next - 1) + 1 > highest) {
            highest = physical(next - 1) + 1;
        }
        x = next;
    }
    NoteUsed(highest);
}

// ---- compression ----

uint8_t* IBuffer::Compress(int32_t offset, int32_t size_, int32_t* lengthOut) {
    *lengthOut = 0;
    int64_t start = 0, length = 0;
    if (!UsedRange(this, offset, size_, &start, &length)) return nullptr;
    uLongf capacity = compressBound(static_cast<uLong>(length));
    uint8_t* out = static_cast<uint8_t*>(MEM_ALLOC_RAW(capacity));
    if (out == nullptr) return nullptr;
    if (compress(out, &capacity, data + start, static_cast<uLong>(length)) != Z_OK) {
        MEM_FREE(out);
        return nullptr;
    }
    uint8_t* shrunk = static_cast<uint8_t*>(MEM_REALLOC(out, capacity));
    if (shrunk != nullptr) out = shrunk;
    *lengthOut = static_cast<int32_t>(capacity);
    return out;
}

uint8_t* IBuffer::Decompress(int32_t* lengthOut) {
    *lengthOut = 0;
    if (data == nullptr || usedSize <= 0) return nullptr;
    z_stream z{};
    z.zalloc = Memory_HookArrayAlloc;  // zlib's memory: the engine allocator's hooks
    z.zfree = Memory_HookFreeUser;
    z.next_in = data;
    z.avail_in = static_cast<uInt>(usedSize);
    int code = inflateInit(&z);
    if (code != Z_OK) {
        Console_Printf("inflateInit failed with error:%d\n", code);
        return nullptr;
    }
    const int64_t limit = g_BufferInflateLimit < kBufferMaxSize ? g_BufferInflateLimit : kBufferMaxSize;
    int64_t step = 8192;
    if (static_cast<int64_t>(usedSize) * 2 > step) step = static_cast<int64_t>(usedSize) * 2;
    if (step > limit) step = limit;
    int64_t capacity = step;
    uint8_t* out = static_cast<uint8_t*>(MEM_ALLOC_RAW(static_cast<size_t>(capacity)));
    int64_t total = 0;
    for (;;) {
        z.next_out = out + total;
        z.avail_out = static_cast<uInt>(capacity - total);
        code = inflate(&z, Z_NO_FLUSH);
        total = capacity - z.avail_out;
        if (code == Z_STREAM_END) break;
        if (code == Z_OK && z.avail_out == 0) {
            if (capacity + step > limit) {
                Console_Printf("inflate failed with error:%d %s\n", Z_MEM_ERROR, "inflated data too large");
                MEM_FREE(out);
                inflateEnd(&z);
                return nullptr;
            }
            capacity += step;
            uint8_t* grown = static_cast<uint8_t*>(MEM_REALLOC(out, static_cast<size_t>(capacity)));
            if (grown == nullptr) {
                MEM_FREE(out);
                inflateEnd(&z);
                return nullptr;
            }
            out = grown;
            continue;
        }
        // With room left, Z_OK means inflate took input and wants more: go on;
        // input that ends before the stream does then gives Z_BUF_ERROR.
        if (code == Z_OK) continue;
        Console_Printf("inflate failed with error:%d %s\n", code, z.msg != nullptr ? z.msg : "");
        MEM_FREE(out);
        inflateEnd(&z);
        return nullptr;
    }
    inflateEnd(&z);
    *lengthOut = static_cast<int32_t>(total);
    return out;
}
