/*
 * Builds shader entries in two layers. Each stage is first laid out as a self-contained byte block
 * whose offsets count from its own start, and that block is then copied into the chunk behind a
 * label the entry refers to. A shader with a build error gets the message in place of both blocks.
 * A ready-made textured vertex stage is offered as a starting point for callers that supply only
 * the pixel stage.
 */
#include "tools/pack/Chunks_Shader.h"

#include <cstring>

namespace pack {

namespace {

// Overwrites four existing bytes, low byte first; the buffer must already reach at + 4, as it is
// never grown here.
void Put(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Appends a zero-terminated text and gives its offset.
uint32_t Text(std::vector<uint8_t>& out, const std::string& text) {
  const uint32_t at = uint32_t(out.size());
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return at;
}

}  // namespace

// Reserves the header and the four tables zero-filled, then appends the texts behind them and
// patches in their offsets. Fields that are not patched stay zero.
std::vector<uint8_t> ShaderStageRecord(const ShaderStageInfo& s) {
  constexpr size_t kHeader = 52;
  // With one buffer, one variable, no samplers and three inputs, the tables start at 52, 72, 104
  // and 104 and end at 164, where the first name is put.
  const size_t buffers = kHeader, variables = buffers + 20 * s.buffers.size(),
               samplers = variables + 32 * s.variables.size(), inputs = samplers + 12 * s.samplers.size(),
               end = inputs + 20 * s.inputs.size();
  std::vector<uint8_t> out(end, 0);
  Put(out, 4, uint32_t(s.buffers.size()));
  Put(out, 8, uint32_t(s.variables.size()));
  Put(out, 12, uint32_t(s.samplers.size()));
  Put(out, 20, uint32_t(s.inputs.size()));
  // An empty table gets offset 0, since its computed start would be that of whatever comes next.
  Put(out, 28, s.buffers.empty() ? 0 : uint32_t(buffers));
  Put(out, 32, s.variables.empty() ? 0 : uint32_t(variables));
  Put(out, 36, s.samplers.empty() ? 0 : uint32_t(samplers));
  Put(out, 44, s.inputs.empty() ? 0 : uint32_t(inputs));
  for (size_t i = 0; i < s.buffers.size(); ++i) {
    const size_t at = buffers + 20 * i;
    // Text may reallocate the buffer, which does no harm because Put addresses it by index and not
    // by pointer.
    Put(out, at, Text(out, s.buffers[i].name));
    Put(out, at + 4, uint32_t(s.buffers[i].slot));
    Put(out, at + 16, s.buffers[i].size);
  }
  for (size_t i = 0; i < s.variables.size(); ++i) {
    const ShaderVariableInfo& v = s.variables[i];
    const size_t at = variables + 32 * i;
    Put(out, at, Text(out, v.name));
    // With the name's offset in front, these seven words fill the 32-byte row.
    const uint32_t words[7] = {uint32_t(v.buffer),    v.offset,           v.size,           uint32_t(v.classCode),
                               uint32_t(v.columns), uint32_t(v.rows), uint32_t(v.elements)};
    for (int k = 0; k < 7; ++k) Put(out, at + 4 + 4 * size_t(k), words[k]);
  }
  for (size_t i = 0; i < s.samplers.size(); ++i) {
    Put(out, samplers + 12 * i, Text(out, s.samplers[i].name));
    Put(out, samplers + 12 * i + 4, uint32_t(s.samplers[i].slot));
  }
  for (size_t i = 0; i < s.inputs.size(); ++i) {
    Put(out, inputs + 20 * i, Text(out, s.inputs[i].semantic));
    Put(out, inputs + 20 * i + 4, uint32_t(s.inputs[i].index));
  }
  // The length leaves out the terminating zero that Text adds.
  Put(out, 24, uint32_t(s.glsl.size()));
  Put(out, 48, Text(out, s.glsl));
  return out;
}

ShaderInfo TexturedShader(const std::string& name) {
  // The world-view-projection matrices the runner hands every shader.
  constexpr uint32_t kMatricesBytes = 5 * 64;
  ShaderInfo s;
  s.name = name;
  s.vertex.buffers = {{"MatricesVS0", 0, kMatricesBytes}};
  s.vertex.variables = {{"kw_Matrices", 0, 0, kMatricesBytes, 5, 4, 4, 5}};
  // The position in this list is the GLSL location, so it must follow the layout numbers in the
  // text below.
  s.vertex.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
  // The vector stands left of the matrix, so each result component is its dot product with one
  // matrix column; reversing the factors would transpose the transform.
  s.vertex.glsl =
      "#version 330 core\n"
      "layout(std140) uniform MatricesVS0 { mat4 kw_Matrices[5]; };\n"
      "layout(location = 0) in vec3 in_Position;\n"
      "layout(location = 1) in vec4 in_Colour;\n"
      "layout(location = 2) in vec2 in_TextureCoord;\n"
      "out vec4 v_Colour;\n"
      "out vec2 v_Texcoord;\n"
      "void main() {\n"
      "  gl_Position = vec4(in_Position, 1.0) * kw_Matrices[4];\n"
      "  v_Colour = in_Colour;\n"
      "  v_Texcoord = in_TextureCoord;\n"
      "}\n";
  s.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
  return s;
}

Chunk WriteShaders(Builder& builder, const std::vector<ShaderInfo>& shaders) {
  Chunk c = builder.AddChunk("SHDR");
  std::vector<Label> slots = c.OffsetList(uint32_t(shaders.size()), "shader");
  for (size_t i = 0; i < shaders.size(); ++i) {
    const ShaderInfo& s = shaders[i];
    c.Bind(slots[i]);
    c.Str(s.name);
    c.I32(s.type);
    const Label vertex = builder.NewLabel("shader vertex"), pixel = builder.NewLabel("shader pixel");
    // Six of the eight source offsets stay 0; the vertex and pixel references must come right
    // after them.
    for (int k = 0; k < 6; ++k) c.Null();
    // With an error, only the failing stage keeps its offset, which then leads to the message
    // instead of a record.
    const bool vertexPresent = s.error.empty() || s.errorStage == 0;
    const bool pixelPresent = s.error.empty() || s.errorStage == 1;
    if (vertexPresent) c.Ref(vertex); else c.Null();
    if (pixelPresent) c.Ref(pixel); else c.Null();
    c.U32(uint32_t(s.attributes.size()));
    for (const std::string& a : s.attributes) c.Str(a);
    if (!s.error.empty()) {
      c.Bind(s.errorStage == 0 ? vertex : pixel);
      // The extra byte copies the terminating zero of c_str(), as no length is written.
      c.Bytes(s.error.c_str(), s.error.size() + 1);
      continue;
    }
    c.Align(4);
    c.Bind(vertex);
    const std::vector<uint8_t> v = ShaderStageRecord(s.vertex);
    c.Bytes(v.data(), v.size());
    // The vertex record ends in texts of any length, so the position has to be aligned again
    // before the pixel record.
    c.Align(4);
    c.Bind(pixel);
    const std::vector<uint8_t> p = ShaderStageRecord(s.pixel);
    c.Bytes(p.data(), p.size());
  }
  return c;
}

}  // namespace pack
