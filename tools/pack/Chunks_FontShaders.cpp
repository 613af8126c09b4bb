#include "tools/pack/Chunks_FontShaders.h"

#include <string>

namespace pack {

namespace {

constexpr uint32_t kVec4Bytes = 16;

// Shared by the three pixel stages. A glyph image's alpha is the distance to
// the glyph's edge: 0.5 on the edge, more inside. Band() is half the width of
// the edge's soft band in distance units, from the screen-space change of the
// texture coordinate scaled by kw_SDF_Dist_UV (texture size x 0.4 / spread).
const char kPixelFunctions[] =
    "uniform sampler2D kw_BaseTexture;\n"
    "in vec4 v_Colour;\n"
    "in vec2 v_Texcoord;\n"
    "out vec4 o_Colour;\n"
    "float Distance() { return texture(kw_BaseTexture, v_Texcoord).a; }\n"
    "float Band(vec4 distUV) { return max(length(fwidth(v_Texcoord) * distUV.xy), 0.0001); }\n"
    /* 0 below e.x rising to 1 at e.y; a hard edge when they meet. */
    "float Ramp(vec2 e, float d) { return e.y > e.x ? smoothstep(e.x, e.y, d) : step(e.x, d); }\n";

const char kPlainMain[] =
    "void main() {\n"
    "  float d = Distance();\n"
    "  float b = Band(kw_SDF_Dist_UV);\n"
    "  o_Colour = vec4(v_Colour.rgb, v_Colour.a * smoothstep(0.5 - b, 0.5 + b, d));\n"
    "}\n";

const char kEffectMain[] =
    "void main() {\n"
    "  float d = Distance();\n"
    "  float b = Band(kw_SDF_Dist_UV);\n"
    "  vec4 c = vec4(0.0);\n"
    "  if (kw_SDF_DrawGlow.x > 0.5) c = vec4(kw_SDF_Glow_Col.rgb, kw_SDF_Glow_Col.a * Ramp(kw_SDF_Glow_MinMax.xy, d));\n"
    "  if (kw_SDF_DrawOutline.x > 0.5) {\n"
    "    float o = smoothstep(kw_SDF_Outline_Thresh.x - b, kw_SDF_Outline_Thresh.x + b, d);\n"
    "    c = mix(c, kw_SDF_Outline_Col, o);\n"
    "  }\n"
    "  float k = smoothstep(kw_SDF_Core_Thresh.x - b, kw_SDF_Core_Thresh.x + b, d);\n"
    "  c = mix(c, vec4(kw_SDF_Core_Col.rgb * v_Colour.rgb, kw_SDF_Core_Col.a), k);\n"
    "  o_Colour = vec4(c.rgb, c.a * v_Colour.a);\n"
    "}\n";

const char kBlurMain[] =
    "void main() {\n"
    "  float s = Ramp(kw_SDF_Blur_MinMax.xy, Distance());\n"
    "  o_Colour = vec4(kw_SDF_Blur_Col.rgb, kw_SDF_Blur_Col.a * s * v_Colour.a);\n"
    "}\n";

ShaderInfo Make(const char* name, const std::vector<std::string>& uniforms, const char* main) {
  ShaderInfo s = TexturedShader(name);
  std::string block;
  uint32_t offset = 0;
  for (const std::string& u : uniforms) {
    s.pixel.variables.push_back({u, 0, offset, kVec4Bytes, 1, 4, 1, 0});
    block += " vec4 " + u + ";";
    offset += kVec4Bytes;
  }
  s.pixel.buffers = {{"SdfParamsPS0", 0, offset}};
  s.pixel.samplers = {{"kw_BaseTexture", 0}};
  s.pixel.glsl = std::string("#version 330 core\nlayout(std140) uniform SdfParamsPS0 {") + block + " };\n" +
                 kPixelFunctions + main;
  return s;
}

}  // namespace

std::vector<ShaderInfo> DistanceFieldFontShaders() {
  return {
      Make("__zb_sdf_shader", {"kw_SDF_Dist_UV"}, kPlainMain),
      Make("__zb_sdf_effect_shader",
           {"kw_SDF_Dist_UV", "kw_SDF_DrawGlow", "kw_SDF_Glow_MinMax", "kw_SDF_Glow_Col", "kw_SDF_DrawOutline",
            "kw_SDF_Outline_Thresh", "kw_SDF_Outline_Col", "kw_SDF_Core_Thresh", "kw_SDF_Core_Col"},
           kEffectMain),
      Make("__zb_sdf_blur_shader", {"kw_SDF_Blur_MinMax", "kw_SDF_Blur_Col"}, kBlurMain),
  };
}

}  // namespace pack
