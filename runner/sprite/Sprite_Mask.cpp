// Collision masks and bounding boxes of sprites.
//
// A mask covers the sprite's bounding box (L, T, R, B), not the whole frame:
// (B - T + 1) rows of ((R - L + 1) + 7) / 8 bytes. Pixel (x, y) of the frame
// is bit 7 - ((x - L) mod 8) of byte (x - L) / 8 + (y - T) * row bytes; the
// spare bits at the end of a row are never tested.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "runner/debug/Profiler.h"
#include "runner/gfx/Texture.h"
#include "runner/run/Options.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/VectorSprite.h"

namespace {

uint32_t AlphaOf(const CBitmap32* b, int32_t x, int32_t y) {
  if (b == nullptr || !b->IsValid() || x < 0 || y < 0 || x >= b->GetWidth() || y >= b->GetHeight()) return 0;
  return b->GetBits().pixels[size_t(y) * size_t(b->GetWidth()) + size_t(x)] >> 24;
}

// Trims a frame entry made from a whole-frame bitmap to the bitmap's pixels
// with a non-zero alpha, so that drawing skips the clear margins; the source
// moves with the trimmed edge, so the frame draws in the same place. A frame
// with no such pixel keeps a 1 x 1 target at its corner.
void TrimEntry(TexturePageEntry* e, const CBitmap32* b) {
  int32_t l = b->GetWidth(), t = b->GetHeight(), r = -1, d = -1;
  for (int32_t y = 0; y < b->GetHeight(); ++y) {
    for (int32_t x = 0; x < b->GetWidth(); ++x) {
      if (AlphaOf(b, x, y) == 0) continue;
      l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), d = std::max(d, y);
    }
  }
  if (r < 0) {
    e->targetX = e->targetY = 0;
    e->targetWidth = e->targetHeight = 1;
    return;
  }
  e->sourceX = int16_t(e->sourceX + l - e->targetX);
  e->sourceY = int16_t(e->sourceY + t - e->targetY);
  e->targetX = int16_t(l);
  e->targetY = int16_t(t);
  e->sourceWidth = e->targetWidth = int16_t(r - l + 1);
  e->sourceHeight = e->targetHeight = int16_t(d - t + 1);
}

}  // namespace

bool CSprite::TestMaskPixel(int32_t x, int32_t y, const uint8_t* mask) const {
  if (mask == nullptr) return true;
  if (x < bboxLeft || x > bboxRight || y < bboxTop || y > bboxBottom) return false;
  const int32_t dx = int32_t(x - bboxLeft), dy = int32_t(y - bboxTop);
  return (mask[dx / 8 + dy * MaskRowBytes()] >> (7 - dx % 8) & 1) != 0;
}

void CSprite::BuildMask(const CollisionMask* combine, CollisionMask* mask, const CBitmap32* bitmap, int32_t shape,
                        uint32_t tolerance) const {
  const int32_t rowBytes = MaskRowBytes();
  memset(mask->bits, 0, size_t(mask->size));
  const int32_t l = int32_t(bboxLeft), t = int32_t(bboxTop), r = int32_t(bboxRight), b = int32_t(bboxBottom);
  const float cx = (bboxLeft + bboxRight) / 2, cy = (bboxTop + bboxBottom) / 2;
  const float rx = cx - bboxLeft + 0.5f, ry = cy - bboxTop + 0.5f;
  for (int32_t y = t; y <= b; ++y) {
    for (int32_t x = l; x <= r; ++x) {
      bool set = false;
      if (shape == kMaskPrecise) {
        // The tolerance sits in the alpha byte's place (tolerance << 24).
        set = (AlphaOf(bitmap, x, y) << 24) > tolerance;
      } else if (shape == kMaskEllipse && rx > 0 && ry > 0) {
        const float u = (x - cx) / rx, v = (y - cy) / ry;
        set = u * u + v * v < 1;
      } else if (shape == kMaskDiamond && rx > 0 && ry > 0) {
        set = fabsf((x - cx) / rx) + fabsf((y - cy) / ry) < 1;
      }
      if (!set) continue;
      const int32_t at = (x - l) / 8 + (y - t) * rowBytes;
      if (at >= 0 && at < mask->size) mask->bits[at] |= uint8_t(0x80 >> ((x - l) % 8));
    }
  }
  if (combine != nullptr && combine->bits != nullptr) {
    const int32_t n = std::min(combine->size, mask->size);
    for (int32_t i = 0; i < n; ++i) mask->bits[i] |= combine->bits[i];
  }
}

void CSprite::ComputeBoundingBox() {
  ComputeBoundingRadius();
  if (bboxMode == kBBoxManual) return;
  if (!transparent || bboxMode == kBBoxFullImage) {
    // A skeleton's full image is its setup pose.
    float box[4];
    if (kind == kSpriteKindSkeleton) {
      if (Skeleton_GetSetupBounds(this, box)) {
        bboxLeft = box[0];
        bboxTop = box[1];
        bboxRight = box[2];
        bboxBottom = box[3];
        return;
      }
    }
    bboxLeft = 0;
    bboxTop = 0;
    bboxRight = float(width - 1);
    bboxBottom = float(height - 1);
    return;
  }
  if (frameCount <= 0) {
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    return;
  }
  if (kind == kSpriteKindVectorShapes || kind == kSpriteKindVector) {
    // The bounds the vector data was read with.
    if (kind == kSpriteKindVector && vectorRecord != nullptr) {
      bboxLeft = vectorRecord->minX, bboxTop = vectorRecord->minY;
      bboxRight = vectorRecord->maxX, bboxBottom = vectorRecord->maxY;
    } else if (kind == kSpriteKindVectorShapes && vectorShapes != nullptr) {
      bboxLeft = vectorShapes->left, bboxTop = vectorShapes->top;
      bboxRight = vectorShapes->right, bboxBottom = vectorShapes->bottom;
    }
    return;
  }
  // Bitmaps read back only for this box go again afterwards, also when the
  // read stopped at a frame it could not read.
  const bool made = bitmaps == nullptr && kind == kSpriteKindBitmap;
  if (made) GenerateBitmaps();
  if (bitmapCount <= 0) {
    if (made) FreeBitmaps();
    return;
  }
  float l = float(width - 1), t = float(height - 1), r = 0, b = 0;
  for (int32_t i = 0; i < bitmapCount; ++i) {
    const CBitmap32* bm = bitmaps[i];
    if (bm == nullptr || !bm->IsValid()) continue;
    for (int32_t y = 0; y < bm->GetHeight(); ++y) {
      for (int32_t x = 0; x < bm->GetWidth(); ++x) {
        if (AlphaOf(bm, x, y) == 0) continue;
        l = std::min(l, float(x));
        t = std::min(t, float(y));
        r = std::max(r, float(x));
        b = std::max(b, float(y));
      }
    }
  }
  bboxLeft = l;
  bboxTop = t;
  bboxRight = r;
  bboxBottom = b;
  if (made) FreeBitmaps();
}

void CSprite::SetCollisionMask(bool separate, int32_t mode, float l, float t, float r, float b, int32_t shape,
                               uint32_t tolerance) {
  if (kind != kSpriteKindBitmap) return;
  FreeMasks();
  if (frames != nullptr && !ownsFrames) return;  // package sprites keep their masks
  // Temporary bitmaps go again at the end, also when the read-back stopped
  // at a frame it could not read.
  const bool temporary = bitmaps == nullptr && !(mode != kBBoxAutomatic && shape == kMaskRectangle);
  if (temporary) GenerateBitmaps();
  bboxMode = mode;
  if (mode == kBBoxFullImage) {
    bboxLeft = 0;
    bboxTop = 0;
    bboxRight = float(width - 1);
    bboxBottom = float(height - 1);
  } else if (mode == kBBoxManual) {
    if (shape == kMaskEllipse || shape == kMaskDiamond) {
      bboxLeft = l, bboxTop = t, bboxRight = r, bboxBottom = b;
    } else {
      bboxLeft = std::clamp(l, 0.0f, float(width - 1));
      bboxRight = std::clamp(r, 0.0f, float(width - 1));
      bboxTop = std::clamp(t, 0.0f, float(height - 1));
      bboxBottom = std::clamp(b, 0.0f, float(height - 1));
    }
  } else {
    int32_t bl = width, bt = height, br = -1, bb = -1;
    for (int32_t i = 0; i < bitmapCount; ++i) {
      const CBitmap32* bm = bitmaps[i];
      if (bm == nullptr || !bm->IsValid()) continue;
      for (int32_t y = 0; y < bm->GetHeight(); ++y) {
        for (int32_t x = 0; x < bm->GetWidth(); ++x) {
          if ((AlphaOf(bm, x, y) << 24) <= tolerance) continue;
          bl = std::min(bl, x), bt = std::min(bt, y), br = std::max(br, x), bb = std::max(bb, y);
        }
      }
    }
    if (br < 0) bl = bt = br = bb = 0;
    bboxLeft = float(bl), bboxTop = float(bt), bboxRight = float(br), bboxBottom = float(bb);
    if (!temporary && ownsFrames && frames != nullptr) {
      for (int32_t i = 0; i < std::min(bitmapCount, ownedFrameCount); ++i) {
        if (frames[i] != nullptr && bitmaps[i] != nullptr && bitmaps[i]->IsValid()) TrimEntry(frames[i], bitmaps[i]);
      }
    }
  }
  if (shape != kMaskRectangle && frameCount > 0) {
    const int32_t size = std::max(0, MaskRows()) * std::max(0, MaskRowBytes());
    masks = new CollisionMask[size_t(frameCount)];
    maskCount = frameCount;
    ownsMasks = true;
    for (int32_t i = 0; i < frameCount; ++i) {
      masks[i].size = size;
      masks[i].bits = new uint8_t[size_t(std::max(size, 1))]();
      const CBitmap32* bm = i < bitmapCount ? bitmaps[i] : nullptr;
      if (bm == nullptr) continue;  // a frame whose bitmap could not be made keeps a clear mask
      BuildMask(!separate && i > 0 ? &masks[0] : nullptr, &masks[i], bm, shape, tolerance);
    }
  }
  if (temporary) FreeBitmaps();
}

void CSprite::DecodeRunLengthMasks(const uint8_t* const* codes, const int32_t* sizes, int32_t count) {
  if (codes == nullptr || sizes == nullptr) return;
  FreeMasks();
  if (collisionKind != kCollisionMask || count <= 0) return;
  const int32_t rows = std::max(0, MaskRows()), rowBytes = std::max(0, MaskRowBytes());
  const int32_t size = rows * rowBytes;
  masks = new CollisionMask[size_t(count)];
  maskCount = count;
  ownsMasks = true;
  for (int32_t i = 0; i < count; ++i) {
    masks[i].size = size;
    masks[i].bits = new uint8_t[size_t(std::max(size, 1))]();
    // Run bytes: bit 7 the pixel value, bits 0-6 the run length minus 1. Bits
    // are packed eight to a byte, the first into bit 7, rows filling whole
    // bytes; a stream that ends early leaves the rest clear.
    const uint8_t* code = codes[i];
    const int32_t codeSize = code != nullptr ? sizes[i] : 0;
    int32_t at = 0, left = 0;
    bool value = false;
    for (int32_t bit = 0; bit < size * 8; ++bit) {
      if (left == 0) {
        if (at >= codeSize) break;
        value = (code[at] & 0x80) != 0;
        left = (code[at] & 0x7F) + 1;
        ++at;
      }
      if (value) masks[i].bits[bit / 8] |= uint8_t(0x80 >> (bit % 8));
      --left;
    }
  }
}

void CSprite::GenerateMasks() {
  FreeMasks();
  if (collisionKind != kCollisionMask || !transparent || kind != kSpriteKindBitmap || frameCount <= 0 ||
      bitmaps == nullptr)
    return;
  if (frames != nullptr && !ownsFrames) return;
  const int32_t size = std::max(0, MaskRows()) * std::max(0, MaskRowBytes());
  masks = new CollisionMask[size_t(frameCount)];
  maskCount = frameCount;
  ownsMasks = true;
  for (int32_t i = 0; i < frameCount; ++i) {
    masks[i].size = size;
    masks[i].bits = new uint8_t[size_t(std::max(size, 1))]();
    if (i < bitmapCount) BuildMask(nullptr, &masks[i], bitmaps[i], kMaskPrecise, 0);
  }
}

float* CSprite::GetScaledBBox(float* out, float sx, float sy) const {
  const float e = (g_GameOptions.OptionFlags & kOptionLegacyCollision) != 0 ? 1.0f : 0.0f;
  float l = bboxLeft, t = bboxTop, r = bboxRight + 1, d = bboxBottom + 1;
  const float ax = fabsf(sx), ay = fabsf(sy);
  if (nineSlice != nullptr && nineSlice->enabled) {
    // Maps one axis through the nine-slice layout at drawn size `drawn`.
    auto map = [](float v, float size, float first, float last, float drawn) {
      float firstCol, centre;
      if (first > drawn) {
        firstCol = drawn;
        centre = 0;
      } else {
        firstCol = first;
        centre = drawn < first + last ? 0 : drawn - (first + last);
      }
      float m;
      if (v < first) {
        m = v;
      } else if (v >= size - last) {
        m = v - (size - last) + firstCol + centre;
      } else {
        m = (v - first) / (size - last - first) * centre + firstCol;
      }
      return std::min(m, drawn);
    };
    const float w = float(width) * ax, h = float(height) * ay;
    const CNineSliceData& n = *nineSlice;
    l = map(l, float(width), float(n.left), float(n.right), w);
    r = map(r, float(width), float(n.left), float(n.right), w);
    t = map(t, float(height), float(n.top), float(n.bottom), h);
    d = map(d, float(height), float(n.top), float(n.bottom), h);
    out[0] = l - originX * ax;
    out[2] = r - originX * ax;
    out[1] = t - originY * ay;
    out[3] = d - originY * ay;
  } else {
    out[0] = (l - originX) * ax;
    out[2] = (r - originX) * ax;
    out[1] = (t - originY) * ay;
    out[3] = (d - originY) * ay;
  }
  if (sx < 0) out[0] = -out[0], out[2] = -out[2];
  if (sy < 0) out[1] = -out[1], out[3] = -out[3];
  if (out[0] > out[2]) std::swap(out[0], out[2]);
  if (out[1] > out[3]) std::swap(out[1], out[3]);
  out[2] -= e;
  out[3] -= e;
  return out;
}


bool Mask_EllipseHitsBox(const float* box, float x1, float y1, float x2, float y2) {
  const Profiler_EndMarker section(kProfileInternal, kProfilePreciseCollision);
  const float left = box[0], top = box[1], right = box[4], bottom = box[5];
  const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const float rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
  if (rx <= 0 || ry <= 0) return false;
  // The integer points of the overlap, both ends included.
  const int32_t xs = int32_t(floorf(std::max(x1, left))), xe = int32_t(ceilf(std::min(x2, right)));
  const int32_t ys = int32_t(floorf(std::max(y1, top))), ye = int32_t(ceilf(std::min(y2, bottom)));
  for (int32_t y = ys; y <= ye; ++y) {
    for (int32_t x = xs; x <= xe; ++x) {
      const float u = (x - cx) / rx, v = (y - cy) / ry;
      if (u * u + v * v <= 1) return true;
    }
  }
  return false;
}

bool Mask_LineHitsBox(const float* box, float x1, float y1, float x2, float y2) {
  const float left = box[0], top = box[1], right = box[2], bottom = box[5];
  const float dx = x2 - x1, dy = y2 - y1;
  if (dx == 0 && dy == 0) return left <= x1 && x1 < right && top <= y1 && y1 < bottom;
  // The line is sampled at the integer columns (or rows) of its longer axis.
  // A box at a fractional position has its first truncated column just
  // outside it: sampling starts at the next one, which lies inside, so a
  // line straight across such a box still meets it. Refusing the line at
  // that column instead would miss every line across a box whose edge has
  // a fraction, and only on the positive side of the axis, where truncation
  // moves the column out of the box rather than into it.
  if (fabsf(dx) >= fabsf(dy)) {
    int32_t start = int32_t(std::max(left, x1));
    const int32_t end = int32_t(std::min(right, x2));
    if (float(start) < left) ++start;
    if (float(start) > right) return false;
    const float slope = dy / dx;
    for (int32_t x = start; x <= end; ++x) {
      const float y = y1 + (x - x1) * slope;
      if (y >= top && y <= bottom) return true;
    }
    return false;
  }
  if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  int32_t start = int32_t(std::max(top, y1));
  const int32_t end = int32_t(std::min(bottom, y2));
  if (float(start) < top) ++start;
  if (float(start) > bottom) return false;
  const float slope = (x2 - x1) / (y2 - y1);
  for (int32_t y = start; y <= end; ++y) {
    const float x = x1 + (y - y1) * slope;
    if (x >= left && x <= right) return true;
  }
  return false;
}
