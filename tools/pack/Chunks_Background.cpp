/*
 * Writes the background table in one pass: each slot of the offset list is bound where its record
 * starts, or to null for an absent background. Records refer to their images through labels, so
 * the page entries' labels must exist before the call. SimpleTileset fills in a record description
 * that can be put in the list passed to the writer.
 */
#include "tools/pack/Chunks_Background.h"

namespace pack {

Chunk WriteBackgrounds(Builder& builder, const std::vector<BackgroundInfo>& backgrounds,
                       const std::vector<Label>& pageEntries) {
  Chunk c = builder.AddChunk("BGND");
  std::vector<Label> slots = c.OffsetList(uint32_t(backgrounds.size()), "background");
  for (size_t i = 0; i < backgrounds.size(); ++i) {
    const BackgroundInfo& b = backgrounds[i];
    if (!b.present) {
      c.BindNull(slots[i]);
      continue;
    }
    c.Bind(slots[i]);
    c.Str(b.name);                       // 0
    c.U32(b.transparent ? 1 : 0);        // 4
    c.U32(b.smooth ? 1 : 0);             // 8
    c.U32(b.preload ? 1 : 0);            // 12
    // With the default empty `pageEntries`, any index from 0 up throws; negative ones write null.
    if (b.pageEntry >= 0 && size_t(b.pageEntry) < pageEntries.size()) c.Ref(pageEntries[size_t(b.pageEntry)]);  // 16
    else if (b.pageEntry >= 0) throw PackError("background " + b.name + " names a page entry that was not written");
    else c.Null();
    c.I32(b.version);                    // 20
    // Below version 2 the record ends here at 24 bytes, ignoring tile fields and frames.
    if (b.version < 2) continue;
    c.I32(b.tileWidth);                  // 24
    c.I32(b.tileHeight);                 // 28
    c.I32(b.tileHSeparator);             // 32
    c.I32(b.tileVSeparator);             // 36
    c.I32(b.tileColumns);                // 40
    c.I32(b.framesPerTile);              // 44
    c.I32(b.tileCount);                  // 48
    c.I32(b.collisionSprite);            // 52
    c.U64(uint64_t(b.frameLength));      // 56
    // The count isn't checked against the fields above: 4 tiles of 2 frames need 8 ids, 32 bytes.
    for (uint32_t id : b.frames) c.U32(id);  // 64
  }
  return c;
}

BackgroundInfo SimpleTileset(const std::string& name, int32_t tileWidth, int32_t tileHeight, int32_t columns,
                             int32_t tileCount) {
  BackgroundInfo b;
  b.name = name;
  b.tileWidth = tileWidth;
  b.tileHeight = tileHeight;
  b.tileColumns = columns;
  b.tileCount = tileCount;
  b.framesPerTile = 1;
  for (int32_t t = 0; t < tileCount; ++t) b.frames.push_back(uint32_t(t));
  return b;
}

}  // namespace pack
