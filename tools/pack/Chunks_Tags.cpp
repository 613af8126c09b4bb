/*
 * Writes the tag texts, then an offset list whose slots are bound one by one as each asset's key
 * and tag offsets follow.
 */
#include "tools/pack/Chunks_Tags.h"

namespace pack {

Chunk WriteTags(Builder& builder, const std::vector<std::string>& tags, const std::vector<TaggedAssetInfo>& assets,
                uint32_t version) {
  Chunk c = builder.AddChunk("TAGS");
  // The version is only stored: the layout below is the same for any value.
  c.U32(version);
  c.U32(uint32_t(tags.size()));
  for (const std::string& t : tags) c.Str(t);
  std::vector<Label> records = c.OffsetList(uint32_t(assets.size()), "tagged asset");
  for (size_t i = 0; i < assets.size(); ++i) {
    c.Bind(records[i]);
    c.I32(assets[i].key);
    c.I32(int32_t(assets[i].tags.size()));
    for (const std::string& t : assets[i].tags) c.Str(t);
  }
  return c;
}

}  // namespace pack
