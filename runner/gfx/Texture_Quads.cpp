// Textured quads: a texture, a part of it or a texture page entry placed,
// scaled, rotated and coloured, written straight into the vertex batcher.
//
// A corner at local offset (dx, dy) (already scaled) from the anchor (x, y)
// lands at x + dx cos a + dy sin a, y - dx sin a + dy cos a. Below a routine's
// angle threshold the rotation is skipped. Quads are six triangle-list
// vertices: top-left, top-right, bottom-right, bottom-right, bottom-left,
// top-left.
#include <cmath>

#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/Draw.h"

namespace {

// Vertices are written through this struct straight into the batcher's memory, so the field order
// is the layout itself: 8 bytes of texture coordinates, 4 of colour, 12 of position.
struct TexturedVertex {
  float u, v;
  uint32_t colour;
  float x, y, z;
};
// The routines below ask VertexBuilder_Alloc for kVertexFormatTextured and cast the result to this
// struct. An added field or padding would shift the vertices after the first.
static_assert(sizeof(TexturedVertex) == kVertexFormatTextured, "24-byte layout");

// Angles below these (radians) are drawn unrotated.
constexpr float kAngleThreshold = 0.001f;
// Ten times finer than kAngleThreshold: an angle of 0.0005 turns a quad in the two DrawGeneral
// routines and leaves it upright in the others.
constexpr float kGeneralAngleThreshold = 0.0001f;
// Scales below this draw no tiles.
constexpr float kMinTileScale = 0.0001f;

// Below the threshold c and s keep 1 and 0, the values of an exact zero angle, so ClipPart can
// multiply by them without looking at the on flag.
struct Rotation {
  float c = 1, s = 0;
  bool on = false;
  Rotation(float angle, float threshold) {
    if (std::fabs(angle) >= threshold) {
      c = std::cos(angle);
      s = std::sin(angle);
      on = true;
    }
  }
  // At a quarter turn (c = 0, s = 1) an offset of (10, 0) lands at (x, y - 10). The anchor itself,
  // offset (0, 0), never moves, which makes it the pivot.
  void Place(float x, float y, float dx, float dy, float* ox, float* oy) const {
    if (!on) {
      *ox = x + dx;
      *oy = y + dy;
      return;
    }
    *ox = x + dx * c + dy * s;
    *oy = y - dx * s + dy * c;
  }
};

uint32_t AlphaByteTruncated(float alpha) {
  int a = int(alpha * 255.0f);
  return uint32_t(a < 0 ? 0 : (a > 255 ? 255 : a));
}

uint32_t AlphaByteRounded(float alpha) {
  float a = alpha * 255.0f;
  // Clamping before the rounding keeps lround's result within 0..255, however large the alpha was.
  a = a < 0 ? 0 : (a > 255 ? 255 : a);
  return uint32_t(std::lround(a));
}

// Four corner colours from four colour words and one alpha byte; in
// corner-id mode bit 0 of red and bit 0 of blue carry the corner number.
void CornerColours(uint32_t out[4], uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t alphaByte) {
  const uint32_t in[4] = {c1, c2, c3, c4};
  const bool ids = Draw_GetCornerIdMode();
  for (uint32_t i = 0; i < 4; ++i) {
    // The top byte of the caller's colour word is dropped; alpha comes from alphaByte alone.
    uint32_t c = alphaByte << 24 | (in[i] & 0xFFFFFF);
    // The mask clears bit 0 and bit 16 first, so nothing of the colour leaks into the number.
    // Corner 1 then sets bit 0, corner 2 sets bit 16 (2 << 15), corner 3 sets both and corner 0
    // neither.
    if (ids) c = (c & ~0x10001u) | (i & 1) | (i & 2) << 15;
    out[i] = c;
  }
}

// Takes the position before the texture coordinates, while the struct stores them the other way
// round.
void Put(TexturedVertex& v, float x, float y, float u, float vv, uint32_t c, float z) { v = {u, vv, c, x, y, z}; }

// The quad (left, top)..(right, bottom) of offsets from the anchor, rotated.
void PlacedQuad(GpuTexture* t, const Rotation& r, float x, float y, float left, float top, float right, float bottom,
                float u0, float v0, float u1, float v1, const uint32_t* c) {
  // The corners run top-left, top-right, bottom-right, bottom-left, and c must hold its colours in
  // that order. A negative scale makes right smaller than left; the texture coordinates stay with
  // their corners, so the image comes out mirrored.
  float px[4], py[4];
  r.Place(x, y, left, top, &px[0], &py[0]);
  r.Place(x, y, right, top, &px[1], &py[1]);
  r.Place(x, y, right, bottom, &px[2], &py[2]);
  r.Place(x, y, left, bottom, &px[3], &py[3]);
  GR_EmitQuad(t, px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3], u0, v0, u1, v1, c[0], c[1], c[2], c[3]);
}

// The texture of an id when its own texture is present (the check asks for
// the load otherwise).
TextureSlot* OwnSlot(int id) {
  // pendingCounts is false, so a texture whose load is still under way gives null and the draw
  // routine returns false. viaGroup is true, so a texture in a dynamic group has its whole group
  // asked for.
  if (!GR_Texture_EnsureLoaded(id, false, false, false, true)) return nullptr;
  TextureSlot* s = GR_Texture_Lookup(id);
  return (s != nullptr && s->texture != nullptr) ? s : nullptr;
}

TextureSlot* EntrySlot(const TexturePageEntry* entry) {
  if (entry == nullptr) return nullptr;
  TextureSlot* s = GR_Texture_Get(entry->texturePage);
  return (s != nullptr && s->texture != nullptr) ? s : nullptr;
}

// A part given in frame pixels, clipped to the entry's trimmed image; moves
// the anchor with the clipped amount. False when nothing is left.
bool ClipPart(const TexturePageEntry* e, const Rotation& r, float xscale, float yscale, float* left, float* top,
              float* width, float* height, float* x, float* y) {
  // On return left and top count from the trimmed image, not the frame. Unrotated, with targetX 4,
  // left 0 and width 10, d is 4: the anchor moves right by 4 * xscale, the width becomes 6 and
  // left becomes 0, so the remaining pixels stay where they were.
  if (*left < e->targetX) {
    const float d = float(e->targetX) - *left;
    *x += d * r.c * xscale;
    *y -= d * r.s * yscale;
    *width -= d;
    *left = 0;
  } else {
    *left -= float(e->targetX);
  }
  if (*top < e->targetY) {
    const float d = float(e->targetY) - *top;
    *x += d * r.s * xscale;
    *y += d * r.c * yscale;
    *height -= d;
    *top = 0;
  } else {
    *top -= float(e->targetY);
  }
  // Must follow the steps above, since left and top are now relative to the trimmed image. With
  // targetWidth 6, left 2 and width 10 the width becomes 4. A part that starts past the edge, say
  // left 8, gets a width of -2 and is reported as empty below.
  if (*left + *width > e->targetWidth) *width = float(e->targetWidth) - *left;
  if (*top + *height > e->targetHeight) *height = float(e->targetHeight) - *top;
  return *width > 0 && *height > 0;
}

// The page may hold the image at another size than the frame shows it. With sourceWidth 32 and
// targetWidth 64, rx is 0.5: a part at left 10, width 20 in an image at sourceX 100 samples texels
// 105 to 115.
void EntryPartUV(const TexturePageEntry* e, const TextureSlot* s, float left, float top, float width, float height,
                 float* u0, float* v0, float* u1, float* v1) {
  const float rx = e->targetWidth != 0 ? float(e->sourceWidth) / float(e->targetWidth) : 1.0f;
  const float ry = e->targetHeight != 0 ? float(e->sourceHeight) / float(e->targetHeight) : 1.0f;
  *u0 = (float(e->sourceX) + left * rx) * s->texelWidth;
  *u1 = (float(e->sourceX) + left * rx + width * rx) * s->texelWidth;
  *v0 = (float(e->sourceY) + top * ry) * s->texelHeight;
  *v1 = (float(e->sourceY) + top * ry + height * ry) * s->texelHeight;
}

// Writes into the entry itself, so the size of 1 outlasts the draw and later users of the entry
// see it. Its callers therefore take a non-const entry.
void FixEmptyTarget(TexturePageEntry* e) {
  if (e->targetWidth == 0) e->targetWidth = 1;
  if (e->targetHeight == 0) e->targetHeight = 1;
}

}  // namespace

// Corners come in ring order from the top-left and need not form a rectangle. The quad is split
// along the line from corner 1 to corner 3, and each triangle interpolates colour and texture on
// its own.
void GR_EmitQuad(GpuTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 float uLeft, float vTop, float uRight, float vBottom, uint32_t c1, uint32_t c2, uint32_t c3,
                 uint32_t c4) {
  // Six vertices of a triangle list, so quads share a batch with the other
  // triangle lists drawn with the same texture.
  auto* v = static_cast<TexturedVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, texture, kVertexFormatTextured, 6));
  // Without room from the batcher the quad is dropped silently; the draw routines still return
  // true.
  if (v == nullptr) return;
  const float z = GR_GetDrawDepth();
  Put(v[0], x1, y1, uLeft, vTop, c1, z);
  Put(v[1], x2, y2, uRight, vTop, c2, z);
  Put(v[2], x3, y3, uRight, vBottom, c3, z);
  // The two shared corners are copies, so v[2] and v[0] have to be filled before them.
  v[3] = v[2];
  Put(v[4], x4, y4, uLeft, vBottom, c4, z);
  v[5] = v[0];
}

bool GR_Texture_DrawExt(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, float angle,
                        uint32_t colour, float alpha) {
  TextureSlot* s = OwnSlot(id);
  if (s == nullptr) return false;
  // One side of 0 is enough to set both to 8. The sizes are stored in the slot, so they hold for
  // later draws too, and the quad then samples 0 to 1.
  if (s->width == 0 || s->height == 0) {
    s->width = s->height = s->textureWidth = s->textureHeight = 8;
    s->texelWidth = s->texelHeight = 1.0f / 8;
  }
  // The origin is in texture pixels and is scaled before the rotation, so it falls on (x, y) at
  // any angle. With xorig 16, xscale 2 and a width of 64 the quad spans offsets -32 to 96.
  const float left = -xorig * xscale, top = -yorig * yscale;
  PlacedQuad(s->texture, Rotation(angle, kAngleThreshold), x, y, left, top, left + float(s->width) * xscale,
             top + float(s->height) * yscale, 0, 0, float(s->width) * s->texelWidth, float(s->height) * s->texelHeight,
             Draw_GetQuadColours(colour, alpha));
  return true;
}

bool GR_TPE_Draw(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                 float angle, uint32_t colour, float alpha) {
  TextureSlot* s = EntrySlot(entry);
  if (s == nullptr) return false;
  // Comes after EntrySlot, which has already turned away a null entry.
  FixEmptyTarget(entry);
  const TexturePageEntry& e = *entry;
  // The origin counts from the untrimmed frame, so the trim offset is added back: targetX 4, xorig
  // 10 and xscale 2 give a left of -12.
  const float left = (float(e.targetX) - xorig) * xscale, top = (float(e.targetY) - yorig) * yscale;
  PlacedQuad(s->texture, Rotation(angle, kAngleThreshold), x, y, left, top, left + float(e.targetWidth) * xscale,
             top + float(e.targetHeight) * yscale, float(e.sourceX) * s->texelWidth, float(e.sourceY) * s->texelHeight,
             float(e.sourceX + e.sourceWidth) * s->texelWidth, float(e.sourceY + e.sourceHeight) * s->texelHeight,
             Draw_GetQuadColours(colour, alpha));
  return true;
}

bool GR_Texture_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, uint32_t colour, float alpha) {
  TextureSlot* s = OwnSlot(id);
  if (s == nullptr) return false;
  // The part's top-left corner is the anchor and pivot. Nothing clips the part to the texture, so
  // one reaching past the edge gets coordinates outside 0 to 1.
  PlacedQuad(s->texture, Rotation(angle, kAngleThreshold), x, y, 0, 0, width * xscale, height * yscale,
             left * s->texelWidth, top * s->texelHeight, (left + width) * s->texelWidth,
             (top + height) * s->texelHeight, Draw_GetQuadColours(colour, alpha));
  return true;
}

bool GR_TPE_DrawPart(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                     float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  TextureSlot* s = EntrySlot(entry);
  if (s == nullptr) return false;
  const Rotation r(angle, kAngleThreshold);
  // An empty part returns true because false means that there was no texture to draw. The clip
  // works on the by-value parameters, and the quad below uses the moved anchor.
  if (!ClipPart(entry, r, xscale, yscale, &left, &top, &width, &height, &x, &y)) return true;
  float u0, v0, u1, v1;
  EntryPartUV(entry, s, left, top, width, height, &u0, &v0, &u1, &v1);
  PlacedQuad(s->texture, r, x, y, 0, 0, width * xscale, height * yscale, u0, v0, u1, v1,
             Draw_GetQuadColours(colour, alpha));
  return true;
}

bool GR_Texture_DrawGeneral(int id, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                            uint32_t c4, float alpha) {
  TextureSlot* s = OwnSlot(id);
  if (s == nullptr) return false;
  uint32_t c[4];
  // Alpha is truncated here and rounded in GR_TPE_DrawGeneral, so 0.5 gives 127 here and 128
  // there.
  CornerColours(c, c1, c2, c3, c4, AlphaByteTruncated(alpha));
  PlacedQuad(s->texture, Rotation(angle, kGeneralAngleThreshold), x, y, 0, 0, width * xscale, height * yscale,
             left * s->texelWidth, top * s->texelHeight, (left + width) * s->texelWidth,
             (top + height) * s->texelHeight, c);
  return true;
}

bool GR_TPE_DrawGeneral(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                        uint32_t c4, float alpha) {
  TextureSlot* s = EntrySlot(entry);
  if (s == nullptr) return false;
  const Rotation r(angle, kGeneralAngleThreshold);
  if (!ClipPart(entry, r, xscale, yscale, &left, &top, &width, &height, &x, &y)) return true;
  float u0, v0, u1, v1;
  EntryPartUV(entry, s, left, top, width, height, &u0, &v0, &u1, &v1);
  uint32_t c[4];
  CornerColours(c, c1, c2, c3, c4, AlphaByteRounded(alpha));
  PlacedQuad(s->texture, r, x, y, 0, 0, width * xscale, height * yscale, u0, v0, u1, v1, c);
  return true;
}

// The whole source rectangle is stretched over the four given points; the entry's trim offset and
// target size play no part.
bool GR_TPE_DrawPos(const TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha) {
  TextureSlot* s = EntrySlot(entry);
  if (s == nullptr) return false;
  const TexturePageEntry& e = *entry;
  const uint32_t* c = Draw_GetQuadColours(colour, alpha);
  GR_EmitQuad(s->texture, x1, y1, x2, y2, x3, y3, x4, y4, float(e.sourceX) * s->texelWidth,
              float(e.sourceY) * s->texelHeight, float(e.sourceX + e.sourceWidth) * s->texelWidth,
              float(e.sourceY + e.sourceHeight) * s->texelHeight, c[0], c[1], c[2], c[3]);
  return true;
}

bool GR_Texture_DrawAt(int id, float x, float y) {
  TextureSlot* s = OwnSlot(id);
  if (s == nullptr) return false;
  // Keeps the alpha byte of the current draw colour and whitens the rest: 0x80123456 becomes
  // 0x80FFFFFF.
  const uint32_t white = (Draw_GetColour() & 0xFF000000u) | 0xFFFFFFu;
  const float w = float(s->width), h = float(s->height);
  GR_EmitQuad(s->texture, x, y, x + w, y, x + w, y + h, x, y + h, 0, 0, w * s->texelWidth, h * s->texelHeight, white,
              white, white, white);
  return true;
}

bool GR_TPE_DrawAt(TexturePageEntry* entry, float x, float y) {
  TextureSlot* s = EntrySlot(entry);
  if (s == nullptr) return false;
  FixEmptyTarget(entry);
  const TexturePageEntry& e = *entry;
  const uint32_t white = (Draw_GetColour() & 0xFF000000u) | 0xFFFFFFu;
  const float l = x + float(e.targetX), t = y + float(e.targetY);
  const float r = l + float(e.targetWidth), b = t + float(e.targetHeight);
  GR_EmitQuad(s->texture, l, t, r, t, r, b, l, b, float(e.sourceX) * s->texelWidth, float(e.sourceY) * s->texelHeight,
              float(e.sourceX + e.sourceWidth) * s->texelWidth, float(e.sourceY + e.sourceHeight) * s->texelHeight,
              white, white, white, white);
  return true;
}

bool GR_Texture_DrawTiled(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, bool tileH,
                          bool tileV, float left, float top, float width, float height, uint32_t colour, float alpha) {
  TextureSlot* s = OwnSlot(id);
  if (s == nullptr) return false;
  const float texW = float(s->width), texH = float(s->height);
  // Tiles advance by whole pixels though their quads keep the exact size: a width of 10 at xscale
  // 1.25 steps by 12 and draws 12.5, so neighbours overlap by half a pixel.
  const int W = int(texW * xscale), H = int(texH * yscale);
  // A step of 0 would divide by zero in the remainders below and keep the loops from advancing.
  // Negative scales end here as well.
  if (W <= 0 || H <= 0) return false;
  const float ox0 = -xorig * xscale, ox1 = texW * xscale - xorig * xscale;
  const float oy0 = -yorig * yscale, oy1 = texH * yscale - yorig * yscale;
  const float u1 = texW * s->texelWidth, v1 = texH * s->texelHeight;
  const uint32_t c = AlphaByteRounded(alpha) << 24 | (colour & 0xFFFFFF);
  const float z = GR_GetDrawDepth();

  long cx = std::lround(x);
  if (tileH) {
    cx %= W;
    // The remainder keeps the sign of cx, so a positive one is moved a tile back: x 25 with W 10
    // leaves 5 and starts at -5. With left at 0 that column straddles the edge.
    if (cx > 0) cx -= W;
    while (left > float(cx + W)) cx += W;
  }
  // Kept apart from cy because each column starts again from this row.
  long firstRow = std::lround(y);
  if (tileV) {
    firstRow %= H;
    if (firstRow > 0) firstRow -= H;
    while (top > float(firstRow + H)) firstRow += H;
  }
  for (; left + width > float(cx); cx += W) {
    for (long cy = firstRow; top + height > float(cy); cy += H) {
      auto* v = static_cast<TexturedVertex*>(VertexBuilder_Alloc(PR_TRIANGLEFAN, s->texture, kVertexFormatTextured, 4));
      if (v == nullptr) return true;
      const float fx = float(cx), fy = float(cy);
      Put(v[0], fx + ox0, fy + oy0, 0, 0, c, z);
      Put(v[1], fx + ox1, fy + oy0, u1, 0, c, z);
      Put(v[2], fx + ox1, fy + oy1, u1, v1, c, z);
      Put(v[3], fx + ox0, fy + oy1, 0, v1, c, z);
      if (!tileV) break;
    }
    if (!tileH) break;
  }
  return true;
}

bool GR_TPE_DrawTiled(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale,
                      float yscale, bool tileH, bool tileV, uint32_t colour, float alpha) {
  // The absolute value lets mirrored scales through; a scale near zero would make the cells
  // vanishingly small and their count enormous.
  if (std::fabs(xscale) < kMinTileScale || std::fabs(yscale) < kMinTileScale) return false;
  const GR_ViewArea view = GR_GetViewArea();
  // Cells are laid out over the view rectangle, which only a flat, unrotated
  // view shows whole.
  const CCamera* camera = Camera_GetActive();
  if ((camera != nullptr && !camera->plain2D) || view.angle != 0 || (!tileH && !tileV)) {
    GR_TPE_Draw(entry, xorig, yorig, x, y, xscale, yscale, 0, colour, alpha);
    return true;
  }
  TextureSlot* s = EntrySlot(entry);
  if (s == nullptr) return false;
  const TexturePageEntry& e = *entry;
  // Cells have the size of the untrimmed frame, so trimmed margins stay as gaps between the
  // images. They are positive even for a mirrored scale, which the layout below relies on.
  const float cw = float(e.boundingWidth) * std::fabs(xscale), ch = float(e.boundingHeight) * std::fabs(yscale);
  // An entry without a frame size has no cells to tile.
  if (cw <= 0 || ch <= 0) return false;
  const float L = view.x, T = view.y, R = view.x + view.w, B = view.y + view.h;
  int cols = 1, rows = 1;
  float firstLeft = x, firstTop = y;
  if (tileH) {
    // fmod keeps the sign of x - L, so the first column starts up to two cells left of the view,
    // and the 2 added here makes up for that. A view 640 wide from 0 with cw 64 gives 12 columns;
    // x 100 starts them at -28, so they reach 740.
    cols = int(std::floor((R - L + cw - 1) / cw + 2));
    firstLeft = std::fmod(x - L, cw) + L - cw;
  }
  if (tileV) {
    rows = int(std::floor((B - T + ch - 1) / ch + 2));
    firstTop = std::fmod(y - T, ch) + T - ch;
  }
  if (cols <= 0 || rows <= 0) return true;
  const float ix = float(e.targetX) * std::fabs(xscale), iy = float(e.targetY) * std::fabs(yscale);
  const float iw = float(e.targetWidth) * xscale, ih = float(e.targetHeight) * yscale;
  const float u0 = float(e.sourceX) * s->texelWidth, v0 = float(e.sourceY) * s->texelHeight;
  const float u1 = float(e.sourceX + e.sourceWidth) * s->texelWidth;
  const float v1 = float(e.sourceY + e.sourceHeight) * s->texelHeight;
  const uint32_t* qc = Draw_GetQuadColours(colour, alpha);
  // A copy, so that the colours stay the same across the allocations below whatever becomes of the
  // array behind the pointer.
  const uint32_t c[4] = {qc[0], qc[1], qc[2], qc[3]};
  const float z = GR_GetDrawDepth();
  const int maxCells = VertexBuilder_MaxVertices() / 6;
  // Multiplied in 64 bits, since tiny cells can give more of them than an int holds: 50000 columns
  // by 50000 rows are 2.5 billion.
  const int64_t total = int64_t(cols) * rows;
  int64_t done = 0;
  while (done < total) {
    // One allocation takes at most maxCells cells: 2500 cells with room for 1000 go out as 1000,
    // 1000 and 500.
    const int run = int(total - done < maxCells ? total - done : maxCells);
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, s->texture, kVertexFormatTextured,
                                                              run * 6));
    if (v == nullptr) return true;
    for (int i = 0; i < run; ++i, ++done, v += 6) {
      // done keeps counting across allocations, so a new run continues in mid-row. With 12 columns
      // cell 25 is row 2, column 1.
      const int row = int(done / cols), col = int(done % cols);
      const float l = firstLeft + float(col) * cw + ix, t = firstTop + float(row) * ch + iy;
      const float r = l + iw, b = t + ih;
      Put(v[0], l, t, u0, v0, c[0], z);
      Put(v[1], r, t, u1, v0, c[1], z);
      Put(v[2], r, b, u1, v1, c[2], z);
      Put(v[3], l, t, u0, v0, c[0], z);
      Put(v[4], r, b, u1, v1, c[2], z);
      Put(v[5], l, b, u0, v1, c[3], z);
    }
  }
  return true;
}

void GR_Texture_UVArray(const TexturePageEntry* entry, double out[8]) {
  static const double kDefault[8] = {0, 0, 1, 1, 0, 0, 1, 1};
  // All eight values are written first, so a return before the page is used leaves a complete
  // array.
  for (int i = 0; i < 8; ++i) out[i] = kDefault[i];
  const TextureSlot* page = entry != nullptr ? GR_Texture_Get(entry->texturePage) : nullptr;
  // A page of no size (a record of size 0 whose image never loaded and which
  // shows a lent texture) has no fractions: dividing by its size would hand
  // game code inf and NaN, so it gives the default array.
  if (page == nullptr || page->width <= 0 || page->height <= 0) return;
  // The page fractions in single precision, the reciprocal first; the size
  // ratios in double precision.
  const float inverseWidth = 1.0f / float(page->width);
  const float inverseHeight = 1.0f / float(page->height);
  // Elements 0 to 3 are the left, top, right and bottom edges as fractions of the page: sourceX
  // 256 and sourceWidth 128 on a page 1024 wide give 0.25 and 0.375.
  out[0] = float(entry->sourceX) * inverseWidth;
  out[1] = float(entry->sourceY) * inverseHeight;
  out[2] = float(entry->sourceX + entry->sourceWidth) * inverseWidth;
  out[3] = float(entry->sourceY + entry->sourceHeight) * inverseHeight;
  // The trim offsets are in pixels, not fractions.
  out[4] = entry->targetX;
  out[5] = entry->targetY;
  // An entry of no bounding size keeps ratio 1, the whole frame: the ratio
  // itself would be inf or NaN.
  out[6] = entry->boundingWidth != 0 ? double(entry->targetWidth) / entry->boundingWidth : 1.0;
  // The share of the frame that the trimmed image fills: a targetHeight of 48 in a boundingHeight
  // of 64 gives 0.75.
  out[7] = entry->boundingHeight != 0 ? double(entry->targetHeight) / entry->boundingHeight : 1.0;
}
