// Device textures, texture stages and the bound render targets.
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/os/Device.h"

GpuTexture* WhitePixelTexture = nullptr;
GpuTexture* ScreenTarget = nullptr;
GpuTexture* ScreenDepth = nullptr;

namespace {

struct Targets {
  GpuTexture* colour[dev::kMaxRenderTargets];
  GpuTexture* depth;
};
Targets g_targets;

void FreeRecord(GpuTexture* t) {
  if (t->rtv) t->rtv->Release();
  if (t->dsv) t->dsv->Release();
  if (t->texture) t->texture->Release();
  delete t;
}

}  // namespace

GpuTexture* GpuTexture_Create(uint32_t width, uint32_t height, const void* rgba, bool renderTarget) {
  dev::Device* device = GR_D3D_Device();
  if (!device) return nullptr;
  auto* t = new GpuTexture{};
  t->width = width;
  t->height = height;
  dev::Texture2DDesc td;
  td.width = width;
  td.height = height;
  td.bindFlags = dev::kBindShaderResource | (renderTarget ? uint32_t(dev::kBindRenderTarget) : 0u);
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

GpuTexture* GpuTexture_CreateDepth(uint32_t width, uint32_t height) {
  dev::Device* device = GR_D3D_Device();
  if (!device) return nullptr;
  auto* t = new GpuTexture{};
  t->width = width;
  t->height = height;
  dev::Texture2DDesc td;
  td.width = width;
  td.height = height;
  td.format = dev::Format::D24UnormS8;
  td.bindFlags = dev::kBindDepthStencil;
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
  bool bound = texture == g_targets.depth;
  for (GpuTexture*& c : g_targets.colour) bound = bound || c == texture;
  if (bound) {
    VertexBuilder_Flush();
    for (GpuTexture*& c : g_targets.colour)
      if (c == texture) c = nullptr;
    if (g_targets.depth == texture) g_targets.depth = nullptr;
    GR_CommitRenderTargets();
  }
  if (dev::Context* ctx = GR_D3D_Context()) {
    // The context holds its own references; unbind so the texture really goes.
    for (uint32_t s = 0; s < dev::kMaxTextureSlots; ++s) {
      dev::Texture2D* none = nullptr;
      if (RenderStateManager::GetTexture(int(s)) == nullptr) ctx->SetTextures(s, 1, &none);
    }
  }
  FreeRecord(texture);
}

void GR_SetTexture(int stage, GpuTexture* texture) {
  if (stage < 0 || stage >= int(dev::kMaxTextureSlots)) return;
  if (!texture) texture = WhitePixelTexture;
  // A stage that had no texture gets its sampler made at the next draw.
  if (RenderStateManager::GetTexture(stage) == nullptr && texture) StateManager_MarkSamplerDirty(stage);
  RenderStateManager::SetTexture(stage, texture);
  if (dev::Context* ctx = GR_D3D_Context()) {
    dev::Texture2D* t = texture ? texture->texture : nullptr;
    ctx->SetTextures(uint32_t(stage), 1, &t);
  }
}

void GR_SetRenderTarget(int slot, GpuTexture* colour) {
  if (slot < 0 || slot >= int(dev::kMaxRenderTargets)) return;
  if (g_targets.colour[slot] == colour) return;
  VertexBuilder_Flush();
  g_targets.colour[slot] = colour;
  GR_CommitRenderTargets();
}

void GR_SetDepthTarget(GpuTexture* depth) {
  if (g_targets.depth == depth) return;
  VertexBuilder_Flush();
  g_targets.depth = depth;
  GR_CommitRenderTargets();
}

GpuTexture* GR_GetRenderTarget(int slot) {
  return (slot >= 0 && slot < int(dev::kMaxRenderTargets)) ? g_targets.colour[slot] : nullptr;
}

GpuTexture* GR_GetDepthTarget() { return g_targets.depth; }

void GR_CommitRenderTargets() {
  dev::Context* ctx = GR_D3D_Context();
  if (!ctx) return;
  dev::RenderTargetView* views[dev::kMaxRenderTargets] = {};
  bool any = false;
  for (uint32_t i = 0; i < dev::kMaxRenderTargets; ++i) {
    views[i] = g_targets.colour[i] ? g_targets.colour[i]->rtv : nullptr;
    any = any || views[i];
  }
  if (!any) {
    // No colour target: the back buffer, with no depth (as the device has none).
    GpuTexture* back = GR_BackBuffer();
    views[0] = back ? back->rtv : nullptr;
    ctx->SetRenderTargets(1, views, g_targets.depth ? g_targets.depth->dsv : nullptr);
    return;
  }
  ctx->SetRenderTargets(dev::kMaxRenderTargets, views, g_targets.depth ? g_targets.depth->dsv : nullptr);
}
