// The device layer on the headless route (EGL, no display).
#include "runner/os/Device.h"
#include "tests/os/TriangleScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>


namespace {

using namespace dev;

// Short name of a result code, for the failure messages.
const char* ResultName(Result r) {
  switch (r) {
    case kOk: return "ok";
    case kErrFail: return "failure";
    case kErrInvalidArg: return "invalid argument";
    case kErrOutOfMemory: return "out of memory";
    case kErrDeviceLost: return "device lost";
    case kErrUnsupported: return "unsupported";
    case kErrShader: return "shader error";
    default: return "unknown result";
  }
}

constexpr uint32_t kSize = 64;
// A pixel shader that writes opaque white.
constexpr const char* kWhitePixels = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
// A vertex shader that draws a strip of four vertices over the whole
// viewport, its corners from gl_VertexID.
constexpr const char* kViewportQuad =
    "#version 330 core\n"
    "void main() {\n"
    "  vec2 p = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0 - 1.0;\n"
    "  gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";

// A headless device with one kSize x kSize render target.
struct Target {
  Ref<Device> device;
  Ref<Texture2D> texture;
  Ref<RenderTargetView> view;

  void Create() {
    DeviceDesc desc;
    ASSERT_EQ(CreateDevice(desc, device.Put()), kOk) << LastError();
    Texture2DDesc td;
    td.width = kSize;
    td.height = kSize;
    ASSERT_EQ(device->CreateTexture2D(td, nullptr, texture.Put()), kOk) << LastError();
    ASSERT_EQ(device->CreateRenderTargetView(texture.Get(), view.Put()), kOk) << LastError();
  }
  std::vector<uint8_t> Read() {
    std::vector<uint8_t> px(size_t(kSize) * kSize * 4);
    EXPECT_EQ(device->ImmediateContext()->ReadPixels(texture.Get(), px.data(), kSize * 4), kOk) << LastError();
    return px;
  }
  Context* ctx() { return device->ImmediateContext(); }
};

TEST(DeviceHeadless, TriangleIsBlendedAndRowZeroIsTheTop) {
  Target t;
  ASSERT_NO_FATAL_FAILURE(t.Create());
  EXPECT_EQ(t.device->GetRoute(), Route::Headless);
  ASSERT_EQ(ostest::DrawTriangleScene(t.device.Get(), t.view.Get(), kSize, kSize, false), kOk) << LastError();
  std::vector<uint8_t> px = t.Read();
  ostest::ExpectTriangleScene(px.data(), kSize, kSize);
}

// Two devices alive at once (so each call must switch GL contexts), one fed
// from an immutable buffer and one from a mapped dynamic buffer: the
// read-backs must match bit for bit.
TEST(DeviceHeadless, TwoDevicesGiveBitIdenticalReadBacks) {
  Target a, b;
  ASSERT_NO_FATAL_FAILURE(a.Create());
  ASSERT_NO_FATAL_FAILURE(b.Create());
  ASSERT_EQ(ostest::DrawTriangleScene(a.device.Get(), a.view.Get(), kSize, kSize, false), kOk) << LastError();
  ASSERT_EQ(ostest::DrawTriangleScene(b.device.Get(), b.view.Get(), kSize, kSize, true), kOk) << LastError();
  std::vector<uint8_t> pa = a.Read();
  std::vector<uint8_t> pb = b.Read();
  ostest::ExpectTriangleScene(pb.data(), kSize, kSize);
  EXPECT_TRUE(pa == pb);
}

TEST(DeviceHeadless, UploadAndReadBackAreTopRowFirstWithAnyPitch) {
  Target t;
  ASSERT_NO_FATAL_FAILURE(t.Create());
  // 3x4 texture, each row a different colour, uploaded with 4 bytes of
  // padding per row.
  constexpr uint32_t w = 3, h = 4, pitch = w * 4 + 4;
  std::vector<uint8_t> src(pitch * h, 0xEE);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &src[y * pitch + x * 4];
      p[0] = uint8_t(10 * y + 1);
      p[1] = uint8_t(x);
      p[2] = 200;
      p[3] = 255;
    }
  Texture2DDesc td;
  td.width = w;
  td.height = h;
  td.usage = Usage::Immutable;
  td.bindFlags = kBindShaderResource;
  SubresourceData init{src.data(), pitch};
  Ref<Texture2D> tex;
  ASSERT_EQ(t.device->CreateTexture2D(td, &init, tex.Put()), kOk) << LastError();

  std::vector<uint8_t> padded(pitch * h, 0x55);
  ASSERT_EQ(t.ctx()->ReadPixels(tex.Get(), padded.data(), pitch), kOk) << LastError();
  for (uint32_t y = 0; y < h; ++y) {
    EXPECT_EQ(std::memcmp(&padded[y * pitch], &src[y * pitch], w * 4), 0) << "row " << y;
    EXPECT_EQ(padded[y * pitch + w * 4], 0x55) << "padding of row " << y << " was overwritten";
  }
  std::vector<uint8_t> tight(w * 4 * h);
  ASSERT_EQ(t.ctx()->ReadPixels(tex.Get(), tight.data(), w * 4), kOk);
  EXPECT_EQ(tight[0], 1);               // row 0 red = 1: the first row given is the first row read
  EXPECT_EQ(tight[3 * w * 4 + 0], 31);  // row 3 red = 31

  // A render target given texels keeps them in the order given.
  td.usage = Usage::Default;
  td.bindFlags = kBindRenderTarget | kBindShaderResource;
  Ref<Texture2D> target;
  ASSERT_EQ(t.device->CreateTexture2D(td, &init, target.Put()), kOk) << LastError();
  std::vector<uint8_t> fromTarget(w * 4 * h);
  ASSERT_EQ(t.ctx()->ReadPixels(target.Get(), fromTarget.data(), w * 4), kOk) << LastError();
  EXPECT_EQ(fromTarget, tight);

  // A texture made without data starts transparent black.
  std::vector<uint8_t> fresh = t.Read();
  EXPECT_EQ(fresh, std::vector<uint8_t>(fresh.size(), 0));
}

// Texels come back in the texture's own format: a rectangle of a 3-wide r8
// texture (rows not a multiple of 4 bytes) and of an rgba32float one, with
// padding between rows left alone; compressed textures and short pitches are
// refused.
TEST(DeviceHeadless, TexelsReadBackInTheTexturesOwnFormat) {
  Target t;
  ASSERT_NO_FATAL_FAILURE(t.Create());
  Texture2DDesc td;
  td.width = 3;
  td.height = 2;
  td.format = Format::R8Unorm;
  td.bindFlags = kBindShaderResource;
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  SubresourceData init{bytes, 3};
  Ref<Texture2D> r8;
  ASSERT_EQ(t.device->CreateTexture2D(td, &init, r8.Put()), kOk) << LastError();
  Rect right;
  right.left = 1;
  right.right = 3;
  right.bottom = 2;
  uint8_t padded[8];
  std::memset(padded, 0x55, sizeof padded);
  ASSERT_EQ(t.ctx()->ReadTexels(r8.Get(), right, padded, 4), kOk) << LastError();
  EXPECT_EQ(std::vector<uint8_t>(padded, padded + 8), (std::vector<uint8_t>{2, 3, 0x55, 0x55, 5, 6, 0x55, 0x55}));

  td.width = 1;
  td.height = 1;
  td.format = Format::RGBA32Float;
  const float texel[4] = {0.5f, -2.0f, 3.25f, 1.0f};
  SubresourceData one{texel, 16};
  Ref<Texture2D> f32;
  ASSERT_EQ(t.device->CreateTexture2D(td, &one, f32.Put()), kOk) << LastError();
  Rect all;
  all.right = 1;
  all.bottom = 1;
  float back[4] = {};
  ASSERT_EQ(t.ctx()->ReadTexels(f32.Get(), all, back, 16), kOk) << LastError();
  EXPECT_EQ(std::memcmp(back, texel, sizeof back), 0);
  EXPECT_NE(t.ctx()->ReadTexels(f32.Get(), all, back, 8), kOk);   // shorter than a row
  EXPECT_NE(t.ctx()->ReadTexels(f32.Get(), all, back, 20), kOk);  // not whole texels
  Rect outside = all;
  outside.right = 2;
  EXPECT_NE(t.ctx()->ReadTexels(f32.Get(), outside, back, 32), kOk);
}

// Viewport y counts rows from the top: a full-screen strip drawn into the
// top band fills exactly rows 0..15.
TEST(DeviceHeadless, ViewportYIsRowsFromTheTop) {
  Target t;
  ASSERT_NO_FATAL_FAILURE(t.Create());
  Ref<VertexShader> vs;
  Ref<PixelShader> ps;
  ASSERT_EQ(t.device->CreateVertexShader(kViewportQuad, vs.Put()), kOk) << LastError();
  ASSERT_EQ(t.device->CreatePixelShader(kWhitePixels, ps.Put()),
            kOk)
      << LastError();
  RenderTargetView* views[] = {t.view.Get()};
  const float black[4] = {0, 0, 0, 1};
  t.ctx()->SetRenderTargets(1, views);
  t.ctx()->ClearRenderTargetView(t.view.Get(), black);
  Viewport vp;
  vp.x = 8;
  vp.y = 0;
  vp.width = 48;
  vp.height = 16;
  t.ctx()->SetViewport(vp);
  t.ctx()->SetTopology(Topology::TriangleStrip);
  t.ctx()->SetVertexShader(vs.Get());
  t.ctx()->SetPixelShader(ps.Get());
  // No input layout: the shader makes its corners from gl_VertexID.
  ASSERT_EQ(t.ctx()->Draw(4, 0), kOk) << LastError();
  std::vector<uint8_t> px = t.Read();
  for (uint32_t y = 0; y < kSize; ++y)
    for (uint32_t x = 0; x < kSize; ++x) {
      const bool inside = y < 16 && x >= 8 && x < 56;
      ASSERT_EQ(px[(y * kSize + x) * 4], inside ? 255 : 0) << "pixel " << x << "," << y;
    }
}

// Drawing stays inside the viewport, and inside the scissor rectangle while
// that is on, however far a triangle reaches past them; a quad inside the
// viewport covers the pixels its corners name. Even and odd viewport sizes,
// since GL may be given a wider viewport than the caller's.
TEST(DeviceHeadless, DrawingStaysInsideTheViewportAndTheScissor) {
  Target t;
  ASSERT_NO_FATAL_FAILURE(t.Create());
  Ref<VertexShader> vs;
  Ref<PixelShader> ps;
  // A quad from -reach to +reach in clip space, corners from gl_VertexID.
  ASSERT_EQ(t.device->CreateVertexShader("#version 330 core\n"
                                         "layout(std140) uniform ReachVS0 { vec4 reach; };\n"
                                         "void main() {\n"
                                         "  vec2 p = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0 - 1.0;\n"
                                         "  gl_Position = vec4(p * reach.x, 0.0, 1.0);\n"
                                         "}\n",
                                         vs.Put()),
            kOk)
      << LastError();
  ASSERT_EQ(t.device->CreatePixelShader(kWhitePixels, ps.Put()),
            kOk)
      << LastError();
  struct Case {
    float x, y, w, h;   // the viewport
    bool scissor;
    Rect scissorRect;
    float reach;        // the quad's half size in clip space
    Rect expected;      // the pixels drawn
  };
  const Case cases[] = {
      {8, 4, 48, 16, false, {}, 1.5f, {8, 4, 56, 20}},
      {8, 4, 47, 15, false, {}, 1.5f, {8, 4, 55, 19}},
      {8, 4, 48, 16, false, {}, 40.0f, {8, 4, 56, 20}},
      {8, 4, 48, 16, true, {20, 0, 40, 64}, 1.5f, {20, 4, 40, 20}},
      {8, 4, 48, 16, false, {}, 0.5f, {20, 8, 44, 16}},
      {0, 0, 64, 64, false, {}, 0.25f, {24, 24, 40, 40}},
  };
  RenderTargetView* views[] = {t.view.Get()};
  const float black[4] = {0, 0, 0, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "viewport " << c.x << "," << c.y << " " << c.w << "x" << c.h << " reach "
                                    << c.reach << (c.scissor ? " scissored" : ""));
    BufferDesc bd;
    bd.byteWidth = 16;
    bd.usage = Usage::Default;
    bd.bindFlags = kBindConstantBuffer;
    const float reach[4] = {c.reach, 0, 0, 0};
    Ref<Buffer> constants;
    ASSERT_EQ(t.device->CreateBuffer(bd, reach, constants.Put()), kOk) << LastError();
    RasterizerDesc rd;
    rd.cull = CullMode::None;
    rd.scissorEnable = c.scissor;
    Ref<RasterizerState> raster;
    ASSERT_EQ(t.device->CreateRasterizerState(rd, raster.Put()), kOk) << LastError();
    t.ctx()->SetRenderTargets(1, views);
    t.ctx()->ClearRenderTargetView(t.view.Get(), black);
    t.ctx()->SetRasterizerState(raster.Get());
    t.ctx()->SetScissorRect(c.scissorRect);
    Viewport vp;
    vp.x = c.x;
    vp.y = c.y;
    vp.width = c.w;
    vp.height = c.h;
    t.ctx()->SetViewport(vp);
    t.ctx()->SetTopology(Topology::TriangleStrip);
    Buffer* buffers[] = {constants.Get()};
    t.ctx()->SetVSConstantBuffers(0, 1, buffers);
    t.ctx()->SetVertexShader(vs.Get());
    t.ctx()->SetPixelShader(ps.Get());
    ASSERT_EQ(t.ctx()->Draw(4, 0), kOk) << LastError();
    std::vector<uint8_t> px = t.Read();
    for (int32_t y = 0; y < int32_t(kSize); ++y)
      for (int32_t x = 0; x < int32_t(kSize); ++x) {
        const bool inside = x >= c.expected.left && x < c.expected.right && y >= c.expected.top && y < c.expected.bottom;
        ASSERT_EQ(px[(size_t(y) * kSize + size_t(x)) * 4], inside ? 255 : 0) << "pixel " << x << "," << y;
      }
  }
}

// The write mask limits drawing but not clearing.
TEST(DeviceHeadless, WriteMaskLimitsDrawsButNotClears) {
  Target t;
  ASSERT_NO_FATAL_FAILURE(t.Create());
  Ref<VertexShader> vs;
  Ref<PixelShader> ps;
  Ref<BlendState> redOnly;
  ASSERT_EQ(t.device->CreateVertexShader("#version 330 core\nvoid main() {\n"
                                         "  gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, 0, 1);\n}\n",
                                         vs.Put()),
            kOk)
      << LastError();
  ASSERT_EQ(t.device->CreatePixelShader(kWhitePixels, ps.Put()),
            kOk);
  BlendDesc bd;
  bd.writeMask = kWriteRed;
  ASSERT_EQ(t.device->CreateBlendState(bd, redOnly.Put()), kOk);
  RenderTargetView* views[] = {t.view.Get()};
  const float grey[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  t.ctx()->SetRenderTargets(1, views);
  t.ctx()->ClearRenderTargetView(t.view.Get(), grey);
  Viewport vp;
  vp.width = vp.height = float(kSize);
  t.ctx()->SetViewport(vp);
  t.ctx()->SetBlendState(redOnly.Get(), nullptr);
  t.ctx()->SetVertexShader(vs.Get());
  t.ctx()->SetPixelShader(ps.Get());
  ASSERT_EQ(t.ctx()->Draw(3, 0), kOk) << LastError();
  std::vector<uint8_t> px = t.Read();
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 64);
  EXPECT_EQ(px[2], 64);
  EXPECT_EQ(px[3], 64);

  const float white[4] = {1, 1, 1, 1};
  ASSERT_EQ(t.ctx()->ClearRenderTargetView(t.view.Get(), white), kOk);
  px = t.Read();
  EXPECT_EQ(px, std::vector<uint8_t>(px.size(), 255));
}

// Bad input gives a failure code and a text, never a crash, and leaves
// out-pointers null.
TEST(DeviceHeadless, BadInputFailsWithAClearError) {
  Target t;
  ASSERT_NO_FATAL_FAILURE(t.Create());
  Target other;
  ASSERT_NO_FATAL_FAILURE(other.Create());
  Device* d = t.device.Get();
  Context* ctx = t.ctx();

  Ref<VertexShader> goodVs;
  Ref<PixelShader> goodPs, mismatchedPs;
  ASSERT_EQ(d->CreateVertexShader("#version 330 core\nlayout(location = 0) in vec2 p;\nout vec4 v;\n"
                                  "void main() { v = vec4(1); gl_Position = vec4(p, 0, 1); }\n",
                                  goodVs.Put()),
            kOk)
      << LastError();
  ASSERT_EQ(d->CreatePixelShader("#version 330 core\nin vec4 v;\nout vec4 c;\nvoid main() { c = v; }\n", goodPs.Put()),
            kOk);
  ASSERT_EQ(d->CreatePixelShader("#version 330 core\nin vec3 v;\nout vec4 c;\nvoid main() { c = vec4(v, 1); }\n",
                                 mismatchedPs.Put()),
            kOk);
  float tri[6] = {0, 0, 1, 0, 0, 1};
  BufferDesc bufDesc;
  bufDesc.byteWidth = sizeof tri;
  Ref<Buffer> vb;
  ASSERT_EQ(d->CreateBuffer(bufDesc, tri, vb.Put()), kOk);
  const InputElement posElement{"POSITION", Format::Float2, 0};
  Ref<InputLayout> layout;
  ASSERT_EQ(d->CreateInputLayout(&posElement, 1, layout.Put()), kOk);

  // Binds a complete pipeline that draws from vb.
  auto bindPipeline = [&](PixelShader* ps) {
    RenderTargetView* views[] = {t.view.Get()};
    ctx->SetRenderTargets(1, views);
    Viewport vp;
    vp.width = vp.height = float(kSize);
    ctx->SetViewport(vp);
    ctx->SetInputLayout(layout.Get());
    ctx->SetVertexBuffer(vb.Get(), 8, 0);
    ctx->SetVertexShader(goodVs.Get());
    ctx->SetPixelShader(ps);
  };

  struct Case {
    const char* name;
    Result want;
    const char* textHas;
    std::function<Result()> call;
  };
  const Case cases[] = {
      {"vertex shader syntax error, reported at the caller's line", kErrShader, "0:3(",
       [&] {
         Ref<VertexShader> s;
         Result r = d->CreateVertexShader("#version 330 core\nvoid main() {\n  gl_Position = vec4(0) +;\n}\n", s.Put());
         EXPECT_FALSE(s);
         return r;
       }},
      {"pixel shader syntax error", kErrShader, "did not compile",
       [&] {
         PixelShader* s = reinterpret_cast<PixelShader*>(1);
         Result r = d->CreatePixelShader("#version 330 core\nout vec4 c;\nvoid main() { c = nope; }\n", &s);
         EXPECT_EQ(s, nullptr);
         return r;
       }},
      {"vertex shader without main", kErrShader, "did not compile",
       [&] {
         Ref<VertexShader> s;
         return d->CreateVertexShader("#version 330 core\nvoid helper() {}\n", s.Put());
       }},
      {"null shader source", kErrInvalidArg, "null source",
       [&] {
         Ref<VertexShader> s;
         return d->CreateVertexShader(nullptr, s.Put());
       }},
      {"shader pair that does not link, on every draw", kErrShader, "did not link",
       [&] {
         bindPipeline(mismatchedPs.Get());
         Result first = ctx->Draw(3, 0);
         EXPECT_EQ(first, kErrShader);
         return ctx->Draw(3, 0);
       }},
      {"zero-sized texture", kErrInvalidArg, "0x4",
       [&] {
         Texture2DDesc td;
         td.height = 4;
         Ref<Texture2D> tex;
         return d->CreateTexture2D(td, nullptr, tex.Put());
       }},
      {"texture above the size limit", kErrInvalidArg, "outside",
       [&] {
         Texture2DDesc td;
         td.width = 1u << 20;
         td.height = 1;
         Ref<Texture2D> tex;
         return d->CreateTexture2D(td, nullptr, tex.Put());
       }},
      {"initial data pitch shorter than a row", kErrInvalidArg, "row pitch",
       [&] {
         Texture2DDesc td;
         td.width = td.height = 4;
         uint8_t data[64] = {};
         SubresourceData init{data, 8};
         Ref<Texture2D> tex;
         return d->CreateTexture2D(td, &init, tex.Put());
       }},
      {"render-target view of a texture that is not a render target", kErrInvalidArg, "not created as a render target",
       [&] {
         Texture2DDesc td;
         td.width = td.height = 1;
         td.usage = Usage::Immutable;
         td.bindFlags = kBindShaderResource;
         uint32_t pixel = 0;
         SubresourceData init{&pixel, 4};
         Ref<Texture2D> tex;
         Ref<RenderTargetView> view;
         EXPECT_EQ(d->CreateTexture2D(td, &init, tex.Put()), kOk);
         return d->CreateRenderTargetView(tex.Get(), view.Put());
       }},
      {"render-target view of another device's texture", kErrInvalidArg, "another device",
       [&] {
         Ref<RenderTargetView> view;
         return d->CreateRenderTargetView(other.texture.Get(), view.Put());
       }},
      {"binding another device's view", kErrInvalidArg, "another device",
       [&] {
         RenderTargetView* views[] = {other.view.Get()};
         return ctx->SetRenderTargets(1, views);
       }},
      {"immutable buffer without data", kErrInvalidArg, "needs initial data",
       [&] {
         Ref<Buffer> b;
         return d->CreateBuffer(bufDesc, nullptr, b.Put());
       }},
      {"mapping an immutable buffer", kErrInvalidArg, "only dynamic",
       [&] {
         MappedSubresource m;
         Result r = ctx->Map(vb.Get(), MapMode::WriteDiscard, &m);
         EXPECT_EQ(m.data, nullptr);
         return r;
       }},
      {"colour factor used for alpha", kErrInvalidArg, "alpha factor",
       [&] {
         BlendDesc bd;
         bd.srcAlpha = Blend::SrcColor;
         Ref<BlendState> s;
         return d->CreateBlendState(bd, s.Put());
       }},
      {"input element with a texture-only format", kErrInvalidArg, "not a vertex format",
       [&] {
         const InputElement bad{"X", Format::Unknown, 0};
         Ref<InputLayout> l;
         return d->CreateInputLayout(&bad, 1, l.Put());
       }},
      {"draw with no render target", kErrInvalidArg, "no render target",
       [&] {
         bindPipeline(goodPs.Get());
         ctx->SetRenderTargets(0, nullptr);
         return ctx->Draw(3, 0);
       }},
      {"draw reading past the end of the vertex buffer", kErrInvalidArg, "past the 24-byte buffer",
       [&] {
         bindPipeline(goodPs.Get());
         return ctx->Draw(3, 1);
       }},
      {"draw with an offset that pushes the last vertex out", kErrInvalidArg, "past the 24-byte buffer",
       [&] {
         bindPipeline(goodPs.Get());
         ctx->SetVertexBuffer(vb.Get(), 8, 4);
         return ctx->Draw(3, 0);
       }},
      {"draw with a huge vertex count", kErrInvalidArg, "",
       [&] {
         bindPipeline(goodPs.Get());
         return ctx->Draw(0xFFFFFFFFu, 0xFFFFFFFFu);
       }},
      {"capture on a headless swap chain", kErrUnsupported, "headless",
       [&] {
         Ref<SwapChain> sc;
         SwapChainDesc sd;
         sd.width = sd.height = 2;
         EXPECT_EQ(d->CreateSwapChain(sd, sc.Put()), kOk) << LastError();
         uint8_t px[16];
         return sc->PresentAndCapture(0, px, 8);
       }},
      {"window route without a window", kErrInvalidArg, "needs a window",
       [&] {
         DeviceDesc desc;
         desc.route = Route::Window;
         Ref<Device> w;
         Result r = CreateDevice(desc, w.Put());
         EXPECT_FALSE(w);
         return r;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = c.call();
    EXPECT_EQ(r, c.want) << ResultName(r) << ": " << LastError();
    EXPECT_NE(std::string(LastError()).find(c.textHas), std::string::npos) << LastError();
    ctx->ClearState();
  }

  // After all that the device still draws.
  bindPipeline(goodPs.Get());
  EXPECT_EQ(ctx->Draw(3, 0), kOk) << LastError();
}

TEST(DeviceHeadless, SwapChainBackBufferIsAnOrdinaryTarget) {
  Ref<Device> d;
  ASSERT_EQ(CreateDevice(DeviceDesc{}, d.Put()), kOk) << LastError();
  SwapChainDesc sd;
  sd.width = 5;
  sd.height = 3;
  Ref<SwapChain> sc;
  ASSERT_EQ(d->CreateSwapChain(sd, sc.Put()), kOk) << LastError();
  Ref<SwapChain> second;
  EXPECT_EQ(d->CreateSwapChain(sd, second.Put()), kErrInvalidArg);

  Ref<Texture2D> back;
  ASSERT_EQ(sc->GetBuffer(back.Put()), kOk);
  EXPECT_EQ(back->Desc().width, 5u);
  EXPECT_EQ(back->Desc().height, 3u);
  Ref<RenderTargetView> view;
  ASSERT_EQ(d->CreateRenderTargetView(back.Get(), view.Put()), kOk) << LastError();
  const float green[4] = {0, 1, 0, 1};
  ASSERT_EQ(d->ImmediateContext()->ClearRenderTargetView(view.Get(), green), kOk);
  EXPECT_EQ(sc->Present(1), kOk);
  EXPECT_EQ(sc->Present(5), kErrInvalidArg);
  std::vector<uint8_t> px(5 * 3 * 4);
  ASSERT_EQ(d->ImmediateContext()->ReadPixels(back.Get(), px.data(), 20), kOk);
  for (size_t i = 0; i < px.size(); i += 4) {
    EXPECT_EQ(px[i + 1], 255);
    EXPECT_EQ(px[i + 0], 0);
  }

  // Once the first swap chain is gone the device may make another.
  sc.Reset();
  back.Reset();
  view.Reset();
  EXPECT_EQ(d->CreateSwapChain(sd, second.Put()), kOk) << LastError();
}

// Two colour targets take the pixel shader's two outputs in one draw, and a
// bad bind of targets or states fails without changing what is bound.
TEST(DeviceHeadless, SeveralColourTargetsTakeTheirOwnOutputs) {
  Target a, b;
  ASSERT_NO_FATAL_FAILURE(a.Create());
  Device* d = a.device.Get();
  Ref<Texture2D> secondTex;
  Ref<RenderTargetView> second;
  Texture2DDesc td;
  td.width = td.height = kSize;
  ASSERT_EQ(d->CreateTexture2D(td, nullptr, secondTex.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreateRenderTargetView(secondTex.Get(), second.Put()), kOk) << LastError();
  Ref<VertexShader> vs;
  Ref<PixelShader> ps;
  ASSERT_EQ(d->CreateVertexShader("#version 330 core\nvoid main() {\n"
                                  "  gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, 0, 1);\n}\n",
                                  vs.Put()),
            kOk)
      << LastError();
  ASSERT_EQ(d->CreatePixelShader("#version 330 core\nlayout(location = 0) out vec4 c0;\n"
                                 "layout(location = 1) out vec4 c1;\n"
                                 "void main() { c0 = vec4(1, 0, 0, 1); c1 = vec4(0, 0, 1, 1); }\n",
                                 ps.Put()),
            kOk)
      << LastError();
  RenderTargetView* views[] = {a.view.Get(), second.Get()};
  Context* ctx = a.ctx();
  ASSERT_EQ(ctx->SetRenderTargets(2, views), kOk);
  RenderTargetView* tooMany[5] = {};
  EXPECT_EQ(ctx->SetRenderTargets(5, tooMany), kErrUnsupported);
  ASSERT_NO_FATAL_FAILURE(b.Create());
  RenderTargetView* foreign[] = {b.view.Get()};
  EXPECT_EQ(ctx->SetRenderTargets(1, foreign), kErrInvalidArg);
  Viewport vp;
  vp.width = vp.height = float(kSize);
  ctx->SetViewport(vp);
  ctx->SetVertexShader(vs.Get());
  ctx->SetPixelShader(ps.Get());
  ASSERT_EQ(ctx->Draw(3, 0), kOk) << LastError();
  std::vector<uint8_t> first = a.Read();
  std::vector<uint8_t> other(first.size());
  ASSERT_EQ(ctx->ReadPixels(secondTex.Get(), other.data(), kSize * 4), kOk);
  EXPECT_EQ(first[0], 255);
  EXPECT_EQ(first[2], 0);
  EXPECT_EQ(other[0], 0);
  EXPECT_EQ(other[2], 255);
}

// Children may outlive the public device: the GL context stays until the
// last of them is released, and bound objects are let go with the device.
TEST(DeviceHeadless, ChildrenOutliveTheirDevice) {
  Target t;
  ASSERT_NO_FATAL_FAILURE(t.Create());
  Ref<SwapChain> sc;
  SwapChainDesc sd;
  sd.width = sd.height = 4;
  ASSERT_EQ(t.device->CreateSwapChain(sd, sc.Put()), kOk);
  Ref<VertexShader> vs;
  ASSERT_EQ(t.device->CreateVertexShader("#version 330 core\nvoid main() { gl_Position = vec4(0); }\n", vs.Put()), kOk);
  RenderTargetView* views[] = {t.view.Get()};
  t.ctx()->SetRenderTargets(1, views);
  t.ctx()->SetVertexShader(vs.Get());

  EXPECT_EQ(t.device->AddRef(), 2u);
  EXPECT_EQ(t.device->Release(), 1u);
  t.device.Reset();
  EXPECT_EQ(sc->Present(0), kOk);
  Ref<Texture2D> back;
  EXPECT_EQ(sc->GetBuffer(back.Put()), kOk);
  EXPECT_EQ(back->Desc().width, 4u);
  vs.Reset();
  sc.Reset();
  t.view.Reset();
  back.Reset();
  t.texture.Reset();  // the last child: the GL context goes with it

  // A fresh device still works afterwards (the shared EGL display survived).
  Target again;
  ASSERT_NO_FATAL_FAILURE(again.Create());
  EXPECT_EQ(again.Read().size(), size_t(kSize) * kSize * 4);
}

}  // namespace

// A depth-stencil view keeps working across draws with the depth and stencil
// stages off: such draws ignore it (and leave it as it was), a stencil test
// alone still applies, and the depth test afterwards sees what was drawn
// before them. A depth view smaller than the colour target bounds drawing to
// its own area with the stages on or off.
TEST(DeviceHeadless, DepthStencilViewAppliesOnlyWhileItsStagesAreOn) {
  Target t;
  ASSERT_NO_FATAL_FAILURE(t.Create());
  Ref<VertexShader> vs;
  Ref<PixelShader> white, grey;
  Ref<InputLayout> layout;
  ASSERT_EQ(t.device->CreateVertexShader("#version 330 core\nlayout(location = 0) in vec3 p;\n"
                                         "void main() { gl_Position = vec4(p, 1.0); }\n",
                                         vs.Put()),
            kOk)
      << LastError();
  ASSERT_EQ(t.device->CreatePixelShader(kWhitePixels, white.Put()), kOk) << LastError();
  ASSERT_EQ(t.device->CreatePixelShader("#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.5); }\n", grey.Put()),
            kOk)
      << LastError();
  const InputElement elements[] = {{"POSITION", Format::Float3, 0}};
  ASSERT_EQ(t.device->CreateInputLayout(elements, 1, layout.Put()), kOk) << LastError();
  // Triangle lists of six vertices: the left half at depth 0.2, then the
  // whole target at 0.9 and at 0.5.
  auto quad = [](float right, float z, float* out) {
    const float corners[6][2] = {{-1, -1}, {right, -1}, {right, 1}, {right, 1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 6; ++i) {
      out[3 * i] = corners[i][0];
      out[3 * i + 1] = corners[i][1];
      out[3 * i + 2] = z;
    }
  };
  float vertices[3][18];
  quad(0, 0.2f, vertices[0]);
  quad(1, 0.9f, vertices[1]);
  quad(1, 0.5f, vertices[2]);
  BufferDesc vd;
  vd.byteWidth = sizeof vertices;
  Ref<Buffer> buffer;
  ASSERT_EQ(t.device->CreateBuffer(vd, vertices, buffer.Put()), kOk) << LastError();

  auto depthTarget = [&](uint32_t size, Ref<DepthStencilView>* view) {
    Texture2DDesc dd;
    dd.width = dd.height = size;
    dd.format = Format::D24UnormS8;
    dd.bindFlags = kBindDepthStencil;
    Ref<Texture2D> texture;
    ASSERT_EQ(t.device->CreateTexture2D(dd, nullptr, texture.Put()), kOk) << LastError();
    ASSERT_EQ(t.device->CreateDepthStencilView(texture.Get(), view->Put()), kOk) << LastError();
  };
  DepthStencilDesc on;  // depth test less, writes on
  DepthStencilDesc off;
  off.depthEnable = false;
  DepthStencilDesc stencilNever = off;
  stencilNever.stencilEnable = true;
  stencilNever.front.func = stencilNever.back.func = Comparison::Never;
  Ref<DepthStencilState> depthOn, depthOff, stencilOnly;
  ASSERT_EQ(t.device->CreateDepthStencilState(on, depthOn.Put()), kOk) << LastError();
  ASSERT_EQ(t.device->CreateDepthStencilState(off, depthOff.Put()), kOk) << LastError();
  ASSERT_EQ(t.device->CreateDepthStencilState(stencilNever, stencilOnly.Put()), kOk) << LastError();

  Ref<DepthStencilView> depth;
  ASSERT_NO_FATAL_FAILURE(depthTarget(kSize, &depth));
  RenderTargetView* views[] = {t.view.Get()};
  const float black[4] = {0, 0, 0, 1};
  t.ctx()->SetRenderTargets(1, views, depth.Get());
  t.ctx()->ClearRenderTargetView(t.view.Get(), black);
  t.ctx()->ClearDepthStencilView(depth.Get(), kClearDepth | kClearStencil, 1.0f, 0);
  Viewport vp;
  vp.width = vp.height = float(kSize);
  t.ctx()->SetViewport(vp);
  t.ctx()->SetInputLayout(layout.Get());
  t.ctx()->SetVertexBuffer(buffer.Get(), 12, 0);
  t.ctx()->SetTopology(Topology::TriangleList);
  t.ctx()->SetVertexShader(vs.Get());
  auto draw = [&](DepthStencilState* state, PixelShader* ps, uint32_t quadIndex) {
    t.ctx()->SetDepthStencilState(state, 0);
    t.ctx()->SetPixelShader(ps);
    ASSERT_EQ(t.ctx()->Draw(6, 6 * quadIndex), kOk) << LastError();
  };
  ASSERT_NO_FATAL_FAILURE(draw(depthOn.Get(), white.Get(), 0));      // left half, depth 0.2
  ASSERT_NO_FATAL_FAILURE(draw(depthOff.Get(), grey.Get(), 1));      // everything grey, depth kept
  ASSERT_NO_FATAL_FAILURE(draw(stencilOnly.Get(), white.Get(), 2));  // the stencil test refuses all
  ASSERT_NO_FATAL_FAILURE(draw(depthOn.Get(), white.Get(), 2));      // passes right of the 0.2 half
  std::vector<uint8_t> px = t.Read();
  for (uint32_t y = 0; y < kSize; ++y)
    for (uint32_t x = 0; x < kSize; ++x)
      ASSERT_EQ(px[(y * kSize + x) * 4], x < kSize / 2 ? 128 : 255) << x << "," << y;

  Ref<DepthStencilView> small;
  ASSERT_NO_FATAL_FAILURE(depthTarget(kSize / 2, &small));
  t.ctx()->SetRenderTargets(1, views, small.Get());
  for (DepthStencilState* state : {depthOff.Get(), depthOn.Get()}) {
    t.ctx()->ClearRenderTargetView(t.view.Get(), black);
    t.ctx()->ClearDepthStencilView(small.Get(), kClearDepth, 1.0f, 0);
    ASSERT_NO_FATAL_FAILURE(draw(state, white.Get(), 1));
    px = t.Read();
    for (uint32_t y = 0; y < kSize; ++y)
      for (uint32_t x = 0; x < kSize; ++x)
        ASSERT_EQ(px[(y * kSize + x) * 4], x < kSize / 2 && y < kSize / 2 ? 255 : 0)
            << x << "," << y << (state == depthOn.Get() ? " depth on" : " depth off");
  }
}

namespace {

using namespace dev;

// Work on several targets is counted by the target it went to, in the order
// the work first reached each: draws with the pixels they shaded, clears with
// the pixels they filled, copies, and a stretch for each return to a target.
// The count of the whole stretch of work agrees with their sum: no work is
// lost where the framebuffer changes.
TEST(DeviceHeadless, WorkIsCountedByTheTargetItWentTo) {
  Target a;
  ASSERT_NO_FATAL_FAILURE(a.Create());
  Device* d = a.device.Get();
  Context* ctx = a.ctx();
  Texture2DDesc small;
  small.width = 32;
  small.height = 16;
  Ref<Texture2D> b, c;
  Ref<RenderTargetView> bView;
  ASSERT_EQ(d->CreateTexture2D(small, nullptr, b.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreateTexture2D(small, nullptr, c.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreateRenderTargetView(b.Get(), bView.Put()), kOk) << LastError();
  Ref<VertexShader> vs;
  Ref<PixelShader> ps;
  ASSERT_EQ(d->CreateVertexShader(kViewportQuad, vs.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreatePixelShader(kWhitePixels, ps.Put()), kOk) << LastError();
  ctx->SetTopology(Topology::TriangleStrip);
  ctx->SetVertexShader(vs.Get());
  ctx->SetPixelShader(ps.Get());
  const float black[4] = {0, 0, 0, 1};
  const auto viewport = [&](float w, float h) {
    Viewport vp;
    vp.width = w;
    vp.height = h;
    ctx->SetViewport(vp);
  };
  const auto work = [&] {
    RenderTargetView* onA[] = {a.view.Get()};
    RenderTargetView* onB[] = {bView.Get()};
    ctx->ClearRenderTargetView(a.view.Get(), black);
    ctx->SetRenderTargets(1, onA);
    viewport(kSize, kSize);
    ASSERT_EQ(ctx->Draw(4, 0), kOk) << LastError();
    ctx->SetRenderTargets(1, onB);
    ctx->ClearRenderTargetRect(bView.Get(), black, Rect{0, 0, 8, 8});
    viewport(32, 16);
    ASSERT_EQ(ctx->Draw(4, 0), kOk) << LastError();
    ctx->SetRenderTargets(1, onA);
    viewport(16, 16);
    ASSERT_EQ(ctx->Draw(4, 0), kOk) << LastError();
    ASSERT_EQ(ctx->CopyTexture(c.Get(), b.Get()), kOk) << LastError();
  };

  TargetCosts costs;
  const Result begun = ctx->BeginTargetCount(&costs);
  if (begun == kErrUnsupported) GTEST_SKIP() << "the driver keeps no pipeline statistics";
  ASSERT_EQ(begun, kOk) << LastError();
  uint64_t unused = 0;
  EXPECT_EQ(ctx->BeginShadedPixelCount(), kErrInvalidArg) << "a second count while one is open";
  ASSERT_NO_FATAL_FAILURE(work());
  ASSERT_EQ(ctx->EndTargetCount(), kOk) << LastError();
  EXPECT_EQ(ctx->EndTargetCount(), kErrInvalidArg) << "an end with no count open";
  EXPECT_EQ(ctx->EndShadedPixelCount(&unused), kErrInvalidArg);

  ASSERT_EQ(costs.count, 3u);
  const TargetCost& onA = costs.targets[0];
  const TargetCost& onB = costs.targets[1];
  const TargetCost& onC = costs.targets[2];
  EXPECT_EQ(onA.width, kSize);
  EXPECT_EQ(onA.binds, 2u);
  EXPECT_EQ(onA.draws, 2u);
  EXPECT_EQ(onA.clears, 1u);
  EXPECT_EQ(onA.clearedPixels, uint64_t(kSize) * kSize);
  // Pixel shaders run in 2x2 blocks, so a quad's diagonal costs a few
  // invocations more than the pixels it covers.
  const auto near = [](uint64_t shaded, uint64_t pixels) { return shaded >= pixels && shaded <= pixels + pixels / 4; };
  EXPECT_PRED2(near, onA.shaded, uint64_t(kSize) * kSize + 16 * 16);
  EXPECT_EQ(onB.width, 32u);
  EXPECT_EQ(onB.height, 16u);
  EXPECT_EQ(onB.binds, 1u);
  EXPECT_EQ(onB.draws, 1u);
  EXPECT_EQ(onB.clears, 1u);
  EXPECT_EQ(onB.clearedPixels, 64u);
  EXPECT_PRED2(near, onB.shaded, 32u * 16);
  EXPECT_EQ(onC.copies, 1u);
  EXPECT_EQ(onC.draws, 0u);
  EXPECT_EQ(onC.shaded, 0u);
  for (const TargetCost* t : {&onA, &onB, &onC}) EXPECT_FALSE(t->depth || t->backBuffer);
  EXPECT_EQ(costs.others.binds, 0u);

  ASSERT_EQ(ctx->BeginShadedPixelCount(), kOk) << LastError();
  ASSERT_NO_FATAL_FAILURE(work());
  uint64_t shaded = 0;
  ASSERT_EQ(ctx->EndShadedPixelCount(&shaded), kOk) << LastError();
  EXPECT_EQ(shaded, onA.shaded + onB.shaded);
}

}  // namespace

namespace {

using namespace dev;

// A depth-stencil clear waits for the texture's first use: a draw that uses
// the depth or stencil stage sees it, as does a read-back, and a draw with
// both stages off does not carry it out. Clears of one part each add up; a
// write of every texel takes the place of a waiting clear.
TEST(DeviceHeadless, DepthStencilClearWaitsForItsFirstUse) {
  Target t;
  ASSERT_NO_FATAL_FAILURE(t.Create());
  Device* d = t.device.Get();
  Context* ctx = t.ctx();
  Texture2DDesc dd;
  dd.width = dd.height = kSize;
  dd.format = Format::D24UnormS8;
  dd.bindFlags = kBindDepthStencil;
  Ref<Texture2D> depth;
  Ref<DepthStencilView> depthView;
  ASSERT_EQ(d->CreateTexture2D(dd, nullptr, depth.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreateDepthStencilView(depth.Get(), depthView.Put()), kOk) << LastError();
  Ref<VertexShader> vs;
  Ref<PixelShader> ps;
  ASSERT_EQ(d->CreateVertexShader(kViewportQuad, vs.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreatePixelShader(kWhitePixels, ps.Put()), kOk) << LastError();
  DepthStencilDesc off;
  off.depthEnable = false;
  Ref<DepthStencilState> depthOn, depthOff;
  ASSERT_EQ(d->CreateDepthStencilState(DepthStencilDesc{}, depthOn.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreateDepthStencilState(off, depthOff.Put()), kOk) << LastError();
  RenderTargetView* views[] = {t.view.Get()};
  ctx->SetRenderTargets(1, views, depthView.Get());
  Viewport vp;
  vp.width = vp.height = kSize;
  ctx->SetViewport(vp);
  ctx->SetTopology(Topology::TriangleStrip);
  ctx->SetVertexShader(vs.Get());
  ctx->SetPixelShader(ps.Get());
  const float black[4] = {0, 0, 0, 1};
  const auto texel = [&] {
    std::vector<uint32_t> texels(size_t(kSize) * kSize);
    EXPECT_EQ(ctx->ReadDepthStencil(depth.Get(), texels.data()), kOk) << LastError();
    return texels[kSize * 5 + 7];
  };
  const auto drawn = [&](DepthStencilState* state) {
    ctx->ClearRenderTargetView(t.view.Get(), black);
    ctx->SetDepthStencilState(state, 0);
    EXPECT_EQ(ctx->Draw(4, 0), kOk) << LastError();
    return t.Read()[(kSize * 5 + 7) * 4] == 255;
  };

  // The quad lies at depth 0: a draw with the depth test passes over 1 only.
  ctx->ClearDepthStencilView(depthView.Get(), kClearDepth | kClearStencil, 1.0f, 3);
  EXPECT_TRUE(drawn(depthOn.Get()));
  // Drawn with the stages off, the next clear waits; a read-back sees it.
  ctx->ClearDepthStencilView(depthView.Get(), kClearDepth | kClearStencil, 0.25f, 4);
  TargetCosts costs;
  const bool counting = ctx->BeginTargetCount(&costs) == kOk;
  EXPECT_TRUE(drawn(depthOff.Get()));
  if (counting) {
    ASSERT_EQ(ctx->EndTargetCount(), kOk);
    for (uint32_t i = 0; i < costs.count; ++i) EXPECT_FALSE(costs.targets[i].depth) << "the depth was cleared";
  }
  EXPECT_EQ(texel(), (4u << 24) | uint32_t(0.25 * 0xFFFFFF + 0.5));
  // Depth then stencil alone: both parts take effect, and the draw with the
  // depth test finds depth 0 and draws nothing.
  ctx->ClearDepthStencilView(depthView.Get(), kClearDepth, 0.0f, 0);
  ctx->ClearDepthStencilView(depthView.Get(), kClearStencil, 1.0f, 9);
  EXPECT_FALSE(drawn(depthOn.Get()));
  EXPECT_EQ(texel(), 9u << 24);
  // A write of every texel replaces a waiting clear.
  ctx->ClearDepthStencilView(depthView.Get(), kClearDepth | kClearStencil, 0.0f, 1);
  std::vector<uint32_t> written(size_t(kSize) * kSize, (2u << 24) | 0xFFFFFFu);
  ASSERT_EQ(ctx->WriteDepthStencil(depth.Get(), written.data()), kOk) << LastError();
  EXPECT_EQ(texel(), written[0]);
  EXPECT_TRUE(drawn(depthOn.Get()));
}

}  // namespace

namespace {

using namespace dev;

// A colour clear waits for the texture's first use too: a read-back, a draw
// into the texture or one that samples it, a rectangle clear and a copy from
// it all see the cleared colour; a copy over it or a discard before a draw
// over it leaves it out.
TEST(DeviceHeadless, ColourClearWaitsForItsFirstUse) {
  Target t, other;
  ASSERT_NO_FATAL_FAILURE(t.Create());
  Device* d = t.device.Get();
  Context* ctx = t.ctx();
  Texture2DDesc desc;
  desc.width = desc.height = kSize;
  Ref<Texture2D> green, copy, sampledInto;
  Ref<RenderTargetView> sampledView;
  const std::vector<uint32_t> greenTexels(size_t(kSize) * kSize, 0xFF00FF00u);
  SubresourceData initial{greenTexels.data(), kSize * 4};
  ASSERT_EQ(d->CreateTexture2D(desc, &initial, green.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreateTexture2D(desc, nullptr, copy.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreateTexture2D(desc, nullptr, sampledInto.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreateRenderTargetView(sampledInto.Get(), sampledView.Put()), kOk) << LastError();
  Ref<VertexShader> vs;
  Ref<PixelShader> white, sampling;
  ASSERT_EQ(d->CreateVertexShader(kViewportQuad, vs.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreatePixelShader(kWhitePixels, white.Put()), kOk) << LastError();
  ASSERT_EQ(d->CreatePixelShader("#version 330 core\nuniform sampler2D t;\nout vec4 c;\n"
                                 "void main() { c = texelFetch(t, ivec2(gl_FragCoord.xy), 0); }\n",
                                 sampling.Put()),
            kOk)
      << LastError();
  ctx->SetTopology(Topology::TriangleStrip);
  ctx->SetVertexShader(vs.Get());
  const float red[4] = {1, 0, 0, 1};
  const float blue[4] = {0, 0, 1, 1};
  // Draws the white quad over the left half (or the whole) of a target.
  const auto quad = [&](RenderTargetView* view, float width) {
    RenderTargetView* views[] = {view};
    ctx->SetRenderTargets(1, views);
    Viewport vp;
    vp.width = width;
    vp.height = kSize;
    ctx->SetViewport(vp);
    ctx->SetPixelShader(white.Get());
    ASSERT_EQ(ctx->Draw(4, 0), kOk) << LastError();
  };
  // The red, green and blue bytes of texel (x, 0).
  const auto rgb = [&](Texture2D* texture, uint32_t x) {
    std::vector<uint8_t> px(size_t(kSize) * kSize * 4);
    EXPECT_EQ(ctx->ReadPixels(texture, px.data(), kSize * 4), kOk) << LastError();
    return uint32_t(px[x * 4]) << 16 | uint32_t(px[x * 4 + 1]) << 8 | px[x * 4 + 2];
  };
  constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
  constexpr uint32_t kLeft = 3, kRight = kSize - 3;

  ctx->ClearRenderTargetView(t.view.Get(), red);
  EXPECT_EQ(rgb(t.texture.Get(), kLeft), kRed) << "read back";
  ctx->ClearRenderTargetView(t.view.Get(), blue);
  ASSERT_NO_FATAL_FAILURE(quad(t.view.Get(), kSize / 2));
  EXPECT_EQ(rgb(t.texture.Get(), kLeft), kWhite) << "drawn into";
  EXPECT_EQ(rgb(t.texture.Get(), kRight), kBlue) << "drawn into";
  ctx->ClearRenderTargetView(t.view.Get(), red);
  ctx->ClearRenderTargetRect(t.view.Get(), blue, Rect{0, 0, int32_t(kSize / 2), int32_t(kSize)});
  EXPECT_EQ(rgb(t.texture.Get(), kLeft), kBlue) << "a rectangle cleared";
  EXPECT_EQ(rgb(t.texture.Get(), kRight), kRed) << "a rectangle cleared";
  ctx->ClearRenderTargetView(t.view.Get(), red);
  ASSERT_EQ(ctx->CopyTexture(copy.Get(), t.texture.Get()), kOk) << LastError();
  EXPECT_EQ(rgb(copy.Get(), kRight), kRed) << "copied from";
  ctx->ClearRenderTargetView(t.view.Get(), blue);
  {
    RenderTargetView* views[] = {sampledView.Get()};
    ctx->SetRenderTargets(1, views);
    Viewport vp;
    vp.width = vp.height = kSize;
    ctx->SetViewport(vp);
    Texture2D* sampled[] = {t.texture.Get()};
    ctx->SetTextures(0, 1, sampled);
    ctx->SetPixelShader(sampling.Get());
    ASSERT_EQ(ctx->Draw(4, 0), kOk) << LastError();
    Texture2D* none[] = {nullptr};
    ctx->SetTextures(0, 1, none);
    EXPECT_EQ(rgb(sampledInto.Get(), kRight), kBlue) << "sampled";
  }
  ctx->ClearRenderTargetView(t.view.Get(), red);
  ASSERT_EQ(ctx->CopyTexture(t.texture.Get(), green.Get()), kOk) << LastError();
  EXPECT_EQ(rgb(t.texture.Get(), kRight), kGreen) << "copied over";

  // Discarded before a quad over the whole target: the clear is never
  // carried out.
  ctx->ClearRenderTargetView(t.view.Get(), red);
  TargetCosts costs;
  const bool counting = ctx->BeginTargetCount(&costs) == kOk;
  EXPECT_EQ(ctx->DiscardView(t.view.Get()), kOk);
  ASSERT_NO_FATAL_FAILURE(quad(t.view.Get(), kSize));
  if (counting) {
    ASSERT_EQ(ctx->EndTargetCount(), kOk);
    ASSERT_EQ(costs.count, 1u);
    EXPECT_EQ(costs.targets[0].clears, 0u);
    EXPECT_EQ(costs.targets[0].draws, 1u);
  }
  EXPECT_EQ(rgb(t.texture.Get(), kRight), kWhite);
  EXPECT_EQ(ctx->DiscardView(nullptr), kErrInvalidArg);
}

}  // namespace
