// The FONT chunk, the font records of both layouts, the font table and the
// glyph lookups.
#include <gtest/gtest.h>


#include "runner/font/Font.h"
#include "runner/gfx/Texture.h"
#include "runner/code/Code_Error.h"
#include "tests/code/ValueFixtures.h"
#include "tests/font/FontFixture.h"

using fonttest::FontPackage;
using fonttest::Glyph;

namespace {

class FontTable : public fonttest::FontTest {};

pack::FontInfo Described(float size) {
  pack::FontInfo f = fonttest::MeasureFont();
  f.size = size;
  f.bold = true;
  f.firstWord = 40 | 2u << 16 | 4u << 24;  // first 40, charset 2, anti-aliasing 3
  f.last = 200;
  f.xScale = 2;
  f.yScale = 0.5f;
  f.ascenderOffset = 3;
  f.ascender = 9;
  f.spread = 4;
  return f;
}

TEST_F(FontTable, RecordsOfBothLayoutsLoad) {
  struct Case {
    int version;
    float size;
    float wantSize;
    int32_t wantAscenderOffset, wantSpread, wantLineHeight;
    bool wantSdf;
  };
  // Before 17 the size is an integer and there is no ascender, spread or line
  // height; from 17 a negative size reads as its magnitude.
  const Case cases[] = {
      {16, 14, 14, 0, 0, 12, false},
      {16, -14, -14, 0, 0, 12, false},
      {17, -14.5f, 14.5f, 3, 4, 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    FontPackage p;
    pack::FontInfo absent;
    absent.present = false;
    ASSERT_TRUE(p.Load(c.version, {Described(c.size), absent}));
    EXPECT_EQ(Font_Count(), 2);
    EXPECT_EQ(Font_CountLive(), 1);
    CFontKW* f = Font_Get(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Font_Get(1), nullptr);
    EXPECT_STREQ(f->name, "Measure Sans");
    EXPECT_STREQ(Font_GetName(0), "fntMeasure");
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_EQ(Font_FindByName("fntMeasure"), 0);
    EXPECT_FLOAT_EQ(f->size, c.wantSize);
    EXPECT_TRUE(f->bold);
    EXPECT_EQ(f->first, 40);
    EXPECT_EQ(f->charset, 2);
    EXPECT_EQ(f->antialias, 3);
    EXPECT_EQ(f->last, 200);
    EXPECT_FLOAT_EQ(f->xScale, 2);
    EXPECT_EQ(f->ascenderOffset, c.wantAscenderOffset);
    EXPECT_EQ(f->sdfSpread, c.wantSpread);
    EXPECT_EQ(f->sdfEnabled, c.wantSdf);
    EXPECT_EQ(f->lineHeight, c.wantLineHeight);
    EXPECT_EQ(f->GetLineHeight(), 6);  // times the y scale
    EXPECT_EQ(f->entry, nullptr);
    EXPECT_FALSE(f->IsFreeType());
    ASSERT_EQ(f->glyphCount, 5);
    const FontGlyph* b = f->FindGlyph('b', false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->shift, 7);
    EXPECT_EQ(b->h, 12);
    ASSERT_NE(f->FindKerning('a', b), nullptr);
    EXPECT_EQ(f->FindKerning('a', b)->amount, -2);
    EXPECT_EQ(f->FindKerning('b', b), nullptr);
  }
}

TEST_F(FontTable, AnExplicitLineHeightIsKept) {
  pack::FontInfo f = fonttest::MeasureFont();
  f.lineHeight = 20;
  FontPackage p;
  ASSERT_TRUE(p.Load(17, {f}));
  EXPECT_EQ(Font_Get(0)->GetLineHeight(), 20);
}

TEST_F(FontTable, MalformedRecordsAreRefused) {
  // Each breaks one length the reader must check against the file.
  struct Case {
    const char* what;
    void (*spoil)(pack::FontInfo*);
  };
  const Case cases[] = {
      {"glyph count far past the file", [](pack::FontInfo* f) { f->glyphCountOverride = 0x40000000; }},
      {"glyph count just past the file", [](pack::FontInfo* f) { f->glyphCountOverride = 1000; }},
      {"kerning pairs past the file", [](pack::FontInfo* f) { f->glyphs.back().kerningCountOverride = 0x7000; }},
      {"negative kerning count", [](pack::FontInfo* f) { f->glyphs.back().kerningCountOverride = 0x8000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pack::FontInfo f = fonttest::MeasureFont();
    c.spoil(&f);
    FontPackage p;
    EXPECT_FALSE(p.Load(17, {f}));
    EXPECT_EQ(Font_Count(), 0);
  }
}

TEST_F(FontTable, ATruncatedRecordIsRefused) {
  // The FONT chunk ends the file, and its one record has 8 of its 60 header bytes.
  pack::Builder b;
  pack::GeneralInfo general;
  general.formatVersion = 17;
  pack::WriteGeneral(b, general);
  b.PlaceStrings();
  pack::Chunk font = b.AddChunk("FONT");
  font.U32(1);
  pack::Label at = b.NewLabel("record");
  font.Ref(at);
  font.Bind(at);
  font.U32(0);
  font.U32(0);
  std::vector<uint8_t> file = b.Build();
  EXPECT_FALSE(DataPackage_ProcessChunks(file.data(), file.size()));
  EXPECT_EQ(Font_Count(), 0);
}

TEST_F(FontTable, MissingCharactersFallBackToTheMissingGlyph) {
  pack::FontInfo with = fonttest::MeasureFont();
  with.glyphs.push_back(Glyph(0x25AF, 5));
  FontPackage p;
  ASSERT_TRUE(p.Load(17, {fonttest::MeasureFont(), with}));
  CFontKW* plain = Font_Get(0);
  CFontKW* boxed = Font_Get(1);
  EXPECT_EQ(plain->FindGlyph(0x20AC, false), nullptr);
  EXPECT_EQ(plain->GetAdvance(0x20AC), 0);
  ASSERT_NE(boxed->FindGlyph(0x20AC, false), nullptr);
  EXPECT_EQ(boxed->FindGlyph(0x20AC, false)->ch, 0x25AF);
  // Above U+FFFF nothing matches: a code point whose low 16 bits name 'a'
  // still falls back.
  EXPECT_EQ(boxed->FindGlyph(0x10061, false)->ch, 0x25AF);
  EXPECT_EQ(plain->FindGlyph(0x10061, false), nullptr);
}

TEST_F(FontTable, AFontFileWithoutAGlyphCacheTextureIsRefused) {
  // No graphics device in this program: the cache texture cannot be made.
  vt::g_reports.clear();
  Error_SetReportHandler(vt::CaptureReport);
  EXPECT_EQ(Font_AddFromFile("DejaVuSans", 12, false, false, 32, 127), -1);
  Error_SetReportHandler(nullptr);
  EXPECT_EQ(vt::g_reports, std::vector<std::string>{"Couldn't initialise glyph cache due to missing texture"});
  EXPECT_EQ(Font_Count(), 0);
}

TEST_F(FontTable, DeletedSlotsStayEmptyAndAddedFontsAppend) {
  // Five package fonts.
  FontPackage p;
  ASSERT_TRUE(p.Load(17, std::vector<pack::FontInfo>(5, fonttest::MeasureFont())));
  EXPECT_TRUE(Font_Delete(3));
  EXPECT_FALSE(Font_Delete(3));
  EXPECT_FALSE(Font_Delete(9));
  EXPECT_FALSE(Font_Delete(-1));
  EXPECT_EQ(Font_Count(), 5);
  EXPECT_EQ(Font_CountLive(), 4);
  // A sprite font of a sprite that does not exist is refused and takes no slot.
  EXPECT_EQ(Font_AddSprite(77, 'a', false, 0), -1);
  EXPECT_EQ(Font_Count(), 5);
  EXPECT_FALSE(Font_ReplaceSprite(0, 77, 'a', false, 0));
  EXPECT_FALSE(Font_ReplaceSprite(12, 77, 'a', false, 0));
  EXPECT_NE(Font_Get(0), nullptr);
  std::vector<int32_t> live;
  Font_ListLive(&live);
  EXPECT_EQ(live, (std::vector<int32_t>{0, 1, 2, 4}));
  EXPECT_STREQ(Font_GetName(3), "<undefined>");
}

}  // namespace
