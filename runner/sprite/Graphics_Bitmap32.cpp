// CBitmap32: a plain 32-bit pixel array, with the background removal,
// opaque bounds, alpha transfer and resizing that sprite code uses.
#include <cstring>

#include "runner/base/MemoryManager.h"
#include "runner/sprite/Bitmap.h"

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;
// Alpha taken from each pixel around a transparent one by the smoothing pass.
constexpr uint32_t kSmoothStep = 0x20000000u;

inline bool Opaque(uint32_t p) { return p > kColourMask; }

}  // namespace

CBitmap32::CBitmap32(int width, int height, uint32_t colour) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  Allocate(width, height);
  if (!valid_) return;
  const uint32_t fill = 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  for (int64_t i = 0, n = int64_t(width_) * height_; i < n; ++i) bits_.pixels[i] = fill;
}

CBitmap32::CBitmap32(IBitmap* image, bool removeBackground, bool smooth, bool keepAlpha) {
  // The chooser builds the chosen form directly in place of a temporary.
  if (keepAlpha) BuildWithAlphaFromImage(image, removeBackground, smooth);
  else BuildOpaqueFromTBitmap(image, removeBackground, smooth);
}

CBitmap32::CBitmap32(const CBitmap32& other) {
  valid_ = other.valid_;
  width_ = other.width_;
  height_ = other.height_;
  if (other.valid_ && other.bits_.pixels) {
    bits_.pixels = static_cast<uint32_t*>(MEM_ALLOC_RAW(size_t(other.bits_.byteSize)));
    std::memcpy(bits_.pixels, other.bits_.pixels, size_t(other.bits_.byteSize));
    bits_.byteSize = other.bits_.byteSize;
  }
}

CBitmap32::CBitmap32(const CBitmap32& source, int x, int y, int width, int height) {
  if (!source.valid_ || source.bits_.pixels == nullptr || x < 0 || y < 0 || width < 0 || height < 0 ||
      int64_t(x) + width > source.width_ || int64_t(y) + height > source.height_)
    return;
  Allocate(width, height);
  if (!valid_) return;
  for (int row = 0; row < height; ++row)
    std::memcpy(bits_.pixels + int64_t(row) * width, source.bits_.pixels + (int64_t(y) + row) * source.width_ + x,
                size_t(width) * 4);
}

CBitmap32::~CBitmap32() { Free(); }

void CBitmap32::Allocate(int width, int height) {
  const int64_t bytes = int64_t(width) * int64_t(height) * 4;
  if (width < 0 || height < 0 || bytes > INT32_MAX) return;
  bits_.pixels = static_cast<uint32_t*>(MEM_ALLOC(size_t(bytes)));
  bits_.byteSize = int32_t(bytes);
  width_ = width;
  height_ = height;
  valid_ = true;
}

void CBitmap32::Free() {
  if (bits_.pixels) MEM_FREE(bits_.pixels);
  bits_.pixels = nullptr;
  bits_.byteSize = 0;
  valid_ = false;
}

void CBitmap32::BuildOpaqueFromImage(IBitmap* image, bool removeBackground, bool smooth) {
  if (image == nullptr) return;
  const int format = image->GetFormat();
  const bool is24 = format == BITMAP_24BPP;
  if (!is24 && format != BITMAP_32BPP) return;
  const int width = image->GetWidth(), height = image->GetHeight();
  int pitch = 0;
  uint8_t* base = image->Lock(0, nullptr, &pitch);
  if (base == nullptr) return;
  Allocate(width, height);
  if (!valid_) return;
  const int step = is24 ? 3 : 4;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = base + int64_t(y) * pitch;
    uint32_t* dst = bits_.pixels + int64_t(y) * width;
    for (int x = 0; x < width; ++x, src += step)
      dst[x] = uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16 | kAlphaMask;
  }
  image->Unlock(nullptr);
  BackgroundPasses(removeBackground, smooth);
}

void CBitmap32::BuildWithAlphaFromImage(IBitmap* image, bool removeBackground, bool smooth) {
  if (image == nullptr || image->GetFormat() != BITMAP_32BPP) return;
  const int width = image->GetWidth(), height = image->GetHeight();
  int pitch = 0;
  uint8_t* base = image->Lock(0, nullptr, &pitch);
  if (base == nullptr) return;
  Allocate(width, height);
  if (!valid_) return;
  for (int y = 0; y < height; ++y)
    std::memcpy(bits_.pixels + int64_t(y) * width, base + int64_t(y) * pitch, size_t(width) * 4);
  image->Unlock(nullptr);
  BackgroundPasses(removeBackground, smooth);
}

void CBitmap32::BuildOpaqueFromTBitmap(IBitmap* image, bool removeBackground, bool smooth) {
  if (image == nullptr) return;
  const int format = image->GetFormat();
  if (format == BITMAP_24BPP || format == BITMAP_32BPP) {
    BuildOpaqueFromImage(image, removeBackground, smooth);
    return;
  }
  TBitmap copy;
  copy.CopyFrom(image);
  BuildOpaqueFromImage(&copy, removeBackground, smooth);
}

void CBitmap32::BackgroundPasses(bool removeBackground, bool smooth) {
  if (!removeBackground || !valid_ || width_ == 0 || height_ == 0) return;
  const int w = width_, h = height_;
  uint32_t* px = bits_.pixels;
  // The key colour is the bottom-left pixel's.
  const uint32_t key = px[int64_t(w) * (h - 1)] & kColourMask;
  for (int64_t i = 0, n = int64_t(w) * h; i < n; ++i)
    if ((px[i] & kColourMask) == key) px[i] &= kColourMask;

  // Transparent pixels take the colour of an opaque neighbour, so filtering at
  // their edge does not pull in the key colour.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t& p = px[int64_t(y) * w + x];
      if (p & kAlphaMask) continue;
      const uint32_t* n = nullptr;
      if (x > 0 && Opaque(px[int64_t(y) * w + x - 1])) n = &px[int64_t(y) * w + x - 1];
      else if (x + 1 < w && Opaque(px[int64_t(y) * w + x + 1])) n = &px[int64_t(y) * w + x + 1];
      else if (y > 0 && Opaque(px[int64_t(y - 1) * w + x])) n = &px[int64_t(y - 1) * w + x];
      else if (y + 1 < h && Opaque(px[int64_t(y + 1) * w + x])) n = &px[int64_t(y + 1) * w + x];
      if (n) p = *n & kColourMask;
    }
  }

  if (!smooth) return;
  // In place: a pixel whose alpha has just reached 0 counts as transparent
  // when its own turn comes.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (px[int64_t(y) * w + x] & kAlphaMask) continue;
      for (int yy = y - 1; yy <= y + 1; ++yy) {
        if (yy < 0 || yy >= h) continue;
        for (int xx = x - 1; xx <= x + 1; ++xx) {
          if (xx < 0 || xx >= w) continue;
          uint32_t& q = px[int64_t(yy) * w + xx];
          if ((q & kAlphaMask) >= kSmoothStep) q -= kSmoothStep;
        }
      }
    }
  }
}

void CBitmap32::GetOpaqueBounds(float* rect) const {
  rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
  if (!valid_ || width_ == 0 || height_ == 0) return;
  int left = width_ - 1, top = height_ - 1, right = 0, bottom = 0;
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row = bits_.pixels + int64_t(y) * width_;
    for (int x = 0; x < width_; ++x) {
      if (!Opaque(row[x])) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  }
  if (left > right) return;
  rect[0] = float(left);
  rect[1] = float(top);
  rect[2] = float(right);
  rect[3] = float(bottom);
}

TBitmap* CBitmap32::CreateTBitmap() const {
  if (!valid_) return nullptr;
  TBitmap* image = TBitmap_Create();
  image->SetFormat(BITMAP_32BPP);
  image->SetWidth(width_);
  image->SetHeight(height_);
  int pitch = 0;
  uint8_t* base = image->Lock(0, nullptr, &pitch);
  if (base == nullptr) {
    delete image;
    return nullptr;
  }
  for (int y = 0; y < height_; ++y)
    std::memcpy(base + int64_t(y) * pitch, bits_.pixels + int64_t(y) * width_, size_t(width_) * 4);
  image->Unlock(nullptr);
  return image;
}

void CBitmap32::SetAlphaFromBitmap(const CBitmap32* other) {
  if (!valid_ || other == nullptr || !other->valid_) return;
  const int w = width_ < other->width_ ? width_ : other->width_;
  const int h = height_ < other->height_ ? height_ : other->height_;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t& p = bits_.pixels[int64_t(y) * width_ + x];
      const uint32_t q = other->bits_.pixels[int64_t(y) * other->width_ + x];
      const uint32_t brightness = ((q & 0xFF) + ((q >> 8) & 0xFF) + ((q >> 16) & 0xFF)) / 3;
      const uint32_t alpha = p >> 24;
      if (brightness < alpha) p = (p & kColourMask) | brightness << 24;
    }
  }
}

void CBitmap32::Resize(int newWidth, int newHeight) {
  if (!valid_ || (newWidth == width_ && newHeight == height_)) return;
  const int64_t bytes = int64_t(newWidth) * int64_t(newHeight) * 4;
  if (newWidth < 0 || newHeight < 0 || bytes > INT32_MAX) return;
  auto* pixels = static_cast<uint32_t*>(MEM_ALLOC(size_t(bytes)));
  for (int i = 0; i < newHeight; ++i) {
    const int64_t sy = int64_t(i) * height_ / newHeight;
    for (int j = 0; j < newWidth; ++j) {
      const int64_t sx = int64_t(j) * width_ / newWidth;
      if (sx < width_ && sy < height_) pixels[int64_t(i) * newWidth + j] = bits_.pixels[sy * width_ + sx];
    }
  }
  if (bits_.pixels) MEM_FREE(bits_.pixels);
  bits_.pixels = pixels;
  bits_.byteSize = int32_t(bytes);
  width_ = newWidth;
  height_ = newHeight;
}
