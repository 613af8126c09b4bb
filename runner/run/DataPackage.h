// Data package walking: the checks and bounds-checked reads every chunk reader
// builds on.
//
// A package is "FORM", a u32 size of the rest of the file, then chunks back to
// back: a 4-character tag, a u32 body size and the body. Bodies refer to texts
// and records by absolute u32 offsets from the start of the file; 0 means none.
// All integers are little-endian.
//
// The package comes from outside the program, so nothing here reads past the
// `size` it is given, whatever the bytes say.
#pragma once

#include <cstddef>
#include <cstdint>

// True when the file starts with "FORM", is longer than its 8-byte header, and
// its size is exactly the FORM size + 8.
bool DataPackage_CheckForm(const uint8_t* data, size_t size);

// Called once per chunk, in file order.
//   tag:        the 4 tag bytes followed by a NUL
//   tagValue:   the tag read as a little-endian u32
//   body:       the first byte of the body (inside `data`)
//   bodySize:   bytes in the body; every one of them lies inside the file
//   bodyOffset: absolute offset of the body in the file
//   user:       the pointer given to DataPackage_WalkChunks
typedef void (*DataPackage_ChunkFn)(const char* tag, uint32_t tagValue, const uint8_t* body,
                                    uint32_t bodySize, uint32_t bodyOffset, void* user);

// Walks the chunks from offset 8 to `size`, calling `fn` for each (chunks of
// size 0 included). Returns true when the chunks end exactly at `size`; stops
// and returns false on a chunk whose header or body runs past the end (the
// chunks before it have been reported), or when the file is too short for its
// 8-byte header or too long for u32 offsets. The FORM tag and size are not
// looked at here: check them with DataPackage_CheckForm first.
bool DataPackage_WalkChunks(const uint8_t* data, size_t size, DataPackage_ChunkFn fn, void* user);

// Reads the little-endian u32 at `offset` into *out. False (and *out untouched)
// when the 4 bytes do not all lie inside the file.
bool DataPackage_ReadU32(const uint8_t* data, size_t size, size_t offset, uint32_t* out);

// The zero-terminated text at absolute `offset`, or nullptr when the offset is
// 0 ("none"), lies outside the file, or the text has no NUL inside the file.
const char* DataPackage_TextAt(const uint8_t* data, size_t size, size_t offset);
