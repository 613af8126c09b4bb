// Images for texture pages (tests and the demo package embed real PNG pages
// through WriteTexturePages), texture groups and embedded images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace pack {

// A PNG file of width x height RGBA8 pixels (rows top first, bytes R, G, B,
// A). Empty when the size is not positive or the encoder fails.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba);

// One texture group: pages are TXTR page indices.
struct TextureGroupSpec {
  std::string name;
  std::string directory;
  std::string extension;
  uint32_t loadType = 0;  // 0 default, 1 dynamic
  std::vector<uint32_t> pages, sprites, fonts, tilesets;
};

// The texture groups, chunk "TGIN": version 1, a count, the entries' offsets,
// then the entries with their four lists.
Chunk WriteTextureGroups(Builder& builder, const std::vector<TextureGroupSpec>& groups);

// One embedded image: its name and its texture page entry (written inside the
// chunk; its page field is a page index).
struct EmbeddedImageSpec {
  std::string name;
  TexturePageEntryInfo entry;
};

// The embedded images, chunk "EMBI": version 1, a count, then {name, entry}
// offset pairs.
Chunk WriteEmbeddedImages(Builder& builder, const std::vector<EmbeddedImageSpec>& images);

}  // namespace pack
