// Surfaces: off-screen render targets that game code creates, draws into,
// draws with, reads back and frees; the surface stack that makes target
// changes nestable (each level saves and restores viewport, view and
// matrices); and the application surface's record. Main thread only.
//
// Game code holds a surface as a reference of type "surface" (0x8000004) with
// the id in the low 32 bits.
#pragma once

#include <stdint.h>

class TBitmap;
struct GpuTexture;
struct RValue;

// The application surface's id while none exists.
constexpr int32_t NoSurfaceId = int32_t(0xFEEEDEADu);

// Surface formats (numbers shared with the texture formats).
enum SurfaceFormat : int32_t {
  SURFACE_RGBA8UNORM = 6,
  SURFACE_R16FLOAT = 9,
  SURFACE_R32FLOAT = 10,
  SURFACE_RGBA4UNORM = 11,
  SURFACE_R8UNORM = 12,
  SURFACE_RG8UNORM = 13,
  SURFACE_RGBA16FLOAT = 14,
  SURFACE_RGBA32FLOAT = 15,
};
// Depth-stencil textures of surfaces.
constexpr int32_t kSurfaceDepthFormat = 8;

struct SurfaceRecord {
  int32_t id;
  int32_t colourTexture;  // texture id
  int32_t depthTexture;   // texture id, -1 when the surface has none
  int32_t width;
  int32_t height;
  int32_t format;         // the colour texture's format
};

// Levels of the surface stack, and of the device's render-target stack above
// its base.
constexpr int kSurfaceStackSize = 17;
constexpr int kRenderTargetStackLevels = 8;

// id -1 makes a new surface; an existing id re-creates its textures (resize).
// Gives the id, or -1 when a texture cannot be made (no record is left).
int32_t Surface_Create(int width, int height, int32_t id, int format);
// Without force the application surface is left alone.
void Surface_Free(int32_t id, bool force);
bool Surface_Exists(int32_t id);
// One past the highest id a surface has been given (ids are never reused).
int32_t Surface_TableSize();
SurfaceRecord* Surface_Get(int32_t id);
// Every surface's record, in the surface table's order of ids.
void Surface_ForEach(void (*visit)(const SurfaceRecord* record, void* user), void* user);
int Surface_GetWidth(int32_t id);
int Surface_GetHeight(int32_t id);
int32_t Surface_GetTexture(int32_t id);
int32_t Surface_GetDepthTexture(int32_t id);
int Surface_GetFormat(int32_t id);
bool Surface_HasDepth(int32_t id);
bool Surface_IsFormatKnown(int format);
const char* Surface_FormatName(int format);
bool Surface_IsInUse(int32_t id);
bool Surface_Resize(int32_t id, int width, int height);
bool Surface_SetTargetExt(int stage, int32_t id, int32_t depthId);
// Stage 0; depthId -1 means the surface's own depth.
bool Surface_SetTarget(int32_t id, int32_t depthId);
bool Surface_ResetTarget();
int32_t Surface_GetTarget();
int32_t Surface_GetTargetDepth();
int32_t Surface_GetTargetExt(int stage);
SurfaceRecord* Surface_ReleaseTextures(int32_t id);
// On display reset and device loss: every surface ceases to exist.
void Surface_ReleaseAllTextures();
void SurfaceStack_ForgetCamera(int32_t cameraId);
int SurfaceStack_Count();
// The depth-buffers flag: while set every new surface gets a depth texture.
void Surface_SetDepthBuffers(bool on);
bool Surface_GetDepthBuffers();
// The device textures of a surface (null when none).
GpuTexture* Surface_GetColourGpu(int32_t id);
GpuTexture* Surface_GetDepthGpu(int32_t id);

// The application surface's id (NoSurfaceId when none) and stored size.
// Naming an existing surface the application surface makes its size the
// stored size.
int32_t Surface_GetApplicationId();
void Surface_SetApplicationId(int32_t id);
// surface_resize of the application surface only records the size; the
// frame's draw takes the request and applies it.
void Surface_RequestApplicationResize(int width, int height);
// True once per request, with the size asked for.
bool Surface_TakeApplicationResize(int* width, int* height);


// ---- drawing surfaces (untextured quads through the batcher) ----

void Draw_Surface(int32_t id, float x, float y);
void Draw_SurfaceExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha);
// False when it drew nothing (no such surface, an empty size, no texture).
bool Draw_SurfaceStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
bool Draw_SurfacePart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha);
void Draw_SurfaceGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha);
// Tiles both ways over the current room's area; nothing without a room.
void Draw_SurfaceTiled(int32_t id, float x, float y, float xscale, float yscale, uint32_t colour, float alpha);

// ---- read-back, copying, saving ----

// A new 32-bit TBitmap of the rectangle (the part outside reads as zero), or
// null.
TBitmap* GR_Surface_Screenshot_Part(int32_t id, int x, int y, int width, int height);
// The same rectangle as a bitmap a sprite frame is made from: the surface
// reads back red first, a sprite's 32-bit bitmap holds blue first. Null when
// nothing could be read.
TBitmap* Surface_SpriteBitmapPart(int32_t id, int x, int y, int width, int height);
// Fills result from one pixel of the format; -1 for a format it cannot convert.
int Pixel_ToValue(RValue* result, const uint8_t* pixel, int format);

// The surface built-ins; also installs the surface links of the buffer
// built-ins.
void Surface_RegisterBuiltins();
