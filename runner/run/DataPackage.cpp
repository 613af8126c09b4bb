#include "runner/run/DataPackage.h"

#include <cstring>

namespace {

// Chunk and FORM headers: 4-byte tag + u32 size.
const size_t kHeaderSize = 8;

// Offsets inside a package are u32: a longer file has bytes nothing can refer
// to, and its body offsets would not fit the callback's u32.
const uint64_t kMaxPackageSize = 0xFFFFFFFFull;

uint32_t LoadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool DataPackage_CheckForm(const uint8_t* data, size_t size) {
  if (data == nullptr || size <= kHeaderSize) return false;
  if (std::memcmp(data, "FORM", 4) != 0) return false;
  return uint64_t(LoadU32(data + 4)) + kHeaderSize == uint64_t(size);
}

bool DataPackage_WalkChunks(const uint8_t* data, size_t size, DataPackage_ChunkFn fn, void* user) {
  if (data == nullptr || size < kHeaderSize || uint64_t(size) > kMaxPackageSize) return false;
  size_t pos = kHeaderSize;
  while (pos < size) {
    if (size - pos < kHeaderSize) return false;
    uint32_t bodySize = LoadU32(data + pos + 4);
    size_t bodyOffset = pos + kHeaderSize;
    if (bodySize > size - bodyOffset) return false;
    char tag[5];
    std::memcpy(tag, data + pos, 4);
    tag[4] = '\0';
    if (fn != nullptr) fn(tag, LoadU32(data + pos), data + bodyOffset, bodySize, uint32_t(bodyOffset), user);
    pos = bodyOffset + bodySize;
  }
  return true;
}

bool DataPackage_ReadU32(const uint8_t* data, size_t size, size_t offset, uint32_t* out) {
  if (data == nullptr || size < 4 || offset > size - 4) return false;
  *out = LoadU32(data + offset);
  return true;
}

const char* DataPackage_TextAt(const uint8_t* data, size_t size, size_t offset) {
  if (data == nullptr || offset == 0 || offset >= size) return nullptr;
  const void* end = std::memchr(data + offset, 0, size - offset);
  return end != nullptr ? reinterpret_cast<const char*>(data + offset) : nullptr;
}
