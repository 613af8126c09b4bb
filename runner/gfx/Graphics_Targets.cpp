// Device textures, texture stages, the render-target stack and the special
// textures.
//
// Invariants:
// - g_stack.current is 0..kRenderTargetLevels - 1; levels above it are
//   garbage and are overwritten by the next push.
// - A freed GpuTexture appears in no level, no stage and no batch
//   (GpuTexture_Free removes it from all of them before it goes).
#include <cstring>
#include <unordered_map>
#include <vector>

#include "runner/base/Console.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/gfx/RenderTarget.h"
#include "runner/gfx/Texture.h"
#include "runner/os/Device.h"

GpuTexture* WhitePixelTexture = nullptr;
GpuTexture* WhiteTexture = nullptr;
GpuTexture* ScreenTarget = nullptr;
GpuTexture* ScreenDepth = nullptr;

namespace {

// Side of the white texture: big enough that filtering and wrapping never
// reach an edge that is not white.
constexpr uint32_t kWhiteTextureSide = 16;

struct Level {
  GpuTexture* colour[kRenderTargetSlots];
  GpuTexture* depth;
};

struct RenderTargetStack {
  Level levels[kRenderTargetLevels];
  int current;  // 0 at start, kRenderTargetLevels - 1 at most
};
RenderTargetStack g_stack;

Level& Current() { return g_stack.levels[g_stack.current]; }

// The texture each stage has on the device (null: none, the stage samples
// white). The game's record of the stages is RenderStateManager's; the two
// differ while a texture was refused because it is being drawn into.
GpuTexture* g_stageTextures[kSamplerStages];

// The CPU copies of the textures that keep one, by texture.
std::unordered_map<const GpuTexture*, std::vector<uint8_t>> g_pixelCopies;

void FreeRecord(GpuTexture* t) {
  g_pixelCopies.erase(t);
  if (t->rtv) t->rtv->Release();
  if (t->dsv) t->dsv->Release();
  if (t->texture) t->texture->Release();
  delete t;
}

}  // namespace

GpuTexture* GpuTexture_Create(uint32_t width, uint32_t height, const void* rgba, bool renderTarget, uint32_t samples) {
  dev::Device* device = GR_D3D_Device();
  if (!device) return nullptr;
  auto* t = new GpuTexture{};
  t->width = width;
  t->height = height;
  dev::Texture2DDesc td;
  td.width = width;
  td.height = height;
  td.bindFlags = dev::kBindShaderResource | (renderTarget ? uint32_t(dev::kBindRenderTarget) : 0u);
  if (renderTarget && samples > 1 && rgba == nullptr) td.sampleCount = samples;
  dev::SubresourceData init{rgba, width * 4};
  if (!GR_D3D_CheckResult(device->CreateTexture2D(td, rgba ? &init : nullptr, &t->texture),
                          "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__) ||
      (renderTarget && !GR_D3D_CheckResult(device->CreateRenderTargetView(t->texture, &t->rtv),
                                           "GR_D3D_Device->CreateRenderTargetView", __FILE__, __LINE__))) {
    FreeRecord(t);
    return nullptr;
  }
  return t;
}

// A depth-stencil target, also a shader resource: bound to a stage it
// samples as (depth, 0, 0, 1). A multisampled one is resolved into the
// sampled texture when that is next used.
GpuTexture* GpuTexture_CreateDepth(uint32_t width, uint32_t height, uint32_t samples) {
  dev::Device* device = GR_D3D_Device();
  if (!device) return nullptr;
  auto* t = new GpuTexture{};
  t->width = width;
  t->height = height;
  dev::Texture2DDesc td;
  td.width = width;
  td.height = height;
  td.format = dev::Format::D24UnormS8;
  td.bindFlags = dev::kBindDepthStencil | dev::kBindShaderResource;
  td.sampleCount = samples > 1 ? samples : 1;
  if (!GR_D3D_CheckResult(device->CreateTexture2D(td, nullptr, &t->texture), "GR_D3D_Device->CreateTexture2D",
                          __FILE__, __LINE__) ||
      !GR_D3D_CheckResult(device->CreateDepthStencilView(t->texture, &t->dsv),
                          "GR_D3D_Device->CreateDepthStencilView", __FILE__, __LINE__)) {
    FreeRecord(t);
    return nullptr;
  }
  return t;
}

void GpuTexture_Free(GpuTexture* texture) {
  if (!texture) return;
  VertexBuilder_ForgetTexture(texture);
  RenderStateManager::ForgetTexture(texture);
  bool bound = Current().depth == texture;
  for (GpuTexture* c : Current().colour) bound = bound || c == texture;
  if (bound) VertexBuilder_Flush();
  GR_ForgetRenderTarget(texture);
  if (bound) GR_ApplyRenderTargets();
  // The context holds its own references: a stage that has the texture
  // goes back to white (or to none when the white texture itself goes), so
  // the texture really goes.
  dev::Context* ctx = GR_D3D_Context();
  const bool white = texture == WhiteTexture;
  for (int s = 0; s < kSamplerStages; ++s) {
    if (g_stageTextures[s] != texture && !(white && g_stageTextures[s] == nullptr)) continue;
    g_stageTextures[s] = nullptr;
    if (ctx == nullptr) continue;
    dev::Texture2D* t = !white && WhiteTexture ? WhiteTexture->texture : nullptr;
    ctx->SetTextures(uint32_t(s), 1, &t);
  }
  if (texture == WhiteTexture) WhiteTexture = nullptr;
  if (texture == WhitePixelTexture) WhitePixelTexture = nullptr;
  FreeRecord(texture);
}

namespace {
uint32_t g_textureSwaps = 0;  // wraps rather than overflows when nothing resets it
}  // namespace

int GR_TextureSwapCount() { return int(g_textureSwaps & 0x7FFFFFFFu); }
void GR_ResetTextureSwapCount() { g_textureSwaps = 0; }

void GR_SetTexture(int stage, GpuTexture* texture) {
  RenderStateManager::SetTexture(stage, texture);
  GR_BindStageTexture(stage, texture, false);
}

void GR_BindStageTexture(int stage, GpuTexture* texture, bool force) {
  if (stage < 0 || stage >= kSamplerStages) return;
  // While a surface is the target, a texture it draws into cannot also be
  // sampled (the driver would read what it writes): the stage keeps what it
  // had. A colour texture in the depth slot is no depth buffer.
  if (!force && texture && g_stack.current > 0) {
    if (texture == Current().depth && texture->dsv) {
      Console_Printf("Trying to set texture that is also bound as depth buffer - bailing...\n");
      return;
    }
    for (const GpuTexture* c : Current().colour) {
      if (c == texture) {
        Console_Printf("Trying to set texture that is also bound as surface - bailing...\n");
        return;
      }
    }
  }
  dev::Context* ctx = GR_D3D_Context();
  if (ctx == nullptr) return;
  // The same texture is bound again all the same: its device texture may
  // have been made again since (a new device, another mip setting).
  if (texture == nullptr) {
    // The stage has no texture of its own and samples white.
    g_stageTextures[stage] = nullptr;
    dev::Texture2D* t = WhiteTexture ? WhiteTexture->texture : nullptr;
    ctx->SetTextures(uint32_t(stage), 1, &t);
    ++g_textureSwaps;
    return;
  }
  // A stage that had no texture gets its sampler made at the next draw.
  if (g_stageTextures[stage] == nullptr) StateManager_MarkSamplerDirty(stage);
  g_stageTextures[stage] = texture;
  GpuTexture_EnsureUpToDate(texture, int32_t(RenderStateManager::GetAppliedSamplerState(stage, SS_MIPENABLE)));
  ctx->SetTextures(uint32_t(stage), 1, &texture->texture);
  ++g_textureSwaps;
}

void GR_ResetStageTextures() {
  dev::Context* ctx = GR_D3D_Context();
  for (int stage = 0; stage < kSamplerStages; ++stage) {
    RenderStateManager::SetTexture(stage, nullptr);
    g_stageTextures[stage] = nullptr;
    if (ctx) {
      dev::Texture2D* t = WhiteTexture ? WhiteTexture->texture : nullptr;
      ctx->SetTextures(uint32_t(stage), 1, &t);
    }
    ++g_textureSwaps;
  }
}

// ---------------------------------------------------------------------------
// The render-target stack

bool GR_PushRenderTargets() {
  if (g_stack.current >= kRenderTargetLevels - 1) return false;
  g_stack.levels[g_stack.current + 1] = g_stack.levels[g_stack.current];
  ++g_stack.current;
  return true;
}

bool GR_PopRenderTargets() {
  VertexBuilder_Flush();
  if (g_stack.current > 0) --g_stack.current;
  GR_ApplyRenderTargets();
  return true;
}

bool GR_SetRenderTarget(int slot, GpuTexture* texture, GpuTexture* depthTexture) {
  VertexBuilder_Flush();
  if (slot < 0 || slot >= kRenderTargetSlots) return false;
  Current().colour[slot] = texture;
  if (slot == 0) Current().depth = depthTexture ? depthTexture : texture;
  GR_ApplyRenderTargets();
  return true;
}

void GR_SetRenderTarget(int slot, GpuTexture* colour) {
  if (slot < 0 || slot >= kRenderTargetSlots) return;
  if (Current().colour[slot] == colour) return;
  VertexBuilder_Flush();
  Current().colour[slot] = colour;
  GR_ApplyRenderTargets();
}

void GR_SetDepthTarget(GpuTexture* depth) {
  if (Current().depth == depth) return;
  VertexBuilder_Flush();
  Current().depth = depth;
  GR_ApplyRenderTargets();
}

GpuTexture* GR_GetRenderTarget(int slot) {
  return (slot >= 0 && slot < kRenderTargetSlots) ? Current().colour[slot] : nullptr;
}

GpuTexture* GR_GetDepthTarget() { return Current().depth; }

int GR_RenderTargetLevel() { return g_stack.current; }

bool GR_IsColourTargetInStack(const GpuTexture* texture) {
  if (!texture) return false;
  for (int l = 0; l <= g_stack.current; ++l)
    for (GpuTexture* c : g_stack.levels[l].colour)
      if (c == texture) return true;
  return false;
}

void GR_ForgetRenderTarget(const GpuTexture* texture) {
  if (!texture) return;
  for (Level& level : g_stack.levels) {
    for (GpuTexture*& c : level.colour)
      if (c == texture) c = nullptr;
    if (level.depth == texture) level.depth = nullptr;
  }
}

void GR_ResetRenderTargets() { g_stack = RenderTargetStack{}; }

void GR_ApplyRenderTargets() {
  dev::Context* ctx = GR_D3D_Context();
  if (!ctx) return;
  const Level& level = Current();
  dev::RenderTargetView* views[kRenderTargetSlots] = {};
  bool any = false;
  for (int i = 0; i < kRenderTargetSlots; ++i) {
    GpuTexture* t = level.colour[i];
    if (!t) continue;
    views[i] = t->rtv;
    any = any || views[i];
    // A texture cannot be sampled while it is drawn into: every stage the
    // device has it on lets it go. The render-state record keeps it, so a
    // state pop that restores textures binds it again once it is no target.
    for (int s = 0; s < kSamplerStages; ++s)
      if (g_stageTextures[s] == t) GR_BindStageTexture(s, nullptr, true);
  }
  // A colour texture in the depth slot has no depth view: no depth buffer.
  dev::DepthStencilView* depth = level.depth ? level.depth->dsv : nullptr;
  if (!any && !depth) {
    // Nothing bound: the back buffer, with no depth (the swap chain has none).
    GpuTexture* back = GR_BackBuffer();
    views[0] = back ? back->rtv : nullptr;
    ctx->SetRenderTargets(1, views, nullptr);
    return;
  }
  ctx->SetRenderTargets(kRenderTargetSlots, views, depth);
}

void GR_CommitRenderTargets() { GR_ApplyRenderTargets(); }

// ---------------------------------------------------------------------------
// Special textures

GpuTexture* GR_CreateWhiteTexture() {
  GpuTexture* old = WhiteTexture;
  WhiteTexture = nullptr;
  GpuTexture_Free(old);
  uint32_t side = kWhiteTextureSide;
  if (dev::Device* device = GR_D3D_Device(); device && device->MaxTextureSize() < side)
    side = device->MaxTextureSize();
  const std::vector<uint32_t> white(size_t(side) * side, 0xFFFFFFFFu);
  WhiteTexture = GpuTexture_Create(side, side, white.data(), false);
  return WhiteTexture;
}

// ---------------------------------------------------------------------------
// CPU copies of textures

void GR_Texture_KeepPixels(GpuTexture* texture, const void* pixels) {
  if (!texture) return;
  const size_t bpp = size_t(TextureFormat_BytesPerPixel(GpuTexture_Format(texture)));
  const size_t bytes = size_t(texture->width) * texture->height * bpp;
  std::vector<uint8_t>& copy = g_pixelCopies[texture];
  copy.assign(bytes, 0);
  if (pixels) std::memcpy(copy.data(), pixels, bytes);
}

uint8_t* GR_Texture_PixelBuffer(GpuTexture* texture) {
  auto it = g_pixelCopies.find(texture);
  return it == g_pixelCopies.end() ? nullptr : it->second.data();
}

// ---------------------------------------------------------------------------
// Copying CPU pixels into a texture

int GpuTexture_Format(const GpuTexture* t) {
  if (!t || !t->texture) return 0;
  switch (t->texture->Desc().format) {
    case dev::Format::RGBA8Unorm: return TEXFMT_RGBA8;
    case dev::Format::R8Unorm: return TEXFMT_R8;
    case dev::Format::RG8Unorm: return TEXFMT_RG8;
    case dev::Format::BGRA4Unorm: return TEXFMT_RGBA4;
    case dev::Format::R16Float: return TEXFMT_R16F;
    case dev::Format::R32Float: return TEXFMT_R32F;
    case dev::Format::RGBA16Float: return TEXFMT_RGBA16F;
    case dev::Format::RGBA32Float: return TEXFMT_RGBA32F;
    case dev::Format::D24UnormS8: return TEXFMT_DEPTH24S8;
    default: return 0;
  }
}

bool Graphics::CopySurface(GpuTexture* texture, int width, int height, const void* pixels, size_t size, int format) {
  if (!texture || width <= 0 || height <= 0) return true;
  if (format != GpuTexture_Format(texture)) {
    Console_Printf("Graphics::CopySurface - source buffer does not match format of destination texture\n");
    return false;
  }
  const size_t bpp = size_t(TextureFormat_BytesPerPixel(format));
  const int texW = int(texture->width), texH = int(texture->height);
  const int rows = height < texH ? height : texH;
  const int cols = width < texW ? width : texW;
  if (!pixels || size < bpp * size_t(rows) * size_t(width)) {
    Console_Printf("Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
    return false;
  }
  // The rectangle written: the copied texels plus the duplicated edge.
  const int outW = cols < texW ? cols + 1 : cols;
  const int outH = rows < texH ? rows + 1 : rows;
  std::vector<uint8_t> block(size_t(outW) * size_t(outH) * bpp);
  const auto* src = static_cast<const uint8_t*>(pixels);
  const size_t srcPitch = size_t(width) * bpp, outPitch = size_t(outW) * bpp;
  for (int y = 0; y < rows; ++y) {
    uint8_t* row = &block[size_t(y) * outPitch];
    std::memcpy(row, src + size_t(y) * srcPitch, size_t(cols) * bpp);
    if (outW > cols) std::memcpy(row + size_t(cols) * bpp, row + size_t(cols - 1) * bpp, bpp);
  }
  if (outH > rows) std::memcpy(&block[size_t(rows) * outPitch], &block[size_t(rows - 1) * outPitch], outPitch);
  // A texture that keeps a CPU copy keeps it in step.
  if (uint8_t* copy = GR_Texture_PixelBuffer(texture)) {
    for (int y = 0; y < outH; ++y)
      std::memcpy(copy + size_t(y) * size_t(texW) * bpp, &block[size_t(y) * outPitch], outPitch);
  }
  if (dev::Context* ctx = GR_D3D_Context()) {
    const dev::Rect rect{0, 0, outW, outH};
    GR_D3D_LogResult(ctx->UpdateTexture(texture->texture, rect, block.data(), uint32_t(outPitch)),
                     "GR_D3D_Context->UpdateSubresource", __FILE__, __LINE__);
  }
  return true;
}
