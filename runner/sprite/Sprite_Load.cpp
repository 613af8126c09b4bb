// The "SPRT" chunk: every sprite of the game. Body: u32 count, then count u32
// absolute record offsets (0: an empty slot).
//
// A record starts with a 60-byte header (name, size, box, flags, modes,
// origin, frame count). A frame count of -1 announces an extended header
// {version, kind, playback speed, speed type, sequence offset (version 2 on),
// nine-slice offset (version 3 on)} followed by the kind's block; otherwise
// the record is a plain bitmap sprite. Frame entries and mask bytes are used
// in place: the package stays in memory for the run.
//
// Every read is checked against the package: a record, list or mask block
// that does not lie inside it refuses the chunk with a console line.
#include <string.h>

#include <algorithm>

#include <string>

#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"
#include "runner/run/TexturePages.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Sprite.h"

void Sprite_ResizeTable(int32_t count);
void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name);

namespace {

// Header offsets inside a record.
constexpr uint32_t kFrameCountAt = 56;
constexpr uint32_t kExtendedVersionAt = 60;
// The frame count word that announces an extended header.
constexpr int32_t kExtendedHeader = -1;

struct Reader {
  const DataPackage_Chunk& chunk;
  bool ok = true;

  uint32_t U32(size_t at) {
    uint32_t v = 0;
    if (!DataPackage_ReadU32(chunk.data, chunk.size, at, &v)) ok = false;
    return v;
  }
  int32_t I32(size_t at) { return int32_t(U32(at)); }
  float F32(size_t at) {
    const uint32_t bits = U32(at);
    float f;
    memcpy(&f, &bits, 4);
    return f;
  }
  bool Inside(size_t at, size_t bytes) const { return at <= chunk.size && bytes <= chunk.size - at; }
};

// Reads a list of entry offsets at `at` (count already read) into the sprite's
// frame array. False when an entry does not lie inside the package.
bool ReadFrameList(Reader& r, CSprite* s, size_t at, uint32_t count) {
  if (!r.Inside(at, size_t(count) * 4)) return false;
  s->frames = count > 0 ? new TexturePageEntry*[count] : nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = r.U32(at + size_t(i) * 4);
    s->frames[i] = nullptr;
    if (offset == 0) continue;
    s->frames[i] = TexturePageEntry_At(r.chunk.data, r.chunk.size, offset);
    if (s->frames[i] == nullptr) return false;
  }
  return true;
}

// The bitmap block: u32 frame count, its entry offsets, then the mask block
// (i32 mask count, then the masks back to back).
bool ReadBitmapBlock(Reader& r, CSprite* s, size_t at, uint32_t frameCount) {
  if (!ReadFrameList(r, s, at, frameCount)) return false;
  s->frameCount = int32_t(frameCount);
  const size_t maskAt = at + size_t(frameCount) * 4;
  const int32_t maskCount = r.I32(maskAt);
  if (!r.ok) return false;
  s->packageMaskCount = maskCount;
  if (maskCount > 0) {
    // An empty box has masks of no bytes.
    const int64_t rows = std::max(s->MaskRows(), 0), rowBytes = std::max(s->MaskRowBytes(), 0);
    if (!r.Inside(maskAt + 4, size_t(rows * rowBytes) * size_t(maskCount))) return false;
    s->separateMasks = maskCount == int32_t(frameCount);
    s->packageMasks = r.chunk.data + maskAt + 4;
  } else {
    s->packageMasks = nullptr;
  }
  s->ComputeBoundingRadius();
  return true;
}

}  // namespace

bool CSprite::LoadFromPackage(const DataPackage_Chunk& chunk, uint32_t at) {
  Reader r{chunk};
  Clear();
  packageMasks = nullptr;
  packageMaskCount = 0;
  if (!r.Inside(at, kFrameCountAt + 4)) return false;
  width = r.I32(at + 4);
  height = r.I32(at + 8);
  bboxLeft = float(r.I32(at + 12));
  bboxRight = float(r.I32(at + 16));
  bboxBottom = float(r.I32(at + 20));
  bboxTop = float(r.I32(at + 24));
  transparent = r.U32(at + 28) != 0;
  smooth = r.U32(at + 32) != 0;
  preload = r.U32(at + 36) != 0;
  bboxMode = r.I32(at + 40);
  collisionKind = r.I32(at + 44);
  originX = r.I32(at + 48);
  originY = r.I32(at + 52);
  const int32_t frameWord = r.I32(at + kFrameCountAt);
  fromPackage = true;
  if (frameWord != kExtendedHeader) {
    // Plain form: a bitmap sprite; a count of 0 means the count follows.
    kind = kSpriteKindBitmap;
    if (frameWord != 0) return ReadBitmapBlock(r, this, at + 60, uint32_t(frameWord));
    const uint32_t count = r.U32(at + 60);
    return r.ok && ReadBitmapBlock(r, this, at + 64, count);
  }

  const int32_t version = r.I32(at + kExtendedVersionAt);
  kind = r.I32(at + 64);
  playbackSpeed = r.F32(at + 68);
  playbackSpeedType = r.I32(at + 72);
  frameCount = 0;
  uint32_t sequenceAt = 0, nineSliceAt = 0;
  size_t blockAt = at + 76;
  if (version >= 2) {
    sequenceAt = r.U32(at + 76);
    blockAt = at + 80;
  }
  if (version >= 3) {
    nineSliceAt = r.U32(at + 80);
    blockAt = at + 84;
  }
  if (!r.ok) return false;

  switch (kind) {
    case kSpriteKindBitmap: {
      const uint32_t count = r.U32(blockAt);
      if (!r.ok || !ReadBitmapBlock(r, this, blockAt + 4, count)) return false;
      break;
    }
    case kSpriteKindVectorShapes:
    case kSpriteKindVector: {
      // The fills' entries (from vector format 8 for shapes, 1 for vectors);
      // the vector data after them is kept for its reader.
      vectorVersion = r.I32(blockAt);
      size_t next = blockAt + 4;
      if (vectorVersion >= (kind == kSpriteKindVectorShapes ? 8 : 1)) {
        const uint32_t count = r.U32(next);
        if (!r.ok || !ReadFrameList(r, this, next + 4, count)) return false;
        vectorEntryCount = int32_t(count);
        next += 4 + size_t(count) * 4;
      }
      if (!r.ok) return false;
      vectorData = next <= chunk.size ? chunk.data + next : nullptr;
      // A vector block that does not read leaves the sprite undrawn. The
      // readers set the radius from the vector bounds; without them it
      // comes from the size.
      bool read = false;
      if (kind == kSpriteKindVector && vectorData != nullptr) read = LoadVectorData(vectorData, chunk.size - next, 0, 0);
      if (kind == kSpriteKindVectorShapes && vectorData != nullptr) {
        read = LoadVectorShapes(vectorData, chunk.size - next, 0, 0);
      }
      if (!read) ComputeBoundingRadius();
      break;
    }
    case kSpriteKindSkeleton: {
      const uint32_t count = r.U32(blockAt);
      if (!r.ok || !ReadFrameList(r, this, blockAt + 4, count)) return false;
      frameCount = int32_t(count);
      vectorEntryCount = int32_t(count);
      const char* spriteName = DataPackage_TextAt(chunk.data, chunk.size, r.U32(at));
      if (!Skeleton_LoadPackageBlock(this, chunk.data, chunk.size, blockAt + 4 + size_t(count) * 4, spriteName))
        return false;
      frameCount = 0x7FFFFFFF;
      break;
    }
    default:
      break;
  }
  sequenceOffset = sequenceAt;
  if (sequenceAt != 0) {
    const char* spriteName = DataPackage_TextAt(chunk.data, chunk.size, r.U32(at));
    sequence = Sequence_LoadSpriteSequence(chunk.data, chunk.size, sequenceAt, spriteName);
    // A sequence block that does not read runs past the package or holds
    // records that do not fit it: the chunk is refused, as for any other
    // part of a record outside the package, rather than read beyond it.
    if (sequence == nullptr) return false;
    // The sequence's origin is the sprite's.
    originX = int32_t(sequence->xOrigin);
    originY = int32_t(sequence->yOrigin);
  }
  if (nineSliceAt != 0) {
    if (!r.Inside(nineSliceAt, 40)) return false;
    CNineSliceData* n = new CNineSliceData();
    n->left = r.I32(nineSliceAt);
    n->top = r.I32(nineSliceAt + 4);
    n->right = r.I32(nineSliceAt + 8);
    n->bottom = r.I32(nineSliceAt + 12);
    n->enabled = r.U32(nineSliceAt + 16) != 0;
    for (int i = 0; i < 5; ++i) n->tileMode[i] = r.I32(nineSliceAt + 20 + size_t(i) * 4);
    n->cacheDirty = true;
    SetNineSlice(n);
  }
  return r.ok;
}

bool Sprite_LoadChunk(const DataPackage_Chunk& chunk) {
  Reader r{chunk};
  const uint32_t count = chunk.bodySize >= 4 ? r.U32(chunk.bodyOffset) : 0;
  if (chunk.bodySize < 4 || size_t(count) * 4 > chunk.bodySize - 4) {
    Console_Printf("The sprite chunk (SPRT) is corrupt: its list of %u sprites does not fit\n", count);
    return false;
  }
  Sprite_ResizeTable(int32_t(count));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = r.U32(chunk.bodyOffset + 4 + size_t(i) * 4);
    if (at == 0) continue;
    CSprite* s = new CSprite();
    const char* name = DataPackage_TextAt(chunk.data, chunk.size, r.U32(at));
    if (!s->LoadFromPackage(chunk, at) || name == nullptr) {
      Console_Printf("The sprite chunk (SPRT) is corrupt: sprite %u at offset %u does not lie inside the file\n", i,
                     at);
      delete s;
      return false;
    }
    Sprite_SetSlot(int32_t(i), s, name);
  }
  return true;
}
