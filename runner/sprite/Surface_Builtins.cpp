// Surface read-back, copying and saving, and the surface built-ins.
#include <cstring>
#include <utility>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_BuiltinsCommon.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferGraphics.h"
#include "runner/run/Window.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Image.h"
#include "runner/sprite/Surface.h"

namespace {

// The largest side surface_resize accepts.
constexpr int kSurfaceMaxResize = 8192;

// Shared by ExistingSurfaceArg and F_SurfaceFree, so a bad id reads the same whichever built-in
// refuses it.
const char* const kNoSurface = "Trying to use non-existing surface.";

// The surface id an argument names (references of type "surface" or numbers).
int32_t SurfaceArg(RValue* args, int i) { return int32_t(Arg_GetRefIndex(args, i, REF_SURFACE, false)); }

// The id of an argument that must name a surface; reports and gives false
// when none has it. With applicationCounts the application surface's id is
// taken without a record: its stored size answers while it is disabled or not
// yet made by the frame's draw.
bool ExistingSurfaceArg(RValue* args, int i, int32_t* id, bool applicationCounts = false) {
  *id = SurfaceArg(args, i);
  // The flag fits only queries that can answer without a record. Surface_GetWidth and
  // Surface_GetHeight compare with the application id before they look in the table; a caller that
  // goes on to use the record or its textures must leave the flag off.
  if (Surface_Exists(*id) || (applicationCounts && *id == Surface_GetApplicationId())) return true;
  Error_ReportRuntime("%s", kNoSurface);
  return false;
}

// An id of -1 still becomes a reference of type "surface", one that names no surface.
void ResultSurface(RValue* result, int32_t id) { Value_InitRefTyped(result, REF_SURFACE, id); }

// Bytes per pixel of a device texture's format.
size_t BytesPerPixel(const GpuTexture* texture) {
  return size_t(TextureFormat_BytesPerPixel(GpuTexture_Format(texture)));
}

// A new engine block of the rectangle's pixels in the texture's format, read
// from the texture; the part outside reads as zero. Null when nothing could
// be read.
uint8_t* ReadRect(GpuTexture* texture, int x, int y, int w, int h) {
  // Sizes are tested while still signed: a negative side cast to size_t below would become a huge
  // byte count.
  if (!texture || w <= 0 || h <= 0) return nullptr;
  uint8_t* px = GR_Texture_ReadPixels(texture, x, y, w, h);
  if (!px) return nullptr;
  // Each side is widened before the multiplication. In 32 bits, 16384 x 16384 pixels of 16 bytes
  // would come to 2^32 and wrap to 0.
  const size_t bytes = size_t(w) * size_t(h) * BytesPerPixel(texture);
  // The read-back is new[] memory while this function hands out engine blocks, hence the copy. The
  // caller owns the block and releases it with MEM_FREE, as SaveRect does.
  auto* block = static_cast<uint8_t*>(MEM_ALLOC_RAW(bytes));
  std::memcpy(block, px, bytes);
  delete[] px;
  return block;
}

// Writes the rectangle of an rgba8unorm surface as a PNG file.
bool SaveRect(int32_t id, const char* file, int x, int y, int w, int h) {
  uint8_t* px = ReadRect(Surface_GetColourGpu(id), x, y, w, h);
  if (!px) return false;
  // The writer is told only the width and height, not the pixel format, so callers must have
  // checked for rgba8unorm before coming here.
  const bool ok = write_png_file(file, px, w, h);
  MEM_FREE(px);
  return ok;
}

// Draws the rectangle of source at (x, y) of dest with blending and depth
// testing off, so dest takes the source's pixels as they are (converted to
// its own format).
void CopyRect(int32_t dest, int x, int y, int32_t source, int sx, int sy, int w, int h) {
  // Both textures are looked up before the target changes, so a missing one leaves the surface
  // stack as it was.
  GpuTexture* to = Surface_GetColourGpu(dest);
  GpuTexture* from = Surface_GetColourGpu(source);
  if (!to || !from) return;
  // Depth id -1 selects dest's own depth texture. A level is pushed even when dest is already the
  // target, so the reset at the end is owed in either case and gives the game its former target
  // back.
  if (!Surface_SetTargetExt(0, dest, -1)) return;
  // The game's blend and depth-test settings are saved around the copy; without the pair, its next
  // draw would run with both turned off.
  RenderStateManager::PushState();
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
  RenderStateManager::SetState(RS_ZTESTENABLE, 0);
  GR_Texture_CopyRect(to, x, y, from, sx, sy, w, h);
  RenderStateManager::PopState(false);
  Surface_ResetTarget();
}

// Declared early because GetPixel needs the element count n, which the public Pixel_ToValue fixes
// at 4. The definition follows in the second unnamed namespace.
int PixelToValue(RValue* result, const uint8_t* p, int format, int n);

// ---- built-ins ----

#define BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

BUILTIN(F_SurfaceCreate) {
  // Set before any check, so each refusal below answers a surface reference with id -1 rather than
  // a bare number.
  Value_InitRefTyped(result, REF_SURFACE, -1);
  // The routine is registered with a count of -1 because the format is optional, and so it checks
  // argc itself.
  if (argc < 2) {
    Error_ReportRuntime("surface_create() - wrong number of arguments");
    return;
  }
  const int w = Arg_GetInt32(args, 0), h = Arg_GetInt32(args, 1);
  if (w <= 0 || h <= 0) {
    Error_ReportRuntime("Can't create a surface with either a width or height with a value less than or equal to zero");
    return;
  }
  int format = SURFACE_RGBA8UNORM;
  if (argc > 2) {
    format = Arg_GetInt32(args, 2);
    // Formats that textures know but surfaces don't offer stop here. For example 8, the
    // depth-stencil format, is not in the list, whatever the device supports.
    if (!Surface_IsFormatKnown(format)) {
      Error_ReportRuntime("Surface can't be created with format %d\n", format);
      return;
    }
    if (!GR_Texture_IsFormatSupported(format)) {
      Error_ReportRuntime("Platform doesn't support surface created with format %d\n", format);
      return;
    }
  }
  // Id -1 asks for a new record. Surface_Create gives -1 when a texture can't be made, and the
  // result is then again the reference that names nothing.
  const int32_t id = Surface_Create(w, h, -1, format);
  ResultSurface(result, id);
  Debug_QueueMessage(kDebugMessageGraphics, "Create %ix%i surface (id %i)", w, h, id);
}

// Reads none of its arguments: the call always reports and answers -1.
BUILTIN(F_SurfaceCreateExt) {
  Value_InitReal(result, -1);
  Error_ReportRuntime("surface_create_ext() not supported");
}

BUILTIN(F_SurfaceFree) {
  Value_InitUndefined(result);
  // Undefined and negative ids are ignored without a report. This includes NoSurfaceId, which is
  // negative as an int32_t, so freeing the application surface while none exists is silent. Only
  // an id of 0 or more without a record is an error.
  if (Value_Kind(&args[0]) == VALUE_UNDEFINED) return;
  const int32_t id = SurfaceArg(args, 0);
  if (id < 0) return;
  if (!Surface_Exists(id)) {
    Error_ReportRuntime("%s", kNoSurface);
    return;
  }
  // Covers the current targets and every saved stack level. Surface_Free would pop just one level
  // for a current target and doesn't look at the saved ones, which could be left naming a freed
  // surface.
  if (Surface_IsInUse(id)) {
    Error_ReportRuntime(
        "Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface "
        "stack.");
    return;
  }
  // Without force the application surface keeps its record and textures.
  Surface_Free(id, false);
  Debug_QueueMessage(kDebugMessageGraphics, "Free surface (id %i)", id);
}

// A pure question that reports nothing. Values that are neither references nor numbers, such as
// strings or undefined, answer false.
BUILTIN(F_SurfaceExists) {
  const uint32_t kind = Value_Kind(&args[0]);
  bool exists = false;
  // The type is compared as well as the index: a reference of another type with index 3 is not
  // surface 3.
  if (kind == VALUE_REF) exists = Value_RefType(&args[0]) == REF_SURFACE && Surface_Exists(Value_RefIndex(&args[0]));
  else if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL)
    exists = Surface_Exists(Value_ToInt32(&args[0]));
  Value_InitBool(result, exists);
}

BUILTIN(F_SurfaceResize) {
  Value_InitReal(result, 0);
  const int32_t id = SurfaceArg(args, 0);
  const int w = Arg_GetInt32(args, 1), h = Arg_GetInt32(args, 2);
  // Both sides must lie in 1 to 8192. The size is judged before the id, so a bad size is what gets
  // reported even when the surface doesn't exist either.
  if (w < 1 || h < 1 || w > kSurfaceMaxResize || h > kSurfaceMaxResize) {
    Error_ReportRuntime("Invalid surface dimensions");
    return;
  }
  if (id == Surface_GetApplicationId()) {
    // Applied by the next frame's draw, which owns the application surface.
    Surface_RequestApplicationResize(w, h);
    Value_InitReal(result, 1);
    return;
  }
  // Comes after the application surface's branch, because a request for that one is accepted even
  // while it has no record.
  if (!Surface_Exists(id)) {
    Error_ReportRuntime("Surface does not exist");
    return;
  }
  // A resize refused (surface in use) or failed answers 0, not success, and
  // is not logged as done.
  if (!Surface_Resize(id, w, h)) return;
  // Reached only once the new textures exist. The id stays the same, so references the game
  // already holds remain good.
  Value_InitReal(result, 1);
  Debug_QueueMessage(kDebugMessageGraphics, "Resize surface to %ix%i (id %i)", w, h, id);
}

// The queries of one surface: a surface without a record reports and answers
// what the table gives for none (-1, or format 0).
BUILTIN(F_SurfaceGetWidth) {
  Value_InitReal(result, -1);
  int32_t id;
  // The application surface may lack a record here: its width then comes from the stored size, not
  // from the table.
  if (ExistingSurfaceArg(args, 0, &id, true)) Value_InitReal(result, Surface_GetWidth(id));
}

BUILTIN(F_SurfaceGetHeight) {
  Value_InitReal(result, -1);
  int32_t id;
  if (ExistingSurfaceArg(args, 0, &id, true)) Value_InitReal(result, Surface_GetHeight(id));
}

BUILTIN(F_SurfaceGetTexture) {
  // Texture ids are answered as 64-bit integers, unlike the sizes and formats, which are reals.
  Value_InitInt64(result, -1);
  int32_t id;
  if (ExistingSurfaceArg(args, 0, &id)) Value_InitInt64(result, Surface_GetTexture(id));
}

BUILTIN(F_SurfaceGetTextureDepth) {
  Value_InitInt64(result, -1);
  int32_t id;
  // A surface that exists but has no depth texture also answers -1, without a report.
  if (ExistingSurfaceArg(args, 0, &id)) Value_InitInt64(result, Surface_GetDepthTexture(id));
}

BUILTIN(F_SurfaceGetFormat) {
  // 0 is none of the SurfaceFormat numbers, so it can't be mistaken for a real format.
  Value_InitReal(result, 0);
  int32_t id;
  if (ExistingSurfaceArg(args, 0, &id)) Value_InitReal(result, Surface_GetFormat(id));
}

BUILTIN(F_SurfaceFormatIsSupported) {
  const int format = Arg_GetInt32(args, 0);
  // Both halves are needed: the device may support texture formats that are not surface formats,
  // and a known surface format may be missing on this device.
  Value_InitReal(result, Surface_IsFormatKnown(format) && GR_Texture_IsFormatSupported(format) ? 1 : 0);
}

BUILTIN(F_SurfaceHasDepth) {
  Value_InitBool(result, 0);
  const int32_t id = SurfaceArg(args, 0);
  if (!Surface_Exists(id)) {
    Error_ReportRuntime("surface_has_depth() - surface does not exist!");
    return;
  }
  // The answer reflects the depth-buffers flag as it was when the textures were last made, at
  // creation or at a resize, not as it is now.
  Value_InitBool(result, Surface_HasDepth(id));
}

BUILTIN(F_SurfaceDepthDisable) {
  Value_InitUndefined(result);
  // The game's flag says "disable" while the stored one says "enable", hence the negation here and
  // in the getter. Existing surfaces keep the depth texture they have until they are resized.
  Surface_SetDepthBuffers(!Arg_GetBool(args, 0));
}

BUILTIN(F_SurfaceGetDepthDisable) { Value_InitBool(result, !Surface_GetDepthBuffers()); }

BUILTIN(F_SurfaceSetTarget) {
  Value_InitReal(result, 0);
  if (argc < 1) {
    Error_ReportRuntime("surface_set_target() - wrong number of arguments");
    return;
  }
  const int32_t id = SurfaceArg(args, 0);
  // With no second argument the -1 makes Surface_SetTargetExt use the surface's own depth.
  const int32_t depth = argc > 1 ? SurfaceArg(args, 1) : -1;
  Value_InitReal(result, Surface_SetTargetExt(0, id, depth) ? 1 : 0);
}

BUILTIN(F_SurfaceSetTargetExt) {
  const int stage = Arg_GetInt32(args, 0);
  // Only stage 0 pushes a stack level. Stages 1 to 3 just replace the id in their slot, so they
  // need no reset of their own; popping a stage-0 level brings back all four ids saved at its
  // push. A stage outside 0 to 3 answers 0.
  Value_InitReal(result, Surface_SetTargetExt(stage, SurfaceArg(args, 1), -1) ? 1 : 0);
}

// Answers 0 when the stack is empty, which also reports an error, or when the device can't go back
// to the earlier targets.
BUILTIN(F_SurfaceResetTarget) { Value_InitReal(result, Surface_ResetTarget() ? 1 : 0); }
// While the device's own target is in force this is a reference with id -1.
BUILTIN(F_SurfaceGetTarget) { ResultSurface(result, Surface_GetTarget()); }
BUILTIN(F_SurfaceGetTargetDepth) { ResultSurface(result, Surface_GetTargetDepth()); }
BUILTIN(F_SurfaceGetTargetExt) { ResultSurface(result, Surface_GetTargetExt(Arg_GetInt32(args, 0))); }

// One pixel read back and converted; unconvertible formats report.
void GetPixel(RValue* result, RValue* args, bool full) {
  // Stays the answer when the surface is missing, the position lies outside it or the pixel can't
  // be read.
  Value_InitReal(result, 0);
  int32_t id;
  if (!ExistingSurfaceArg(args, 0, &id)) return;
  const int x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
  const int format = Surface_GetFormat(id);
  GpuTexture* texture = Surface_GetColourGpu(id);
  // Valid positions run from 0 to width - 1 and height - 1. A position outside answers 0 without a
  // report.
  if (!texture || x < 0 || y < 0 || x >= int(texture->width) || y >= int(texture->height)) return;
  uint8_t* px = GR_Texture_ReadPixels(texture, x, y, 1, 1);
  if (!px) return;
  // The pixel is first converted in full; the plain variant then cuts the alpha off the finished
  // value.
  if (Pixel_ToValue(result, px, format) < 0) {
    Error_ReportRuntime("F_SurfaceGetPixelExt trying to get pixel from surface with unsupported format %s",
                        Surface_FormatName(format));
  } else if (!full) {
    if (Value_Kind(result) == VALUE_REAL) {
      // Keeps the low 24 bits. Red 255, green 128, blue 0, alpha 255 is packed as 0xFF0080FF and
      // becomes 0x0080FF, or 33023. Values of the one- and two-channel formats lie below 2^24 and
      // pass unchanged.
      Value_InitReal(result, double(uint32_t(result->real) & 0xFFFFFF));
    } else if (Value_Kind(result) == VALUE_ARRAY) {
      // The four-element array is released before a three-element one takes its place in the same
      // result; overwriting it would leak it.
      Value_Free(result);
      PixelToValue(result, px, format, 3);
    }
  }
  // Freed only now because the second conversion reads the pixel again.
  delete[] px;
}

BUILTIN(F_SurfaceGetPixel) { GetPixel(result, args, false); }
BUILTIN(F_SurfaceGetPixelExt) { GetPixel(result, args, true); }

BUILTIN(F_SurfaceCopy) {
  Value_InitUndefined(result);
  int32_t dest, source;
  // The destination comes first and the source fourth, after the position. Evaluation stops at the
  // first bad id, so one call gives at most one report.
  if (!ExistingSurfaceArg(args, 0, &dest) || !ExistingSurfaceArg(args, 3, &source)) return;
  // Not null, since the source was just found in the table, and this check doesn't let the
  // application surface through without a record.
  const SurfaceRecord* s = Surface_Get(source);
  CopyRect(dest, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), source, 0, 0, s->width, s->height);
}

BUILTIN(F_SurfaceCopyPart) {
  Value_InitUndefined(result);
  int32_t dest, source;
  if (!ExistingSurfaceArg(args, 0, &dest) || !ExistingSurfaceArg(args, 3, &source)) return;
  // Argument order is destination, x, y, source, then the source rectangle as left, top, width,
  // height.
  CopyRect(dest, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), source, Arg_GetInt32(args, 4), Arg_GetInt32(args, 5),
           Arg_GetInt32(args, 6), Arg_GetInt32(args, 7));
}

BUILTIN(F_SurfaceSave) {
  Value_InitUndefined(result);
  int32_t id;
  if (!ExistingSurfaceArg(args, 0, &id)) return;
  const int format = Surface_GetFormat(id);
  // SaveRect passes raw bytes to a writer that takes four per pixel. An rgba16float pixel has
  // eight and would be read as two.
  if (format != SURFACE_RGBA8UNORM) {
    Error_ReportRuntime("F_SurfaceSave: surface format is %s but must be %s", Surface_FormatName(format),
                        Surface_FormatName(SURFACE_RGBA8UNORM));
    return;
  }
  const SurfaceRecord* r = Surface_Get(id);
  SaveRect(id, Arg_GetString(args, 1), 0, 0, r->width, r->height);
}

BUILTIN(F_SurfaceSavePart) {
  Value_InitUndefined(result);
  int32_t id;
  if (!ExistingSurfaceArg(args, 0, &id)) return;
  const int format = Surface_GetFormat(id);
  if (format != SURFACE_RGBA8UNORM) {
    Error_ReportRuntime("F_SurfaceSavePart: surface format is %s but must be %s", Surface_FormatName(format),
                        Surface_FormatName(SURFACE_RGBA8UNORM));
    return;
  }
  // The rectangle may reach past the surface; ReadRect fills that part with zeros, which are
  // transparent black in the file.
  SaveRect(id, Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
           Arg_GetInt32(args, 5));
}

// The screen target's rectangle with every alpha set to 255, as a PNG file.
// Only four-byte rgba8unorm pixels can be written; who names the built-in in
// the refusal.
void SaveScreen(const char* who, const char* file, int x, int y, int w, int h) {
  // F_ScreenSavePart relies on this test: its clipping can leave a zero or negative size, and then
  // no file is written.
  if (w <= 0 || h <= 0) return;
  // 0: no screen target texture, which the read-back below answers itself.
  const int format = GpuTexture_Format(ScreenTarget);
  if (format != 0 && format != SURFACE_RGBA8UNORM) {
    Error_ReportRuntime("%s trying to save screen from surface with unsupported format %s", who,
                        Surface_FormatName(format));
    return;
  }
  uint8_t* px = GR_Screen_ReadPixels(x, y, w, h);
  if (!px) return;
  // Alpha is the fourth byte of each pixel, so pixel 1 has it at byte 7. Whatever alpha drawing
  // left in the target, the file comes out opaque.
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) px[4 * i + 3] = 255;
  write_png_file(file, px, w, h);
  delete[] px;
}

// The part of the window the application surface is drawn to.
BUILTIN(F_ScreenSave) {
  Value_InitUndefined(result);
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // Right and bottom are exclusive edges, so the differences below are the size. The zeros set
  // above amount to an empty rectangle.
  Window_GetAppSurfaceRect(&left, &top, &right, &bottom);
  SaveScreen("screen_save()", Arg_GetString(args, 0), left, top, right - left, bottom - top);
}

BUILTIN(F_ScreenSavePart) {
  Value_InitUndefined(result);
  int x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2), w = Arg_GetInt32(args, 3), h = Arg_GetInt32(args, 4);
  // The size shrinks before the position is zeroed, which keeps the far edge in place: x = -10
  // with w = 100 becomes x = 0 with w = 90.
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  // The window's client area bounds the part; what lies past the screen
  // target reads back as zero (saved black).
  const int cw = Window_GetClientWidth(), ch = Window_GetClientHeight();
  // With a client width of 800, x = 750 and w = 100 leave 50 columns. An x of 900 gives -100,
  // which SaveScreen turns away.
  if (w > cw - x) w = cw - x;
  if (h > ch - y) h = ch - y;
  SaveScreen("screen_save_part()", Arg_GetString(args, 0), x, y, w, h);
}

#undef BUILTIN

// ---- the buffer built-ins' view of surfaces ----

bool LinkExists(int32_t id) { return Surface_Exists(id); }

// The three outputs are written only on success. Depth counts as 4 bytes a pixel because it
// travels as one float each way, and LinkRead and LinkWrite move exactly width x height x this
// many bytes.
bool LinkSize(int32_t id, bool depth, int32_t* width, int32_t* height, int32_t* bytesPerPixel) {
  GpuTexture* t = depth ? Surface_GetDepthGpu(id) : Surface_GetColourGpu(id);
  if (!t) return false;
  *width = int32_t(t->width);
  *height = int32_t(t->height);
  *bytesPerPixel = depth ? 4 : int32_t(BytesPerPixel(t));
  return true;
}

// Either path returns an engine block in tightly packed rows, or null when there is no texture or
// the read fails.
uint8_t* LinkRead(int32_t id, bool depth) {
  if (!depth) {
    GpuTexture* t = Surface_GetColourGpu(id);
    return t ? ReadRect(t, 0, 0, int(t->width), int(t->height)) : nullptr;
  }
  GpuTexture* t = Surface_GetDepthGpu(id);
  float* values = t ? GR_Surface_ReadDepth(t) : nullptr;
  if (!values) return nullptr;
  const size_t bytes = size_t(t->width) * t->height * 4;
  // The depth values arrive as a new[] float array and are moved into an engine block, so the
  // receiver frees colour and depth data in the same way.
  auto* block = static_cast<uint8_t*>(MEM_ALLOC_RAW(bytes));
  std::memcpy(block, values, bytes);
  delete[] values;
  return block;
}

// No length is passed: bytes must hold the full size that LinkSize reports for the same id and
// depth choice.
bool LinkWrite(int32_t id, bool depth, const uint8_t* bytes) {
  if (!depth) {
    GpuTexture* t = Surface_GetColourGpu(id);
    if (!t) return false;
    GR_Texture_WritePixels(bytes, t, 0, 0, int(t->width), int(t->height));
    return true;
  }
  GpuTexture* t = Surface_GetDepthGpu(id);
  if (!t) return false;
  // A byte pointer carries no promise of float alignment, so the values are copied into a real
  // float array first.
  std::vector<float> values(size_t(t->width) * t->height);
  std::memcpy(values.data(), bytes, values.size() * 4);
  return GR_Surface_WriteDepth(values.data(), t);
}

// Kept at namespace scope because registration hands out its address, which must stay valid
// afterwards.
const BufferGraphicsLinks kLinks = {VertexBuffer_View, LinkExists, LinkSize, LinkRead, LinkWrite};

}  // namespace

TBitmap* GR_Surface_Screenshot_Part(int32_t id, int x, int y, int width, int height) {
  GpuTexture* texture = Surface_GetColourGpu(id);
  if (!GR_DeviceValid() || !texture || width <= 0 || height <= 0) return nullptr;
  // Quads still waiting in the batch may belong to this surface; they must reach it before its
  // pixels are read.
  VertexBuilder_Flush();
  const int format = Surface_GetFormat(id);
  if (format != SURFACE_RGBA8UNORM) {
    Console_Printf("GR_Surface_Screenshot_Part - can't add surface with format %s, must be %s\n",
                   Surface_FormatName(format), Surface_FormatName(SURFACE_RGBA8UNORM));
    return nullptr;
  }
  // Only logs, and the read goes on. The sums are made in 64 bits because x + width from game code
  // could overflow an int.
  if (x < 0 || y < 0 || int64_t(x) + width > texture->width || int64_t(y) + height > texture->height)
    Console_Printf("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x, y, width,
                   height);
  // Game code gives the size: one larger than any texture makes no bitmap.
  if (!GR_Texture_ReadBackAllowed(width, height, 4)) return nullptr;
  uint8_t* px = GR_Texture_ReadPixels(texture, x, y, width, height);
  TBitmap* image = TBitmap_Create();
  image->SetFormat(BITMAP_32BPP);
  image->SetWidth(width);
  image->SetHeight(height);
  int pitch = 0;
  uint8_t* base = image->Lock(0, nullptr, &pitch);
  // The read-back's rows are width x 4 bytes with no gaps, while the bitmap's rows lie pitch bytes
  // apart, so they are copied one at a time.
  if (base && px)
    for (int row = 0; row < height; ++row)
      std::memcpy(base + size_t(row) * pitch, px + size_t(row) * width * 4, size_t(width) * 4);
  delete[] px;
  return image;
}

TBitmap* Surface_SpriteBitmapPart(int32_t id, int x, int y, int width, int height) {
  TBitmap* bitmap = GR_Surface_Screenshot_Part(id, x, y, width, height);
  if (bitmap == nullptr) return nullptr;
  int pitch = 0;
  uint8_t* base = bitmap->Lock(0, nullptr, &pitch);
  for (int row = 0; base != nullptr && row < bitmap->GetHeight(); ++row) {
    uint8_t* p = base + size_t(row) * size_t(pitch);
    // Bytes 10, 20, 30, 255 become 30, 20, 10, 255; green and alpha stay. The pointer is worked
    // out from the pitch again for each row, which skips any padding.
    for (int column = 0; column < bitmap->GetWidth(); ++column, p += 4) std::swap(p[0], p[2]);
  }
  bitmap->Unlock(nullptr);
  return bitmap;
}

namespace {

// Pixel_ToValue with arrays of n elements (at most 4).
int PixelToValue(RValue* result, const uint8_t* p, int format, int n) {
  // Low byte first. Pixels are read through bytes and memcpy because p need not be aligned for
  // wider types.
  auto u16 = [&](int at) { return uint16_t(p[at] | p[at + 1] << 8); };
  auto f32 = [&](int at) {
    float f;
    std::memcpy(&f, p + at, 4);
    return double(f);
  };
  switch (format) {
    case SURFACE_RGBA8UNORM:
      // Red lands in the lowest byte: bytes 1, 2, 3, 4 give 0x04030201, or 67305985. The casts
      // keep an alpha of 128 or more from shifting into the sign bit of an int, and a double holds
      // all 32 bits exactly.
      Value_InitReal(result, double(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24));
      return 0;
    case SURFACE_R8UNORM: Value_InitReal(result, p[0]); return 0;
    // Gives red + 256 x green.
    case SURFACE_RG8UNORM: Value_InitReal(result, u16(0)); return 0;
    case SURFACE_RGBA4UNORM: {
      // From the top, the four-bit fields are alpha, red, green, blue. Each is stretched from
      // 0..15 to 0..255 and repacked in the rgba8unorm order, so 0xFF0F (green 0, the rest full)
      // becomes 0xFFFF00FF.
      const uint16_t v = u16(0);
      auto expand = [](uint32_t n) {
        uint32_t c = uint32_t(double(n) / 15.0 * 255.0);
        return c > 255 ? 255u : c;
      };
      Value_InitReal(result, double(expand((v >> 8) & 0xF) | expand((v >> 4) & 0xF) << 8 | expand(v & 0xF) << 16 |
                                    expand((v >> 12) & 0xF) << 24));
      return 0;
    }
    case SURFACE_R16FLOAT: {
      // Channels the format lacks read as 0, alpha included. With n = 3 the last element is
      // dropped.
      const double values[4] = {Half_ToFloat(u16(0)), 0, 0, 0};
      Builtin_ResultReals(result, values, n);
      return 0;
    }
    case SURFACE_R32FLOAT: {
      const double values[4] = {f32(0), 0, 0, 0};
      Builtin_ResultReals(result, values, n);
      return 0;
    }
    case SURFACE_RGBA16FLOAT: {
      const double values[4] = {Half_ToFloat(u16(0)), Half_ToFloat(u16(2)), Half_ToFloat(u16(4)), Half_ToFloat(u16(6))};
      Builtin_ResultReals(result, values, n);
      return 0;
    }
    case SURFACE_RGBA32FLOAT: {
      const double values[4] = {f32(0), f32(4), f32(8), f32(12)};
      Builtin_ResultReals(result, values, n);
      return 0;
    }
    // Also taken for format 0, a surface without a colour texture. The -1 is what makes GetPixel
    // report.
    default: Value_InitReal(result, 0); return -1;
  }
}

}  // namespace

int Pixel_ToValue(RValue* result, const uint8_t* pixel, int format) { return PixelToValue(result, pixel, format, 4); }

void Surface_RegisterBuiltins() {
  struct Row {
    const char* name;
    BuiltinRoutine routine;
    int32_t argc;
  };
  // A count of -1 marks the two routines with optional arguments, which look at argc themselves.
  // The others index args directly, so each count must cover the highest index read:
  // surface_copy_part reads up to args[7] and needs 8.
  static const Row kRows[] = {
      {"surface_create", F_SurfaceCreate, -1},
      {"surface_create_ext", F_SurfaceCreateExt, 3},
      {"surface_free", F_SurfaceFree, 1},
      {"surface_exists", F_SurfaceExists, 1},
      {"surface_resize", F_SurfaceResize, 3},
      {"surface_get_width", F_SurfaceGetWidth, 1},
      {"surface_get_height", F_SurfaceGetHeight, 1},
      {"surface_get_texture", F_SurfaceGetTexture, 1},
      {"surface_get_texture_depth", F_SurfaceGetTextureDepth, 1},
      {"surface_get_format", F_SurfaceGetFormat, 1},
      {"surface_format_is_supported", F_SurfaceFormatIsSupported, 1},
      {"surface_has_depth", F_SurfaceHasDepth, 1},
      {"surface_depth_disable", F_SurfaceDepthDisable, 1},
      {"surface_get_depth_disable", F_SurfaceGetDepthDisable, 0},
      {"surface_set_target", F_SurfaceSetTarget, -1},
      {"surface_set_target_ext", F_SurfaceSetTargetExt, 2},
      {"surface_reset_target", F_SurfaceResetTarget, 0},
      {"surface_get_target", F_SurfaceGetTarget, 0},
      {"surface_get_target_depth", F_SurfaceGetTargetDepth, 0},
      {"surface_get_target_ext", F_SurfaceGetTargetExt, 1},
      {"surface_getpixel", F_SurfaceGetPixel, 3},
      {"surface_getpixel_ext", F_SurfaceGetPixelExt, 3},
      {"surface_copy", F_SurfaceCopy, 4},
      {"surface_copy_part", F_SurfaceCopyPart, 8},
      {"surface_save", F_SurfaceSave, 2},
      {"surface_save_part", F_SurfaceSavePart, 6},
      {"screen_save", F_ScreenSave, 1},
      {"screen_save_part", F_ScreenSavePart, 5},
  };
  for (const Row& row : kRows) Builtin_Register(row.name, row.routine, row.argc);
  // Until this call the buffer built-ins have no links to surfaces from here.
  Buffer_SetGraphicsLinks(&kLinks);
}
