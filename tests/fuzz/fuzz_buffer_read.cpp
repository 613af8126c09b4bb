// Typed reads from a buffer holding outside bytes. The first byte picks the
// buffer type; each of the next eight picks a read (value kind, or a peek or
// seek at a position taken from the buffer); the rest is the buffer's bytes.
// Last, the three digests hash a range whose offset and length are the
// buffer's first eight bytes (the length kept below 2^16).
#include <string.h>

#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr size_t kOps = 8;
constexpr unsigned kKinds = 13;  // value kinds 1 .. 13

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const int32_t type = int32_t(fuzz::TakeSelector(&data, &size, 4));
    uint8_t ops[kOps] = {};
    const size_t opCount = size < kOps ? size : kOps;
    memcpy(ops, data, opCount);
    data += opCount;
    size -= opCount;

    const int32_t index = fuzz::NewBuffer(data, size, type);
    for (size_t i = 0; i < opCount; ++i) {
        const unsigned kind = 1 + ops[i] % kKinds;
        switch (ops[i] / 64) {
            case 0:
            case 1:
                fuzz::Call("buffer_read", {fuzz::Real(index), fuzz::Real(kind)});
                break;
            case 2:
                fuzz::Call("buffer_peek", {fuzz::Real(index), fuzz::Real(double(ops[i]) - 160), fuzz::Real(kind)});
                break;
            default:
                fuzz::Call("buffer_seek", {fuzz::Real(index), fuzz::Real(ops[i] % 3), fuzz::Real(double(ops[i]) - 224)});
                break;
        }
    }
    fuzz::Call("buffer_read", {fuzz::Real(index), fuzz::Real(11)});  // a string up to its NUL
    if (size >= 8) {
        int32_t range[2];
        memcpy(range, data, sizeof range);
        // A wrap buffer's range goes round it as often as its length asks, and
        // a digest costs the bytes it goes over: lengths up to 2^16 go round
        // the buffers of these inputs many times and keep each run short.
        if (range[1] > (1 << 16)) range[1] %= (1 << 16);
        for (const char* digest : {"buffer_crc32", "buffer_md5", "buffer_sha1"}) {
            fuzz::Call(digest, {fuzz::Real(index), fuzz::Real(range[0]), fuzz::Real(range[1])});
        }
    }
    fuzz::FreeRunState();
    return 0;
}
