// Game shaders: the shader chunk's records, their device objects, uniforms
// and samplers by handle, the shader selection and the input layouts that
// match a vertex format to a shader's inputs.
//
// Each shader's vertex and pixel stage is a description record: tables of
// constant buffers, variables (uniforms), samplers and inputs, and the GLSL
// text of the stage. A variable lives at a byte offset in its constant
// buffer, whose CPU copy is uploaded whole before a draw; in the GLSL the
// buffer is a std140 uniform block whose name ends in "VS<slot>" or
// "PS<slot>", and a sampler's name ends in its slot (see runner/os/Device.h).
// Vertex input i of the description is the GLSL input at location i.
#pragma once

#include <stdint.h>

struct DataPackage_Chunk;
struct RValue;
namespace dev {
class VertexShader;
class PixelShader;
class InputLayout;
}  // namespace dev

// Semantic codes of vertex elements and shader inputs.
enum VertexUsage {
  VU_POSITION = 1,
  VU_COLOR = 2,
  VU_NORMAL = 3,
  VU_TEXCOORD = 4,
  VU_BLENDWEIGHT = 5,
  VU_BLENDINDICES = 6,
  VU_PSIZE = 7,
  VU_TANGENT = 8,
  VU_BINORMAL = 9,
  VU_TESSFACTOR = 10,
  VU_POSITIONT = 11,
  VU_FOG = 12,
  VU_DEPTH = 13,
  VU_SAMPLE = 14,
};
// Code of a semantic name, ignoring case; unknown names count as texture
// coordinates.
int VertexUsage_FromName(const char* name);
// Name of a code; "INVALID" outside 1..14.
const char* VertexUsage_Name(int usage);

// The shader chunk "SHDR": replaces the shader table; creates each shader's
// device objects and looks up its built-in uniforms. Refuses (false) only a
// chunk whose entry list runs past the package.
bool Shader_LoadChunk(const DataPackage_Chunk& chunk);
// Device reset: releases the device shaders, constant buffers and input
// layouts, keeping the descriptions and the uniform values; recreating makes
// them again on the current device, every constant buffer to be uploaded.
void DeviceShader_ReleaseAll();
void DeviceShader_RecreateAll();
// Frees every shader record and device object (game end, tests).
void Shader_FreeAll();

int Shader_Count();
bool Shader_Exists(int index);
// The name, or "<undefined>" for a bad index.
const char* Shader_GetName(int index);
// First shader whose name equals name exactly; -1 when none.
int Shader_FindByName(const char* name);
// The error text of a shader that cannot draw (null: usable or a bad index),
// and its failing stage (0 vertex, 1 pixel).
const char* Shader_GetError(int index, int* stage);
// The shader chunk's type word of the shader (low 31 bits); -1 for a bad index.
int Shader_GetType(int index);

// Selection: index -1 is no shader.
void Shader_SetPending(int index);
void Shader_Commit();
// "Illegal shader handle" for an index outside the table other than -1.
void Shader_Set(int index);
void Shader_Reset();
int Shader_Current();
int Shader_Pending();
// Commits the pending shader when it differs from the current one.
void Shader_CommitIfPending();
// The sampler stage the batch's texture goes to: 0 without a shader, else
// the shader's "kw_BaseTexture" slot (-1: nowhere).
int Shader_BaseTextureStage();

// Uniform handles and sampler slots of a shader; -1 when none.
int Shader_GetUniform(int shader, const char* name);
int Shader_GetSamplerIndex(int shader, const char* name);

// Setters on the current shader; false (nothing written) for a handle below
// 0 or past the table, or without a current shader with device objects.
bool Shader_SetUniformF(int handle, int n, const float* values);
bool Shader_SetUniformI(int handle, int n, const int32_t* values);
bool Shader_SetUniformFArray(int handle, int count, const float* values);
bool Shader_SetUniformIArray(int handle, int count, const int32_t* values);
bool Shader_SetUniformMatrix(int handle, int count, const float* matrices);
// The float setter over script values: args[0] the handle, then up to four numbers.
void Shader_SetUniformFValues(int argc, const RValue* args);

// What a draw with the current shader binds; false when no shader with device
// objects is current. layout is null when the format fits none of its inputs.
struct ShaderDrawObjects {
  dev::VertexShader* vs;
  dev::PixelShader* ps;
  dev::InputLayout* layout;
};
bool Shader_GetDrawObjects(int format, ShaderDrawObjects* out);
// Right before a draw with the current shader: writes "kw_Matrices", uploads
// the dirty constant buffers and binds them.
void Shader_BeforeDraw();

// Input layouts: one shader input is {usage, semantic index}. A cache holds a
// layout (or null, for a pair that failed) per vertex format.
struct ShaderInput {
  int usage;
  int semanticIndex;
};
struct InputLayoutCache;
InputLayoutCache* InputLayoutCache_Create();
void InputLayoutCache_Free(InputLayoutCache* cache);
dev::InputLayout* InputLayout_GetForFormat(int format, InputLayoutCache* cache, const ShaderInput* inputs, int count);

// The shader built-ins.
void Shader_RegisterBuiltins();
