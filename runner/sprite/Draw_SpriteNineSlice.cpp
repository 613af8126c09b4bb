// Nine-slice drawing: the frame is cut by its four borders into a 3 x 3 grid;
// corners keep their size, edges and the centre fill the rest of the drawn
// rectangle by stretching, repeating, mirroring, one copy or not at all.
//
// The cells are built as quads in layout space (unsigned, relative to the
// drawn rectangle's corner) with their source rectangles in frame pixels;
// each quad is clipped to the frame's trimmed image, then mirrored, moved by
// the scaled origin, rotated and placed. Layouts with tiled cells are cached
// in the nine-slice record and rebuilt only when their key or a setting
// changes.
#include <math.h>

#include <algorithm>
#include <vector>

#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/Sprite.h"

namespace {

constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

// One quad of the layout: destination edges and the source coordinates met
// at those edges (a mirrored tile has s0 > s1).
struct Quad {
  float d0x, d1x, s0x, s1x;
  float d0y, d1y, s0y, s1y;
};

// The destination and source edges of the three columns (or rows) of one
// axis: first border, centre, last border, for a drawn size `drawn`.
void AxisGrid(float size, float first, float last, float drawn, float* d, float* s) {
  if (first > drawn) {
    s[0] = 0, s[1] = drawn, s[2] = drawn, s[3] = drawn;
    d[0] = 0, d[1] = drawn, d[2] = drawn, d[3] = drawn;
  } else if (first + last > drawn) {
    s[0] = 0, s[1] = first, s[2] = size - last, s[3] = size - last + (drawn - first);
    d[0] = 0, d[1] = first, d[2] = first, d[3] = drawn;
  } else {
    s[0] = 0, s[1] = first, s[2] = size - last, s[3] = size;
    d[0] = 0, d[1] = first, d[2] = drawn - last, d[3] = drawn;
  }
}

// Tiles of one axis of a cell: stretched (one), repeated or mirrored copies
// at natural size, or one copy; the last is cut to the cell.
struct Span {
  float d0, d1, s0, s1;
};
void AxisTiles(int mode, float d0, float d1, float s0, float s1, std::vector<Span>* out) {
  out->clear();
  const float cell = d1 - d0, src = s1 - s0;
  if (cell <= 0 || src <= 0) return;
  if (mode == kNineSliceStretch) {
    out->push_back({d0, d1, s0, s1});
    return;
  }
  const int count = mode == kNineSliceOneCopy ? 1 : int(ceilf(cell / src));
  for (int i = 0; i < count; ++i) {
    const float a = d0 + i * src;
    const float w = std::min(src, d1 - a);
    if (w <= 0) break;
    if (mode == kNineSliceMirror && (i & 1) != 0) {
      out->push_back({a, a + w, s1, s1 - w});
    } else {
      out->push_back({a, a + w, s0, s0 + w});
    }
  }
}

// Clips a span to the trimmed image [t0, t1) of the frame; false when
// nothing is left.
bool ClipSpan(Span* sp, float t0, float t1) {
  const float k = (sp->d1 - sp->d0) / (sp->s1 - sp->s0);  // destination per source pixel (signed)
  const float lo = std::min(sp->s0, sp->s1), hi = std::max(sp->s0, sp->s1);
  const float c0 = std::max(lo, t0), c1 = std::min(hi, t1);
  if (c1 <= c0) return false;
  // Source coordinates of the clipped destination edges.
  const float e0 = sp->s0 < sp->s1 ? c0 : c1;
  const float e1 = sp->s0 < sp->s1 ? c1 : c0;
  const float n0 = sp->d0 + (e0 - sp->s0) * k;
  const float n1 = sp->d0 + (e1 - sp->s0) * k;
  sp->d0 = n0, sp->d1 = n1, sp->s0 = e0, sp->s1 = e1;
  return true;
}

// Builds the layout's quads for a drawn size W x H (unsigned).
void BuildQuads(const CSprite* s, const CNineSliceData& n, float W, float H, bool allStretch,
                std::vector<Quad>* quads) {
  float dx[4], sx[4], dy[4], sy[4];
  AxisGrid(float(s->width), float(n.left), float(n.right), W, dx, sx);
  AxisGrid(float(s->height), float(n.top), float(n.bottom), H, dy, sy);
  std::vector<Span> xs, ys;
  quads->clear();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Modes: corners stretch; edges left 0, top 1, right 2, bottom 3; centre 4.
      int modeX = kNineSliceStretch, modeY = kNineSliceStretch;
      bool hidden = false;
      if (!allStretch && !(row != 1 && col != 1)) {
        int m;
        if (row == 1 && col == 1) m = n.tileMode[4];
        else if (col == 0) m = n.tileMode[0];
        else if (row == 0) m = n.tileMode[1];
        else if (col == 2) m = n.tileMode[2];
        else m = n.tileMode[3];
        if (m == kNineSliceHidden) hidden = true;
        // Edges tile along their length only; the centre both ways.
        const bool tileX = row != 1 || col == 1;
        const bool tileY = col != 1 || row == 1;
        if (tileX) modeX = m;
        if (tileY) modeY = m;
      }
      if (hidden) continue;
      AxisTiles(modeX, dx[col], dx[col + 1], sx[col], sx[col + 1], &xs);
      AxisTiles(modeY, dy[row], dy[row + 1], sy[row], sy[row + 1], &ys);
      for (const Span& y : ys)
        for (const Span& x : xs) quads->push_back({x.d0, x.d1, x.s0, x.s1, y.d0, y.d1, y.s0, y.s1});
    }
  }
}

}  // namespace

void NineSlice_Draw(CSprite* s, float x, float y, float w, float h, float angle, uint32_t colour, float alpha,
                    int32_t frame, bool ignoreOrigin) {
  if (s->kind != kSpriteKindBitmap || s->frameCount <= 0 || s->nineSlice == nullptr) return;
  frame = Sprite_FrameFor(s, float(frame));
  TexturePageEntry whole{};
  const TexturePageEntry* e = s->frames != nullptr ? s->frames[frame] : nullptr;
  if (e == nullptr) {
    if (s->frames != nullptr || s->textures == nullptr || frame >= s->textureCount) return;
    whole.sourceWidth = whole.targetWidth = whole.boundingWidth = int16_t(s->width);
    whole.sourceHeight = whole.targetHeight = whole.boundingHeight = int16_t(s->height);
    whole.texturePage = int16_t(s->textures[frame]);
    e = &whole;
  }
  TextureSlot* slot = GR_Texture_Get(e->texturePage);
  if (slot == nullptr || slot->texture == nullptr || e->targetWidth <= 0 || e->targetHeight <= 0) return;
  CNineSliceData& n = *s->nineSlice;
  const float W = fabsf(w), H = fabsf(h);
  const float signX = w < 0 ? -1.0f : 1.0f, signY = h < 0 ? -1.0f : 1.0f;

  std::vector<Quad> quads;
  const bool allStretch = n.AllStretch();
  BuildQuads(s, n, W, H, allStretch, &quads);
  if (!allStretch) {
    // The record's cache key says whether the layout changed since the last
    // draw; the quads are cheap to rebuild, the key is kept for that answer.
    if (n.cacheDirty || n.cacheWidth != w || n.cacheHeight != h || n.cacheFrame != frame ||
        n.cacheSprite != s->index) {
      n.cacheWidth = w, n.cacheHeight = h, n.cacheFrame = frame, n.cacheSprite = s->index;
      n.vertexCount = int32_t(quads.size()) * 6;
      n.cacheDirty = false;
    }
  }

  const float ox = ignoreOrigin ? 0 : float(s->originX) * W / float(s->width) * signX;
  const float oy = ignoreOrigin ? 0 : float(s->originY) * H / float(s->height) * signY;
  const float rad = angle * kRadiansPerDegree;
  const float c = cosf(rad), sn = sinf(rad);
  int32_t a = int32_t(alpha * 255.0f);
  a = a >= 256 ? 255 : (a < 0 ? 0 : a);
  const uint32_t vcolour = (colour & 0xFFFFFF) | uint32_t(a) << 24;
  const float z = GR_GetDrawDepth();
  const float rx = float(e->sourceWidth) / float(e->targetWidth), ry = float(e->sourceHeight) / float(e->targetHeight);
  const bool flipWinding = (w < 0) != (h < 0);

  struct Vertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
  };
  for (Quad q : quads) {
    Span sx{q.d0x, q.d1x, q.s0x, q.s1x}, sy{q.d0y, q.d1y, q.s0y, q.s1y};
    if (!ClipSpan(&sx, e->targetX, float(e->targetX + e->targetWidth))) continue;
    if (!ClipSpan(&sy, e->targetY, float(e->targetY + e->targetHeight))) continue;
    // Page coordinates of the source edges.
    const float u0 = (e->sourceX + (sx.s0 - e->targetX) * rx) * slot->texelWidth;
    const float u1 = (e->sourceX + (sx.s1 - e->targetX) * rx) * slot->texelWidth;
    const float v0 = (e->sourceY + (sy.s0 - e->targetY) * ry) * slot->texelHeight;
    const float v1 = (e->sourceY + (sy.s1 - e->targetY) * ry) * slot->texelHeight;
    auto place = [&](float px, float py, float u, float v) {
      px = px * signX - ox;
      py = py * signY - oy;
      Vertex out;
      if (rad != 0) {
        out.x = x + px * c + py * sn;
        out.y = y - px * sn + py * c;
      } else {
        out.x = x + px;
        out.y = y + py;
      }
      out.u = u, out.v = v, out.colour = vcolour, out.z = z;
      return out;
    };
    const Vertex tl = place(sx.d0, sy.d0, u0, v0), tr = place(sx.d1, sy.d0, u1, v0);
    const Vertex br = place(sx.d1, sy.d1, u1, v1), bl = place(sx.d0, sy.d1, u0, v1);
    Vertex* v = static_cast<Vertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, slot->texture, kVertexFormatTextured, 6));
    if (v == nullptr) return;
    if (!flipWinding) {
      v[0] = tl, v[1] = tr, v[2] = br, v[3] = br, v[4] = bl, v[5] = tl;
    } else {
      v[0] = tl, v[1] = br, v[2] = tr, v[3] = br, v[4] = tl, v[5] = bl;
    }
  }
}
