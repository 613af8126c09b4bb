// Signed-distance-field text: the effects record of each font, and the
// shader passes that text drawing puts around every pass over its lines.
//
// An SDF glyph image stores, in its alpha, the distance to the glyph's edge:
// 0.5 on the edge, more inside. The data package carries three shaders that
// turn distances into a sharp core with optional outline and glow
// ("__zb_sdf_effect_shader"), a plain core ("__zb_sdf_shader") or a soft
// blurred shadow ("__zb_sdf_blur_shader"); they are found by name once the
// package is read. A kind whose shader the package lacks draws its text with
// the default pipeline (the raw distance image). Thresholds are distances
// mapped into the alpha range for the font's spread.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Internal.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"

namespace {

enum PassKind { kNone = -1, kPlain = 0, kEffects = 1, kBlur = 2 };

// The uniforms the passes set, each found in the shaders that use it.
enum Uniform {
  kDistUV,
  kDrawGlow,
  kGlowMinMax,
  kGlowCol,
  kDrawOutline,
  kOutlineThresh,
  kOutlineCol,
  kCoreThresh,
  kCoreCol,
  kBlurMinMax,
  kBlurCol,
  kUniformCount
};
const char* const kUniformNames[kUniformCount] = {
    "kw_SDF_Dist_UV",     "kw_SDF_DrawGlow",       "kw_SDF_Glow_MinMax", "kw_SDF_Glow_Col",
    "kw_SDF_DrawOutline", "kw_SDF_Outline_Thresh", "kw_SDF_Outline_Col", "kw_SDF_Core_Thresh",
    "kw_SDF_Core_Col",    "kw_SDF_Blur_MinMax",    "kw_SDF_Blur_Col"};

struct ShaderKind {
  const char* name;
  std::vector<Uniform> uniforms;
};
const ShaderKind kKinds[3] = {
    {"__zb_sdf_shader", {kDistUV}},
    {"__zb_sdf_effect_shader",
     {kDistUV, kDrawGlow, kGlowMinMax, kGlowCol, kDrawOutline, kOutlineThresh, kOutlineCol, kCoreThresh, kCoreCol}},
    {"__zb_sdf_blur_shader", {kBlurMinMax, kBlurCol}},
};

struct SdfShader {
  int index = -1;  // in the shader table; -1: the kind is unavailable
  int uniforms[kUniformCount];
};

struct SdfState {
  SdfShader shaders[3];  // by pass kind
  int active = kNone;
  int stage = -1;  // the texture stage whose filters the pass changed
  uint32_t savedMag = 0, savedMin = 0;
};
SdfState g_sdf;

void Colour4(float out[4], uint32_t colour, float alpha) {
  out[0] = float(colour & 0xFF) / 255.0f;
  out[1] = float(colour >> 8 & 0xFF) / 255.0f;
  out[2] = float(colour >> 16 & 0xFF) / 255.0f;
  out[3] = alpha;
}

// A package font always has a spread above 0 when SDF is on.
float SpreadOf(const CFontKW* f) { return float(std::max(f->DrawSpread(), 1)); }

// Sets a uniform of the pass's shader, the current one; a shader without it
// is left as it is.
void Set(const SdfShader& shader, Uniform u, int n, const float* values) {
  if (shader.uniforms[u] >= 0) Shader_SetUniformF(shader.uniforms[u], n, values);
}
void Set(const SdfShader& shader, Uniform u, float value) { Set(shader, u, 1, &value); }

// Reads one effect key; NaN clamps to the upper bound.
bool ReadFloat(ZBObjectBase* s, const char* key, float lo, float hi, float* out) {
  RValue* v = s->FindVarByName(key);
  if (v == nullptr) return false;
  const double d = Value_ToReal(v);
  *out = std::isnan(d) ? hi : float(std::clamp(d, double(lo), double(hi)));
  return true;
}

void ReadBool(ZBObjectBase* s, const char* key, bool* out) {
  if (RValue* v = s->FindVarByName(key)) *out = Value_ToBool(v);
}

void ReadColour(ZBObjectBase* s, const char* key, const char* american, uint32_t* out) {
  RValue* v = s->FindVarByName(key);
  if (v == nullptr) v = s->FindVarByName(american);
  if (v != nullptr) *out = uint32_t(Value_ToInt64(v));
}

}  // namespace

void Font_InitSDFShaders() {
  for (int kind = 0; kind < 3; ++kind) {
    SdfShader& s = g_sdf.shaders[kind];
    s.index = Shader_FindByName(kKinds[kind].name);
    // A shader that failed to build would raise its error at every text
    // draw; its kind draws with the default pipeline instead, as if the
    // package lacked it.
    if (s.index >= 0 && Shader_GetError(s.index, nullptr) != nullptr) s.index = -1;
    for (int u = 0; u < kUniformCount; ++u) s.uniforms[u] = -1;
    if (s.index < 0) continue;
    for (Uniform u : kKinds[kind].uniforms) s.uniforms[u] = Shader_GetUniform(s.index, kUniformNames[u]);
  }
}

bool Font_NeedsShadowPass(CFontKW* font, const FontEffects* effects) {
  // A game shader draws the text as it is: it has no shadow pass.
  if (Shader_Current() >= 0) return false;
  const FontEffects& fx = effects != nullptr ? *effects : font->effects;
  return font->sdfEnabled && fx.effectsEnabled && fx.dropShadowEnable;
}

void Font_BeginSDFPass(CFontKW* font, bool shadowPass, const FontEffects* effects) {
  const int32_t id = font->GlyphTextureId();
  TextureSlot* slot = font->entry != nullptr ? GR_Texture_Get(id) : GR_Texture_Lookup(id);
  if (slot == nullptr || slot->width == 0 || slot->height == 0) return;
  if (font->IsFreeType()) FreeType_SetSpread(font->DrawSpread(), font->name);
  // The glyphs go through a game shader that is set, with its own sampling.
  if (Shader_Current() >= 0) return;
  const FontEffects& fx = effects != nullptr ? *effects : font->effects;
  const int kind = !fx.effectsEnabled ? kPlain : shadowPass && fx.dropShadowEnable ? kBlur : kEffects;
  const SdfShader& shader = g_sdf.shaders[kind];
  if (shader.index < 0 || g_sdf.active != kNone) return;
  Shader_SetPending(shader.index);
  Shader_Commit();
  const float s = SpreadOf(font), k = 0.4f / s, t = 1.0f / (2.0f * s);
  auto thr = [t](float d) { return std::clamp(1.0f - (d * t + 0.5f), 0.001f, 0.9999f); };
  float v[4];
  if (kind != kBlur) {
    v[0] = float(slot->textureWidth) * k;
    v[1] = float(slot->textureHeight) * k;
    Set(shader, kDistUV, 2, v);
  }
  if (kind == kEffects) {
    Set(shader, kDrawGlow, fx.glowEnable ? 1.0f : 0.0f);
    v[0] = thr(fx.thickness + fx.glowEnd);
    v[1] = thr(fx.thickness + fx.glowStart);
    Set(shader, kGlowMinMax, 2, v);
    Colour4(v, fx.glowColour, fx.glowAlpha);
    Set(shader, kGlowCol, 4, v);
    Set(shader, kDrawOutline, fx.outlineEnable ? 1.0f : 0.0f);
    Set(shader, kOutlineThresh, thr(fx.thickness + fx.outlineDistance));
    Colour4(v, fx.outlineColour, fx.outlineAlpha);
    Set(shader, kOutlineCol, 4, v);
    Set(shader, kCoreThresh, thr(fx.thickness));
    Colour4(v, fx.coreColour, fx.coreAlpha);
    Set(shader, kCoreCol, 4, v);
  } else if (kind == kBlur) {
    const float h = fx.dropShadowSoftness * 0.5f;
    v[0] = thr(fx.thickness + h);
    v[1] = 1.0f - ((fx.thickness - h) * t + 0.5f);
    Set(shader, kBlurMinMax, 2, v);
    Colour4(v, fx.dropShadowColour, fx.dropShadowAlpha);
    Set(shader, kBlurCol, 4, v);
  }
  g_sdf.stage = Shader_BaseTextureStage();
  if (g_sdf.stage >= 0) {
    g_sdf.savedMag = RenderStateManager::GetSamplerState(g_sdf.stage, SS_MAGFILTER);
    g_sdf.savedMin = RenderStateManager::GetSamplerState(g_sdf.stage, SS_MINFILTER);
    RenderStateManager::SetSamplerState(g_sdf.stage, SS_MAGFILTER, 1);
    RenderStateManager::SetSamplerState(g_sdf.stage, SS_MINFILTER, 1);
  }
  g_sdf.active = kind;
}

void Font_EndSDFPass() {
  if (g_sdf.active == kNone) return;
  // The commit flushes the pass's glyphs, which sample with the filters in
  // force when they are drawn: the filters go back after it.
  Shader_SetPending(-1);
  Shader_Commit();
  if (g_sdf.stage >= 0) {
    RenderStateManager::SetSamplerState(g_sdf.stage, SS_MAGFILTER, g_sdf.savedMag);
    RenderStateManager::SetSamplerState(g_sdf.stage, SS_MINFILTER, g_sdf.savedMin);
  }
  g_sdf.active = kNone;
}

// ---- the effects record ----

void CFontKW::SetEffects(const RValue* value) {
  if (value == nullptr || Value_Kind(value) != VALUE_OBJECT || value->obj == nullptr) return;
  ZBObjectBase* s = value->obj;
  FontEffects& fx = effects;
  ReadFloat(s, "thickness", -32, 32, &fx.thickness);
  ReadColour(s, "coreColour", "coreColor", &fx.coreColour);
  ReadFloat(s, "coreAlpha", 0, 1, &fx.coreAlpha);
  ReadBool(s, "glowEnable", &fx.glowEnable);
  ReadFloat(s, "glowStart", 0, 64, &fx.glowStart);
  ReadFloat(s, "glowEnd", 0, 64, &fx.glowEnd);
  ReadColour(s, "glowColour", "glowColor", &fx.glowColour);
  ReadFloat(s, "glowAlpha", 0, 1, &fx.glowAlpha);
  ReadBool(s, "outlineEnable", &fx.outlineEnable);
  ReadFloat(s, "outlineDistance", 0, 64, &fx.outlineDistance);
  ReadColour(s, "outlineColour", "outlineColor", &fx.outlineColour);
  ReadFloat(s, "outlineAlpha", 0, 1, &fx.outlineAlpha);
  ReadBool(s, "dropShadowEnable", &fx.dropShadowEnable);
  ReadFloat(s, "dropShadowSoftness", 0, 64, &fx.dropShadowSoftness);
  ReadFloat(s, "dropShadowOffsetX", -HUGE_VALF, HUGE_VALF, &fx.dropShadowOffsetX);
  ReadFloat(s, "dropShadowOffsetY", -HUGE_VALF, HUGE_VALF, &fx.dropShadowOffsetY);
  ReadColour(s, "dropShadowColour", "dropShadowColor", &fx.dropShadowColour);
  ReadFloat(s, "dropShadowAlpha", 0, 1, &fx.dropShadowAlpha);
}

void CFontKW::GetEffectsInfo(RValue* out) const {
  Value_MakeStruct(out);
  ZBObjectBase* s = out->obj;
  const FontEffects& fx = effects;
  s->AddReal("thickness", fx.thickness, 0);
  s->AddReal("coreColour", fx.coreColour, 0);
  s->AddReal("coreAlpha", fx.coreAlpha, 0);
  s->AddBool("glowEnable", fx.glowEnable, 0);
  s->AddReal("glowStart", fx.glowStart, 0);
  s->AddReal("glowEnd", fx.glowEnd, 0);
  s->AddReal("glowColour", fx.glowColour, 0);
  s->AddReal("glowAlpha", fx.glowAlpha, 0);
  s->AddBool("outlineEnable", fx.outlineEnable, 0);
  s->AddReal("outlineDistance", fx.outlineDistance, 0);
  s->AddReal("outlineColour", fx.outlineColour, 0);
  s->AddReal("outlineAlpha", fx.outlineAlpha, 0);
  s->AddBool("dropShadowEnable", fx.dropShadowEnable, 0);
  s->AddReal("dropShadowSoftness", fx.dropShadowSoftness, 0);
  s->AddReal("dropShadowOffsetX", fx.dropShadowOffsetX, 0);
  s->AddReal("dropShadowOffsetY", fx.dropShadowOffsetY, 0);
  s->AddReal("dropShadowColour", fx.dropShadowColour, 0);
  s->AddReal("dropShadowAlpha", fx.dropShadowAlpha, 0);
}
