// Vertex formats: the one format under construction, the table of finished
// formats by id and the format built-ins.
//
// Invariants:
// - ids are never reused: the sequence number only grows.
// - g_cache is null or points at a format in the table.
#include "runner/gfx/VertexFormat.h"

#include <memory>
#include <unordered_map>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Shader.h"

namespace {

// Builds vertex formats step by step and keeps the finished ones by id. A begin call creates the
// single unfinished format, the add calls append elements and grow its stride, and the end call
// gives it an id and moves it into the table, where lookup, deletion and the info struct find it.
// All of them share g_formats, so the calls must come in the order begin, add, end, and a second
// begin before the end is refused.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

struct FormatTable {
  std::unordered_map<int, std::unique_ptr<VertexFormat>> formats;
  const VertexFormat* cache = nullptr;  // the last format looked up
  std::unique_ptr<VertexFormat> building;
  // Shifted left once per element, so the 32nd shift pushes the bit out and leaves 0, which marks
  // the format as full.
  uint32_t nextBit = 0;
  int sequence = 0;
};
FormatTable g_formats;

// Handed to the vertex builder as its way to look up a format. On an unknown id both outputs stay
// unwritten.
bool ResolveFormat(int id, int* stride, uint32_t* mask) {
  const VertexFormat* f = VertexFormat_Find(id);
  if (!f) return false;
  *stride = f->stride;
  *mask = f->usageMask;
  return true;
}

// Appends an element to the format under construction; the add built-ins'
// errors name the built-in.
void AddElement(const char* builtin, int type, int usage) {
  VertexFormat* f = g_formats.building.get();
  if (!f) {
    Error_ReportRuntime("%s(): haven't started a new format.", builtin);
    return;
  }
  // This check also keeps elementCount within the 32 slots of the elements array.
  if (g_formats.nextBit == 0) {
    Error_ReportRuntime("%s(): Too many elements", builtin);
    return;
  }
  const int offset = f->stride;
  // Counts earlier elements of the same usage: the second texcoord of a format gets 1.
  int semantic = 0;
  for (int i = 0; i < f->elementCount; ++i)
    if (f->elements[i].usage == usage) ++semantic;
  f->elements[f->elementCount++] = {offset, type, usage, g_formats.nextBit, semantic};
  f->bitsMask |= g_formats.nextBit;
  // A 3D position, a colour and a texcoord get offsets 0, 12 and 16 and bits 1, 2 and 4, which
  // ends with a stride of 24 and a bitsMask of 7.
  f->stride = offset + VertexType_Size(type);
  f->usageMask |= 1u << usage;
  g_formats.nextBit <<= 1;
}

KW_BUILTIN(F_FormatBegin) {
  // The result stays -1 on success as well as on error.
  Value_SetReal(result, -1);
  (void)args;
  if (argc != 0) {
    Error_ReportRuntime("vertex_format_begin(): Illegal argument count");
    return;
  }
  if (g_formats.building) {
    Error_ReportRuntime("vertex_format_begin(): Can't start a new format, still creating another one.");
    return;
  }
  // make_unique zeroes the plain struct, so the count, stride and masks start at 0.
  g_formats.building = std::make_unique<VertexFormat>();
  g_formats.nextBit = 1;
}

#define KW_ADD_ELEMENT(fn, builtin, type, usage) \
  KW_BUILTIN(fn) {                               \
    (void)argc, (void)args;                      \
    Value_SetReal(result, 0);                    \
    AddElement(builtin, type, usage);            \
  }
KW_ADD_ELEMENT(F_AddPosition, "vertex_format_add_position", 2, VU_POSITION)
KW_ADD_ELEMENT(F_AddPosition3D, "vertex_format_add_position_3d", 3, VU_POSITION)
KW_ADD_ELEMENT(F_AddColour, "vertex_format_add_colour", kVertexTypeColour, VU_COLOR)
KW_ADD_ELEMENT(F_AddNormal, "vertex_format_add_normal", 3, VU_NORMAL)
KW_ADD_ELEMENT(F_AddTexcoord, "vertex_format_add_textcoord", 2, VU_TEXCOORD)

KW_BUILTIN(F_AddCustom) {
  Value_SetReal(result, 0);
  if (argc < 2) return;
  // Nothing to add to (no format begun, or 32 elements already): nothing
  // happens, whatever the arguments.
  if (!g_formats.building || g_formats.nextBit == 0) return;
  const int type = Arg_GetInt32(args, 0);
  int usage = Arg_GetInt32(args, 1);
  // Only types with a known size pass, so each custom element makes the stride grow.
  if (type < kVertexTypeFloat1 || type > kVertexTypeUByte4) {
    Error_ReportRuntime("vertex_format_add_custom(): illegal types");
    return;
  }
  if (usage < VU_POSITION || usage > VU_SAMPLE) {
    Error_ReportRuntime("vertex_format_add_custom(): illegal usage");
    return;
  }
  // Blend data is stored as texcoords and shares their numbering: a blend weight after one
  // texcoord gets semantic index 1.
  if (usage == VU_BLENDWEIGHT || usage == VU_BLENDINDICES) usage = VU_TEXCOORD;
  AddElement("vertex_format_add_custom", type, usage);
}

KW_BUILTIN(F_FormatEnd) {
  (void)argc, (void)args;
  if (!g_formats.building) {
    Error_ReportRuntime("vertex_format_end(): Can't end format, you haven't started one yet.");
    return;
  }
  // The move leaves building null, which lets the next begin succeed.
  std::unique_ptr<VertexFormat> f = std::move(g_formats.building);
  // The first format gets 0x1000000, the next 0x1000001.
  f->id = kVertexFormatCustomBit | g_formats.sequence++;
  const int id = f->id;
  g_formats.formats[id] = std::move(f);
  VertexBuilder_SetFormatResolver(ResolveFormat);
  Value_Free(result);
  Value_InitRefTyped(result, REF_VERTEX_FORMAT, id);
}

KW_BUILTIN(F_FormatDelete) {
  Value_SetReal(result, 0);
  if (argc < 1) return;
  const int id = Arg_GetRefChecked(args, 0, REF_VERTEX_FORMAT, nullptr, true, false);
  // Flushed before the erase, while the id can still be resolved.
  VertexBuilder_Flush();
  auto it = g_formats.formats.find(id);
  if (it == g_formats.formats.end()) return;
  // Must come before the erase, which frees the format and would leave the cache dangling.
  if (g_formats.cache == it->second.get()) g_formats.cache = nullptr;
  g_formats.formats.erase(it);
}

// With no argument or an unknown id the result is left as it came in.
KW_BUILTIN(F_FormatGetInfo) {
  if (argc < 1) return;
  const VertexFormat* f = VertexFormat_Find(Arg_GetRefChecked(args, 0, REF_VERTEX_FORMAT, nullptr, true, false));
  if (!f) return;
  ZBObjectBase* info = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  Struct_SetupPlain(info);
  info->AddReal("stride", f->stride, 0);
  info->AddReal("num_elements", f->elementCount, 0);
  RValue elements;
  // Stays undefined when the format has no elements, since the loop then writes nothing.
  Value_InitUndefined(&elements);
  for (int i = 0; i < f->elementCount; ++i) {
    const VertexElement& e = f->elements[i];
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    s->AddReal("usage", e.usage, 0);
    s->AddReal("type", e.type, 0);
    s->AddReal("size", VertexType_Size(e.type), 0);
    s->AddReal("offset", e.offset, 0);
    RValue v;
    Value_InitObject(&v, s);
    Value_SetArrayElement(&elements, &v, nullptr, i);
  }
  info->AddValue("elements", &elements, 0);
  Value_Free(&elements);
  Value_Free(result);
  Value_InitObject(result, info);
}

}  // namespace

int VertexType_Size(int type) {
  switch (type) {
    case 1: return 4;
    case 2: return 8;
    case 3: return 12;
    case 4: return 16;
    case 5: case 6: return 4;
    default: return 0;
  }
}

// After three formats this is 0x1000003, and deleting them does not lower it.
int32_t VertexFormat_TableSize() { return kVertexFormatCustomBit + g_formats.sequence; }

// The pointer stays valid until that format is deleted, as the table holds formats by unique_ptr
// and growth does not move them. A failed lookup keeps the old cache.
const VertexFormat* VertexFormat_Find(int id) {
  if (g_formats.cache && g_formats.cache->id == id) return g_formats.cache;
  auto it = g_formats.formats.find(id);
  if (it == g_formats.formats.end()) return nullptr;
  g_formats.cache = it->second.get();
  return g_formats.cache;
}

// Null matches nothing, not even another null. Ids are ignored, so two formats built by the same
// calls match.
bool VertexFormat_SameLayout(const VertexFormat* a, const VertexFormat* b) {
  if (!a || !b || a->elementCount != b->elementCount) return false;
  for (int i = 0; i < a->elementCount; ++i) {
    const VertexElement& x = a->elements[i];
    const VertexElement& y = b->elements[i];
    if (x.offset != y.offset || x.type != y.type || x.usage != y.usage || x.bit != y.bit) return false;
  }
  return true;
}

void VertexFormat_DeleteAll() {
  VertexBuilder_Flush();
  g_formats.formats.clear();
  g_formats.cache = nullptr;
  // A half-built format is dropped too. The sequence is kept, so an old id still held by the game
  // cannot name a later format.
  g_formats.building.reset();
  g_formats.nextBit = 0;
}

// Both spellings of colour and of texcoord share one function, so an error names
// vertex_format_add_colour or vertex_format_add_textcoord whichever was called.
void VertexFormat_RegisterBuiltins() {
  Builtin_Register("vertex_format_begin", F_FormatBegin, 0);
  Builtin_Register("vertex_format_add_position", F_AddPosition, 0);
  Builtin_Register("vertex_format_add_position_3d", F_AddPosition3D, 0);
  Builtin_Register("vertex_format_add_colour", F_AddColour, 0);
  Builtin_Register("vertex_format_add_color", F_AddColour, 0);
  Builtin_Register("vertex_format_add_normal", F_AddNormal, 0);
  Builtin_Register("vertex_format_add_textcoord", F_AddTexcoord, 0);
  Builtin_Register("vertex_format_add_texcoord", F_AddTexcoord, 0);
  Builtin_Register("vertex_format_add_custom", F_AddCustom, 2);
  Builtin_Register("vertex_format_end", F_FormatEnd, 0);
  Builtin_Register("vertex_format_delete", F_FormatDelete, 1);
  Builtin_Register("vertex_format_get_info", F_FormatGetInfo, 1);
}
