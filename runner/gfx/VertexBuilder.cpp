// The vertex batcher: one open batch gathers consecutive reservations of the
// same primitive kind, texture and vertex format in a staging area; anything
// incompatible, or a pending render-state change, flushes it. A flush copies
// the batch into a ring of dynamic device buffers and draws it with one call.
//
// Invariants:
// - kind == -1 exactly when no batch is open; count is then 0.
// - the staging area only grows, to powers of two; its capacity (in vertices)
//   is recomputed from the stride in force when it last grew.
// - a ring buffer is written with discard only at offset 0 and only when it
//   was not used in the current frame; otherwise appended to with no-overwrite,
//   so the device never waits on an earlier frame's draws.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <vector>

#include "runner/base/Console.h"
#include "runner/gfx/BuiltinShaders.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/gfx/Shader.h"
#include "runner/os/Device.h"
#include "runner/run/Support.h"

namespace {

// The split size clients use for long primitives.
constexpr int kMaxVertices = 16384;
// Smallest ring buffer: 576 KiB.
constexpr uint32_t kRingBufferBytes = 0x90000;
// Vertices drawn between flushes of the device.
constexpr int kFlushVertices = 4096;
// Vertices of one device draw of a triangle list (170 six-vertex quads).
// Mesa's software rasteriser shades a screen-aligned quad of two triangles as
// one rectangle, each pixel once, only when its vertex stage hands the draw
// on whole; it cuts draws of more than 1,024 vertices at 1,023, in the middle
// of a quad, and then draws every quad of the draw as two triangles.
constexpr int kTriangleListDrawVertices = 1020;
// Custom vertex formats carry this bit in their id.
constexpr int kCustomFormatBit = 0x1000000;
// Element-mask bits of custom formats.
constexpr uint32_t kMaskPositionColour = 6;
constexpr uint32_t kMaskTextured = 22;
constexpr uint32_t kMask3D = 30;
// State-manager flags of the built-in constant blocks (matrices, materials, lights).
constexpr uint32_t kBuiltinBlockFlags = 0x1 | 0x1000 | 0x2000 | 0x4000;

struct Batch {
  int kind = -1;  // -1: no open batch
  GpuTexture* texture = nullptr;
  int format = 0;
  int stride = 0;
  int count = 0;
  bool closed = true;
  uint8_t* staging = nullptr;
  uint32_t stagingSize = 0;
  int capacity = 0;  // vertices
};
Batch g_batch;

struct Ring {
  DeviceVertexBuffer* head = nullptr;
  DeviceVertexBuffer* current = nullptr;
  int count = 0;
};
Ring g_ring;
uint64_t g_frame = 0;  // completed frames
// Draw calls since the debug overlay's frame began; it wraps rather than
// overflows in a run where no overlay frame ever resets it.
uint32_t g_drawCount = 0;
int g_unflushedVertices = 0;  // drawn since the device was last flushed
VertexFormatResolver g_resolver = nullptr;

struct Pair {
  dev::VertexShader* vs = nullptr;
  dev::PixelShader* ps = nullptr;
  dev::PixelShader* plainPs = nullptr;  // for draws with alpha test and fog off
};
struct DeviceObjects {
  Pair colour, textured, threeD, lit;
  dev::InputLayout* layout16 = nullptr;
  dev::InputLayout* layout24 = nullptr;
  dev::InputLayout* layout36 = nullptr;
  // Layouts of custom formats for the colour, textured and 3D inputs.
  InputLayoutCache* custom[3] = {};
};
// Inputs of the built-in pairs, in their GLSL locations.
constexpr ShaderInput kColourInputs[] = {{VU_POSITION, 0}, {VU_COLOR, 0}};
constexpr ShaderInput kTexturedInputs[] = {{VU_POSITION, 0}, {VU_COLOR, 0}, {VU_TEXCOORD, 0}};
constexpr ShaderInput k3DInputs[] = {{VU_POSITION, 0}, {VU_NORMAL, 0}, {VU_COLOR, 0}, {VU_TEXCOORD, 0}};
DeviceObjects g_objects;

template <class T>
void ReleaseObject(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

// Binds the batch's texture at the stage the current shader samples it from.
void BindBatchTexture(GpuTexture* texture) {
  const int stage = Shader_BaseTextureStage();
  if (stage >= 0 && stage < kSamplerStages) GR_SetTexture(stage, texture);
}

// The layout of a custom format for the inputs of built-in pair k.
dev::InputLayout* CustomLayout(int k, int format) {
  static const ShaderInput* const kInputs[] = {kColourInputs, kTexturedInputs, k3DInputs};
  static const int kCounts[] = {2, 3, 4};
  if (!g_objects.custom[k]) g_objects.custom[k] = InputLayoutCache_Create();
  return InputLayout_GetForFormat(format, g_objects.custom[k], kInputs[k], kCounts[k]);
}

// Stride and element mask of a format id.
int ResolveStride(int format, uint32_t* mask) {
  *mask = 0;
  if (format & kCustomFormatBit) {
    int stride = 0;
    if (g_resolver && g_resolver(format, &stride, mask) && stride > 0) return stride;
    Console_Printf("Invalid vertex format: 0x%x\n", unsigned(format));
    *mask = 0;
    return 1;
  }
  if (format <= 0) {
    // No stride: the batch would divide by zero when it is placed.
    Console_Printf("Invalid vertex format: 0x%x\n", unsigned(format));
    return 1;
  }
  return format;
}

dev::Topology TopologyOf(int kind) {
  switch (kind) {
    case PR_LINELIST: return dev::Topology::LineList;
    case PR_LINESTRIP: return dev::Topology::LineStrip;
    case PR_TRIANGLELIST: return dev::Topology::TriangleList;
    case PR_TRIANGLESTRIP: return dev::Topology::TriangleStrip;
    case PR_TRIANGLEFAN: return dev::Topology::TriangleList;  // expanded at flush
    default: return dev::Topology::PointList;
  }
}

DeviceVertexBuffer* CreateRingBuffer(int format, int stride, uint32_t bytes) {
  auto* record = new DeviceVertexBuffer{};
  const uint64_t wanted = bytes > kRingBufferBytes ? bytes : kRingBufferBytes;
  DeviceVertexBuffer_Create(record, format, int(wanted / uint64_t(stride)), kDeviceVertexBufferDynamic);
  if (!g_ring.head) {
    g_ring.head = record;
  } else {
    DeviceVertexBuffer* last = g_ring.head;
    while (last->next) last = last->next;
    last->next = record;
  }
  ++g_ring.count;
  return record;
}

// A ring buffer with room for bytes at its write offset.
DeviceVertexBuffer* ChooseRingBuffer(int format, int stride, uint32_t bytes) {
  if (DeviceVertexBuffer* cur = g_ring.current) {
    const uint32_t aligned = uint32_t((uint64_t(cur->writeOffset) + stride - 1) / stride * stride);
    if (uint64_t(aligned) + bytes <= cur->size) {
      cur->writeOffset = aligned;
      return cur;
    }
    // Walk the ring once, from the record after the current one round to it.
    DeviceVertexBuffer* r = cur->next ? cur->next : g_ring.head;
    for (int i = 0; i < g_ring.count; ++i) {
      if (r->size >= bytes && r->lastUse < g_frame) {
        r->writeOffset = 0;
        g_ring.current = r;
        return r;
      }
      r = r->next ? r->next : g_ring.head;
    }
  }
  g_ring.current = CreateRingBuffer(format, stride, bytes);
  return g_ring.current;
}

}  // namespace

// ---------------------------------------------------------------------------

void VertexBuilder_SetFormatResolver(VertexFormatResolver resolver) { g_resolver = resolver; }

int VertexBuilder_MaxVertices() { return kMaxVertices; }
int VertexBuilder_RingBufferBytes() { return int(kRingBufferBytes); }
int VertexBuilder_DrawCount() { return int(g_drawCount & 0x7FFFFFFFu); }
void VertexBuilder_ResetDrawCount() { g_drawCount = 0; }

void* VertexBuilder_Alloc(int kind, GpuTexture* texture, int format, int n) {
  if (n < 0) n = 0;
  Batch& b = g_batch;
  uint64_t needed;
  if (kind == b.kind && texture == b.texture && format == b.format && RenderStateManager::AnyDirty() == 0 &&
      !b.closed && b.count + n <= b.capacity) {
    needed = uint64_t(b.count + n) * b.stride;
  } else {
    const int old = b.count;
    const int oldCapacity = b.capacity;
    VertexBuilder_Flush();
    b.kind = kind;
    b.texture = texture;
    b.format = format;
    uint32_t mask = 0;
    b.stride = ResolveStride(format, &mask);
    b.closed = kind == PR_LINESTRIP || kind == PR_TRIANGLESTRIP || kind == PR_TRIANGLEFAN;
    // The staging area learns the size of a batch cut short by its capacity.
    const int extra = (old + n > oldCapacity && old + n <= kMaxVertices) ? old : 0;
    needed = uint64_t(extra + n) * b.stride;
  }
  if (needed > b.stagingSize) {
    // A batch above 2^31 bytes has no 32-bit power-of-two size (it gives 0).
    const uint32_t size = needed > 0x80000000u ? 0u : NextPowerOfTwo(uint32_t(needed));
    auto* grown = size == 0 ? nullptr : static_cast<uint8_t*>(std::realloc(b.staging, size));
    if (!grown) {
      Console_Printf("VertexBuilder: out of memory for %llu bytes of vertices\n", static_cast<unsigned long long>(needed));
      std::abort();
    }
    b.staging = grown;
    b.stagingSize = size;
    b.capacity = int(size / uint32_t(b.stride));
  }
  void* out = b.staging + size_t(b.count) * b.stride;
  b.count += n;
  return out;
}

void VertexBuilder_Unreserve(int n) {
  if (n <= 0 || g_batch.kind == -1) return;
  g_batch.count = n > g_batch.count ? 0 : g_batch.count - n;
}

// Chooses layout and shaders for the format and draws n vertices of buffer
// from byteOffset.
void VertexBuilder_DrawBuffer(int kind, int n, uint32_t byteOffset, int format, dev::Buffer* buffer) {
  dev::Context* ctx = GR_D3D_Context();
  if (!ctx || !buffer) return;
  uint32_t mask = 0;
  const int stride = ResolveStride(format, &mask);
  const bool lit = RenderStateManager::GetState(RS_LIGHTING) != 0;
  const Pair* pair = nullptr;
  dev::InputLayout* layout = nullptr;
  ShaderDrawObjects user = {};
  const bool userShader = Shader_GetDrawObjects(format, &user);
  if (userShader) {
    layout = user.layout;
  } else if (format & kCustomFormatBit) {
    // Custom formats take the pair of their element mask, with a layout made
    // from the format table's elements.
    const int k = mask == kMaskPositionColour ? 0 : mask == kMaskTextured ? 1 : mask == kMask3D ? 2 : -1;
    pair = k == 0 ? &g_objects.colour : k == 1 ? &g_objects.textured : k == 2 ? (lit ? &g_objects.lit : &g_objects.threeD)
                                                                             : nullptr;
    if (k >= 0) layout = CustomLayout(k, format);
  } else if (format == kVertexFormatColour) {
    pair = &g_objects.colour;
    layout = g_objects.layout16;
  } else if (format == kVertexFormatTextured) {
    pair = &g_objects.textured;
    layout = g_objects.layout24;
  } else if (format == kVertexFormat3D) {
    pair = lit ? &g_objects.lit : &g_objects.threeD;
    layout = g_objects.layout36;
  }
  if (!layout || (!userShader && (!pair || !pair->vs || !pair->ps))) {
    Console_Printf("Draw failed due to invalid input layout\n");
    return;
  }
  // A triangle list goes to the device in parts of whole quads.
  const int part = kind == PR_TRIANGLELIST ? kTriangleListDrawVertices : n;
  const auto issue = [&]() {
    for (int first = 0; first < n; first += part) {
      const dev::Result r = ctx->Draw(uint32_t(std::min(part, n - first)), uint32_t(first));
      if (dev::Failed(r)) return r;
    }
    return dev::kOk;
  };
  GR_CommitRenderTargets();
  ctx->SetVertexBuffer(buffer, uint32_t(stride), byteOffset);
  ctx->SetTopology(TopologyOf(kind));
  ctx->SetInputLayout(layout);
  if (userShader) {
    ctx->SetVertexShader(user.vs);
    ctx->SetPixelShader(user.ps);
    StateManager::Apply(false);
    Shader_BeforeDraw();
    GR_D3D_LogResult(issue(), "GR_D3D_Context->Draw", __FILE__, __LINE__);
    // The shader's constant buffers took the built-in blocks' slots.
    StateManager_SetFlags(kBuiltinBlockFlags);
    return;
  }
  ctx->SetVertexShader(pair->vs);
  ctx->SetPixelShader(StateManager_PlainPixels() && pair->plainPs ? pair->plainPs : pair->ps);
  StateManager::Apply(true);
  GR_D3D_LogResult(issue(), "GR_D3D_Context->Draw", __FILE__, __LINE__);
}

void VertexBuilder_Flush() {
  Batch& b = g_batch;
  if (b.kind != -1) {
    int vertices = b.count;
    int drawKind = b.kind;
    if (b.kind == PR_TRIANGLEFAN) {
      vertices = b.count >= 3 ? 3 * (b.count - 2) : 0;
      drawKind = PR_TRIANGLELIST;
    }
    const uint32_t bytes = uint32_t(vertices) * uint32_t(b.stride);
    dev::Context* ctx = GR_D3D_Context();
    if (vertices > 0 && ctx) {
      DeviceVertexBuffer* ring = ChooseRingBuffer(b.format, b.stride, bytes);
      dev::MappedSubresource mapped;
      // A ring buffer whose creation or mapping failed drops the batch.
      if (ring->buffer &&
          GR_D3D_CheckResult(ctx->Map(ring->buffer,
                                      ring->writeOffset == 0 ? dev::MapMode::WriteDiscard : dev::MapMode::WriteNoOverwrite,
                                      &mapped),
                             "GR_D3D_Context->Map", __FILE__, __LINE__)) {
        ring->lastUse = g_frame;
        uint8_t* dst = static_cast<uint8_t*>(mapped.data) + ring->writeOffset;
        if (b.kind == PR_TRIANGLEFAN) {
          const size_t s = size_t(b.stride);
          for (int i = 1; i + 1 < b.count; ++i) {
            std::memcpy(dst, b.staging, s);
            std::memcpy(dst + s, b.staging + s * i, 2 * s);
            dst += 3 * s;
          }
        } else {
          std::memcpy(dst, b.staging, bytes);
        }
        ctx->Unmap(ring->buffer);
        BindBatchTexture(b.texture);
        VertexBuilder_DrawBuffer(drawKind, vertices, ring->writeOffset, b.format, ring->buffer);
        ring->writeOffset += bytes;
        ++g_drawCount;
        // Hands the drawing so far on every so many vertices, so a software
        // rasteriser draws it while the frame's later batches are built.
        g_unflushedVertices += vertices;
        if (g_unflushedVertices >= kFlushVertices) {
          ctx->Flush();
          g_unflushedVertices = 0;
        }
      }
    }
    b.count = 0;
    b.kind = -1;
    b.closed = true;
  }
  RenderStateManager::Flush();
}

// The draw count runs on across frames: the debug overlay starts it again
// when its own frame begins, and shows it as its "vbatches" figure.
void VertexBuilder_EndFrame() {
  ++g_frame;
  g_batch.kind = -1;
  g_batch.count = 0;
  g_batch.closed = true;
}

bool VertexBuilder_CreateDeviceObjects() {
  VertexBuilder_ReleaseDeviceObjects();
  dev::Device* device = GR_D3D_Device();
  if (!device) return false;
  bool ok = true;
  auto vs = [&](const char* src, dev::VertexShader** out) {
    ok = GR_D3D_CheckResult(device->CreateVertexShader(src, out), "GR_D3D_Device->CreateVertexShader", __FILE__,
                            __LINE__) && ok;
  };
  auto ps = [&](const char* src, dev::PixelShader** out) {
    ok = GR_D3D_CheckResult(device->CreatePixelShader(src, out), "GR_D3D_Device->CreatePixelShader", __FILE__,
                            __LINE__) && ok;
  };
  vs(kShaderColourVS, &g_objects.colour.vs);
  ps(kShaderColourPS, &g_objects.colour.ps);
  ps(kShaderColourPlainPS, &g_objects.colour.plainPs);
  vs(kShaderTexturedVS, &g_objects.textured.vs);
  ps(kShaderTexturedPS, &g_objects.textured.ps);
  ps(kShaderTexturedPlainPS, &g_objects.textured.plainPs);
  vs(kShader3DVS, &g_objects.threeD.vs);
  ps(kShaderTexturedPS, &g_objects.threeD.ps);
  ps(kShaderTexturedPlainPS, &g_objects.threeD.plainPs);
  vs(kShaderLit3DVS, &g_objects.lit.vs);
  ps(kShaderTexturedPS, &g_objects.lit.ps);
  ps(kShaderTexturedPlainPS, &g_objects.lit.plainPs);

  using dev::Format;
  // Elements in shader input order (position, [normal,] colour, [texcoord]).
  const dev::InputElement e16[] = {{"POSITION", Format::Float3, 0}, {"COLOR", Format::RGBA8Unorm, 12}};
  const dev::InputElement e24[] = {
      {"POSITION", Format::Float3, 12}, {"COLOR", Format::RGBA8Unorm, 8}, {"TEXCOORD", Format::Float2, 0}};
  const dev::InputElement e36[] = {{"POSITION", Format::Float3, 0},
                                   {"NORMAL", Format::Float3, 12},
                                   {"COLOR", Format::RGBA8Unorm, 24},
                                   {"TEXCOORD", Format::Float2, 28}};
  auto layout = [&](const dev::InputElement* e, uint32_t n, dev::InputLayout** out) {
    ok = GR_D3D_CheckResult(device->CreateInputLayout(e, n, out), "GR_D3D_Device->CreateInputLayout", __FILE__,
                            __LINE__) && ok;
  };
  layout(e36, 4, &g_objects.layout36);
  layout(e16, 2, &g_objects.layout16);
  layout(e24, 3, &g_objects.layout24);
  return ok;
}

void VertexBuilder_ReleaseDeviceObjects() {
  while (g_ring.head) {
    DeviceVertexBuffer* next = g_ring.head->next;
    ReleaseObject(g_ring.head->buffer);
    delete g_ring.head;
    g_ring.head = next;
  }
  g_ring.current = nullptr;
  g_ring.count = 0;
  for (Pair* p : {&g_objects.colour, &g_objects.textured, &g_objects.threeD, &g_objects.lit}) {
    ReleaseObject(p->vs);
    ReleaseObject(p->ps);
    ReleaseObject(p->plainPs);
  }
  ReleaseObject(g_objects.layout16);
  ReleaseObject(g_objects.layout24);
  ReleaseObject(g_objects.layout36);
  for (InputLayoutCache*& cache : g_objects.custom) {
    InputLayoutCache_Free(cache);
    cache = nullptr;
  }
  g_batch.kind = -1;
  g_batch.count = 0;
  g_batch.closed = true;
  g_batch.texture = nullptr;
}


void VertexBuilder_ForgetTexture(GpuTexture* texture) {
  if (texture && g_batch.texture == texture) g_batch.texture = nullptr;
}

bool DeviceVertexBuffer_Create(DeviceVertexBuffer* record, int format, int vertexCount, uint32_t flags) {
  uint32_t mask = 0;
  record->format = format;
  record->stride = ResolveStride(format, &mask);
  record->usage = flags;
  const uint64_t size = uint64_t(record->stride) * uint64_t(vertexCount < 0 ? 0 : vertexCount);
  record->size = size > 0xFFFFFFFFu ? 0 : uint32_t(size);
  dev::Device* device = GR_D3D_Device();
  if (!device || record->size == 0) return false;
  dev::BufferDesc bd;
  bd.byteWidth = record->size;
  bd.usage = (flags & kDeviceVertexBufferDynamic) ? dev::Usage::Dynamic : dev::Usage::Default;
  bd.bindFlags = dev::kBindVertexBuffer;
  return GR_D3D_CheckResult(device->CreateBuffer(bd, nullptr, &record->buffer), "GR_D3D_Device->CreateBuffer",
                            __FILE__, __LINE__);
}

void DeviceVertexBuffer_Update(DeviceVertexBuffer* record, const void* data, uint32_t length) {
  dev::Context* ctx = GR_D3D_Context();
  if (!record || !record->buffer || !ctx || !data) return;
  GR_D3D_LogResult(ctx->UpdateSubresource(record->buffer, data, length < record->size ? length : record->size),
                   "GR_D3D_Context->UpdateSubresource", __FILE__, __LINE__);
}

void FrozenVertexBuffer_Release(DeviceVertexBuffer* record) {
  if (record) ReleaseObject(record->buffer);
}

void VertexBuilder_DrawFrozen(int kind, int vertexCount, uint32_t byteOffset, int format, GpuTexture* texture,
                              DeviceVertexBuffer* frozen) {
  if (!frozen) return;
  VertexBuilder_Flush();
  BindBatchTexture(texture);
  VertexBuilder_DrawBuffer(kind, vertexCount, byteOffset, format, frozen->buffer);
  ++g_drawCount;
}

bool VertexBuilder_FrozenKindSupported(int kind) { return kind != PR_TRIANGLEFAN; }
bool VertexFormat_HasPositionColour(uint32_t mask) { return (mask & 2) && (mask & 4); }
