// Writer of the shaders chunk "SHDR": one entry per shader, each with the
// description records of its vertex and pixel stage (tables of constant
// buffers, variables, samplers and inputs, then the stage's GLSL text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

struct ShaderBufferInfo {
  std::string name;
  int32_t slot = 0;
  uint32_t size = 16;  // bytes
};

struct ShaderVariableInfo {
  std::string name;
  int32_t buffer = 0;  // index into the stage's buffers
  uint32_t offset = 0, size = 16;
  int32_t classCode = 1, columns = 4, rows = 1, elements = 0;
};

struct ShaderSamplerInfo {
  std::string name;
  int32_t slot = 0;
};

struct ShaderInputInfo {
  std::string semantic;  // "POSITION", "COLOR", "TEXCOORD", ...
  int32_t index = 0;
};

struct ShaderStageInfo {
  std::vector<ShaderBufferInfo> buffers;
  std::vector<ShaderVariableInfo> variables;
  std::vector<ShaderSamplerInfo> samplers;
  std::vector<ShaderInputInfo> inputs;  // vertex stage: input i is GLSL location i
  std::string glsl;
};

struct ShaderInfo {
  std::string name;
  int32_t type = 1;
  ShaderStageInfo vertex, pixel;
  // Non-empty: the entry holds only this build error in place of the stage
  // records (errorStage 0 vertex, 1 pixel).
  std::string error;
  int32_t errorStage = 0;
  std::vector<std::string> attributes;
};

// A shader named name whose vertex stage takes the batcher's textured
// vertices (position, colour, texture coordinate) and the runner's five
// matrices, passing the colour and coordinate on as v_Colour and v_Texcoord;
// its pixel stage is left to the caller.
ShaderInfo TexturedShader(const std::string& name);

// Count, entry offsets, then per shader: name, type, eight source offsets
// (7 vertex, 8 pixel), attribute count and names.
Chunk WriteShaders(Builder& builder, const std::vector<ShaderInfo>& shaders);

// The bytes of a stage's description record (offsets inside it are relative
// to its start).
std::vector<uint8_t> ShaderStageRecord(const ShaderStageInfo& stage);

}  // namespace pack
