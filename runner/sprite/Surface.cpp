// The surface table, the surface stack and the drawing of surfaces.
//
// Invariants:
// - g_Current holds the ids of the four colour targets and the depth target
//   (-1: the device's own target); every real stage-0 change pushed the
//   device targets it replaced on g_DeviceStack, and a pop restores them.
// - Every stack entry saves the ids that were current before its push, so a
//   reset compares them with the current ones to know whether the device
//   must change back.
#include "runner/sprite/Surface.h"

#include <cmath>
#include <cstring>
#include <map>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/RenderTarget.h"
#include "runner/gfx/Texture.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Gui.h"
#include "runner/run/Window.h"
#include "runner/sprite/Draw.h"

namespace {

struct SurfaceStackEntry {
  GR_Rect viewport;
  GR_ViewArea view;
  int32_t cameraId;            // the applied camera: -1 none, -2 destroyed since
  float cameraView[16];        // that camera's own matrices
  float cameraProjection[16];
  bool spriteCull;
  int32_t colour[4];
  int32_t depth;
};

struct Surfaces {
  std::map<int32_t, SurfaceRecord> table;
  int32_t nextId = 0;  // only grows: a freed id is never handed out again
  bool depthBuffers = true;
  int32_t current[4] = {-1, -1, -1, -1};
  int32_t currentDepth = -1;
  SurfaceStackEntry stack[kSurfaceStackSize];
  int stackCount = 0;
  int32_t appId = NoSurfaceId;
  int32_t appWidth = -1, appHeight = -1;
  int32_t appRequestedWidth = 0, appRequestedHeight = 0;
  bool appResizePending = false;
};
Surfaces g_S;

SurfaceRecord* Find(int32_t id) {
  auto it = g_S.table.find(id);
  return it == g_S.table.end() ? nullptr : &it->second;
}

// The device texture of a surface's texture id, or null.
GpuTexture* TextureOf(int32_t id) {
  const TextureSlot* s = GR_Texture_Lookup(id);
  return s ? s->texture : nullptr;
}

void FreeTextureId(int32_t id) {
  if (id < 0) return;
  GR_Texture_Free(id);
}

bool IsCurrentTarget(int32_t id) {
  if (id == g_S.currentDepth) return true;
  for (int32_t c : g_S.current)
    if (c == id) return true;
  return false;
}

bool InStack(int32_t id) {
  for (int i = g_S.stackCount - 1; i >= 0; --i) {
    if (g_S.stack[i].depth == id) return true;
    for (int32_t c : g_S.stack[i].colour)
      if (c == id) return true;
  }
  return false;
}

}  // namespace

int32_t Surface_Create(int width, int height, int32_t id, int format) {
  SurfaceRecord* record = nullptr;
  if (id < 0) {
    while (g_S.table.count(g_S.nextId)) ++g_S.nextId;
    id = g_S.nextId++;
    record = &g_S.table[id];
    *record = SurfaceRecord{id, -1, -1, 0, 0, 0};
  } else {
    record = Find(id);
    if (!record) return -1;
  }
  int32_t colour = -1;
  int32_t depth = -1;
  if (width > 0 && height > 0 && GR_Texture_IsFormatSupported(format)) {
    colour = GR_Texture_CreateRenderTarget(width, height, true, format);
    if (colour >= 0 && g_S.depthBuffers) depth = GR_Texture_CreateRenderTarget(width, height, false, TEXFMT_DEPTH24S8);
  }
  if (colour < 0 || (g_S.depthBuffers && depth < 0)) {
    GR_Texture_Free(colour);
    if (id == g_S.appId) g_S.appWidth = g_S.appHeight = 1;
    g_S.table.erase(id);
    return -1;
  }
  record->colourTexture = colour;
  record->depthTexture = depth;
  record->width = width;
  record->height = height;
  record->format = format;
  if (id == g_S.appId) {
    g_S.appWidth = width;
    g_S.appHeight = height;
  }
  return id;
}

SurfaceRecord* Surface_ReleaseTextures(int32_t id) {
  SurfaceRecord* record = Find(id);
  if (!record) return nullptr;
  if (IsCurrentTarget(id)) Surface_ResetTarget();
  FreeTextureId(record->colourTexture);
  FreeTextureId(record->depthTexture);
  return record;
}

void Surface_Free(int32_t id, bool force) {
  if (!force && id == g_S.appId) return;
  if (!Find(id)) return;
  VertexBuilder_Flush();
  Surface_ReleaseTextures(id);
  g_S.table.erase(id);
}

int32_t Surface_TableSize() { return g_S.nextId; }

bool Surface_Exists(int32_t id) { return Find(id) != nullptr; }
SurfaceRecord* Surface_Get(int32_t id) { return Find(id); }

void Surface_ForEach(void (*visit)(const SurfaceRecord* record, void* user), void* user) {
  for (const auto& entry : g_S.table) visit(&entry.second, user);
}

int Surface_GetWidth(int32_t id) {
  if (id == g_S.appId) return g_S.appWidth;
  const SurfaceRecord* r = Find(id);
  return r ? r->width : -1;
}

int Surface_GetHeight(int32_t id) {
  if (id == g_S.appId) return g_S.appHeight;
  const SurfaceRecord* r = Find(id);
  return r ? r->height : -1;
}

int32_t Surface_GetTexture(int32_t id) {
  const SurfaceRecord* r = Find(id);
  return r ? r->colourTexture : -1;
}

int32_t Surface_GetDepthTexture(int32_t id) {
  const SurfaceRecord* r = Find(id);
  return r ? r->depthTexture : -1;
}

int Surface_GetFormat(int32_t id) {
  const SurfaceRecord* r = Find(id);
  return r && r->colourTexture >= 0 ? r->format : 0;
}

bool Surface_HasDepth(int32_t id) {
  const SurfaceRecord* r = Find(id);
  return r && r->depthTexture >= 0;
}

bool Surface_IsFormatKnown(int format) {
  switch (format) {
    case SURFACE_RGBA8UNORM:
    case SURFACE_R16FLOAT:
    case SURFACE_R32FLOAT:
    case SURFACE_RGBA4UNORM:
    case SURFACE_R8UNORM:
    case SURFACE_RG8UNORM:
    case SURFACE_RGBA16FLOAT:
    case SURFACE_RGBA32FLOAT: return true;
    default: return false;
  }
}

const char* Surface_FormatName(int format) {
  switch (format) {
    case SURFACE_RGBA8UNORM: return "surface_rgba8unorm";
    case SURFACE_R16FLOAT: return "surface_r16float";
    case SURFACE_R32FLOAT: return "surface_r32float";
    case SURFACE_RGBA4UNORM: return "surface_rgba4unorm";
    case SURFACE_R8UNORM: return "surface_r8unorm";
    case SURFACE_RG8UNORM: return "surface_rg8unorm";
    case SURFACE_RGBA16FLOAT: return "surface_rgba16float";
    case SURFACE_RGBA32FLOAT: return "surface_rgba32float";
    default: return "surface_unknown";
  }
}

bool Surface_IsInUse(int32_t id) { return IsCurrentTarget(id) || InStack(id); }

bool Surface_Resize(int32_t id, int width, int height) {
  if (IsCurrentTarget(id) || InStack(id)) {
    Error_ReportRuntime(
        "Surface in use via surface_set_target(). It can not be resized until it has been removed from the surface "
        "stack.");
    return false;
  }
  const int format = Surface_GetFormat(id);
  VertexBuilder_Flush();
  SurfaceRecord* record = Surface_ReleaseTextures(id);
  if (!record) return false;
  record->colourTexture = -1;
  record->depthTexture = -1;
  record->width = record->height = 0;
  if (id == g_S.appId) g_S.appWidth = g_S.appHeight = 1;
  return Surface_Create(width, height, id, format) >= 0;
}

bool Surface_SetTargetExt(int stage, int32_t id, int32_t depthId) {
  if (stage < 0 || stage > 3) {
    Console_Printf("surface_set_target failing as stage not valid %d %d\n", stage, g_S.stackCount);
    return false;
  }
  if (stage == 0 && depthId == -1) depthId = id;
  const bool real = id != g_S.current[stage] || (stage == 0 && depthId != g_S.currentDepth);
  if (real) {
    if (!GR_DeviceValid()) {
      Console_Printf("surface_set_target failing as graphics are not valid %d\n", g_S.stackCount);
      return false;
    }
    VertexBuilder_Flush();
  }
  SurfaceRecord* record = Find(id);
  if (!record) {
    Error_ReportRuntime("Trying to set a surface target that does not exist.");
    return false;
  }
  GpuTexture* depthGpu = nullptr;
  if (depthId != -1) {
    SurfaceRecord* depthRecord = Find(depthId);
    if (!depthRecord) {
      Error_ReportRuntime("Trying to use a depth buffer of a surface target that does not exist.");
      return false;
    }
    depthGpu = TextureOf(depthRecord->depthTexture);
  }
  GpuTexture* colourGpu = TextureOf(record->colourTexture);
  if (!colourGpu) {
    Console_Printf("surface_set_target failing as texture is NULL\n");
    return false;
  }
  if (g_S.stackCount > kSurfaceStackSize - 1) {
    Error_ReportRuntime("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    return false;
  }
  if (stage != 0) {
    if (!real) return true;
    g_S.current[stage] = id;
    return GR_SetRenderTarget(stage, colourGpu, nullptr);
  }

  SurfaceStackEntry& e = g_S.stack[g_S.stackCount++];
  e.viewport = GR_GetViewport();
  e.view = GR_GetViewArea();
  e.cameraId = -1;
  if (const CCamera* camera = Camera_GetActive()) {
    e.cameraId = camera->id;
    std::memcpy(e.cameraView, camera->view, sizeof e.cameraView);
    std::memcpy(e.cameraProjection, camera->projection, sizeof e.cameraProjection);
  }
  e.spriteCull = GR_GetSpriteCull();
  std::memcpy(e.colour, g_S.current, sizeof e.colour);
  e.depth = g_S.currentDepth;
  if (!real) return true;

  if (!GR_PushRenderTargets()) {
    // The entry stays: one reset removes it without touching the device.
    Error_ReportRuntime("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    return false;
  }
  // Without a depth surface the colour texture goes in the depth slot, which
  // gives the level no depth buffer.
  if (!GR_SetRenderTarget(0, colourGpu, depthGpu)) {
    Console_Printf("surface_set_target failing as SetRenderTarget failed %d\n", g_S.stackCount);
    return false;
  }
  GR_SetViewport(0, 0, record->width, record->height);
  GR_SetViewArea(0, 0, float(record->width), float(record->height), 0);
  g_S.current[0] = id;
  g_S.currentDepth = depthId;
  return true;
}

bool Surface_SetTarget(int32_t id, int32_t depthId) { return Surface_SetTargetExt(0, id, depthId); }

namespace {

// The camera of the room view being drawn, or null outside a view's draw.
CCamera* DrawnViewCamera() {
  const CRoom* room = CurrentRoom;
  if (room == nullptr || !room->viewsEnabled) return nullptr;
  const int32_t v = g_RoomDraw.currentView;
  return v >= 0 && v < 8 ? Camera_Get(room->views[v]->cameraId) : nullptr;  // the eight views
}

}  // namespace

bool Surface_ResetTarget() {
  if (g_S.stackCount == 0) {
    Error_ReportRuntime("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
    return false;
  }
  const SurfaceStackEntry& e = g_S.stack[g_S.stackCount - 1];
  bool changes = e.depth != g_S.currentDepth;
  for (int i = 3; i >= 0 && !changes; --i) changes = e.colour[i] != g_S.current[i];
  if (changes) {
    if (!GR_DeviceValid()) {
      Console_Printf("surface_reset_target failing as graphics not valid %d\n", g_S.stackCount);
      return false;
    }
    VertexBuilder_Flush();
    if (GR_RenderTargetLevel() == 0 || !GR_PopRenderTargets()) {
      Console_Printf("surface_reset_target failing as RestoreRenderTarget fails %d\n", g_S.stackCount);
      return false;
    }
  }
  --g_S.stackCount;
  std::memcpy(g_S.current, e.colour, sizeof e.colour);
  g_S.currentDepth = e.depth;
  GR_SetSpriteCull(e.spriteCull);
  // The last pop of the GUI pass goes back to the GUI view as it is now.
  if (g_S.stackCount == 0 && g_RoomDraw.guiPass) {
    Draw_RestoreGuiTransform();
    return true;
  }
  if (changes) {
    GR_SetViewport(e.viewport.x, e.viewport.y, e.viewport.w, e.viewport.h);
    // The camera applied at the push is applied again with the matrices it
    // had then (one destroyed since is marked -2 and stays gone); any other
    // camera than the drawn view's own is all there is to restore.
    CCamera* camera = e.cameraId >= 0 ? Camera_Get(e.cameraId) : nullptr;
    if (camera != nullptr) {
      Camera_SetActive(camera);
      camera->SetViewMatrix(e.cameraView);
      camera->SetProjMatrix(e.cameraProjection);
      camera->ApplyMatrices();
      if (camera != DrawnViewCamera()) return true;
    }
    // No camera, a destroyed one or the view's own: the view is rebuilt from
    // the saved rectangle, and the view's camera applied over it again. A
    // camera applied since a destroyed one was saved keeps its own matrices:
    // another camera's would overwrite what the game gave it.
    GR_SetViewArea(e.view.x, e.view.y, e.view.w, e.view.h, e.view.angle);
    if (camera != nullptr) camera->ApplyMatrices();
  }
  return true;
}

int32_t Surface_GetTarget() { return g_S.current[0]; }
int32_t Surface_GetTargetDepth() { return g_S.currentDepth; }
int32_t Surface_GetTargetExt(int stage) { return stage >= 0 && stage <= 3 ? g_S.current[stage] : -1; }

void Surface_ReleaseAllTextures() {
  std::map<int32_t, SurfaceRecord> all;
  all.swap(g_S.table);
  for (auto& [id, record] : all) {
    g_S.table.emplace(id, record);
    Surface_ReleaseTextures(id);
    g_S.table.erase(id);
  }
  g_S.appId = NoSurfaceId;
  // Game code reading application_surface sees none from now on (its size
  // reads as the size it had), not an id that names no surface, until the
  // next frame's draw makes it again: a resize asked for meanwhile is then
  // applied to the new one.
  g_AppSurface.id = kNoSurface;
}

void SurfaceStack_ForgetCamera(int32_t cameraId) {
  for (int i = 0; i < g_S.stackCount; ++i)
    if (g_S.stack[i].cameraId == cameraId) g_S.stack[i].cameraId = -2;
}

int SurfaceStack_Count() { return g_S.stackCount; }
void Surface_SetDepthBuffers(bool on) { g_S.depthBuffers = on; }
bool Surface_GetDepthBuffers() { return g_S.depthBuffers; }

GpuTexture* Surface_GetColourGpu(int32_t id) {
  const SurfaceRecord* r = Find(id);
  return r ? TextureOf(r->colourTexture) : nullptr;
}

GpuTexture* Surface_GetDepthGpu(int32_t id) {
  const SurfaceRecord* r = Find(id);
  return r ? TextureOf(r->depthTexture) : nullptr;
}

int32_t Surface_GetApplicationId() { return g_S.appId; }
void Surface_SetApplicationId(int32_t id) {
  g_S.appId = id;
  if (const SurfaceRecord* r = Find(id)) {
    g_S.appWidth = r->width;
    g_S.appHeight = r->height;
  }
}

void Surface_RequestApplicationResize(int width, int height) {
  g_S.appRequestedWidth = width;
  g_S.appRequestedHeight = height;
  g_S.appResizePending = true;
}

bool Surface_TakeApplicationResize(int* width, int* height) {
  if (!g_S.appResizePending) return false;
  g_S.appResizePending = false;
  *width = g_S.appRequestedWidth;
  *height = g_S.appRequestedHeight;
  return true;
}

// ---------------------------------------------------------------------------
// Drawing surfaces
//
// A surface is drawn as its colour texture through the textured-quad
// routines, so it takes their colours (corner ids included), texel sizes and
// angle thresholds like every other texture.

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

void Draw_Surface(int32_t id, float x, float y) {
  const SurfaceRecord* r = Find(id);
  if (!r) return;
  GR_Texture_DrawAt(r->colourTexture, x, y);
}

void Draw_SurfaceExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha) {
  const SurfaceRecord* r = Find(id);
  if (!r) return;
  GR_Texture_DrawExt(r->colourTexture, 0, 0, x, y, xscale, yscale, angle * kDegreesToRadians, colour, alpha);
}

bool Draw_SurfaceStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha) {
  const SurfaceRecord* r = Find(id);
  if (!r || !(width > 0) || !(height > 0) || r->width <= 0 || r->height <= 0) return false;
  return GR_Texture_DrawExt(r->colourTexture, 0, 0, x, y, width / float(r->width), height / float(r->height), 0,
                            colour, alpha);
}

bool Draw_SurfacePart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha) {
  const SurfaceRecord* r = Find(id);
  if (!r) {
    Error_ReportRuntime("Trying to use non-existing surface.");
    return false;
  }
  GR_Texture_DrawPart(r->colourTexture, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
  return true;
}

void Draw_SurfaceGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha) {
  const SurfaceRecord* r = Find(id);
  if (!r) return;
  GR_Texture_DrawGeneral(r->colourTexture, left, top, width, height, x, y, xscale, yscale, angle * kDegreesToRadians,
                         c1, c2, c3, c4, alpha);
}

void Draw_SurfaceTiled(int32_t id, float x, float y, float xscale, float yscale, uint32_t colour, float alpha) {
  const SurfaceRecord* r = Find(id);
  if (!r || CurrentRoom == nullptr) return;
  // Tiles cover the room's area (0, 0, room width, room height) both ways.
  GR_Texture_DrawTiled(r->colourTexture, 0, 0, x, y, xscale, yscale, true, true, 0, 0, float(CurrentRoom->width),
                       float(CurrentRoom->height), colour, alpha);
}
