// Device matrices (view, projection, world and the two products every draw
// uses) and clears of the bound targets.
#include <algorithm>
#include <cstring>

#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/gfx/Matrix.h"
#include "runner/gfx/Shader.h"
#include "runner/os/Device.h"

namespace {

struct DeviceMatrices {
  float m[5][16];
  bool viewProjectionStale = true;
  DeviceMatrices() {
    for (auto& slot : m) Matrix_Identity(slot);
  }
};
DeviceMatrices g_matrices;

void RecomputeWorldView() {
  Matrix_Multiply(g_matrices.m[MATRIX_WORLD_VIEW], g_matrices.m[MATRIX_WORLD], g_matrices.m[MATRIX_VIEW]);
}
void RecomputeFull() {
  Matrix_Multiply(g_matrices.m[MATRIX_WORLD_VIEW_PROJECTION], g_matrices.m[MATRIX_WORLD_VIEW],
                  g_matrices.m[MATRIX_PROJECTION]);
}

// The fixed-function matrix buffer is stale.
constexpr uint32_t kFlagMatrices = 0x1;

}  // namespace

void GR_GetMatrix(int index, float* out) {
  if (index < 0 || index > 4) return;
  std::memcpy(out, g_matrices.m[index], sizeof g_matrices.m[index]);
}

const float* GR_GetMatrixRef(int index) { return (index >= 0 && index <= 4) ? g_matrices.m[index] : nullptr; }

bool GR_ViewProjectionStale() { return g_matrices.viewProjectionStale; }
void GR_ClearViewProjectionStale() { g_matrices.viewProjectionStale = false; }

void GR_SetMatrix(int index, const float* matrix) {
  if (!GR_D3D_Device() || index < 0 || index > 2 || !matrix) return;
  VertexBuilder_Flush();
  std::memcpy(g_matrices.m[index], matrix, sizeof g_matrices.m[index]);
  RecomputeWorldView();
  RecomputeFull();
  StateManager_SetFlags(kFlagMatrices);
  if (index == MATRIX_VIEW || index == MATRIX_PROJECTION) g_matrices.viewProjectionStale = true;
}

void GR_SetMatrices(const float* world, const float* view, const float* projection) {
  if (!GR_D3D_Device()) return;
  VertexBuilder_Flush();
  if (world) std::memcpy(g_matrices.m[MATRIX_WORLD], world, 64);
  if (view) std::memcpy(g_matrices.m[MATRIX_VIEW], view, 64);
  if (projection) std::memcpy(g_matrices.m[MATRIX_PROJECTION], projection, 64);
  if (view || projection) g_matrices.viewProjectionStale = true;
  if (world || view) RecomputeWorldView();
  RecomputeFull();
  StateManager_SetFlags(kFlagMatrices);
}

namespace {

// Blend factors (render-state values) that keep an opaque source as it is:
// the source times one and the destination times zero.
constexpr uint32_t kBlendZero = 1, kBlendOne = 2, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6;
// Blend equations 1 to 4 subtract or take the least or greatest; every
// other value adds.
constexpr uint32_t kFirstOtherEquation = 1, kLastOtherEquation = 4;
constexpr uint32_t kFillSolid = 3;
constexpr uint32_t kWriteAllChannels = 15;

bool KeepsOpaqueSource(uint32_t src, uint32_t dst, uint32_t equation) {
  const bool adds = equation < kFirstOtherEquation || equation > kLastOtherEquation;
  return (src == kBlendSrcAlpha || src == kBlendOne) && (dst == kBlendInvSrcAlpha || dst == kBlendZero) && adds;
}

// Whether a quad drawn under the states asked for writes every pixel it
// covers, all four channels, with what the built-in shader gives it: no game
// shader, the whole write mask, solid fill, neither depth nor stencil test.
bool QuadWritesEveryPixel() {
  using RS = RenderStateManager;
  if (Shader_Pending() >= 0 || Shader_Current() >= 0) return false;
  if (RS::GetState(RS_COLORWRITEENABLE) != kWriteAllChannels || RS::GetState(RS_FILLMODE) != kFillSolid) return false;
  // With the depth test off the quad writes no depth, whatever the write
  // flag says, so only its colour counts.
  return RS::GetState(RS_ZTESTENABLE) == 0 && RS::GetState(RS_STENCILENABLE) == 0;
}

// Whether a quad of an opaque colour, drawn under the states asked for,
// writes that colour unchanged into every pixel it covers.
bool OpaqueQuadWritesItsColour() {
  using RS = RenderStateManager;
  if (!QuadWritesEveryPixel()) return false;
  // The colour shader discards a pixel whose alpha the reference reaches.
  if (RS::GetState(RS_ALPHATESTENABLE) != 0 && RS::GetState(RS_ALPHAREF) >= 0xFF) return false;
  if (RS::GetState(RS_ALPHABLENDENABLE) == 0) return true;
  // The alpha's own factors count their values another way: leave them to
  // the quad.
  if (RS::GetState(RS_SEPARATEALPHABLENDENABLE) != 0) return false;
  return KeepsOpaqueSource(RS::GetState(RS_SRCBLEND), RS::GetState(RS_DESTBLEND), RS::GetState(RS_BLENDOP));
}

}  // namespace

bool GR_FillViewportOpaque(uint32_t colour) {
  dev::Context* ctx = GR_D3D_Context();
  if (!ctx || (colour >> 24) != 0xFF) return false;
  GpuTexture* target = GR_GetRenderTarget(0);
  for (int i = 1; i < int(dev::kMaxRenderTargets); ++i)
    if (GR_GetRenderTarget(i) != nullptr) return false;
  int width = 0, height = 0;
  if (target == nullptr) {
    target = GR_BackBuffer();
    GR_GetBackBufferSize(&width, &height);
  } else {
    width = int(target->width);
    height = int(target->height);
  }
  if (target == nullptr || target->rtv == nullptr || !OpaqueQuadWritesItsColour()) return false;
  const GR_Rect vp = GR_GetDeviceViewport();
  const GR_Rect sc = GR_GetScissorRect();
  dev::Rect area;
  area.left = std::max({vp.x, sc.x, 0});
  area.top = std::max({vp.y, sc.y, 0});
  area.right = std::min({vp.x + vp.w, sc.x + sc.w, width});
  area.bottom = std::min({vp.y + vp.h, sc.y + sc.h, height});
  // What was drawn before the quad stays under it.
  VertexBuilder_Flush();
  if (area.right > area.left && area.bottom > area.top) {
    const float rgba[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                           float((colour >> 16) & 0xFF) / 255.0f, 1.0f};
    ctx->ClearRenderTargetRect(target->rtv, rgba, area);
  }
  return true;
}

bool GR_DiscardFilledTarget() {
  using RS = RenderStateManager;
  dev::Context* ctx = GR_D3D_Context();
  GpuTexture* target = GR_GetRenderTarget(0);
  if (!ctx || target == nullptr || target->rtv == nullptr) return false;
  for (int i = 1; i < int(dev::kMaxRenderTargets); ++i)
    if (GR_GetRenderTarget(i) != nullptr) return false;
  // With blending off and no alpha test, the quad's texels replace the
  // target's pixels whatever their alpha.
  if (!QuadWritesEveryPixel() || RS::GetState(RS_ALPHABLENDENABLE) != 0 || RS::GetState(RS_ALPHATESTENABLE) != 0)
    return false;
  const auto wholeTarget = [&](const GR_Rect& r) {
    return r.x <= 0 && r.y <= 0 && int64_t(r.x) + r.w >= int64_t(target->width) &&
           int64_t(r.y) + r.h >= int64_t(target->height);
  };
  if (!wholeTarget(GR_GetDeviceViewport()) || !wholeTarget(GR_GetScissorRect())) return false;
  return ctx->DiscardView(target->rtv) == dev::kOk;
}

void GR_Clear(uint32_t colour, float depth, int32_t stencil, uint32_t flags) {
  dev::Context* ctx = GR_D3D_Context();
  if (!ctx || flags == 0) return;
  GpuTexture* colours[dev::kMaxRenderTargets] = {};
  int colourCount = 0;
  for (int i = 0; i < int(dev::kMaxRenderTargets); ++i)
    if (GpuTexture* t = GR_GetRenderTarget(i)) colours[colourCount++] = t;
  GpuTexture* depthTarget = GR_GetDepthTarget();
  int width = 0, height = 0;
  if (colourCount == 0) {
    GpuTexture* back = GR_BackBuffer();
    if (back) colours[colourCount++] = back;
    GR_GetBackBufferSize(&width, &height);
  } else {
    width = int(colours[0]->width);
    height = int(colours[0]->height);
  }
  const GR_Rect vp = GR_GetDeviceViewport();
  if (vp.x == 0 && vp.y == 0 && vp.w == width && vp.h == height) {
    VertexBuilder_Flush();
    StateManager_Save();
    if (flags & kClearColour) {
      const float rgba[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                             float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 24) & 0xFF) / 255.0f};
      for (int i = 0; i < colourCount; ++i)
        if (colours[i]->rtv) ctx->ClearRenderTargetView(colours[i]->rtv, rgba);
    }
    if ((flags & (kClearDepth | kClearStencil)) && depthTarget && depthTarget->dsv) {
      const uint32_t f = ((flags & kClearDepth) ? uint32_t(dev::kClearDepth) : 0u) | ((flags & kClearStencil) ? uint32_t(dev::kClearStencil) : 0u);
      ctx->ClearDepthStencilView(depthTarget->dsv, f, depth, uint8_t(stencil & 0xFF));
    }
    StateManager_Restore();
    return;
  }

  // Clear by drawing: only the viewport's area is touched.
  float world[16], view[16], projection[16], identity[16];
  GR_GetMatrix(MATRIX_WORLD, world);
  GR_GetMatrix(MATRIX_VIEW, view);
  GR_GetMatrix(MATRIX_PROJECTION, projection);
  Matrix_Identity(identity);
  GR_SetMatrix(MATRIX_WORLD, identity);
  GR_SetMatrix(MATRIX_VIEW, identity);
  GR_SetMatrix(MATRIX_PROJECTION, identity);
  StateManager_Save();
  StateManager_ApplyRenderState(RS_CULLMODE, 0);
  StateManager_ApplyRenderState(RS_ALPHATESTENABLE, 0);
  StateManager_ApplyRenderState(RS_ALPHABLENDENABLE, 0);
  StateManager_ApplyRenderState(RS_COLORWRITEENABLE, (flags & kClearColour) ? 15 : 0);
  if (flags & kClearDepth) {
    StateManager_ApplyRenderState(RS_ZTESTENABLE, 1);
    StateManager_ApplyRenderState(RS_ZFUNC, 8);
    StateManager_ApplyRenderState(RS_ZWRITEENABLE, 1);
  } else {
    StateManager_ApplyRenderState(RS_ZTESTENABLE, 0);
  }
  if (flags & kClearStencil) {
    StateManager_ApplyRenderState(RS_STENCILENABLE, 1);
    StateManager_ApplyRenderState(RS_STENCILFUNC, 8);
    StateManager_ApplyRenderState(RS_STENCILMASK, 0xFFFFFFFFu);
    StateManager_ApplyRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFFu);
    StateManager_ApplyRenderState(RS_STENCILPASS, 3);
    StateManager_ApplyRenderState(RS_STENCILREF, uint32_t(stencil));
  } else {
    StateManager_ApplyRenderState(RS_STENCILENABLE, 0);
  }
  GpuTexture* saved[dev::kMaxRenderTargets];
  const bool several = colourCount > 1;
  if (several)
    for (int i = 0; i < int(dev::kMaxRenderTargets); ++i) saved[i] = GR_GetRenderTarget(i);
  // The quad is drawn by the built-in colour shader, never by a game shader.
  // A shader that failed to build draws with the built-in ones anyway, and is
  // left current so its error is not raised again by each clear.
  const int shader = Shader_Current(), pendingShader = Shader_Pending();
  const bool swapShader = shader >= 0 && Shader_GetError(shader, nullptr) == nullptr;
  if (swapShader) {
    Shader_SetPending(-1);
    Shader_Commit();
  }
  struct V {
    float x, y, z;
    uint32_t colour;
  };
  for (int i = 0; i < colourCount; ++i) {
    if (several) {
      GR_SetRenderTarget(0, colours[i]);
      for (int j = 1; j < int(dev::kMaxRenderTargets); ++j) GR_SetRenderTarget(j, nullptr);
    }
    auto* v = static_cast<V*>(VertexBuilder_Alloc(PR_TRIANGLESTRIP, nullptr, kVertexFormatColour, 4));
    v[0] = {-1, -1, depth, colour};
    v[1] = {-1, 1, depth, colour};
    v[2] = {1, -1, depth, colour};
    v[3] = {1, 1, depth, colour};
    VertexBuilder_Flush();
  }
  if (several)
    for (int i = 0; i < int(dev::kMaxRenderTargets); ++i) GR_SetRenderTarget(i, saved[i]);
  GR_SetMatrix(MATRIX_WORLD, world);
  GR_SetMatrix(MATRIX_VIEW, view);
  GR_SetMatrix(MATRIX_PROJECTION, projection);
  StateManager_Restore();
  if (swapShader) {
    Shader_SetPending(shader);
    Shader_Commit();
  }
  Shader_SetPending(pendingShader);
}
