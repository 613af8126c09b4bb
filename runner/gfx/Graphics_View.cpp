// Viewport and scissor, the 2D view area and its matrices, cull bounds, the
// frustum, and pixels between the device and memory.
#include <cmath>
#include <cstring>
#include <new>

#include "runner/base/Console.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/gfx/Matrix.h"
#include "runner/gfx/Texture.h"
#include "runner/os/Device.h"
#include "runner/room/Room.h"

namespace {

// Depth range of the 2D projection.
constexpr float kViewNear = 1.0f;
// With near at 1 and the eye at z = -16000, the visible world depths run from -15999 to 16000. A
// sprite at z = 0 is 16000 from the eye and lands close to the middle of the depth range, at
// (16000 - 1) / 31999.
constexpr float kViewFar = 32000.0f;
// The eye of the 2D view stands this far in front of the z = 0 plane.
constexpr float kViewEyeZ = -16000.0f;
// Angles below this (degrees) count as no rotation for the cull bounds.
constexpr float kCullAngleEpsilon = 0.001f;
// Cull bounds of an unrotated view reach this far past each edge.
constexpr float kCullMargin = 0.999f;
// Bounds of the 2D drawing depth.
constexpr float kMaxDrawDepth = 16000.0f;

// All the view state of this module. viewport is the rectangle asked for through GR_SetViewport,
// while deviceViewport is the one last passed on towards the device. The two differ after a direct
// call of GR_SetViewportAndScissor, which leaves viewport alone.
struct ViewState {
  GR_Rect viewport{};
  GR_Rect deviceViewport{};
  GR_Rect scissor{};
  GR_ViewArea area{};
  GR_CullBounds cull{};
  // Six planes of four floats (a, b, c, d) in the order left, right, top, bottom, near, far.
  // GR_GetFrustumPlanes refills them on demand, so they can lag behind the matrices until it is
  // called.
  float frustum[24] = {};
  struct {
    bool orthographic = true;
    float zNear = kViewNear, zFar = kViewFar;
  } projection;
  int verticalFlip = 1;  // no operation changes it
  bool spriteCull = true;
  float drawDepth = 0;
};
ViewState g_view;

// The rectangle is recorded before the context is looked up, so the getters answer even without a
// device. A negative size becomes 0 for the device but is kept as given in the record.
void DeviceViewport(int x, int y, int w, int h) {
  g_view.deviceViewport = {x, y, w, h};
  if (dev::Context* ctx = GR_D3D_Context()) {
    dev::Viewport vp;
    vp.x = float(x);
    vp.y = float(y);
    vp.width = float(w < 0 ? 0 : w);
    vp.height = float(h < 0 ? 0 : h);
    ctx->SetViewport(vp);
  }
}

// The device wants edges instead of a size: (10, 20, 100, 50) becomes left 10, top 20, right 110,
// bottom 70.
void DeviceScissor(int x, int y, int w, int h) {
  g_view.scissor = {x, y, w, h};
  if (dev::Context* ctx = GR_D3D_Context()) {
    dev::Rect r;
    r.left = x;
    r.top = y;
    r.right = x + w;
    r.bottom = y + h;
    ctx->SetScissorRect(r);
  }
}

// The 2D view and projection of an area, without cull bounds.
void ViewAreaMatrices(float x, float y, float w, float h, float angle, float* view, float* projection) {
  const float a = -angle * kDegToRad;
  const float eye[3] = {x + w / 2, y + h / 2, kViewEyeZ};
  const float at[3] = {x + w / 2, y + h / 2, 0};
  // The camera rolls by turning its up vector in the z = 0 plane. Angle 0 gives (0, 1, 0) and
  // angle 90 gives (-1, 0, 0).
  const float up[3] = {std::sin(a), std::cos(a), 0};
  Matrix_BuildLookAt(view, eye, at, up);
  // The negative height makes world y grow downwards on screen. With h = 480 the top edge has view
  // y -240, and -240 * 2 / -480 puts it at clip y +1, the top.
  Matrix_BuildOrtho(projection, w, -h * float(g_view.verticalFlip), kViewNear, kViewFar);
}

// Clips [pos, pos + len) to [0, limit): the first inside coordinate and the
// length inside (<= 0 when none).
void Clip(int pos, int len, int limit, int* first, int* inside) {
  *first = pos < 0 ? 0 : pos;
  // A negative pos loses the part before 0, then the cap removes what lies past limit. With pos
  // -3, len 10 and limit 5, 7 are left and the cap makes it 5. With pos 8 the cap is 5 - 8 = -3,
  // which callers take as nothing inside.
  int n = pos < 0 ? len + pos : len;
  if (n > limit - *first) n = limit - *first;
  *inside = n;
}

// Read-backs larger than this are refused: the pixels of a 16384 x 16384
// rgba8unorm texture, the largest a surface of that format can be.
constexpr uint64_t kMaxReadBackBytes = uint64_t(1) << 30;

}  // namespace

// Expects positive sizes, since a negative one would pass the side tests. Those tests come before
// the product, so the 64-bit multiplication sees only bounded sides. At 16384 x 16384, 4 bytes per
// pixel is exactly the limit and passes, while 8 is refused.
bool GR_Texture_ReadBackAllowed(int w, int h, size_t bpp) {
  const dev::Device* device = GR_D3D_Device();
  const int64_t side = device ? int64_t(device->MaxTextureSize()) : 16384;
  return w <= side && h <= side && uint64_t(w) * uint64_t(h) * bpp <= kMaxReadBackBytes;
}

// Changes the records only and sends nothing to the device.
void GR_ResetViewState(int width, int height) {
  g_view.viewport = {0, 0, width, height};
  g_view.deviceViewport = {0, 0, width, height};
  g_view.scissor = {0, 0, width, height};
}

// Without a device nothing is recorded. The flush comes before the change so that vertices queued
// so far are drawn under the old viewport.
void GR_SetViewport(int x, int y, int w, int h) {
  if (!GR_D3D_Device()) return;
  VertexBuilder_Flush();
  g_view.viewport = {x, y, w, h};
  GR_SetViewportAndScissor(x, y, w, h);
}

GR_Rect GR_GetViewport() { return g_view.viewport; }
GR_Rect GR_GetDeviceViewport() { return g_view.deviceViewport; }
GR_Rect GR_GetScissorRect() { return g_view.scissor; }

// Does not flush, so a caller with queued vertices must do that first.
void GR_SetViewportAndScissor(int x, int y, int w, int h) {
  DeviceViewport(x, y, w, h);
  DeviceScissor(x, y, w, h);
}

void GR_SetScissorRect(int x, int y, int w, int h) { DeviceScissor(x, y, w, h); }

// Stores the axis-aligned box that encloses the area turned about its centre. The margin applies
// only to the unrotated case; an angle of 360 takes the general path and gets the same box without
// it.
void GR_SetCullBounds(float x, float y, float w, float h, float angle) {
  if (std::fabs(angle) < kCullAngleEpsilon) {
    g_view.cull = {x - kCullMargin, y - kCullMargin, x + w + kCullMargin, y + h + kCullMargin};
    return;
  }
  const float c = std::fabs(std::cos(angle * kDegToRad)), s = std::fabs(std::sin(angle * kDegToRad));
  // The extents of a turned rectangle. A 640 x 480 area at 90 degrees gives W = 480 and H = 640,
  // so the box runs from x + 80 to x + 560 and from y - 80 to y + 560.
  const float W = c * w + s * h, H = s * w + c * h;
  g_view.cull = {x + (w - W) / 2, y + (h - H) / 2, x + (w + W) / 2, y + (h + H) / 2};
}

GR_CullBounds GR_GetCullBounds() { return g_view.cull; }
GR_ViewArea GR_GetViewArea() { return g_view.area; }

// Updates the area and its cull bounds without touching the matrices, for callers whose matrices
// are set some other way.
void GR_RecordViewArea(float x, float y, float w, float h, float angle) {
  g_view.area = {x, y, w, h, angle};
  GR_SetCullBounds(x, y, w, h, angle);
}

void GR_SetViewArea(float x, float y, float w, float h, float angle) {
  GR_RecordViewArea(x, y, w, h, angle);
  float view[16], projection[16];
  ViewAreaMatrices(x, y, w, h, angle, view, projection);
  g_view.projection.orthographic = true;
  g_view.projection.zNear = kViewNear;
  g_view.projection.zFar = kViewFar;
  GR_SetMatrices(nullptr, view, projection);
}

// Works backwards from matrices to the 2D area they show. The two inverses are optional; a null
// one is computed here on a local copy, so the input matrices stay unchanged.
void GR_ViewAreaFromMatrices(const float* view, const float* projection, const float* invView,
                             const float* invViewProjection) {
  // Element 11 feeds view z into clip w. The perspective builders set it to 1 and
  // Matrix_BuildOrtho leaves it 0, so it tells the two kinds apart.
  if (projection[11] != 0) {
    // A perspective view covers the current room; without one, a unit area.
    int w = 1, h = 1;
    if (const CRoom* room = CurrentRoom) {
      w = room->width;
      h = room->height;
    }
    g_view.area = {0, 0, float(w), float(h), 0};
    GR_SetCullBounds(0, 0, float(w), float(h), 0);
    return;
  }
  float iv[16], ivp[16];
  if (invView) {
    std::memcpy(iv, invView, sizeof iv);
  } else {
    std::memcpy(iv, view, sizeof iv);
    Matrix_Invert(iv);
  }
  if (invViewProjection) {
    std::memcpy(ivp, invViewProjection, sizeof ivp);
  } else {
    Matrix_Multiply(ivp, view, projection);
    Matrix_Invert(ivp);
  }
  // The last row of an inverse view matrix is the eye position, which for a 2D view lies over the
  // centre of the area.
  const float cx = iv[12], cy = iv[13];
  float p[4][4];
  const float clip[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  // Takes the middles of the left, right, bottom and top clip edges back to the world. The
  // distance between opposite points is the width or height, whatever the rotation. No divide by w
  // is needed because perspective projections have already returned.
  for (int i = 0; i < 4; ++i) Matrix_TransformVertex(ivp, clip[i][0], clip[i][1], 0, 1, p[i]);
  const float wx = p[1][0] - p[0][0], wy = p[1][1] - p[0][1], wz = p[1][2] - p[0][2];
  const float hx = p[3][0] - p[2][0], hy = p[3][1] - p[2][1], hz = p[3][2] - p[2][2];
  const float width = std::sqrt(wx * wx + wy * wy + wz * wz);
  const float height = std::sqrt(hx * hx + hy * hy + hz * hz);
  // The unit vector from the bottom to the top edge carries the rotation. A zero height falls back
  // to (0, 1), which is angle 0.
  float ux = height > 0 ? hx / height : 0, uy = height > 0 ? hy / height : 1;
  // Rounding can push uy slightly past 1, where acos gives NaN, hence the clamp. acos covers only
  // 0 to 180 degrees, so a negative ux selects the other half: (1, 0) gives 90 and (-1, 0) gives
  // 270.
  float a = std::acos(uy < -1 ? -1.0f : (uy > 1 ? 1.0f : uy));
  if (ux < 0) a = 2 * float(M_PI) - a;
  const float angle = a / (2 * float(M_PI)) * 360.0f;
  g_view.area = {cx - width / 2, cy - height / 2, width, height, angle};
  GR_SetCullBounds(g_view.area.x, g_view.area.y, width, height, angle);
}

// Checks the kind, then that the value is an array, then its length, and reports an error before
// any matrix changes. A new view or projection also updates the area and cull bounds; a world
// matrix does not affect them.
void GR_SetMatrixFromValue(int kind, RValue* value) {
  if (kind < 0 || kind > 2) {
    Error_ReportRuntime("Illegal matrix type");
    return;
  }
  if (Value_Kind(value) != VALUE_ARRAY || value->arr == nullptr) {
    Error_ReportRuntime("Illegal argument type, expecting matrix");
    return;
  }
  if (value->arr->length != 16) {
    Error_ReportRuntime("Illegal matrix");
    return;
  }
  float m[16];
  for (int i = 0; i < 16; ++i) m[i] = float(Value_ToReal(&value->arr->elements[i]));
  if (kind == MATRIX_VIEW) {
    GR_SetMatrix(MATRIX_VIEW, m);
    // The sign change below is made on this copy, so the stored projection is not altered.
    float projection[16];
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    // x diag(1, -1, 1, 1): column 1 changes sign.
    if (g_view.verticalFlip != -1)
      for (int r = 0; r < 4; ++r) projection[4 * r + 1] = -projection[4 * r + 1];
    GR_ViewAreaFromMatrices(m, projection, nullptr, nullptr);
  } else if (kind == MATRIX_PROJECTION) {
    GR_SetMatrix(MATRIX_PROJECTION, m);
    GR_ViewAreaFromMatrices(GR_GetMatrixRef(MATRIX_VIEW), m, nullptr, nullptr);
  } else {
    GR_SetMatrix(MATRIX_WORLD, m);
  }
}

// Expects view times projection for row vectors, where the dot product of a point with column 0 is
// clip x and with column 3 is clip w. The planes come out in world space with their normals
// pointing inwards, so a point inside gives a value of 0 or more for each.
void Frustum_FromMatrix(float* planes, const float* m) {
  // Column i of the row-vector matrix.
  auto col = [&](int i, float out[4]) {
    for (int r = 0; r < 4; ++r) out[r] = m[4 * r + i];
  };
  float c0[4], c1[4], c2[4], c3[4];
  col(0, c0);
  col(1, c1);
  col(2, c2);
  col(3, c3);
  // Each plane is one clip inequality: x >= -w becomes (c3 + c0) . p >= 0. The near plane is
  // column 2 alone because clip depth starts at 0, not at -w.
  for (int k = 0; k < 4; ++k) {
    planes[0 + k] = c3[k] + c0[k];   // left
    planes[4 + k] = c3[k] - c0[k];   // right
    planes[8 + k] = c3[k] - c1[k];   // top
    planes[12 + k] = c3[k] + c1[k];  // bottom
    planes[16 + k] = c2[k];          // near
    planes[20 + k] = c3[k] - c2[k];  // far
  }
  // Scaling all four numbers by the normal's length turns the plane value into a signed distance.
  // For an unrotated view of x from 0 to 640, the left plane (1/320, 0, 0, 0) becomes (1, 0, 0, 0)
  // and the right one (-1, 0, 0, 640). A plane without a normal is left as it is.
  for (int p = 0; p < 6; ++p) {
    float* pl = planes + 4 * p;
    const float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
    if (len > 0)
      for (int k = 0; k < 4; ++k) pl[k] /= len;
  }
}

// Recomputes only while the view-projection is marked stale, then clears the mark. The pointer
// leads into the shared state, so a later refresh overwrites what a caller still holds.
const float* GR_GetFrustumPlanes() {
  if (GR_ViewProjectionStale()) {
    float vp[16];
    Matrix_Multiply(vp, GR_GetMatrixRef(MATRIX_VIEW), GR_GetMatrixRef(MATRIX_PROJECTION));
    Frustum_FromMatrix(g_view.frustum, vp);
    GR_ClearViewProjectionStale();
  }
  return g_view.frustum;
}

void GR_SetSpriteCull(bool on) { g_view.spriteCull = on; }
bool GR_GetSpriteCull() { return g_view.spriteCull; }

// Clamps to the range on both sides, so 20000 is stored as 16000.
void GR_SetDrawDepth(float depth) {
  g_view.drawDepth = depth < -kMaxDrawDepth ? -kMaxDrawDepth : (depth > kMaxDrawDepth ? kMaxDrawDepth : depth);
}
float GR_GetDrawDepth() { return g_view.drawDepth; }

// Returns a new w x h pixel array that the caller frees with delete[], or null on failure or when
// the rectangle misses the texture. The array has the full requested size even when only part of
// it overlaps.
uint8_t* GR_Texture_ReadPixels(GpuTexture* texture, int x, int y, int w, int h) {
  VertexBuilder_Flush();
  if (!texture || w <= 0 || h <= 0) return nullptr;
  int x0, cw, y0, ch;
  Clip(x, w, int(texture->width), &x0, &cw);
  Clip(y, h, int(texture->height), &y0, &ch);
  if (cw <= 0 || ch <= 0) return nullptr;
  dev::Context* ctx = GR_D3D_Context();
  if (!ctx) return nullptr;
  const size_t bpp = size_t(TextureFormat_BytesPerPixel(GpuTexture_Format(texture)));
  // Tests the requested size, not the clipped one, because the buffer is allocated for the whole
  // request. A small texture can therefore still be refused for a huge rectangle.
  if (!GR_Texture_ReadBackAllowed(w, h, bpp)) {
    Console_Printf("GR_Texture_ReadPixels - a %d x %d rectangle is too large to read back\n", w, h);
    return nullptr;
  }
  // The trailing parentheses zero the buffer, which is what pixels outside the texture read as.
  auto* out = new (std::nothrow) uint8_t[size_t(w) * size_t(h) * bpp]();
  if (!out) return nullptr;
  dev::Rect r;
  r.left = x0;
  r.top = y0;
  r.right = x0 + cw;
  r.bottom = y0 + ch;
  // Where the overlap begins inside the buffer. With x = -2 and w = 4 the clipped read starts at
  // texel 0 and fills columns 2 and 3; the row pitch stays w pixels so that rows keep their
  // places.
  const size_t dstX = size_t(x0 - int64_t(x)), dstY = size_t(y0 - int64_t(y));
  uint8_t* dst = out + (dstY * size_t(w) + dstX) * bpp;
  if (!GR_D3D_CheckResult(ctx->ReadTexels(texture->texture, r, dst, uint32_t(size_t(w) * bpp)), "GR_D3D_Context->Map",
                          __FILE__, __LINE__)) {
    delete[] out;
    return nullptr;
  }
  return out;
}

uint8_t* GR_Screen_ReadPixels(int x, int y, int w, int h) {
  VertexBuilder_Flush();
  return GR_Texture_ReadPixels(ScreenTarget, x, y, w, h);
}

bool GR_Screen_GetPixel(int x, int y, uint32_t* rgba) {
  *rgba = 0;
  // Needs a target with at least four bytes per pixel. Byte 0 ends up lowest, so bytes 10, 20, 30,
  // FF (hex) give 0xFF302010. On failure the output stays 0.
  uint8_t* px = GR_Screen_ReadPixels(x, y, 1, 1);
  if (!px) return false;
  *rgba = uint32_t(px[0]) | (uint32_t(px[1]) << 8) | (uint32_t(px[2]) << 16) | (uint32_t(px[3]) << 24);
  delete[] px;
  return true;
}

// bytes must hold the full w x h rectangle, tightly packed in the texture's own format, even if
// part of it falls outside the texture.
void GR_Texture_WritePixels(const uint8_t* bytes, GpuTexture* texture, int x, int y, int w, int h) {
  VertexBuilder_Flush();
  if (!texture || !bytes || w <= 0 || h <= 0) return;
  int x0, cw, y0, ch;
  Clip(x, w, int(texture->width), &x0, &cw);
  Clip(y, h, int(texture->height), &y0, &ch);
  if (cw <= 0 || ch <= 0) return;
  dev::Context* ctx = GR_D3D_Context();
  if (!ctx) return;
  dev::Rect r;
  r.left = x0;
  r.top = y0;
  r.right = x0 + cw;
  r.bottom = y0 + ch;
  const size_t bpp = size_t(TextureFormat_BytesPerPixel(GpuTexture_Format(texture)));
  // Skips the source pixels cut off at the left and top. With x = -2, w = 4 and 4 bytes per pixel,
  // each row starts 8 bytes in while the pitch remains 16.
  const size_t skipX = size_t(x0 - int64_t(x)), skipY = size_t(y0 - int64_t(y));
  GR_D3D_LogResult(ctx->UpdateTexture(texture->texture, r, bytes + (skipY * size_t(w) + skipX) * bpp,
                                      uint32_t(size_t(w) * bpp)),
                   "GR_D3D_Context->UpdateSubresource", __FILE__, __LINE__);
}

namespace {

// A multisampled depth texture (a surface's while antialiasing is on) has no
// single depth per texel to read or write: the depth calls answer null or
// false for it without asking the device.
bool Multisampled(const GpuTexture* depth) { return depth->texture->Desc().sampleCount > 1; }

}  // namespace

// Returns width x height floats from 0 to 1, row after row, which the caller frees with delete[].
float* GR_Surface_ReadDepth(GpuTexture* depth) {
  VertexBuilder_Flush();
  dev::Context* ctx = GR_D3D_Context();
  if (!ctx || !depth || !depth->dsv || Multisampled(depth)) return nullptr;
  const size_t n = size_t(depth->width) * depth->height;
  auto* texels = new uint32_t[n];
  if (!GR_D3D_CheckResult(ctx->ReadDepthStencil(depth->texture, texels), "GR_D3D_Context->Map", __FILE__, __LINE__)) {
    delete[] texels;
    return nullptr;
  }
  auto* out = new float[n];
  // Depth is the low 24 bits of each texel; the mask drops the other eight. A float holds every
  // 24-bit integer exactly, so 0xFFFFFF gives exactly 1.
  for (size_t i = 0; i < n; ++i) out[i] = float(texels[i] & 0xFFFFFF) / 16777215.0f;
  delete[] texels;
  return out;
}

bool GR_Surface_WriteDepth(const float* depths, GpuTexture* depth) {
  VertexBuilder_Flush();
  dev::Context* ctx = GR_D3D_Context();
  if (!ctx || !depth || !depth->dsv || !depths || Multisampled(depth)) return false;
  const size_t n = size_t(depth->width) * depth->height;
  auto* texels = new uint32_t[n];
  // The texels are read first because each word also holds eight bits that are not depth. The loop
  // puts those back unchanged around the new depth.
  bool ok = GR_D3D_CheckResult(ctx->ReadDepthStencil(depth->texture, texels), "GR_D3D_Context->Map", __FILE__, __LINE__);
  if (ok) {
    for (size_t i = 0; i < n; ++i) {
      float v = depths[i];
      v = v < 0 ? 0 : (v > 1 ? 1 : v);  // NaN stays NaN and becomes 0 below
      // Only NaN differs from itself. The clamp and this test keep the conversion in range, as
      // converting NaN or an oversized float to an integer is undefined. 1 becomes 0xFFFFFF, and
      // 0.5 gives 8388607.5, cut to 8388607.
      const uint32_t d = v == v ? uint32_t(v * float(0xFFFFFF)) : 0;
      texels[i] = (texels[i] & 0xFF000000u) | (d & 0xFFFFFF);
    }
    ok = GR_D3D_LogResult(ctx->WriteDepthStencil(depth->texture, texels), "GR_D3D_Context->Unmap", __FILE__,
                          __LINE__);
  }
  delete[] texels;
  return ok;
}

// Copies by drawing a textured quad. destination is used here only for its size, so the quad goes
// to the target that is current when this is called. The zero-size test protects the divisions by
// the source size.
void GR_Texture_CopyRect(GpuTexture* destination, int x, int y, GpuTexture* source, int sx, int sy, int w, int h) {
  VertexBuilder_Flush();
  if (!destination || !source || source->width == 0 || source->height == 0) return;
  float world[16], view[16], projection[16], newView[16], newProjection[16];
  GR_GetMatrix(MATRIX_WORLD, world);
  GR_GetMatrix(MATRIX_VIEW, view);
  GR_GetMatrix(MATRIX_PROJECTION, projection);
  // A view of exactly the destination's size makes one world unit one pixel, so x and y can be
  // used directly as quad corners.
  ViewAreaMatrices(0, 0, float(destination->width), float(destination->height), 0, newView, newProjection);
  GR_SetMatrices(nullptr, newView, newProjection);
  GR_SetSpriteCull(false);
  // Texture coordinates are fractions of the source: sx = 32 and w = 64 on a width of 128 give u
  // from 0.25 to 0.75.
  const float u0 = float(sx) / float(source->width), v0 = float(sy) / float(source->height);
  // Sums in double: game code can pass any 32-bit position and size.
  const float u1 = float((double(sx) + w) / source->width), v1 = float((double(sy) + h) / source->height);
  const float x0 = float(x), y0 = float(y), x1 = float(double(x) + w), y1 = float(double(y) + h);
  // One quad as sprites draw them, at the current draw depth.
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  GR_EmitQuad(source, x0, y0, x1, y0, x1, y1, x0, y1, u0, v0, u1, v1, kWhite, kWhite, kWhite, kWhite);
  // The quad must be drawn before the matrices are put back, or it would be placed by the caller's
  // view.
  VertexBuilder_Flush();
  GR_SetMatrices(world, view, projection);
  // Sends the recorded device viewport again after the matrix changes. The scissor takes the same
  // rectangle.
  const GR_Rect d = g_view.deviceViewport;
  GR_SetViewportAndScissor(d.x, d.y, d.w, d.h);
}

bool GR_SurfaceFormatSupported(int format) {
  // The device renders into, samples and blends rgba8unorm (6) and the
  // float, r8, rg8 and rgba4 formats (9..15); the depth formats are no
  // colour targets. Without a device rgba4 is not offered.
  if (GR_DeviceValid()) return format == 6 || (format >= 9 && format <= 15);
  switch (format) {
    case 6: case 9: case 10: case 12: case 13: case 14: case 15: return true;
    default: return false;
  }
}
