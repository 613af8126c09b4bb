// TBitmap: an image whose pixel block is made on first Lock and starts with a
// bitmap-file style header.
#include <cstring>

#include "runner/base/MemoryManager.h"
#include "runner/sprite/Bitmap.h"

namespace {

// Format code of a header's bits per pixel.
int FormatFromBits(int bits) {
  switch (bits) {
    case 1: return BITMAP_1BPP;
    case 4: return BITMAP_4BPP;
    case 8: return BITMAP_8BPP;
    case 15: return BITMAP_15BPP;
    case 16: return BITMAP_16BPP;
    case 24: return BITMAP_24BPP;
    // Every other depth lands here, 0 included, and not just 32.
    default: return BITMAP_32BPP;
  }
}

// A header holding only what the runner writes.
void WriteHeader(uint8_t* block, int width, int height) {
  TBitmapHeader h;
  // Zeroing first means header fields not named below go into the block as 0.
  std::memset(&h, 0, sizeof h);
  h.pixelOffset = kBitmapHeaderBytes;
  h.infoSize = 40;
  h.width = width;
  h.height = height;
  h.planes = 1;
  h.bitsPerPixel = 32;
  h.compression = 0;
  // Copying starts at byte 8, so the first eight bytes of the block are left as the allocation
  // gave them.
  std::memcpy(block + 8, reinterpret_cast<const uint8_t*>(&h) + 8, kBitmapHeaderBytes - 8);
}

// Copying into a local keeps the read valid whatever the block's alignment; the block must hold a
// full header.
TBitmapHeader ReadHeader(const uint8_t* block) {
  TBitmapHeader h;
  std::memcpy(&h, block, sizeof h);
  return h;
}

}  // namespace

// Bytes from one row to the next, without padding to a four-byte boundary: 5 pixels at 24 bits
// give 15.
int Bitmap_PitchFor(int format, int width) {
  switch (format) {
    case BITMAP_1BPP: return width / 8;
    case BITMAP_4BPP: return width / 2;
    case BITMAP_8BPP: return width;
    case BITMAP_15BPP:
    case BITMAP_16BPP: return 2 * width;
    case BITMAP_24BPP: return 3 * width;
    default: return 4 * width;
  }
}

TBitmap* TBitmap_Create() { return new TBitmap(); }

TBitmap::~TBitmap() {
  ++changes_;
  MEM_FREE(block_);
}

void TBitmap::UpdatePitch() { pitch_ = Bitmap_PitchFor(format_, width_); }

void TBitmap::SetWidth(int width) {
  width_ = width;
  ++changes_;
  UpdatePitch();
}

void TBitmap::SetHeight(int height) {
  height_ = height;
  ++changes_;
  UpdatePitch();
}

void TBitmap::SetFormat(int format) {
  format_ = format;
  ++changes_;
  UpdatePitch();
}

uint8_t* TBitmap::Lock(int row, uint8_t** rowPointer, int* pitch) {
  if (block_ == nullptr) {
    // The block uses the pitch and height current now; a size that cannot be
    // held gives no block rather than a short one.
    const int64_t bytes = int64_t(pitch_) * int64_t(height_) + kBitmapHeaderBytes;
    // The product is taken in 64 bits so this test sees its true value: a pitch of 120000 and
    // 30000 rows make 3.6 billion bytes, which is refused. The out parameters are not written on
    // this path.
    if (pitch_ < 0 || height_ < 0 || bytes > INT32_MAX) return nullptr;
    block_ = static_cast<uint8_t*>(MEM_ALLOC(size_t(bytes)));
    blockSize_ = int(bytes);
    const uint32_t offset = kBitmapHeaderBytes;
    std::memcpy(block_ + 8, &offset, sizeof offset);
    pixels_ = block_ + kBitmapHeaderBytes;
  }
  if (pitch) *pitch = pitch_;
  // The row is not checked here, so the caller keeps it within the height. Row 2 at pitch 400
  // starts 800 bytes into the pixels.
  if (rowPointer) *rowPointer = pixels_ + ptrdiff_t(row) * pitch_;
  return pixels_;
}

void TBitmap::CopyFrom(IBitmap* other) {
  MEM_FREE(block_);
  block_ = nullptr;
  pixels_ = nullptr;
  blockSize_ = 0;
  ++changes_;
  // A null source leaves this image without a block but keeps its old size and format.
  if (other == nullptr) return;
  width_ = other->GetWidth();
  height_ = other->GetHeight();
  auto* source = dynamic_cast<TBitmap*>(other);
  // Only a TBitmap that already has a block gives pixels; other sources pass on just their size.
  if (source == nullptr || source->block_ == nullptr || source->blockSize_ < int(kBitmapHeaderBytes)) return;
  block_ = static_cast<uint8_t*>(MEM_ALLOC_RAW(size_t(source->blockSize_)));
  std::memcpy(block_, source->block_, size_t(source->blockSize_));
  blockSize_ = source->blockSize_;
  const TBitmapHeader h = ReadHeader(block_);
  // The pointer is rebuilt from the copied header because the source's own pointer leads into the
  // source's block.
  pixels_ = block_ + h.pixelOffset;
  width_ = h.width;
  height_ = h.height;
  format_ = FormatFromBits(h.bitsPerPixel);
  UpdatePitch();
}

// Size, format and pitch stay, so the next Lock can make a new block from them.
void TBitmap::FreePixels() {
  MEM_FREE(block_);
  block_ = nullptr;
  pixels_ = nullptr;
  blockSize_ = 0;
  ++changes_;
}

// Takes ownership: the block is later released with MEM_FREE, so it must come from the matching
// allocator. It must be non-null and start with a full header, which is read without checking
// byteSize.
void TBitmap::Attach(uint8_t* block, int byteSize) {
  MEM_FREE(block_);
  block_ = block;
  blockSize_ = byteSize;
  const TBitmapHeader h = ReadHeader(block_);
  pixels_ = block_ + h.pixelOffset;
  width_ = h.width;
  height_ = h.height;
  // The header's depth is not consulted; the blocks CreateBitmap passes come from WriteHeader,
  // which puts 32 there.
  format_ = BITMAP_32BPP;
  pitch_ = 4 * width_;
}

BitmapLoader::BitmapLoader(const uint8_t* pixels, int width, int height) {
  const int64_t bytes = int64_t(width) * int64_t(height) * 4 + kBitmapHeaderBytes;
  if (pixels == nullptr || width < 0 || height < 0 || bytes > INT32_MAX) return;
  block_ = static_cast<uint8_t*>(MEM_ALLOC(size_t(bytes)));
  blockSize_ = int(bytes);
  WriteHeader(block_, width, height);
  // The caller's pixels must be tightly packed, four bytes each: a 100 by 50 image reads 20000
  // bytes.
  std::memcpy(block_ + kBitmapHeaderBytes, pixels, size_t(bytes) - kBitmapHeaderBytes);
  imageCount_ = 1;
}

BitmapLoader::~BitmapLoader() { MEM_FREE(block_); }

// Each image gets its own copy of the block, so it can be changed, or outlive the loader, without
// affecting other images.
IBitmap* BitmapLoader::CreateBitmap(int index) {
  if (index < 0 || index >= imageCount_) return nullptr;
  uint8_t* copy = static_cast<uint8_t*>(MEM_ALLOC_RAW(size_t(blockSize_)));
  std::memcpy(copy, block_, size_t(blockSize_));
  TBitmap* image = TBitmap_Create();
  image->Attach(copy, blockSize_);
  return image;
}

IBitmapLoader* BitmapLoader_Create(const uint8_t* pixels, int width, int height) {
  return new BitmapLoader(pixels, width, height);
}
