// The sprite record: construction, clearing, ownership and frame lookups.
#include "runner/sprite/Sprite.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/VectorSprite.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/Skeleton.h"

// ---- the sprite ----

CSprite::CSprite() { Clear(); }

// Running Clear again on a sprite already cleared is harmless, because each released pointer is
// null and each count or owned flag is zero by then.
CSprite::~CSprite() { Clear(); }

// Deletes by bitmapCount, not frameCount, as the two can differ. Null slots are allowed, since
// deleting null does nothing.
void CSprite::FreeBitmaps() {
  for (int32_t i = 0; i < bitmapCount; ++i) delete bitmaps[i];
  delete[] bitmaps;
  bitmaps = nullptr;
  bitmapCount = 0;
}

// The constructor calls this too, so it relies on the header's member initialisers: the pointers
// must already be null and the counts zero before anything here tests or frees them.
void CSprite::Clear() {
  FreeVectorData();
  FreeVectorShapes();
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
  // The count is kept apart from frameCount so that exactly the entries this sprite allocated are
  // deleted.
  ownedFrameCount = 0;
  FreeBitmaps();
  SetNineSlice(nullptr);
  // Must run before the array is deleted and textureCount is zeroed, as it walks the ids by that
  // count.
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
  Skeleton_FreeSprite(this);
  // Only the pointer is dropped. The bytes belong to the sprite's record, and name below is
  // likewise the table's text, so neither is deleted.
  vectorData = nullptr;
  vectorVersion = 0;
  vectorEntryCount = 0;
  sequenceOffset = 0;
  Sequence_ReleaseSpriteSequence(sequence);
  sequence = nullptr;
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

// Frees the ids but keeps the array and its count. A slot set to -1 is skipped next time, so no id
// is freed twice.
void CSprite::FreeTextures() {
  for (int32_t i = 0; i < textureCount; ++i) {
    if (textures[i] < 0) continue;
    GR_Texture_Free(textures[i]);
    textures[i] = -1;
  }
}

// Takes the distance from the origin to the farthest of the four frame corners, rounded up. A 30 x
// 40 frame gives 50 with its origin at (0, 0) and 25 with it at (15, 20). Run it again after a
// change of size or origin.
void CSprite::ComputeBoundingRadius() {
  const double cx[4] = {0, double(width), 0, double(width)};
  const double cy[4] = {0, 0, double(height), double(height)};
  double r = 0;
  for (int i = 0; i < 4; ++i) {
    const double dx = cx[i] - originX, dy = cy[i] - originY;
    r = std::max(r, ceil(sqrt(dx * dx + dy * dy)));
  }
  // An origin far outside the frame (from the package or sprite_set_offset)
  // can put a corner further than an int holds: the radius stops there.
  boundingRadius = r < double(INT32_MAX) ? int32_t(r) : INT32_MAX;
}

float Math_WrapModulo(float value, float period) {
  if (period <= 0 || (value >= 0 && value < period)) return value;
  // The inner fmodf keeps the sign of value, so the period is added and the sum reduced again.
  // With period 10, -3 becomes 7, and 23 becomes 3, then 13, then 3.
  return fmodf(fmodf(value, period) + period, period);
}

int32_t Sprite_FrameFor(const CSprite* sprite, float subimage) {
  if (sprite->frameCount <= 0) return -1;
  // floorf rounds down where a plain cast would round towards zero: with 4 frames, -0.5 becomes -1
  // and wraps to frame 3, not frame 0.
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

// The result has two meanings: an entry's address when the sprite has frame entries, otherwise a
// texture id. Entries win when both exist. The caller has to tell the two apart.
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

// Box edges are inclusive, hence the + 1: top 2 and bottom 5 make 4 rows.
int32_t CSprite::MaskRows() const { return int32_t(bboxBottom - bboxTop) + 1; }

// Rounds up to whole bytes: left 0 and right 8 are 9 pixels, which take 2 bytes.
int32_t CSprite::MaskRowBytes() const { return (int32_t(bboxRight - bboxLeft + 1) + 7) >> 3; }

// Generated masks take precedence over the package's. Without separate masks, every frame shares
// the first one.
const uint8_t* CSprite::GetMaskData(int32_t frame) const {
  if (masks != nullptr) {
    if (!separateMasks || maskCount <= 0) return masks[0].bits;
    return masks[WrapFrame(frame, maskCount)].bits;
  }
  if (packageMasks == nullptr) return nullptr;
  if (!separateMasks || packageMaskCount <= 0) return packageMasks;
  // Package masks lie one after another with no index, so the offset follows from the current box.
  // A 9 x 10 box takes 20 bytes a mask, and with 3 masks frame 4 wraps to 1 and starts at byte 20.
  // The clamps keep a reversed box from turning into a huge unsigned size.
  const size_t maskSize = size_t(std::max(0, MaskRows())) * size_t(std::max(0, MaskRowBytes()));
  return packageMasks + size_t(WrapFrame(frame, packageMaskCount)) * maskSize;
}

void CSprite::GetFrameRect(float* out, int32_t frame) const {
  out[0] = out[1] = out[2] = out[3] = 0;
  // Frames are not wrapped here, unlike in GetFrameEntry: an index out of range leaves the zeros
  // just written.
  if (frame < 0 || frame >= frameCount) return;
  if (kind == kSpriteKindVectorShapes) {
    if (vectorShapes != nullptr && size_t(frame) < vectorShapes->frames.size()) {
      const VectorFrame& f = vectorShapes->frames[size_t(frame)];
      out[0] = f.left, out[1] = f.top, out[2] = f.right, out[3] = f.bottom;
    }
    return;
  }
  if (kind == kSpriteKindVector) {
    if (vectorRecord != nullptr) {
      out[0] = vectorRecord->minX, out[1] = vectorRecord->minY;
      out[2] = vectorRecord->maxX, out[3] = vectorRecord->maxY;
    }
    return;
  }
  if (frames != nullptr) {
    // A skeleton's entries are its atlas pages, fewer than its frames.
    if (kind == kSpriteKindSkeleton && frame >= vectorEntryCount) return;
    const TexturePageEntry* e = frames[frame];
    if (e == nullptr) return;
    // The right and bottom edges are placed in the frame by the target size,
    // as the left and top are: on a scaled page the source size counts
    // texels of the page, not pixels of the frame.
    out[0] = e->targetX;
    out[1] = e->targetY;
    out[2] = float(e->targetX + e->targetWidth);
    out[3] = float(e->targetY + e->targetHeight);
    return;
  }
  if (bitmaps != nullptr && frame < bitmapCount && bitmaps[frame] != nullptr) bitmaps[frame]->GetOpaqueBounds(out);
}

void CSprite::SetManualBBox(const float* rect) {
  if (bboxMode != kBBoxManual) return;
  const bool changed =
      bboxLeft != rect[0] || bboxTop != rect[1] || bboxRight != rect[2] || bboxBottom != rect[3];
  bboxLeft = rect[0];
  bboxTop = rect[1];
  bboxRight = rect[2];
  bboxBottom = rect[3];
  // The mask layout depends on the box, so masks must follow any change to it. An unchanged box
  // skips that work.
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
  // Entries that point into the package are not this sprite's to delete or replace.
  if (frames != nullptr && !ownsFrames) return;
  if (frames != nullptr) {
    for (int32_t i = 0; i < ownedFrameCount; ++i) delete frames[i];
    delete[] frames;
  }
  frames = new TexturePageEntry*[size_t(std::max(bitmapCount, 1))];
  for (int32_t i = 0; i < bitmapCount; ++i) {
    // A frame whose bitmap could not be read back keeps an empty slot: it
    // draws nothing (with the missing-page text) instead of giving an entry
    // made from a bitmap that is not there.
    if (bitmaps[i] == nullptr) {
      frames[i] = nullptr;
      continue;
    }
    TexturePageEntry* e = new TexturePageEntry();
    // Zeroed offsets place the image at the corner of both its texture and its frame, as each
    // bitmap has a texture of its own.
    memset(e, 0, sizeof(*e));
    const int16_t w = int16_t(bitmaps[i]->GetWidth()), h = int16_t(bitmaps[i]->GetHeight());
    e->sourceWidth = e->targetWidth = e->boundingWidth = w;
    e->sourceHeight = e->targetHeight = e->boundingHeight = h;
    // The id is copied, so CreateFrameTextures has to run first; without a texture the entry gets
    // page -1.
    e->texturePage = int16_t(textures != nullptr && i < textureCount ? textures[i] : -1);
    frames[i] = e;
  }
  ownsFrames = true;
  ownedFrameCount = bitmapCount;
}

void CSprite::CreateFrameTextures() {
  // Comes first, while textureCount still describes the old array.
  FreeTextures();
  if (frames != nullptr && !ownsFrames) return;
  delete[] textures;
  textureCount = frameCount;
  textures = new int32_t[size_t(std::max(frameCount, 1))];
  for (int32_t i = 0; i < frameCount; ++i) {
    textures[i] = -1;
    // A frame without a bitmap keeps -1, so texture slots stay in step with frame numbers.
    if (i >= bitmapCount || bitmaps[i] == nullptr) continue;
    textures[i] = GR_Texture_CreateFromBitmap(bitmaps[i]);
    if (preload && textures[i] >= 0) GR_Texture_Prefetch(textures[i]);
  }
}

// Reads the frame's source rectangle from its page, then resamples it to the target size by
// picking single texels, without blending. The caller owns the returned bitmap.
CBitmap32* GenerateBitmapDataForFrame(const CSprite* sprite, int32_t frame) {
  if (sprite->kind != kSpriteKindBitmap || frame < 0 || frame >= sprite->frameCount || sprite->frames == nullptr)
    return nullptr;
  const TexturePageEntry* e = sprite->frames[frame];
  if (e == nullptr || e->sourceWidth <= 0 || e->sourceHeight <= 0 || e->targetWidth <= 0 || e->targetHeight <= 0)
    return nullptr;
  TextureSlot* slot = GR_Texture_Get(e->texturePage);
  if (slot == nullptr || slot->borrowed || slot->texture == nullptr) return nullptr;
  if (slot->format != TEXFMT_RGBA8) {
    Error_ReportRuntime("GenerateBitmapDataForFrame() - can't use texture with format %s, must be %s",
                        TextureFormat_Name(slot->format), TextureFormat_Name(TEXFMT_RGBA8));
    return nullptr;
  }
  uint8_t* pixels = GR_Texture_ReadPixels(slot->texture, e->sourceX, e->sourceY, e->sourceWidth, e->sourceHeight);
  if (pixels == nullptr) return nullptr;
  const float sx = float(e->targetWidth) / float(e->sourceWidth);
  const float sy = float(e->targetHeight) / float(e->sourceHeight);
  const int32_t W = std::max(int32_t(e->boundingWidth * sx), int32_t(e->targetWidth));
  const int32_t H = std::max(int32_t(e->boundingHeight * sy), int32_t(e->targetHeight));
  int32_t px = int32_t(e->targetX * sx), py = int32_t(e->targetY * sy);
  // Rounding or a large offset could push the image past the right or bottom edge, so it is moved
  // back to end there. W and H are at least the target size, so this shift cannot go below zero.
  if (px + e->targetWidth > W) px = W - e->targetWidth;
  if (py + e->targetHeight > H) py = H - e->targetHeight;
  const float fx = e->targetX * sx - truncf(e->targetX * sx), fy = e->targetY * sy - truncf(e->targetY * sy);
  // The bitmap's words are 0xAARRGGBB; the read-back bytes R, G, B, A.
  CBitmap32* bitmap = new CBitmap32(W, H, 0);
  uint32_t* out = bitmap->GetBits().pixels;
  // Pixels outside the trimmed image stay fully transparent.
  std::fill(out, out + size_t(W) * size_t(H), 0u);
  const float stepX = sx > 0 ? 1 / sx : 1, stepY = sy > 0 ? 1 / sy : 1;
  float v = fy;
  for (int32_t row = 0; row < e->targetHeight; ++row, v += stepY) {
    // The starting fraction can carry v past the last source row. With 3 source rows, 5 target
    // rows and targetY 1, v starts at about 0.67 and steps by 0.6 to about 3.07, which is held to
    // row 2.
    const int32_t srow = std::min(int32_t(v), int32_t(e->sourceHeight) - 1);
    float u = fx;
    for (int32_t col = 0; col < e->targetWidth; ++col, u += stepX) {
      const int32_t scol = std::min(int32_t(u), int32_t(e->sourceWidth) - 1);
      const uint8_t* p = pixels + (size_t(srow) * size_t(e->sourceWidth) + size_t(scol)) * 4;
      // Bytes 10, 20, 30, FF (hex) in the read-back become the word 0xFF102030.
      out[size_t(py + row) * size_t(W) + size_t(px + col)] =
          uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
    }
  }
  delete[] pixels;
  return bitmap;
}

bool CSprite::GenerateBitmaps() {
  // The old bitmaps go before any check, so they are lost even when this returns false.
  FreeBitmaps();
  if (kind != kSpriteKindBitmap || frameCount <= 0) return false;
  bitmaps = new CBitmap32*[size_t(frameCount)]();
  for (int32_t i = 0; i < frameCount; ++i) {
    CBitmap32* b = GenerateBitmapDataForFrame(this, i);
    if (b == nullptr) return false;
    bitmaps[i] = b;
    // Counts only finished frames. If frame 2 of 5 fails, bitmapCount is 2, frames 0 and 1 stay
    // usable and the other slots are null.
    bitmapCount = i + 1;
  }
  return true;
}

