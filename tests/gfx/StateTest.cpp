// Render states reaching the device: blend modes, depth and stencil tests,
// culling, scissor, colour write masks and the alpha test, set through the
// gpu built-ins and checked by reading pixels back.
#include <cstdlib>

#include "tests/gfx/GfxFixture.h"

namespace {

using namespace gfxtest;
using vt::Real;

constexpr uint32_t kRed = Rgba(255, 0, 0, 255);
constexpr uint32_t kBlue = Rgba(0, 0, 255, 255);
constexpr uint32_t kBlack = Rgba(0, 0, 0, 255);

// Each channel within 2 of the expected one (blending rounds per driver).
::testing::AssertionResult Near(uint32_t got, uint32_t want) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int g = int((got >> shift) & 0xFF), w = int((want >> shift) & 0xFF);
    if (std::abs(g - w) > 2)
      return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
  }
  return ::testing::AssertionSuccess();
}

class StateTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    GR_Clear(kBlack, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
  }
  void Set(const char* name, std::initializer_list<RValue> args) {
    RValue r = Call(name, args);
    FreeResult(&r);
  }
};

// Destination (0, 128, 255, 255), source (255, 0, 0, 128).
TEST_F(StateTest, BlendModesMixAsTheirFactorsSay) {
  struct Case {
    int mode;
    uint32_t want;
  };
  const Case cases[] = {
      {0, Rgba(128, 64, 127, 191)},   // source alpha, inverse source alpha
      {1, Rgba(128, 128, 255, 255)},  // additive
      {2, Rgba(128, 128, 255, 191)},  // source alpha, inverse source colour
      {3, Rgba(0, 128, 255, 127)},    // zero, inverse source colour
      {4, Rgba(0, 0, 0, 128)},        // minimum
      {5, Rgba(128, 0, 0, 0)},        // subtract
  };
  for (const Case& c : cases) {
    GR_Clear(Rgba(0, 128, 255, 255), 1.0f, 0, kClearColour);
    Set("gpu_set_blendmode", {Real(c.mode)});
    Rect(0, 0, kSize, kSize, Rgba(255, 0, 0, 128));
    EXPECT_TRUE(Near(Pixel(4, 4), c.want)) << "blend mode " << c.mode;
  }
  // Factors 12 and 13 are no factors: they act as zero.
  GR_Clear(Rgba(0, 128, 255, 255), 1.0f, 0, kClearColour);
  Set("gpu_set_blendequation", {Real(1)});
  Set("gpu_set_blendmode_ext", {Real(12), Real(2)});
  Rect(0, 0, kSize, kSize, kRed);
  EXPECT_TRUE(Near(Pixel(4, 4), Rgba(0, 128, 255, 255)));
  Set("gpu_set_blendenable", {Real(0)});
  Rect(0, 0, kSize, kSize, Rgba(255, 0, 0, 128));
  EXPECT_EQ(Pixel(4, 4), Rgba(255, 0, 0, 128));
}

// A near red rectangle, then a farther blue one over it.
TEST_F(StateTest, DepthTestAndWritesDecideWhatShows) {
  struct Case {
    int func;
    bool write;
    float clearDepth;
    uint32_t want;
  };
  const Case cases[] = {
      {2, true, 1.0f, kRed},    // less: the farther one fails
      {5, true, 0.0f, kBlue},   // greater
      {8, true, 1.0f, kBlue},   // always
      {2, false, 1.0f, kBlue},  // the first wrote no depth
  };
  Set("gpu_set_ztestenable", {Real(1)});
  for (const Case& c : cases) {
    GR_Clear(kBlack, c.clearDepth, 0, kClearColour | kClearDepth);
    Set("gpu_set_zfunc", {Real(c.func)});
    Set("gpu_set_zwriteenable", {Real(c.write)});
    Rect(0, 0, kSize, kSize, kRed, 100);
    Set("gpu_set_zwriteenable", {Real(1)});
    Rect(0, 0, kSize, kSize, kBlue, 200);
    EXPECT_EQ(Pixel(4, 4), c.want) << "zfunc " << c.func << " write " << c.write;
  }
}

// The left half writes stencil 1; a full-screen draw then passes where the
// comparison against 1 holds.
TEST_F(StateTest, StencilMarksAndMasks) {
  struct Case {
    int func;
    uint32_t left, right;
  };
  const Case cases[] = {{3, kBlue, kBlack}, {6, kBlack, kBlue}, {8, kBlue, kBlue}};
  for (const Case& c : cases) {
    GR_Clear(kBlack, 1.0f, 0, kClearColour | kClearStencil);
    Set("gpu_set_blendenable", {Real(0)});
    Set("gpu_set_stencil_enable", {Real(1)});
    Set("gpu_set_stencil_func", {Real(8)});
    Set("gpu_set_stencil_pass", {Real(3)});
    // Only the low byte of the reference counts.
    Set("gpu_set_stencil_ref", {Real(0x101)});
    Set("gpu_set_colourwriteenable", {Real(0), Real(0), Real(0), Real(0)});
    Rect(0, 0, kSize / 2, kSize, kRed);
    Set("gpu_set_colourwriteenable", {Real(1), Real(1), Real(1), Real(1)});
    Set("gpu_set_stencil_pass", {Real(1)});
    Set("gpu_set_stencil_func", {Real(c.func)});
    Set("gpu_set_stencil_ref", {Real(1)});
    Rect(0, 0, kSize, kSize, kBlue);
    EXPECT_EQ(Pixel(4, 4), c.left) << "func " << c.func;
    EXPECT_EQ(Pixel(28, 4), c.right) << "func " << c.func;
  }
}

// Culling names screen winding: this rectangle is clockwise on screen.
TEST_F(StateTest, CullModesFollowScreenWinding) {
  Set("gpu_set_blendenable", {Real(0)});
  const struct {
    int mode;
    uint32_t want;
  } cases[] = {{0, kRed}, {1, kBlack}, {2, kRed}};
  for (const auto& c : cases) {
    GR_Clear(kBlack, 1.0f, 0, kClearColour);
    Set("gpu_set_cullmode", {Real(c.mode)});
    Rect(0, 0, kSize, kSize, kRed);
    EXPECT_EQ(Pixel(4, 4), c.want) << "cull mode " << c.mode;
  }
}

TEST_F(StateTest, ScissorWriteMaskAndAlphaTestLimitDrawing) {
  Set("gpu_set_blendenable", {Real(0)});
  Set("gpu_set_scissor", {Real(8), Real(8), Real(8), Real(8)});
  Rect(0, 0, kSize, kSize, kRed);
  EXPECT_EQ(Pixel(7, 8), kBlack);
  EXPECT_EQ(Pixel(8, 8), kRed);
  EXPECT_EQ(Pixel(15, 15), kRed);
  EXPECT_EQ(Pixel(16, 15), kBlack);
  RValue s = Call("gpu_get_scissor");
  ASSERT_EQ(Value_Kind(&s), uint32_t(VALUE_OBJECT));
  EXPECT_EQ(Value_ToReal(s.obj->FindVarByName("w")), 8);
  GC_FreeObject(s.obj, false);
  Set("gpu_set_scissor", {Real(0), Real(0), Real(kSize), Real(kSize)});

  Set("gpu_set_colourwriteenable", {Real(1), Real(0), Real(1), Real(0)});
  GR_Clear(Rgba(0, 0, 0, 0), 1.0f, 0, kClearColour);
  Rect(0, 0, kSize, kSize, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(4, 4), Rgba(255, 0, 255, 0));
  Set("gpu_set_colourwriteenable", {Real(1), Real(1), Real(1), Real(1)});

  // Only alpha above the reference survives the alpha test.
  GR_Clear(kBlack, 1.0f, 0, kClearColour);
  Set("gpu_set_alphatestenable", {Real(1)});
  Set("gpu_set_alphatestref", {Real(128)});
  Rect(0, 0, 16, kSize, Rgba(255, 0, 0, 128));
  Rect(16, 0, kSize, kSize, Rgba(255, 0, 0, 129));
  EXPECT_EQ(Pixel(4, 4), kBlack);
  EXPECT_EQ(Pixel(20, 4), Rgba(255, 0, 0, 129));
}

}  // namespace

namespace {

using namespace gfxtest;
using vt::Real;

// Sampler states from the built-ins: repeat against clamp, linear against point.
TEST_F(StateTest, SamplerStatesFilterAndAddress) {
  const uint32_t texels[2] = {Rgba(255, 0, 0, 255), Rgba(0, 0, 255, 255)};  // 2x1: red, blue
  GpuTexture* tex = GpuTexture_Create(2, 1, texels, false);
  auto strip = [&](float u1) {
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_Alloc(PR_TRIANGLESTRIP, tex, kVertexFormatTextured, 4));
    v[0] = {0, 0, 0xFFFFFFFFu, 0, 0, 0};
    v[1] = {u1, 0, 0xFFFFFFFFu, kSize, 0, 0};
    v[2] = {0, 1, 0xFFFFFFFFu, 0, 4, 0};
    v[3] = {u1, 1, 0xFFFFFFFFu, kSize, 4, 0};
  };
  Set("gpu_set_blendenable", {Real(0)});
  Set("gpu_set_texfilter", {Real(0)});
  Set("gpu_set_texrepeat", {Real(1)});
  strip(2);  // two copies across the screen
  EXPECT_EQ(Pixel(4, 1), texels[0]);
  EXPECT_EQ(Pixel(12, 1), texels[1]);
  EXPECT_EQ(Pixel(20, 1), texels[0]);
  Set("gpu_set_texrepeat", {Real(0)});
  strip(2);  // clamped: the right half repeats the last texel
  EXPECT_EQ(Pixel(20, 1), texels[1]);
  EXPECT_EQ(Pixel(30, 1), texels[1]);
  Set("gpu_set_texfilter", {Real(1)});
  strip(1);  // linear: the middle mixes the two texels
  const uint32_t mid = Pixel(16, 1);
  EXPECT_GT(mid & 0xFF, 64u);
  EXPECT_GT((mid >> 16) & 0xFF, 64u);
  GpuTexture_Free(tex);
}

// A clear inside a viewport with two colour targets bound clears both, one at
// a time, and leaves both bound.
TEST_F(StateTest, ViewportClearReachesEveryColourTarget) {
  GpuTexture* second = GpuTexture_Create(kSize, kSize, nullptr, true);
  GR_SetRenderTarget(1, second);
  GR_SetViewport(0, 0, 8, 8);
  GR_Clear(Rgba(1, 2, 3, 4), 1.0f, 0, kClearColour);
  GR_SetViewport(0, 0, kSize, kSize);
  EXPECT_EQ(GR_GetRenderTarget(1), second);
  uint8_t* px = GR_Texture_ReadPixels(second, 0, 0, 1, 1);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[0] | px[1] << 8 | px[2] << 16 | uint32_t(px[3]) << 24, Rgba(1, 2, 3, 4));
  delete[] px;
  EXPECT_EQ(Pixel(0, 0), Rgba(1, 2, 3, 4));
  EXPECT_EQ(Pixel(9, 9), Rgba(0, 0, 0, 255));
  GR_SetRenderTarget(1, nullptr);
  GpuTexture_Free(second);
}

}  // namespace

namespace {

using namespace gfxtest;

// Every primitive kind covers pixel (10, 10); each is drawn under each state
// of the table and the pixel shows whether the state applied.
TEST_F(StateTest, EveryPrimitiveKindUnderEveryStateKind) {
  auto draw = [](int kind, uint32_t c) {
    const int n = kind == PR_POINTLIST ? 1 : (kind <= PR_LINESTRIP ? 2 : (kind == PR_TRIANGLELIST ? 6 : 4));
    auto* v = static_cast<ColourVertex*>(VertexBuilder_Alloc(kind, nullptr, kVertexFormatColour, n));
    switch (kind) {
      case PR_POINTLIST: v[0] = {10.5f, 10.5f, 0, c}; break;
      case PR_LINELIST:
      case PR_LINESTRIP:
        v[0] = {8, 10.5f, 0, c};
        v[1] = {14, 10.5f, 0, c};
        break;
      case PR_TRIANGLELIST:
        v[0] = {8, 8, 0, c};
        v[1] = {14, 8, 0, c};
        v[2] = {8, 14, 0, c};
        v[3] = {14, 8, 0, c};
        v[4] = {14, 14, 0, c};
        v[5] = {8, 14, 0, c};
        break;
      case PR_TRIANGLESTRIP:
        v[0] = {8, 8, 0, c};
        v[1] = {14, 8, 0, c};
        v[2] = {8, 14, 0, c};
        v[3] = {14, 14, 0, c};
        break;
      default:  // fan
        v[0] = {8, 8, 0, c};
        v[1] = {14, 8, 0, c};
        v[2] = {14, 14, 0, c};
        v[3] = {8, 14, 0, c};
        break;
    }
  };
  const uint32_t background = Rgba(0, 128, 0, 255);
  const uint32_t colour = Rgba(255, 0, 0, 128);
  struct Case {
    const char* what;
    void (*set)();
    uint32_t want;
  };
  const Case cases[] = {
      {"no blending", [] { RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0); }, colour},
      {"additive blending", [] { GR_SetBlendModeKind(1); }, Rgba(128, 128, 0, 255)},
      {"red-only write mask",
       [] {
         RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
         RenderStateManager::SetState(RS_COLORWRITEENABLE, 1);
       },
       Rgba(255, 128, 0, 255)},
      {"scissor elsewhere", [] { GR_SetScissorRect(0, 0, 5, 5); }, background},
      {"depth test against a nearer depth",
       [] {
         RenderStateManager::SetState(RS_ZTESTENABLE, 1);
         RenderStateManager::SetState(RS_ZFUNC, 2);
       },
       background},
      {"stencil test against another value",
       [] {
         RenderStateManager::SetState(RS_STENCILENABLE, 1);
         RenderStateManager::SetState(RS_STENCILFUNC, 3);
         RenderStateManager::SetState(RS_STENCILREF, 1);
       },
       background},
  };
  for (int kind = PR_POINTLIST; kind <= PR_TRIANGLEFAN; ++kind) {
    for (const Case& c : cases) {
      RenderStateManager::PushState();
      GR_Clear(background, 0.0f, 0, kClearColour | kClearDepth | kClearStencil);
      c.set();
      draw(kind, colour);
      EXPECT_TRUE(Near(Pixel(10, 10), c.want)) << "kind " << kind << ", " << c.what;
      RenderStateManager::PopState(false);
      GR_SetScissorRect(0, 0, kSize, kSize);
    }
  }
}

}  // namespace
