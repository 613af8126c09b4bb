// GLSL of the built-in shader pairs.
//
// What they compute:
// - clip position = (x, y, z, 1) x worldviewprojmat (a row vector on the left;
//   the blocks are row-major so the GLSL reads as the maths does);
// - fog factor = (view-space z - fogstart) x rcpfogrange while fog is on, else 0;
// - the pixel is discarded while the alpha test is on and alpharef >= its
//   alpha; fog blends the colour (never the alpha) towards the fog colour;
// - the textured pairs multiply the texel of slot 0 by the vertex colour,
//   settling a texel-edge tie the way coverage does (KW_PS_SAMPLE);
// - the plain pixel shaders do the same with neither alpha test nor fog, for
//   draws with both off: a shader without branches keeps software
//   rasterisers on their quicker paths;
// - the lit pair adds directional and point lights (no attenuation inside a
//   point light's range) to the ambient colour while lighting is on.
#include "runner/gfx/BuiltinShaders.h"

#define KW_GLSL_HEADER "#version 330 core\n"

// The textured pixel shaders' texel read. An image placed on a half pixel
// (a centred text of odd width, a sprite at x.5) puts every pixel centre
// exactly on a texel edge, and with point sampling the texel taken there
// would come down to the rounding of each interpolated coordinate: glyph
// strokes lose or gain a column from one letter to the next, and a frame's
// edge pixels show its neighbour on the page. Reading 1/256 of a pixel
// further right and down settles every such tie one way, the way a
// rasteriser with the usual top-left rule settles which pixels the quad
// covers (its left and top edges count), so the image shows as it does at
// the whole pixel up and left of its place. Under linear filtering the read
// moves by a 256th of a pixel along each axis: at a hard edge of an image
// drawn at scale 1 or more that is one 8-bit step at most, two where two
// hard edges meet in a corner.
#define KW_PS_SAMPLE                                                              \
  "uniform sampler2D simpleTexture;\n"                                           \
  "vec4 Sample(vec2 uv) {\n"                                                    \
  "  return texture(simpleTexture, uv + (1.0 / 256.0) * (dFdx(uv) + dFdy(uv)));\n" \
  "}\n"

#define KW_VS_BLOCKS                                                              \
  "layout(std140, row_major) uniform MatricesVS0 {\n"                             \
  "  mat4 worldmat; mat4 worldviewmat; mat4 worldviewprojmat;\n"                  \
  "};\n"                                                                          \
  "layout(std140) uniform MaterialVS1 {\n"                                        \
  "  int lightingenable; int fogenable; float fogstart; float rcpfogrange;\n"     \
  "} vsMaterial;\n"                                                                          \
  "float FogFactor(vec4 p) {\n"                                                   \
  "  return vsMaterial.fogenable != 0 ? ((p * worldviewmat).z - vsMaterial.fogstart) * vsMaterial.rcpfogrange : 0.0;\n" \
  "}\n"

#define KW_PS_BLOCKS                                                              \
  "layout(std140) uniform MaterialPS0 {\n"                                        \
  "  int fogenable; float fogr; float fogg; float fogb;\n"                        \
  "  int alphatestenable; float alpharef;\n"                                      \
  "} psMaterial;\n"                                                                          \
  "vec4 Finish(vec4 c, float fog) {\n"                                            \
  "  if (psMaterial.alphatestenable != 0 && psMaterial.alpharef >= c.a) discard;\n"                     \
  "  if (psMaterial.fogenable != 0)\n"                                              \
  "    c.rgb = c.rgb + clamp(fog, 0.0, 1.0) * (vec3(psMaterial.fogr, psMaterial.fogg, psMaterial.fogb) - c.rgb);\n" \
  "  return c;\n"                                                                 \
  "}\n"

const char* const kShaderColourVS = KW_GLSL_HEADER KW_VS_BLOCKS
    "layout(location = 0) in vec3 in_Position;\n"
    "layout(location = 1) in vec4 in_Colour;\n"
    "out vec4 v_Colour;\n"
    "out float v_Fog;\n"
    "void main() {\n"
    "  vec4 p = vec4(in_Position, 1.0);\n"
    "  gl_Position = p * worldviewprojmat;\n"
    "  v_Colour = in_Colour;\n"
    "  v_Fog = FogFactor(p);\n"
    "}\n";

const char* const kShaderColourPS = KW_GLSL_HEADER KW_PS_BLOCKS
    "in vec4 v_Colour;\n"
    "in float v_Fog;\n"
    "out vec4 o_Colour;\n"
    "void main() { o_Colour = Finish(v_Colour, v_Fog); }\n";

const char* const kShaderColourPlainPS = KW_GLSL_HEADER
    "in vec4 v_Colour;\n"
    "out vec4 o_Colour;\n"
    "void main() { o_Colour = v_Colour; }\n";

const char* const kShaderTexturedVS = KW_GLSL_HEADER KW_VS_BLOCKS
    "layout(location = 0) in vec3 in_Position;\n"
    "layout(location = 1) in vec4 in_Colour;\n"
    "layout(location = 2) in vec2 in_TexCoord;\n"
    "out vec4 v_Colour;\n"
    "out vec2 v_TexCoord;\n"
    "out float v_Fog;\n"
    "void main() {\n"
    "  vec4 p = vec4(in_Position, 1.0);\n"
    "  gl_Position = p * worldviewprojmat;\n"
    "  v_Colour = in_Colour;\n"
    "  v_TexCoord = in_TexCoord;\n"
    "  v_Fog = FogFactor(p);\n"
    "}\n";

const char* const kShaderTexturedPS = KW_GLSL_HEADER KW_PS_BLOCKS KW_PS_SAMPLE
    "in vec4 v_Colour;\n"
    "in vec2 v_TexCoord;\n"
    "in float v_Fog;\n"
    "out vec4 o_Colour;\n"
    "void main() { o_Colour = Finish(Sample(v_TexCoord) * v_Colour, v_Fog); }\n";

const char* const kShaderTexturedPlainPS = KW_GLSL_HEADER KW_PS_SAMPLE
    "in vec4 v_Colour;\n"
    "in vec2 v_TexCoord;\n"
    "out vec4 o_Colour;\n"
    "void main() { o_Colour = Sample(v_TexCoord) * v_Colour; }\n";

const char* const kShader3DVS = KW_GLSL_HEADER KW_VS_BLOCKS
    "layout(location = 0) in vec3 in_Position;\n"
    "layout(location = 1) in vec3 in_Normal;\n"
    "layout(location = 2) in vec4 in_Colour;\n"
    "layout(location = 3) in vec2 in_TexCoord;\n"
    "out vec4 v_Colour;\n"
    "out vec2 v_TexCoord;\n"
    "out float v_Fog;\n"
    "void main() {\n"
    "  vec4 p = vec4(in_Position, 1.0);\n"
    "  gl_Position = p * worldviewprojmat;\n"
    "  v_Colour = in_Colour;\n"
    "  v_TexCoord = in_TexCoord;\n"
    "  v_Fog = FogFactor(p);\n"
    "}\n";

const char* const kShaderLit3DVS = KW_GLSL_HEADER KW_VS_BLOCKS
    "layout(std140) uniform LightingVS2 {\n"
    "  vec4 ambientcol;\n"
    "  vec4 m_dirlights[16];\n"    // direction, colour per light
    "  vec4 m_pointlights[16];\n"  // position and range, colour per light
    "};\n"
    "layout(location = 0) in vec3 in_Position;\n"
    "layout(location = 1) in vec3 in_Normal;\n"
    "layout(location = 2) in vec4 in_Colour;\n"
    "layout(location = 3) in vec2 in_TexCoord;\n"
    "out vec4 v_Colour;\n"
    "out vec2 v_TexCoord;\n"
    "out float v_Fog;\n"
    "void main() {\n"
    "  vec4 p = vec4(in_Position, 1.0);\n"
    "  gl_Position = p * worldviewprojmat;\n"
    "  v_Colour = in_Colour;\n"
    "  if (vsMaterial.lightingenable != 0) {\n"
    "    vec3 n = normalize(in_Normal * mat3(worldmat));\n"
    "    vec3 wp = (p * worldmat).xyz;\n"
    "    vec3 light = vec3(0.0);\n"
    "    for (int i = 0; i < 8; ++i) {\n"
    "      light += max(dot(-n, m_dirlights[2 * i].xyz), 0.0) * m_dirlights[2 * i + 1].rgb;\n"
    "      vec3 d = wp - m_pointlights[2 * i].xyz;\n"
    "      if (length(d) < m_pointlights[2 * i].w)\n"
    "        light += max(dot(-n, normalize(d)), 0.0) * m_pointlights[2 * i + 1].rgb;\n"
    "    }\n"
    "    v_Colour.rgb = min(light * in_Colour.rgb + ambientcol.rgb, vec3(1.0));\n"
    "  }\n"
    "  v_TexCoord = in_TexCoord;\n"
    "  v_Fog = FogFactor(p);\n"
    "}\n";
