// The drawing built-ins that read the screen back, draw paths and switch
// drawing settings, and the small routines that build array results for the
// graphics built-ins.
#include <math.h>
#include <string.h>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_BuiltinsCommon.h"
#include "runner/object/Path.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Window.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/sprite/Surface.h"

namespace {

// The antialiasing settings read by vector sprite drawing and the skeleton
// blend-mode switch read by skeleton drawing.
struct DrawSettings {
  bool svgAA = false;
  bool swfAA = false;
  float svgAALevel = 1.0f;  // 0..1
  float swfAALevel = 1.0f;  // 0..1
  bool skeletonBlendModes = false;
};
// One instance serves all the built-ins below. Draw_ResetSettings replaces it whole, so the
// default initialiser of a field is also its reset value.
DrawSettings g_Settings;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

// The level is written even when the switch is off, so the returned bool, not the level, tells
// whether smoothing applies; level must not be null.
bool Draw_VectorAntialiasing(bool shapes, float* level) {
  *level = shapes ? g_Settings.swfAALevel : g_Settings.svgAALevel;
  return shapes ? g_Settings.swfAA : g_Settings.svgAA;
}

namespace {

// The screen pixel under a room position as a value; 0 when nothing could
// be read. The screen target holds rgba8unorm pixels.
void GetPixel(RValue* result, RValue* args, bool full) {
  // Set first so that a failed screen read can return at once with a plain 0 as the answer.
  Value_InitReal(result, 0);
  // The room position maps through the view being drawn into its port.
  int32_t px = 0, py = 0;
  Window_RoomToPort(g_RoomDraw.currentView, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), &px, &py);
  uint32_t rgba = 0;
  if (!GR_Screen_GetPixel(px, py, &rgba)) return;
  uint8_t bytes[4];
  memcpy(bytes, &rgba, 4);
  if (Pixel_ToValue(result, bytes, SURFACE_RGBA8UNORM) < 0) return;
  // Pixel_ToValue may hand back a packed number or an array of channels, and both forms are
  // handled. For a number, the short form cuts bits 24-31: 0xFF0000FF becomes 0x0000FF, or 255,
  // while the full form keeps the whole word.
  if (Value_Kind(result) == VALUE_REAL) {
    const uint32_t word = uint32_t(result->real);
    Value_InitReal(result, double(full ? word : word & 0xFFFFFF));
  } else if (!full && Value_Kind(result) == VALUE_ARRAY && result->arr != nullptr && result->arr->length > 3) {
    // The three channels go into locals first, because result is both the array being read and the
    // value the new array is written to. An array of three or fewer elements has nothing to cut
    // and stays as it is.
    double reals[3];
    for (int i = 0; i < 3; ++i) reals[i] = Value_ToReal(&result->arr->elements[i]);
    Array_CreateFromReals(result, 3, reals);
  }
}

void F_GetPixel(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { GetPixel(r, a, false); }
void F_GetPixelExt(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { GetPixel(r, a, true); }

void F_DrawPath(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  const CPath* path = Path_Get(Arg_GetInt32(a, 0));
  if (path == nullptr) {
    Error_ReportRuntime("Trying to drawn non-existing path.");
    return;
  }
  path->Draw(Arg_GetFloat(a, 1), Arg_GetFloat(a, 2), Arg_GetBool(a, 3));
}

// Whether the frame's draw (and its present) runs; saved games keep it.
void F_EnableDrawEvent(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  // This flag lives outside g_Settings, so Draw_ResetSettings leaves it unchanged.
  g_DrawEventsEnabled = Arg_GetBool(a, 0);
}

void F_EnableSvgAA(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { g_Settings.svgAA = Arg_GetBool(a, 0); }
void F_EnableSwfAA(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { g_Settings.swfAA = Arg_GetBool(a, 0); }
void F_SetSvgAALevel(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  // Clamped on storing, so the getter reports the clamped value: after setting 1.5 it returns 1.
  g_Settings.svgAALevel = Clamp01(Arg_GetFloat(a, 0));
}
void F_SetSwfAALevel(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  g_Settings.swfAALevel = Clamp01(Arg_GetFloat(a, 0));
}
void F_GetSvgAALevel(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_InitReal(r, g_Settings.svgAALevel); }
void F_GetSwfAALevel(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_InitReal(r, g_Settings.swfAALevel); }
void F_EnableSkeletonBlendModes(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  g_Settings.skeletonBlendModes = Arg_GetBool(a, 0);
  Value_InitReal(r, -1);
}
void F_GetSkeletonBlendModes(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
  Value_InitReal(r, g_Settings.skeletonBlendModes ? 1 : 0);
}
void F_AlternateSync(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_InitReal(r, 0); }

struct Row {
  const char* name;
  BuiltinRoutine routine;
  // The routines read their arguments by index without looking at the count they are given, so
  // this number must cover the highest index used: F_DrawPath reads 0 to 3 and is listed with 4.
  int32_t args;
};

const Row kRows[] = {
    {"draw_getpixel", F_GetPixel, 2},
    {"draw_getpixel_ext", F_GetPixelExt, 2},
    {"draw_path", F_DrawPath, 4},
    {"draw_enable_drawevent", F_EnableDrawEvent, 1},
    {"draw_enable_svg_aa", F_EnableSvgAA, 1},
    {"draw_enable_swf_aa", F_EnableSwfAA, 1},
    {"draw_set_svg_aa_level", F_SetSvgAALevel, 1},
    {"draw_set_swf_aa_level", F_SetSwfAALevel, 1},
    {"draw_get_svg_aa_level", F_GetSvgAALevel, 0},
    {"draw_get_swf_aa_level", F_GetSwfAALevel, 0},
    {"draw_enable_skeleton_blendmodes", F_EnableSkeletonBlendModes, 1},
    {"draw_get_enable_skeleton_blendmodes", F_GetSkeletonBlendModes, 0},
    {"display_set_windows_alternate_sync", F_AlternateSync, 1},
};

// Stores a copy of value in a new last element of the record.
void AppendToRecord(ArrayData* record, const RValue* value) {
  RValue holder{};
  holder.kind = VALUE_ARRAY;
  holder.arr = record;
  RValue copy = *value;
  RootHold hold(record->holder);
  // The slot index equals the current length, one past the last element: a record of 3 elements
  // gets its new one at index 3.
  Array_EnsureSlot(&holder, &copy, nullptr, record->length);
}

}  // namespace

bool Draw_GetSkeletonBlendModes() { return g_Settings.skeletonBlendModes; }
void Draw_ResetSettings() { g_Settings = DrawSettings(); }

void Array_CreateFromReals(RValue* result, int n, const double* reals) { Builtin_ResultReals(result, reals, n); }

// The old value of result is freed before the pairs are read, so no pair may point to text that
// belongs to it. A count of 0 leaves an empty array.
void Array_CreateFromPairs(RValue* result, int n, const ArrayPair* pairs) {
  Value_Free(result);
  result->flags = 0;
  result->kind = VALUE_ARRAY;
  result->arr = Array_Create();
  // Filled from the back, so the first store already reaches the final length: for n = 3 the
  // indices run 2, 1, 0.
  for (int i = n - 1; i >= 0; --i) {
    RValue e;
    e.flags = 0;
    // A non-null text makes the element a string, and the pair's real is then ignored.
    if (pairs[i].text != nullptr) {
      Value_InitString(&e, pairs[i].text);
    } else {
      Value_InitReal(&e, pairs[i].real);
    }
    Value_SetArrayElement(result, &e, nullptr, i);
    Value_Free(&e);
  }
}

void Array_AppendValue(RValue* array, const RValue* value) {
  if (Value_Kind(array) != VALUE_ARRAY || array->arr == nullptr) return;
  AppendToRecord(array->arr, value);
}

int32_t Array_LengthOf(const RValue* value) {
  // -1 marks a value that holds no array, which keeps it apart from the 0 of an empty array.
  if (Value_Kind(value) != VALUE_ARRAY || value->arr == nullptr) return -1;
  return value->arr->length;
}

void DrawSettings_RegisterBuiltins() {
  for (const Row& row : kRows) Builtin_Register(row.name, row.routine, row.args);
}
