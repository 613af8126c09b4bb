// Vector sprites of kind 3: the block reader and drawing on the headless
// device.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "runner/font/Font.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/io/SaveArea.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteFile.h"
#include "runner/sprite/VectorSprite.h"
#include "runner/run/DataPackage.h"
#include "tests/gfx/TexturedShaderStage.h"
#include "tools/pack/Chunks_Shader.h"
#include "tests/io/FileStateReset.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/sprite/ImageFixtures.h"
#include "tests/sprite/SpriteFixture.h"
#include "tests/sprite/SpriteGfxFixture.h"

using spritetest::SpriteGfxTest;
using gfxtest::Rgba;

namespace {

struct Block {
  std::vector<uint8_t> bytes;
  Block& U(uint32_t v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + 4);
    return *this;
  }
  Block& F(float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    return U(v);
  }
};

// One shape: a w x h rectangle of two triangles in the solid fill colour,
// and a one-pixel-high line triangle pair along its top in the line colour.
// With `fringe`, the fill has a fringe on all four edges, each corner moved
// out diagonally.
// `repeats` extra copies of the top edge lead the fringe's edge list.
Block Rectangle(float w, float h, uint32_t fill, uint32_t line, uint32_t triangleIndex = 2, bool fringe = false,
                uint32_t repeats = 0) {
  const uint32_t edges = fringe ? 4 + repeats : 0;
  Block b;
  b.U(0).F(0).F(w).F(0).F(h).U(1);         // unread word, bounds, one shape
  b.U(1).U(1).U(1);                         // one fill, one line style, one part
  b.U(1).U(fill);                           // solid fill
  b.U(line);                                // line colour
  b.U(0).U(0).U(0);                         // fill side, fill 0, line 0
  b.U(4).U(0).U(0).U(2).U(4).U(2).U(edges).U(fringe ? 4 : 0).U(0).U(0);  // the ten counts
  for (float v : {0.f, 0.f, w, 0.f, w, h, 0.f, h}) b.F(v);
  for (uint32_t i : {0u, 1u, triangleIndex, 0u, 2u, 3u}) b.U(i);
  for (float v : {0.f, -1.f, w, -1.f, w, 0.f, 0.f, 0.f}) b.F(v);
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) b.U(i);
  if (fringe) {
    for (uint32_t i = 0; i < repeats; ++i) b.U(0).U(1);
    for (uint32_t i : {0u, 1u, 1u, 2u, 2u, 3u, 3u, 0u}) b.U(i);
    for (float v : {-1.f, -1.f, 1.f, -1.f, 1.f, 1.f, -1.f, 1.f}) b.F(v);
  }
  b.U(0).U(0).U(0);                         // no masks, width, height
  return b;
}

}  // namespace

class VectorSprite : public SpriteGfxTest {};

TEST_F(VectorSprite, ShapesDrawTheirFillsAndLinesThroughTheDrawColour) {
  const Block b = Rectangle(8, 6, Rgba(255, 0, 0, 255), Rgba(255, 255, 255, 255));
  CSprite s;
  ASSERT_TRUE(s.LoadVectorData(b.bytes.data(), b.bytes.size(), 2, 0));
  EXPECT_EQ(s.width, 8);
  EXPECT_EQ(s.height, 6);
  EXPECT_EQ(s.frameCount, 1);
  EXPECT_EQ(s.originX, 2);
  EXPECT_EQ(s.collisionKind, kCollisionRectangle);

  s.DrawVector(10, 10, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  // The fill, moved left by the origin: red is 255 x 255 / 256 twice = 253.
  EXPECT_EQ(Pixel(8, 12), Rgba(253, 0, 0, 253));
  EXPECT_EQ(Pixel(15, 15), Rgba(253, 0, 0, 253));
  EXPECT_EQ(Pixel(16, 12), Rgba(0, 0, 0, 255));
  EXPECT_EQ(Pixel(7, 12), Rgba(0, 0, 0, 255));
  // The white line above the fill.
  EXPECT_EQ(Pixel(10, 9), Rgba(253, 253, 253, 253));

  // Scaled by 2 and drawn in green: red x green gives black.
  Draw_Clear(Rgba(0, 0, 0, 255));
  s.DrawVector(20, 20, 2, 2, 0, 0x00FF00, 1);
  VertexBuilder_Flush();
  EXPECT_EQ(Pixel(28, 25), Rgba(0, 0, 0, 253));
  EXPECT_EQ(Pixel(28, 19), Rgba(0, 253, 0, 253));  // the line, two pixels high
  EXPECT_EQ(Pixel(28, 18), Rgba(0, 253, 0, 253));
}

// draw_sprite's form draws a vector sprite at its origin in white; the
// stretched form fills the rectangle from its corner, the origin set aside.
TEST_F(VectorSprite, PlainAndStretchedDrawsReachVectorSprites) {
  const Block b = Rectangle(8, 6, Rgba(255, 0, 0, 255), Rgba(255, 0, 0, 255));
  CSprite s;
  ASSERT_TRUE(s.LoadVectorData(b.bytes.data(), b.bytes.size(), 2, 0));
  s.kind = kSpriteKindVector;
  const uint32_t red = Rgba(253, 0, 0, 253), black = Rgba(0, 0, 0, 255);
  s.Draw(0, 10, 4);
  VertexBuilder_Flush();
  EXPECT_EQ(Pixel(8, 6), red);
  EXPECT_EQ(Pixel(15, 9), red);
  EXPECT_EQ(Pixel(7, 6), black);
  EXPECT_EQ(Pixel(16, 6), black);

  s.DrawStretched(0, 16, 20, 16, 12, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  EXPECT_EQ(Pixel(16, 25), red);
  EXPECT_EQ(Pixel(31, 31), red);
  EXPECT_EQ(Pixel(13, 25), black);  // the origin (2, scaled to 4) is not applied
  EXPECT_EQ(s.originX, 2);
}

// The fringe is drawn only while anti-aliasing is on; it fades to alpha 0
// outside the shape.
TEST_F(VectorSprite, FringesFollowTheAntialiasingSwitch) {
  const Block b = Rectangle(8, 6, Rgba(255, 0, 0, 255), Rgba(255, 255, 255, 255), 2, true);
  CSprite s;
  ASSERT_TRUE(s.LoadVectorData(b.bytes.data(), b.bytes.size(), 0, 0));
  s.DrawVector(10, 10, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  EXPECT_EQ(Pixel(9, 13), Rgba(0, 0, 0, 255));  // left of the fill: untouched
  RValue r = spritetest::Call("draw_enable_svg_aa", {vt::Real(1)});
  Value_Free(&r);
  s.DrawVector(10, 10, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  EXPECT_NE(Pixel(9, 13), Rgba(0, 0, 0, 255));
  EXPECT_LT(Pixel(9, 13) >> 24, 253u);          // part of the way to alpha 0
  EXPECT_EQ(Pixel(12, 13), Rgba(253, 0, 0, 253));  // the fill itself
  // A fringe of more edges than one batch request holds is drawn whole: the
  // left edge comes last, after 3000 copies of the top one.
  const Block many = Rectangle(8, 6, Rgba(255, 0, 0, 255), Rgba(255, 255, 255, 255), 2, true, 3000);
  CSprite big;
  ASSERT_TRUE(big.LoadVectorData(many.bytes.data(), many.bytes.size(), 0, 0));
  Draw_Clear(Rgba(0, 0, 0, 255));
  big.DrawVector(10, 10, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  EXPECT_NE(Pixel(9, 13), Rgba(0, 0, 0, 255));
  r = spritetest::Call("draw_enable_svg_aa", {vt::Real(0)});
  Value_Free(&r);
}

// Tiled across the area on x only: copies every width apart from the
// wrapped position; the one row also sits at its wrapped position (y 10
// wraps by the height 6 to -2).
TEST_F(VectorSprite, TiledCopiesFillTheAreaAcross) {
  const Block b = Rectangle(8, 6, Rgba(255, 0, 0, 255), Rgba(255, 0, 0, 255));
  CSprite s;
  ASSERT_TRUE(s.LoadVectorData(b.bytes.data(), b.bytes.size(), 0, 0));
  s.kind = kSpriteKindVector;
  s.DrawTiled(0, 10, 10, 1, 1, true, false, 0, 0, 64, 64, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  const uint32_t red = Rgba(253, 0, 0, 253);
  EXPECT_EQ(Pixel(0, 2), red);
  EXPECT_EQ(Pixel(33, 2), red);
  EXPECT_EQ(Pixel(60, 2), red);
  EXPECT_EQ(Pixel(33, 12), Rgba(0, 0, 0, 255));
  s.DrawVectorTiled(0, 10, 10, 0, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1);  // a zero scale draws nothing
}

TEST(VectorData, BadBlocksAreRefused) {
  const Block good = Rectangle(8, 6, 0xFF0000FF, 0xFFFFFFFF);
  VectorData d;
  ASSERT_TRUE(VectorData_Parse(good.bytes.data(), good.bytes.size(), &d));
  ASSERT_EQ(d.shapes.size(), 1u);
  EXPECT_EQ(d.shapes[0].parts[0].triangles.size(), 6u);
  // Every shortened block runs short somewhere and is refused.
  for (size_t n = 0; n < good.bytes.size(); n += 4) {
    VectorData cut;
    EXPECT_FALSE(VectorData_Parse(good.bytes.data(), n, &cut)) << n;
  }
  // A triangle index beyond the points, and a huge shape count.
  const Block outside = Rectangle(8, 6, 0xFF0000FF, 0xFFFFFFFF, 4);
  VectorData bad;
  EXPECT_FALSE(VectorData_Parse(outside.bytes.data(), outside.bytes.size(), &bad));
  Block huge = good;
  huge.bytes[20] = 0xFF, huge.bytes[21] = 0xFF, huge.bytes[22] = 0xFF, huge.bytes[23] = 0x7F;
  EXPECT_FALSE(VectorData_Parse(huge.bytes.data(), huge.bytes.size(), &bad));
  CSprite s;
  EXPECT_FALSE(s.LoadVectorData(outside.bytes.data(), outside.bytes.size(), 0, 0));
  // Bounds no sprite box can have are refused before any mask is sized.
  for (float bound : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
    Block far = Rectangle(8, 6, 0xFF0000FF, 0xFFFFFFFF);
    memcpy(&far.bytes[8], &bound, 4);
    EXPECT_FALSE(s.LoadVectorData(far.bytes.data(), far.bytes.size(), 0, 0)) << bound;
  }
  EXPECT_EQ(s.vectorRecord, nullptr);
  EXPECT_FALSE(s.LoadVectorData(nullptr, 0, 0, 0));
}

namespace {

// A kind-1 shape item: a w x h square (pixels) in twentieths, one solid fill.
void SquareItem(Block* b, int32_t id, float w, float h, uint32_t colour) {
  b->U(1).U(uint32_t(id)).F(0).F(w * 20).F(0).F(h * 20).U(1);  // shape item, bounds, one subshape
  b->U(1).U(0).U(1).U(1).U(colour);                             // one fill, no lines, one part; solid
  b->U(0).U(0).U(0xFFFFFFFF);                                   // fill side, fill 0, no line
  b->U(4).U(0).U(0).U(2).U(0).U(0).U(0).U(0).U(0).U(0);
  for (float v : {0.f, 0.f, w * 20, 0.f, w * 20, h * 20, 0.f, h * 20}) b->F(v);
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) b->U(i);
}

void Entry(Block* b, int32_t item, int32_t depth, int32_t clip, float tx) {
  b->U(1).U(uint32_t(item)).U(uint32_t(depth)).U(uint32_t(clip));
  for (int i = 0; i < 4; ++i) b->U(256);
  for (int i = 0; i < 4; ++i) b->U(0);
  for (int i = 0; i < 4; ++i) b->F(0);
  for (float m : {1.f, 0.f, tx * 20, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}) b->F(m);
}

struct EntrySpec {
  int32_t item, depth, clip;
  float tx;
};

// Item 0 a red 16 x 16 square, item 1 an 8 x 8 mask; one frame of the given
// entries.
Block SquaresFrame(const std::vector<EntrySpec>& entries, float frameLeft = 0, float frameRight = 0,
                   float frameTop = 0, float frameBottom = 0) {
  Block b;
  b.U(0x80000000u).U(8);  // no image table, format 8
  b.U(2);
  SquareItem(&b, 10, 16, 16, Rgba(255, 0, 0, 255));
  SquareItem(&b, 11, 8, 8, Rgba(0, 255, 0, 255));
  b.U(0).U(1).F(0).F(640).F(0).F(320).U(0).U(32).U(16);  // kept, one frame, bounds, no masks
  b.U(uint32_t(entries.size())).F(frameLeft * 20).F(frameRight * 20).F(frameTop * 20).F(frameBottom * 20);
  for (const EntrySpec& e : entries) Entry(&b, e.item, e.depth, e.clip, e.tx);
  return b;
}

// The mask over depths up to 5, the square at depth 2 (masked) and again 16
// pixels to the right at depth 6 (unmasked).
Block MaskedFrame(float frameLeft = 0, float frameRight = 0, float frameTop = 0, float frameBottom = 0) {
  return SquaresFrame({{1, 1, 5, 0}, {0, 2, 0, 0}, {0, 6, 0, 16}}, frameLeft, frameRight, frameTop, frameBottom);
}

}  // namespace

TEST_F(VectorSprite, MaskingLayersClipTheEntriesUpToTheirDepth) {
  const Block b = MaskedFrame();
  CSprite s;
  ASSERT_TRUE(s.LoadVectorShapes(b.bytes.data(), b.bytes.size(), 0, 0));
  EXPECT_EQ(s.frameCount, 1);
  EXPECT_EQ(s.width, 32);
  EXPECT_EQ(s.height, 16);
  s.DrawVectorShapes(0, 2, 2, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  const uint32_t red = Rgba(254, 0, 0, 254), black = Rgba(0, 0, 0, 255);
  EXPECT_EQ(Pixel(5, 5), red);      // inside the mask
  EXPECT_EQ(Pixel(14, 14), black);  // the masked square outside the mask
  EXPECT_EQ(Pixel(12, 3), black);
  EXPECT_EQ(Pixel(20, 14), red);    // depth 6 draws unmasked
  // The mask itself never shows, and the states are back.
  EXPECT_EQ(Pixel(3, 3), red);
  EXPECT_EQ(RenderStateManager::GetState(RS_STENCILENABLE), 0u);
  EXPECT_EQ(RenderStateManager::GetState(RS_COLORWRITEENABLE), 0xFu);

  // The origin (in pixels) moves the frame back by itself: drawn at
  // (12, 12) with origin (10, 10) the frame covers what it covered above.
  CSprite moved;
  ASSERT_TRUE(moved.LoadVectorShapes(b.bytes.data(), b.bytes.size(), 10, 10));
  Draw_Clear(Rgba(0, 0, 0, 255));
  moved.DrawVectorShapes(0, 12, 12, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  EXPECT_EQ(Pixel(5, 5), red);
  EXPECT_EQ(Pixel(20, 14), red);
  EXPECT_EQ(Pixel(14, 14), black);

  // Every shortened block is refused.
  for (size_t n = 0; n < b.bytes.size(); n += 4) {
    VectorShapes cut;
    EXPECT_FALSE(VectorShapes_Parse(b.bytes.data(), n, &cut)) << n;
  }
}

// Layers need not nest: one opened over depths up to 5 closes at depth 6
// although a later one, over depths up to 10, lies above it on the stack;
// the square at depth 6 then shows inside the later layer alone.
TEST_F(VectorSprite, MaskingLayersCloseAtTheirDepthWhereverTheyLie) {
  const Block b = SquaresFrame({{1, 1, 5, 0}, {1, 2, 10, 4}, {0, 6, 0, 0}});
  CSprite s;
  ASSERT_TRUE(s.LoadVectorShapes(b.bytes.data(), b.bytes.size(), 0, 0));
  s.DrawVectorShapes(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  const uint32_t red = Rgba(254, 0, 0, 254), black = Rgba(0, 0, 0, 255);
  EXPECT_EQ(Pixel(6, 3), red);      // inside both layers
  EXPECT_EQ(Pixel(10, 3), red);     // inside the later layer only
  EXPECT_EQ(Pixel(2, 3), black);    // inside the closed layer only
  EXPECT_EQ(Pixel(14, 3), black);   // outside both
  EXPECT_EQ(Pixel(6, 12), black);
  EXPECT_EQ(RenderStateManager::GetState(RS_STENCILENABLE), 0u);
}

// A stencil test the game left on (one that passes nowhere) reaches none of
// the entries: those outside every masking layer draw with the test off, and
// the game's stencil state is back afterwards.
TEST_F(VectorSprite, EntriesOutsideEveryMaskingLayerDrawWithTheStencilTestOff) {
  const Block b = SquaresFrame({{0, 1, 0, 0}, {1, 2, 5, 16}, {0, 3, 0, 16}});
  CSprite s;
  ASSERT_TRUE(s.LoadVectorShapes(b.bytes.data(), b.bytes.size(), 0, 0));
  constexpr uint32_t kNever = 1;
  const uint32_t enable = RenderStateManager::GetState(RS_STENCILENABLE);
  const uint32_t function = RenderStateManager::GetState(RS_STENCILFUNC);
  RenderStateManager::SetState(RS_STENCILENABLE, 1);
  RenderStateManager::SetState(RS_STENCILFUNC, kNever);
  s.DrawVectorShapes(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  const uint32_t red = Rgba(254, 0, 0, 254), black = Rgba(0, 0, 0, 255);
  EXPECT_EQ(Pixel(3, 12), red);    // depth 1, before the layer opens
  EXPECT_EQ(Pixel(19, 3), red);    // depth 3, inside the layer
  EXPECT_EQ(Pixel(28, 12), black); // depth 3, outside it
  EXPECT_EQ(RenderStateManager::GetState(RS_STENCILENABLE), 1u);
  EXPECT_EQ(RenderStateManager::GetState(RS_STENCILFUNC), kNever);
  RenderStateManager::SetState(RS_STENCILENABLE, enable);
  RenderStateManager::SetState(RS_STENCILFUNC, function);
}

// A vector sprite's frame rectangle is its frame's bounds (kind 1) or the
// shapes' bounds (kind 3), in the order left, top, right, bottom.
TEST(VectorData, FrameBoundsAreReadWithTheShapes) {
  const Block shapes = MaskedFrame(1, 30, 2, 15);
  CSprite one;
  one.kind = kSpriteKindVectorShapes;
  ASSERT_TRUE(one.LoadVectorShapes(shapes.bytes.data(), shapes.bytes.size(), 0, 0));
  ASSERT_NE(one.vectorShapes, nullptr);
  ASSERT_EQ(one.vectorShapes->frames.size(), 1u);
  const VectorFrame& f = one.vectorShapes->frames[0];
  EXPECT_EQ((std::vector<float>{f.left, f.top, f.right, f.bottom}), (std::vector<float>{1, 2, 30, 15}));

  const Block data = Rectangle(8, 6, 0xFF0000FF, 0xFFFFFFFF);
  CSprite three;
  three.kind = kSpriteKindVector;
  ASSERT_TRUE(three.LoadVectorData(data.bytes.data(), data.bytes.size(), 0, 0));
  ASSERT_NE(three.vectorRecord, nullptr);
  const auto* v = three.vectorRecord;
  EXPECT_EQ((std::vector<float>{v->minX, v->minY, v->maxX, v->maxY}), (std::vector<float>{0, 0, 8, 6}));
}

// A proportional font made from a vector-shape sprite sizes each glyph by
// its frame's bounds, not by the fill images' frame entries.
TEST(VectorData, SpriteFontGlyphsTakeTheFrameBounds) {
  const Block shapes = MaskedFrame(1, 30, 2, 15);
  spritetest::SpritePackage p;
  ASSERT_TRUE(p.Load({spritetest::Entry(0, 0, 16, 8)}, [&](auto& e) {
    pack::SpriteInfo s;
    s.name = "sShapes";
    s.width = 32, s.height = 16;
    s.kind = kSpriteKindVectorShapes;
    s.vectorVersion = 8;
    s.frames = {e[0]};
    s.kindData = shapes.bytes;
    return std::vector<pack::SpriteInfo>{s};
  }));
  ASSERT_NE(Sprite_Get(0), nullptr);
  ASSERT_NE(Sprite_Get(0)->vectorShapes, nullptr);
  const int32_t font = Font_AddSpriteExt(0, "x", true, 2);
  ASSERT_GE(font, 0);
  const FontGlyph* g = Font_Get(font)->FindGlyph('x', false);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->shift, 30 - 1 + 2);
  EXPECT_EQ(g->offset, -1);
  Font_Delete(font);
}

// A package vector sprite keeps the radius its reader gives: the ceiling of
// the farthest corner of the vector bounds from the origin, wherever the
// bounds lie.
TEST(VectorData, PackageSpritesTakeTheRadiusOfTheirBounds) {
  Block b = Rectangle(8, 6, 0xFF0000FF, 0xFFFFFFFF);
  const float minX = 4, maxX = 12;  // the same 8 x 6, 4 pixels to the right
  memcpy(b.bytes.data() + 4, &minX, 4);
  memcpy(b.bytes.data() + 8, &maxX, 4);
  spritetest::SpritePackage p;
  ASSERT_TRUE(p.Load({}, [&](auto&) {
    pack::SpriteInfo s;
    s.name = "sVector";
    s.width = 8, s.height = 6;
    s.kind = kSpriteKindVector;
    s.kindData = b.bytes;
    return std::vector<pack::SpriteInfo>{s};
  }));
  const CSprite* s = Sprite_Get(0);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->vectorRecord, nullptr);
  EXPECT_EQ(s->boundingRadius, 14);  // ceil(hypot(12, 6))
}

// A ".zbs" file (any case) given to sprite_add is a vector-shape sprite.
TEST_F(VectorSprite, VectorFilesMakeVectorShapeSprites) {
  char folder[] = "/tmp/kw_vector_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const char* old = getenv("XDG_DATA_HOME");
  const std::string previous = old != nullptr ? old : "";
  setenv("XDG_DATA_HOME", folder, 1);
  iotest::ClearSaveArea();
  SaveArea_SetGameFile((std::string(folder) + "/data.win").c_str());
  iotest::SetSaveProject("VectorGame", false);
  const std::string area = std::string(folder) + "/VectorGame";
  mkdir(area.c_str(), 0700);
  const Block b = MaskedFrame();
  for (const auto& [name, length] : {std::pair<const char*, size_t>{"shape.ZBS", b.bytes.size()}, {"bad.zbs", 40}}) {
    FILE* f = fopen((area + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(b.bytes.data(), 1, length, f);
    fclose(f);
  }

  Sprite_InitTable();
  const int32_t index = Sprite_Add("shape.ZBS", 1, false, false, 1, 2);
  ASSERT_GE(index, 0);
  const CSprite* s = Sprite_Get(index);
  EXPECT_EQ(s->kind, kSpriteKindVectorShapes);
  EXPECT_EQ(s->frameCount, 1);
  EXPECT_EQ(s->width, 32);
  EXPECT_EQ(s->originY, 2);
  const int32_t size = Sprite_TableSize();
  EXPECT_EQ(Sprite_Add("bad.zbs", 1, false, false, 0, 0), -1);
  EXPECT_EQ(Sprite_TableSize(), size);
  Sprite_InitTable();

  iotest::ClearSaveArea();
  if (old != nullptr) {
    setenv("XDG_DATA_HOME", previous.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  std::filesystem::remove_all(folder);
}

namespace {

// A kind-1 block of format 7: item 0 a 2 x 2 embedded bitmap (raw pixels,
// id 5: red, green / blue, white), item 1 a shape whose top 32 x 8 pixels
// take a black-to-white linear gradient across and whose 32 x 16 pixels
// below take the bitmap, 8 pixels a texel, repeated.
Block FilledShapes() {
  Block b;
  b.U(0x80000000u).U(7);  // no image table, format 7
  b.U(2);
  b.U(2).U(5).U(6).U(2).U(2).U(16).U(0).U(0);  // raw bitmap 2 x 2, 16 bytes of data
  for (uint32_t bgra : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}) b.U(bgra);
  b.U(1).U(6).F(0).F(640).F(0).F(480).U(1);  // the shape item, one subshape
  b.U(2).U(0).U(2);                          // two fills, no lines, two parts
  b.U(2).U(0);                               // linear gradient: shape x 0..640 across gradient space
  for (float m : {51.2f, 0.f, -16384.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f}) b.F(m);
  b.U(2).U(0).U(0xFF000000u).U(255).U(0xFFFFFFFFu);
  b.U(3).U(0).U(5);                          // bitmap fill of item id 5, repeated
  for (float m : {1 / 160.f, 0.f, 0.f, 0.f, 1 / 160.f, -1.f, 0.f, 0.f, 1.f}) b.F(m);
  auto part = [&](uint32_t fill, float top, float bottom) {
    b.U(0).U(fill).U(0xFFFFFFFFu);
    b.U(4).U(0).U(0).U(2).U(0).U(0).U(0).U(0).U(0).U(0);
    for (float v : {0.f, top, 640.f, top, 640.f, bottom, 0.f, bottom}) b.F(v);
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) b.U(i);
  };
  part(0, 0, 160);
  part(1, 160, 480);
  b.U(0).U(1).F(0).F(640).F(0).F(480).U(0).U(32).U(24);  // kept, one frame, bounds, no masks
  b.U(1).F(0).F(0).F(0).F(0);
  Entry(&b, 1, 1, 0, 0);
  return b;
}

uint32_t Channel(uint32_t pixel, int i) { return pixel >> (8 * i) & 0xFF; }

}  // namespace

TEST_F(VectorSprite, GradientAndBitmapFillsDrawTextured) {
  const Block b = FilledShapes();
  CSprite s;
  ASSERT_TRUE(s.LoadVectorShapes(b.bytes.data(), b.bytes.size(), 0, 0));
  const uint32_t clampU = RenderStateManager::GetSamplerState(0, SS_ADDRESSU);
  s.DrawVectorShapes(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  // The gradient: dark on the left, bright on the right, growing across.
  EXPECT_LT(Channel(Pixel(1, 4), 0), 24u);
  EXPECT_GT(Channel(Pixel(30, 4), 0), 230u);
  EXPECT_LT(Channel(Pixel(10, 4), 1), Channel(Pixel(20, 4), 1));
  // The bitmap, repeated to the right, its texels in their own colours: the
  // vertices of a textured fill take the white draw colour itself.
  struct Case {
    int x, y;
    uint32_t colour;
  };
  const Case cases[] = {{3, 11, Rgba(255, 0, 0, 255)}, {11, 11, Rgba(0, 255, 0, 255)},
                        {19, 11, Rgba(255, 0, 0, 255)}, {27, 11, Rgba(0, 255, 0, 255)},
                        {3, 19, Rgba(0, 0, 255, 255)},  {11, 19, Rgba(255, 255, 255, 255)}};
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
  EXPECT_EQ(RenderStateManager::GetSamplerState(0, SS_ADDRESSU), clampU) << "addressing put back";
}

TEST(VectorFills, GradientColoursAndEmbeddedBitmaps) {
  VectorFill g;
  g.stops = {10, 0xFF000000u, 138, 0xFF0000FFu, 138, 0xFFFFFFFFu};
  EXPECT_EQ(VectorGradient_ColourAt(g, -5), 0xFF000000u);   // below the first stop
  // Half way: each byte is (128 x upper) >> 8 + (128 x lower) >> 8, so two
  // opaque alphas blend to 254.
  EXPECT_EQ(VectorGradient_ColourAt(g, 74), 0xFE00007Fu);
  EXPECT_EQ(VectorGradient_ColourAt(g, 300), 0xFFFFFFFFu);  // past the last stop
  EXPECT_EQ(VectorGradient_ColourAt(VectorFill(), 5), 0u);
  // Stops from a damaged file (far out of range, out of order) still give a
  // blend of their two colours, without overflowing.
  VectorFill wild;
  wild.stops = {0x80000000u, 0xFF000000u, 0x7FFFFFFFu, 0xFFFFFFFFu};
  const uint32_t blended = VectorGradient_ColourAt(wild, 100);
  EXPECT_GE(blended >> 24, 0xFEu);  // two opaque alphas blend to 254 or 255

  // 8-bit indices (rows padded to 4 bytes) into palette entries stored blue
  // first; raw pixels likewise; unknown kinds and short data give nothing.
  const std::vector<uint8_t> palette = {0, 0, 255, 255, 255, 0, 0, 255};  // red, blue
  const std::vector<uint8_t> indices = {0, 1, 9, 9, 1, 0, 9, 9};
  int w = 0, h = 0;
  std::vector<uint8_t> px = VectorFill_DecodeBitmap(5, 2, 2, indices, {}, palette, {}, &w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(px, std::vector<uint8_t>({255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255}));
  px = VectorFill_DecodeBitmap(6, 1, 1, {1, 2, 3, 4}, {}, {}, {}, &w, &h);
  EXPECT_EQ(px, std::vector<uint8_t>({3, 2, 1, 4}));
  EXPECT_TRUE(VectorFill_DecodeBitmap(5, 2, 2, {0, 1}, {}, palette, {}, &w, &h).empty());
  // Raw pixels fewer than the size declares: nothing, and nothing allocated
  // for a size the data does not back.
  for (int kind : {6, 7, 9}) {
    EXPECT_TRUE(VectorFill_DecodeBitmap(kind, 2, 1, {1, 2, 3, 4, 5, 6, 7}, {}, {}, {}, &w, &h).empty()) << kind;
    EXPECT_TRUE(VectorFill_DecodeBitmap(kind, 15200, 15200, {}, {}, {}, {}, &w, &h).empty()) << kind;
    EXPECT_EQ(w, 0) << kind;
  }
  EXPECT_TRUE(VectorFill_DecodeBitmap(10, 1, 1, {1, 2, 3, 4}, {}, {}, {}, &w, &h).empty());
  EXPECT_TRUE(VectorFill_DecodeBitmap(3, 1, 1, {1, 2, 3, 4}, {}, {}, {}, &w, &h).empty());
}

// Kind 2 is a JPEG with its alpha apart: a 32-bit length, then that many
// bytes of zlib data holding one alpha byte per pixel.
TEST(VectorFills, JpegAlphaStreamsCarryTheirLength) {
  const std::vector<uint8_t> jpeg = imgtest::MakeJpeg(3, 1, 3, {200, 200, 200, 200, 200, 200, 200, 200, 200});
  const uint8_t alpha[3] = {10, 128, 240};
  std::vector<uint8_t> packed(compressBound(3));
  uLongf packedSize = uLongf(packed.size());
  ASSERT_EQ(compress(packed.data(), &packedSize, alpha, 3), Z_OK);
  packed.resize(packedSize);
  std::vector<uint8_t> stream = {uint8_t(packedSize), 0, 0, 0};
  stream.insert(stream.end(), packed.begin(), packed.end());
  int w = 0, h = 0;
  ConsoleCapture console;
  const std::vector<uint8_t> px = VectorFill_DecodeBitmap(2, 3, 1, jpeg, stream, {}, {}, &w, &h);
  ASSERT_EQ(px.size(), 12u);
  EXPECT_EQ((std::vector<uint8_t>{px[3], px[7], px[11]}), (std::vector<uint8_t>{10, 128, 240}));
  EXPECT_EQ(console.text, "ZDecompressStream " + std::to_string(packedSize) + "\nDone ZDecompressStream\n");
  // A damaged stream leaves the image opaque, and is not reported done.
  console.text.clear();
  stream.resize(6);
  const std::vector<uint8_t> cut = VectorFill_DecodeBitmap(2, 3, 1, jpeg, stream, {}, {}, &w, &h);
  ASSERT_EQ(cut.size(), 12u);
  EXPECT_EQ(cut[3], 255);
  EXPECT_EQ(console.text, "ZDecompressStream " + std::to_string(packedSize) + "\n");
}

// With a shader current, solid fills and lines go as textured vertices whose
// texture coordinate is the page position of the sprite's first frame entry,
// so a shader that samples the batch texture sees that page there; without a
// shader they sample nothing.
TEST_F(VectorSprite, SolidFillsUnderAShaderSampleTheFirstFramesPage) {
  pack::ShaderInfo sampling;
  sampling.name = "shSample";
  sampling.vertex = gfxtest::TexturedVertexStage();
  sampling.pixel.samplers = {{"kw_BaseTexture", 0}};
  sampling.pixel.glsl =
      "#version 330 core\n"
      "uniform sampler2D kw_BaseTexture;\n"
      "in vec4 v_Colour;\nin vec2 v_Uv;\nout vec4 o_Colour;\n"
      "void main() { o_Colour = texture(kw_BaseTexture, v_Uv) * v_Colour; }\n";
  pack::Builder builder;
  pack::WriteShaders(builder, {sampling});
  std::vector<uint8_t> file = builder.Build();
  struct Find {
    DataPackage_Chunk chunk;
    uint8_t* data;
    size_t size;
  } find{{}, file.data(), file.size()};
  DataPackage_WalkChunks(
      file.data(), file.size(),
      [](const char* tag, uint32_t, const uint8_t* body, uint32_t bodySize, uint32_t bodyOffset, void* user) {
        Find& f = *static_cast<Find*>(user);
        if (strcmp(tag, "SHDR") == 0) f.chunk = {f.data, f.size, body, bodyOffset, bodySize, "SHDR"};
      },
      &find);
  ASSERT_TRUE(Shader_LoadChunk(find.chunk));
  // A 4 x 4 page: red at (2, 1), white elsewhere; the first frame entry sits at (2, 1).
  std::vector<uint8_t> page(4 * 4 * 4, 255);
  page[(1 * 4 + 2) * 4 + 1] = 0;
  page[(1 * 4 + 2) * 4 + 2] = 0;
  const int texture = GR_Texture_CreateFromData(4, 4, page.data(), uint32_t(page.size()), TEXFMT_RGBA8);
  ASSERT_GE(texture, 0);
  TexturePageEntry entry{};
  entry.sourceX = 2;
  entry.sourceY = 1;
  entry.sourceWidth = entry.sourceHeight = 1;
  entry.boundingWidth = entry.boundingHeight = 1;
  entry.texturePage = int16_t(texture);
  TexturePageEntry* entries[1] = {&entry};

  const Block b = Rectangle(8, 6, Rgba(255, 255, 255, 255), Rgba(255, 255, 255, 255));
  CSprite s;
  ASSERT_TRUE(s.LoadVectorData(b.bytes.data(), b.bytes.size(), 0, 0));
  s.frames = entries;
  s.vectorEntryCount = 1;
  Shader_Set(0);
  s.DrawVector(10, 10, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  Shader_Reset();
  EXPECT_EQ(Pixel(12, 13), Rgba(253, 0, 0, 253));  // the fill
  EXPECT_EQ(Pixel(12, 9), Rgba(253, 0, 0, 253));   // the line
  // Without a shader the same fill keeps its own colour.
  s.DrawVector(10, 10, 1, 1, 0, 0xFFFFFF, 1);
  VertexBuilder_Flush();
  EXPECT_EQ(Pixel(12, 13), Rgba(253, 253, 253, 253));
  s.frames = nullptr;
  s.vectorEntryCount = 0;
  GR_Texture_Free(texture);
  Shader_FreeAll();
}
