/*
 * Decodes 32-bit words from a package in memory; U32 alone reads and advances. Float, text and
 * table reads go through it, so they share its lasting failure flag. Callers can chain reads and
 * test the flag once.
 */
#include "runner/sequence/Sequence_Read.h"

#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"

uint32_t SeqCursor::U32() {
    uint32_t v = 0;
    if (failed || !DataPackage_ReadU32(data, size, pos, &v)) {
        failed = true;
        return 0;
    }
    pos += 4;
    return v;
}

float SeqCursor::F32() {
    const uint32_t bits = U32();
    float f;
    // Copies the bits unconverted: 0x3F800000 gives 1.0.
    memcpy(&f, &bits, 4);
    return f;
}

const char* SeqCursor::Text() {
    const uint32_t offset = U32();
    // Null without failure means no text, so callers must check the flag to tell the two apart.
    if (failed || offset == 0) return nullptr;
    const char* text = DataPackage_TextAt(data, size, offset);
    if (text == nullptr) failed = true;
    return text;
}

bool SeqCursor::Fits(uint32_t count, size_t minBytes) {
    if (failed) return false;
    // Testing pos first keeps size - pos from wrapping below zero.
    if (pos > size || uint64_t(count) * minBytes > uint64_t(size - pos)) failed = true;
    return !failed;
}

uint32_t SeqCursor::RecordOffset(size_t table, uint32_t i) {
    pos = table + size_t(i) * 4;
    return U32();
}

bool SeqCursor_OpenTable(const DataPackage_Chunk& chunk, const char* what, SeqCursor* cursor, uint32_t* count,
                         size_t* table) {
    *cursor = SeqCursor{chunk.data, chunk.size, size_t(chunk.bodyOffset) + 4};
    *count = 0;
    *table = cursor->pos;
    // A body too short to hold a count holds no records.
    if (chunk.bodySize < 8) return true;
    *count = cursor->U32();
    *table = cursor->pos;
    // The 8 covers the two leading words: three records need 20 bytes.
    if (cursor->failed || uint64_t(*count) * 4 + 8 > chunk.bodySize) {
        Console_Printf("%s: %u %s do not fit the chunk (%u bytes)\n", chunk.tag, *count, what, chunk.bodySize);
        return false;
    }
    return true;
}
