// Packages with sprites: a game header, texture page entries and the sprite
// chunk, loaded in-process as the runner loads a game file.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runner/run/Startup.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Sprite.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Pack.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace spritetest {

// A sprite made at run time from pictures: '#' opaque, '+' alpha 128, '.'
// clear; one picture per frame.
inline void FromPictures(CSprite* s, const std::vector<std::vector<std::string>>& frames) {
  s->width = int32_t(frames[0][0].size());
  s->height = int32_t(frames[0].size());
  s->frameCount = int32_t(frames.size());
  s->bitmapCount = s->frameCount;
  s->bitmaps = new CBitmap32*[frames.size()];
  for (size_t f = 0; f < frames.size(); ++f) {
    CBitmap32* b = new CBitmap32(s->width, s->height, 0xFFFFFF);
    uint32_t* px = b->GetBits().pixels;
    for (int32_t y = 0; y < s->height; ++y) {
      for (int32_t x = 0; x < s->width; ++x) {
        const char c = frames[f][size_t(y)][size_t(x)];
        const uint32_t alpha = c == '#' ? 255 : c == '+' ? 128 : 0;
        px[y * s->width + x] = (px[y * s->width + x] & 0xFFFFFF) | alpha << 24;
      }
    }
    s->bitmaps[f] = b;
  }
}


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
    return LoadPackageReportsReturn(package_.data(), package_.size());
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
