// The states by the names gpu_get_state and gpu_set_state use: 26 render
// states by key, and the 10 sampler kinds by name followed by the stage.
#include <cstdio>
#include <cstring>

#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"

namespace {

struct RenderKey {
  const char* key;
  int index;
};
constexpr RenderKey kRenderKeys[] = {
    {"ztestenable", RS_ZTESTENABLE},        {"zwriteenable", RS_ZWRITEENABLE},
    {"alphatestenable", RS_ALPHATESTENABLE}, {"srcblend", RS_SRCBLEND},
    {"destblend", RS_DESTBLEND},            {"cullmode", RS_CULLMODE},
    {"zfunc", RS_ZFUNC},                    {"alphatestref", RS_ALPHAREF},
    {"alphatestfunc", RS_ALPHAFUNC},        {"blendenable", RS_ALPHABLENDENABLE},
    {"fogenable", RS_FOGENABLE},            {"fogcolor", RS_FOGCOLOR},
    {"fogstart", RS_FOGSTART},              {"fogend", RS_FOGEND},
    {"colorwriteenable", RS_COLORWRITEENABLE}, {"stencilenable", RS_STENCILENABLE},
    {"stencilfail", RS_STENCILFAIL},        {"stencilzfail", RS_STENCILZFAIL},
    {"stencilpass", RS_STENCILPASS},        {"stencilfunc", RS_STENCILFUNC},
    {"stencilref", RS_STENCILREF},          {"stencilreadmask", RS_STENCILMASK},
    {"stencilwritemask", RS_STENCILWRITEMASK}, {"sepalphaenable", RS_SEPARATEALPHABLENDENABLE},
    {"srcblendalpha", RS_SRCBLENDALPHA},    {"destblendalpha", RS_DESTBLENDALPHA},
};

// Sampler kinds in kind order.
constexpr const char* kSamplerKeys[kSamplerKinds] = {"magfilter", "minfilter", "addressu", "addressv", "mipfilter",
                                                     "mipmip",    "maxmip",    "mipbias",  "maxaniso", "mipenable"};

bool IsFloatRender(int index) { return index == RS_FOGSTART || index == RS_FOGEND; }
bool IsFloatSampler(int kind) { return kind == SS_MINMIP || kind == SS_MAXMIP || kind == SS_MIPBIAS; }

// Integer states are listed as unsigned numbers (masks of all bits read
// 4294967295), so they are read through 64 bits and keep their low 32: a
// 32-bit read would saturate them.
uint32_t StateWord(const RValue* value, bool isFloat) {
  return isFloat ? RenderState_FromFloat(float(Value_ToReal(value))) : uint32_t(uint64_t(Value_ToInt64(value)));
}

double StateNumber(uint32_t word, bool isFloat) {
  return isFloat ? double(RenderState_ToFloat(word)) : double(word);
}

}  // namespace

void GpuState_Visit(GpuStateVisitor visit, void* user) {
  for (const RenderKey& k : kRenderKeys)
    visit(user, k.key, StateNumber(RenderStateManager::GetState(k.index), IsFloatRender(k.index)),
          IsFloatRender(k.index));
  for (int kind = 0; kind < kSamplerKinds; ++kind) {
    for (int stage = 0; stage < kSamplerStages; ++stage) {
      char key[32];
      std::snprintf(key, sizeof key, "%s%d", kSamplerKeys[kind], stage);
      visit(user, key, StateNumber(RenderStateManager::GetSamplerState(stage, kind), IsFloatSampler(kind)),
            IsFloatSampler(kind));
    }
  }
}

bool GpuState_SetByKey(const char* key, const RValue* value) {
  if (!key) return false;
  for (const RenderKey& k : kRenderKeys) {
    if (std::strcmp(key, k.key) == 0) {
      RenderStateManager::SetState(k.index, StateWord(value, IsFloatRender(k.index)));
      return true;
    }
  }
  for (int kind = 0; kind < kSamplerKinds; ++kind) {
    const size_t n = std::strlen(kSamplerKeys[kind]);
    if (std::strncmp(key, kSamplerKeys[kind], n) != 0) continue;
    // The decimal number after the name is the stage; none means stage 0.
    long stage = 0;
    for (const char* p = key + n; *p >= '0' && *p <= '9'; ++p) {
      stage = stage * 10 + (*p - '0');
      if (stage >= kSamplerStages) return false;  // stages outside 0..7 are ignored
    }
    RenderStateManager::SetSamplerState(int(stage), kind, StateWord(value, IsFloatSampler(kind)));
    return true;
  }
  return false;
}
