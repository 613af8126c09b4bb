// The vertex stage of a game shader for the batcher's textured vertices:
// position, colour and uv in, the world-view-projection matrix from
// kw_Matrices, colour and uv passed on as v_Colour and v_Uv.
#pragma once

#include "tools/pack/Chunks_Shader.h"

namespace gfxtest {

inline pack::ShaderStageInfo TexturedVertexStage() {
  pack::ShaderStageInfo s;
  s.buffers = {{"MatricesVS0", 0, 320}};
  s.variables = {{"kw_Matrices", 0, 0, 320, 5, 4, 4, 5}};
  s.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
  s.glsl =
      "#version 330 core\n"
      "layout(std140) uniform MatricesVS0 { mat4 kw_Matrices[5]; };\n"
      "layout(location = 0) in vec3 in_Position;\n"
      "layout(location = 1) in vec4 in_Colour;\n"
      "layout(location = 2) in vec2 in_Uv;\n"
      "out vec4 v_Colour;\nout vec2 v_Uv;\n"
      "void main() { gl_Position = vec4(in_Position, 1.0) * kw_Matrices[4]; v_Colour = in_Colour; v_Uv = in_Uv; }\n";
  return s;
}

}  // namespace gfxtest
