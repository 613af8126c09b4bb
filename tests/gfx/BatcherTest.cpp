// The vertex batcher drawing through the headless device, checked by reading
// the screen target back.
#include <algorithm>
#include <cstring>
#include <string>

#include "runner/base/Console.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/gfx/Texture.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/support/ConsoleSink.h"

namespace {

using namespace gfxtest;

constexpr uint32_t kRed = Rgba(255, 0, 0, 255);
constexpr uint32_t kBlue = Rgba(0, 0, 255, 255);
constexpr uint32_t kGreen = Rgba(0, 255, 0, 255);
constexpr uint32_t kBlack = Rgba(0, 0, 0, 255);

class BatcherTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    GR_Clear(kBlack, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
    RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
    // The staging area keeps the size it grew to for the whole run; grow it
    // here so that batches in a test are cut only by what the test does.
    VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, kVertexFormatTextured, 4096);
    VertexBuilder_Unreserve(4096);
    VertexBuilder_Flush();
  }
  ColourVertex* Alloc(int kind, int n) {
    return static_cast<ColourVertex*>(VertexBuilder_Alloc(kind, nullptr, kVertexFormatColour, n));
  }
};

TEST_F(BatcherTest, ClearAndRectangleLandTopRowFirst) {
  GR_Clear(kBlue, 1.0f, 0, kClearColour);
  Rect(0, 0, kSize, 8, kRed);
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(px[0], kRed);
  EXPECT_EQ(px[7 * kSize + 5], kRed);
  EXPECT_EQ(px[8 * kSize + 5], kBlue);
  EXPECT_EQ(px[(kSize - 1) * kSize], kBlue);
}

// The frame's end draws the open batch and leaves none open; the draw count
// runs on into the next frame (the debug overlay starts it again at its own).
TEST_F(BatcherTest, TheFramesEndDrawsTheOpenBatchAndKeepsTheCount) {
  const int before = VertexBuilder_DrawCount();
  Rect(0, 0, 8, 8, kRed);
  GR_EndFrame(false);
  EXPECT_EQ(VertexBuilder_DrawCount(), before + 1);
  EXPECT_EQ(Pixel(4, 4), kRed);
  VertexBuilder_Flush();  // nothing was left open
  EXPECT_EQ(VertexBuilder_DrawCount(), before + 1);
  GR_BeginFrame();
}

// Every primitive kind draws what it names; pixel centres sit at .5.
TEST_F(BatcherTest, EveryPrimitiveKindDraws) {
  ColourVertex* v = Alloc(PR_POINTLIST, 2);
  v[0] = {2.5f, 2.5f, 0, kRed};
  v[1] = {4.5f, 2.5f, 0, kRed};
  v = Alloc(PR_LINELIST, 2);
  v[0] = {0, 6.5f, 0, kRed};
  v[1] = {kSize, 6.5f, 0, kRed};
  v = Alloc(PR_LINESTRIP, 3);
  v[0] = {0, 9.5f, 0, kRed};
  v[1] = {10, 9.5f, 0, kRed};
  v[2] = {20, 9.5f, 0, kRed};
  v = Alloc(PR_TRIANGLESTRIP, 4);
  v[0] = {0, 12, 0, kRed};
  v[1] = {8, 12, 0, kRed};
  v[2] = {0, 16, 0, kRed};
  v[3] = {8, 16, 0, kRed};
  v = Alloc(PR_TRIANGLEFAN, 4);
  v[0] = {16, 12, 0, kRed};
  v[1] = {24, 12, 0, kRed};
  v[2] = {24, 16, 0, kRed};
  v[3] = {16, 16, 0, kRed};
  const std::vector<uint32_t> px = Screen();
  auto at = [&](int x, int y) { return px[size_t(y) * kSize + size_t(x)]; };
  EXPECT_EQ(at(2, 2), kRed);
  EXPECT_EQ(at(4, 2), kRed);
  EXPECT_EQ(at(3, 2), kBlack);
  EXPECT_EQ(at(15, 6), kRed);
  EXPECT_EQ(at(15, 5), kBlack);
  EXPECT_EQ(at(15, 9), kRed);
  EXPECT_EQ(at(25, 9), kBlack);
  EXPECT_EQ(at(4, 14), kRed);   // strip
  EXPECT_EQ(at(20, 14), kRed);  // fan
  EXPECT_EQ(at(12, 14), kBlack);
}

// A fan of 5 becomes triangles (0,1,2), (0,2,3), (0,3,4); one of 2 draws nothing.
TEST_F(BatcherTest, FansExpandAroundTheirFirstVertex) {
  ColourVertex* v = Alloc(PR_TRIANGLEFAN, 5);
  v[0] = {16, 16, 0, kRed};  // centre
  v[1] = {0, 0, 0, kRed};
  v[2] = {32, 0, 0, kRed};
  v[3] = {32, 32, 0, kRed};
  v[4] = {0, 32, 0, kRed};
  std::vector<uint32_t> px = Screen();
  EXPECT_EQ(px[2 * kSize + 16], kRed);   // top triangle
  EXPECT_EQ(px[16 * kSize + 30], kRed);  // right triangle
  EXPECT_EQ(px[30 * kSize + 16], kRed);  // bottom triangle
  EXPECT_EQ(px[16 * kSize + 1], kBlack);  // no fourth triangle closes the fan
  const int before = VertexBuilder_DrawCount();
  v = Alloc(PR_TRIANGLEFAN, 2);
  v[0] = v[1] = {1, 1, 0, kBlue};
  VertexBuilder_Flush();
  EXPECT_EQ(VertexBuilder_DrawCount(), before);
}

// The six vertices of a quad: top-left, top-right, bottom-right, bottom-right,
// bottom-left, top-left.
void Quad(ColourVertex* v, float l, float t, float r, float b, uint32_t c) {
  v[0] = {l, t, 0, c};
  v[1] = {r, t, 0, c};
  v[2] = v[3] = {r, b, 0, c};
  v[4] = {l, b, 0, c};
  v[5] = v[0];
}

// A long triangle list is one batch and one counted draw, handed to the
// device in parts; a lone triangle before the quads puts every quad across
// the parts' boundaries, and still every triangle lands whole where it belongs.
TEST_F(BatcherTest, LongTriangleListsDrawInOneBatchWhateverTheirParts) {
  constexpr int kQuads = 3000;
  const int before = VertexBuilder_DrawCount();
  ColourVertex* v = Alloc(PR_TRIANGLELIST, 3 + 6 * kQuads);
  v[0] = {20, 0, 0, kGreen};
  v[1] = {24, 0, 0, kGreen};
  v[2] = {20, 4, 0, kGreen};
  Quad(v + 3, 0, 0, 4, 4, kBlue);
  for (int i = 1; i < kQuads - 1; ++i) Quad(v + 3 + 6 * i, 40, 40, 40, 40, kBlue);  // empty
  Quad(v + 3 + 6 * (kQuads - 1), 8, 8, 16, 12, kRed);
  VertexBuilder_Flush();
  EXPECT_EQ(VertexBuilder_DrawCount(), before + 1);
  const std::vector<uint32_t> px = Screen();
  auto at = [&](int x, int y) { return px[size_t(y) * kSize + size_t(x)]; };
  EXPECT_EQ(at(20, 0), kGreen);
  EXPECT_EQ(at(23, 3), kBlack);  // the lone triangle's other half
  EXPECT_EQ(at(0, 0), kBlue);
  EXPECT_EQ(at(3, 3), kBlue);
  EXPECT_EQ(at(4, 4), kBlack);
  for (int y = 6; y < 14; ++y)
    for (int x = 6; x < 18; ++x)
      EXPECT_EQ(at(x, y), x >= 8 && x < 16 && y >= 8 && y < 12 ? kRed : kBlack) << x << "," << y;
}

// A list of one-pixel quads, each of its own colour, is drawn in several
// calls of the device; every quad lands where it belongs whichever call
// draws it.
TEST_F(BatcherTest, EveryQuadOfALongTriangleListLandsWhereItBelongs) {
  constexpr int kQuads = kSize * kSize;
  auto colourOf = [](int x, int y) { return Rgba(uint32_t(x) * 8, uint32_t(y) * 8, 128, 255); };
  ColourVertex* v = Alloc(PR_TRIANGLELIST, 6 * kQuads);
  for (int i = 0; i < kQuads; ++i) {
    const int x = i % kSize, y = i / kSize;
    Quad(v + 6 * i, float(x), float(y), float(x + 1), float(y + 1), colourOf(x, y));
  }
  const std::vector<uint32_t> px = Screen();
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) ASSERT_EQ(px[size_t(y) * kSize + size_t(x)], colourOf(x, y)) << x << "," << y;
}

// Textured quads at fractional positions cover the same pixels and take the
// same texels with the depth test on (the depth buffer in use) as with it off
// (the depth buffer left aside). No sample falls on a texel boundary here:
// those may go to either neighbour.
TEST_F(BatcherTest, QuadsDrawTheSameWithTheDepthTestOnOrOff) {
  uint32_t texels[16];
  for (uint32_t i = 0; i < 16; ++i) texels[i] = Rgba(i * 16, 255 - i * 16, i * 5, 255);
  GpuTexture* tex = GpuTexture_Create(4, 4, texels, false);
  GR_SetInterpolation(false);
  const float fractions[] = {0.0f, 0.1f, 0.25f, 0.3f, 0.7f, 0.75f, 0.9f, 0.99f};
  auto draw = [&]() {
    GR_Clear(kBlack, 1.0f, 0, kClearColour | kClearDepth);
    int i = 0;
    for (float y = 0; y < 28; y += 7) {
      for (float x = 0; x < 28; x += 7, ++i) {
        const float l = x + fractions[i % 8], t = y + fractions[(i / 3) % 8];
        const float size = i % 3 == 0 ? 8.0f : 4.0f;  // 1:1 and twice the texture's size
        const uint32_t white = 0xFFFFFFFFu;
        GR_EmitQuad(tex, l, t, l + size, t, l + size, t + size, l, t + size, 0, 0, 1, 1, white, white, white, white);
      }
    }
    return Screen();
  };
  const std::vector<uint32_t> off = draw();
  const auto zfunc = RenderStateManager::GetState(RS_ZFUNC);
  RenderStateManager::SetState(RS_ZTESTENABLE, 1);
  RenderStateManager::SetState(RS_ZFUNC, 8);  // always
  const std::vector<uint32_t> on = draw();
  RenderStateManager::SetState(RS_ZTESTENABLE, 0);
  RenderStateManager::SetState(RS_ZFUNC, zfunc);
  GpuTexture_Free(tex);
  EXPECT_GT(std::count_if(off.begin(), off.end(), [](uint32_t c) { return c != kBlack; }), 300);
  for (size_t p = 0; p < off.size(); ++p) ASSERT_EQ(off[p], on[p]) << p % kSize << "," << p / kSize;
}

// Reservations of one kind, texture and format share a draw; any change, or a
// pending state, starts another; strips are never merged.
TEST_F(BatcherTest, BatchesBreakOnKindTextureFormatAndPendingState) {
  GpuTexture* other = GpuTexture_Create(1, 1, &kBlue, false);
  struct Step {
    const char* what;
    int kind;
    GpuTexture* texture;
    int format;
    bool changeState;
    int draws;  // after this reservation and a flush, counted from the start
  };
  const Step steps[] = {
      {"first", PR_TRIANGLELIST, nullptr, kVertexFormatColour, false, 1},
      {"same again", PR_TRIANGLELIST, nullptr, kVertexFormatColour, false, 1},
      {"other kind", PR_LINELIST, nullptr, kVertexFormatColour, false, 2},
      {"other format", PR_LINELIST, nullptr, kVertexFormatTextured, false, 3},
      {"other texture", PR_LINELIST, other, kVertexFormatTextured, false, 4},
      {"pending state", PR_LINELIST, other, kVertexFormatTextured, true, 5},
      {"strip", PR_TRIANGLESTRIP, other, kVertexFormatTextured, false, 6},
      {"second strip", PR_TRIANGLESTRIP, other, kVertexFormatTextured, false, 7},
  };
  VertexBuilder_Flush();
  const int base = VertexBuilder_DrawCount();
  uint32_t cull = 0;
  for (const Step& s : steps) {
    if (s.changeState) RenderStateManager::SetState(RS_CULLMODE, cull ^= 1);
    std::memset(VertexBuilder_Alloc(s.kind, s.texture, s.format, 4), 0, size_t(4) * s.format);
    // Counting flushes only the batch the next reservation would close.
  }
  VertexBuilder_Flush();
  EXPECT_EQ(VertexBuilder_DrawCount() - base, steps[7].draws);
  GpuTexture_Free(other);
}

// Setting a state to its wanted value, or to a new value and back, leaves the
// batch open.
TEST_F(BatcherTest, StateSetBackBeforeNextVerticesKeepsTheBatch) {
  VertexBuilder_Flush();
  const int base = VertexBuilder_DrawCount();
  Rect(0, 0, 4, 4, kRed);
  RenderStateManager::SetState(RS_CULLMODE, RenderStateManager::GetState(RS_CULLMODE));
  RenderStateManager::SetState(RS_ZFUNC, 2);
  RenderStateManager::SetState(RS_ZFUNC, 4);
  EXPECT_EQ(RenderStateManager::AnyDirty(), 0u);
  Rect(4, 4, 8, 8, kRed);
  VertexBuilder_Flush();
  EXPECT_EQ(VertexBuilder_DrawCount() - base, 1);
}

// Vertices batched before a state change keep the old state: the first
// rectangle is drawn, the second falls under a zero colour write mask.
TEST_F(BatcherTest, StateChangeFlushesTheOpenBatchFirst) {
  Rect(0, 0, 16, 16, kRed);
  RenderStateManager::SetState(RS_COLORWRITEENABLE, 0);
  Rect(16, 16, 32, 32, kRed);
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(px[8 * kSize + 8], kRed);
  EXPECT_EQ(px[24 * kSize + 24], kBlack);
  // A flush with no open batch still applies pending states.
  RenderStateManager::SetState(RS_COLORWRITEENABLE, 15);
  VertexBuilder_Flush();
  EXPECT_EQ(RenderStateManager::AnyDirty(), 0u);
}

// Textures keep their top row at the top on screen and in render targets.
TEST_F(BatcherTest, TexturesAndRenderTargetsAreNotUpsideDown) {
  const uint32_t texels[4] = {kRed, kRed, kBlue, kBlue};  // 2x2: red top row
  GpuTexture* tex = GpuTexture_Create(2, 2, texels, false);
  GR_SetInterpolation(false);
  auto quad = [](GpuTexture* t, float x0, float y0, float x1, float y1) {
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_Alloc(PR_TRIANGLESTRIP, t, kVertexFormatTextured, 4));
    v[0] = {0, 0, 0xFFFFFFFFu, x0, y0, 0};
    v[1] = {1, 0, 0xFFFFFFFFu, x1, y0, 0};
    v[2] = {0, 1, 0xFFFFFFFFu, x0, y1, 0};
    v[3] = {1, 1, 0xFFFFFFFFu, x1, y1, 0};
  };
  quad(tex, 0, 0, 16, 16);
  // The same through a render target drawn onto the screen.
  GpuTexture* target = GpuTexture_Create(kSize, kSize, nullptr, true);
  GR_SetRenderTarget(0, target);
  quad(tex, 0, 0, kSize, kSize);
  GR_SetRenderTarget(0, ScreenTarget);
  quad(target, 16, 16, 32, 32);
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(px[2 * kSize + 4], kRed);
  EXPECT_EQ(px[13 * kSize + 4], kBlue);
  EXPECT_EQ(px[18 * kSize + 20], kRed);
  EXPECT_EQ(px[30 * kSize + 20], kBlue);
  GpuTexture_Free(target);
  GpuTexture_Free(tex);
}

// Batches keep drawing across frames, and a batch larger than every ring
// buffer (a buffer of its own size) draws whole, its last triangles too.
TEST_F(BatcherTest, BatchesLargerThanTheRingBuffersDrawWhole) {
  Rect(0, 0, 4, 4, kRed);
  VertexBuilder_Flush();
  GR_EndFrame(true);
  GR_BeginFrame();
  Rect(4, 0, 8, 4, kBlue);
  VertexBuilder_Flush();
  EXPECT_EQ(Pixel(6, 2), kBlue);

  // 40,002 vertices of 16 bytes: 640,032 bytes. All but the last six are
  // empty triangles at the origin; those six fill the lower half.
  constexpr int kCount = 40002;
  auto* v = static_cast<ColourVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, kVertexFormatColour, kCount));
  ASSERT_NE(v, nullptr);
  std::memset(static_cast<void*>(v), 0, size_t(kCount) * sizeof(ColourVertex));
  const float h = kSize / 2.0f, w = kSize;
  ColourVertex* q = v + kCount - 6;
  q[0] = {0, h, 0, kGreen};
  q[1] = {w, h, 0, kGreen};
  q[2] = {0, w, 0, kGreen};
  q[3] = {w, h, 0, kGreen};
  q[4] = {w, w, 0, kGreen};
  q[5] = {0, w, 0, kGreen};
  VertexBuilder_Flush();
  EXPECT_EQ(Pixel(2, kSize - 2), kGreen);
  EXPECT_EQ(Pixel(kSize - 2, kSize / 2 + 1), kGreen);
}

}  // namespace

namespace {

using namespace gfxtest;

// A frozen buffer is written once and drawn on its own, after the open batch.
TEST_F(BatcherTest, FrozenBuffersDrawAfterTheOpenBatch) {
  Rect(0, 0, kSize, kSize, kBlue);  // open batch: drawn first
  DeviceVertexBuffer frozen{};
  ASSERT_TRUE(DeviceVertexBuffer_Create(&frozen, kVertexFormatColour, 6, 0));
  EXPECT_EQ(frozen.size, 96u);
  const ColourVertex v[6] = {{0, 0, 0, kRed},  {16, 0, 0, kRed},  {0, 16, 0, kRed},
                             {16, 0, 0, kRed}, {16, 16, 0, kRed}, {0, 16, 0, kRed}};
  DeviceVertexBuffer_Update(&frozen, v, 1000);  // cut to the buffer's size
  const int draws = VertexBuilder_DrawCount();
  VertexBuilder_DrawFrozen(PR_TRIANGLELIST, 6, 0, kVertexFormatColour, nullptr, &frozen);
  EXPECT_EQ(VertexBuilder_DrawCount(), draws + 2);
  VertexBuilder_DrawFrozen(PR_TRIANGLELIST, 6, 0, kVertexFormatColour, nullptr, nullptr);
  EXPECT_EQ(VertexBuilder_DrawCount(), draws + 2);
  EXPECT_EQ(Pixel(4, 4), kRed);
  EXPECT_EQ(Pixel(20, 20), kBlue);
  FrozenVertexBuffer_Release(&frozen);
  EXPECT_EQ(frozen.buffer, nullptr);
  EXPECT_FALSE(VertexBuilder_FrozenKindSupported(PR_TRIANGLEFAN));
  EXPECT_TRUE(VertexBuilder_FrozenKindSupported(PR_TRIANGLESTRIP));
  EXPECT_TRUE(VertexFormat_HasPositionColour(6));
  EXPECT_FALSE(VertexFormat_HasPositionColour(2));
}

// A sampler change on a stage without a texture reaches the description but
// makes no sampler until a texture is bound there.
TEST_F(BatcherTest, SamplersAreMadeOnlyForStagesWithTextures) {
  VertexBuilder_Flush();
  StateManager::Apply(true);
  RenderStateManager::SetSamplerState(3, SS_MIPFILTER, 2);
  VertexBuilder_Flush();
  EXPECT_EQ(g_StateManagerFlags & (0x10u << 3), 0u);
  GpuTexture* t = GpuTexture_Create(1, 1, &kRed, false);
  GR_SetTexture(3, t);
  EXPECT_NE(g_StateManagerFlags & (0x10u << 3), 0u);
  Rect(0, 0, 1, 1, kRed);
  VertexBuilder_Flush();
  EXPECT_EQ(g_StateManagerFlags & (0x10u << 3), 0u);
  GR_SetTexture(3, nullptr);
  GpuTexture_Free(t);
}

}  // namespace

namespace {

using namespace gfxtest;

std::string g_console;
void CaptureConsole(void*, const char* text) { g_console += text; }

// Formats with no layout draw nothing and say so; a format id that gives no
// stride is reported and cannot break the batch.
TEST_F(BatcherTest, UnknownFormatsAreReportedAndDrawNothing) {
  g_console.clear();
  Console_SetSink(CaptureConsole, nullptr);
  std::memset(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 0, 3), 0, 3);
  VertexBuilder_Flush();
  std::memset(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 0x1000007, 3), 0, 3);
  VertexBuilder_Flush();
  std::memset(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 20, 3), 0, 60);
  VertexBuilder_Flush();
  Console_SetSink(nullptr, nullptr);
  EXPECT_NE(g_console.find("Invalid vertex format: 0x0\n"), std::string::npos);
  EXPECT_NE(g_console.find("Invalid vertex format: 0x1000007\n"), std::string::npos);
  EXPECT_NE(g_console.find("Draw failed due to invalid input layout\n"), std::string::npos);
  EXPECT_EQ(Pixel(0, 0), kBlack);
}

}  // namespace
