// Writer of the font chunk "FONT", laid out as the runner reads it.
//
//   std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, {image});
//   pack::FontInfo f;
//   f.name = "fntHud";
//   f.entry = entries[0];
//   f.glyphs = {{'A', 0, 0, 6, 8, 7, 0, 0, {}}};
//   pack::WriteFonts(b, {f}, 17);
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

struct FontGlyphInfo {
  uint16_t ch = 0;
  int16_t x = 0, y = 0, w = 0, h = 0, shift = 0, offset = 0, yoffset = 0;
  std::vector<std::pair<uint16_t, int16_t>> kerning;  // {preceding character, amount}, sorted
  // When set, the pair count word says this instead (malformed packages).
  int32_t kerningCountOverride = -1;
};

// One font record. formatVersion (given to WriteFonts) below 17 writes the
// older layout: an integer size and no ascender, spread or line height.
struct FontInfo {
  bool present = true;  // false: offset 0 (an empty slot)
  std::string name;      // asset name
  std::string typeface;
  float size = 12;
  bool bold = false, italic = false;
  uint32_t firstWord = 32;  // bits 0-15 first, 16-23 charset, 24-31 anti-aliasing + 1
  uint32_t last = 127;
  Label entry;  // texture page entry of the font image; Label() for none
  float xScale = 1, yScale = 1;
  int32_t ascenderOffset = 0, ascender = 0, spread = 0, lineHeight = 0;
  std::vector<FontGlyphInfo> glyphs;
  // When set, the glyph count word says this many instead (malformed packages).
  int64_t glyphCountOverride = -1;
};

// The fonts, chunk "FONT": a count, the records' offsets, then the records
// with their glyphs.
Chunk WriteFonts(Builder& builder, const std::vector<FontInfo>& fonts, int formatVersion);

}  // namespace pack
