// The three shaders a package carries for signed-distance-field fonts, ready
// for WriteShaders: "__zb_sdf_shader" (the plain core), "__zb_sdf_effect_shader"
// (core, outline and glow) and "__zb_sdf_blur_shader" (the soft drop shadow).
// Each takes the batcher's textured vertices and samples the glyph image
// through "kw_BaseTexture"; its uniforms are vec4s of one constant block,
// named as the runner looks them up.
#pragma once

#include <vector>

#include "tools/pack/Chunks_Shader.h"

namespace pack {

std::vector<ShaderInfo> DistanceFieldFontShaders();

}  // namespace pack
