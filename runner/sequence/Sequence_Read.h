// The cursor the sequence and curve readers walk the data package with. The
// package comes from outside the program: every read is checked against the
// package's size, and the first read that does not fit sets `failed`, after
// which every read gives 0 and the caller refuses the record.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct SeqCursor {
    const uint8_t* data = nullptr;  // the whole package
    size_t size = 0;                // bytes in the package
    size_t pos = 0;                 // absolute offset of the next read
    bool failed = false;            // a read ran past the end, or a record was refused

    uint32_t U32();
    int32_t I32() { return int32_t(U32()); }
    float F32();
    // The text the next word points at (null for 0); a text offset outside
    // the package, or a text without its NUL inside it, fails the cursor.
    const char* Text();
    // Rounds the position up to a multiple of 4 from the package start.
    void Align4() { pos = (pos + 3) & ~size_t(3); }
    // Fails the cursor unless count records of at least minBytes each can
    // still follow (so a corrupt count never makes a huge allocation).
    bool Fits(uint32_t count, size_t minBytes);
    // The offset of record i of a chunk's {word, count, offsets} table, or 0.
    uint32_t RecordOffset(size_t table, uint32_t i);
};

struct DataPackage_Chunk;
// Opens a chunk whose body is {a word not interpreted, record count, one
// offset per record}: the cursor, the count and where the offsets start.
// A body shorter than the word and the count holds no records. False, with a
// console line naming the chunk and what it holds, when the offsets do not
// fit the chunk.
bool SeqCursor_OpenTable(const DataPackage_Chunk& chunk, const char* what, SeqCursor* cursor, uint32_t* count,
                         size_t* table);
