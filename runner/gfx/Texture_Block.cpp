// Encoded image blocks: the first four bytes say how a block is encoded.
// Headers are read without decoding, so a page costs nothing until it is
// drawn; decoding gives RGBA8 pixels (rows top first) for the device.
//
// The runner's own kinds are decoded here:
//   "RAW "  u32 width, height, pixel kind (1: 16-bit B4G4R4A4, else RGBA8),
//           then the pixels, rows top first;
//   "fioq"  u16 width, height, u32 unused, then a QOI-style operation stream;
//   "2zoq"  u16 width, height, u32 unpacked size, then a bzip2 stream holding
//           a whole "fioq" block of the same size.
// PNG, GIF, JPEG and the DDS header go to the image decoders.
#include <bzlib.h>

#include <cstring>

#include "runner/base/MemoryManager.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/Texture_Internal.h"
#include "runner/sprite/Image.h"

namespace {

constexpr uint32_t kMagicRaw = 0x20574152;   // "RAW "
constexpr uint32_t kMagicQoi = 0x716F6966;   // "fioq"
constexpr uint32_t kMagicQoiBz = 0x716F7A32; // "2zoq"
constexpr uint32_t kMagicGif = 0x38464947;   // "GIF8"
constexpr uint32_t kMagicDds = 0x20534444;   // "DDS "
constexpr uint32_t kRawHeader = 16;
constexpr uint32_t kQoiHeader = 12;
// The longest a QOI-style operation writes for one pixel: a full colour
// operation of one flag byte and four channel bytes. Bounds the unpacked size
// a "2zoq" header may ask for.
constexpr uint64_t kQoiMaxBytesPerPixel = 5;

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool IsPng(const uint8_t* b, size_t size) { return size >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G'; }
bool IsJpeg(const uint8_t* b, size_t size) { return size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// A block of count pixels from the engine allocator: every pixel block this
// layer hands out is freed with Memory_Free (TextureBlock_FreePixels).
uint8_t* NewPixels(size_t count) { return static_cast<uint8_t*>(MEM_ALLOC_RAW(count * 4)); }

// Copies decoder-owned pixels into a block the caller frees with
// TextureBlock_FreePixels.
uint8_t* CopyPixels(const uint8_t* pixels, int width, int height) {
  const size_t bytes = size_t(width) * size_t(height) * 4;
  uint8_t* out = NewPixels(size_t(width) * size_t(height));
  std::memcpy(out, pixels, bytes);
  return out;
}

// Decodes the operation stream of a "fioq" block into width x height pixels.
// Deltas are stored with a bias (a 2-bit field 0..3 means -2..1). Runs that
// would pass the last pixel stop there; a stream that ends early fails.
bool QoiDecodeStream(const uint8_t* ops, size_t size, uint8_t* out, size_t pixelCount) {
  uint8_t p[4] = {0, 0, 0, 255};
  uint8_t table[64][4] = {};
  size_t at = 0;
  size_t written = 0;
  auto put = [&](size_t count) {
    if (count > pixelCount - written) count = pixelCount - written;
    for (size_t i = 0; i < count; ++i, ++written) std::memcpy(out + written * 4, p, 4);
  };
  while (written < pixelCount) {
    if (at >= size) return false;
    const uint8_t b = ops[at++];
    if ((b & 0xC0) == 0x00) {
      std::memcpy(p, table[b & 0x3F], 4);
      put(1);
      continue;
    }
    if ((b & 0xE0) == 0x40) {
      put(size_t(b & 0x1F) + 1);
      continue;
    }
    if ((b & 0xE0) == 0x60) {
      if (at >= size) return false;
      put(size_t(b & 0x1F) * 256 + ops[at++] + 32 + 1);
      continue;
    }
    if ((b & 0xC0) == 0x80) {
      p[0] = uint8_t(p[0] + ((b >> 4) & 3) - 2);
      p[1] = uint8_t(p[1] + ((b >> 2) & 3) - 2);
      p[2] = uint8_t(p[2] + (b & 3) - 2);
    } else if ((b & 0xE0) == 0xC0) {
      if (at >= size) return false;
      const uint8_t b2 = ops[at++];
      p[0] = uint8_t(p[0] + (b & 0x1F) - 16);
      p[1] = uint8_t(p[1] + (b2 >> 4) - 8);
      p[2] = uint8_t(p[2] + (b2 & 0x0F) - 8);
    } else if ((b & 0xF0) == 0xE0) {
      if (size - at < 2) return false;
      const uint32_t v = uint32_t(b & 0x0F) << 16 | uint32_t(ops[at]) << 8 | ops[at + 1];
      at += 2;
      p[0] = uint8_t(p[0] + ((v >> 15) & 0x1F) - 16);
      p[1] = uint8_t(p[1] + ((v >> 10) & 0x1F) - 16);
      p[2] = uint8_t(p[2] + ((v >> 5) & 0x1F) - 16);
      p[3] = uint8_t(p[3] + (v & 0x1F) - 16);
    } else {
      for (int c = 0; c < 4; ++c) {
        if (!(b & (8 >> c))) continue;
        if (at >= size) return false;
        p[c] = ops[at++];
      }
    }
    std::memcpy(table[(p[0] ^ p[1] ^ p[2] ^ p[3]) & 63], p, 4);
    put(1);
  }
  return true;
}

uint8_t* QoiDecodePlain(const uint8_t* block, size_t size, int* width, int* height) {
  const int w = U16(block + 4);
  const int h = U16(block + 6);
  if (w == 0 || h == 0) return nullptr;
  const size_t count = size_t(w) * size_t(h);
  uint8_t* out = NewPixels(count);
  if (!QoiDecodeStream(block + kQoiHeader, size - kQoiHeader, out, count)) {
    Memory_Free(out);
    return nullptr;
  }
  *width = w;
  *height = h;
  return out;
}

// Expands 16-bit B4G4R4A4 pixels (blue in the low nibble) to RGBA8.
uint8_t* ExpandRgba4(const uint8_t* src, int width, int height) {
  const size_t count = size_t(width) * size_t(height);
  uint8_t* out = NewPixels(count);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t v = U16(src + 2 * i);
    out[4 * i + 0] = uint8_t(((v >> 8) & 0xF) * 17);
    out[4 * i + 1] = uint8_t(((v >> 4) & 0xF) * 17);
    out[4 * i + 2] = uint8_t((v & 0xF) * 17);
    out[4 * i + 3] = uint8_t(((v >> 12) & 0xF) * 17);
  }
  return out;
}

}  // namespace

bool TextureBlock_KnownKind(const uint8_t* block, size_t size) {
  if (block == nullptr || size < 4) return false;
  const uint32_t magic = U32(block);
  return magic == kMagicRaw || magic == kMagicQoi || magic == kMagicQoiBz || magic == kMagicGif ||
         magic == kMagicDds || IsPng(block, size) || IsJpeg(block, size);
}

bool QOI_ReadHeader(const uint8_t* block, int* width, int* height) {
  *width = U16(block + 4);
  *height = U16(block + 6);
  return true;
}

uint8_t* QOI_DecodeToRGBA(const uint8_t* block, size_t blockSize, int* width, int* height) {
  if (block == nullptr || blockSize < kQoiHeader) return nullptr;
  const uint32_t magic = U32(block);
  if (magic == kMagicQoi) return QoiDecodePlain(block, blockSize, width, height);
  if (magic != kMagicQoiBz) return nullptr;
  const uint32_t w = U16(block + 4);
  const uint32_t h = U16(block + 6);
  const uint32_t unpacked = U32(block + 8);
  if (w == 0 || h == 0 || unpacked < kQoiHeader || unpacked > kQoiHeader + uint64_t(w) * h * kQoiMaxBytesPerPixel + 8)
    return nullptr;
  auto* inner = new uint8_t[unpacked];
  unsigned int innerSize = unpacked;
  const int rc = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(inner), &innerSize,
                                            const_cast<char*>(reinterpret_cast<const char*>(block + kQoiHeader)),
                                            unsigned(blockSize - kQoiHeader), 1, 0);
  uint8_t* pixels = nullptr;
  // The inner block must be a plain block of the outer block's size, so the
  // pixels match the size the texture was made with.
  if (rc == BZ_OK && innerSize >= kQoiHeader && U32(inner) == kMagicQoi && U16(inner + 4) == w && U16(inner + 6) == h)
    pixels = QoiDecodePlain(inner, innerSize, width, height);
  delete[] inner;
  return pixels;
}

void QOI_FreePixels(uint8_t* pixels) { Memory_Free(pixels); }

bool TextureBlock_ReadInfo(const uint8_t* block, size_t size, TextureBlockInfo* info) {
  *info = TextureBlockInfo{0, 0, 32, 0, TEXFMT_RGBA8};
  if (block == nullptr || size < 4) return false;
  const uint32_t magic = U32(block);
  int w = 0, h = 0;
  bool ok = false;
  if (magic == kMagicRaw) {
    if (size < kRawHeader) return false;
    const uint32_t rw = U32(block + 4), rh = U32(block + 8);
    const bool rgba4 = U32(block + 12) == 1;
    if (!Image_SizeAcceptable(rw, rh) || uint64_t(rw) * rh * (rgba4 ? 2 : 4) > size - kRawHeader) return false;
    info->width = int(rw);
    info->height = int(rh);
    info->format = rgba4 ? TEXFMT_RGBA4 : TEXFMT_RGBA8;
    info->bitsPerPixel = rgba4 ? 16 : 32;
    return true;
  }
  if (IsPng(block, size)) ok = PNG_GetSize(block, size, &w, &h);
  else if (magic == kMagicQoi || magic == kMagicQoiBz) ok = size >= kQoiHeader && QOI_ReadHeader(block, &w, &h);
  else if (magic == kMagicGif) ok = GIF_GetSize(block, size, &w, &h);
  else if (IsJpeg(block, size)) ok = JPEG_GetSize(block, size, &w, &h);
  else if (magic == kMagicDds) {
    int mips = 0, format = TEXFMT_RGBA8;
    if (!DDS_ParseHeader(block, size, &w, &h, &mips, &format)) return false;
    info->width = w;
    info->height = h;
    info->mipCount = mips;
    info->format = (format == kDdsFormatDXT5 || format == kDdsFormatBC7) ? format : TEXFMT_RGBA8;
    info->bitsPerPixel = info->format == TEXFMT_RGBA8 ? 32 : 16;
    return true;
  }
  if (!ok || w <= 0 || h <= 0) return false;
  info->width = w;
  info->height = h;
  return true;
}

uint8_t* TextureBlock_Decode(const uint8_t* block, size_t size, bool scalable, int* width, int* height) {
  *width = *height = 0;
  if (block == nullptr || size < 4) return nullptr;
  const uint32_t magic = U32(block);
  int w = -1, h = -1;
  uint8_t* out = nullptr;
  if (magic == kMagicRaw) {
    TextureBlockInfo info;
    if (!TextureBlock_ReadInfo(block, size, &info)) return nullptr;
    w = info.width;
    h = info.height;
    out = info.format == TEXFMT_RGBA4 ? ExpandRgba4(block + kRawHeader, w, h)
                                      : CopyPixels(block + kRawHeader, w, h);
  } else if (IsPng(block, size)) {
    if (uint8_t* px = PNG_DecodeToRGBA(block, size, &w, &h, scalable)) out = CopyPixels(px, w, h);
    PNG_ReleaseReader();
  } else if (magic == kMagicQoi || magic == kMagicQoiBz) {
    out = QOI_DecodeToRGBA(block, size, &w, &h);
  } else if (magic == kMagicGif) {
    if (uint8_t* px = ReadGIF(block, size, &w, &h, true)) {
      out = CopyPixels(px, w, h);
      GIF_FreePixels(px);
    }
  } else if (IsJpeg(block, size)) {
    if (uint8_t* px = JPEG_DecodeToRGBA(block, size, &w, &h)) {
      out = CopyPixels(px, w, h);
      JPEG_FreePixels(px);
    }
  }
  if (out == nullptr) return nullptr;
  *width = w;
  *height = h;
  return out;
}

void TextureBlock_FreePixels(uint8_t* pixels) { Memory_Free(pixels); }
