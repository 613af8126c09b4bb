// Signed-distance-field text: the effects record of each font, and the
// shader passes that text drawing puts around every pass over its lines.
//
// An SDF glyph image stores, in its alpha, the distance to the glyph's edge:
// 0.5 on the edge, more inside. The three shaders turn distances into a sharp
// core with optional outline and glow ("__zb_sdf_effect_shader"), a plain core
// ("__zb_sdf_shader") or a soft blurred shadow ("__zb_sdf_blur_shader").
// Thresholds are distances mapped into that alpha range for the font's spread.
#include <algorithm>
#include <cmath>
#include <cstring>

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

#define KW_SDF_HEADER                                                         \
  "#version 330 core\n"                                                      \
  "uniform sampler2D simpleTexture;\n"                                       \
  "layout(std140) uniform SdfPS1 {\n"                                        \
  "  vec4 kw_SDF_Dist_UV;\n"          /* xy: texture size x 0.4 / spread */ \
  "  vec4 kw_SDF_Glow_MinMax;\n"      /* xy */                              \
  "  vec4 kw_SDF_Glow_Col;\n"                                                \
  "  vec4 kw_SDF_Outline_Thresh;\n"   /* x */                               \
  "  vec4 kw_SDF_Outline_Col;\n"                                             \
  "  vec4 kw_SDF_Core_Thresh;\n"      /* x */                               \
  "  vec4 kw_SDF_Core_Col;\n"                                                \
  "  vec4 kw_SDF_Draw;\n"             /* x glow, y outline (0 or 1) */      \
  "  vec4 kw_SDF_Blur_MinMax;\n"      /* xy */                              \
  "  vec4 kw_SDF_Blur_Col;\n"                                                \
  "};\n"                                                                     \
  "in vec4 v_Colour;\n"                                                      \
  "in vec2 v_TexCoord;\n"                                                    \
  "in float v_Fog;\n"                                                        \
  "out vec4 o_Colour;\n"                                                     \
  /* Half the width of the edge's soft band, in distance units. */          \
  "float Band() { return max(length(fwidth(v_TexCoord) * kw_SDF_Dist_UV.xy), 0.0001); }\n"                    \
  /* 0 below e.x rising to 1 at e.y; a hard edge when they meet. */         \
  "float Ramp(vec2 e, float d) { return e.y > e.x ? smoothstep(e.x, e.y, d) : step(e.x, d); }\n"

const char* const kPlainPS = KW_SDF_HEADER
    "void main() {\n"
    "  float d = texture(simpleTexture, v_TexCoord).a;\n"
    "  float b = Band();\n"
    "  o_Colour = vec4(v_Colour.rgb, v_Colour.a * smoothstep(0.5 - b, 0.5 + b, d));\n"
    "}\n";

const char* const kEffectPS = KW_SDF_HEADER
    "void main() {\n"
    "  float d = texture(simpleTexture, v_TexCoord).a;\n"
    "  float b = Band();\n"
    "  vec4 c = vec4(0.0);\n"
    "  if (kw_SDF_Draw.x > 0.5) {\n"
    "    float g = Ramp(kw_SDF_Glow_MinMax.xy, d);\n"
    "    c = vec4(kw_SDF_Glow_Col.rgb, kw_SDF_Glow_Col.a * g);\n"
    "  }\n"
    "  if (kw_SDF_Draw.y > 0.5) {\n"
    "    float o = smoothstep(kw_SDF_Outline_Thresh.x - b, kw_SDF_Outline_Thresh.x + b, d);\n"
    "    c = mix(c, vec4(kw_SDF_Outline_Col.rgb, kw_SDF_Outline_Col.a), o);\n"
    "  }\n"
    "  float k = smoothstep(kw_SDF_Core_Thresh.x - b, kw_SDF_Core_Thresh.x + b, d);\n"
    "  c = mix(c, vec4(kw_SDF_Core_Col.rgb * v_Colour.rgb, kw_SDF_Core_Col.a), k);\n"
    "  o_Colour = vec4(c.rgb, c.a * v_Colour.a);\n"
    "}\n";

const char* const kBlurPS = KW_SDF_HEADER
    "void main() {\n"
    "  float d = texture(simpleTexture, v_TexCoord).a;\n"
    "  float s = Ramp(kw_SDF_Blur_MinMax.xy, d);\n"
    "  o_Colour = vec4(kw_SDF_Blur_Col.rgb, kw_SDF_Blur_Col.a * s * v_Colour.a);\n"
    "}\n";

// Mirrors the uniform block above.
struct SdfConstants {
  float distUV[4];
  float glowMinMax[4];
  float glowCol[4];
  float outlineThresh[4];
  float outlineCol[4];
  float coreThresh[4];
  float coreCol[4];
  float draw[4];
  float blurMinMax[4];
  float blurCol[4];
};

enum PassKind { kNone = -1, kPlain = 0, kEffects = 1, kBlur = 2 };

struct SdfState {
  int shaders[3] = {-1, -1, -1};  // by pass kind
  int generation = -1;            // the batcher's shader generation they were made in
  int active = kNone;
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
  const int generation = VertexBuilder_ShaderGeneration();
  if (g_sdf.generation == generation && g_sdf.shaders[0] >= 0) return;
  g_sdf.generation = generation;
  g_sdf.shaders[kPlain] = VertexBuilder_AddTexturedPixelShader(kPlainPS);
  g_sdf.shaders[kEffects] = VertexBuilder_AddTexturedPixelShader(kEffectPS);
  g_sdf.shaders[kBlur] = VertexBuilder_AddTexturedPixelShader(kBlurPS);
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
  Font_InitSDFShaders();
  if (g_sdf.shaders[kind] < 0 || g_sdf.active != kNone) return;
  const float s = SpreadOf(font), k = 0.4f / s, t = 1.0f / (2.0f * s);
  auto thr = [t](float d) { return std::clamp(1.0f - (d * t + 0.5f), 0.001f, 0.9999f); };
  SdfConstants c{};
  c.distUV[0] = float(slot->textureWidth) * k;
  c.distUV[1] = float(slot->textureHeight) * k;
  if (kind == kEffects) {
    c.draw[0] = fx.glowEnable ? 1.0f : 0.0f;
    c.draw[1] = fx.outlineEnable ? 1.0f : 0.0f;
    c.glowMinMax[0] = thr(fx.thickness + fx.glowEnd);
    c.glowMinMax[1] = thr(fx.thickness + fx.glowStart);
    Colour4(c.glowCol, fx.glowColour, fx.glowAlpha);
    c.outlineThresh[0] = thr(fx.thickness + fx.outlineDistance);
    Colour4(c.outlineCol, fx.outlineColour, fx.outlineAlpha);
    c.coreThresh[0] = thr(fx.thickness);
    Colour4(c.coreCol, fx.coreColour, fx.coreAlpha);
  } else if (kind == kBlur) {
    const float h = fx.dropShadowSoftness * 0.5f;
    c.blurMinMax[0] = thr(fx.thickness + h);
    c.blurMinMax[1] = 1.0f - ((fx.thickness - h) * t + 0.5f);
    Colour4(c.blurCol, fx.dropShadowColour, fx.dropShadowAlpha);
  }
  VertexBuilder_SetTexturedPixelShader(g_sdf.shaders[kind], &c, sizeof c);
  g_sdf.savedMag = RenderStateManager::GetSamplerState(0, SS_MAGFILTER);
  g_sdf.savedMin = RenderStateManager::GetSamplerState(0, SS_MINFILTER);
  RenderStateManager::SetSamplerState(0, SS_MAGFILTER, 1);
  RenderStateManager::SetSamplerState(0, SS_MINFILTER, 1);
  g_sdf.active = kind;
}

void Font_EndSDFPass() {
  if (g_sdf.active == kNone) return;
  VertexBuilder_SetTexturedPixelShader(-1, nullptr, 0);
  RenderStateManager::SetSamplerState(0, SS_MAGFILTER, g_sdf.savedMag);
  RenderStateManager::SetSamplerState(0, SS_MINFILTER, g_sdf.savedMin);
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
