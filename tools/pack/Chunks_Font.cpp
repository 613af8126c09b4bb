/*
 * Writes the font table with two levels of offsets: the chunk's list leads to the fonts, and each
 * font's own list leads to its glyphs. Labels tie each offset to the place where its record is
 * later bound. The format version selects the layout for the whole chunk.
 */
#include "tools/pack/Chunks_Font.h"

#include <string>

namespace pack {

Chunk WriteFonts(Builder& builder, const std::vector<FontInfo>& fonts, int formatVersion) {
  Chunk c = builder.AddChunk("FONT");
  std::vector<Label> slots = c.OffsetList(uint32_t(fonts.size()), "font");
  const bool newLayout = formatVersion >= 17;
  for (size_t i = 0; i < fonts.size(); ++i) {
    const FontInfo& f = fonts[i];
    if (!f.present) {
      c.BindNull(slots[i]);
      continue;
    }
    c.Bind(slots[i]);
    c.Str(f.name);
    c.Str(f.typeface);
    if (newLayout) c.F32(f.size);
    else c.I32(int32_t(f.size));
    c.U32(f.bold ? 1 : 0);
    c.U32(f.italic ? 1 : 0);
    c.U32(f.firstWord);
    c.U32(f.last);
    if (f.entry.id != Label().id) c.Ref(f.entry);
    else c.Null();
    c.F32(f.xScale);
    c.F32(f.yScale);
    if (newLayout) {
      c.I32(f.ascenderOffset);
      c.I32(f.ascender);
      c.I32(f.spread);
      c.I32(f.lineHeight);
    }
    const std::string base = "font" + std::to_string(i) + ".glyph";
    // An override changes this word alone; offsets and records still follow `glyphs`.
    c.U32(f.glyphCountOverride >= 0 ? uint32_t(f.glyphCountOverride) : uint32_t(f.glyphs.size()));
    std::vector<Label> glyphs;
    // All offsets come before the first glyph, hence two loops sharing the labels.
    for (size_t g = 0; g < f.glyphs.size(); ++g) {
      glyphs.push_back(builder.NewLabel(base + std::to_string(g)));
      c.Ref(glyphs.back());
    }
    for (size_t g = 0; g < f.glyphs.size(); ++g) {
      const FontGlyphInfo& gl = f.glyphs[g];
      c.Bind(glyphs[g]);
      c.U16(gl.ch);
      // Negative values keep their 16-bit pattern: -1 is written as 0xFFFF.
      for (int16_t v : {gl.x, gl.y, gl.w, gl.h, gl.shift, gl.offset, gl.yoffset}) c.U16(uint16_t(v));
      c.U16(uint16_t(gl.kerningCountOverride >= 0 ? gl.kerningCountOverride : int32_t(gl.kerning.size())));
      for (const auto& k : gl.kerning) {
        c.U16(k.first);
        c.U16(uint16_t(k.second));
      }
    }
  }
  return c;
}

}  // namespace pack
