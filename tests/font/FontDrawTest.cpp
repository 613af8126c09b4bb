// Text drawn on the headless device and read back: package fonts, sprite
// fonts and fonts from font files with their glyph cache, the SDF passes and
// the font built-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Internal.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/io/FilePath.h"
#include "runner/io/SaveArea.h"
#include "runner/room/Asset.h"
#include "runner/run/DataPackage.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteBuiltins.h"
#include "runner/sprite/Surface.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/gfx/TexturedShaderStage.h"
#include "tests/io/FileStateReset.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Font.h"
#include "tools/pack/Chunks_FontShaders.h"
#include "tools/pack/Chunks_Shader.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Chunks_Texture.h"
#include "tests/support/DrawStateReset.h"
#include "tests/support/SurfaceReset.h"

using gfxtest::Rgba;

namespace {

constexpr uint32_t kWhite = Rgba(255, 255, 255, 255);
constexpr uint32_t kClear = Rgba(0, 0, 0, 0);
constexpr uint32_t kBlack = Rgba(0, 0, 0, 255);
constexpr uint32_t kRed = Rgba(255, 0, 0, 255);
constexpr uint32_t kGreen = Rgba(0, 255, 0, 255);
constexpr int kPageW = 16, kPageH = 8;

// The font image and two sprite frames on one 16 x 8 page: glyph A a 3 x 4
// block at (1, 1), glyph B a 2 x 3 block at (6, 1), sprite frames at (10, 1)
// (2 x 2) and (13, 1) (1 x 3).
std::vector<uint32_t> Page() {
  std::vector<uint32_t> px(kPageW * kPageH, kClear);
  auto block = [&](int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) px[size_t(j) * kPageW + size_t(i)] = kWhite;
  };
  block(1, 1, 3, 4);
  block(6, 1, 2, 3);
  block(10, 1, 2, 2);
  block(13, 1, 1, 3);
  return px;
}

pack::TexturePageEntryInfo Entry(int16_t x, int16_t y, int16_t w, int16_t h, int16_t tx, int16_t bw, int16_t bh) {
  pack::TexturePageEntryInfo e;
  e.sourceX = x, e.sourceY = y, e.sourceWidth = w, e.sourceHeight = h;
  e.targetX = tx, e.targetWidth = w, e.targetHeight = h, e.boundingWidth = bw, e.boundingHeight = bh;
  return e;
}

// A: shift 4; B: shift 3, offset 1, y offset 1, kerned -1 after A; space 2.
pack::FontInfo BlockFont() {
  pack::FontInfo f;
  f.name = "fntBlocks";
  f.typeface = "Blocks";
  pack::FontGlyphInfo a, b, space;
  space.ch = ' ', space.shift = 2;
  a.ch = 'A', a.x = 1, a.y = 1, a.w = 3, a.h = 4, a.shift = 4;
  b.ch = 'B', b.x = 6, b.y = 1, b.w = 2, b.h = 3, b.shift = 3, b.offset = 1, b.yoffset = 1;
  b.kerning = {{'A', -1}};
  f.glyphs = {space, a, b};
  return f;
}

RValue FontRef(int32_t index) {
  RValue v{};
  Value_InitRefTyped(&v, REF_FONT, index);
  return v;
}

double Real(const char* name, std::initializer_list<RValue> args) {
  RValue r = gfxtest::Call(name, args);
  const double d = Value_ToReal(&r);
  gfxtest::FreeResult(&r);
  return d;
}

void SetPageSize(int64_t size) {
  if (Variable_FindIdByName("font_texture_page_size") < 0) BuiltinVar_InitTable();
  RValue v{};
  Value_InitInt64(&v, size);
  BuiltinVar_Set(nullptr, Variable_FindIdByName("font_texture_page_size"), 0, &v);
}

class FontDraw : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    int32_t id = -1;
    if (!Function_FindIdByName("draw_text", &id)) Sprite_RegisterBuiltins();
    Font_Init();
    Text_Reset();
    drawtest::ResetDrawState();
    Draw_SetColour(0xFF);  // red
    RenderStateManager::SetState(RS_ALPHABLENDENABLE, 1);
    Draw_Clear(kBlack);
    ASSERT_TRUE(LoadPackage());
  }
  void TearDown() override {
    Font_Init();
    Text_Finalise();
    Sprite_InitTable();
    Surface_ReleaseAllTextures();
    surfacetest::ResetSurfaces();
    SetPageSize(1024);
    GfxTest::TearDown();
  }

  // The package with the block font and the glyph sprite; the shaders are the
  // distance-field shaders a package carries, unless a case gives others.
  bool LoadPackage(const std::vector<pack::ShaderInfo>& shaders = pack::DistanceFieldFontShaders()) {
    pack::Builder b;
    pack::GeneralInfo general;
    general.formatVersion = 17;
    pack::WriteGeneral(b, general);
    std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(
        b, {Entry(0, 0, kPageW, kPageH, 0, kPageW, kPageH), Entry(10, 1, 2, 2, 0, 3, 3), Entry(13, 1, 1, 3, 1, 3, 3)});
    const std::vector<uint32_t> page = Page();
    pack::WriteTexturePages(
        b, {{0, 0, kPageW, kPageH, 0, pack::EncodePng(kPageW, kPageH, reinterpret_cast<const uint8_t*>(page.data()))}});
    pack::SpriteInfo s;
    s.name = "sprGlyphs";
    s.width = s.height = 3;
    s.frames = {entries[1], entries[2]};
    pack::WriteSprites(b, {s});
    pack::FontInfo f = BlockFont();
    if (!spaceGlyph_) f.glyphs.erase(f.glyphs.begin());
    f.entry = entries[0];
    pack::WriteFonts(b, {f}, 17);
    if (!shaders.empty()) pack::WriteShaders(b, shaders);
    const std::vector<uint8_t> file = b.Build();
    // The tables of the package loaded before point into its bytes until
    // the new one replaces them.
    std::vector<uint8_t> previous;
    previous.swap(data_);
    data_.assign(file.begin(), file.end());
    return DataPackage_ProcessChunks(data_.data(), data_.size());
  }

  // Rows y0..y1-1 of columns x0..x1-1 as letters: R red, G green, . black,
  // ? anything else.
  std::vector<std::string> Rows(int x0, int x1, int y0, int y1) {
    const std::vector<uint32_t> px = Screen();
    std::vector<std::string> out;
    for (int y = y0; y < y1; ++y) {
      std::string row;
      for (int x = x0; x < x1; ++x) {
        const uint32_t c = px[size_t(y) * gfxtest::kSize + size_t(x)];
        row += c == kRed ? 'R' : c == kGreen ? 'G' : c == kBlack ? '.' : '?';
      }
      out.push_back(row);
    }
    return out;
  }

  // "AB" at (10, 10) in the block font as a distance field of spread 4 with
  // a green outline four pixels wide.
  void DrawOutlinedDistanceFieldText() {
    CFontKW* font = Font_Get(0);
    font->sdfSpread = 4;
    font->sdfEnabled = true;
    font->effects.effectsEnabled = true;
    font->effects.outlineEnable = true;
    font->effects.outlineDistance = 4;
    font->effects.outlineColour = 0x00FF00;
    Font_SetCurrent(0);
    Text_Draw(10, 10, "AB", -1, -1);
  }

  std::vector<uint8_t> data_;
  bool spaceGlyph_ = true;  // whether the block font has its space glyph
};

TEST_F(FontDraw, GlyphQuadsLandWhereTheLayoutPutsThem) {
  Font_SetCurrent(0);
  RValue r = gfxtest::Call("draw_text", {vt::Real(4), vt::Real(5), vt::Text("AB")});
  // B is kerned one pixel towards A.
  EXPECT_EQ(Rows(3, 11, 4, 10), (std::vector<std::string>{"........",  //
                                                           ".RRR....",  //
                                                           ".RRR.RR.",  //
                                                           ".RRR.RR.",  //
                                                           ".RRR.RR.",  //
                                                           "........"}));
  gfxtest::FreeResult(&r);
  // A string of one font is one draw call (once the batcher's staging area
  // has grown to hold it).
  Text_Draw(4, 20, "ABBA BAB", -1, -1);
  VertexBuilder_Flush();
  const int before = VertexBuilder_DrawCount();
  Text_Draw(4, 20, "ABBA BAB", -1, -1);
  VertexBuilder_Flush();
  EXPECT_EQ(VertexBuilder_DrawCount() - before, 1);
}

TEST_F(FontDraw, AlignmentPlacesEachLine) {
  Font_SetCurrent(0);
  // Right and bottom: line widths 7 and 4 end at x 20; two lines of height 4
  // with separation 6 end at y 20: starts at 20 - (4 + 6) = 10.
  Text_SetHAlign(2);
  Text_SetVAlign(2);
  Text_Draw(20, 20, "AB\nA", 6, -1);
  EXPECT_EQ(Rows(12, 21, 10, 20), (std::vector<std::string>{".RRR.....",  //
                                                            ".RRR.RR..",  //
                                                            ".RRR.RR..",  //
                                                            ".RRR.RR..",  //
                                                            ".........",  //
                                                            ".........",  //
                                                            "....RRR..",  //
                                                            "....RRR..",  //
                                                            "....RRR..",  //
                                                            "....RRR.."}));
}

TEST_F(FontDraw, MiddleAlignmentHalvesDifferentlyForTheColourForm) {
  Font_SetCurrent(0);
  Text_SetVAlign(1);
  // Three lines of separation 10, line height 4: draw_text starts at
  // y - 2 - 10, draw_text_colour at y - 15.
  Text_Draw(2, 16, "A\nA\nA", 10, -1);
  EXPECT_EQ(Rows(2, 6, 3, 5), (std::vector<std::string>{"....", "RRR."}));
  Draw_Clear(kBlack);
  Text_DrawColours(2, 16, "A\nA\nA", 10, -1, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 1);
  EXPECT_EQ(Rows(2, 6, 0, 3), (std::vector<std::string>{"....", "GGG.", "GGG."}));
}

TEST_F(FontDraw, ColourFormsRunTheirGradientAcrossTheWholeLine) {
  Font_SetCurrent(0);
  // Red at the line's left, green at its right (top and bottom alike).
  Text_DrawColours(2, 2, "AA", -1, -1, 0x0000FF, 0x00FF00, 0x00FF00, 0x0000FF, 1);
  const std::vector<uint32_t> px = Screen();
  auto at = [&](int x, int y) { return px[size_t(y) * gfxtest::kSize + size_t(x)]; };
  const uint32_t left = at(2, 3), right = at(8, 3);
  EXPECT_GT(left & 0xFF, 180u);
  EXPECT_LT(left >> 8 & 0xFF, 80u);
  EXPECT_GT(right >> 8 & 0xFF, 140u);
  EXPECT_LT(right & 0xFF, 120u);
}

TEST_F(FontDraw, TransformedTextScalesGlyphsAndTheirBorders) {
  Font_SetCurrent(0);
  Text_DrawTransformed(4, 5, "A", -1, -1, 2, 2, 0);
  // The quad starts one scaled pixel up and left: the block covers 6 x 8.
  const std::vector<std::string> rows = Rows(2, 12, 3, 14);
  EXPECT_EQ(rows[0], "..........");
  EXPECT_EQ(rows[2], "..RRRRRR..");
  EXPECT_EQ(rows[9], "..RRRRRR..");
  EXPECT_EQ(rows[10], "..........");
}

TEST_F(FontDraw, RotatedTextRunsUpwardsAndTheColourFormAgrees) {
  Font_SetCurrent(0);
  // At 90 degrees the line runs up the screen and glyph tops face left.
  Text_DrawTransformed(10, 20, "AB", -1, -1, 1, 1, 90);
  const std::vector<std::string> plain = Rows(8, 16, 12, 22);
  EXPECT_EQ(plain, (std::vector<std::string>{"........",  // y 12
                                             "........",  //
                                             "...RRR..",  // y 14: B
                                             "...RRR..",  //
                                             "........",  //
                                             "..RRRR..",  // y 17: A
                                             "..RRRR..",  //
                                             "..RRRR..",  //
                                             "........",  //
                                             "........"}));
  Draw_Clear(kBlack);
  Text_DrawTransformedColours(10, 20, "AB", -1, -1, 1, 1, 90, 0xFF, 0xFF, 0xFF, 0xFF, 1);
  EXPECT_EQ(Rows(8, 16, 12, 22), plain);
}

TEST_F(FontDraw, SpriteFontsDrawFramesAndGiveTheSpaceTheWidestAdvance) {
  // Five fonts, the fourth deleted: an added font takes index 5.
  for (int i = 0; i < 4; ++i) ASSERT_GE(Font_AddSpriteExt(0, "xy", true, 1), 0);
  ASSERT_TRUE(Font_Delete(3));
  const int32_t font = Font_AddSpriteExt(0, "xy", true, 1);
  EXPECT_EQ(font, 5);
  EXPECT_EQ(Font_Count(), 6);
  EXPECT_EQ(Font_CountLive(), 5);
  EXPECT_EQ(Font_Get(3), nullptr);
  CFontKW* f = Font_Get(font);
  // Frame 0 shows 2 of 3 columns from column 0: advance 2 + 1; frame 1 one
  // column from column 1: advance 1 + 1, offset -1; the space 3.
  EXPECT_EQ(f->FindGlyph('x', false)->shift, 3);
  EXPECT_EQ(f->FindGlyph('y', false)->shift, 2);
  EXPECT_EQ(f->FindGlyph('y', false)->offset, -1);
  EXPECT_EQ(f->FindGlyph(' ', false)->shift, 3);
  EXPECT_EQ(f->lineHeight, 3);
  Font_SetCurrent(font);
  EXPECT_EQ(Text_GetWidth("x y", -1, -1), 8);
  Draw_SetColour(0xFFFFFF);
  Text_Draw(2, 20, "x y", -1, -1);
  const std::vector<uint32_t> px = Screen();
  auto at = [&](int x, int y) { return px[size_t(y) * gfxtest::kSize + size_t(x)]; };
  EXPECT_EQ(at(2, 20), kWhite);
  EXPECT_EQ(at(3, 21), kWhite);
  EXPECT_EQ(at(4, 20), kBlack);
  EXPECT_EQ(at(8, 22), kWhite);  // frame 1's column 1, drawn one pixel left of the pen at 8
  EXPECT_EQ(at(7, 22), kBlack);
  // Proportional 0: every glyph is the sprite's width plus the separation.
  const int32_t fixed = Font_AddSprite(0, 'a', false, 2);
  EXPECT_EQ(Font_Get(fixed)->FindGlyph('b', false)->shift, 5);
  EXPECT_EQ(Font_Get(fixed)->FindGlyph(' ', false)->shift, 5);
  EXPECT_EQ(Font_Get(fixed)->first, ' ');
}

// The built-ins make a proportional font only for a flag of exactly 1: other
// true values give every glyph the sprite's width (3) plus the separation.
TEST_F(FontDraw, SpriteFontBuiltinsTakeOnlyOneAsProportional) {
  int32_t id = -1;
  if (!Function_FindIdByName("font_add_sprite_ext", &id)) Resource_RegisterBuiltins();
  const struct {
    RValue flag;
    int16_t shiftOfX;
  } cases[] = {{vt::Real(1), 3}, {vt::Bool(1), 3}, {vt::Real(2), 4}, {vt::Real(0.7), 4}, {vt::Real(0), 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Value_ToReal(&c.flag));
    for (const char* name : {"font_add_sprite_ext", "font_replace_sprite_ext"}) {
      SCOPED_TRACE(name);
      const bool replace = name[5] == 'r';
      std::vector<RValue> args = {vt::Real(0), vt::Text("xy"), c.flag, vt::Real(1)};
      if (replace) args.insert(args.begin(), FontRef(0));
      RValue r = gfxtest::Call(name, args);
      const int32_t font = replace ? 0 : int32_t(Value_ToReal(&r));
      gfxtest::FreeResult(&r);
      ASSERT_NE(Font_Get(font), nullptr);
      EXPECT_EQ(Font_Get(font)->FindGlyph('x', false)->shift, c.shiftOfX);
    }
  }
}

TEST_F(FontDraw, JustifiedTextElementsWidenTheirSpaces) {
  Font_SetCurrent(0);
  // "A A" fills 10 of 12: its one space gets 2 more; "A" ends the paragraph.
  TextLineList list;
  Text_LayoutItem("A A A", &list, 12, 0, 3, true, 0, 0, 0, nullptr, nullptr);
  ASSERT_EQ(list.lines.size(), 2u);
  EXPECT_EQ(list.lines[0].justifyGap, 2);
  Text_DrawItemLines(2, 2, list, 0, nullptr, false);
  EXPECT_EQ(Rows(2, 14, 3, 7), (std::vector<std::string>{"RRR.....RRR.",  //
                                                          "RRR.....RRR.",  //
                                                          "RRR.....RRR.",  //
                                                          "RRR........."}));
}

TEST_F(FontDraw, JustifiedSpacesWidenInAFontWithoutASpaceGlyph) {
  spaceGlyph_ = false;
  ASSERT_TRUE(LoadPackage());
  Font_SetCurrent(0);
  ASSERT_EQ(Font_Get(0)->FindGlyph(' ', true), nullptr);
  // "A A" (the space takes no room) fills 8 of 10: its space gets 2.
  TextLineList list;
  Text_LayoutItem("A A A", &list, 10, 0, 3, true, 0, 0, 0, nullptr, nullptr);
  ASSERT_EQ(list.lines.size(), 2u);
  EXPECT_EQ(list.lines[0].justifyGap, 2);
  Text_DrawItemLines(2, 2, list, 0, nullptr, false);
  EXPECT_EQ(Rows(2, 14, 3, 4), (std::vector<std::string>{"RRR...RRR..."}));
}

TEST_F(FontDraw, TextShowsInEverySurfaceFormat) {
  Font_SetCurrent(0);
  for (int format : {6, 9, 10, 11, 12, 13, 14, 15}) {
    SCOPED_TRACE(format);
    const int32_t s = Surface_Create(16, 16, -1, format);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(Surface_SetTarget(s, -1));
    Draw_ClearAlpha(0, 0);
    Text_Draw(4, 4, "A", -1, -1);
    Surface_ResetTarget();
    // Read back in the surface's own format: red where the glyph is, nothing
    // beside it (red as 0..255, whatever the format holds it in).
    uint8_t* px = GR_Texture_ReadPixels(GR_Texture_GetNative(Surface_GetTexture(s)), 0, 0, 16, 16);
    ASSERT_NE(px, nullptr);
    const size_t bpp = size_t(TextureFormat_BytesPerPixel(format));
    auto red = [&](int x, int y) {
      RValue v{};
      Pixel_ToValue(&v, px + (size_t(y) * 16 + size_t(x)) * bpp, format);
      if (Value_Kind(&v) == VALUE_ARRAY) return int(std::lround(gfxtest::Reals(v)[0] * 255));
      return int(uint32_t(v.real) & 0xFF);
    };
    EXPECT_GT(red(5, 6), 200);
    EXPECT_EQ(red(9, 6), 0);
    EXPECT_EQ(red(5, 12), 0);
    delete[] px;
    Surface_Free(s, true);
  }
}

TEST_F(FontDraw, TheBuiltInFontDrawsWhenNoFontIsSet) {
  RValue r = gfxtest::Call("draw_set_font", {FontRef(7)});
  RValue current = gfxtest::Call("draw_get_font", {});
  EXPECT_EQ(Value_RefType(&current), uint32_t(REF_FONT));
  EXPECT_EQ(Value_RefIndex(&current), -1);
  gfxtest::Call("draw_text", {vt::Real(1), vt::Real(1), vt::Text("H")});
  // An H of the 3 x 5 cells at two pixels each: both posts and the bar.
  EXPECT_EQ(Rows(1, 9, 2, 12), (std::vector<std::string>{"RR..RR..",  //
                                                         "RR..RR..",  //
                                                         "RR..RR..",  //
                                                         "RR..RR..",  //
                                                         "RRRRRR..",  //
                                                         "RRRRRR..",  //
                                                         "RR..RR..",  //
                                                         "RR..RR..",  //
                                                         "RR..RR..",  //
                                                         "RR..RR.."}));
  gfxtest::FreeResult(&r);
}

TEST_F(FontDraw, FontBuiltinsReportAndQuery) {
  RValue r = gfxtest::Call("draw_set_font", {FontRef(0)});
  EXPECT_EQ(Font_GetCurrent(), 0);
  gfxtest::FreeResult(&r);
  EXPECT_EQ(Real("string_width", {vt::Text("AB")}), 7);
  EXPECT_EQ(Real("string_width", {vt::Text("AB ")}), 9);  // the trailing space counts
  EXPECT_EQ(Real("string_height", {vt::Text("A\nB")}), 8);
  EXPECT_EQ(Real("string_width_ext", {vt::Text("AB A"), vt::Real(-1), vt::Real(1e12)}), 13);
  EXPECT_EQ(Real("string_height_ext", {vt::Text("A\nA"), vt::Real(2.5), vt::Real(-1)}), 7);  // 2.5 rounds to 3
  // The font's own image page: the entry spans the whole 16 x 8 page.
  EXPECT_EQ(gfxtest::Reals(gfxtest::Call("font_get_uvs", {FontRef(0)})), (std::vector<double>{0, 0, 1, 1}));
  RValue info = gfxtest::Call("font_get_info", {FontRef(0)});
  ASSERT_EQ(Value_Kind(&info), uint32_t(VALUE_OBJECT));
  RValue* glyphs = info.obj->FindVarByName("glyphs");
  ASSERT_NE(glyphs, nullptr);
  RValue* b = glyphs->obj->FindVarByName("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Value_ToReal(b->obj->FindVarByName("shift")), 3);
  EXPECT_EQ(gfxtest::Reals(*b->obj->FindVarByName("kerning")), (std::vector<double>{'A', -1}));
  Value_Free(&info);
  // SDF switches are for fonts from files only.
  vt::g_reports.clear();
  gfxtest::Call("font_enable_sdf", {FontRef(0), vt::Real(1)});
  gfxtest::Call("font_sdf_spread", {FontRef(0), vt::Real(8)});
  ASSERT_EQ(vt::g_reports.size(), 2u);
  EXPECT_NE(vt::g_reports[0].find("SDF rendering mode can only be dynamically enabled"), std::string::npos);
  EXPECT_NE(vt::g_reports[1].find("SDF spread value can only be changed"), std::string::npos);
  // A deleted font: nothing, and the texture queries report.
  Font_Delete(0);
  RValue none = gfxtest::Call("font_get_info", {FontRef(0)});
  EXPECT_EQ(Value_Kind(&none), uint32_t(VALUE_UNDEFINED));
  vt::g_reports.clear();
  gfxtest::Call("font_get_texture", {FontRef(0)});
  gfxtest::Call("font_enable_effects", {FontRef(0), vt::Real(1)});
  ASSERT_EQ(vt::g_reports.size(), 2u);
  EXPECT_NE(vt::g_reports[0].find("trying to get texture from non-existing font"), std::string::npos);
  EXPECT_NE(vt::g_reports[1].find("font_enable_effects() - font not found"), std::string::npos);
}

TEST_F(FontDraw, EffectParametersAreClampedAndKeepAbsentKeys) {
  CFontKW* f = Font_Get(0);
  ZBObjectBase* s = vt::NewPlainStruct();
  s->AddReal("thickness", 100, 0);
  s->AddReal("coreAlpha", -1, 0);
  s->AddReal("glowColor", 0x123456, 0);
  s->AddReal("outlineColour", 0x00FF00, 0);
  s->AddReal("outlineColor", 0x0000FF, 0);
  s->AddReal("glowEnd", std::nan(""), 0);
  RValue v = vt::Object(s);
  RValue r = gfxtest::Call("font_enable_effects", {FontRef(0), vt::Real(1), v});
  EXPECT_TRUE(f->effects.effectsEnabled);
  EXPECT_EQ(f->effects.thickness, 32);
  EXPECT_EQ(f->effects.coreAlpha, 0);
  EXPECT_EQ(f->effects.glowColour, 0x123456u);
  EXPECT_EQ(f->effects.outlineColour, 0x00FF00u);
  EXPECT_EQ(f->effects.glowEnd, 64);
  EXPECT_EQ(f->effects.outlineDistance, 1);  // absent: the default stays
  // Enabling again without a struct keeps the parameters.
  gfxtest::Call("font_enable_effects", {FontRef(0), vt::Real(1)});
  EXPECT_EQ(f->effects.thickness, 32);
}

// ---- fonts from font files ----

class FreeTypeDraw : public FontDraw {
 protected:
  // Draws into a 128 x 32 surface and gives its pixels.
  std::vector<uint32_t> DrawOnSurface(int32_t font, const char* text) {
    const int32_t s = Surface_Create(128, 32, -1, 6);
    EXPECT_GE(s, 0);
    Surface_SetTarget(s, -1);
    Draw_ClearAlpha(0, 1);
    Font_SetCurrent(font);
    Text_Draw(2, 2, text, -1, 120);
    Surface_ResetTarget();
    uint8_t* bytes = GR_Texture_ReadPixels(GR_Texture_GetNative(Surface_GetTexture(s)), 0, 0, 128, 32);
    std::vector<uint32_t> px(128 * 32);
    if (bytes != nullptr) std::memcpy(px.data(), bytes, px.size() * 4);
    delete[] bytes;
    Surface_Free(s, true);
    return px;
  }
  static int Lit(const std::vector<uint32_t>& px) {
    int n = 0;
    for (uint32_t c : px) n += (c & 0xFF) > 0;
    return n;
  }
};

TEST_F(FreeTypeDraw, AFontFileOpensFromTheSystemFontsByNameWithoutExtension) {
  const int32_t f = Font_AddFromFile("DejaVuSans", 12, false, false, 32, 1000);
  ASSERT_GE(f, 0) << "fonts-dejavu-core must be installed";
  CFontKW* font = Font_Get(f);
  EXPECT_TRUE(font->IsFreeType());
  EXPECT_EQ(font->last, 255);
  EXPECT_STREQ(Font_GetName(f), ("__newfont" + std::to_string(f)).c_str());
  // Kerning pairs exist, only among characters up to 255.
  const FontGlyph* v = font->FindGlyph('V', false);
  ASSERT_NE(v, nullptr);
  EXPECT_NE(font->FindKerning('A', v), nullptr);
  for (int32_t i = 0; i < font->glyphCount; ++i) {
    const FontGlyph* g = font->glyphs[i];
    for (int16_t k = 0; k < g->kerningCount; ++k) ASSERT_LE(g->Kerning()[k].other, 255);
    if (g->ch > 255) ASSERT_EQ(g->kerningCount, 0);
  }
  // Characters beyond the range still draw.
  EXPECT_GT(Lit(DrawOnSurface(f, "\xC5\x81\xCE\xA9")), 0);  // Ł Ω
  EXPECT_GT(Real("string_width", {vt::Text("AV")}), 0);
  EXPECT_EQ(gfxtest::Reals(gfxtest::Call("font_get_uvs", {FontRef(f)})), (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(Font_AddFromFile("NoSuchFontAnywhere", 12, false, false, 32, 127), -1);
  EXPECT_EQ(Font_AddFromFile("../../etc/passwd", 12, false, false, 32, 127), -1);
}

TEST_F(FreeTypeDraw, TheSaveAreaCopyOfAFontFileComesBeforeTheGamesOwn) {
  // A game folder with the proportional face and a save area with the
  // monospaced one, both under the name "Face.ttf".
  char pattern[] = "/tmp/kw_fonts_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = std::filesystem::canonical(pattern);
  const std::filesystem::path bundle = root / "game", save = root / "data" / "FontGame";
  std::filesystem::create_directories(bundle);
  std::filesystem::create_directories(save);
  const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
  std::filesystem::copy_file(dejavu / "DejaVuSans.ttf", bundle / "Face.ttf");
  std::filesystem::copy_file(dejavu / "DejaVuSansMono.ttf", save / "Face.ttf");
  std::ofstream(bundle / "data.win") << "FORM";
  const char* oldData = getenv("XDG_DATA_HOME");
  const std::string previousData = oldData != nullptr ? oldData : "";
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  const std::filesystem::path previousFolder = std::filesystem::current_path();
  std::filesystem::current_path(bundle);
  iotest::ClearSaveArea();
  SaveArea_SetGameFile((bundle / "data.win").c_str());
  iotest::SetSaveProject("FontGame", false);

  auto monospaced = [](int32_t f) {
    CFontKW* font = Font_Get(f);
    return font != nullptr && font->GetAdvance('i') == font->GetAdvance('W');
  };
  EXPECT_TRUE(monospaced(Font_AddFromFile("Face.ttf", 12, false, false, 32, 127)));
  std::filesystem::remove(save / "Face.ttf");
  const int32_t own = Font_AddFromFile("Face.ttf", 12, false, false, 32, 127);
  ASSERT_GE(own, 0);
  EXPECT_FALSE(monospaced(own));

  std::filesystem::current_path(previousFolder);
  if (oldData != nullptr) setenv("XDG_DATA_HOME", previousData.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  iotest::ClearSaveArea();
  iotest::ClearAllowedPaths(&AllowedPaths_Bundle);
  iotest::ClearAllowedPaths(&AllowedPaths_Save);
  std::filesystem::remove_all(root);
}

// The colour drawers scale a cached glyph image like the quad drawers do.
TEST_F(FreeTypeDraw, ScaledColourTextGrowsItsGlyphs) {
  const int32_t f = Font_AddFromFile("DejaVuSans", 12, false, false, 32, 127);
  ASSERT_GE(f, 0);
  auto litWidth = [&](float scale) {
    const int32_t s = Surface_Create(128, 32, -1, 6);
    Surface_SetTarget(s, -1);
    Draw_ClearAlpha(0, 1);
    Font_SetCurrent(f);
    Text_DrawTransformedColours(2, 2, "H", -1, -1, scale, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1);
    Surface_ResetTarget();
    uint8_t* bytes = GR_Texture_ReadPixels(GR_Texture_GetNative(Surface_GetTexture(s)), 0, 0, 128, 32);
    int left = 128, right = -1;
    for (int y = 0; y < 32 && bytes != nullptr; ++y)
      for (int x = 0; x < 128; ++x)
        if (bytes[(size_t(y) * 128 + size_t(x)) * 4] > 128) left = std::min(left, x), right = std::max(right, x);
    delete[] bytes;
    Surface_Free(s, true);
    return right - left + 1;
  };
  const int one = litWidth(1), two = litWidth(2);
  ASSERT_GT(one, 3);
  EXPECT_NEAR(two, 2 * one, 2);
}

// A page size no texture can have falls back to the default one.
// A page size no texture can have gives no glyph cache: font_add reports it
// and makes no font (1 << 40 is kept as its low 32 bits, 0).
TEST_F(FreeTypeDraw, APageSizeNoTextureCanHaveRefusesTheFont) {
  int32_t id = -1;
  if (!Function_FindIdByName("font_add", &id)) Resource_RegisterBuiltins();
  for (int64_t size : {int64_t(0), int64_t(-64), int64_t(1) << 40}) {
    SCOPED_TRACE(size);
    SetPageSize(size);
    const int32_t before = Font_Count();
    vt::g_reports.clear();
    RValue r = gfxtest::Call("font_add", {vt::Text("DejaVuSans"), vt::Real(9), vt::Real(0), vt::Real(0),
                                          vt::Real(32), vt::Real(127)});
    EXPECT_EQ(Value_ToReal(&r), -1);
    gfxtest::FreeResult(&r);
    EXPECT_EQ(vt::g_reports, std::vector<std::string>{"Couldn't initialise glyph cache due to missing texture"});
    EXPECT_EQ(Font_Count(), before);
  }
  // A size the device can make is taken as it is.
  SetPageSize(64);
  const int32_t f = Font_AddFromFile("DejaVuSans", 9, false, false, 32, 127);
  ASSERT_GE(f, 0);
  EXPECT_EQ(Font_Get(f)->cache->width, 64);
  EXPECT_GT(Lit(DrawOnSurface(f, "AB")), 10);
}

TEST_F(FreeTypeDraw, EvictionFromASmallCacheKeepsDrawingCorrect) {
  const char* text = "ABCDEFGHIJ KLMNOPQRST";
  const int32_t roomy = Font_AddFromFile("DejaVuSans", 9, false, false, 32, 127);
  ASSERT_GE(roomy, 0);
  const std::vector<uint32_t> reference = DrawOnSurface(roomy, text);
  EXPECT_GT(Lit(reference), 50);
  SetPageSize(40);
  const int32_t tight = Font_AddFromFile("DejaVuSans", 9, false, false, 32, 127);
  ASSERT_GE(tight, 0);
  ASSERT_EQ(Font_Get(tight)->cache->width, 40);
  DrawOnSurface(tight, text);
  const size_t cells = Font_Get(tight)->cache->slots.size();
  ASSERT_GT(cells, 0u);
  ASSERT_LT(cells, 20u);
  // A second frame: glyphs evicted on the way (no cache cell) are made again.
  Font_UpdateCaches();
  int uncached = 0;
  for (const char* c = text; *c != 0; ++c) {
    const FontGlyph* g = Font_Get(tight)->FindGlyph(uint8_t(*c), false);
    uncached += g != nullptr && g->x == -1;
  }
  EXPECT_GT(uncached, 0);
  const std::vector<uint32_t> evicted = DrawOnSurface(tight, text);
  EXPECT_EQ(evicted, reference);
}

// A glyph whose cell does not fit the cache texture draws nothing, not the
// part of the texture its unplaced cell would name (where an earlier
// glyph's image still lies).
TEST_F(FreeTypeDraw, AGlyphTooLargeForTheCacheDrawsNothing) {
  SetPageSize(24);
  const int32_t f = Font_AddFromFile("DejaVuSans", 16, false, false, 32, 127);
  ASSERT_GE(f, 0);
  ASSERT_EQ(Font_Get(f)->cache->width, 24);
  EXPECT_GT(Lit(DrawOnSurface(f, "M")), 0);
  ASSERT_GE(Font_Get(f)->FindGlyph('M', false)->x, 0);
  const std::vector<uint32_t> bar = DrawOnSurface(f, "|");
  ASSERT_EQ(Font_Get(f)->FindGlyph('|', false)->x, -1);
  EXPECT_EQ(Lit(bar), 0);
}

TEST_F(FreeTypeDraw, ATallerGlyphLaysTheCacheOutAgain) {
  const int32_t f = Font_AddFromFile("DejaVuSans", 12, false, false, 32, 127);
  ASSERT_GE(f, 0);
  CFontKW* font = Font_Get(f);
  font->FindGlyph('a', true);
  const int32_t height = font->cache->cellH;
  EXPECT_GE(font->FindGlyph('a', false)->x, 0);
  font->FindGlyph('j', true);  // reaches below the baseline
  EXPECT_GT(font->cache->cellH, height);
  // 'a' lost its cell and is rasterised again on its next use.
  EXPECT_EQ(font->FindGlyph('a', false)->x, -1);
  font->FindGlyph('a', true);
  EXPECT_GE(font->FindGlyph('a', false)->x, 0);
}

TEST_F(FreeTypeDraw, WithoutAntiAliasingGlyphAlphaIsAllOrNothing) {
  Font_SetAddEnableAA(false);
  const int32_t f = Font_AddFromFile("DejaVuSans", 12, false, false, 32, 127);
  Font_SetAddEnableAA(true);
  ASSERT_GE(f, 0);
  CFontKW* font = Font_Get(f);
  for (const char* c = "S@&g"; *c != 0; ++c) font->FindGlyph(uint32_t(*c), true);
  int partial = 0, full = 0;
  for (uint32_t p : font->cache->pixels) {
    const uint32_t a = p >> 24;
    full += a == 255;
    partial += a != 0 && a != 255;
  }
  EXPECT_GT(full, 0);
  EXPECT_EQ(partial, 0);
}

TEST_F(FreeTypeDraw, SignedDistanceFieldTextDrawsWithItsEffects) {
  const int32_t f = Font_AddFromFile("DejaVuSans", 18, false, false, 32, 127);
  ASSERT_GE(f, 0);
  const int plain = Lit(DrawOnSurface(f, "II"));
  // Spread range: 33 is refused with a message, 32 applies; a second switch
  // with the same value keeps the cache.
  gfxtest::Call("font_sdf_spread", {FontRef(f), vt::Real(33)});
  EXPECT_EQ(Real("font_get_sdf_spread", {FontRef(f)}), 0);
  gfxtest::Call("font_sdf_spread", {FontRef(f), vt::Real(6)});
  EXPECT_EQ(Real("font_get_sdf_spread", {FontRef(f)}), 6);
  gfxtest::Call("font_enable_sdf", {FontRef(f), vt::Real(1)});
  EXPECT_EQ(Real("font_get_sdf_enabled", {FontRef(f)}), 1);
  CFontKW* font = Font_Get(f);
  font->FindGlyph('I', true);
  const int16_t x = font->FindGlyph('I', false)->x;
  gfxtest::Call("font_enable_sdf", {FontRef(f), vt::Real(1)});
  EXPECT_EQ(font->FindGlyph('I', false)->x, x);
  // The plain SDF pass draws about the glyph's own coverage; the pass ends
  // with the text, giving the sampler its filter back.
  const uint32_t mag = RenderStateManager::GetSamplerState(0, SS_MAGFILTER);
  const int sdf = Lit(DrawOnSurface(f, "II"));
  EXPECT_GT(sdf, plain / 2);
  EXPECT_LT(sdf, plain * 2);
  EXPECT_EQ(RenderStateManager::GetSamplerState(0, SS_MAGFILTER), mag);
  // A green outline four pixels wide and a red core.
  ZBObjectBase* s = vt::NewPlainStruct();
  s->AddBool("outlineEnable", 1, 0);
  s->AddReal("outlineDistance", 4, 0);
  s->AddReal("outlineColour", 0x00FF00, 0);
  gfxtest::Call("font_enable_effects", {FontRef(f), vt::Real(1), vt::Object(s)});
  const std::vector<uint32_t> px = DrawOnSurface(f, "II");
  int green = 0, red = 0;
  for (uint32_t c : px) {
    green += (c >> 8 & 0xFF) > 200 && (c & 0xFF) < 50;
    red += (c & 0xFF) > 200 && (c >> 8 & 0xFF) < 50;
  }
  EXPECT_GT(green, 20);
  EXPECT_GT(red, 20);
  EXPECT_EQ(RenderStateManager::GetSamplerState(0, SS_MAGFILTER), mag);
}

// A game shader that paints the glyph texture's coverage in plain green.
void LoadGreenShader(std::vector<uint8_t>* file) {
  pack::ShaderInfo s;
  s.name = "shGreen";
  s.vertex = gfxtest::TexturedVertexStage();
  s.pixel.samplers = {{"kw_BaseTexture", 0}};
  s.pixel.glsl =
      "#version 330 core\n"
      "uniform sampler2D kw_BaseTexture;\n"
      "in vec4 v_Colour;\nin vec2 v_Uv;\nout vec4 o_Colour;\n"
      "void main() { o_Colour = vec4(0.0, 1.0, 0.0, texture(kw_BaseTexture, v_Uv).a * v_Colour.a); }\n";
  pack::Builder b;
  pack::WriteShaders(b, {s});
  *file = b.Build();
  struct Find {
    DataPackage_Chunk chunk;
    uint8_t* data;
    size_t size;
  } find{{}, file->data(), file->size()};
  DataPackage_WalkChunks(
      file->data(), file->size(),
      [](const char* tag, uint32_t, const uint8_t* body, uint32_t bodySize, uint32_t bodyOffset, void* user) {
        Find& f = *static_cast<Find*>(user);
        if (std::strcmp(tag, "SHDR") == 0) f.chunk = {f.data, f.size, body, bodyOffset, bodySize, "SHDR"};
      },
      &find);
  ASSERT_TRUE(Shader_LoadChunk(find.chunk));
}

// With a game shader set, distance-field text draws through that shader alone:
// no drop-shadow pass, no distance-field pass state, the sampler filters kept.
TEST_F(FontDraw, DistanceFieldTextGoesThroughASetGameShader) {
  std::vector<uint8_t> file;
  LoadGreenShader(&file);
  CFontKW* font = Font_Get(0);
  font->sdfSpread = 4;
  font->sdfEnabled = true;
  // A drop shadow 16 pixels to the right of the text.
  font->effects.effectsEnabled = true;
  font->effects.dropShadowEnable = true;
  font->effects.dropShadowOffsetX = 16;
  font->effects.dropShadowAlpha = 1;
  font->effects.dropShadowColour = 0xFFFFFF;
  Font_SetCurrent(0);
  const uint32_t mag = RenderStateManager::GetSamplerState(0, SS_MAGFILTER);
  Shader_Set(0);
  EXPECT_FALSE(Font_NeedsShadowPass(font, nullptr));
  Font_BeginSDFPass(font, false, nullptr);
  EXPECT_EQ(RenderStateManager::GetSamplerState(0, SS_MAGFILTER), mag);
  Font_EndSDFPass();
  Text_Draw(4, 5, "AB", -1, -1);
  Shader_Reset();
  Shader_FreeAll();
  // The glyphs (placed out by the spread) in the shader's green, and
  // nothing where the shadow would fall 16 pixels to the right.
  int glyphs = 0, other = 0;
  const std::vector<std::string> rows = Rows(0, 32, 0, 12);
  for (const std::string& row : rows)
    for (size_t x = 0; x < row.size(); ++x) {
      if (row[x] == 'G' && x < 12) ++glyphs;
      else if (row[x] != '.') ++other;
    }
  EXPECT_GT(glyphs, 10);
  EXPECT_EQ(other, 0);
}

// The distance-field passes draw through the package's shaders, found by
// name when the package is read, and set their uniforms by name: probes in
// place of the plain and effect shaders paint what they are given. The block
// font's page is 16 x 8 and its spread 4, so "kw_SDF_Dist_UV" is (1.6, 0.8).
TEST_F(FontDraw, DistanceFieldPassesUseThePackagesShadersAndTheirUniforms) {
  std::vector<pack::ShaderInfo> shaders = pack::DistanceFieldFontShaders();
  auto probe = [&](size_t i, const char* main) {
    std::string& glsl = shaders[i].pixel.glsl;
    glsl = glsl.substr(0, glsl.find("void main()")) + main;
  };
  probe(0, "void main() { o_Colour = vec4(kw_SDF_Dist_UV.x / 4.0, kw_SDF_Dist_UV.y / 4.0, 0.0, 1.0); }\n");
  probe(1, "void main() { o_Colour = vec4(kw_SDF_DrawGlow.x, kw_SDF_DrawOutline.x, kw_SDF_Core_Thresh.x, 1.0); }\n");
  ASSERT_TRUE(LoadPackage(shaders));
  CFontKW* font = Font_Get(0);
  font->sdfSpread = 4;
  font->sdfEnabled = true;
  Font_SetCurrent(0);
  const uint32_t mag = RenderStateManager::GetSamplerState(0, SS_MAGFILTER);
  // Without effects: the plain shader. The quad of "A" drawn at (10, 10)
  // spans (5, 5) to (10, 11).
  Text_Draw(10, 10, "A", -1, -1);
  // With an outline and no glow: the effect shader; the core threshold of
  // thickness 0 is 0.5.
  font->effects.effectsEnabled = true;
  font->effects.outlineEnable = true;
  Text_Draw(30, 10, "A", -1, -1);
  EXPECT_EQ(RenderStateManager::GetSamplerState(0, SS_MAGFILTER), mag);
  const std::vector<uint32_t> px = Screen();
  auto near = [](uint32_t c, int r, int g, int b) {
    return std::abs(int(c & 0xFF) - r) <= 2 && std::abs(int(c >> 8 & 0xFF) - g) <= 2 &&
           std::abs(int(c >> 16 & 0xFF) - b) <= 2;
  };
  const uint32_t plain = px[size_t(7) * gfxtest::kSize + 7], effect = px[size_t(7) * gfxtest::kSize + 27];
  EXPECT_TRUE(near(plain, 102, 51, 0)) << std::hex << plain;
  EXPECT_TRUE(near(effect, 0, 255, 128)) << std::hex << effect;
}

// A package without the distance-field shaders draws such text with the
// default pipeline: the raw image in the draw colour, no outline. So does one
// whose shaders failed to build, without raising their error at each draw.
TEST_F(FontDraw, DistanceFieldTextWithoutThePackagesShadersDrawsTheRawImage) {
  std::vector<pack::ShaderInfo> broken = pack::DistanceFieldFontShaders();
  for (pack::ShaderInfo& shader : broken) {
    shader.error = "pixel stage: syntax error";
    shader.errorStage = 1;
  }
  for (const std::vector<pack::ShaderInfo>& shaders : {std::vector<pack::ShaderInfo>{}, broken}) {
    SCOPED_TRACE(shaders.size());
    ASSERT_TRUE(LoadPackage(shaders));
    Draw_Clear(kBlack);
    const int reports = Error_ReportCount();
    DrawOutlinedDistanceFieldText();
    EXPECT_EQ(Error_ReportCount(), reports);
    int red = 0, other = 0;
    for (const std::string& row : Rows(0, 32, 0, 24))
      for (char c : row) {
        if (c == 'R') ++red;
        else if (c != '.') ++other;
      }
    EXPECT_GT(red, 10);
    EXPECT_EQ(other, 0);
  }
}

// The box of the lit pixels: left, top, right, bottom.
std::vector<int> LitBox(const std::vector<uint32_t>& px) {
  std::vector<int> box = {128, 32, -1, -1};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 128; ++x)
      if ((px[size_t(y) * 128 + size_t(x)] & 0xFF) > 128) {
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
      }
  return box;
}

TEST_F(FreeTypeDraw, SignedDistanceFieldTextWithoutASpreadLandsWhereCoverageTextDoes) {
  const int32_t f = Font_AddFromFile("DejaVuSans", 18, false, false, 32, 127);
  ASSERT_GE(f, 0);
  const std::vector<int> plain = LitBox(DrawOnSurface(f, "Hx"));
  ASSERT_GE(plain[2], 0);
  gfxtest::Call("font_enable_sdf", {FontRef(f), vt::Real(1)});
  EXPECT_EQ(Real("font_get_sdf_spread", {FontRef(f)}), 0);
  const std::vector<int> sdf = LitBox(DrawOnSurface(f, "Hx"));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(sdf[size_t(i)], plain[size_t(i)], 1) << i;
}

TEST_F(FreeTypeDraw, ADropShadowPassDrawsAtTheShadowOffset) {
  const int32_t f = Font_AddFromFile("DejaVuSans", 18, false, false, 32, 127);
  ASSERT_GE(f, 0);
  gfxtest::Call("font_sdf_spread", {FontRef(f), vt::Real(6)});
  gfxtest::Call("font_enable_sdf", {FontRef(f), vt::Real(1)});
  ZBObjectBase* s = vt::NewPlainStruct();
  s->AddBool("dropShadowEnable", 1, 0);
  s->AddReal("dropShadowOffsetX", 40, 0);
  s->AddReal("dropShadowColour", 0x00FF00, 0);
  gfxtest::Call("font_enable_effects", {FontRef(f), vt::Real(1), vt::Object(s)});
  const std::vector<uint32_t> px = DrawOnSurface(f, "I");
  // The text stays near x 2; its green shadow lies 40 pixels to the right.
  int redLeft = 0, greenRight = 0, greenLeft = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 128; ++x) {
      const uint32_t c = px[size_t(y) * 128 + size_t(x)];
      const bool red = (c & 0xFF) > 200, green = (c >> 8 & 0xFF) > 200 && (c & 0xFF) < 50;
      if (x < 30) redLeft += red, greenLeft += green;
      else greenRight += green;
    }
  EXPECT_GT(redLeft, 10);
  EXPECT_GT(greenRight, 10);
  EXPECT_EQ(greenLeft, 0);
}

}  // namespace

// Pixel centres of a text placed on a half pixel fall exactly on its texel
// edges. With point sampling each pixel must still take one whole texel, the
// way the rasteriser decides which pixels a quad covers, so the letters come
// out as they do at the whole pixel up and left of the place; a target as
// wide as the game's makes the ties come out differently glyph by glyph.
TEST_F(FontDraw, TextOnHalfPixelsShowsTheLettersOfTheWholePixelBeside) {
  constexpr int kW = 320, kH = 24;
  const int32_t s = Surface_Create(kW, kH, -1, 6);
  ASSERT_GE(s, 0);
  ASSERT_TRUE(Surface_SetTarget(s, -1));
  // The built-in font's letters: two-texel strokes with gaps between them.
  auto drawn = [&](bool transformed, float x, float y) {
    Draw_ClearAlpha(0, 0);
    if (transformed) Text_DrawTransformed(x, y, "RESTART STAGE", -1, -1, 1, 1, 0);
    else Text_Draw(x, y, "RESTART STAGE", -1, -1);
    uint8_t* px = GR_Texture_ReadPixels(GR_Texture_GetNative(Surface_GetTexture(s)), 0, 0, kW, kH);
    std::vector<std::string> rows(kH, std::string(kW, '.'));
    for (int y = 0; px != nullptr && y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (px[(size_t(y) * kW + size_t(x)) * 4] > 128) rows[size_t(y)][size_t(x)] = '#';
    delete[] px;
    return rows;
  };
  for (bool transformed : {false, true}) {
    for (float x : {14.5f, 114.5f, 190.5f}) {
      for (float y : {4.0f, 4.5f}) {
        SCOPED_TRACE(testing::Message() << (transformed ? "transformed " : "plain ") << x << ", " << y);
        const std::vector<std::string> whole = drawn(transformed, std::floor(x), std::floor(y));
        ASSERT_NE(whole[8].find('#'), std::string::npos);
        EXPECT_EQ(drawn(transformed, x, y), whole);
      }
    }
  }
  Surface_ResetTarget();
  Surface_Free(s, true);
}
