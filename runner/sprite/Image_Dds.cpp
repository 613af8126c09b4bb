// The header of DDS files; the compressed payload is handed on as it is.
#include <cstring>

#include "runner/base/MemoryManager.h"
#include "runner/sprite/Image.h"

namespace {

constexpr size_t kDdsHeaderEnd = 128;     // magic and the 124-byte header
constexpr size_t kDdsExtendedEnd = 148;   // with the "DX10" header
constexpr uint32_t kDdsHeaderSize = 124;
constexpr uint32_t kDdsPixelFormatSize = 32;
constexpr uint32_t kDdsFourCCFlag = 4;
constexpr uint32_t kDxgiFormatBC7 = 98;
constexpr uint32_t kCustomCode = 0xFFFFFFFFu;

constexpr uint32_t FourCC(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

uint32_t U32(const uint8_t* p, size_t at) {
  uint32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}

// Levels a full mip chain of the size has.
uint32_t MaxMipLevels(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  for (uint32_t side = width > height ? width : height; side > 1; side >>= 1) ++levels;
  return levels;
}

// Bytes of a mip chain in 4 x 4 blocks of 16 bytes (DXT5 and BC7).
uint64_t BlockChainBytes(uint32_t width, uint32_t height, uint32_t levels) {
  uint64_t total = 0;
  for (uint32_t i = 0; i < levels; ++i) {
    const uint64_t bw = (uint64_t(width) + 3) / 4, bh = (uint64_t(height) + 3) / 4;
    total += (bw ? bw : 1) * (bh ? bh : 1) * 16;
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  return total;
}

}  // namespace

bool DDS_ParseHeader(const void* data, size_t size, int* width, int* height, int* mipCount, int* format,
                     uint32_t* reserved1, uint32_t* reserved2) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (p == nullptr || size < kDdsHeaderEnd || U32(p, 4) != kDdsHeaderSize) return false;
  const uint32_t h = U32(p, 12), w = U32(p, 16), mips = U32(p, 28);
  *width = int(w);
  *height = int(h);
  *mipCount = int(mips);
  if (U32(p, 76) != kDdsPixelFormatSize || U32(p, 80) != kDdsFourCCFlag) return false;
  // The texture layer uploads the payload by these sizes: a size, a mip count
  // or a payload that cannot hold them is refused here.
  const uint32_t levels = mips == 0 ? 1 : mips;
  if (!Image_SizeAcceptable(w, h) || levels > MaxMipLevels(w, h)) return false;
  const uint32_t code = U32(p, 84);
  if (code == FourCC("DXT5")) {
    if (BlockChainBytes(w, h, levels) > size - kDdsHeaderEnd) return false;
    *format = kDdsFormatDXT5;
  } else if (code == kCustomCode) {
    *format = kDdsFormatCustom;
    if (reserved1) *reserved1 = U32(p, 32);
    if (reserved2) *reserved2 = U32(p, 36);
  } else if (code == FourCC("DX10")) {
    if (size < kDdsExtendedEnd) return false;
    if (U32(p, kDdsHeaderEnd) == kDxgiFormatBC7) {
      if (BlockChainBytes(w, h, levels) > size - kDdsExtendedEnd) return false;
      *format = kDdsFormatBC7;
    }
  } else {
    return false;
  }
  return true;
}

uint8_t* DDS_CopyPayload(const void* data, size_t size, size_t* payloadSize) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (payloadSize) *payloadSize = 0;
  if (p == nullptr || size < kDdsHeaderEnd) return nullptr;
  const size_t start = U32(p, 84) == FourCC("DX10") ? kDdsExtendedEnd : kDdsHeaderEnd;
  if (size < start) return nullptr;
  const size_t bytes = size - start;
  auto* payload = static_cast<uint8_t*>(MEM_ALLOC(bytes ? bytes : 1));
  std::memcpy(payload, p + start, bytes);
  if (payloadSize) *payloadSize = bytes;
  return payload;
}

void DDS_FreePayload(uint8_t* payload) { MEM_FREE(payload); }
