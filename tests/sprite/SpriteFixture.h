// Packages with sprites: a game header, texture page entries and the sprite
// chunk, loaded in-process as the runner loads a game file.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runner/run/Startup.h"
#include "runner/sprite/Sprite.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Pack.h"

namespace spritetest {

// An entry covering a w x h image at (x, y) of page `page`, untrimmed.
inline pack::TexturePageEntryInfo Entry(int16_t x, int16_t y, int16_t w, int16_t h, int16_t page = 0) {
  pack::TexturePageEntryInfo e;
  e.sourceX = x, e.sourceY = y, e.sourceWidth = w, e.sourceHeight = h;
  e.targetWidth = w, e.targetHeight = h, e.boundingWidth = w, e.boundingHeight = h;
  e.texturePage = page;
  return e;
}

// Builds a package: `entries` go to "TPAG"; `sprites` get the entry labels
// to choose their frames from; `extra` may add chunks (pages, options).
class SpritePackage {
 public:
  using SpriteFn = std::function<std::vector<pack::SpriteInfo>(const std::vector<pack::Label>& entries)>;
  using ExtraFn = std::function<void(pack::Builder&)>;

  bool Load(const std::vector<pack::TexturePageEntryInfo>& entries, const SpriteFn& sprites,
            const ExtraFn& extra = nullptr) {
    static bool initialised = false;
    if (!initialised) {
      Runner_InitSubsystems();
      initialised = true;
    }
    pack::Builder b;
    pack::GeneralInfo general;
    general.roomOrder = {};
    pack::WriteGeneral(b, general);
    pack::WriteCode(b, {});
    if (extra) extra(b);
    std::vector<pack::Label> labels = pack::WriteTexturePageEntryList(b, entries);
    pack::WriteSprites(b, sprites(labels));
    package_ = b.Build();
    Runner_Reset();
    Sprite_InitTable();
    return Runner_LoadPackage(package_.data(), package_.size());
  }
  ~SpritePackage() {
    Sprite_InitTable();
    Runner_Reset();
  }
  const std::vector<uint8_t>& Bytes() const { return package_; }

 private:
  std::vector<uint8_t> package_;
};

}  // namespace spritetest
