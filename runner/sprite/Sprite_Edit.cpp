// Making a sprite a copy of another bitmap sprite: sizes and bounds, frame
// entries (shared with the package, or owned copies), frame bitmaps,
// textures, masks and nine-slice settings.
#include <string.h>

#include <algorithm>

#include "runner/base/Console.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Sprite.h"

namespace {

// A new texture holding the pixels of texture id, or -1 when it cannot be
// read back (missing, not loaded, or not rgba8).
int32_t CopyTexture(int32_t id) {
  if (id < 0) return -1;
  TextureSlot* slot = GR_Texture_Get(id);
  if (slot == nullptr || slot->texture == nullptr || slot->format != TEXFMT_RGBA8) return -1;
  const int w = int(slot->texture->width), h = int(slot->texture->height);
  uint8_t* pixels = GR_Texture_ReadPixels(slot->texture, 0, 0, w, h);
  if (pixels == nullptr) return -1;
  const int copy = GR_Texture_CreateFromData(w, h, pixels, uint32_t(w) * uint32_t(h) * 4, TEXFMT_RGBA8);
  delete[] pixels;
  return copy;
}

// The masks the source collides with (generated or from the package), copied
// and owned.
void CopyMasks(CSprite* d, const CSprite* s) {
  const int32_t count = s->masks != nullptr ? s->maskCount : (s->packageMasks != nullptr ? s->packageMaskCount : 0);
  if (count <= 0) return;
  const int32_t size = s->MaskRows() * s->MaskRowBytes();
  d->masks = new CollisionMask[size_t(count)];
  d->maskCount = count;
  d->ownsMasks = true;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* from = s->masks != nullptr ? s->masks[i].bits : s->packageMasks + size_t(i) * size_t(size);
    const int32_t n = s->masks != nullptr ? s->masks[i].size : size;
    d->masks[i].size = n;
    d->masks[i].bits = new uint8_t[size_t(std::max(n, 1))];
    if (from != nullptr && n > 0) memcpy(d->masks[i].bits, from, size_t(n));
  }
}

}  // namespace

void CSprite::Assign(const CSprite* s) {
  if (s == nullptr || s == this || s->kind != kSpriteKindBitmap) return;
  // The table's name and index stay; the playback settings are the sprite's own.
  const char* keepName = name;
  const int32_t keepIndex = index;
  Clear();
  name = keepName;
  index = keepIndex;
  width = s->width;
  height = s->height;
  bboxLeft = s->bboxLeft;
  bboxTop = s->bboxTop;
  bboxRight = s->bboxRight;
  bboxBottom = s->bboxBottom;
  transparent = s->transparent;
  smooth = s->smooth;
  preload = s->preload;
  bboxMode = s->bboxMode;
  collisionKind = s->collisionKind;
  originX = s->originX;
  originY = s->originY;
  frameCount = s->frameCount;
  boundingRadius = s->boundingRadius;

  const int32_t entryCount = std::max(s->frameCount, 0);
  if (s->frames != nullptr && !s->ownsFrames) {
    // Package entries are shared; only the pointer array is the sprite's.
    frames = new TexturePageEntry*[size_t(std::max(entryCount, 1))]();
    for (int32_t i = 0; i < entryCount; ++i) frames[i] = s->frames[i];
  }

  if (s->frames != nullptr && s->ownsFrames && s->bitmapCount == 0) {
    // Frames that live only in textures: each texture is read back and made
    // again, and the entries point at the copies.
    textureCount = s->textureCount;
    textures = new int32_t[size_t(std::max(textureCount, 1))];
    for (int32_t i = 0; i < textureCount; ++i) textures[i] = CopyTexture(s->textures[i]);
    frames = new TexturePageEntry*[size_t(std::max(s->ownedFrameCount, 1))]();
    for (int32_t i = 0; i < s->ownedFrameCount; ++i) {
      if (s->frames[i] == nullptr) continue;
      TexturePageEntry* e = new TexturePageEntry(*s->frames[i]);
      int32_t t = 0;
      while (t < s->textureCount && s->textures[t] != s->frames[i]->texturePage) ++t;
      if (t == s->textureCount) Console_Printf("CSprite::Assign() Error duplicating TPE data for sprite %d\n", s->index);
      e->texturePage = int16_t(t < s->textureCount ? textures[t] : -1);
      frames[i] = e;
    }
    ownsFrames = true;
    ownedFrameCount = s->ownedFrameCount;
  } else {
    if (s->bitmapCount > 0 && s->bitmaps != nullptr) {
      bitmaps = new CBitmap32*[size_t(s->bitmapCount)]();
      for (int32_t i = 0; i < s->bitmapCount; ++i) {
        if (s->bitmaps[i] != nullptr) bitmaps[i] = new CBitmap32(*s->bitmaps[i]);
      }
      bitmapCount = s->bitmapCount;
    }
    if (frames == nullptr || ownsFrames) CreateFrameTextures();
    if (s->frames == nullptr || s->ownsFrames) BuildFramesFromBitmaps();
  }

  GenerateMasks();
  // Package frames have no bitmaps to build masks from: the source's masks
  // are copied, so the copy collides as the source does.
  if (masks == nullptr) CopyMasks(this, s);

  if (s->nineSlice != nullptr) {
    CNineSliceData* n = new CNineSliceData();
    n->left = s->nineSlice->left;
    n->top = s->nineSlice->top;
    n->right = s->nineSlice->right;
    n->bottom = s->nineSlice->bottom;
    n->enabled = s->nineSlice->enabled;
    memcpy(n->tileMode, s->nineSlice->tileMode, sizeof(n->tileMode));
    SetNineSlice(n);
  }
}
