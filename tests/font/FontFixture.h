// Packages with fonts, loaded in-process as the runner loads a game file, and
// the small test font most font tests measure with.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "runner/font/Font.h"
#include "runner/run/DataPackage.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Font.h"
#include "tools/pack/Pack.h"

namespace fonttest {

// A glyph whose image is a w x h block at (x, y) of the font image.
inline pack::FontGlyphInfo Glyph(uint16_t ch, int16_t shift, int16_t w = 0, int16_t h = 0, int16_t x = 0,
                                 int16_t y = 0) {
  pack::FontGlyphInfo g;
  g.ch = ch;
  g.shift = shift;
  g.w = w;
  g.h = h;
  g.x = x;
  g.y = y;
  return g;
}

// Advances: space 4, a 6, b 7 (kerned -2 after a), i 3, W 10; line height 12.
inline pack::FontInfo MeasureFont() {
  pack::FontInfo f;
  f.name = "fntMeasure";
  f.typeface = "Measure Sans";
  pack::FontGlyphInfo b = Glyph('b', 7, 5, 12);
  b.kerning = {{'a', -2}};
  f.glyphs = {Glyph(' ', 4), Glyph('W', 10, 8, 10), Glyph('a', 6, 5, 8), b, Glyph('i', 3, 1, 9)};
  return f;
}

// Loads a package of a game header (format version `version`), optional
// extra chunks and the fonts.
class FontPackage {
 public:
  using ExtraFn = std::function<std::vector<pack::Label>(pack::Builder&)>;
  using FontsFn = std::function<std::vector<pack::FontInfo>(const std::vector<pack::Label>&)>;

  bool Load(int version, const FontsFn& fonts, const ExtraFn& extra = nullptr) {
    pack::Builder b;
    pack::GeneralInfo general;
    general.formatVersion = uint8_t(version);
    pack::WriteGeneral(b, general);
    std::vector<pack::Label> labels;
    if (extra) labels = extra(b);
    pack::WriteFonts(b, fonts(labels), version);
    const std::vector<uint8_t> file = b.Build();
    data_.reset(new uint8_t[file.size()]);
    size_ = file.size();
    std::memcpy(data_.get(), file.data(), file.size());
    return DataPackage_ProcessChunks(data_.get(), size_);
  }
  bool Load(int version, const std::vector<pack::FontInfo>& fonts) {
    return Load(version, [&](const std::vector<pack::Label>&) { return fonts; });
  }
  uint8_t* Data() { return data_.get(); }
  size_t Size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
};

// Every test starts and ends with an empty font table and a fresh text state.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Font_Init();
    Text_Reset();
  }
};

}  // namespace fonttest
