// Writer of the backgrounds and tilesets chunk, "BGND", laid out as the
// runner reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace pack {

// One background record. A tileset carries version 2 and its tile fields;
// `frames` holds tileCount * framesPerTile tile ids, all frames of tile 0
// first.
struct BackgroundInfo {
  bool present = true;  // false: an empty index
  std::string name;
  bool transparent = false, smooth = false, preload = false;
  // The image's texture page entry: an index into the entry labels given to
  // WriteBackgrounds; -1 none.
  int32_t pageEntry = -1;
  int32_t version = 2;
  int32_t tileWidth = 0, tileHeight = 0;
  int32_t tileHSeparator = 0, tileVSeparator = 0;
  int32_t tileColumns = 0;
  int32_t framesPerTile = 1;
  int32_t tileCount = 0;
  int32_t collisionSprite = -1;
  int64_t frameLength = 0;  // microseconds
  std::vector<uint32_t> frames;
};

// `pageEntries`: the labels of the texture page entries the records name
// (from WriteTexturePageEntryList).
Chunk WriteBackgrounds(Builder& builder, const std::vector<BackgroundInfo>& backgrounds,
                       const std::vector<Label>& pageEntries = {});


// A tileset of tileCount tiles with one frame each, tile t showing itself.
BackgroundInfo SimpleTileset(const std::string& name, int32_t tileWidth, int32_t tileHeight, int32_t columns,
                             int32_t tileCount);

}  // namespace pack
