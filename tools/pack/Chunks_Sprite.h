// Writer of the sprite chunk "SPRT", laid out as the runner reads it.
//
//   std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, {entry0, entry1});
//   pack::SpriteInfo s;
//   s.name = "sPlayer";
//   s.width = s.height = 16;
//   s.frames = {entries[0], entries[1]};
//   pack::WriteSprites(b, {s});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Sequence.h"
#include "tools/pack/Pack.h"

namespace pack {

// The texture page entries, chunk "TPAG" (the same layout as
// WriteTexturePageEntries), giving back each entry's label so that sprite
// records can refer to the entries.
std::vector<Label> WriteTexturePageEntryList(Builder& builder, const std::vector<TexturePageEntryInfo>& entries);

struct NineSliceInfo {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool enabled = true;
  int32_t tileModes[5] = {};  // left edge, top edge, right edge, bottom edge, centre
};

// One sprite record.
//
// headerVersion < 0 writes the plain header (a bitmap sprite); with
// `countAfterZero` the frame count word is 0 and the count follows it. From
// headerVersion 0 the extended header is written: version 2 on carries the
// sequence offset, version 3 on the nine-slice offset.
struct SpriteInfo {
  bool present = true;  // false: offset 0 (an empty slot)
  std::string name;
  int32_t width = 1, height = 1;
  int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0;
  bool transparent = true, smooth = false, preload = true;
  int32_t bboxMode = 0;
  int32_t collisionKind = 1;
  int32_t originX = 0, originY = 0;
  int32_t headerVersion = 3;
  bool countAfterZero = false;  // plain header only
  int32_t kind = 0;
  float playbackSpeed = 30.0f;
  int32_t playbackSpeedType = 0;
  std::vector<Label> frames;  // entries (an unbound label for none is not allowed; use Label() for 0)
  // Masks: each (bboxBottom - bboxTop + 1) rows of ((bboxRight - bboxLeft + 1) + 7) / 8 bytes.
  std::vector<std::vector<uint8_t>> masks;
  bool hasNineSlice = false;
  NineSliceInfo nineSlice;
  bool hasSequence = false;  // header version 2 on: the sprite's own sequence
  SequenceInfo sequence;
  // Kinds 1 and 3: the vector format version and the bytes after the entry list.
  int32_t vectorVersion = 0;
  std::vector<uint8_t> kindData;
};

// The sprites, chunk "SPRT": a count, the records' offsets, then the records.
Chunk WriteSprites(Builder& builder, const std::vector<SpriteInfo>& sprites);

// One atlas page of a skeleton sprite: its size in pixels.
struct SkeletonPageInfo {
  int32_t width = 0, height = 0, third = 0;
};
// The skeleton block of a kind-2 sprite (goes to `kindData`; the sprite's
// `frames` are the pages' entries): block version 3, the JSON and atlas
// texts scrambled with the runner's running key, then one record a page.
std::vector<uint8_t> SkeletonBlock(const std::string& json, const std::string& atlas,
                                   const std::vector<SkeletonPageInfo>& pages);

// Mask bytes from rows of '#' (set) and '.' (clear) covering the mask box.
std::vector<uint8_t> MaskFromRows(const std::vector<std::string>& rows);

}  // namespace pack
