// Making a sprite a copy of another bitmap sprite: sizes and bounds, frame
// entries (shared with the package, or owned copies), frame bitmaps,
// textures, masks and nine-slice settings.
#include <string.h>

#include <algorithm>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Sprite.h"

namespace {

// Formats whose texels read back as raw pixels: rgba8unorm and the float,
// r8, rg8 and rgba4 surface formats (not depth, not the compressed ones).
bool ReadableFormat(int format) {
  return format == TEXFMT_RGBA8 || (format >= TEXFMT_R16F && format <= TEXFMT_RGBA32F);
}

// A new texture in the same format holding the pixels of texture id, or -1
// when it cannot be read back (missing, not loaded, or not raw pixels).
int32_t CopyTexture(int32_t id) {
  if (id < 0) return -1;
  TextureSlot* slot = GR_Texture_Get(id);
  if (slot == nullptr || slot->texture == nullptr || !ReadableFormat(slot->format)) return -1;
  const int w = int(slot->texture->width), h = int(slot->texture->height);
  uint8_t* pixels = GR_Texture_ReadPixels(slot->texture, 0, 0, w, h);
  if (pixels == nullptr) return -1;
  const uint32_t bytes = uint32_t(w) * uint32_t(h) * uint32_t(TextureFormat_BytesPerPixel(slot->format));
  const int copy = GR_Texture_CreateFromData(w, h, pixels, bytes, slot->format);
  delete[] pixels;
  return copy;
}

// The masks the source collides with (generated or from the package), copied
// and owned.
void CopyMasks(CSprite* d, const CSprite* s) {
  const int32_t count = s->masks != nullptr ? s->maskCount : (s->packageMasks != nullptr ? s->packageMaskCount : 0);
  if (count <= 0) return;
  const int32_t size = std::max(s->MaskRows(), 0) * std::max(s->MaskRowBytes(), 0);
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
  // A sprite is already a copy of itself; clearing it first would lose it.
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

// ---- building sprites from images and other sprites ----

void CSprite::SetFromBitmap(IBitmap* image, int32_t collision, bool isTransparent, bool isSmooth, bool isPreload,
                            int32_t ox, int32_t oy, bool keepAlpha) {
  const char* keepName = name;
  const int32_t keepIndex = index;
  Clear();
  name = keepName;
  index = keepIndex;
  if (image == nullptr) return;
  frameCount = 1;
  width = image->GetWidth();
  height = image->GetHeight();
  bboxMode = kBBoxAutomatic;
  transparent = isTransparent;
  smooth = isSmooth;
  preload = isPreload;
  collisionKind = collision;
  originX = ox;
  originY = oy;
  bitmaps = new CBitmap32*[1];
  bitmaps[0] = new CBitmap32(image, isTransparent, isSmooth, keepAlpha);
  bitmapCount = 1;
  CreateFrameTextures();
  BuildFramesFromBitmaps();
  ComputeBoundingBox();
  GenerateMasks();
}

void CSprite::AddFrameFromBitmap(IBitmap* image, bool isTransparent, bool isSmooth, bool keepAlpha) {
  if (image == nullptr) return;
  if (frameCount == 0) {
    width = image->GetWidth();
    height = image->GetHeight();
  }
  // The bitmap list grows to the new frame count; frames before it keep
  // theirs (empty slots when they had none).
  const int32_t n = frameCount + 1;
  CBitmap32** grown = new CBitmap32*[size_t(n)]();
  for (int32_t i = 0; i < bitmapCount && i < n - 1; ++i) grown[i] = bitmaps[i];
  delete[] bitmaps;
  bitmaps = grown;
  CBitmap32* added = new CBitmap32(image, isTransparent, isSmooth, keepAlpha);
  bitmaps[n - 1] = added;
  bitmapCount = n;
  frameCount = n;
  if (frames != nullptr && ownsFrames) {
    for (int32_t i = 0; i < ownedFrameCount; ++i) delete frames[i];
    delete[] frames;
    frames = nullptr;
    ownsFrames = false;
    ownedFrameCount = 0;
  }
  if (added->GetWidth() != width || added->GetHeight() != height) added->Resize(width, height);
  if (frames == nullptr || ownsFrames) {
    // Earlier frames keep their textures; the new frame gets one.
    int32_t* grownTextures = new int32_t[size_t(n)];
    for (int32_t i = 0; i < n; ++i) grownTextures[i] = i < textureCount ? textures[i] : -1;
    delete[] textures;
    textures = grownTextures;
    textureCount = n;
    textures[n - 1] = GR_Texture_CreateFromBitmap(added);
    if (preload && textures[n - 1] >= 0) GR_Texture_Prefetch(textures[n - 1]);
  }
  BuildFramesFromBitmaps();
  if (bboxMode != kBBoxAutomatic || n == 1) {
    ComputeBoundingBox();
  } else {
    // Automatic: the box widens to the new frame's opaque pixels.
    float r[4];
    added->GetOpaqueBounds(r);
    bboxLeft = std::min(bboxLeft, r[0]);
    bboxTop = std::min(bboxTop, r[1]);
    bboxRight = std::max(bboxRight, r[2]);
    bboxBottom = std::max(bboxBottom, r[3]);
  }
  GenerateMasks();
}

bool CSprite::AddFromSprite(const CSprite* s) {
  if (s == nullptr || s == this) return false;
  if (fromPackage) {
    Error_ReportRuntime(
        "sprite_merge() requires the destination sprite to have been either duplicated or loaded dynamically");
    return false;
  }
  if (frameCount == 0) {
    width = s->width;
    height = s->height;
  }
  const int32_t added = std::max(s->frameCount, 0);
  if (bitmapCount > 0 && bitmaps != nullptr) {
    CBitmap32** grown = new CBitmap32*[size_t(bitmapCount + added)]();
    for (int32_t i = 0; i < bitmapCount; ++i) grown[i] = bitmaps[i];
    for (int32_t i = 0; i < added; ++i) {
      CBitmap32* b = nullptr;
      if (s->bitmaps != nullptr && i < s->bitmapCount && s->bitmaps[i] != nullptr) {
        b = new CBitmap32(*s->bitmaps[i]);
      } else {
        b = GenerateBitmapDataForFrame(s, i);
      }
      if (b != nullptr && (b->GetWidth() != width || b->GetHeight() != height)) b->Resize(width, height);
      grown[bitmapCount + i] = b;
    }
    delete[] bitmaps;
    bitmaps = grown;
    bitmapCount += added;
    frameCount += added;
    CreateFrameTextures();
    BuildFramesFromBitmaps();
    ComputeBoundingBox();
  } else {
    // Frames held only as textures: the source's textures are copied and
    // its entries scaled to this sprite's size.
    const float sx = float(width) / float(s->width), sy = float(height) / float(s->height);
    const int32_t oldTextures = textureCount;
    int32_t* grownTextures = new int32_t[size_t(std::max(oldTextures + s->textureCount, 1))];
    for (int32_t i = 0; i < oldTextures; ++i) grownTextures[i] = textures[i];
    for (int32_t i = 0; i < s->textureCount; ++i) grownTextures[oldTextures + i] = CopyTexture(s->textures[i]);
    delete[] textures;
    textures = grownTextures;
    textureCount = oldTextures + s->textureCount;
    // Entries shared with the package (a copy of a package sprite) become
    // owned copies on the same pages, which live for the run: once the
    // sprite owns its entries it frees them all.
    const bool sharedOld = frames != nullptr && !ownsFrames;
    const int32_t oldEntries = frames == nullptr ? 0 : (ownsFrames ? ownedFrameCount : std::max(frameCount, 0));
    // A package source has no textures of its own to copy: its entries keep
    // their pages. Either way every merged frame gets an entry slot.
    const bool sharedNew = s->frames != nullptr && !s->ownsFrames;
    const int32_t newEntries = sharedNew ? added : (s->ownsFrames ? s->ownedFrameCount : 0);
    const int32_t slots = std::max({oldEntries + newEntries, frameCount + added, 1});
    TexturePageEntry** grown = new TexturePageEntry*[size_t(slots)]();
    for (int32_t i = 0; i < oldEntries; ++i) {
      if (!sharedOld) grown[i] = frames[i];
      else if (frames[i] != nullptr) grown[i] = new TexturePageEntry(*frames[i]);
    }
    for (int32_t i = 0; i < newEntries; ++i) {
      if (s->frames == nullptr || s->frames[i] == nullptr) continue;
      TexturePageEntry* e = new TexturePageEntry(*s->frames[i]);
      e->targetWidth = int16_t(float(e->targetWidth) * sx);
      e->targetX = int16_t(float(e->targetX) * sx);
      e->targetHeight = int16_t(float(e->targetHeight) * sy);
      e->targetY = int16_t(float(e->targetY) * sy);
      if (!sharedNew) {
        int32_t t = 0;
        while (t < s->textureCount && s->textures[t] != s->frames[i]->texturePage) ++t;
        if (t == s->textureCount) {
          Console_Printf("CSprite::AddFromSprite() Error duplicating TPE data for sprite %d\n", s->index);
        }
        e->texturePage = int16_t(t < s->textureCount ? textures[oldTextures + t] : -1);
      }
      grown[oldEntries + i] = e;
    }
    delete[] frames;
    frames = grown;
    ownsFrames = true;
    ownedFrameCount = slots;
    frameCount += added;
    bboxLeft = std::min(bboxLeft, s->bboxLeft * sx);
    bboxTop = std::min(bboxTop, s->bboxTop * sy);
    bboxRight = std::max(bboxRight, s->bboxRight * sx);
    bboxBottom = std::max(bboxBottom, s->bboxBottom * sy);
  }
  GenerateMasks();
  return true;
}

TBitmap* CSprite::GetFrameBitmapCopy(int32_t frame) const {
  if (frame < 0 || frame >= frameCount || kind != kSpriteKindBitmap || bitmaps == nullptr || frame >= bitmapCount ||
      bitmaps[frame] == nullptr)
    return nullptr;
  return bitmaps[frame]->CreateTBitmap();
}

void CSprite::SetAlphaFromSprite(const CSprite* s) {
  if (s == nullptr || s->frameCount <= 0) return;
  if (frames != nullptr && !ownsFrames) {
    Error_ReportRuntime("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
    return;
  }
  if (s->frames != nullptr && !s->ownsFrames) {
    Error_ReportRuntime("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
    return;
  }
  // Sprites without frame bitmaps (loaded straight into textures) have no
  // pixels here to change or to read.
  if (bitmaps == nullptr || s->bitmaps == nullptr) return;
  for (int32_t i = 0; i < frameCount && i < bitmapCount; ++i) {
    const int32_t from = i % s->frameCount;
    if (bitmaps[i] == nullptr || from >= s->bitmapCount || s->bitmaps[from] == nullptr) continue;
    bitmaps[i]->SetAlphaFromBitmap(s->bitmaps[from]);
  }
  CreateFrameTextures();
  BuildFramesFromBitmaps();
}
