// The shader built-ins: selecting shaders, uniform handles and sampler slots,
// uniform values from numbers, arrays and buffers, texture stages and texel
// sizes.
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_BuiltinsCommon.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"

namespace {

// Both object parameters are unnamed, so no handler below can depend on the calling instance; all
// input comes through args and all output through result.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

int ShaderArg(const RValue* args, int i) {
  return Arg_GetRef(args, i, REF_SHADER, Shader_Count(), nullptr, false, false);
}

// Uniform setters reach the shader selected last, even before its commit.
void PrepareUniformWrite() {
  // The order matters. Vertices already queued must be drawn with the uniform values they were
  // built under, and the setters write to the current shader, so the pending one has to be
  // committed before the write.
  VertexBuilder_Flush();
  Shader_CommitIfPending();
}

KW_BUILTIN(F_ShaderSet) {
  Value_SetReal(result, 0);
  if (argc < 1) return;
  // Range checking is left to Shader_Set, so -1 passes through here as "no shader" and a bad index
  // gets its error there.
  const int index = Value_Kind(&args[0]) == VALUE_REF ? int32_t(Arg_GetRefIndex(args, 0, REF_SHADER, false))
                                                       : Arg_GetInt32(args, 0);
  Shader_Set(index);
}

KW_BUILTIN(F_ShaderReset) {
  (void)argc, (void)args;
  Value_SetReal(result, 0);
  Shader_Reset();
}

KW_BUILTIN(F_ShaderCurrent) {
  (void)argc, (void)args;
  // The pending shader is reported, not the committed one, so a script that has just called
  // shader_set reads back its own choice.
  const int pending = Shader_Pending();
  // The old content of result is let go first, because both branches below initialise it afresh.
  Value_Free(result);
  if (pending < 0) Value_InitReal(result, -1);
  else Value_InitRefTyped(result, REF_SHADER, pending);
}

KW_BUILTIN(F_ShaderGetName) {
  (void)argc;
  const int index = ShaderArg(args, 0);
  Value_AssignString(result, Shader_GetName(index));
}

KW_BUILTIN(F_ShaderGetUniform) {
  (void)argc;
  const int index = ShaderArg(args, 0);
  // An unknown name gives -1. A script may pass that on to the setters, which refuse handles below
  // 0 and write nothing.
  Value_SetReal(result, Shader_GetUniform(index, Arg_GetString(args, 1)));
}

KW_BUILTIN(F_ShaderGetSamplerIndex) {
  (void)argc;
  const int index = ShaderArg(args, 0);
  Value_SetReal(result, Shader_GetSamplerIndex(index, Arg_GetString(args, 1)));
}

KW_BUILTIN(F_SetUniformF) {
  Value_SetReal(result, 0);
  if (argc < 1) return;
  PrepareUniformWrite();
  Shader_SetUniformFValues(argc, args);
}

KW_BUILTIN(F_SetUniformI) {
  Value_SetReal(result, 0);
  if (argc < 1) return;
  PrepareUniformWrite();
  // At most four components are taken: with six arguments n is 4 and the last is ignored, with the
  // handle alone n is 0. The cast drops the fraction, so 2.9 is stored as 2.
  int32_t values[4] = {};
  const int n = argc - 1 > 4 ? 4 : argc - 1;
  for (int i = 0; i < n; ++i) values[i] = int32_t(Arg_GetReal(args, i + 1));
  Shader_SetUniformI(Arg_GetInt32(args, 0), n, values);
}

// The array argument of the array setters; null after its error.
const ArrayData* ArrayArg(const RValue* args) {
  // Reads args[1] without looking at argc, so callers must have checked for two arguments.
  if (Value_Kind(&args[1]) != VALUE_ARRAY) {
    Error_ReportRuntime("Illegal argument type");
    return nullptr;
  }
  return args[1].arr;
}

// The array setters: the array's elements converted one by one, then four
// spare zeros.
template <class T, T (*Convert)(const RValue*), bool (*Set)(int, int, const T*)>
void SetArrayUniform(RValue* result, int argc, const RValue* args) {
  Value_SetReal(result, 0);
  if (argc < 2) return;
  // The type is checked before PrepareUniformWrite, so a wrong argument neither closes the batch
  // nor commits a shader. An empty array is refused only after both have happened.
  const ArrayData* a = ArrayArg(args);
  if (!a) return;
  PrepareUniformWrite();
  if (a->length <= 0) {
    Error_ReportRuntime("Illegal array count");
    return;
  }
  // The spare zeros are not part of the count given to Set: an array of 3 makes a vector of 7 and
  // is still passed as 3 elements.
  std::vector<T> values(size_t(a->length) + 4, T(0));
  for (int i = 0; i < a->length; ++i) values[size_t(i)] = Convert(&a->elements[i]);
  Set(Arg_GetInt32(args, 0), a->length, values.data());
}

// Wraps the conversion in the exact signature that the Convert template parameter asks for.
float ToFloat(const RValue* v) { return float(Value_ToReal(v)); }

KW_BUILTIN(F_SetUniformFArray) { SetArrayUniform<float, ToFloat, Shader_SetUniformFArray>(result, argc, args); }
KW_BUILTIN(F_SetUniformIArray) { SetArrayUniform<int32_t, Value_ToInt32, Shader_SetUniformIArray>(result, argc, args); }

KW_BUILTIN(F_SetUniformFBuffer) {
  Value_SetReal(result, 0);
  if (argc < 4) return;
  PrepareUniformWrite();
  // The offset is in bytes but the count is in floats.
  const int32_t index = Arg_GetInt32(args, 1), offset = Arg_GetInt32(args, 2), count = Arg_GetInt32(args, 3);
  IBuffer* buffer = Buffer_GetByIndex(index);
  if (!buffer) {
    Error_ReportRuntime("Illegal Buffer Index %d", index);
    return;
  }
  if (offset < 0) {
    Error_ReportRuntime("Illegal Buffer Offset %d", offset);
    return;
  }
  // The sum is done in 64 bits because a count of 0x40000000 times 4 would wrap to 0 in 32 bits
  // and pass. Reading up to the very end is allowed: offset 8 with count 4 needs a size of at
  // least 24.
  if (count <= 0 || int64_t(offset) + 4 * int64_t(count) > buffer->size) {
    Error_ReportRuntime("Illegal Buffer Count %d. Trying to read outside of the buffer.", count);
    return;
  }
  std::vector<float> values(static_cast<size_t>(count), 0.0f);
  constexpr int32_t kKindF32 = 8;
  for (int32_t i = 0; i < count; ++i) {
    RValue v;
    // The value is made a valid real before Peek writes to it, and freed in each round so that
    // nothing it holds outlives the loop step.
    Value_InitReal(&v, 0);
    buffer->Peek(offset + 4 * i, kKindF32, &v);
    values[size_t(i)] = float(Value_ToReal(&v));
    Value_Free(&v);
  }
  Shader_SetUniformFArray(Arg_GetInt32(args, 0), count, values.data());
}

KW_BUILTIN(F_SetUniformMatrix) {
  Value_SetReal(result, 0);
  if (argc < 1) return;
  PrepareUniformWrite();
  float world[16];
  // The world matrix is read at this moment. A later change to it does not reach the uniform until
  // the script calls again.
  GR_GetMatrix(MATRIX_WORLD, world);
  Shader_SetUniformMatrix(Arg_GetInt32(args, 0), 1, world);
}

KW_BUILTIN(F_SetUniformMatrixArray) {
  Value_SetReal(result, 0);
  if (argc < 2) return;
  const ArrayData* a = ArrayArg(args);
  if (!a) return;
  PrepareUniformWrite();
  if (a->length < 16) {
    Error_ReportRuntime("Illegal array count");
    return;
  }
  // Only whole matrices are sent: 35 elements give 2 matrices and the last 3 elements are not
  // read.
  const int matrices = a->length / 16;
  std::vector<float> values(size_t(matrices) * 16);
  for (size_t i = 0; i < values.size(); ++i) values[i] = float(Value_ToReal(&a->elements[i]));
  Shader_SetUniformMatrix(Arg_GetInt32(args, 0), matrices, values.data());
}

KW_BUILTIN(F_ShaderIsCompiled) {
  (void)argc;
  const int index = ShaderArg(args, 0);
  // Shader_GetError also gives null for a bad index, so existence has to be tested as well.
  Value_SetReal(result, Shader_Exists(index) && Shader_GetError(index, nullptr) == nullptr ? 1 : 0);
}

KW_BUILTIN(F_ShadersAreSupported) {
  (void)argc, (void)args;
  Value_SetReal(result, GR_ShadersSupported() ? 1 : 0);
}

KW_BUILTIN(F_TextureSetStage) {
  Value_SetReal(result, 0);
  if (argc < 2) return;
  if (Value_Kind(&args[1]) == VALUE_REF) {
    Error_ReportRuntime("texture_set_stage argument 2 incorrect type (ref) expecting a Number or Pointer");
    return;
  }
  const int stage = Arg_GetInt32(args, 0);
  // Queued vertices belong to the texture now at the stage and must go out before it is replaced.
  VertexBuilder_Flush();
  bool known = false;
  int id = -1;
  GpuTexture* texture = Builtin_TextureArg(args, 1, &known, &id);
  // A pointer that named a slot but gave no texture is a failed load. Other arguments without a
  // texture, such as the number -1, go on and set the stage to null.
  const bool page = Value_Kind(&args[1]) == VALUE_PTR && id >= 0;
  // A page that cannot be loaded leaves the stage as it was.
  if (page && !texture) return;
  GR_SetTexture(stage, texture);
}

void TexelSize(RValue* result, const RValue* args, bool height) {
  bool known = false;
  int id = -1;
  // The answer stays 1 when the argument names no slot or its texture cannot be loaded.
  Value_SetReal(result, 1);
  if (!Builtin_TextureArg(args, 0, &known, &id)) return;
  const TextureSlot* s = GR_Texture_Lookup(id);
  if (s) Value_SetReal(result, height ? s->texelHeight : s->texelWidth);
}

KW_BUILTIN(F_TexelWidth) {
  (void)argc;
  TexelSize(result, args, false);
}

KW_BUILTIN(F_TexelHeight) {
  (void)argc;
  TexelSize(result, args, true);
}

}  // namespace

// Resolves a number or pointer to a loaded texture. id is set as soon as the slot is in range,
// before loading, so a null return with id at 0 or more means a failed load, and with id -1 an
// argument that names no slot.
GpuTexture* Builtin_TextureArg(const RValue* args, int i, bool* known, int* id) {
  *known = false;
  *id = -1;
  const int64_t v = Arg_GetPointerOrNumber(args, i);
  if (v < 0) return nullptr;
  // A pointer value above the slot count holds a texture page entry.
  const int texture = Value_Kind(&args[i]) == VALUE_PTR ? GR_Texture_IdFromHandle(&args[i]) : int(v);
  if (texture < 0 || texture >= GR_Texture_Count()) return nullptr;
  *id = texture;
  if (!GR_Texture_EnsureLoaded(texture, false, false, true, false)) return nullptr;
  // The slot is read only after the load, since loading is what may fill in its texture.
  const TextureSlot* s = GR_Texture_Get(texture);
  *known = s && s->texture;
  return s ? s->texture : nullptr;
}

// The last number is the argument count, and -1 leaves it open for the two setters that work from
// argc. Handlers that read args without testing argc depend on the count given here.
void Shader_RegisterBuiltins() {
  Builtin_Register("shader_set", F_ShaderSet, 1);
  Builtin_Register("shader_reset", F_ShaderReset, 1);
  Builtin_Register("shader_current", F_ShaderCurrent, 0);
  Builtin_Register("shader_get_name", F_ShaderGetName, 1);
  Builtin_Register("shader_get_uniform", F_ShaderGetUniform, 2);
  Builtin_Register("shader_get_sampler_index", F_ShaderGetSamplerIndex, 2);
  Builtin_Register("shader_set_uniform_f", F_SetUniformF, -1);
  Builtin_Register("shader_set_uniform_i", F_SetUniformI, -1);
  Builtin_Register("shader_set_uniform_f_array", F_SetUniformFArray, 2);
  Builtin_Register("shader_set_uniform_i_array", F_SetUniformIArray, 2);
  Builtin_Register("shader_set_uniform_f_buffer", F_SetUniformFBuffer, 4);
  Builtin_Register("shader_set_uniform_matrix", F_SetUniformMatrix, 1);
  Builtin_Register("shader_set_uniform_matrix_array", F_SetUniformMatrixArray, 2);
  Builtin_Register("shader_is_compiled", F_ShaderIsCompiled, 1);
  Builtin_Register("shaders_are_supported", F_ShadersAreSupported, 0);
  Builtin_Register("texture_set_stage", F_TextureSetStage, 2);
  Builtin_Register("texture_get_texel_width", F_TexelWidth, 1);
  Builtin_Register("texture_get_texel_height", F_TexelHeight, 1);
}
