// Writer of the asset tag chunk "TAGS", laid out as the runner reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

// The tags of one asset: its key (kind << 24 | index; scripts by their id,
// 100000 + index) and its tags, each one of the chunk's tag texts.
struct TaggedAssetInfo {
  int32_t key = 0;
  std::vector<std::string> tags;
};

// The asset key the runner files an asset's tags under.
constexpr int32_t AssetKey(int32_t kind, int32_t index) {
  return int32_t((uint32_t(kind) << 24) | (uint32_t(index) & 0xFFFFFFu));
}

// "TAGS": u32 version, u32 N, N tag text offsets, u32 M, M asset record
// offsets; a record is {i32 key, i32 K, K tag text offsets}. Texts are pooled
// strings, so an asset's tag points at the same text as the tag list.
Chunk WriteTags(Builder& builder, const std::vector<std::string>& tags, const std::vector<TaggedAssetInfo>& assets,
                uint32_t version = 1);

}  // namespace pack
