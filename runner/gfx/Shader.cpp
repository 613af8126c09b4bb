// Game shaders: reading the shader chunk, the device objects behind each
// shader, uniform writes into the CPU copies of the constant buffers, the
// shader selection and the input layouts of vertex formats.
//
// Invariants:
// - g_shaders is the whole table of the last chunk read; a record's
//   deviceIndex is -1 or an index into g_device.
// - a uniform's bytes lie inside the CPU copy of its constant buffer (entries
//   that would not are left out when the table is built).
// - the pending and current selections are -1 or valid indices.
#include "runner/gfx/Shader.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/debug/Error_Report.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Lights.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/os/Device.h"

namespace {

// Size of a shader entry before its attribute names.
constexpr uint32_t kEntryFixedBytes = 44;
constexpr int kSourceCount = 8;
constexpr int kVertexSource = 6;  // index of source 7
constexpr int kPixelSource = 7;   // index of source 8
// Fixed part of a stage's description record.
constexpr uint32_t kRecordBytes = 52;
// Most vertex inputs a layout can have.
constexpr int kMaxLayoutElements = 32;
// Default class code of a uniform entry, which is also the one the matrix
// packing applies to.
constexpr int kClassMatrix = 5;

struct CBufferDesc {
  std::string name;
  int slot;
  uint32_t size;
};
struct VariableDesc {
  std::string name;
  int buffer;
  uint32_t offset, size;
  int classCode, columns, rows, elements;
};
struct StageDesc {
  std::vector<CBufferDesc> buffers;
  std::vector<VariableDesc> variables;
  std::vector<CBufferDesc> samplers;  // name and bind slot
  std::vector<ShaderInput> inputs;
  std::string code;
};

// cpu is the copy that uniform writes change, buffer is the device's. dirty starts true so that
// the first draw uploads the initial zeros even if no uniform was set. cpu stays when the device
// objects are released.
struct ConstantBuffer {
  int slot = -1;
  uint32_t size = 0;
  int stage = 0;  // 0 vertex, 1 pixel
  std::vector<uint8_t> cpu;
  dev::Buffer* buffer = nullptr;
  bool dirty = true;
};
struct Uniform {
  std::string name;
  int buffer = -1;
  uint32_t offset = 0, size = 4;
  int classCode = kClassMatrix, columns = 1, rows = 0, elements = 1;
};
struct Sampler {
  std::string name;
  int slot = -1;
  int stage = 1;
};

}  // namespace

// One cache belongs to one input list, since entries are keyed by format alone. An entry's layout
// is null for a format that could not be built. lastHit is an index into entries, or -1, so it
// must be reset whenever entries is emptied.
struct InputLayoutCache {
  struct Entry {
    int format;
    dev::InputLayout* layout;
  };
  std::vector<Entry> entries;
  int lastHit = -1;
};

namespace {

// Nothing here releases device objects on destruction, so FreeDeviceShader has to run before one
// of these is dropped. After a release vs and ps are null while the descriptions, uniform table
// and CPU copies stay, which is what a rebuild works from.
struct DeviceShader {
  dev::VertexShader* vs = nullptr;
  dev::PixelShader* ps = nullptr;
  StageDesc vertex, pixel;
  std::vector<ConstantBuffer> buffers;  // vertex stage first
  std::vector<Uniform> uniforms;        // vertex stage first
  std::vector<Sampler> samplers;
  InputLayoutCache layouts;
};

// name, sources, extended and the attribute names point into the chunk's data, which must
// therefore stay in memory as long as the table does. error is an owned copy. failingStage is 0
// for the vertex stage and 1 for the pixel stage.
struct CShader {
  int index = 0;
  const char* name = nullptr;
  int type = 0;
  const uint8_t* sources[kSourceCount] = {};
  const uint8_t* extended[4] = {};
  uint32_t extendedSize[4] = {};
  std::string error;
  bool hasError = false;
  int failingStage = 0;
  std::vector<const char*> attributes;
  int deviceIndex = -1;
  // Built-in uniforms: sampler slot, then uniform handles; -1 when missing.
  int baseTexture = -1, matrices = -1, lightsDirection = -1, lightsPosRange = -1, lightsColour = -1, ambient = -1,
      lightingEnabled = -1, vsFogEnabled = -1, psFogEnabled = -1, fogStart = -1, rcpFogRange = -1, fogColour = -1,
      alphaTestEnabled = -1, alphaRef = -1;
};

std::vector<std::unique_ptr<CShader>> g_shaders;
// Shorter than g_shaders when some shaders fail: if shader 0 fails and shader 1 builds, shader 1
// has deviceIndex 0. Shader indices refer to g_shaders, so go through DeviceOf instead of using
// one here.
std::vector<std::unique_ptr<DeviceShader>> g_device;
int g_current = -1;
// Shader_SetPending only notes the choice here; Shader_Commit makes it current. g_pendingDiffers
// tells Shader_CommitIfPending whether there is anything to do.
int g_pending = -1;
bool g_pendingDiffers = false;

template <class T>
void ReleaseObject(T*& object) {
  // Nulling the pointer makes a second release do nothing, which DeviceShader_RecreateAll relies
  // on when it follows DeviceShader_ReleaseAll.
  if (object) {
    object->Release();
    object = nullptr;
  }
}

void ClearLayoutCache(InputLayoutCache* cache) {
  for (InputLayoutCache::Entry& e : cache->entries) ReleaseObject(e.layout);
  cache->entries.clear();
  cache->lastHit = -1;
}

void FreeDeviceShader(DeviceShader* d) {
  ReleaseObject(d->vs);
  ReleaseObject(d->ps);
  for (ConstantBuffer& b : d->buffers) ReleaseObject(b.buffer);
  ClearLayoutCache(&d->layouts);
}

CShader* Record(int index) {
  return index >= 0 && size_t(index) < g_shaders.size() ? g_shaders[size_t(index)].get() : nullptr;
}

DeviceShader* DeviceOf(const CShader* s) {
  return s && s->deviceIndex >= 0 && size_t(s->deviceIndex) < g_device.size() ? g_device[size_t(s->deviceIndex)].get()
                                                                              : nullptr;
}

// ---- reading a stage's description record

struct RecordReader {
  const uint8_t* data;
  size_t size;
  size_t base;  // absolute offset of the record
  bool ok = true;

  uint32_t Word(size_t relative) {
    uint32_t v = 0;
    if (!DataPackage_ReadU32(data, size, base + relative, &v)) ok = false;
    return v;
  }
  // The text at a relative offset (0: none, the empty text).
  std::string Text(uint32_t relative) {
    if (relative == 0) return std::string();
    const char* t = DataPackage_TextAt(data, size, base + relative);
    if (!t) ok = false;
    return t ? std::string(t) : std::string();
  }
  // The start of a table of count entries of entryBytes, all inside the file.
  bool Table(uint32_t relative, uint32_t count, uint32_t entryBytes, size_t* at) {
    *at = base + relative;
    if (count == 0) return true;
    // The order matters: *at is known to be within size before size - *at is taken, so the
    // subtraction cannot wrap, and the product is 64-bit so that it cannot either. With size 1000
    // and *at 900, five entries of 20 bytes fit exactly and six fail.
    if (relative == 0 || *at > size || uint64_t(count) * entryBytes > size - *at) return ok = false;
    return true;
  }
};

bool ReadStage(const uint8_t* data, size_t size, size_t offset, StageDesc* out) {
  RecordReader r{data, size, offset};
  if (offset == 0 || offset > size || size - offset < kRecordBytes) return false;
  const uint32_t bufferCount = r.Word(4), variableCount = r.Word(8), samplerCount = r.Word(12), inputCount = r.Word(20),
                 codeBytes = r.Word(24);
  size_t at = 0;
  if (r.Table(r.Word(28), bufferCount, 20, &at)) {
    for (uint32_t i = 0; i < bufferCount && r.ok; ++i) {
      // e reads the entry's own words, while names go through r, because text offsets count from
      // the start of the record and not of the entry. e.ok is not looked at: Table has already
      // shown that the entries lie inside the data.
      RecordReader e{data, size, at + size_t(i) * 20};
      CBufferDesc b{r.Text(e.Word(0)), int32_t(e.Word(4)), e.Word(16)};
      out->buffers.push_back(std::move(b));
    }
  }
  if (r.Table(r.Word(32), variableCount, 32, &at)) {
    for (uint32_t i = 0; i < variableCount && r.ok; ++i) {
      RecordReader e{data, size, at + size_t(i) * 32};
      VariableDesc v{r.Text(e.Word(0)), int32_t(e.Word(4)), e.Word(8),       e.Word(12),
                     int32_t(e.Word(16)), int32_t(e.Word(20)), int32_t(e.Word(24)), int32_t(e.Word(28))};
      out->variables.push_back(std::move(v));
    }
  }
  if (r.Table(r.Word(36), samplerCount, 12, &at)) {
    for (uint32_t i = 0; i < samplerCount && r.ok; ++i) {
      RecordReader e{data, size, at + size_t(i) * 12};
      out->samplers.push_back({r.Text(e.Word(0)), int32_t(e.Word(4)), 0});
    }
  }
  if (r.Table(r.Word(44), inputCount, 20, &at)) {
    for (uint32_t i = 0; i < inputCount && r.ok; ++i) {
      RecordReader e{data, size, at + size_t(i) * 20};
      const std::string semantic = r.Text(e.Word(0));
      out->inputs.push_back({VertexUsage_FromName(semantic.c_str()), int32_t(e.Word(4))});
    }
  }
  if (r.Table(r.Word(48), codeBytes, 1, &at) && codeBytes > 0) {
    const char* code = reinterpret_cast<const char*>(data + at);
    // strnlen stops at the first zero byte or at codeBytes, so the source need not be terminated
    // in the file; later uses take c_str() of this copy.
    out->code.assign(code, strnlen(code, codeBytes));
  }
  return r.ok && !out->code.empty();
}

// Builds the constant-buffer, uniform and sampler tables from the descriptions.
void BuildTables(DeviceShader* d) {
  // Sized for the largest case and cut down to u at the end, since the loop leaves out entries
  // with a bad buffer or range. d->buffers must be complete before this runs, as the ranges are
  // checked against its sizes.
  d->uniforms.assign(d->vertex.variables.size() + d->pixel.variables.size(), Uniform{});
  size_t u = 0;
  const size_t vertexBuffers = d->vertex.buffers.size();
  for (int stage = 0; stage < 2; ++stage) {
    const StageDesc& s = stage == 0 ? d->vertex : d->pixel;
    for (const VariableDesc& v : s.variables) {
      // Vertex buffers come first in d->buffers, so with two of them the pixel stage's buffer 0 is
      // index 2. The next line tests v.buffer against the stage's own list before b is used.
      const size_t b = size_t(v.buffer) + (stage == 1 ? vertexBuffers : 0);
      if (v.buffer < 0 || size_t(v.buffer) >= s.buffers.size()) continue;
      // A variable reaching past its buffer would write outside the CPU copy.
      if (uint64_t(v.offset) + v.size > d->buffers[b].size) continue;
      Uniform& out = d->uniforms[u++];
      out = {v.name, int(b), v.offset, v.size, v.classCode, v.columns, v.rows, v.elements};
    }
    for (const CBufferDesc& smp : s.samplers) d->samplers.push_back({smp.name, smp.slot, stage});
  }
  d->uniforms.resize(u);
}

bool CreateDeviceBuffers(DeviceShader* d) {
  dev::Device* device = GR_D3D_Device();
  for (ConstantBuffer& b : d->buffers) {
    b.dirty = true;
    if (b.size == 0) continue;
    dev::BufferDesc bd;
    // The width is rounded up to a multiple of 16: 20 becomes 32, and 16 stays 16. b.size keeps
    // the unrounded value, which is the length of the CPU copy and of the upload.
    bd.byteWidth = (b.size + 15) & ~15u;
    bd.usage = dev::Usage::Default;
    bd.bindFlags = dev::kBindConstantBuffer;
    if (!GR_D3D_CheckResult(device->CreateBuffer(bd, nullptr, &b.buffer), "GR_D3D_Device->CreateBuffer", __FILE__,
                            __LINE__))
      return false;
  }
  return true;
}

// Creates the device shader of a record from its two stage records.
void Prepare(CShader* s, const uint8_t* data, size_t size) {
  const uint8_t* vs = s->sources[kVertexSource];
  const uint8_t* ps = s->sources[kPixelSource];
  // Nothing is reported here when both are absent: Shader_LoadChunk gives its general error to a
  // record that ends with neither a device shader nor an error. The same goes for a missing device
  // and for buffers that cannot be created below.
  if (!vs && !ps) return;
  if (!vs || !ps) {
    // The one present is the build tool's error message.
    const uint8_t* text = vs ? vs : ps;
    s->error = DataPackage_TextAt(data, size, size_t(text - data)) ? reinterpret_cast<const char*>(text) : "";
    s->hasError = true;
    s->failingStage = vs ? 0 : 1;
    return;
  }
  auto d = std::make_unique<DeviceShader>();
  if (!ReadStage(data, size, size_t(vs - data), &d->vertex) || !ReadStage(data, size, size_t(ps - data), &d->pixel)) {
    s->error = "Invalid shader";
    s->hasError = true;
    s->failingStage = d->vertex.code.empty() ? 0 : 1;
    return;
  }
  dev::Device* device = GR_D3D_Device();
  if (!device) return;
  if (dev::Failed(device->CreateVertexShader(d->vertex.code.c_str(), &d->vs))) {
    Console_Printf("%s\n", dev::LastError());
    s->error = "Vertex shader not compatible with this device";
    s->hasError = true;
    s->failingStage = 0;
    return;
  }
  if (dev::Failed(device->CreatePixelShader(d->pixel.code.c_str(), &d->ps))) {
    Console_Printf("%s\n", dev::LastError());
    // The vertex shader already exists at this point and would leak when d goes out of scope,
    // because the unique_ptr does not release device objects.
    FreeDeviceShader(d.get());
    s->error = "Pixel shader not compatible with this device";
    s->hasError = true;
    s->failingStage = 1;
    return;
  }
  for (int stage = 0; stage < 2; ++stage) {
    for (const CBufferDesc& b : (stage == 0 ? d->vertex : d->pixel).buffers) {
      ConstantBuffer cb;
      cb.slot = b.slot;
      cb.size = b.size;
      cb.stage = stage;
      cb.cpu.assign(b.size, 0);
      d->buffers.push_back(std::move(cb));
    }
  }
  if (!CreateDeviceBuffers(d.get())) {
    FreeDeviceShader(d.get());
    return;
  }
  BuildTables(d.get());
  s->deviceIndex = int(g_device.size());
  g_device.push_back(std::move(d));
}

void FindBuiltins(CShader* s) {
  // The lookups go by index through g_shaders, so the record must be in the table and have its
  // deviceIndex; that is why Shader_LoadChunk calls this after the push and Prepare does not. A
  // name the shader lacks stays -1, and WriteBuiltin then skips it.
  const int i = s->index;
  s->baseTexture = Shader_GetSamplerIndex(i, "kw_BaseTexture");
  s->matrices = Shader_GetUniform(i, "kw_Matrices");
  s->lightsDirection = Shader_GetUniform(i, "kw_Lights_Direction");
  s->lightsPosRange = Shader_GetUniform(i, "kw_Lights_PosRange");
  s->lightsColour = Shader_GetUniform(i, "kw_Lights_Colour");
  s->ambient = Shader_GetUniform(i, "kw_AmbientColour");
  s->lightingEnabled = Shader_GetUniform(i, "kw_LightingEnabled");
  s->vsFogEnabled = Shader_GetUniform(i, "kw_VS_FogEnabled");
  s->psFogEnabled = Shader_GetUniform(i, "kw_PS_FogEnabled");
  s->fogStart = Shader_GetUniform(i, "kw_FogStart");
  s->rcpFogRange = Shader_GetUniform(i, "kw_RcpFogRange");
  s->fogColour = Shader_GetUniform(i, "kw_FogColour");
  s->alphaTestEnabled = Shader_GetUniform(i, "kw_AlphaTestEnabled");
  s->alphaRef = Shader_GetUniform(i, "kw_AlphaRefValue");
}

// ---- uniform writes

DeviceShader* CurrentDevice() { return DeviceOf(Record(g_current)); }

// d must belong to the current shader, since the matrix branch asks for the type of g_current;
// Writable gives that and a valid handle. Only the CPU copy changes here, and dirty makes the next
// Shader_BeforeDraw upload it. The two early returns leave both the copy and the flag untouched.
void WriteUniform(DeviceShader* d, int handle, const void* data, uint32_t bytes) {
  Uniform& u = d->uniforms[size_t(handle)];
  ConstantBuffer& b = d->buffers[size_t(u.buffer)];
  uint8_t* dst = b.cpu.data() + u.offset;
  const uint8_t* src = static_cast<const uint8_t*>(data);
  // An array of three two-component elements has elementBytes 8: 24 bytes give f = 3 and go to
  // offsets 0, 16 and 32, needing 3 * 16 + 8 - 16 = 40 bytes of u.size, as the last element needs
  // no padding. Two floats for a three-component value are 8 bytes against 12, so f is 0 and
  // nothing is written.
  if (u.columns != 4 && u.elements != 0 && u.rows == 1) {
    // Array elements of fewer than four components each take a 16-byte slot.
    const uint32_t elementBytes = uint32_t(u.columns > 0 ? u.columns : 1) * 4;
    const uint32_t f = bytes / elementBytes;
    if (f < 1) {
      OutputConsole->Output("Trying to set too little data for shader uniform %s...\n", u.name.c_str());
      return;
    }
    if (uint64_t(f) * 16 + elementBytes - 16 > u.size) {
      OutputConsole->Output("Trying to set too much data for shader uniform %s...\n", u.name.c_str());
      return;
    }
    for (uint32_t i = 0; i < f; ++i) std::memcpy(dst + size_t(i) * 16, src + size_t(i) * elementBytes, elementBytes);
    // A trailing part of an element starts the next slot, where the uniform
    // has one.
    const uint32_t rest = bytes - f * elementBytes;
    // Five floats for two-component elements give f = 2 and 4 bytes over, which go to offset 32 if
    // the uniform reaches to 36. Otherwise the rest is dropped without a message, as when four
    // floats are given for a single three-component value.
    if (rest > 0 && uint64_t(f) * 16 + rest <= u.size)
      std::memcpy(dst + size_t(f) * 16, src + size_t(f) * elementBytes, rest);
  } else if (Shader_GetType(g_current) == 1 && u.classCode == kClassMatrix && u.rows == u.columns &&
             u.rows >= 2 && u.rows <= 4) {
    // Square matrices are stored transposed, one 16-byte row per column.
    const int n = u.rows;
    // The input is packed, n * n floats a matrix, but each stored column fills 16 bytes: a 3 x 3
    // matrix takes 36 bytes in and 48 out. count is cut to the matrices given in full and to those
    // that fit.
    const uint32_t given = uint32_t(n * n * 4), stored = uint32_t(n * 16);
    uint32_t count = bytes / given;
    if (count > u.size / stored) count = u.size / stored;
    const float* m = static_cast<const float*>(data);
    for (uint32_t k = 0; k < count; ++k) {
      float out[16] = {};
      // Row r, column c of the input lands at out[c * 4 + r]: for n = 3 the input's element 1 (row
      // 0, column 1) goes to out[4]. Places with r >= n stay zero.
      for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) out[c * 4 + r] = m[size_t(k) * n * n + size_t(r) * n + c];
      std::memcpy(dst + size_t(k) * stored, out, stored);
    }
  } else {
    std::memcpy(dst, src, bytes < u.size ? bytes : u.size);
  }
  b.dirty = true;
}

bool Writable(int handle, DeviceShader** out) {
  DeviceShader* d = CurrentDevice();
  // out is set only on success. Handles are indices into the current shader's own table, so one
  // obtained from another shader passes this test if it is in range and then names a different
  // uniform.
  if (handle < 0 || !d || size_t(handle) >= d->uniforms.size()) return false;
  *out = d;
  return true;
}

// Writes a built-in uniform of the current shader when it has it.
void WriteBuiltin(int handle, const void* data, uint32_t bytes) {
  DeviceShader* d = nullptr;
  if (Writable(handle, &d)) WriteUniform(d, handle, data, bytes);
}

void ColourToFloats(uint32_t colour, float* out) {
  // The lowest byte comes first: 0xFF0080FF gives 1.0, about 0.502, 0.0 and 1.0.
  for (int i = 0; i < 4; ++i) out[i] = float((colour >> (8 * i)) & 0xFF) / 255.0f;
}

void WriteMatrices(const CShader* s) {
  if (s->matrices < 0) return;
  float m[80];
  for (int i = 0; i < 5; ++i) GR_GetMatrix(i, m + 16 * i);
  WriteBuiltin(s->matrices, m, sizeof m);
}

// Fills the built-in uniforms of the newly current shader.
void WriteBuiltins(const CShader* s) {
  WriteMatrices(s);
  // Each light takes four floats, so the arrays have room for eight and kLightCount must not
  // exceed 8. s must be the current shader, because WriteBuiltin writes to that one whatever s is.
  float direction[32], posRange[32], colour[32];
  for (int i = 0; i < kLightCount; ++i) {
    const ScriptLight& l = Lights_Get(i);
    for (int c = 0; c < 3; ++c) {
      direction[4 * i + c] = l.direction[c];
      posRange[4 * i + c] = l.position[c];
    }
    direction[4 * i + 3] = l.enabled * l.direction[3];
    posRange[4 * i + 3] = l.enabled * l.position[3];
    std::memcpy(colour + 4 * i, l.colour, 16);
  }
  WriteBuiltin(s->lightsDirection, direction, sizeof direction);
  WriteBuiltin(s->lightsPosRange, posRange, sizeof posRange);
  WriteBuiltin(s->lightsColour, colour, sizeof colour);
  float ambient[4];
  ColourToFloats(Lights_GetAmbient(), ambient);
  WriteBuiltin(s->ambient, ambient, sizeof ambient);
  const int32_t lighting = Lights_GetLighting() ? 1 : 0;
  WriteBuiltin(s->lightingEnabled, &lighting, 4);
  const int32_t fog = RenderStateManager::GetState(RS_FOGENABLE) != 0 ? 1 : 0;
  WriteBuiltin(s->vsFogEnabled, &fog, 4);
  WriteBuiltin(s->psFogEnabled, &fog, 4);
  const float start = RenderState_ToFloat(RenderStateManager::GetState(RS_FOGSTART));
  const float end = RenderState_ToFloat(RenderStateManager::GetState(RS_FOGEND));
  // Start 100 and end 300 give 1 / 200 = 0.005. An end at or before the start gives 1, avoiding a
  // division by zero and a negative factor.
  const float rcp = end - start > 0 ? 1.0f / (end - start) : 1.0f;
  WriteBuiltin(s->fogStart, &start, 4);
  WriteBuiltin(s->rcpFogRange, &rcp, 4);
  float fogColour[4];
  ColourToFloats(RenderStateManager::GetState(RS_FOGCOLOR), fogColour);
  WriteBuiltin(s->fogColour, fogColour, sizeof fogColour);
  const int32_t alphaTest = RenderStateManager::GetState(RS_ALPHATESTENABLE) != 0 ? 1 : 0;
  WriteBuiltin(s->alphaTestEnabled, &alphaTest, 4);
  const float alphaRef = float(RenderStateManager::GetState(RS_ALPHAREF)) / 255.0f;
  WriteBuiltin(s->alphaRef, &alphaRef, 4);
}

// ---- input layouts

struct FixedElement {
  int usage;
  dev::Format format;
  uint32_t offset;
};

// The elements of the built-in layouts by stride.
int BuiltinElements(int format, FixedElement* out) {
  using dev::Format;
  switch (format) {
    case kVertexFormatColour:
      out[0] = {VU_POSITION, Format::Float3, 0};
      out[1] = {VU_COLOR, Format::RGBA8Unorm, 12};
      return 2;
    // These elements are not listed in offset order: the texcoord lies at 0..7, the colour at
    // 8..11 and the position at 12..23, while the other two layouts begin with the position.
    case kVertexFormatTextured:
      out[0] = {VU_POSITION, Format::Float3, 12};
      out[1] = {VU_COLOR, Format::RGBA8Unorm, 8};
      out[2] = {VU_TEXCOORD, Format::Float2, 0};
      return 3;
    case kVertexFormat3D:
      out[0] = {VU_POSITION, Format::Float3, 0};
      out[1] = {VU_NORMAL, Format::Float3, 12};
      out[2] = {VU_COLOR, Format::RGBA8Unorm, 24};
      out[3] = {VU_TEXCOORD, Format::Float2, 28};
      return 4;
    default: return 0;
  }
}

dev::Format DeviceFormatOf(int type) {
  switch (type) {
    case 1: return dev::Format::Float1;
    case 2: return dev::Format::Float2;
    case 3: return dev::Format::Float3;
    case 4: return dev::Format::Float4;
    case 5: return dev::Format::RGBA8Unorm;
    case 6: return dev::Format::RGBA8Uint;
    default: return dev::Format::Unknown;
  }
}

dev::InputLayout* BuildLayout(int format, const ShaderInput* inputs, int count) {
  dev::InputElement elements[kMaxLayoutElements];
  int n = 0;
  // Custom formats are matched on usage and semantic index; the built-in ones below match on usage
  // alone, so two texcoord inputs would both read the one texcoord element.
  if (format & kVertexFormatCustomBit) {
    const VertexFormat* f = VertexFormat_Find(format);
    if (!f) return nullptr;
    for (int i = 0; i < count && n < kMaxLayoutElements; ++i) {
      for (int e = 0; e < f->elementCount; ++e) {
        const VertexElement& el = f->elements[e];
        if (el.usage != inputs[i].usage || el.semanticIndex != inputs[i].semanticIndex) continue;
        // The last field is i, the position in the shader's input list, so an input without a
        // matching element leaves a gap in the numbering instead of shifting the later ones.
        elements[n++] = {VertexUsage_Name(el.usage), DeviceFormatOf(el.type), uint32_t(el.offset), i};
        break;
      }
    }
  } else {
    FixedElement fixed[4];
    const int m = BuiltinElements(format, fixed);
    for (int i = 0; i < count && n < kMaxLayoutElements; ++i)
      for (int e = 0; e < m; ++e)
        if (fixed[e].usage == inputs[i].usage) {
          elements[n++] = {VertexUsage_Name(fixed[e].usage), fixed[e].format, fixed[e].offset, i};
          break;
        }
  }
  dev::Device* device = GR_D3D_Device();
  if (n == 0 || !device) return nullptr;
  dev::InputLayout* layout = nullptr;
  if (dev::Failed(device->CreateInputLayout(elements, uint32_t(n), &layout))) {
    Console_Printf("Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
    return nullptr;
  }
  return layout;
}

}  // namespace

// ---------------------------------------------------------------------------

int VertexUsage_FromName(const char* name) {
  // The comparison ignores case, and null or an unknown name falls through to VU_TEXCOORD, so
  // ReadStage does not fail on an unfamiliar semantic.
  for (int u = VU_POSITION; u <= VU_FOG; ++u)
    if (name && strcasecmp(name, VertexUsage_Name(u)) == 0) return u;
  return VU_TEXCOORD;
}

const char* VertexUsage_Name(int usage) {
  static const char* const kNames[] = {"INVALID",   "POSITION",   "COLOR",     "NORMAL", "TEXCOORD",
                                       "BLENDWEIGHT", "BLENDINDICES", "PSIZE", "TANGENT", "BINORMAL",
                                       "TESSFACTOR", "POSITIONT",  "FOG",       "DEPTH",  "SAMPLE"};
  // The usage value is the position in the table, so the order of the names must follow the VU_
  // constants.
  return usage >= 1 && usage <= 14 ? kNames[usage] : kNames[0];
}

InputLayoutCache* InputLayoutCache_Create() { return new InputLayoutCache; }

void InputLayoutCache_Free(InputLayoutCache* cache) {
  if (!cache) return;
  ClearLayoutCache(cache);
  delete cache;
}

// Pass the same inputs with a given cache each time, because only format is compared. The last
// entry used is tried before the search, which suits runs of draws with one format. The cache owns
// the layout returned and releases it when it is cleared.
dev::InputLayout* InputLayout_GetForFormat(int format, InputLayoutCache* cache, const ShaderInput* inputs, int count) {
  if (cache->lastHit >= 0 && cache->entries[size_t(cache->lastHit)].format == format)
    return cache->entries[size_t(cache->lastHit)].layout;
  for (size_t i = 0; i < cache->entries.size(); ++i)
    if (cache->entries[i].format == format) {
      cache->lastHit = int(i);
      return cache->entries[i].layout;
    }
  // A failing pair is cached too, so it is tried once.
  cache->entries.push_back({format, BuildLayout(format, inputs, count)});
  cache->lastHit = int(cache->entries.size()) - 1;
  return cache->entries.back().layout;
}

bool Shader_LoadChunk(const DataPackage_Chunk& chunk) {
  // The old table goes first, so a false result leaves no shaders at all instead of the previous
  // ones.
  Shader_FreeAll();
  const uint8_t* data = chunk.data;
  const size_t size = chunk.size;
  uint32_t count = 0;
  if (!DataPackage_ReadU32(data, size, chunk.bodyOffset, &count) || uint64_t(count) * 4 > chunk.bodySize - 4) {
    Console_Printf("SHDR: the shader list runs past the chunk\n");
    return false;
  }
  // Even an unreadable entry gets a record, so that shader indices match positions in the chunk.
  for (uint32_t i = 0; i < count; ++i) {
    auto s = std::make_unique<CShader>();
    s->index = int(i);
    uint32_t entry = 0, word = 0;
    DataPackage_ReadU32(data, size, size_t(chunk.bodyOffset) + 4 + size_t(i) * 4, &entry);
    const bool readable = entry != 0 && DataPackage_ReadU32(data, size, entry, &word);
    s->name = readable ? DataPackage_TextAt(data, size, word) : nullptr;
    if (!s->name) s->name = "";
    uint32_t type = 0;
    if (readable) DataPackage_ReadU32(data, size, size_t(entry) + 4, &type);
    // The top bit flags an extra block after the attribute names and is not part of the type:
    // 0x80000001 is type 1 with such a block.
    s->type = int(type & 0x7FFFFFFFu);
    for (int k = 0; readable && k < kSourceCount; ++k) {
      if (DataPackage_ReadU32(data, size, size_t(entry) + 8 + 4 * size_t(k), &word) && word != 0 && word < size)
        s->sources[k] = data + word;
    }
    uint32_t attributes = 0;
    // Entry layout in bytes: name 0, type 4, eight sources 8..39, attribute count 40, attribute
    // names from 44. With two attributes the extra block starts at 44 + 8 = 52: a version word,
    // then four pairs of offset and size.
    if (readable && DataPackage_ReadU32(data, size, size_t(entry) + 40, &attributes) &&
        uint64_t(entry) + kEntryFixedBytes + uint64_t(attributes) * 4 <= size) {
      for (uint32_t a = 0; a < attributes; ++a) {
        DataPackage_ReadU32(data, size, size_t(entry) + kEntryFixedBytes + 4 * size_t(a), &word);
        s->attributes.push_back(DataPackage_TextAt(data, size, word));
      }
      const size_t ext = size_t(entry) + kEntryFixedBytes + 4 * size_t(attributes);
      uint32_t version = 0;
      if ((type & 0x80000000u) && DataPackage_ReadU32(data, size, ext, &version) && version >= 1) {
        for (int k = 0; k < 4; ++k) {
          uint32_t at = 0, bytes = 0;
          if (DataPackage_ReadU32(data, size, ext + 4 + 8 * size_t(k), &at) &&
              DataPackage_ReadU32(data, size, ext + 8 + 8 * size_t(k), &bytes) && at != 0 && at <= size &&
              bytes <= size - at) {
            s->extended[k] = data + at;
            s->extendedSize[k] = bytes;
          }
        }
      }
    }
    Prepare(s.get(), data, size);
    g_shaders.push_back(std::move(s));
    CShader* added = g_shaders.back().get();
    if (added->deviceIndex >= 0) FindBuiltins(added);
    if (added->deviceIndex < 0 && !added->hasError) {
      Console_Printf("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n", added->name);
      added->error = "Invalid shader";
      added->hasError = true;
    }
  }
  return true;
}

void DeviceShader_ReleaseAll() {
  // g_device, the selections and the CPU copies stay, so uniform handles remain valid and
  // DeviceShader_RecreateAll can rebuild from the kept source text.
  for (auto& d : g_device) FreeDeviceShader(d.get());
}

void DeviceShader_RecreateAll() {
  dev::Device* device = GR_D3D_Device();
  if (!device) return;
  for (auto& d : g_device) {
    // Releases whatever is still held before the pointers are overwritten. CreateDeviceBuffers
    // then marks each buffer dirty, so the kept uniform values reach the new device at the next
    // draw with this shader.
    FreeDeviceShader(d.get());
    // A stage that compiled once compiles again; should it not, the shader
    // draws nothing of its own and the built-in shaders take over.
    if (dev::Failed(device->CreateVertexShader(d->vertex.code.c_str(), &d->vs)) ||
        dev::Failed(device->CreatePixelShader(d->pixel.code.c_str(), &d->ps)) || !CreateDeviceBuffers(d.get())) {
      Console_Printf("%s\n", dev::LastError());
      FreeDeviceShader(d.get());
    }
  }
}

void Shader_FreeAll() {
  // Buffered vertices may still need the current shader, so the flush comes before its objects are
  // released.
  if (g_current != -1) VertexBuilder_Flush();
  for (auto& d : g_device) FreeDeviceShader(d.get());
  g_device.clear();
  g_shaders.clear();
  g_current = g_pending = -1;
  g_pendingDiffers = false;
}

int Shader_Count() { return int(g_shaders.size()); }
bool Shader_Exists(int index) { return Record(index) != nullptr; }

const char* Shader_GetName(int index) {
  const CShader* s = Record(index);
  return s ? s->name : "<undefined>";
}

int Shader_FindByName(const char* name) {
  for (const auto& s : g_shaders)
    if (name && std::strcmp(s->name, name) == 0) return s->index;
  return -1;
}

const char* Shader_GetError(int index, int* stage) {
  const CShader* s = Record(index);
  if (stage) *stage = s ? s->failingStage : 0;
  return s && s->hasError ? s->error.c_str() : nullptr;
}

int Shader_GetType(int index) {
  const CShader* s = Record(index);
  return s ? s->type : -1;
}

void Shader_SetPending(int index) {
  // An unknown index selects no shader. Going back to the current one before a commit clears the
  // flag: with 2 current and 3 pending, setting 2 leaves nothing to commit.
  if (!Record(index)) index = -1;
  if (index == g_pending) return;
  g_pending = index;
  g_pendingDiffers = g_pending != g_current;
}

void Shader_Commit() {
  // The flush has to come before g_current changes, so that vertices batched so far are drawn
  // while the old shader is still current. The selection is settled before the error report, which
  // can throw, so it is consistent either way.
  VertexBuilder_Flush();
  g_current = g_pending;
  g_pendingDiffers = false;
  const CShader* s = Record(g_current);
  if (s && s->hasError) {
    // Reported at the shader, so the report names it and its stage.
    Error_SetShaderLocation(s->name, s->failingStage == 1);
    // The destructor clears the location even when Error_ReportRuntime throws.
    struct Clear {
      ~Clear() { Error_SetShaderLocation(nullptr, false); }
    } clear;
    Error_ReportRuntime("%s", s->error.c_str());
  }
  if (s && DeviceOf(s)) WriteBuiltins(s);
}

void Shader_Set(int index) {
  if (index != -1 && !Record(index)) {
    Error_ReportRuntime("Illegal shader handle");
    return;
  }
  Shader_SetPending(index);
  if (g_pending != g_current) Shader_Commit();
}

void Shader_Reset() {
  VertexBuilder_Flush();
  Shader_SetPending(-1);
  if (g_pendingDiffers || g_current != -1) Shader_Commit();
}

int Shader_Current() { return g_current; }
int Shader_Pending() { return g_pending; }

void Shader_CommitIfPending() {
  if (g_pendingDiffers) Shader_Commit();
}

int Shader_BaseTextureStage() {
  const CShader* s = Record(g_current);
  return s ? s->baseTexture : 0;
}

int Shader_GetUniform(int shader, const char* name) {
  const DeviceShader* d = DeviceOf(Record(shader));
  if (!d || !name) return -1;
  for (size_t i = 0; i < d->uniforms.size(); ++i) {
    const std::string& n = d->uniforms[i].name;
    // A leading underscore in the shader is ignored: _u_time is found as u_time. The first match
    // wins, and vertex-stage uniforms come first in the table, so a name used in both stages gives
    // the vertex one.
    if (n == name || (n.size() > 1 && n[0] == '_' && n.compare(1, std::string::npos, name) == 0)) return int(i);
  }
  return -1;
}

int Shader_GetSamplerIndex(int shader, const char* name) {
  const DeviceShader* d = DeviceOf(Record(shader));
  if (!d || !name) return -1;
  static const char kPrefix[] = "sampler__";
  // sizeof counts the terminating zero, hence the - 1: nine characters are skipped, so
  // sampler__mask matches mask. What comes back is the bind slot, not a position in d->samplers.
  for (const Sampler& s : d->samplers)
    if (s.name == name || (s.name.rfind(kPrefix, 0) == 0 && s.name.compare(sizeof kPrefix - 1, std::string::npos, name) == 0))
      return s.slot;
  return -1;
}

bool Shader_SetUniformF(int handle, int n, const float* values) {
  DeviceShader* d = nullptr;
  if (!Writable(handle, &d)) return false;
  // n is held to 0..4, one four-component value. True says that the handle was valid; WriteUniform
  // may still turn the data down.
  if (n > 4) n = 4;
  WriteUniform(d, handle, values, uint32_t(n < 0 ? 0 : n) * 4);
  return true;
}

bool Shader_SetUniformI(int handle, int n, const int32_t* values) {
  DeviceShader* d = nullptr;
  if (!Writable(handle, &d)) return false;
  if (n > 4) n = 4;
  WriteUniform(d, handle, values, uint32_t(n < 0 ? 0 : n) * 4);
  return true;
}

namespace {
bool SetArray(int handle, int count, const void* values, const char* builtin) {
  DeviceShader* d = nullptr;
  if (!Writable(handle, &d)) return false;
  const Uniform& u = d->uniforms[size_t(handle)];
  // room counts four-byte components: 1 row, 4 columns and 8 elements hold 32. An elements value
  // of 0 or 1 counts as a single element, and a count equal to room is accepted.
  const int64_t room = int64_t(u.rows) * u.columns * (u.elements > 1 ? u.elements : 1);
  // The write goes first, within the uniform's size: once the game is
  // loaded the report throws, and a game that catches it keeps the values.
  WriteUniform(d, handle, values, uint32_t(count < 0 ? 0 : count) * 4);
  if (count > room) Error_ReportRuntime("%s: Array too large for shader", builtin);
  return true;
}
}  // namespace

bool Shader_SetUniformFArray(int handle, int count, const float* values) {
  return SetArray(handle, count, values, "shader_set_uniform_f_array");
}

bool Shader_SetUniformIArray(int handle, int count, const int32_t* values) {
  return SetArray(handle, count, values, "shader_set_uniform_i_array");
}

bool Shader_SetUniformMatrix(int handle, int count, const float* matrices) {
  DeviceShader* d = nullptr;
  if (!Writable(handle, &d)) return false;
  WriteUniform(d, handle, matrices, uint32_t(count < 0 ? 0 : count) * 64);
  return true;
}

void Shader_SetUniformFValues(int argc, const RValue* args) {
  if (argc < 1) return;
  const int handle = Arg_GetInt32(args, 0);
  float values[4] = {};
  const int n = argc - 1 > 4 ? 4 : argc - 1;
  for (int i = 0; i < n; ++i) values[i] = Arg_GetFloat(args, i + 1);
  Shader_SetUniformF(handle, n, values);
}

bool Shader_GetDrawObjects(int format, ShaderDrawObjects* out) {
  DeviceShader* d = CurrentDevice();
  // False leaves out untouched. In a true result layout can still be null, when no input layout
  // could be built for the format, so it needs a check of its own.
  if (!d || !d->vs || !d->ps) return false;
  out->vs = d->vs;
  out->ps = d->ps;
  out->layout = InputLayout_GetForFormat(format, &d->layouts, d->vertex.inputs.data(), int(d->vertex.inputs.size()));
  return true;
}

void Shader_BeforeDraw() {
  const CShader* s = Record(g_current);
  DeviceShader* d = DeviceOf(s);
  dev::Context* ctx = GR_D3D_Context();
  if (!d || !ctx) return;
  // Matrices are written again before each draw because they may have changed since the commit.
  // The write marks their buffer dirty, so it has to precede the upload loop.
  WriteMatrices(s);
  for (ConstantBuffer& b : d->buffers) {
    if (!b.buffer || b.slot < 0 || b.slot >= int(dev::kMaxConstantBufferSlots)) continue;
    if (b.dirty) {
      ctx->UpdateSubresource(b.buffer, b.cpu.data(), b.size);
      b.dirty = false;
    }
    if (b.stage == 0) ctx->SetVSConstantBuffers(uint32_t(b.slot), 1, &b.buffer);
    else ctx->SetPSConstantBuffers(uint32_t(b.slot), 1, &b.buffer);
  }
}
