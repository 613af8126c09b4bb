/*
 * Computes CRC-32, SHA-1 and MD5 values over byte ranges. The two contexts work alike: Update
 * collects bytes into 64-byte blocks and hands full ones to the transform, Final pads the message
 * and appends its length in bits, and ToText prints the result as hex. SHA-1 packs words and
 * length with the high byte first, MD5 with the low byte first. Update may be called many times,
 * then Final once, then ToText; a new message needs a new context, as nothing resets one.
 */
#include "runner/io/Digest.h"

#include <stdio.h>
#include <string.h>

#include <utility>

#include "runner/base/Crc32.h"

// ---- CRC-32 ----

uint32_t Digest_Crc32Continue(uint32_t running, const void* bytes, size_t count) {
    return Crc32_Continue(running, bytes, count);
}

// ---- SHA-1 ----

namespace {

// n must lie between 1 and 31, since n = 0 would shift by 32, which is undefined for a 32-bit
// value. The shifts used here run from 1 to 30.
inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

// Folds one block into hash in place: 16 words are read, stretched to 80, and run through four
// groups of 20 rounds.
void Sha1_ProcessBlock(uint32_t hash[5], const uint8_t block[64]) {
    static const uint32_t kK[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        // High byte first: 61 62 63 80 becomes 0x61626380. The casts come before the shifts so
        // that a byte of 0x80 or more does not shift into the sign bit of an int.
        w[t] = uint32_t(block[t * 4]) << 24 | uint32_t(block[t * 4 + 1]) << 16 | uint32_t(block[t * 4 + 2]) << 8 |
               uint32_t(block[t * 4 + 3]);
    }
    for (int t = 16; t < 80; ++t) w[t] = Rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3], e = hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        // In the first 20 rounds each bit of b picks the bit of c (when 1) or of d (when 0). t /
        // 20 below picks the constant by the same grouping.
        if (t < 20) f = (b & c) | (~b & d);
        else if (t < 40) f = b ^ c ^ d;
        else if (t < 60) f = (b & c) | (b & d) | (c & d);
        else f = b ^ c ^ d;
        uint32_t temp = Rol(a, 5) + f + e + w[t] + kK[t / 20];
        // The words move from e back towards a, so each assignment reads a value not yet
        // overwritten; temp was computed from the old five.
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = temp;
    }
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
}

Sha1Context::Sha1Context() : hash{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u}, block{} {}

void Sha1Context::Update(const void* bytes, size_t count) {
    // An empty update leaves before the state check, so it does not corrupt a finished context.
    if (count == 0) return;
    if (computed || corrupted) {
        corrupted = true;
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count && !corrupted; ++i) {
        block[blockIndex++] = p[i];
        lengthLow += 8;
        // The count grows in steps of 8, so it wraps to exactly 0, after 2^29 bytes, and that
        // moment is the carry into the high half.
        if (lengthLow == 0) {
            ++lengthHigh;
            if (lengthHigh == 0) corrupted = true;
        }
        // A full block is processed at once, so blockIndex is below 64 between calls and Final has
        // room for its 0x80 byte.
        if (blockIndex == 64) {
            Sha1_ProcessBlock(hash, block);
            blockIndex = 0;
        }
    }
}

int Sha1Context::Final() {
    if (corrupted) return 0;
    if (computed) return 1;
    block[blockIndex++] = 0x80;
    // The length takes bytes 56 to 63. With 55 waiting bytes the 0x80 brings the index to 56 and
    // one block is enough; with 56 it becomes 57, so this block is zero-filled and a second one
    // carries the length.
    if (blockIndex > 56) {
        while (blockIndex < 64) block[blockIndex++] = 0;
        Sha1_ProcessBlock(hash, block);
        blockIndex = 0;
    }
    while (blockIndex < 56) block[blockIndex++] = 0;
    for (int i = 0; i < 4; ++i) block[56 + i] = static_cast<uint8_t>(lengthHigh >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i) block[60 + i] = static_cast<uint8_t>(lengthLow >> (24 - 8 * i));
    Sha1_ProcessBlock(hash, block);
    blockIndex = 0;
    memset(block, 0, sizeof block);
    computed = true;
    return 1;
}

void Sha1Context::ToText(char* text) const {
    // Each call writes 8 digits and a zero byte that the next call overwrites; the last zero lands
    // at text[40].
    for (int i = 0; i < 5; ++i) snprintf(text + 8 * i, 9, "%08x", hash[i]);
}

// ---- MD5 ----

namespace {

constexpr uint32_t kMd5T[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kMd5S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                           14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                           4,  11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Step I of the 64: its round's function and word order, its constant and
// shift. Every step is spelled out with constants (files of gigabytes go
// through here).
template <int I>
inline void Md5Step(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t* x) {
    uint32_t f;
    int g;
    if constexpr (I < 16) {
        f = (b & c) | (~b & d);
        g = I;
    } else if constexpr (I < 32) {
        f = (b & d) | (c & ~d);
        // The word order differs per round: step 17 reads word (5 * 17 + 1) % 16 = 6.
        g = (5 * I + 1) % 16;
    } else if constexpr (I < 48) {
        f = b ^ c ^ d;
        g = (3 * I + 5) % 16;
    } else {
        f = c ^ (b | ~d);
        g = (7 * I) % 16;
    }
    const uint32_t temp = d;
    d = c;
    c = b;
    // b is still the old value here, already copied to c, and a is replaced afterwards because the
    // sum needs it.
    b = b + Rol(a + f + kMd5T[I] + x[g], kMd5S[I]);
    a = temp;
}

// The 64 steps over the state words, added back to them at the end.
template <size_t... I>
inline void Md5Steps(uint32_t state[4], const uint32_t* x, std::index_sequence<I...>) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    (Md5Step<int(I)>(a, b, c, d, x), ...);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void Md5_Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Low byte first: 61 62 63 80 becomes 0x80636261.
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    }
    Md5Steps(state, x, std::make_index_sequence<64>());
}

Md5Context::Md5Context() : bits{0, 0}, state{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u}, input{}, digest{} {}

void Md5Context::Update(const void* bytes, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // The fill level of input is not stored but derived from the bit count: after 100 bytes, 800
    // >> 3 is 100 and 100 & 63 is 36. It must be read before count is added.
    uint32_t index = (bits[0] >> 3) & 0x3F;
    uint64_t total = (uint64_t(bits[1]) << 32 | bits[0]) + (uint64_t(count) << 3);
    bits[0] = static_cast<uint32_t>(total);
    bits[1] = static_cast<uint32_t>(total >> 32);
    // Fill the waiting block, then take whole blocks straight from the bytes.
    size_t i = 0;
    if (index > 0) {
        const size_t take = count < 64 - index ? count : 64 - index;
        memcpy(input + index, p, take);
        i = take;
        index += uint32_t(take);
        if (index < 64) return;
        Md5_Transform(state, input);
    }
    for (; i + 64 <= count; i += 64) Md5_Transform(state, p + i);
    if (i < count) memcpy(input, p + i, count - i);
}

void Md5Context::Final() {
    uint8_t length[8];
    // The length is saved first because the padding goes through Update, which raises bits.
    for (int i = 0; i < 4; ++i) length[i] = static_cast<uint8_t>(bits[0] >> (8 * i));
    for (int i = 0; i < 4; ++i) length[4 + i] = static_cast<uint8_t>(bits[1] >> (8 * i));
    uint32_t index = (bits[0] >> 3) & 0x3F;
    // Pads to 56 modulo 64 with 1 to 64 bytes: index 10 takes 46, index 60 takes 60 and ends at
    // 120. The 8 length bytes then complete a block, so Update transforms it and nothing is left
    // waiting.
    uint32_t padLength = index < 56 ? 56 - index : 120 - index;
    static const uint8_t kPadding[64] = {0x80};
    Update(kPadding, padLength);
    Update(length, 8);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) digest[i * 4 + k] = static_cast<uint8_t>(state[i] >> (8 * k));
}

void Md5Context::ToText(char* text) const {
    for (int i = 0; i < 16; ++i) snprintf(text + 2 * i, 3, "%02x", digest[i]);
}
