#include "runner/base/Crc32.h"

#include <string.h>

namespace {
struct Table {
    uint32_t entries[256];
    constexpr Table() : entries() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
    }
};
constexpr Table kTable;
}  // namespace

uint32_t Crc32_Update(uint32_t crc, const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = kTable.entries[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Crc32_Of(const void* data, size_t size) { return Crc32_Update(0, data, size); }

// The engine form over a text: started at 0xFFFFFFFF and not inverted at the
// end (the complement of the standard value), 0xFFFFFFFF for no text. String
// hashes given to game code and extensions are this value.
uint32_t Crc32_OfString(const char* text) { return text ? ~Crc32_Of(text, strlen(text)) : 0xFFFFFFFFu; }
