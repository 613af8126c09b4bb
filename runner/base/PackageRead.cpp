/*
 * Bounds-checked reads by absolute offset, and a remembered address range that tells whether a
 * pointer belongs to the loaded package.
 */
#include "runner/base/PackageRead.h"

#include <cstring>

bool DataPackage_ReadU32(const uint8_t* data, size_t size, size_t offset, uint32_t* out) {
  // Testing size < 4 first keeps size - 4 from wrapping; with size 10 the last accepted offset is
  // 6.
  if (data == nullptr || size < 4 || offset > size - 4) return false;
  *out = uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 | uint32_t(data[offset + 2]) << 16 |
         uint32_t(data[offset + 3]) << 24;
  return true;
}

const char* DataPackage_TextAt(const uint8_t* data, size_t size, size_t offset) {
  if (data == nullptr || offset == 0 || offset >= size) return nullptr;
  const void* end = std::memchr(data + offset, 0, size - offset);
  return end != nullptr ? reinterpret_cast<const char*>(data + offset) : nullptr;
}


namespace {
const uint8_t* g_loadedStart = nullptr;
const uint8_t* g_loadedEnd = nullptr;
}  // namespace

// Keeps only the addresses, not a copy; null data clears the range, and DataPackage_Contains then
// answers false.
void DataPackage_SetLoaded(const uint8_t* data, size_t size) {
  g_loadedStart = data;
  g_loadedEnd = data != nullptr ? data + size : nullptr;
}

bool DataPackage_Contains(const void* p) {
  const uint8_t* at = static_cast<const uint8_t*>(p);
  return p != nullptr && g_loadedStart != nullptr && at >= g_loadedStart && at <= g_loadedEnd;
}
