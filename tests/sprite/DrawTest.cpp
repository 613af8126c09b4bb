// The draw state and the primitives, drawn on the headless device.
#include "runner/base/MemoryManager.h"
#include "runner/gfx/Texture.h"
#include "tests/sprite/SpriteGfxFixture.h"
#include "tools/pack/Chunks_Texture.h"

namespace {

using namespace spritetest;

constexpr uint32_t kBlack = Rgba(0, 0, 0, 255);
constexpr uint32_t kRed = Rgba(255, 0, 0, 255);

class DrawTest : public SpriteGfxTest {};

TEST_F(DrawTest, ColourAlphaPrecisionAndQuadColours) {
  Draw_SetAlpha(0.5f);
  Draw_SetColour(0x123456);
  EXPECT_EQ(Draw_GetColour(), 0x7F123456u);  // the colour keeps the alpha
  EXPECT_FLOAT_EQ(Draw_GetAlpha(), 127.0f / 255.0f);
  Draw_SetAlpha(7);
  EXPECT_EQ(Draw_GetColour() >> 24, 255u);

  for (auto [asked, got] : {std::pair{3, 4}, {30, 28}, {65, 64}, {24, 24}}) {
    Draw_SetCirclePrecision(asked);
    EXPECT_EQ(Draw_GetCirclePrecision(), got) << asked;
  }

  Draw_SetCornerIdMode(true);
  const uint32_t* c = Draw_GetQuadColours(0xFFFFFF, 0.5f);
  EXPECT_EQ(c[0], 0x7FFEFFFEu);
  EXPECT_EQ(c[1], 0x7FFEFFFFu);
  EXPECT_EQ(c[2], 0x7FFFFFFEu);
  EXPECT_EQ(c[3], 0x7FFFFFFFu);
  Draw_SetCornerIdMode(false);
  c = Draw_GetQuadColours(0x0000FF, 2.0f);
  EXPECT_EQ(c[0], 0xFF0000FFu);
  EXPECT_EQ(c[3], 0xFF0000FFu);
}

TEST_F(DrawTest, RectanglesOffsetTheirSecondCorner) {
  Draw_SetColour(0x0000FF);
  Draw_Rectangle(0, 0, 9, 9, false);  // covers 0 .. 10.01
  EXPECT_EQ(Pixel(0, 0), kRed);
  EXPECT_EQ(Pixel(9, 9), kRed);
  EXPECT_EQ(Pixel(10, 10), kBlack);

  Draw_Clear(kBlack);
  Draw_Rectangle(9, 9, 0, 0, false);  // offset before ordering: 1 .. 9.01
  EXPECT_EQ(Pixel(0, 0), kBlack);
  EXPECT_EQ(Pixel(1, 1), kRed);
  EXPECT_EQ(Pixel(8, 8), kRed);
  EXPECT_EQ(Pixel(9, 9), kBlack);

  Draw_Clear(kBlack);
  Draw_Rectangle(4, 4, 20, 20, true);
  EXPECT_EQ(Pixel(12, 12), kBlack);  // an outline leaves the inside alone
  EXPECT_EQ(Pixel(21, 21), kRed);    // the lit corner
}

TEST_F(DrawTest, HealthBarsTriangleCirclesAndLines) {
  // At 50 the bar is exactly the mid colour; at 0 without a back nothing is drawn.
  Draw_Healthbar(0, 0, 9, 3, 50, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0, false, false);
  EXPECT_EQ(Pixel(2, 2), Rgba(0, 255, 0, 255));
  EXPECT_EQ(Pixel(8, 2), kBlack);  // the bar stops half way
  Draw_Healthbar(0, 10, 9, 13, 0, 0xFFFFFF, 0, 0, 0, 0, false, true);
  EXPECT_EQ(Pixel(5, 12), kBlack);
  Draw_Healthbar(0, 10, 9, 13, 75, 0, 0, 0x00FF00, 0xFF0000, 0, false, false);
  EXPECT_EQ(Pixel(2, 12), Rgba(0, 128, 128, 255));  // half way between mid and max

  Draw_Clear(kBlack);
  Draw_SetColour(0xFFFFFF);
  Draw_Circle(16, 16, 8, false);
  EXPECT_EQ(Pixel(16, 16), Rgba(255, 255, 255, 255));
  EXPECT_EQ(Pixel(10, 10), kBlack);  // outside the circle, inside its box
  Draw_Clear(kBlack);
  Draw_Circle(16, 16, 8, true);
  EXPECT_EQ(Pixel(16, 16), kBlack);

  Draw_Clear(kBlack);
  Draw_Triangle(0, 0, 20, 0, 0, 20, false);
  EXPECT_EQ(Pixel(4, 4), Rgba(255, 255, 255, 255));
  EXPECT_EQ(Pixel(18, 18), kBlack);
  Draw_Clear(kBlack);
  Draw_LineWidth(0, 16, 31, 16, 4);
  EXPECT_EQ(Pixel(10, 16), Rgba(255, 255, 255, 255));
  EXPECT_EQ(Pixel(10, 10), kBlack);
  Draw_LineWidth(5, 5, 5, 5, 10);  // zero length: nothing
  EXPECT_EQ(Pixel(5, 5), kBlack);
}

TEST_F(DrawTest, RoundRectanglesArrowsButtonsAndEllipses) {
  Draw_SetColour(0xFFFFFF);
  // A corner wider than the box makes a pill: its ends are round.
  Draw_RoundRect(2, 2, 29, 11, 40, 40, false);
  EXPECT_EQ(Pixel(16, 7), Rgba(255, 255, 255, 255));
  EXPECT_EQ(Pixel(3, 3), kBlack);
  EXPECT_EQ(Pixel(29, 11), kBlack);
  Draw_Clear(kBlack);
  Draw_RoundRectColour(2, 2, 29, 29, 8, 8, 0x0000FF, 0x0000FF, true);
  EXPECT_EQ(Pixel(16, 16), kBlack);  // an outline
  Draw_Clear(kBlack);

  Draw_Arrow(2, 16, 30, 16, 10);  // the head is a filled triangle at the end
  EXPECT_EQ(Pixel(24, 18), Rgba(255, 255, 255, 255));
  EXPECT_EQ(Pixel(26, 10), kBlack);
  Draw_Clear(kBlack);

  // Up: white upper-left half, grey lower-right half, the middle in the draw colour.
  Draw_SetColour(0x0000FF);
  Draw_Button(0, 0, 20, 20, true);
  EXPECT_EQ(Pixel(2, 1), Rgba(255, 255, 255, 255));
  EXPECT_EQ(Pixel(20, 19), Rgba(128, 128, 128, 255));
  EXPECT_EQ(Pixel(10, 10), kRed);
  Draw_Clear(kBlack);

  Draw_EllipseColour(0, 8, 31, 23, 0x0000FF, 0x0000FF, false);
  EXPECT_EQ(Pixel(16, 16), kRed);
  EXPECT_EQ(Pixel(16, 4), kBlack);
  EXPECT_EQ(Pixel(2, 9), kBlack);
}

// A round rectangle builds its points in a nursery block and gives it back:
// the next request gets the same bytes.
TEST_F(DrawTest, RoundRectanglesGiveTheirScratchBufferBack) {
  Nursery_Reset();
  Nursery_Release(Nursery_Acquire(4096));
  Nursery_Reset();  // the main buffer now holds 4096 bytes
  void* mark = Nursery_Acquire(8);
  Nursery_Release(mark);
  Draw_SetColour(0xFFFFFF);
  Draw_RoundRect(2, 2, 29, 11, 8, 8, false);
  Draw_RoundRectColour(2, 2, 29, 29, 8, 8, 0x0000FF, 0x0000FF, true);
  EXPECT_EQ(Pixel(16, 7), Rgba(255, 255, 255, 255));
  EXPECT_EQ(Nursery_Acquire(8), mark);
  Nursery_Reset();
}

TEST_F(DrawTest, PrimitiveBuilderCollectsAtMostItsArrayAndRefusesUnknownTextures) {
  RValue none = vt::Real(-1);
  Draw_PrimitiveBegin(PR_TRIANGLELIST, &none);
  Draw_VertexColour(0, 0, 0x0000FF, 1);
  Draw_VertexColour(24, 0, 0x0000FF, 1);
  Draw_VertexColour(0, 24, 0x0000FF, 1);
  Draw_Vertex(30, 30);  // two spare vertices: still one triangle
  Draw_Vertex(31, 30);
  Draw_PrimitiveEnd();
  EXPECT_EQ(Pixel(4, 4), kRed);
  EXPECT_EQ(Pixel(28, 28), kBlack);

  // Vertices past the builder's array are dropped: the last two never draw.
  Draw_PrimitiveBegin(PR_POINTLIST, &none);
  for (int i = 0; i < kPrimitiveBuilderVertices; ++i) Draw_VertexColour(float(i % 32), 28.5f, 0x0000FF, 1);
  Draw_VertexColour(28.5f, 20.5f, 0x0000FF, 1);
  Draw_VertexColour(28.5f, 20.5f, 0x0000FF, 1);
  Draw_PrimitiveEnd();
  EXPECT_EQ(Pixel(4, 28), kRed);
  for (int y = 19; y <= 21; ++y)
    for (int x = 27; x <= 29; ++x) EXPECT_EQ(Pixel(x, y), kBlack) << x << "," << y;

  RValue bad = vt::Real(999);
  Draw_PrimitiveBegin(PR_TRIANGLELIST, &bad);
  EXPECT_TRUE(Reported("Illegal texture supplied."));
}

// draw_point_colour gives its colour the draw alpha; without it the point's
// alpha byte was 0.
TEST_F(DrawTest, PointColourTakesTheDrawAlpha) {
  for (auto [alpha, byte] : {std::pair{1.0f, 255u}, {0.5f, 127u}}) {
    Draw_SetAlpha(alpha);
    RValue r = Call("draw_point_colour", {vt::Real(4.5), vt::Real(6.5), vt::Real(0x0000FF)});
    Value_Free(&r);
    EXPECT_EQ(Pixel(5, 7), Rgba(255, 0, 0, byte)) << alpha;
  }
}

// A page whose device texture is not made yet is taken by the begin, which
// makes it there, not only at the end.
TEST_F(DrawTest, PrimitiveBeginTextureLoadsAPageNotMadeYet) {
  const std::vector<uint32_t> red(4, kRed);
  const std::vector<uint8_t> png = pack::EncodePng(2, 2, reinterpret_cast<const uint8_t*>(red.data()));
  const int page = GR_Texture_CreatePageSlot(png.data(), uint32_t(png.size()), false);
  ASSERT_EQ(GR_Texture_Lookup(page)->texture, nullptr);
  Draw_SetColour(0xFFFFFF);
  RValue r = Call("draw_primitive_begin_texture", {vt::Real(PR_TRIANGLELIST), vt::Real(page)});
  Value_Free(&r);
  EXPECT_FALSE(Reported("Illegal texture supplied."));
  EXPECT_NE(GR_Texture_Lookup(page)->texture, nullptr);
  Draw_VertexTexture(0, 0, 0, 0);
  Draw_VertexTexture(24, 0, 1, 0);
  Draw_VertexTexture(0, 24, 0, 1);
  Draw_PrimitiveEnd();
  EXPECT_EQ(Pixel(4, 4), kRed);
  GR_Texture_Free(page);
}

TEST_F(DrawTest, ClearsWriteTheirAlpha) {
  Draw_ClearAlpha(0x00FF00, 0.5f);
  EXPECT_EQ(Pixel(3, 3), Rgba(0, 255, 0, 127));
  Draw_ClearExt(true, Rgba(1, 2, 3, 4), false, 0, false, 0);
  EXPECT_EQ(Pixel(3, 3), Rgba(1, 2, 3, 4));
}

}  // namespace
