// Two small image types that carry pixels between the decoders, sprites,
// surfaces and textures:
//   CBitmap32      a plain array of 32-bit pixels with a width and a height;
//   IBitmap        an image with a format, a row pitch and a lazily made pixel
//                  block that starts with a bitmap-file style header (TBitmap).
//
// No pixel changes channel order here: bytes are copied as they come, and
// alpha is always the top byte of a 32-bit word (a pixel is opaque when its
// alpha is not 0, word > 0xFFFFFF). Decoded pixels and read-back surfaces are
// R, G, B, A in memory; a sprite's frame bitmaps are B, G, R, A (the word
// 0xAARRGGBB), swapped once as a sprite is filled from decoded pixels.
#pragma once

#include <stdint.h>

// Format codes of an IBitmap; every code other than 1-6 is 32 bits.
enum BitmapFormat : int32_t {
  BITMAP_1BPP = 1,
  BITMAP_4BPP = 2,
  BITMAP_8BPP = 3,
  BITMAP_15BPP = 4,
  BITMAP_16BPP = 5,
  BITMAP_24BPP = 6,
  BITMAP_32BPP = 7,
};

// The 52 bytes at the start of every TBitmap block: a bitmap
// file header without its signature, then a 40-byte information header; all
// fields little-endian.
constexpr uint32_t kBitmapHeaderBytes = 52;
struct TBitmapHeader {
  uint8_t unused[8];       // file size and reserved words: not written
  uint32_t pixelOffset;    // 52
  uint32_t infoSize;       // 40
  int32_t width;
  int32_t height;
  uint16_t planes;         // 1
  uint16_t bitsPerPixel;   // 32
  uint32_t compression;    // 0
  uint8_t unusedTail[20];  // not written
};
static_assert(sizeof(TBitmapHeader) == kBitmapHeaderBytes, "header is 52 bytes");

class IBitmap {
 public:
  virtual ~IBitmap() = default;
  virtual void SetWidth(int width) = 0;
  virtual int GetWidth() = 0;
  virtual void SetHeight(int height) = 0;
  virtual int GetHeight() = 0;
  virtual void SetFormat(int format) = 0;
  virtual int GetFormat() = 0;
  // Makes the block on first use; writes the pitch and the address of the
  // row to the outputs that are given; returns the pixel base.
  virtual uint8_t* Lock(int row, uint8_t** rowPointer, int* pitch) = 0;
  virtual void Unlock(void* token) = 0;
  virtual void CopyFrom(IBitmap* other) = 0;
  virtual void FreePixels() = 0;
  virtual void* GetAuxData() = 0;
  // Takes ownership of a ready block (header, then pixels) from the engine
  // allocator.
  virtual void Attach(uint8_t* block, int byteSize) = 0;
};

class TBitmap final : public IBitmap {
 public:
  TBitmap() = default;
  ~TBitmap() override;
  void SetWidth(int width) override;
  int GetWidth() override { return width_; }
  void SetHeight(int height) override;
  int GetHeight() override { return height_; }
  void SetFormat(int format) override;
  int GetFormat() override { return format_; }
  uint8_t* Lock(int row, uint8_t** rowPointer, int* pitch) override;
  void Unlock(void*) override {}
  void CopyFrom(IBitmap* other) override;
  void FreePixels() override;
  void* GetAuxData() override { return aux_; }
  void Attach(uint8_t* block, int byteSize) override;

  // The block and its size (tests and CopyFrom read them).
  const uint8_t* Block() const { return block_; }
  int BlockSize() const { return blockSize_; }
  int ChangeCount() const { return changes_; }
  int Pitch() const { return pitch_; }

 private:
  void UpdatePitch();

  uint8_t* block_ = nullptr;  // owned: header, then pixels
  void* aux_ = nullptr;       // never set
  uint8_t* pixels_ = nullptr; // inside block_
  int blockSize_ = 0;
  int format_ = BITMAP_32BPP;
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;             // bytes per row
  int changes_ = -1;          // bumped by every setter, copy, free and destruction
};

TBitmap* TBitmap_Create();
// Bytes per row of the format at the width (integer division).
int Bitmap_PitchFor(int format, int width);

class CBitmap32 {
 public:
  // The pixel holder: byte size and pixels as one record.
  struct Bits {
    int32_t byteSize;  // width * height * 4 once pixels exist
    uint32_t* pixels;
  };

  CBitmap32() = default;
  // Fill: sizes below 1 become 1; every pixel 0xFF000000 | red << 16 |
  // green << 8 | blue of the colour word (red in its low byte).
  CBitmap32(int width, int height, uint32_t colour);
  // Opaque (keepAlpha false) or with the image's alpha (true); see the
  // background passes in Graphics_Bitmap32.cpp.
  CBitmap32(IBitmap* image, bool removeBackground, bool smooth, bool keepAlpha);
  CBitmap32(const CBitmap32& other);
  // The area (x, y, width, height) of source, rows copied; empty unless the
  // area lies wholly inside a valid source.
  CBitmap32(const CBitmap32& source, int x, int y, int width, int height);
  CBitmap32& operator=(const CBitmap32&) = delete;
  virtual ~CBitmap32();

  bool IsValid() const { return valid_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  Bits GetBits() const { return bits_; }

  void Free();
  // left, top, right, bottom of the opaque pixels; all 0 when none.
  void GetOpaqueBounds(float* rect) const;
  // A new 32-bit TBitmap holding the pixels (the caller deletes it); null
  // when not valid.
  TBitmap* CreateTBitmap() const;
  // Over the overlap, each alpha becomes min(alpha, the other's brightness).
  void SetAlphaFromBitmap(const CBitmap32* other);
  // Nearest-neighbour resize.
  void Resize(int newWidth, int newHeight);

  // The constructors from images, one by one (the chooser above uses them).
  void BuildOpaqueFromImage(IBitmap* image, bool removeBackground, bool smooth);
  void BuildWithAlphaFromImage(IBitmap* image, bool removeBackground, bool smooth);
  void BuildOpaqueFromTBitmap(IBitmap* image, bool removeBackground, bool smooth);

 private:
  void Allocate(int width, int height);
  void BackgroundPasses(bool removeBackground, bool smooth);

  bool valid_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  Bits bits_{0, nullptr};
};

// A source of decoded images for sprite loading.
class IBitmapLoader {
 public:
  virtual ~IBitmapLoader() = default;
  virtual int GetImageCount() = 0;
  // A new image (the caller deletes it); null for an index past the count.
  virtual IBitmap* CreateBitmap(int index) = 0;
};

// One 32-bit image held as a TBitmap block (header, then the pixels).
class BitmapLoader final : public IBitmapLoader {
 public:
  BitmapLoader(const uint8_t* pixels, int width, int height);
  ~BitmapLoader() override;
  BitmapLoader(const BitmapLoader&) = delete;
  BitmapLoader& operator=(const BitmapLoader&) = delete;
  int GetImageCount() override { return imageCount_; }
  // A TBitmap owning a copy of the block.
  IBitmap* CreateBitmap(int index) override;

 private:
  uint8_t* block_ = nullptr;  // owned
  int blockSize_ = 0;
  int imageCount_ = 0;
};

// A loader of the width x height pixels (copied; bytes unchanged). The
// caller deletes it.
IBitmapLoader* BitmapLoader_Create(const uint8_t* pixels, int width, int height);
