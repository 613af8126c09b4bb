// Vertex buffers: vertices written element by element in a custom format,
// kept in memory and copied into the batch when submitted, or frozen into a
// device buffer and drawn straight from it.
//
// Invariants:
// - a frozen buffer has no memory data and a device buffer; it is never
//   written, begun or updated again.
// - writtenBits holds only bits of the writing format's bits mask.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_BuiltinsCommon.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferGraphics.h"
#include "runner/io/BufferManager.h"

namespace {

// The signature is shared so the routines fit the BuiltinRoutine tables at the end. The two object
// parameters stay unnamed because no built-in here uses them.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

// Bytes a buffer made without a size reserves.
constexpr uint32_t kDefaultCapacity = 32768;
// Most bytes one vertex buffer holds (sizes and offsets are 32-bit words).
constexpr int64_t kMaxBytes = 0x7FFFFFFF;

// The usual path is Create, F_Begin, writers, F_End, then Submit or Freeze. After F_Begin the
// validating writers keep length equal to vertexCount times the stride. The fast writers move the
// two separately, so readers of the bytes must work out how many whole vertices length covers.
struct VertexBuffer {
  // Freezing empties this, so a frozen buffer has a capacity of 0 while length and vertexCount
  // keep their values.
  std::vector<uint8_t> data;  // size() is the capacity
  // In the validating writers this stays at the start of the current vertex until its last element
  // is in. The fast writers advance it with every element.
  uint32_t length = 0;        // bytes of vertex data held
  uint32_t writtenBits = 0;   // elements of the current vertex already written
  int elementCounter = 0;     // elements of the current vertex (fast writers)
  // The default of 1 makes each fast write count as a vertex until F_Begin or WriteVertexBytes
  // sets the real number.
  int elementsPerVertex = 1;  // the writing format's element count
  int vertexCount = 0;
  bool frozen = false;
  int writingFormat = -1;     // -1 outside vertex_begin .. vertex_end
  // F_Begin leaves this alone. Drawing, freezing and copying look up this format, not
  // writingFormat.
  int finishedFormat = -1;    // the format of the last vertex_end
  DeviceVertexBuffer device = {};
};

// The index in this table is the handle that scripts hold. The table owns its buffers, and a null
// slot is free for Create to use again.
std::vector<VertexBuffer*> g_buffers;

// The sign is tested before the cast, as a negative index would turn into a huge size_t. A bad
// index and a deleted buffer both answer null, so callers need one check.
VertexBuffer* Get(int index) {
  return index >= 0 && size_t(index) < g_buffers.size() ? g_buffers[size_t(index)] : nullptr;
}

// Slots of the table when it first grows; it doubles after that.
constexpr size_t kFirstTableSize = 32;

// Takes the lowest free slot, so the index of a deleted buffer comes back with a later one.
int Create(uint32_t capacity) {
  auto* b = new VertexBuffer;
  b->data.assign(capacity, 0);
  size_t i = 0;
  while (i < g_buffers.size() && g_buffers[i]) ++i;
  // With all 32 slots in use the search ends at i = 32, the table grows to 64, and 32 is the new
  // index. An empty table cannot grow by doubling, hence the first size.
  if (i == g_buffers.size()) g_buffers.resize(g_buffers.empty() ? kFirstTableSize : g_buffers.size() * 2, nullptr);
  g_buffers[i] = b;
  return int(i);
}

// An empty slot or bad index is ignored, which lets VertexBuffer_DeleteAll call this for the whole
// table. The batch is not flushed here; both callers do that first.
void Free(int index) {
  VertexBuffer* b = Get(index);
  if (!b) return;
  // Harmless for a buffer that was never frozen: its device buffer is null and the release then
  // does nothing.
  FrozenVertexBuffer_Release(&b->device);
  delete b;
  g_buffers[size_t(index)] = nullptr;
}

// The index that comes back may not name a live buffer, so it has to go through Get, or through
// Submit, which calls Get.
int BufferArg(const RValue* args, int i) {
  return Arg_GetRefChecked(args, i, REF_VERTEX_BUFFER, nullptr, true, false);
}

// The old value is freed before it is overwritten, so this may be called twice on one result, as
// CreateFromBuffer does.
void ResultBuffer(RValue* result, int index) {
  Value_Free(result);
  Value_InitRefTyped(result, REF_VERTEX_BUFFER, index);
}

// ---- writing

// The buffer of a writer's first argument, ready for an element; null after
// its error.
VertexBuffer* Writable(const RValue* args, int argc, int wanted, const VertexFormat** format) {
  // The count is tested before args[0] is read, so a call without arguments ends here.
  if (argc != wanted) {
    Error_ReportRuntime("VERTEX BUILDER: Illegal argument count");
    return nullptr;
  }
  VertexBuffer* b = Get(BufferArg(args, 0));
  if (!b || b->frozen) {
    Error_ReportRuntime("VERTEX BUILDER: Illegal vertex buffer specified.");
    return nullptr;
  }
  if (b->writingFormat == -1) {
    Error_ReportRuntime("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
    return nullptr;
  }
  *format = VertexFormat_Find(b->writingFormat);
  if (!*format) {
    Error_ReportRuntime("VERTEX BUILDER: vertex format invalid\n\n");
    return nullptr;
  }
  // Room is made for a whole vertex when its first element arrives, so the later elements need no
  // check. With size 256, length 240 and stride 24, 264 bytes are needed and the size becomes 256
  // + 128 + 24 = 408. Adding the stride makes even an empty vector large enough.
  if (b->writtenBits == 0 && b->data.size() < size_t(b->length) + size_t((*format)->stride))
    b->data.resize(b->data.size() + b->data.size() / 2 + size_t((*format)->stride), 0);
  return b;
}

// Writes bytes into the first unwritten element of the type (and usage, when
// usage > 0) of the current vertex.
void WriteElement(const RValue* args, int argc, int wanted, int usage, int type, const void* bytes,
                  const char* builtin) {
  const VertexFormat* f = nullptr;
  VertexBuffer* b = Writable(args, argc, wanted, &f);
  if (!b) return;
  const VertexElement* element = nullptr;
  bool matchedWritten = false;
  for (int i = 0; i < f->elementCount; ++i) {
    const VertexElement& e = f->elements[i];
    // With usage 0 the type alone decides, so vertex_float3 can fill a position or a normal made
    // of three floats.
    if (e.type != type || (usage > 0 && e.usage != usage)) continue;
    // An element already written is passed over, not overwritten. In a format with two texture
    // coordinates, the second vertex_texcoord call of a vertex therefore fills the second one.
    if (b->writtenBits & e.bit) {
      matchedWritten = true;
      continue;
    }
    element = &e;
    break;
  }
  // Nothing has been changed at this point, so after either error the current vertex can still be
  // completed.
  if (!element) {
    Error_ReportRuntime(matchedWritten ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                                       : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    return;
  }
  b->writtenBits |= element->bit;
  if (usage > 0) {
    // Looks for earlier elements that are still unwritten. With position, texcoord and colour
    // declared in that order, writing the colour straight after the position warns once, for the
    // texcoord. The write goes ahead, because the element's own offset decides where its bytes
    // land.
    for (int i = 0; i < f->elementCount && f->elements[i].bit < element->bit; ++i)
      if (!(b->writtenBits & f->elements[i].bit))
        OutputConsole->Output(
            "warning - %s - vertex buffer is being filled out of order, should be filled in same order as format "
            "declaration\n",
            builtin);
  }
  // length still marks the start of the current vertex here, so the element's offset counts from
  // it.
  std::memcpy(b->data.data() + b->length + size_t(element->offset), bytes, size_t(VertexType_Size(type)));
  // The vertex counts once the last element is in, whatever the order. Clearing the bits also
  // makes the next write run the growth check in Writable.
  if (b->writtenBits == f->bitsMask) {
    b->writtenBits = 0;
    ++b->vertexCount;
    b->length += uint32_t(f->stride);
  }
}

// n serves both as the number of floats and as the element type handed to WriteElement, so the
// float types must be numbered by their component count.
void WriteFloats(RValue* result, const RValue* args, int argc, int n, int usage, const char* builtin) {
  Value_SetReal(result, 0);
  float v[4] = {};
  // The loop stops at argc, so a call with too few arguments reads nothing past them. WriteElement
  // then reports the count, as n + 1 includes the buffer.
  for (int i = 0; i < n && i + 1 < argc; ++i) v[i] = Arg_GetFloat(args, i + 1);
  WriteElement(args, argc, n + 1, usage, n, v, builtin);
}

KW_BUILTIN(F_Position) { WriteFloats(result, args, argc, 2, VU_POSITION, "vertex_position"); }
KW_BUILTIN(F_Position3D) { WriteFloats(result, args, argc, 3, VU_POSITION, "vertex_position_3d"); }
KW_BUILTIN(F_Texcoord) { WriteFloats(result, args, argc, 2, VU_TEXCOORD, "vertex_texcoord"); }
KW_BUILTIN(F_Normal) { WriteFloats(result, args, argc, 3, VU_NORMAL, "vertex_normal"); }
// Usage 0 lets the plain float writers fill an element of any usage, and also leaves out the order
// warning.
KW_BUILTIN(F_Float1) { WriteFloats(result, args, argc, 1, 0, "vertex_float1"); }
KW_BUILTIN(F_Float2) { WriteFloats(result, args, argc, 2, 0, "vertex_float2"); }
KW_BUILTIN(F_Float3) { WriteFloats(result, args, argc, 3, 0, "vertex_float3"); }
KW_BUILTIN(F_Float4) { WriteFloats(result, args, argc, 4, 0, "vertex_float4"); }

KW_BUILTIN(F_Colour) {
  Value_SetReal(result, 0);
  uint32_t word = 0;
  // With a wrong count the arguments are left unread and WriteElement reports the error.
  if (argc == 3) {
    // The fraction is cut off, then the range is clamped: 0.5 gives 127, 1.0 gives 255, and 2.0
    // gives 510, which becomes 255.
    int alpha = int(Arg_GetReal(args, 2) * 255.0);
    alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    // The top byte of the colour argument is dropped to make room for alpha: 0x123456 with alpha 1
    // becomes 0xFF123456.
    word = (Arg_GetUInt32(args, 1) & 0xFFFFFFu) | uint32_t(alpha) << 24;
  }
  WriteElement(args, argc, 3, VU_COLOR, kVertexTypeColour, &word, "vertex_colour");
}

KW_BUILTIN(F_Argb) {
  Value_SetReal(result, 0);
  // The word is taken whole, with alpha already in its top byte.
  const uint32_t word = argc == 2 ? Arg_GetUInt32(args, 1) : 0;
  WriteElement(args, argc, 2, VU_COLOR, kVertexTypeColour, &word, "vertex_argb");
}

KW_BUILTIN(F_UByte4) {
  Value_SetReal(result, 0);
  uint8_t bytes[4] = {};
  // The cast keeps the low eight bits and does not clamp: 300 is stored as 44.
  for (int i = 0; i < 4 && i + 1 < argc; ++i) bytes[i] = uint8_t(Arg_GetInt32(args, i + 1));
  WriteElement(args, argc, 5, 0, kVertexTypeUByte4, bytes, "vertex_ubyte4");
}

// ---- buffers

KW_BUILTIN(F_CreateBuffer) {
  (void)args;
  if (argc != 0) {
    Error_ReportRuntime("vertex_create_buffer: Illegal argument count");
    return;
  }
  ResultBuffer(result, Create(kDefaultCapacity));
}

KW_BUILTIN(F_CreateBufferExt) {
  (void)argc;
  // The comparison is made on the signed value, so a negative size becomes 256 instead of a huge
  // unsigned one.
  int bytes = Arg_GetInt32(args, 0);
  ResultBuffer(result, Create(uint32_t(bytes < 256 ? 256 : bytes)));
}

KW_BUILTIN(F_DeleteBuffer) {
  // The result remains -1 on success as well as on error.
  Value_SetReal(result, -1);
  if (argc != 1) {
    Error_ReportRuntime("vertex_delete_buffer: Illegal argument count");
    return;
  }
  const int index = BufferArg(args, 0);
  if (!Get(index)) {
    Error_ReportRuntime("vertex_delete_buffer: Invalid vertex buffer specified");
    return;
  }
  // Draws what is still batched before the buffer goes, since Free does not flush.
  VertexBuilder_Flush();
  Free(index);
}

KW_BUILTIN(F_Begin) {
  Value_SetReal(result, 0);
  if (argc < 2) return;
  VertexBuffer* b = Get(BufferArg(args, 0));
  if (!b || b->frozen) {
    Error_ReportRuntime("Illegal vertex buffer specified");
    return;
  }
  const int format = Arg_GetRefChecked(args, 1, REF_VERTEX_FORMAT, nullptr, true, false);
  // Both arguments are checked before any field changes, so a failed begin leaves the buffer as it
  // was.
  if (!VertexFormat_Find(format)) {
    Error_ReportRuntime("Illegal vertex format specified");
    return;
  }
  // Starting again drops the old vertices and any half-written one but keeps the memory, so a
  // buffer refilled every frame soon stops growing.
  b->writtenBits = 0;
  b->writingFormat = format;
  b->length = 0;
  b->vertexCount = 0;
  b->elementCounter = 0;
  b->elementsPerVertex = VertexFormat_Find(format)->elementCount;
}

KW_BUILTIN(F_End) {
  Value_SetReal(result, 0);
  if (argc < 1) return;
  VertexBuffer* b = Get(BufferArg(args, 0));
  if (!b || b->frozen) {
    Error_ReportRuntime("Illegal vertex buffer specified.");
    return;
  }
  // After this error the buffer is still being written: the missing elements can be added and
  // vertex_end called again.
  if (b->writtenBits != 0) {
    Error_ReportRuntime("Must finish writing vertex before end.");
    return;
  }
  // An end with no begin before it ends nothing: the buffer is left with no
  // finished format, and must be begun again before it is drawn.
  b->finishedFormat = b->writingFormat;
  b->writingFormat = -1;
}

// Draws vertices first .. first + count - 1 (count < 0: all).
void Submit(int index, int kind, const RValue* args, int textureArg, int first, int count) {
  VertexBuffer* b = Get(index);
  if (!b) {
    Error_ReportRuntime("Vertex Submit being passed an invalid buffer index");
    return;
  }
  int n = count < 0 ? b->vertexCount : count;
  // Cuts the range at the last vertex: with 10 vertices, first 8 and count 5 leave 2. A start past
  // the end makes n negative and nothing is drawn, without an error.
  if (first + n > b->vertexCount) n = b->vertexCount - first;
  if (n <= 0) return;
  GpuTexture* texture = nullptr;
  if (const TexturePageEntry* entry = GR_Texture_HandleEntry(&args[textureArg])) {
    // An entry draws with its page's texture, or with the one lent while the
    // page is missing; with neither the vertices go without a texture.
    const TextureSlot* s = GR_Texture_Get(entry->texturePage);
    texture = s != nullptr ? s->texture : nullptr;
  } else {
    bool known = false;
    int id = -1;
    texture = Builtin_TextureArg(args, textureArg, &known, &id);
    // A negative id is no error here; the draw goes on with the texture that Builtin_TextureArg
    // answered.
    if (id >= 0 && !known) {
      Error_ReportRuntime("vertex_submit: trying to use a texture that does not exist");
      return;
    }
  }
  const VertexFormat* f = VertexFormat_Find(b->finishedFormat);
  if (!f) {
    Error_ReportRuntime("vertex_submit: vertex format invalid");
    return;
  }
  // A frozen buffer has no bytes in memory, so it must leave before the copying below. Its start
  // is given in bytes: first 6 at stride 24 is 144. The kind is tested here because the fast
  // submit does not go through SubmitChecks.
  if (b->frozen) {
    if (!VertexBuilder_FrozenKindSupported(kind)) return;
    VertexBuilder_DrawFrozen(kind, n, uint32_t(first) * uint32_t(f->stride), f->id, texture, &b->device);
    return;
  }
  // With no shader set the built-in ones draw, and the format must then supply at least the
  // position and colour they read.
  if (Shader_Current() < 0 && !VertexFormat_HasPositionColour(f->usageMask)) {
    Error_ReportRuntime(
        "vertex_submit: vertex format not supported by fixed function emulation (at a minimum you need position and "
        "colour)");
    return;
  }
  const size_t stride = size_t(f->stride);
  // The unchecked writers can count more vertices than their bytes hold.
  const int held = int(b->length / stride);
  // With 100 bytes held and a stride of 24, four whole vertices exist, so the copy stops after the
  // fourth.
  if (first + n > held) n = held - first;
  if (n <= 0) return;
  const uint8_t* src = b->data.data() + size_t(first) * stride;
  // A memory buffer is copied into the batch in pieces that fit the batch
  // and the smallest ring buffer.
  const int pieceVertices = VertexBuilder_MaxVertices();
  const uint32_t pieceBytes = uint32_t(VertexBuilder_RingBufferBytes());
  // Both limits matter. The ring buffer's 589,824 bytes hold 24,576 vertices of 24 bytes, so there
  // the 16,384 vertex limit decides; at 48 bytes they hold 12,288 and the byte limit decides.
  if (uint64_t(n) * stride < pieceBytes && n < pieceVertices) {
    // The returned pointer is filled at once, because a later reservation may move the staging
    // area.
    std::memcpy(VertexBuilder_Alloc(kind, texture, f->id, n), src, size_t(n) * stride);
    return;
  }
  // Lists can be cut between primitives. In strips and fans neighbouring primitives share
  // vertices, so these get 0 and are refused when too large.
  const int per = kind == PR_POINTLIST ? 1 : kind == PR_LINELIST ? 2 : kind == PR_TRIANGLELIST ? 3 : 0;
  if (per == 0) {
    Console_Printf("vertex_submit()::size exceeds maximum allowable size\n");
    return;
  }
  // The piece is rounded down to whole primitives: 16,384 vertices become 16,383 for triangles, so
  // 40,000 go out as 16,383, 16,383 and 7,234.
  int piece = int(pieceBytes / stride) < pieceVertices ? int(pieceBytes / stride) : pieceVertices;
  piece -= piece % per;
  // A stride so large that no whole primitive fits makes piece 0, and without the test the loop
  // would never advance.
  for (int done = 0; done < n && piece > 0; done += piece) {
    const int m = n - done < piece ? n - done : piece;
    std::memcpy(VertexBuilder_Alloc(kind, texture, f->id, m), src + size_t(done) * stride, size_t(m) * stride);
    // Flushing after each piece keeps it a batch of its own, within the size worked out above.
    VertexBuilder_Flush();
  }
}

// Moves the vertices into an immutable device buffer and drops the memory copy.
bool Freeze(VertexBuffer* b) {
  // An already frozen buffer counts as a success here, so F_FastFreeze answers 0 for it, while
  // F_Freeze returns earlier with -1.
  if (b->frozen) return true;
  // Without a known format the device buffer could never be drawn, and the
  // vertices would be dropped: the freeze fails and the buffer stays as it is.
  if (!VertexFormat_Find(b->finishedFormat)) return false;
  // A buffer with no vertices fails here too, as a device buffer of 0 bytes is not created. The
  // memory copy is untouched on failure, so the buffer can still be written and drawn.
  if (!DeviceVertexBuffer_Create(&b->device, b->finishedFormat, b->vertexCount, 0)) {
    FrozenVertexBuffer_Release(&b->device);
    return false;
  }
  // The upload must come before the memory copy is dropped. It takes at most the size of the
  // device buffer, which was made for vertexCount vertices.
  DeviceVertexBuffer_Update(&b->device, b->data.data(), b->length);
  b->frozen = true;
  // Swapping with an empty vector gives the memory back, where clear() would keep it reserved.
  // length and vertexCount stay, since Submit and vertex_get_number still use them.
  std::vector<uint8_t>().swap(b->data);
  return true;
}

// The checks both submit built-ins make; the buffer index, or -1 after an error.
int SubmitChecks(const RValue* args, int argc, int wanted, const char* builtin) {
  if (argc != wanted) {
    Error_ReportRuntime("%s: Illegal argument count", builtin);
    return -1;
  }
  const int index = BufferArg(args, 0);
  VertexBuffer* b = Get(index);
  if (!b) {
    Error_ReportRuntime("%s: Illegal vertex buffer specified.", builtin);
    return -1;
  }
  // A buffer begun again keeps its finished format and draws the vertices
  // written since.
  if (b->finishedFormat == -1) {
    Error_ReportRuntime("%s: Must finish with vertex_end() before submitting.", builtin);
    return -1;
  }
  const int kind = Arg_GetInt32(args, 1);
  // The kinds are compared as a range, so the PR_ constants must keep their order. The upper limit
  // for a frozen buffer leaves out the triangle fan, which is expanded from memory at a flush.
  if (kind < PR_POINTLIST || kind > (b->frozen ? PR_TRIANGLESTRIP : PR_TRIANGLEFAN)) {
    Error_ReportRuntime("%s: Primitive type error.", builtin);
    return -1;
  }
  return index;
}

KW_BUILTIN(F_Submit) {
  Value_SetReal(result, 0);
  const int index = SubmitChecks(args, argc, 3, "vertex_submit");
  if (index >= 0) Submit(index, Arg_GetInt32(args, 1), args, 2, 0, -1);
}

KW_BUILTIN(F_SubmitExt) {
  Value_SetReal(result, 0);
  const int index = SubmitChecks(args, argc, 5, "vertex_submit_ext");
  if (index < 0) return;
  const int first = Arg_GetInt32(args, 3);
  // Submit turns first into an unsigned byte offset, so a negative value must be stopped before
  // it.
  if (first < 0) {
    Error_ReportRuntime("vertex_submit_ext: offset cannot be a negative number!");
    return;
  }
  // A negative count draws from first to the end: first 4 of 10 vertices gives 6.
  Submit(index, Arg_GetInt32(args, 1), args, 2, first, Arg_GetInt32(args, 4));
}

KW_BUILTIN(F_Freeze) {
  Value_SetReal(result, -1);
  if (argc != 1) {
    Error_ReportRuntime("vertex_freeze: Illegal argument count");
    return;
  }
  VertexBuffer* b = Get(BufferArg(args, 0));
  if (!b) {
    Error_ReportRuntime("vertex_freeze: Illegal vertex buffer specified.");
    return;
  }
  // Freeze takes the finished format, which belongs to the current vertices once vertex_end has
  // run.
  if (b->writingFormat != -1) {
    Error_ReportRuntime("vertex_freeze: must end the vertex builder first");
    return;
  }
  if (b->frozen) return;
  Value_SetReal(result, Freeze(b) ? 0 : -1);
}

KW_BUILTIN(F_GetNumber) {
  Value_SetReal(result, 0);
  if (argc != 1) {
    Error_ReportRuntime("vertex_get_number: Illegal argument count");
    return;
  }
  const VertexBuffer* b = Get(BufferArg(args, 0));
  if (!b) {
    Error_ReportRuntime("vertex_get_number: specified vertex buffer doesn't exists");
    return;
  }
  // Also right for a frozen buffer, as Freeze keeps the count. During writing it is the number of
  // vertices completed so far.
  Value_SetReal(result, b->vertexCount);
}

KW_BUILTIN(F_GetBufferSize) {
  Value_SetReal(result, -1);
  if (argc < 1) return;
  const VertexBuffer* b = Get(BufferArg(args, 0));
  if (!b) {
    Error_ReportRuntime("Vertex Buffer index is out of range");
    return;
  }
  // This is the capacity, not the bytes written: a new default buffer answers 32768 while still
  // empty, and a frozen one 0.
  Value_SetReal(result, double(b->data.size()));
}

// ---- fast writers: no checks; values go at the current length in call order

// The buffer of a fast writer, grown for a whole vertex at its start.
VertexBuffer* FastBuffer(const RValue* args) {
  VertexBuffer* b = Get(BufferArg(args, 0));
  if (!b || b->frozen) return nullptr;
  const VertexFormat* f = VertexFormat_Find(b->writingFormat);
  // With no known format there is room for 16 bytes, as many as the largest fast writer, four
  // floats, puts down.
  const size_t stride = f ? size_t(f->stride) : 16;
  if (b->data.size() < size_t(b->length) + stride) b->data.resize(b->data.size() + b->data.size() / 2 + stride, 0);
  return b;
}

void FastWrite(VertexBuffer* b, const void* bytes, uint32_t count) {
  // FastBuffer made room for one vertex from the current length. This second check covers a write
  // that is larger than that.
  if (size_t(b->length) + count > b->data.size()) b->data.resize(size_t(b->length) + count, 0);
  std::memcpy(b->data.data() + b->length, bytes, count);
  b->length += count;
  // Writes are counted whatever their type or size: in a format of three elements, every third
  // call adds a vertex.
  if (++b->elementCounter >= b->elementsPerVertex) {
    b->elementCounter = 0;
    ++b->vertexCount;
  }
}

void FastFloats(RValue* result, const RValue* args, int argc, int n) {
  Value_SetReal(result, 0);
  VertexBuffer* b = FastBuffer(args);
  if (!b) return;
  float v[4] = {};
  // Missing arguments are written as 0 and the element still counts, unlike the fast colour
  // writers, which then write nothing.
  for (int i = 0; i < n && i + 1 < argc; ++i) v[i] = Arg_GetFloat(args, i + 1);
  FastWrite(b, v, uint32_t(n) * 4);
}

KW_BUILTIN(F_FastFloat1) { FastFloats(result, args, argc, 1); }
KW_BUILTIN(F_FastFloat2) { FastFloats(result, args, argc, 2); }
KW_BUILTIN(F_FastFloat3) { FastFloats(result, args, argc, 3); }
KW_BUILTIN(F_FastFloat4) { FastFloats(result, args, argc, 4); }

KW_BUILTIN(F_FastColour) {
  Value_SetReal(result, 0);
  VertexBuffer* b = FastBuffer(args);
  if (!b || argc < 3) return;
  int alpha = int(Arg_GetReal(args, 2) * 255.0);
  alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
  const uint32_t word = (Arg_GetUInt32(args, 1) & 0xFFFFFFu) | uint32_t(alpha) << 24;
  FastWrite(b, &word, 4);
}

KW_BUILTIN(F_FastArgb) {
  Value_SetReal(result, 0);
  VertexBuffer* b = FastBuffer(args);
  if (!b || argc < 2) return;
  const uint32_t word = Arg_GetUInt32(args, 1);
  FastWrite(b, &word, 4);
}

KW_BUILTIN(F_FastUByte4) {
  Value_SetReal(result, 0);
  VertexBuffer* b = FastBuffer(args);
  if (!b) return;
  uint8_t bytes[4] = {};
  for (int i = 0; i < 4 && i + 1 < argc; ++i) bytes[i] = uint8_t(Arg_GetInt32(args, i + 1));
  FastWrite(b, bytes, 4);
}

// SubmitChecks is skipped, so a bad buffer index or finished format is reported by Submit itself.
KW_BUILTIN(F_FastSubmit) {
  Value_SetReal(result, 0);
  if (argc >= 3) Submit(BufferArg(args, 0), Arg_GetInt32(args, 1), args, 2, 0, -1);
}

KW_BUILTIN(F_FastSubmitExt) {
  Value_SetReal(result, 0);
  if (argc < 5) return;
  const int first = Arg_GetInt32(args, 3);
  if (first < 0) {
    Error_ReportRuntime("vertex_submit_ext: offset cannot be a negative number!");
    return;
  }
  Submit(BufferArg(args, 0), Arg_GetInt32(args, 1), args, 2, first, Arg_GetInt32(args, 4));
}

KW_BUILTIN(F_FastFreeze) {
  Value_SetReal(result, -1);
  if (argc >= 1 && Get(BufferArg(args, 0))) Value_SetReal(result, Freeze(Get(BufferArg(args, 0))) ? 0 : -1);
}

// ---- vertex data from byte buffers and other vertex buffers

// Copies vertices from a byte buffer into b (offset 0 and vertices < 0: the
// used size whole).
void FillFromBuffer(VertexBuffer* b, IBuffer* source, const VertexFormat* f, int32_t offset, int32_t vertices) {
  std::vector<uint8_t> bytes;
  if (offset == 0 && vertices < 0) {
    // A tail shorter than a vertex is copied but not counted: 100 bytes at stride 24 give 4
    // vertices and a length of 100.
    bytes.assign(source->data, source->data + source->usedSize);
    vertices = int32_t(bytes.size() / size_t(f->stride));
  } else {
    // Multiplied in 64 bits, as stride times count can exceed 32. A negative count together with
    // an offset copies nothing.
    const int64_t wanted = int64_t(f->stride) * (vertices < 0 ? 0 : vertices);
    bytes.assign(size_t(wanted > kMaxBytes ? 0 : wanted), 0);
    const int32_t end = Buffer_CopyRaw(bytes.data(), int32_t(bytes.size()), source->data, source->size, offset,
                                       int32_t(bytes.size()), 0, false, source->type == eBuffer_Wrap);
    bytes.resize(size_t(end < 0 ? 0 : end));
    // The count is of the vertices copied, not of those asked for: a byte
    // buffer that ends early would otherwise leave a count of vertices that
    // do not exist, which vertex_get_number answers and a frozen copy draws.
    vertices = int32_t(bytes.size() / size_t(f->stride));
  }
  // Replaces the memory that Create reserved, so the capacity is now exactly the bytes copied.
  b->data = std::move(bytes);
  b->length = uint32_t(b->data.size());
  b->vertexCount = vertices;
  // The buffer counts as finished from here on and can be drawn or frozen without vertex_begin and
  // vertex_end.
  b->finishedFormat = f->id;
  b->writingFormat = -1;
  b->writtenBits = 0;
  b->elementCounter = 0;
}

// The two create-from-buffer built-ins; ext reads an offset and a vertex count.
void CreateFromBuffer(RValue* result, int argc, const RValue* args, bool ext) {
  const char* builtin = ext ? "vertex_create_buffer_from_buffer_ext" : "vertex_create_buffer_from_buffer";
  // The result is an invalid reference until all checks have passed, so every early return below
  // answers -1.
  ResultBuffer(result, -1);
  if (argc != (ext ? 4 : 2)) {
    Error_ReportRuntime("%s: Illegal argument count", builtin);
    return;
  }
  IBuffer* source = Buffer_GetByIndex(Arg_GetRefChecked(args, 0, REF_BUFFER, nullptr, true, false));
  if (!source) {
    Error_ReportRuntime("%s: specified buffer doesn't exists", builtin);
    return;
  }
  const VertexFormat* f = VertexFormat_Find(Arg_GetRefChecked(args, 1, REF_VERTEX_FORMAT, nullptr, true, false));
  if (!f) {
    Error_ReportRuntime("%s: specified vertex format doesn't exist", builtin);
    return;
  }
  // The short form passes offset 0 and count -1, the pair that makes FillFromBuffer take the whole
  // used size.
  const int32_t offset = ext ? Arg_GetInt32(args, 2) : 0, vertices = ext ? Arg_GetInt32(args, 3) : -1;
  const int64_t reserve = ext ? int64_t(f->stride) * (vertices < 0 ? 0 : vertices) : source->usedSize;
  // Refused before anything is allocated: 100 million vertices of 36 bytes would need
  // 3,600,000,000 bytes, above the limit.
  if (offset < 0 || reserve > kMaxBytes) {
    Error_ReportRuntime("%s: could not create vertex buffer", builtin);
    return;
  }
  const int index = Create(uint32_t(reserve < 256 ? 256 : reserve));
  FillFromBuffer(Get(index), source, f, offset, vertices);
  ResultBuffer(result, index);
}

KW_BUILTIN(F_CreateFromBuffer) { CreateFromBuffer(result, argc, args, false); }
KW_BUILTIN(F_CreateFromBufferExt) { CreateFromBuffer(result, argc, args, true); }

// Whether a byte position inside a vertex lies in an element at a multiple of
// 4 bytes from its start.
bool AlignedToElement(const VertexFormat* f, int64_t position) {
  // A position at the end of a vertex wraps to 0, the start of the next, so a range that ends on a
  // whole vertex passes. With elements at 0, 12 and 16 and stride 24, position 60 becomes 12 and
  // is accepted; 50 becomes 2 and is refused.
  const int64_t at = position % f->stride;
  for (int i = 0; i < f->elementCount; ++i) {
    const VertexElement& e = f->elements[i];
    if (at >= e.offset && at < e.offset + VertexType_Size(e.type) && (at - e.offset) % 4 == 0) return true;
  }
  return false;
}

// Copies bytes into b at destination (growing it to exactly the end when
// short) and leaves b finished in its format.
void WriteVertexBytes(VertexBuffer* b, const VertexFormat* f, uint32_t destination, const uint8_t* bytes,
                      uint32_t count) {
  const size_t end = size_t(destination) + count;
  if (b->data.size() < end) b->data.resize(end, 0);
  std::memcpy(b->data.data() + destination, bytes, count);
  // Length and count never shrink here. With 10 vertices of 24 bytes, 48 bytes written at 48 end
  // at 96 and change neither; written at 216 they end at 264 and the count becomes 11.
  if (end > b->length) b->length = uint32_t(end);
  if (int(end / size_t(f->stride)) > b->vertexCount) b->vertexCount = int(end / size_t(f->stride));
  // Ends any writing in progress, as vertex_end would. The finished format is left to the callers:
  // one requires it beforehand, the other fills it in.
  b->writtenBits = 0;
  b->elementCounter = 0;
  b->writingFormat = -1;
  b->elementsPerVertex = f->elementCount;
}

KW_BUILTIN(F_UpdateFromBuffer) {
  Value_SetReal(result, 0);
  if (argc < 3 || argc > 5) {
    Error_ReportRuntime("vertex_update_buffer_from_buffer: Illegal argument count");
    return;
  }
  VertexBuffer* b = Get(BufferArg(args, 0));
  if (!b) {
    Error_ReportRuntime("vertex_update_buffer_from_buffer: Vertex Buffer index is out of range");
    return;
  }
  const int32_t destination = Arg_GetInt32(args, 1);
  if (destination < 0) {
    Error_ReportRuntime("vertex_update_buffer_from_buffer: destination offset must be a positive number");
    return;
  }
  IBuffer* source = Buffer_GetByIndex(Arg_GetRefChecked(args, 2, REF_BUFFER, nullptr, true, false));
  if (!source) {
    Error_ReportRuntime("vertex_update_buffer_from_buffer: specified buffer doesn't exists");
    return;
  }
  const int32_t sourceOffset = argc > 3 ? Arg_GetInt32(args, 3) : 0;
  if (sourceOffset < 0) {
    Error_ReportRuntime("vertex_update_buffer_from_buffer: source offset must be a positive number");
    return;
  }
  if (b->frozen) {
    Error_ReportRuntime("vertex_update_buffer_from_buffer: cannot update a frozen vertex buffer");
    return;
  }
  const VertexFormat* f = VertexFormat_Find(b->finishedFormat);
  if (!f) {
    Error_ReportRuntime("vertex_update_buffer_from_buffer: unknown vertex buffer format");
    return;
  }
  int64_t bytes = argc > 4 ? Arg_GetInt32(args, 4) : -1;
  if (bytes < 0) bytes = source->usedSize;
  // Limits the copy to what is left after the offset: 100 used bytes and offset 40 leave 60. An
  // offset past the used size gives a negative number, and the call ends without an error.
  if (bytes > int64_t(source->usedSize) - sourceOffset) bytes = int64_t(source->usedSize) - sourceOffset;
  if (bytes <= 0) return;
  // Start and end are both tested, after the size has been cut. Part of a vertex may be updated:
  // in a format with a 4-byte colour at 12, destination 12 and 4 bytes change just that colour.
  if (!AlignedToElement(f, destination)) {
    Error_ReportRuntime("vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element");
    return;
  }
  if (!AlignedToElement(f, destination + bytes)) {
    Error_ReportRuntime("vertex_update_buffer_from_buffer: destination size must be aligned to a vertex element");
    return;
  }
  if (int64_t(destination) + bytes > kMaxBytes) return;
  WriteVertexBytes(b, f, uint32_t(destination), source->data + sourceOffset, uint32_t(bytes));
}

KW_BUILTIN(F_UpdateFromVertex) {
  Value_SetReal(result, 0);
  constexpr const char* kName = "vertex_update_buffer_from_vertex";
  if (argc < 3 || argc > 5) {
    Error_ReportRuntime("%s: Illegal argument count", kName);
    return;
  }
  const int di = BufferArg(args, 0), si = BufferArg(args, 2);
  VertexBuffer* d = Get(di);
  if (!d) {
    Error_ReportRuntime("%s: destination vertex buffer index is out of range", kName);
    return;
  }
  const int32_t destinationVertex = Arg_GetInt32(args, 1);
  if (destinationVertex < 0) {
    Error_ReportRuntime("%s: destination vertex must be a positive number", kName);
    return;
  }
  VertexBuffer* s = Get(si);
  if (!s) {
    Error_ReportRuntime("%s: source vertex buffer index is out of range", kName);
    return;
  }
  // The copy could enlarge the destination's memory and so move the bytes it is reading, and
  // memcpy does not allow the ranges to overlap.
  if (s == d) {
    Error_ReportRuntime("%s: source and destination cannot be the same vertex buffer", kName);
    return;
  }
  if (d->frozen) {
    Error_ReportRuntime("%s: destination vertex buffer cannot be frozen", kName);
    return;
  }
  // A frozen source has no bytes in memory to copy from.
  if (s->frozen) {
    Error_ReportRuntime("%s: source vertex buffer cannot be frozen", kName);
    return;
  }
  const VertexFormat* f = VertexFormat_Find(s->finishedFormat);
  if (!f) {
    Error_ReportRuntime("%s: unknown source vertex buffer format", kName);
    return;
  }
  const int32_t sourceVertex = argc > 3 ? Arg_GetInt32(args, 3) : 0;
  if (sourceVertex < 0) {
    Error_ReportRuntime("%s: source vertex must be a positive number", kName);
    return;
  }
  const VertexFormat* df = VertexFormat_Find(d->finishedFormat);
  // Layouts are compared, not ids, so two formats created separately with the same elements can be
  // mixed.
  if (df && !VertexFormat_SameLayout(df, f)) {
    Error_ReportRuntime("%s: source and destination vertex buffers must use the same vertex format", kName);
    return;
  }
  // A destination with no known finished format takes over the source's, which makes it drawable
  // after the copy.
  if (!df) d->finishedFormat = f->id;
  const int32_t count = argc > 4 ? Arg_GetInt32(args, 4) : -1;
  const int64_t stride = f->stride;
  int64_t bytes = (count < 0 ? int64_t(s->vertexCount) : count) * stride;
  // Cuts the range at the source's last vertex: from vertex 7 of 10, a count of 5 copies 3. A
  // start past the end gives a negative size, which the next test turns into a silent return.
  if (bytes > (int64_t(s->vertexCount) - sourceVertex) * stride) bytes = (int64_t(s->vertexCount) - sourceVertex) * stride;
  if (bytes <= 0 || bytes + destinationVertex * stride > kMaxBytes) return;
  WriteVertexBytes(d, f, uint32_t(destinationVertex * stride), s->data.data() + sourceVertex * stride,
                   uint32_t(bytes));
}

}  // namespace

// The pointer handed out is borrowed and lasts until the buffer is next grown, refilled, frozen or
// deleted. For an unknown id, out is left untouched.
bool VertexBuffer_View(int32_t id, BufferVertexView* out) {
  const VertexBuffer* b = Get(int(id));
  if (b == nullptr) return false;
  const VertexFormat* format = VertexFormat_Find(b->finishedFormat);
  out->bytes = b->data.data();
  // Without a known finished format the vertex size is 0, which also makes the count 0 and avoids
  // a division by zero below.
  out->vertexSize = format != nullptr ? format->stride : 0;
  // The unchecked writers may count vertices they never wrote: only the whole
  // vertices held are handed out.
  const int held = out->vertexSize > 0 ? int(b->length / uint32_t(out->vertexSize)) : 0;
  out->vertexCount = b->vertexCount < held ? b->vertexCount : held;
  // Callers need this before they read bytes: a frozen buffer still reports its vertices but holds
  // no data in memory.
  out->frozen = b->frozen;
  return true;
}

// The batch is drawn first, then every slot is released and the table emptied, so the next Create
// starts again at index 0.
void VertexBuffer_DeleteAll() {
  VertexBuilder_Flush();
  for (size_t i = 0; i < g_buffers.size(); ++i) Free(int(i));
  g_buffers.clear();
}

// With buffers at 0 and 5 in a table of 32 slots this returns 2, highest is 5 and size is 32. With
// none alive highest is -1.
int32_t VertexBuffer_GetStats(int32_t* highest, int32_t* size) {
  int32_t live = 0;
  *highest = -1;
  for (size_t i = 0; i < g_buffers.size(); ++i) {
    if (!g_buffers[i]) continue;
    ++live;
    *highest = int32_t(i);
  }
  *size = int32_t(g_buffers.size());
  return live;
}

namespace {

// The vertex built-ins that have a validating and a fast form.
struct WriterRow {
  const char* name;
  BuiltinRoutine validating;
  BuiltinRoutine fast;
};
// Several validating writers share one fast form, because the fast ones ignore the usage: position
// and texcoord are both two floats. The order of the rows must match kWriterCounts.
const WriterRow kWriters[] = {
    {"vertex_position", F_Position, F_FastFloat2},   {"vertex_position_3d", F_Position3D, F_FastFloat3},
    {"vertex_colour", F_Colour, F_FastColour},       {"vertex_color", F_Colour, F_FastColour},
    {"vertex_argb", F_Argb, F_FastArgb},             {"vertex_texcoord", F_Texcoord, F_FastFloat2},
    {"vertex_normal", F_Normal, F_FastFloat3},       {"vertex_float1", F_Float1, F_FastFloat1},
    {"vertex_float2", F_Float2, F_FastFloat2},       {"vertex_float3", F_Float3, F_FastFloat3},
    {"vertex_float4", F_Float4, F_FastFloat4},       {"vertex_ubyte4", F_UByte4, F_FastUByte4},
    {"vertex_submit", F_Submit, F_FastSubmit},       {"vertex_submit_ext", F_SubmitExt, F_FastSubmitExt},
    {"vertex_freeze", F_Freeze, F_FastFreeze},
};
// Argument counts matched to kWriters by position, with the buffer included, so a row added there
// needs its count at the same place here.
const int32_t kWriterCounts[] = {3, 4, 3, 3, 2, 3, 4, 2, 3, 4, 5, 5, 3, 5, 1};

}  // namespace

// Swaps the routines under their registered names; argument counts stay as registered.
// Registration starts with the validating forms.
void VertexBuffer_SetWriterMode(bool validating) {
  for (const WriterRow& w : kWriters) Builtin_Rebind(w.name, validating ? w.validating : w.fast);
}

void VertexBuffer_RegisterBuiltins() {
  struct Row {
    const char* name;
    BuiltinRoutine routine;
    int32_t count;
  };
  // The count -1 marks the two update built-ins, which accept 3 to 5 arguments and check the
  // number themselves.
  static const Row kRows[] = {
      {"vertex_create_buffer", F_CreateBuffer, 0},
      {"vertex_create_buffer_ext", F_CreateBufferExt, 1},
      {"vertex_delete_buffer", F_DeleteBuffer, 1},
      {"vertex_begin", F_Begin, 2},
      {"vertex_end", F_End, 1},
      {"vertex_get_number", F_GetNumber, 1},
      {"vertex_get_buffer_size", F_GetBufferSize, 1},
      {"vertex_create_buffer_from_buffer", F_CreateFromBuffer, 2},
      {"vertex_create_buffer_from_buffer_ext", F_CreateFromBufferExt, 4},
      {"vertex_update_buffer_from_buffer", F_UpdateFromBuffer, -1},
      {"vertex_update_buffer_from_vertex", F_UpdateFromVertex, -1},
  };
  for (const Row& r : kRows) Builtin_Register(r.name, r.routine, r.count);
  for (size_t i = 0; i < sizeof kWriters / sizeof kWriters[0]; ++i)
    Builtin_Register(kWriters[i].name, kWriters[i].validating, kWriterCounts[i]);
}
