// The sprite record: construction, clearing, ownership, frame lookups and the
// nine-slice settings record.
#include "runner/sprite/Sprite.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "runner/base/Console.h"
#include "runner/run/TexturePages.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/TextureIds.h"
#include "runner/gfx/Graphics.h"

// ---- nine-slice settings ----

CNineSliceData::~CNineSliceData() {
  delete[] positions;
  delete[] texCoords;
}

void CNineSliceData::SetBorder(int which, int32_t value) {
  int32_t* borders[4] = {&left, &top, &right, &bottom};
  if (which < 0 || which > 3) return;
  *borders[which] = value;
  cacheDirty = true;
}

void CNineSliceData::SetTileModes(const int32_t modes[5]) {
  for (int i = 0; i < 5; ++i) {
    int32_t m = modes[i];
    if (uint32_t(m) > uint32_t(kNineSliceHidden)) {
      Console_Printf("Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n", m);
      m = kNineSliceStretch;
    }
    tileMode[i] = m;
  }
  cacheDirty = true;
}

bool CNineSliceData::AllStretch() const {
  for (int32_t m : tileMode) {
    if (m != kNineSliceStretch) return false;
  }
  return true;
}

// ---- the sprite ----

CSprite::CSprite() { Clear(); }

CSprite::~CSprite() { Clear(); }

void CSprite::FreeBitmaps() {
  for (int32_t i = 0; i < bitmapCount; ++i) delete bitmaps[i];
  delete[] bitmaps;
  bitmaps = nullptr;
  bitmapCount = 0;
}

void CSprite::Clear() {
  // The pointer array is always the sprite's; the entries only when owned
  // (package sprites point into the package).
  if (frames != nullptr) {
    if (ownsFrames) {
      for (int32_t i = 0; i < ownedFrameCount; ++i) delete frames[i];
    }
    delete[] frames;
  }
  frames = nullptr;
  ownsFrames = false;
  ownedFrameCount = 0;
  FreeBitmaps();
  delete nineSlice;
  nineSlice = nullptr;
  FreeTextures();
  delete[] textures;
  textures = nullptr;
  textureCount = 0;
  frameCount = 0;
  bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
  width = height = 1;
  originX = originY = 0;
  transparent = true;
  preload = true;
  smooth = false;
  bboxMode = kBBoxAutomatic;
  collisionKind = kCollisionMask;
  skeleton = nullptr;
  vectorData = nullptr;
  vectorVersion = 0;
  sequenceOffset = 0;
  FreeMasks();
  name = nullptr;
  index = 0;
  kind = kSpriteKindBitmap;
}

void CSprite::FreeMasks() {
  if (!ownsMasks) return;
  for (int32_t i = 0; i < maskCount; ++i) delete[] masks[i].bits;
  delete[] masks;
  masks = nullptr;
  maskCount = 0;
  ownsMasks = false;
}

void CSprite::FreeTextures() {
  for (int32_t i = 0; i < textureCount; ++i) {
    if (textures[i] < 0) continue;
    GpuTexture* t = TextureId_Get(textures[i]);
    TextureId_Release(textures[i]);
    if (t != nullptr) GpuTexture_Free(t);
    textures[i] = -1;
  }
}

void CSprite::ComputeBoundingRadius() {
  const double cx[4] = {0, double(width), 0, double(width)};
  const double cy[4] = {0, 0, double(height), double(height)};
  int32_t r = 0;
  for (int i = 0; i < 4; ++i) {
    const double dx = cx[i] - originX, dy = cy[i] - originY;
    r = std::max(r, int32_t(ceil(sqrt(dx * dx + dy * dy))));
  }
  boundingRadius = r;
}

float Math_WrapModulo(float value, float period) {
  if (period <= 0 || (value >= 0 && value < period)) return value;
  return fmodf(fmodf(value, period) + period, period);
}

int32_t Sprite_FrameFor(const CSprite* sprite, float subimage) {
  if (sprite->frameCount <= 0) return -1;
  int32_t f = int32_t(floorf(subimage)) % sprite->frameCount;
  if (f < 0) f += sprite->frameCount;
  return f;
}

namespace {
int32_t WrapFrame(int32_t frame, int32_t count) {
  int32_t i = frame % count;
  return i < 0 ? i + count : i;
}
}  // namespace

intptr_t CSprite::GetTPE(int32_t frame) const {
  if (kind == kSpriteKindVectorShapes || kind == kSpriteKindVector || frameCount <= 0) return -1;
  const int32_t i = WrapFrame(frame, frameCount);
  if (frames != nullptr) return reinterpret_cast<intptr_t>(frames[i]);
  if (textures != nullptr && i < textureCount) return textures[i];
  return -1;
}

const TexturePageEntry* CSprite::GetFrameEntry(int32_t frame) const {
  if (frames == nullptr || frameCount <= 0) return nullptr;
  return frames[WrapFrame(frame, frameCount)];
}

int32_t CSprite::MaskRows() const { return int32_t(bboxBottom - bboxTop) + 1; }

int32_t CSprite::MaskRowBytes() const { return (int32_t(bboxRight - bboxLeft + 1) + 7) >> 3; }

const uint8_t* CSprite::GetMaskData(int32_t frame) const {
  if (masks != nullptr) {
    if (!separateMasks || maskCount <= 0) return masks[0].bits;
    return masks[WrapFrame(frame, maskCount)].bits;
  }
  if (packageMasks == nullptr) return nullptr;
  if (!separateMasks || packageMaskCount <= 0) return packageMasks;
  const size_t maskSize = size_t(std::max(0, MaskRows())) * size_t(std::max(0, MaskRowBytes()));
  return packageMasks + size_t(WrapFrame(frame, packageMaskCount)) * maskSize;
}

void CSprite::GetFrameRect(float* out, int32_t frame) const {
  out[0] = out[1] = out[2] = out[3] = 0;
  if (frame < 0 || frame >= frameCount) return;
  if (kind == kSpriteKindVectorShapes || kind == kSpriteKindVector) return;  // no vector data reader
  if (frames != nullptr) {
    const TexturePageEntry* e = frames[frame];
    if (e == nullptr) return;
    out[0] = e->targetX;
    out[1] = e->targetY;
    out[2] = float(e->targetX + e->sourceWidth);
    out[3] = float(e->targetY + e->sourceHeight);
  } else if (bitmaps != nullptr && frame < bitmapCount && bitmaps[frame] != nullptr) {
    bitmaps[frame]->GetOpaqueBounds(out);
  }
}

void CSprite::SetManualBBox(const float* rect) {
  if (bboxMode != kBBoxManual) return;
  const bool changed =
      bboxLeft != rect[0] || bboxTop != rect[1] || bboxRight != rect[2] || bboxBottom != rect[3];
  bboxLeft = rect[0];
  bboxTop = rect[1];
  bboxRight = rect[2];
  bboxBottom = rect[3];
  if (changed) GenerateMasks();
}

void CSprite::SetBBoxMode(int32_t mode) {
  if (mode < kBBoxAutomatic || mode > kBBoxManual || mode == bboxMode) return;
  bboxMode = mode;
  ComputeBoundingBox();
  // Generated masks cover the old box; reading them through the new one
  // would go past their bytes, so they are made again (or dropped).
  if (ownsMasks) GenerateMasks();
}

void CSprite::BuildFramesFromBitmaps() {
  if (frames != nullptr && !ownsFrames) return;
  if (frames != nullptr) {
    for (int32_t i = 0; i < ownedFrameCount; ++i) delete frames[i];
    delete[] frames;
  }
  frames = new TexturePageEntry*[size_t(std::max(bitmapCount, 1))];
  for (int32_t i = 0; i < bitmapCount; ++i) {
    TexturePageEntry* e = new TexturePageEntry();
    memset(e, 0, sizeof(*e));
    const int16_t w = int16_t(bitmaps[i]->GetWidth()), h = int16_t(bitmaps[i]->GetHeight());
    e->sourceWidth = e->targetWidth = e->boundingWidth = w;
    e->sourceHeight = e->targetHeight = e->boundingHeight = h;
    e->texturePage = int16_t(textures != nullptr && i < textureCount ? textures[i] : -1);
    frames[i] = e;
  }
  ownsFrames = true;
  ownedFrameCount = bitmapCount;
}

void CSprite::CreateFrameTextures() {
  FreeTextures();
  if (frames != nullptr && !ownsFrames) return;
  delete[] textures;
  textureCount = frameCount;
  textures = new int32_t[size_t(std::max(frameCount, 1))];
  for (int32_t i = 0; i < frameCount; ++i) {
    textures[i] = -1;
    if (i >= bitmapCount || bitmaps[i] == nullptr || !bitmaps[i]->IsValid()) continue;
    const CBitmap32* b = bitmaps[i];
    // The bitmap holds 0xAARRGGBB words; the device wants R, G, B, A bytes.
    const size_t n = size_t(b->GetWidth()) * size_t(b->GetHeight());
    std::vector<uint8_t> rgba(n * 4);
    const uint32_t* px = b->GetBits().pixels;
    for (size_t p = 0; p < n; ++p) {
      rgba[p * 4 + 0] = uint8_t(px[p] >> 16);
      rgba[p * 4 + 1] = uint8_t(px[p] >> 8);
      rgba[p * 4 + 2] = uint8_t(px[p]);
      rgba[p * 4 + 3] = uint8_t(px[p] >> 24);
    }
    GpuTexture* t = GpuTexture_Create(uint32_t(b->GetWidth()), uint32_t(b->GetHeight()), rgba.data(), false);
    if (t != nullptr) textures[i] = TextureId_Register(t);
  }
}

bool CSprite::GenerateBitmaps() {
  // Reading frames back from texture pages needs the texture table.
  return false;
}

void CSprite::SetNineSlice(CNineSliceData* data) {
  if (data == nineSlice) return;
  delete nineSlice;
  nineSlice = data;
}
