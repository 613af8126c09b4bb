#include "runner/base/Crc32.h"

#include <string.h>

namespace {

// The table is computed by the compiler: it exists before any use, and no
// thread can see it half built, so there is nothing to build at start-up.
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

uint32_t Crc32_Continue(uint32_t running, const void* bytes, size_t count) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) running = (running >> 8) ^ kTable.entries[(running ^ p[i]) & 0xFF];
    return running;
}

uint32_t Crc32_Update(const void* bytes, size_t count) { return Crc32_Continue(0xFFFFFFFFu, bytes, count); }

// String hashes given to game code and extensions are this value.
uint32_t Crc32_OfString(const char* text) { return text ? Crc32_Update(text, strlen(text)) : 0xFFFFFFFFu; }
