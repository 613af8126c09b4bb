/*
 * Hashes a byte range in three stages: whole 4-byte blocks, then the 0 to 3 bytes left over, then
 * a final mix of the length and the state.
 */
#include "runner/base/Murmur3.h"

#include <string.h>

uint32_t Hash_Murmur3(const void* bytes, size_t length, uint32_t seed) {
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    const uint32_t c1 = 0xcc9e2d51u;
    const uint32_t c2 = 0x1b873593u;
    uint32_t h = seed;
    size_t blocks = length / 4;
    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k;
        // Copied because data may be unaligned; the word takes the machine's byte order.
        memcpy(&k, data + i * 4, 4);
        k *= c1;
        k = (k << 15) | (k >> 17);
        k *= c2;
        h ^= k;
        h = (h << 13) | (h >> 19);
        h = h * 5 + 0xe6546b64u;
    }
    const uint8_t* tail = data + blocks * 4;
    uint32_t k = 0;
    // Length 7 gives one block and a tail of 3, whose cases fall through to gather bytes 6, 5 and
    // 4.
    switch (length & 3) {
    case 3: k ^= static_cast<uint32_t>(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= static_cast<uint32_t>(tail[1]) << 8; [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = (k << 15) | (k >> 17);
        k *= c2;
        h ^= k;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

uint32_t Hash_String(const char* text) { return Hash_Murmur3(text, strlen(text), 0); }
