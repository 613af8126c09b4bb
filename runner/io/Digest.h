// Checksums and digests: the engine's CRC-32 form, SHA-1 (FIPS 180-1) and MD5
// (RFC 1321), and their text forms.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The engine CRC-32: the reflected 0xEDB88320 CRC started at 0xFFFFFFFF with no
// final inversion, so it is the bitwise complement of the standard CRC-32 of
// the same bytes. running is the value so far (kDigestCrc32Start to begin);
// ranges made of several pieces continue from one piece to the next.
constexpr uint32_t kDigestCrc32Start = 0xFFFFFFFFu;
uint32_t Digest_Crc32Continue(uint32_t running, const void* bytes, size_t count);

class Sha1Context {
public:
    Sha1Context();
    // Adds bytes. After Final (or once corrupted) the context becomes corrupted
    // and nothing is added.
    void Update(const void* bytes, size_t count);
    // 1 when the digest is ready (now or before), 0 when the context is corrupted.
    int Final();
    // 40 lower-case hex digits and a zero byte into text (41 bytes).
    void ToText(char* text) const;

    uint32_t hash[5];            // the five hash words
    uint32_t lengthLow = 0;      // message length in bits, low half
    uint32_t lengthHigh = 0;     // message length in bits, high half
    uint8_t block[64];           // the block being filled
    int32_t blockIndex = 0;      // bytes in block
    bool computed = false;       // Final has run
    bool corrupted = false;      // the length overflowed or Update came after Final
};

class Md5Context {
public:
    Md5Context();
    void Update(const void* bytes, size_t count);
    // Pads, processes the last block and writes digest.
    void Final();
    // 32 lower-case hex digits and a zero byte into text (33 bytes).
    void ToText(char* text) const;

    uint32_t bits[2];     // bit count, low then high
    uint32_t state[4];    // the four state words
    uint8_t input[64];    // the block being filled
    uint8_t digest[16];   // written by Final
};

void Md5_Transform(uint32_t state[4], const uint8_t block[64]);
void Sha1_ProcessBlock(uint32_t hash[5], const uint8_t block[64]);
