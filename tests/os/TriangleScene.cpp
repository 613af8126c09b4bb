// The reference picture both device routes are checked against: a target
// cleared to opaque blue with one half-transparent red triangle blended over
// it. The triangle sits in the top half of clip space with its apex up, so
// on a correct device it covers rows 8..31 of a 64x64 target, narrowest at
// the top. Used by DeviceTest.cpp and WindowTest.cpp.
#include "tests/os/TriangleScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ostest {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 inPos;
layout(location = 1) in vec4 inColour;
out vec4 colour;
void main() {
  colour = inColour;
  gl_Position = vec4(inPos, 0.0, 1.0);
}
)";

const char* kPixelShader = R"(#version 330 core
in vec4 colour;
out vec4 fragColour;
void main() { fragColour = colour; }
)";

struct Vertex {
  float x, y;
  uint8_t rgba[4];
};

// Clip space y is up: 0.75 is near the top edge.
const Vertex kTriangle[3] = {
    {0.0f, 0.75f, {255, 0, 0, 128}},
    {-0.75f, 0.0f, {255, 0, 0, 128}},
    {0.75f, 0.0f, {255, 0, 0, 128}},
};

const float kClear[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const uint8_t kClearRgba[4] = {0, 0, 255, 255};
// Red at alpha 128/255 over blue: colour SrcAlpha/InvSrcAlpha gives
// (128, 0, 127); alpha One/InvSrcAlpha gives 255.
const uint8_t kBlendedRgba[4] = {128, 0, 127, 255};

bool Near(const uint8_t* px, const uint8_t* want) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(int(px[i]) - int(want[i])) > 1) return false;
  return true;
}

}  // namespace

dev::Result DrawTriangleScene(dev::Device* device, dev::RenderTargetView* target, uint32_t width, uint32_t height,
                              bool dynamicBuffer) {
  using namespace dev;
  Context* ctx = device->ImmediateContext();
  Ref<VertexShader> vs;
  Ref<PixelShader> ps;
  Ref<InputLayout> layout;
  Ref<BlendState> blend;
  Ref<Buffer> vb;
  Result r = device->CreateVertexShader(kVertexShader, vs.Put());
  if (Succeeded(r)) r = device->CreatePixelShader(kPixelShader, ps.Put());
  if (Succeeded(r)) {
    const InputElement elements[] = {{"POSITION", Format::Float2, offsetof(Vertex, x)},
                                     {"COLOR", Format::RGBA8Unorm, offsetof(Vertex, rgba)}};
    r = device->CreateInputLayout(elements, 2, layout.Put());
  }
  if (Succeeded(r)) {
    BlendDesc bd;
    bd.enable = true;
    bd.srcColor = Blend::SrcAlpha;
    bd.dstColor = Blend::InvSrcAlpha;
    bd.srcAlpha = Blend::One;
    bd.dstAlpha = Blend::InvSrcAlpha;
    r = device->CreateBlendState(bd, blend.Put());
  }
  if (Succeeded(r)) {
    BufferDesc desc;
    desc.byteWidth = sizeof kTriangle;
    desc.usage = dynamicBuffer ? Usage::Dynamic : Usage::Immutable;
    r = device->CreateBuffer(desc, dynamicBuffer ? nullptr : kTriangle, vb.Put());
  }
  if (Succeeded(r) && dynamicBuffer) {
    MappedSubresource mapped;
    r = ctx->Map(vb.Get(), MapMode::WriteDiscard, &mapped);
    if (Succeeded(r)) {
      std::memcpy(mapped.data, kTriangle, sizeof kTriangle);
      r = ctx->Unmap(vb.Get());
    }
  }
  if (Failed(r)) return r;

  RenderTargetView* targets[] = {target};
  ctx->SetRenderTargets(1, targets);
  ctx->ClearRenderTargetView(target, kClear);
  Viewport vp;
  vp.width = float(width);
  vp.height = float(height);
  ctx->SetViewport(vp);
  ctx->SetBlendState(blend.Get(), nullptr);
  ctx->SetInputLayout(layout.Get());
  ctx->SetVertexBuffer(vb.Get(), sizeof(Vertex), 0);
  ctx->SetTopology(Topology::TriangleList);
  ctx->SetVertexShader(vs.Get());
  ctx->SetPixelShader(ps.Get());
  r = ctx->Draw(3, 0);
  ctx->ClearState();
  return r;
}

// Checks a 64x64 read-back of the scene, rows top first.
void ExpectTriangleScene(const uint8_t* rgba, uint32_t width, uint32_t height) {
  ASSERT_EQ(width, 64u);
  ASSERT_EQ(height, 64u);
  int coverage[64] = {};
  int stray = 0;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* px = rgba + (y * width + x) * 4;
      if (Near(px, kBlendedRgba))
        ++coverage[y];
      else if (std::memcmp(px, kClearRgba, 4) != 0)
        ++stray;
    }
  }
  EXPECT_EQ(stray, 0) << "pixels that are neither the clear colour nor the blended colour";
  // Apex at row 8, base at row 32: nothing above or below, and rows widen
  // downwards. A bottom-up device would put the triangle in rows 32..56.
  for (int y = 0; y < 8; ++y) EXPECT_EQ(coverage[y], 0) << "row " << y;
  for (int y = 33; y < 64; ++y) EXPECT_EQ(coverage[y], 0) << "row " << y;
  for (int y = 10; y < 32; ++y) {
    EXPECT_GT(coverage[y], 0) << "row " << y;
    EXPECT_GE(coverage[y], coverage[y - 1]) << "row " << y << " is narrower than the row above";
  }
  EXPECT_GT(coverage[31], 40);
  const uint8_t* centre = rgba + (20 * width + 32) * 4;
  EXPECT_TRUE(Near(centre, kBlendedRgba)) << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]) << ","
                                          << int(centre[3]);
}

}  // namespace ostest
