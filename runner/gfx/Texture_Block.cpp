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
// PNG, GIF, JPEG and the DDS header go to the image decoders; DDS blocks of
// BC1, BC2, BC3 and BC7 and ASTC texture files (magic 13 AB A1 5C) go to the
// device as they are where it takes their format, else are decoded here.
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
constexpr uint32_t kMagicAstc = 0x5CA1AB13;  // bytes 13 AB A1 5C
constexpr uint32_t kRawHeader = 16;
constexpr uint32_t kQoiHeader = 12;
// The longest a QOI-style operation writes for one pixel: a full colour
// operation of one flag byte and four channel bytes. Bounds the unpacked size
// a "2zoq" header may ask for.
constexpr uint64_t kQoiMaxBytesPerPixel = 5;
// The most pixels one byte of a QOI-style stream can give: the long run, two
// bytes for up to 31 x 256 + 255 + 33 pixels. A stream too short for its
// header's size is refused before any pixels are allocated.
constexpr uint64_t kQoiMaxPixelsPerByte = (31 * 256 + 255 + 33) / 2;
// The first output block for unpacking a "2zoq" stream; it doubles as the
// stream fills it, up to the size the header gives, so a header alone never
// makes the decoder allocate what the stream does not hold.
constexpr size_t kUnpackFirstBlock = size_t(1) << 16;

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

// The low `bits` bits of field as a two's-complement number.
int Signed(uint32_t field, int bits) {
  const uint32_t sign = 1u << (bits - 1);
  return int((field & ((sign << 1) - 1)) ^ sign) - int(sign);
}

// Decodes the operation stream of a "fioq" block into width x height pixels.
// Runs that would pass the last pixel stop there; a stream that ends early
// fails.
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
    // Deltas are two's-complement fields: 2 bits -2..1, 4 bits -8..7, 5 bits
    // -16..15.
    if ((b & 0xC0) == 0x80) {
      p[0] = uint8_t(p[0] + Signed(b >> 4, 2));
      p[1] = uint8_t(p[1] + Signed(b >> 2, 2));
      p[2] = uint8_t(p[2] + Signed(b, 2));
    } else if ((b & 0xE0) == 0xC0) {
      if (at >= size) return false;
      const uint8_t b2 = ops[at++];
      p[0] = uint8_t(p[0] + Signed(b, 5));
      p[1] = uint8_t(p[1] + Signed(b2 >> 4, 4));
      p[2] = uint8_t(p[2] + Signed(b2, 4));
    } else if ((b & 0xF0) == 0xE0) {
      if (size - at < 2) return false;
      const uint32_t v = uint32_t(b & 0x0F) << 16 | uint32_t(ops[at]) << 8 | ops[at + 1];
      at += 2;
      p[0] = uint8_t(p[0] + Signed(v >> 15, 5));
      p[1] = uint8_t(p[1] + Signed(v >> 10, 5));
      p[2] = uint8_t(p[2] + Signed(v >> 5, 5));
      p[3] = uint8_t(p[3] + Signed(v, 5));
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
  if (!Image_SizeAcceptable(w, h)) return nullptr;
  const size_t count = size_t(w) * size_t(h);
  if (count > uint64_t(size - kQoiHeader) * kQoiMaxPixelsPerByte) return nullptr;
  uint8_t* out = NewPixels(count);
  if (!QoiDecodeStream(block + kQoiHeader, size - kQoiHeader, out, count)) {
    Memory_Free(out);
    return nullptr;
  }
  *width = w;
  *height = h;
  return out;
}

// Unpacks a whole bzip2 stream of at most limit bytes (the small-memory
// mode), into a block that grows only as the stream fills it. Null when the
// stream is broken, cut short or longer than limit.
uint8_t* Unpack(const uint8_t* packed, size_t packedSize, size_t limit, size_t* outSize) {
  bz_stream s = {};
  if (packedSize > UINT32_MAX || BZ2_bzDecompressInit(&s, 0, 1) != BZ_OK) return nullptr;
  size_t capacity = limit < kUnpackFirstBlock ? limit : kUnpackFirstBlock;
  auto* out = static_cast<uint8_t*>(MEM_ALLOC_RAW(capacity));
  s.next_in = const_cast<char*>(reinterpret_cast<const char*>(packed));
  s.avail_in = unsigned(packedSize);
  size_t used = 0;
  int rc = BZ_OK;
  for (;;) {
    if (used == capacity) {
      if (capacity == limit) break;
      capacity = capacity > limit / 2 ? limit : capacity * 2;
      out = static_cast<uint8_t*>(Memory_Realloc(out, capacity, __FILE__, __LINE__));
    }
    s.next_out = reinterpret_cast<char*>(out + used);
    s.avail_out = unsigned(capacity - used);
    rc = BZ2_bzDecompress(&s);
    used = capacity - s.avail_out;
    // Output room left without the stream's end: the stream is cut short.
    if (rc != BZ_OK || s.avail_out > 0) break;
  }
  BZ2_bzDecompressEnd(&s);
  if (rc != BZ_STREAM_END) {
    Memory_Free(out);
    return nullptr;
  }
  *outSize = used;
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
         magic == kMagicDds || magic == kMagicAstc || IsPng(block, size) || IsJpeg(block, size);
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
  if (!Image_SizeAcceptable(w, h) || unpacked < kQoiHeader ||
      unpacked > kQoiHeader + uint64_t(w) * h * kQoiMaxBytesPerPixel + 8)
    return nullptr;
  size_t innerSize = 0;
  uint8_t* inner = Unpack(block + kQoiHeader, blockSize - kQoiHeader, unpacked, &innerSize);
  uint8_t* pixels = nullptr;
  // The inner block must be a plain block of the outer block's size, so the
  // pixels match the size the texture was made with.
  if (inner != nullptr && innerSize >= kQoiHeader && U32(inner) == kMagicQoi && U16(inner + 4) == w &&
      U16(inner + 6) == h)
    pixels = QoiDecodePlain(inner, innerSize, width, height);
  Memory_Free(inner);
  return pixels;
}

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
  else if (AstcImage astc; magic == kMagicAstc && ASTC_ReadFile(block, size, &astc)) {
    w = astc.width;
    h = astc.height;
    ok = true;
  } else if (DdsImage dds; magic == kMagicDds && TextureBlock_ReadDds(block, size, &dds)) {
    info->width = dds.width;
    info->height = dds.height;
    info->mipCount = dds.levels;
    info->format = dds.format;
    info->bitsPerPixel = 16;
    return true;
  } else if (magic == kMagicDds) {
    int mips = 0, format = TEXFMT_RGBA8;
    if (!DDS_ParseHeader(block, size, &w, &h, &mips, &format)) return false;
    info->width = w;
    info->height = h;
    info->mipCount = mips;
    info->format = (format == kDdsFormatDXT5 || format == kDdsFormatBC7) ? format : TEXFMT_RGBA8;
    info->bitsPerPixel = info->format == TEXFMT_RGBA8 ? 32 : 16;
    return true;
  }
  // A header may claim any size; one the decoders would refuse is refused
  // here, so no texture is made at that size either.
  if (!ok || !Image_SizeAcceptable(w, h)) return false;
  info->width = w;
  info->height = h;
  return true;
}

const uint8_t* TextureBlock_RawTexels(const uint8_t* block, size_t size, TextureBlockInfo* info) {
  if (block == nullptr || size < 4 || U32(block) != kMagicRaw) return nullptr;
  return TextureBlock_ReadInfo(block, size, info) ? block + kRawHeader : nullptr;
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
  } else if (DdsImage dds; magic == kMagicDds && TextureBlock_ReadDds(block, size, &dds)) {
    // Level 0 only; the texture layer uploads the other levels itself.
    w = dds.width;
    h = dds.height;
    out = BC_DecodeToRGBA(dds.format, dds.data, w, h);
  } else if (AstcImage astc; magic == kMagicAstc && ASTC_ReadFile(block, size, &astc)) {
    w = astc.width;
    h = astc.height;
    out = ASTC_DecodeToRGBA(astc);
  } else if (magic == kMagicDds) {
    // A "DX10" header naming another format carries rgba8unorm texels: the
    // payload after the header is level 0 as it stands. One too short for
    // its size gives no pixels.
    int mips = 0, format = TEXFMT_RGBA8;
    size_t bytes = 0;
    if (DDS_ParseHeader(block, size, &w, &h, &mips, &format) && format == TEXFMT_RGBA8 &&
        Image_SizeAcceptable(w, h)) {
      if (uint8_t* payload = DDS_CopyPayload(block, size, &bytes)) {
        if (bytes / 4 / size_t(w) >= size_t(h)) out = CopyPixels(payload, w, h);
        DDS_FreePayload(payload);
      }
    }
  }
  if (out == nullptr) return nullptr;
  *width = w;
  *height = h;
  return out;
}

void TextureBlock_FreePixels(uint8_t* pixels) { Memory_Free(pixels); }

// ---------------------------------------------------------------------------
// DDS blocks of 4x4-block formats (BC1, BC2, BC3, BC7) and their software
// decoder

namespace {


constexpr uint32_t kDdsHeaderEnd = 128;     // magic and the 124-byte header
constexpr uint32_t kDdsExtendedEnd = 148;   // ... and the "DX10" extension
constexpr uint32_t kDdsFourCCFlag = 0x4;    // pixel-format flag: the fourCC names the format
constexpr uint32_t kDxgiBC1 = 71, kDxgiBC1Srgb = 72;
constexpr uint32_t kDxgiBC2 = 74, kDxgiBC2Srgb = 75;
constexpr uint32_t kDxgiBC3 = 77, kDxgiBC3Srgb = 78;
constexpr uint32_t kDxgiBC7 = 98, kDxgiBC7Srgb = 99;

constexpr uint32_t FourCC(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

// Expands a 5:6:5 colour to 8 bits a channel by repeating its top bits.
void Colour565(uint16_t c, uint8_t* out) {
  const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  out[0] = uint8_t(r << 3 | r >> 2);
  out[1] = uint8_t(g << 2 | g >> 4);
  out[2] = uint8_t(b << 3 | b >> 2);
  out[3] = 255;
}

// The colour half of a block: two endpoints and 2-bit indices. Four colours
// (the endpoints and two thirds between them), except in BC1 blocks whose
// first endpoint is not above the second: the endpoints, their midpoint and
// transparent black.
void DecodeColourBlock(const uint8_t* b, bool bc1, uint8_t out[16][4]) {
  const uint16_t c0 = U16(b), c1 = U16(b + 2);
  uint8_t palette[4][4];
  Colour565(c0, palette[0]);
  Colour565(c1, palette[1]);
  if (!bc1 || c0 > c1) {
    for (int i = 0; i < 3; ++i) {
      palette[2][i] = uint8_t((2 * palette[0][i] + palette[1][i]) / 3);
      palette[3][i] = uint8_t((palette[0][i] + 2 * palette[1][i]) / 3);
    }
    palette[2][3] = palette[3][3] = 255;
  } else {
    for (int i = 0; i < 3; ++i) palette[2][i] = uint8_t((palette[0][i] + palette[1][i]) / 2);
    palette[2][3] = 255;
    std::memset(palette[3], 0, 4);
  }
  const uint32_t indices = U32(b + 4);
  for (int t = 0; t < 16; ++t) std::memcpy(out[t], palette[(indices >> (2 * t)) & 3], 4);
}

// The alpha half of a BC3 block: two endpoints and 3-bit indices; with
// a0 > a1 six interpolated steps, else four and then 0 and 255.
void DecodeAlphaBlock(const uint8_t* b, uint8_t out[16][4]) {
  const uint32_t a0 = b[0], a1 = b[1];
  uint8_t alpha[8] = {uint8_t(a0), uint8_t(a1)};
  if (a0 > a1) {
    for (int i = 1; i <= 6; ++i) alpha[i + 1] = uint8_t(((7 - i) * a0 + i * a1) / 7);
  } else {
    for (int i = 1; i <= 4; ++i) alpha[i + 1] = uint8_t(((5 - i) * a0 + i * a1) / 5);
    alpha[6] = 0;
    alpha[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= uint64_t(b[2 + i]) << (8 * i);
  for (int t = 0; t < 16; ++t) out[t][3] = alpha[(bits >> (3 * t)) & 7];
}

}  // namespace

bool TextureBlock_ReadDds(const uint8_t* block, size_t size, DdsImage* image) {
  *image = DdsImage{};
  if (block == nullptr || size < kDdsHeaderEnd || U32(block) != kMagicDds || U32(block + 4) != 124) return false;
  if (!(U32(block + 80) & kDdsFourCCFlag)) return false;
  const uint32_t h = U32(block + 12), w = U32(block + 16), mips = U32(block + 28);
  const uint32_t code = U32(block + 84);
  uint32_t start = kDdsHeaderEnd;
  int format = 0;
  // Of the plain four-character codes only "DXT5" names a format pages
  // come in; "DXT1", "DXT3" and the rest are refused (the page stays an
  // empty 1x1 texture). An extension header naming a block format has its
  // blocks read as that format, not as rgba8unorm texels they are not.
  if (code == FourCC("DXT5")) format = TEXFMT_BC3;
  else if (code == FourCC("DX10") && size >= kDdsExtendedEnd) {
    start = kDdsExtendedEnd;
    const uint32_t dxgi = U32(block + kDdsHeaderEnd);
    if (dxgi == kDxgiBC1 || dxgi == kDxgiBC1Srgb) format = TEXFMT_BC1;
    else if (dxgi == kDxgiBC2 || dxgi == kDxgiBC2Srgb) format = TEXFMT_BC2;
    else if (dxgi == kDxgiBC3 || dxgi == kDxgiBC3Srgb) format = TEXFMT_BC3;
    else if (dxgi == kDxgiBC7 || dxgi == kDxgiBC7Srgb) format = TEXFMT_BC7;
  }
  if (format == 0 || !Image_SizeAcceptable(w, h)) return false;
  uint32_t maxLevels = 1;
  for (uint32_t side = w > h ? w : h; side > 1; side >>= 1) ++maxLevels;
  const uint32_t levels = mips == 0 ? 1 : mips;
  if (levels > maxLevels) return false;
  // Every level must be inside the block.
  size_t need = 0;
  for (uint32_t i = 0, lw = w, lh = h; i < levels; ++i) {
    need += TextureBlock_LevelBytes(format, int(lw), int(lh));
    lw = lw > 1 ? lw / 2 : 1;
    lh = lh > 1 ? lh / 2 : 1;
  }
  if (need > size - start) return false;
  image->width = int(w);
  image->height = int(h);
  image->levels = int(levels);
  image->format = format;
  image->data = block + start;
  image->dataSize = need;
  return true;
}

size_t TextureBlock_LevelBytes(int format, int width, int height) {
  const size_t blocks = size_t((width + 3) / 4) * size_t((height + 3) / 4);
  return blocks * (format == TEXFMT_BC1 ? 8 : 16);
}

uint8_t* BC_DecodeToRGBA(int format, const uint8_t* blocks, int width, int height) {
  if (blocks == nullptr || width <= 0 || height <= 0) return nullptr;
  if (format != TEXFMT_BC1 && format != TEXFMT_BC2 && format != TEXFMT_BC3 && format != TEXFMT_BC7) return nullptr;
  uint8_t* out = NewPixels(size_t(width) * size_t(height));
  const size_t blockBytes = format == TEXFMT_BC1 ? 8 : 16;
  const int bw = (width + 3) / 4, bh = (height + 3) / 4;
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx) {
      const uint8_t* b = blocks + (size_t(by) * size_t(bw) + size_t(bx)) * blockBytes;
      uint8_t texels[16][4];
      if (format == TEXFMT_BC7) {
        BC7_DecodeBlock(b, texels);
      } else if (format == TEXFMT_BC1) {
        DecodeColourBlock(b, true, texels);
      } else {
        DecodeColourBlock(b + 8, false, texels);
        if (format == TEXFMT_BC2) {
          for (int t = 0; t < 16; ++t) texels[t][3] = uint8_t(((b[t / 2] >> (4 * (t & 1))) & 15) * 17);
        } else {
          DecodeAlphaBlock(b, texels);
        }
      }
      for (int t = 0; t < 16; ++t) {
        const int x = bx * 4 + (t & 3), y = by * 4 + (t >> 2);
        if (x < width && y < height) std::memcpy(out + (size_t(y) * size_t(width) + size_t(x)) * 4, texels[t], 4);
      }
    }
  }
  return out;
}

bool g_TextureBlockCompressedUpload = true;
bool TextureBlock_CompressedUpload() { return g_TextureBlockCompressedUpload; }
