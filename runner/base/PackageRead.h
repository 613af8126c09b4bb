// What every chunk reader of the data package shares, in whichever runner
// area it lives: the chunk record the dispatcher hands over and the
// bounds-checked reads of values and texts by absolute offset.
//
// The package comes from outside the program, so nothing here reads past the
// `size` it is given, whatever the bytes say. All integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the little-endian u32 at `offset` into *out. False (and *out untouched)
// when the 4 bytes do not all lie inside the file.
bool DataPackage_ReadU32(const uint8_t* data, size_t size, size_t offset, uint32_t* out);

// The zero-terminated text at absolute `offset`, or nullptr when the offset is
// 0 ("none"), lies outside the file, or the text has no NUL inside the file.
const char* DataPackage_TextAt(const uint8_t* data, size_t size, size_t offset);

// The loaded package's bytes, kept by the code load as it begins. Names and
// records that point into the package are never freed: a free of something
// that may point there asks `DataPackage_Contains` first.
void DataPackage_SetLoaded(const uint8_t* data, size_t size);
// True when `p` lies inside the loaded package, both ends included.
bool DataPackage_Contains(const void* p);

// One chunk as the dispatcher hands it to the reader of its tag.
struct DataPackage_Chunk {
  uint8_t* data;         // the whole package; bodies refer to it by absolute offsets.
                         // Writable: the fix-up readers patch references in place.
  size_t size;           // bytes in the package
  const uint8_t* body;   // first byte of the body, inside `data`
  uint32_t bodyOffset;   // absolute offset of the body
  uint32_t bodySize;     // bytes in the body; all inside the package
  char tag[5];           // the 4 tag bytes and a NUL
};

// A chunk reader: false when it refuses the chunk (it has said why on the
// debug console); the load then fails.
typedef bool (*DataPackage_ChunkReader)(const DataPackage_Chunk& chunk);
