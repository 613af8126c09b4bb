// Writer of the language chunk "LANG", laid out as the runner reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

struct LanguageInfo {
  std::string name;
  std::string region;
  std::vector<std::optional<std::string>> texts;  // one per entry; none: offset 0
};

// "LANG": u32 `first` (not read by the runner), u32 languages, u32 entries,
// the entry ids' offsets, then per language {name, region, the texts'
// offsets}. Each language must have one text (or none) per entry id.
Chunk WriteLanguages(Builder& builder, const std::vector<std::string>& entryIds,
                     const std::vector<LanguageInfo>& languages, uint32_t first = 1);

}  // namespace pack
