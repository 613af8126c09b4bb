// Render states in two layers.
//
// RenderStateManager keeps what the game asks for: 38 render states and 8 x 10
// sampler states, each with a wanted and an applied value and a dirty bit, the
// texture bound at each stage and the GPU state stack. Setting a state only
// marks it dirty; the batcher sees AnyDirty() and closes its batch before the
// next vertices, and Flush (run by every batch flush) pushes the dirty values
// into the description below. So states change only between batches.
//
// StateManager keeps the device-side description: blend, depth-stencil,
// rasteriser and sampler fields and the fixed-function constants, with a dirty
// flag per device object. Apply, right before each draw, re-creates and binds
// exactly what its flags name.
#include <cstring>

#include "runner/base/Console.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/os/Device.h"

// One bit per device object or constant block still to be rebuilt, with the meanings given by the
// kFlag constants below. Bits gather here until StateManager::Apply acts on them.
uint32_t g_StateManagerFlags = 0;

namespace {

// Defaults of the render states, in index order (reserved states included).
constexpr uint32_t kRenderDefaults[kRenderStateCount] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4,  // 0..9
    0, 5, 1, 0, 0, 0, 1, 0, 0x3F800000u /* 1.0f */, 0,  // 10..19
    0, 0, 0, 3, 15, 0, 1, 1, 1, 8,  // 20..29
    0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 5, 6, 0, 0,  // 30..37
};
// Defaults of the sampler kinds, the same for every stage.
constexpr uint32_t kSamplerDefaults[kSamplerKinds] = {1, 1, 1, 1, 1, 0, 0x41800000u /* 16.0f */, 0, 16, 2};

// 8 stages of 10 kinds make 80 states, more than one 64-bit word holds, which is why the sampler
// dirty bits take two words.
constexpr int kSamplerStates = kSamplerStages * kSamplerKinds;

// Texture pointers in a snapshot are borrowed. ForgetTexture has to clear them here too when a
// texture goes away.
struct GpuStateSnapshot {
  uint32_t render[kRenderStateCount];
  uint32_t sampler[kSamplerStates];
  GpuTexture* textures[kSamplerStages];
};

struct RenderStates {
  uint64_t renderDirty;
  // For example stage 6, kind 5 is state 65, which is bit 1 of the second word.
  uint64_t samplerDirty[2];  // bit (stage * 10 + kind)
  // The values Flush last handed to the device-side description. The setters compare against them
  // to tell whether a state still needs pushing.
  uint32_t appliedRender[kRenderStateCount];
  uint32_t appliedSampler[kSamplerStates];
  GpuTexture* textures[kSamplerStages];
  uint32_t wantedRender[kRenderStateCount];
  uint32_t wantedSampler[kSamplerStates];
  uint64_t anyDirty;  // renderDirty, OR 1 when any sampler bit is set
  GpuStateSnapshot stack[kGpuStateStackSlots];
  // Also the index of the slot the next push writes, so it must stay below kGpuStateStackSlots.
  int32_t depth;  // occupied slots
};
RenderStates g_rs;

void RecomputeAnyDirty() {
  // Bit 0 may stand for render state 0 or for any sampler state, so the result is good only for a
  // test against zero and not for finding which state changed.
  g_rs.anyDirty = g_rs.renderDirty | ((g_rs.samplerDirty[0] | g_rs.samplerDirty[1]) != 0 ? 1 : 0);
}

// ---- the device-side description

struct SamplerFields {
  int32_t mag, min, mip, addressU, addressV;
  float minLod, maxLod, mipBias;
  int32_t maxAniso;
};

// Holds the game's own numbers untranslated; they become device enums only when an object is
// built. Having no pointers, it can be saved and restored by plain assignment.
struct Description {
  // blend
  uint32_t srcBlend, destBlend, srcBlendAlpha, destBlendAlpha, blendOp, blendOpAlpha, writeMask;
  bool blendEnable;
  // depth-stencil
  bool depthEnable, depthWrite;
  uint32_t depthFunc;
  bool stencilEnable;
  uint32_t stencilRef, stencilReadMask, stencilWriteMask, stencilFunc, stencilFail, stencilDepthFail, stencilPass;
  // rasteriser
  uint32_t fillMode, cullMode;
  SamplerFields samplers[kSamplerStages];
  // fixed-function values
  bool alphaTestEnable;
  uint32_t alphaRef;
  bool fogEnable;
  uint32_t fogColour;
  float fogStart, fogEnd;
  bool lightingEnable;
};

struct StateManagerData {
  Description desc;
  // There is one saved copy, so a second StateManager_Save replaces the first and the calls do not
  // nest.
  Description saved;
  dev::BlendState* blend;
  dev::RasterizerState* raster;
  dev::DepthStencilState* depthStencil;
  dev::SamplerState* samplers[kSamplerStages];
  dev::SamplerDesc samplerDescs[kSamplerStages];  // what each of samplers was made with
  dev::Buffer* vsMatrices;  // vertex slot 0, 192 bytes
  dev::Buffer* vsMaterial;  // vertex slot 1, 16 bytes
  dev::Buffer* vsLights;    // vertex slot 2, 528 bytes
  dev::Buffer* psMaterial;  // pixel slot 0, 32 bytes
  // The CPU copy outlives the device buffer, so the lights can be uploaded again after Release
  // without the caller supplying them anew.
  uint8_t lights[kLightsBlockBytes];
};
// Static storage starts zeroed, so every object pointer begins as null, which the create and
// release helpers rely on.
StateManagerData g_sm;

constexpr uint32_t kFlagMatrices = 0x1;
constexpr uint32_t kFlagBlend = 0x2;
constexpr uint32_t kFlagDepthStencil = 0x4;
constexpr uint32_t kFlagRaster = 0x8;
// Eight bits, one per stage: 0x10 for stage 0 up to 0x800 for stage 7.
constexpr uint32_t kFlagSamplers = 0xFF0;
constexpr uint32_t kFlagPixelMaterial = 0x1000;
constexpr uint32_t kFlagVertexMaterial = 0x2000;
constexpr uint32_t kFlagLights = 0x4000;

// Takes the pointer by reference to null the owner's copy. That makes a second call do nothing,
// and null is what tells CreateConstantBuffer and CreateSamplers to build the object again.
template <class T>
void ReleaseObject(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

// Blend factor numbers are the device's blend numbers; 12, 13 and anything out
// of range become zero.
dev::Blend BlendFactor(uint32_t n) {
  switch (n) {
    case 1: return dev::Blend::Zero;
    case 2: return dev::Blend::One;
    case 3: return dev::Blend::SrcColor;
    case 4: return dev::Blend::InvSrcColor;
    case 5: return dev::Blend::SrcAlpha;
    case 6: return dev::Blend::InvSrcAlpha;
    case 7: return dev::Blend::DestAlpha;
    case 8: return dev::Blend::InvDestAlpha;
    case 9: return dev::Blend::DestColor;
    case 10: return dev::Blend::InvDestColor;
    case 11: return dev::Blend::SrcAlphaSat;
    // Apply binds a constant factor of all zeros, so number 14 multiplies by 0 and number 15 by 1.
    case 14: return dev::Blend::BlendFactor;
    case 15: return dev::Blend::InvBlendFactor;
    default: return dev::Blend::Zero;
  }
}

// For the alpha channel a colour factor becomes its alpha counterpart.
dev::Blend AlphaBlendFactor(uint32_t n) {
  // The game may give the same numbers for colour and alpha, as GR_SetBlendModeKind does. Number 4
  // then means inverse source colour in the colour equation and inverse source alpha here.
  switch (n) {
    case 3: return dev::Blend::SrcAlpha;
    case 4: return dev::Blend::InvSrcAlpha;
    case 9: return dev::Blend::DestAlpha;
    case 10: return dev::Blend::InvDestAlpha;
    case 1: case 12: case 13: return dev::Blend::Zero;
    default: {
      const dev::Blend b = BlendFactor(n);
      return b;
    }
  }
}

// Equation numbers: 0 add, 1 reverse subtract, 2 subtract, 3 min, 4 max.
dev::BlendOp Equation(uint32_t n) {
  switch (n) {
    case 1: return dev::BlendOp::RevSubtract;
    case 2: return dev::BlendOp::Subtract;
    case 3: return dev::BlendOp::Min;
    case 4: return dev::BlendOp::Max;
    default: return dev::BlendOp::Add;
  }
}

dev::Comparison Compare(uint32_t n) {
  // The cast holds only while dev::Comparison numbers its values 1 to 8 in the game's order.
  // Anything else, such as 0 or 9, lets every pixel pass.
  return (n >= 1 && n <= 8) ? static_cast<dev::Comparison>(n) : dev::Comparison::Always;
}
dev::StencilOp StencilOperation(uint32_t n) {
  // Relies on the same numbering as Compare; a number out of range leaves the stencil value
  // unchanged.
  return (n >= 1 && n <= 8) ? static_cast<dev::StencilOp>(n) : dev::StencilOp::Keep;
}

bool CreateConstantBuffer(dev::Buffer** out, uint32_t bytes) {
  // A buffer is made on first use and kept until Release nulls it. The size is not compared on
  // later calls, so each pointer must always be asked for with the same byte count.
  if (*out) return true;
  dev::BufferDesc bd;
  bd.byteWidth = bytes;
  bd.usage = dev::Usage::Default;
  bd.bindFlags = dev::kBindConstantBuffer;
  return GR_D3D_CheckResult(GR_D3D_Device()->CreateBuffer(bd, nullptr, out), "GR_D3D_Device->CreateBuffer", __FILE__,
                            __LINE__);
}

void UploadMatrices(dev::Context* ctx) {
  if (!CreateConstantBuffer(&g_sm.vsMatrices, 192)) return;
  // Three matrices of 16 floats, 192 bytes in all. Their order is the layout the built-in vertex
  // shader reads, so it cannot change on this side alone.
  float data[48];
  GR_GetMatrix(MATRIX_WORLD, data);
  GR_GetMatrix(MATRIX_WORLD_VIEW, data + 16);
  GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, data + 32);
  ctx->UpdateSubresource(g_sm.vsMatrices, data, sizeof data);
  // Upload and binding go together here and in the three functions below, so a slot is bound again
  // only when its flag is set.
  ctx->SetVSConstantBuffers(0, 1, &g_sm.vsMatrices);
}

void UploadVertexMaterial(dev::Context* ctx) {
  if (!CreateConstantBuffer(&g_sm.vsMaterial, 16)) return;
  const Description& d = g_sm.desc;
  // The fog range is sent as a reciprocal: start 100 and end 300 give a scale of 0.005. An empty
  // or reversed range gives 1, which avoids a division by zero. The four 4-byte fields fill the
  // 16-byte buffer exactly.
  struct {
    int32_t lighting, fog;
    float fogStart, fogScale;
  } data = {d.lightingEnable ? 1 : 0, d.fogEnable ? 1 : 0, d.fogStart,
            d.fogEnd - d.fogStart > 0 ? 1.0f / (d.fogEnd - d.fogStart) : 1.0f};
  ctx->UpdateSubresource(g_sm.vsMaterial, &data, sizeof data);
  ctx->SetVSConstantBuffers(1, 1, &g_sm.vsMaterial);
}

void UploadLights(dev::Context* ctx) {
  if (!CreateConstantBuffer(&g_sm.vsLights, kLightsBlockBytes)) return;
  ctx->UpdateSubresource(g_sm.vsLights, g_sm.lights, kLightsBlockBytes);
  ctx->SetVSConstantBuffers(2, 1, &g_sm.vsLights);
}

void UploadPixelMaterial(dev::Context* ctx) {
  if (!CreateConstantBuffer(&g_sm.psMaterial, 32)) return;
  const Description& d = g_sm.desc;
  // Two groups of 16 bytes; the unused floats pad the second to the buffer's 32. Red is the low
  // byte of the fog colour, so 0x0080FF becomes r 1.0, g about 0.502 and b 0. The alpha reference
  // is scaled the same way, 128 becoming about 0.502.
  struct {
    int32_t fog;
    float r, g, b;
    int32_t alphaTest;
    float alphaRef;
    float unused[2];
  } data = {d.fogEnable ? 1 : 0,
            float(d.fogColour & 0xFF) / 255.0f,
            float((d.fogColour >> 8) & 0xFF) / 255.0f,
            float((d.fogColour >> 16) & 0xFF) / 255.0f,
            d.alphaTestEnable ? 1 : 0,
            float(d.alphaRef) / 255.0f,
            {0, 0}};
  ctx->UpdateSubresource(g_sm.psMaterial, &data, sizeof data);
  ctx->SetPSConstantBuffers(0, 1, &g_sm.psMaterial);
}

bool SameSampler(const dev::SamplerDesc& a, const dev::SamplerDesc& b) {
  // Every field that CreateSamplers fills in must be compared here. One left out could change
  // without the stage getting a new object.
  return a.filter == b.filter && a.addressU == b.addressU && a.addressV == b.addressV && a.mipBias == b.mipBias &&
         a.maxAnisotropy == b.maxAnisotropy && a.minLod == b.minLod && a.maxLod == b.maxLod;
}

// Creates the sampler objects of the flagged stages, keeping a stage's object
// where its description did not change (the batcher flags every stage at
// each state change); gives 1 + the highest stage flagged, 0 for none.
int CreateSamplers() {
  int result = 0;
  for (int s = 0; s < kSamplerStages; ++s) {
    const uint32_t bit = 0x10u << s;
    if (!(g_StateManagerFlags & bit)) continue;
    const SamplerFields& f = g_sm.desc.samplers[s];
    dev::SamplerDesc sd;
    // Mip value 2 selects anisotropic filtering and overrides the min and mag settings. Otherwise
    // each of the three is linear for 1 and point for any other value.
    if (f.mip == 2) {
      sd.filter = dev::kFilterAnisotropic;
    } else {
      sd.filter = (f.min == 1 ? uint32_t(dev::kFilterMinLinear) : 0u) | (f.mag == 1 ? uint32_t(dev::kFilterMagLinear) : 0u) |
                  (f.mip == 1 ? uint32_t(dev::kFilterMipLinear) : 0u);
    }
    // Only 0 wraps; every other address number clamps.
    sd.addressU = f.addressU == 0 ? dev::AddressMode::Wrap : dev::AddressMode::Clamp;
    sd.addressV = f.addressV == 0 ? dev::AddressMode::Wrap : dev::AddressMode::Clamp;
    sd.mipBias = f.mipBias;
    // Kept within 1 to 16: 0 becomes 1 and 40 becomes 16.
    sd.maxAnisotropy = uint32_t(f.maxAniso < 1 ? 1 : (f.maxAniso > 16 ? 16 : f.maxAniso));
    sd.minLod = f.minLod;
    sd.maxLod = f.maxLod;
    // The flag and the result are settled before the test for an unchanged description, so a stage
    // that keeps its object still counts among those to bind.
    g_StateManagerFlags &= ~bit;
    result = s + 1;
    // The null test is needed besides the comparison, because Release drops the objects but leaves
    // samplerDescs, which would then match an object that is gone.
    if (g_sm.samplers[s] != nullptr && SameSampler(sd, g_sm.samplerDescs[s])) continue;
    ReleaseObject(g_sm.samplers[s]);
    GR_D3D_CheckResult(GR_D3D_Device()->CreateSamplerState(sd, &g_sm.samplers[s]), "", "", 0);
    g_sm.samplerDescs[s] = sd;
  }
  return result;
}

}  // namespace

// Float states travel as raw bits in the uint32_t tables: 1.0f is 0x3F800000. The setters
// therefore compare bits, and 0.0f and -0.0f count as different values. memcpy does the conversion
// without breaking the aliasing rules.
uint32_t RenderState_FromFloat(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

float RenderState_ToFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// ---------------------------------------------------------------------------
// RenderStateManager

void RenderStateManager::Init() {
  // Applied and wanted start out equal, yet every dirty bit is set further down. Without that the
  // first Flush would push nothing and the description would never receive the defaults.
  std::memcpy(g_rs.appliedRender, kRenderDefaults, sizeof kRenderDefaults);
  std::memcpy(g_rs.wantedRender, kRenderDefaults, sizeof kRenderDefaults);
  for (int s = 0; s < kSamplerStages; ++s) {
    std::memcpy(&g_rs.appliedSampler[s * kSamplerKinds], kSamplerDefaults, sizeof kSamplerDefaults);
    std::memcpy(&g_rs.wantedSampler[s * kSamplerKinds], kSamplerDefaults, sizeof kSamplerDefaults);
    g_rs.textures[s] = nullptr;
  }
  g_rs.renderDirty = (uint64_t(1) << kRenderStateCount) - 1;
  g_rs.samplerDirty[0] = ~uint64_t(0);
  // The 80 sampler states fill the first word and 16 bits of the second, giving 0xFFFF here. Bits
  // above that belong to no state.
  g_rs.samplerDirty[1] = (uint64_t(1) << (kSamplerStates - 64)) - 1;
  RecomputeAnyDirty();
}

void RenderStateManager::SetState(int index, uint32_t value) {
  if (index < 0 || index >= kRenderStateCount) return;
  if (g_rs.wantedRender[index] == value) return;
  const uint64_t bit = uint64_t(1) << index;
  // Going back to the applied value clears the bit again. With 0 applied, setting 1 and then 0
  // before a flush leaves the state unmarked, so the pair does not split a batch.
  if (value != g_rs.appliedRender[index]) g_rs.renderDirty |= bit;
  else g_rs.renderDirty &= ~bit;
  g_rs.wantedRender[index] = value;
  RecomputeAnyDirty();
}

void RenderStateManager::SetSamplerState(int stage, int kind, uint32_t value) {
  if (stage < 0 || stage >= kSamplerStages || kind < 0 || kind >= kSamplerKinds) return;
  const int j = stage * kSamplerKinds + kind;
  if (g_rs.wantedSampler[j] == value) return;
  // State 73 (stage 7, kind 3) is found in word 73 >> 6 = 1 at bit 73 & 63 = 9. The rest follows
  // SetState, including the clearing of the bit on a return to the applied value.
  const uint64_t bit = uint64_t(1) << (j & 63);
  if (value != g_rs.appliedSampler[j]) g_rs.samplerDirty[j >> 6] |= bit;
  else g_rs.samplerDirty[j >> 6] &= ~bit;
  g_rs.wantedSampler[j] = value;
  RecomputeAnyDirty();
}

// Gives the wanted value, which may not have been flushed yet. An index out of range reads as 0,
// the same as a state that is 0.
uint32_t RenderStateManager::GetState(int index) {
  return (index >= 0 && index < kRenderStateCount) ? g_rs.wantedRender[index] : 0;
}

uint32_t RenderStateManager::GetSamplerState(int stage, int kind) {
  if (stage < 0 || stage >= kSamplerStages || kind < 0 || kind >= kSamplerKinds) return 0;
  return g_rs.wantedSampler[stage * kSamplerKinds + kind];
}

// Unlike GetSamplerState, gives what the last Flush pushed, so it lags behind until the next one.
uint32_t RenderStateManager::GetAppliedSamplerState(int stage, int kind) {
  if (stage < 0 || stage >= kSamplerStages || kind < 0 || kind >= kSamplerKinds) return 0;
  return g_rs.appliedSampler[stage * kSamplerKinds + kind];
}

// Only records the pointer: no dirty bit is set and no ownership taken. Callers that need a batch
// closed or a sampler flagged must see to it themselves.
void RenderStateManager::SetTexture(int stage, GpuTexture* texture) {
  if (stage >= 0 && stage < kSamplerStages) g_rs.textures[stage] = texture;
}

GpuTexture* RenderStateManager::GetTexture(int stage) {
  return (stage >= 0 && stage < kSamplerStages) ? g_rs.textures[stage] : nullptr;
}

void RenderStateManager::ForgetTexture(GpuTexture* texture) {
  if (!texture) return;
  for (GpuTexture*& t : g_rs.textures)
    if (t == texture) t = nullptr;
  // All slots are searched, not just those below depth. A pointer left behind would later be
  // handed to GR_SetTexture by PopState.
  for (GpuStateSnapshot& slot : g_rs.stack)
    for (GpuTexture*& t : slot.textures)
      if (t == texture) t = nullptr;
}

void RenderStateManager::Flush() {
  if (g_rs.renderDirty) {
    for (int i = 0; i < kRenderStateCount; ++i) {
      if (!(g_rs.renderDirty & (uint64_t(1) << i))) continue;
      // This changes only the description and its flags. The device sees the new value at the next
      // Apply.
      StateManager_ApplyRenderState(i, g_rs.wantedRender[i]);
      g_rs.appliedRender[i] = g_rs.wantedRender[i];
    }
    g_rs.renderDirty = 0;
  }
  if (g_rs.samplerDirty[0] | g_rs.samplerDirty[1]) {
    for (int j = 0; j < kSamplerStates; ++j) {
      if (!(g_rs.samplerDirty[j >> 6] & (uint64_t(1) << (j & 63)))) continue;
      // The division and remainder undo the index: 65 gives stage 6, kind 5.
      StateManager_ApplySamplerState(j / kSamplerKinds, j % kSamplerKinds, g_rs.wantedSampler[j]);
      g_rs.appliedSampler[j] = g_rs.wantedSampler[j];
    }
    g_rs.samplerDirty[0] = g_rs.samplerDirty[1] = 0;
  }
  g_rs.anyDirty = 0;
}

void RenderStateManager::ForceApplyAll() {
  g_rs.renderDirty = (uint64_t(1) << kRenderStateCount) - 1;
  g_rs.samplerDirty[0] = ~uint64_t(0);
  g_rs.samplerDirty[1] = (uint64_t(1) << (kSamplerStates - 64)) - 1;
  RecomputeAnyDirty();
  // The batch flush runs Flush, which now pushes all states, even those whose value did not
  // change. This brings the description back in line after something wrote to it directly.
  VertexBuilder_Flush();
}

int RenderStateManager::WriteStates(uint32_t* out) {
  // State 0 is left out and state i lands at out[i - 1], so out needs room for 37 values, which is
  // also the count returned.
  for (int i = 1; i < kRenderStateCount; ++i) out[i - 1] = g_rs.wantedRender[i];
  return kRenderStateCount - 1;
}

uint64_t RenderStateManager::AnyDirty() { return g_rs.anyDirty; }

void RenderStateManager::PushState() {
  GpuStateSnapshot& slot = g_rs.stack[g_rs.depth];
  // The wanted values are saved, so a state set just before the push is kept even though it was
  // not flushed.
  std::memcpy(slot.render, g_rs.wantedRender, sizeof slot.render);
  std::memcpy(slot.sampler, g_rs.wantedSampler, sizeof slot.sampler);
  std::memcpy(slot.textures, g_rs.textures, sizeof slot.textures);
  // depth stops at the last slot, which keeps the index used above inside the array however often
  // the game pushes.
  if (g_rs.depth < kGpuStateStackSlots - 1) ++g_rs.depth;
  else Console_Printf("GPU state stack has run out of space\n");
}

void RenderStateManager::PopState(bool restoreTextures) {
  if (g_rs.depth >= 1) --g_rs.depth;
  else Console_Printf("Attempting to drop below bottom of GPU state stack\n");
  const GpuStateSnapshot& slot = g_rs.stack[g_rs.depth];
  // Going through the setters marks only the states that differ from the applied ones, so a push
  // and pop with no change between them leaves the batch whole.
  for (int i = 0; i < kRenderStateCount; ++i) SetState(i, slot.render[i]);
  for (int j = 0; j < kSamplerStates; ++j) SetSamplerState(j / kSamplerKinds, j % kSamplerKinds, slot.sampler[j]);
  if (restoreTextures) {
    // Textures have no dirty bit that would close the batch, so it is flushed by hand before the
    // stages change.
    VertexBuilder_Flush();
    for (int s = 0; s < kSamplerStages; ++s) GR_SetTexture(s, slot.textures[s]);
  }
}

uint32_t RenderStateManager::PeekPrevState(int index) {
  if (g_rs.depth == 0) {
    Console_Printf("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
    return 0;
  }
  if (index < 0 || index >= kRenderStateCount) return 0;
  // The newest snapshot sits one below depth: with two pushed it is slot 1. Nothing is popped.
  return g_rs.stack[g_rs.depth - 1].render[index];
}

int RenderStateManager::StackDepth() { return g_rs.depth; }

void GR_SetInterpolation(bool linear) {
  // Sets all stages alike and leaves the mip filter as it is.
  for (int s = 0; s < kSamplerStages; ++s) {
    RenderStateManager::SetSamplerState(s, SS_MAGFILTER, linear ? 1 : 0);
    RenderStateManager::SetSamplerState(s, SS_MINFILTER, linear ? 1 : 0);
  }
}

// Stage 0's magnifying filter answers for all stages, so a change made to another stage alone does
// not show here.
bool GR_GetInterpolation() { return RenderStateManager::GetSamplerState(0, SS_MAGFILTER) == 1; }

void GR_SetBlendModeKind(int kind) {
  // The numbers are those of BlendFactor. The default mixes by source alpha, kind 1 adds the
  // source scaled by its alpha, and kind 3 uses no source colour and only darkens: a white source
  // leaves destination times (1 - 1) = 0. Blend enable and equation are not touched.
  uint32_t src = 5, dest = 6;
  switch (kind) {
    case 1: src = 5; dest = 2; break;
    case 2: src = 5; dest = 4; break;
    case 3: src = 1; dest = 4; break;
    default: break;
  }
  RenderStateManager::SetState(RS_SRCBLEND, src);
  RenderStateManager::SetState(RS_DESTBLEND, dest);
  RenderStateManager::SetState(RS_SRCBLENDALPHA, src);
  RenderStateManager::SetState(RS_DESTBLENDALPHA, dest);
}

void GR_SetLighting(bool on) { RenderStateManager::SetState(RS_LIGHTING, on ? 1 : 0); }

// ---------------------------------------------------------------------------
// StateManager

void StateManager_ApplyRenderState(int index, uint32_t value) {
  // Each case stores the field and flags every object or block built from it. A new field must do
  // both, or it reaches the device only when something else raises the same flag. Indices without
  // a case change nothing.
  Description& d = g_sm.desc;
  const bool on = value != 0;
  switch (index) {
    case RS_ZTESTENABLE: d.depthEnable = on; g_StateManagerFlags |= kFlagDepthStencil; break;
    case RS_FILLMODE: d.fillMode = value; g_StateManagerFlags |= kFlagRaster; break;
    case RS_ZWRITEENABLE: d.depthWrite = on; g_StateManagerFlags |= kFlagDepthStencil; break;
    case RS_ALPHATESTENABLE: d.alphaTestEnable = on; g_StateManagerFlags |= kFlagPixelMaterial; break;
    case RS_SRCBLEND: d.srcBlend = value; g_StateManagerFlags |= kFlagBlend; break;
    case RS_DESTBLEND: d.destBlend = value; g_StateManagerFlags |= kFlagBlend; break;
    case RS_CULLMODE: d.cullMode = value; g_StateManagerFlags |= kFlagRaster; break;
    case RS_ZFUNC: d.depthFunc = value; g_StateManagerFlags |= kFlagDepthStencil; break;
    case RS_ALPHAREF: d.alphaRef = value; g_StateManagerFlags |= kFlagPixelMaterial; break;
    case RS_ALPHABLENDENABLE: d.blendEnable = on; g_StateManagerFlags |= kFlagBlend; break;
    // The fog switch is present in both the vertex and the pixel constants, so both blocks must be
    // refreshed or the two stages would disagree.
    case RS_FOGENABLE: d.fogEnable = on; g_StateManagerFlags |= kFlagPixelMaterial | kFlagVertexMaterial; break;
    case RS_FOGCOLOR: d.fogColour = value; g_StateManagerFlags |= kFlagPixelMaterial; break;
    case RS_FOGSTART: d.fogStart = RenderState_ToFloat(value); g_StateManagerFlags |= kFlagVertexMaterial; break;
    case RS_FOGEND: d.fogEnd = RenderState_ToFloat(value); g_StateManagerFlags |= kFlagVertexMaterial; break;
    case RS_LIGHTING: d.lightingEnable = on; g_StateManagerFlags |= kFlagVertexMaterial; break;
    case RS_COLORWRITEENABLE: d.writeMask = value; g_StateManagerFlags |= kFlagBlend; break;
    case RS_STENCILENABLE: d.stencilEnable = on; g_StateManagerFlags |= kFlagDepthStencil; break;
    case RS_STENCILFAIL: d.stencilFail = value; g_StateManagerFlags |= kFlagDepthStencil; break;
    case RS_STENCILZFAIL: d.stencilDepthFail = value; g_StateManagerFlags |= kFlagDepthStencil; break;
    case RS_STENCILPASS: d.stencilPass = value; g_StateManagerFlags |= kFlagDepthStencil; break;
    case RS_STENCILFUNC: d.stencilFunc = value; g_StateManagerFlags |= kFlagDepthStencil; break;
    // The reference value is not in the state object but is passed when the object is bound, which
    // happens under the same flag.
    case RS_STENCILREF: d.stencilRef = value; g_StateManagerFlags |= kFlagDepthStencil; break;
    case RS_STENCILMASK: d.stencilReadMask = value; g_StateManagerFlags |= kFlagDepthStencil; break;
    case RS_STENCILWRITEMASK: d.stencilWriteMask = value; g_StateManagerFlags |= kFlagDepthStencil; break;
    case RS_SRCBLENDALPHA: d.srcBlendAlpha = value; g_StateManagerFlags |= kFlagBlend; break;
    case RS_DESTBLENDALPHA: d.destBlendAlpha = value; g_StateManagerFlags |= kFlagBlend; break;
    case RS_BLENDOP: d.blendOp = value; g_StateManagerFlags |= kFlagBlend; break;
    case RS_BLENDOPALPHA: d.blendOpAlpha = value; g_StateManagerFlags |= kFlagBlend; break;
    default: break;
  }
}

// The field is stored even for a stage with no texture, where no flag is raised. Such a stage
// takes up its settings once StateManager_MarkSamplerDirty flags it.
void StateManager_ApplySamplerState(int stage, int kind, uint32_t value) {
  if (stage < 0 || stage >= kSamplerStages) return;
  SamplerFields& f = g_sm.desc.samplers[stage];
  switch (kind) {
    case SS_MAGFILTER: f.mag = int32_t(value); break;
    case SS_MINFILTER: f.min = int32_t(value); break;
    case SS_ADDRESSU: f.addressU = int32_t(value); break;
    case SS_ADDRESSV: f.addressV = int32_t(value); break;
    case SS_MIPFILTER: f.mip = int32_t(value); break;
    case SS_MINMIP: f.minLod = RenderState_ToFloat(value); break;
    case SS_MAXMIP: f.maxLod = RenderState_ToFloat(value); break;
    case SS_MIPBIAS: f.mipBias = RenderState_ToFloat(value); break;
    case SS_MAXANISO: f.maxAniso = int32_t(value); break;
    default: return;  // kind 9 has no field
  }
  // The sampler object is made only for a stage with a texture bound.
  if (RenderStateManager::GetTexture(stage) != nullptr)
    g_StateManagerFlags |= 0x10u << stage;
}

void StateManager_MarkSamplerDirty(int stage) {
  if (stage >= 0 && stage < kSamplerStages) g_StateManagerFlags |= 0x10u << stage;
}

// Sets the fields named here and leaves the rest. The render state manager is not told, so its
// applied values can differ from the description until RenderStateManager::ForceApplyAll pushes
// them again.
void StateManager_Reset() {
  Description& d = g_sm.desc;
  d.srcBlend = d.srcBlendAlpha = 2;   // one
  d.destBlend = d.destBlendAlpha = 1;  // zero
  d.cullMode = 0;
  d.lightingEnable = true;
  d.blendEnable = false;
  d.depthEnable = true;
  d.fillMode = 3;
  // 0x3FFE is every flag except the matrices (0x1) and the lights (0x4000), neither of which comes
  // from the description.
  g_StateManagerFlags |= 0x3FFE;
}

void StateManager_Save() { g_sm.saved = g_sm.desc; }

void StateManager_Restore() {
  // Everything built from the description is flagged, as there is no record of which fields differ
  // from the saved copy.
  g_sm.desc = g_sm.saved;
  g_StateManagerFlags |= 0x3FFE;
}

void StateManager_SetFlags(uint32_t flags) { g_StateManagerFlags |= flags; }

// Looks at the flushed description, so a state that is set but still dirty does not count yet.
bool StateManager_PlainPixels() { return !g_sm.desc.alphaTestEnable && !g_sm.desc.fogEnable; }

void StateManager_SetLightsBlock(const void* block) {
  // Reads exactly kLightsBlockBytes from block, which the caller may reuse afterwards.
  std::memcpy(g_sm.lights, block, kLightsBlockBytes);
  g_StateManagerFlags |= kFlagLights;
}

void StateManager::Apply(bool builtInShaders) {
  if (g_StateManagerFlags == 0) return;
  dev::Device* device = GR_D3D_Device();
  dev::Context* ctx = GR_D3D_Context();
  // Without a device the flags are kept, so the work is done by the first Apply that finds one.
  if (!device || !ctx) return;
  const Description& d = g_sm.desc;
  // These constants serve only the built-in shaders. With a game shader they are skipped and their
  // flags survive the mask at the end.
  if (builtInShaders) {
    if (g_StateManagerFlags & kFlagMatrices) UploadMatrices(ctx);
    if (g_StateManagerFlags & kFlagVertexMaterial) UploadVertexMaterial(ctx);
    if (g_StateManagerFlags & kFlagLights) UploadLights(ctx);
    if (g_StateManagerFlags & kFlagPixelMaterial) UploadPixelMaterial(ctx);
  }
  if (g_StateManagerFlags & kFlagBlend) {
    ReleaseObject(g_sm.blend);
    dev::BlendDesc bd;
    bd.enable = d.blendEnable;
    bd.srcColor = BlendFactor(d.srcBlend);
    bd.dstColor = BlendFactor(d.destBlend);
    bd.colorOp = Equation(d.blendOp);
    bd.srcAlpha = AlphaBlendFactor(d.srcBlendAlpha);
    bd.dstAlpha = AlphaBlendFactor(d.destBlendAlpha);
    bd.alphaOp = Equation(d.blendOpAlpha);
    bd.writeMask = uint8_t(d.writeMask & 15);
    if (GR_D3D_CheckResult(device->CreateBlendState(bd, &g_sm.blend), "GR_D3D_Device->CreateBlendState", __FILE__,
                           __LINE__)) {
      // The object is bound only if it was created, with a constant blend factor of zero in every
      // channel.
      static const float kZeroFactor[4] = {0, 0, 0, 0};
      ctx->SetBlendState(g_sm.blend, kZeroFactor);
    }
  }
  if (g_StateManagerFlags & kFlagDepthStencil) {
    ReleaseObject(g_sm.depthStencil);
    dev::DepthStencilDesc dd;
    dd.depthEnable = d.depthEnable;
    dd.depthWrite = d.depthWrite;
    dd.depthFunc = Compare(d.depthFunc);
    dd.stencilEnable = d.stencilEnable;
    dd.stencilReadMask = uint8_t(d.stencilReadMask & 0xFF);
    dd.stencilWriteMask = uint8_t(d.stencilWriteMask & 0xFF);
    dev::StencilFaceDesc face;
    face.fail = StencilOperation(d.stencilFail);
    face.depthFail = StencilOperation(d.stencilDepthFail);
    face.pass = StencilOperation(d.stencilPass);
    face.func = Compare(d.stencilFunc);
    // Both faces share one set of stencil operations, since the game has only one.
    dd.front = dd.back = face;
    if (GR_D3D_CheckResult(device->CreateDepthStencilState(dd, &g_sm.depthStencil),
                           "GR_D3D_Device->CreateDepthStencilState", __FILE__, __LINE__))
      ctx->SetDepthStencilState(g_sm.depthStencil, d.stencilRef);
  }
  if (g_StateManagerFlags & kFlagRaster) {
    ReleaseObject(g_sm.raster);
    dev::RasterizerDesc rd;
    // Fill modes 1 and 2 both draw as wireframe; every other number is solid.
    rd.fill = (d.fillMode == 1 || d.fillMode == 2) ? dev::FillMode::Wireframe : dev::FillMode::Solid;
    rd.cull = d.cullMode == 1 ? dev::CullMode::Front : (d.cullMode == 2 ? dev::CullMode::Back : dev::CullMode::None);
    rd.frontCounterClockwise = false;
    rd.depthClip = true;
    // The scissor test is on for every draw, so the bound scissor rectangle limits all output and
    // must span the whole target when no clipping is wanted.
    rd.scissorEnable = true;
    if (GR_D3D_CheckResult(device->CreateRasterizerState(rd, &g_sm.raster), "GR_D3D_Device->CreateRasterizerState",
                           __FILE__, __LINE__))
      ctx->SetRasterizerState(g_sm.raster);
  }
  if (g_StateManagerFlags & kFlagSamplers) {
    const int n = CreateSamplers();
    // Binds slots 0 to n - 1 in one call. Lower stages that were not flagged simply get their
    // current object again.
    if (n > 0) ctx->SetSamplers(0, uint32_t(n), g_sm.samplers);
  }
  // CreateSamplers has already cleared the stage bits, so a built-in draw ends with no flags. A
  // game shader keeps the constant flags for the next built-in draw: 0x3002 builds the blend state
  // and leaves 0x3000.
  g_StateManagerFlags &= builtInShaders ? kFlagSamplers : (kFlagMatrices | kFlagPixelMaterial | kFlagVertexMaterial | kFlagLights);
}

// Drops the device objects but keeps the description, the lights and the game's states, so
// everything can be built again on another device.
void StateManager::Release() {
  ReleaseObject(g_sm.blend);
  ReleaseObject(g_sm.raster);
  ReleaseObject(g_sm.depthStencil);
  for (dev::SamplerState*& s : g_sm.samplers) ReleaseObject(s);
  ReleaseObject(g_sm.vsMatrices);
  ReleaseObject(g_sm.vsMaterial);
  ReleaseObject(g_sm.vsLights);
  ReleaseObject(g_sm.psMaterial);
  // Sets all 15 flags, so the next Apply with built-in shaders rebuilds and binds everything
  // released above.
  g_StateManagerFlags = ~0u & 0x7FFF;
}
