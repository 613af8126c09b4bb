// The kind-3 vector block reader and the drawing of its shapes.
#include "runner/sprite/VectorSprite.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <cmath>

#include "runner/base/Console.h"
#include "runner/gfx/Graphics.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Image.h"
#include "runner/sprite/Sprite.h"

namespace {

// Little-endian words from a block, never reading past its end; the first
// short read clears `ok` and every later read gives 0.
struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
  bool ok = true;

  uint32_t U32() {
    if (!ok || size - at < 4) {
      ok = false;
      return 0;
    }
    uint32_t v;
    memcpy(&v, data + at, 4);
    at += 4;
    return v;
  }
  int32_t I32() { return int32_t(U32()); }
  float F32() {
    const uint32_t bits = U32();
    float f;
    memcpy(&f, &bits, 4);
    return f;
  }
  // Whether `count` items of `words` words each fit in what is left.
  bool Fits(uint32_t count, size_t words) {
    if (ok && uint64_t(count) * words * 4 <= size - at) return true;
    ok = false;
    return false;
  }
  void Floats(uint32_t count, std::vector<float>* out) {
    if (!Fits(count, 1)) return;
    out->resize(count);
    for (float& f : *out) f = F32();
  }
  void Words(uint32_t count, std::vector<uint32_t>* out) {
    if (!Fits(count, 1)) return;
    out->resize(count);
    for (uint32_t& w : *out) w = U32();
  }
  // Indices, one word each in the block, below `limit`.
  void Indices(uint32_t count, uint32_t limit, std::vector<uint16_t>* out) {
    if (!Fits(count, 1)) return;
    out->resize(count);
    for (uint16_t& i : *out) {
      const uint32_t v = U32();
      if (v >= limit || v > 0xFFFF) ok = false;
      i = uint16_t(v);
    }
  }
};

// gradientIndex: gradients carry the entry index of a prepared image.
void ReadFill(Reader* r, VectorFill* f, bool gradientIndex) {
  f->type = r->I32();
  if (f->type == 1) {
    f->colour = r->U32();
  } else if (f->type == 2 || f->type == 3) {
    f->kind = r->I32();
    if (f->type == 3 || gradientIndex) f->reference = r->I32();
    for (float& m : f->matrix) m = r->F32();
    if (f->type == 2) {
      const uint32_t stops = r->U32();
      if (r->Fits(stops, 2)) r->Words(stops * 2, &f->stops);
    }
  }
}

// `counts` of the ten counts are in the block (older formats lack the last
// two or four); the rest are 0.
void ReadPart(Reader* r, VectorPart* p, int counts) {
  r->I32();  // the fill side: not drawn
  p->fillStyle = r->I32();
  p->lineStyle = r->I32();
  uint32_t n[10] = {};
  for (int i = 0; i < counts; ++i) n[i] = r->U32();
  if (!r->ok || !r->Fits(n[0], 2)) return;
  r->Floats(n[0] * 2, &p->points);
  r->Words(n[1], &p->colours);
  std::vector<uint16_t> pairs;  // kept in the block, not drawn
  if (r->Fits(n[2], 2)) r->Indices(n[2] * 2, n[0], &pairs);
  if (r->Fits(n[3], 3)) r->Indices(n[3] * 3, n[0], &p->triangles);
  const uint32_t linePoints = n[4];
  if (r->Fits(linePoints, 2)) r->Floats(linePoints * 2, &p->linePoints);
  if (r->Fits(n[5], 3)) r->Indices(n[5] * 3, linePoints, &p->lineTriangles);
  if (r->Fits(n[6], 2)) r->Indices(n[6] * 2, n[0], &p->fringeEdges);
  if (r->Fits(n[7], 2)) r->Floats(n[7] * 2, &p->fringeOffsets);
  if (r->Fits(n[8], 2)) r->Indices(n[8] * 2, linePoints, &p->lineFringeEdges);
  if (r->Fits(n[9], 2)) r->Floats(n[9] * 2, &p->lineFringeOffsets);
}

}  // namespace

namespace {

// One shape: its fill styles, line colours and parts.
bool ReadShape(Reader* r, VectorShape* s, bool gradientIndex, int counts) {
  const uint32_t fills = r->U32(), lines = r->U32(), parts = r->U32();
  if (!r->Fits(fills, 1) || !r->Fits(lines, 1) || !r->Fits(parts, size_t(3 + counts))) return false;
  s->fills.resize(fills);
  for (VectorFill& f : s->fills) ReadFill(r, &f, gradientIndex);
  r->Words(lines, &s->lineColours);
  s->parts.resize(parts);
  for (VectorPart& p : s->parts) {
    ReadPart(r, &p, counts);
    if (!r->ok) return false;
  }
  return true;
}

// The run-length masks after the mask count, width and height.
bool ReadMasks(Reader* r, uint32_t count, std::vector<std::vector<uint8_t>>* out) {
  if (!r->Fits(count, 1)) return false;
  out->resize(count);
  for (std::vector<uint8_t>& m : *out) {
    const uint32_t bytes = r->U32();
    const uint32_t padded = (bytes + 3) & ~3u;
    if (bytes > 0xFFFFFFF0u || !r->Fits(padded / 4, 1)) return false;
    m.assign(r->data + r->at, r->data + r->at + bytes);
    r->at += padded;
  }
  return r->ok;
}

}  // namespace

bool VectorData_Parse(const uint8_t* block, size_t size, VectorData* out) {
  if (block == nullptr) return false;
  Reader r{block, size};
  r.U32();  // not read
  out->minX = r.F32(), out->maxX = r.F32(), out->minY = r.F32(), out->maxY = r.F32();
  const uint32_t shapes = r.U32();
  // A shape takes at least its three counts.
  if (!r.Fits(shapes, 3)) return false;
  out->shapes.resize(shapes);
  for (VectorShape& s : out->shapes) {
    if (!ReadShape(&r, &s, true, 10)) return false;
  }
  const uint32_t masks = r.U32();
  out->maskWidth = r.I32();
  out->maskHeight = r.I32();
  return ReadMasks(&r, masks, &out->masks);
}

bool VectorShapes_Parse(const uint8_t* block, size_t size, VectorShapes* out) {
  if (block == nullptr) return false;
  Reader r{block, size};
  const int32_t head = r.I32();
  uint32_t table = uint32_t(head);
  if (head < 0) {
    table = uint32_t(head) & 0x7FFFFFFFu;
    out->version = r.I32();
  }
  // The shared image table: skipped, its JPEG images are not drawn here.
  if (!r.Fits((table + 3) / 4, 1)) return false;
  r.at += (size_t(table) + 3) & ~size_t(3);
  const int counts = out->version < 5 ? 6 : out->version == 5 ? 8 : 10;
  const uint32_t items = r.U32();
  if (!r.Fits(items, 2)) return false;
  out->items.resize(items);
  for (VectorItem& item : out->items) {
    item.type = r.I32();
    item.id = r.I32();
    if (item.type == 1) {
      for (int i = 0; i < 4; ++i) r.F32();  // bounds
      const uint32_t subshapes = r.U32();
      if (!r.Fits(subshapes, 3)) return false;
      item.subshapes.resize(subshapes);
      for (VectorShape& s : item.subshapes) {
        if (!ReadShape(&r, &s, out->version >= 8, counts)) return false;
      }
    } else if (item.type == 2) {
      // Bitmap items are read past; their images are not drawn here.
      r.I32(), r.I32(), r.I32();
      if (out->version >= 8) {
        r.I32();
      } else {
        const uint64_t bytes = uint64_t(r.U32()) + r.U32() + r.U32();
        const uint64_t padded = (bytes + 3) & ~uint64_t(3);
        if (!r.ok || padded > r.size - r.at) return false;
        r.at += size_t(padded);
      }
    }
    if (!r.ok) return false;
  }
  r.I32();  // kept, not drawn
  const uint32_t frames = r.U32();
  out->left = r.F32() * 0.05f, out->right = r.F32() * 0.05f;
  out->top = r.F32() * 0.05f, out->bottom = r.F32() * 0.05f;
  const uint32_t masks = r.U32();
  out->maskWidth = r.I32();
  out->maskHeight = r.I32();
  if (!r.Fits(frames, 5)) return false;
  out->frames.resize(frames);
  for (VectorFrame& f : out->frames) {
    const uint32_t entries = r.U32();
    for (int i = 0; i < 4; ++i) r.F32();  // bounds
    if (!r.Fits(entries, 25)) return false;
    f.entries.resize(entries);
    for (VectorDisplayEntry& e : f.entries) {
      e.draw = r.I32(), e.item = r.I32(), e.depth = r.I32(), e.clipDepth = r.I32();
      // Blue, green, red, alpha in the block.
      for (int i : {2, 1, 0, 3}) e.multiply[i] = r.I32();
      for (int i : {2, 1, 0, 3}) e.add[i] = r.I32();
      for (int i = 0; i < 4; ++i) r.F32();  // kept, not drawn
      float m[9];
      for (float& v : m) v = r.F32();
      for (int i = 0; i < 6; ++i) e.matrix[i] = m[i];
    }
  }
  return ReadMasks(&r, masks, &out->masks);
}

namespace {

// The 16-byte untextured vertex layout.
struct VectorVertex {
  float x, y, z;
  uint32_t colour;
};

// How an entry recolours: multiply and add terms per channel (red, green,
// blue, alpha).
struct ColourTransform {
  int32_t multiply[4];
  int32_t add[4];
};
constexpr ColourTransform kPlainColours = {{255, 255, 255, 255}, {0, 0, 0, 0}};

// A vertex colour through the draw colour and the colour transform: each
// channel becomes c x draw / 256, then multiply x that / 256 + add, within
// 0..255.
uint32_t Tint(uint32_t c, const uint8_t draw[4], const ColourTransform& t) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    const int32_t v = int32_t((c >> (8 * i)) & 0xFF) * draw[i] / 256;
    out |= uint32_t(std::clamp(t.multiply[i] * v / 256 + t.add[i], 0, 255)) << (8 * i);
  }
  return out;
}

// Shape to world: x' = a x + b y + c, y' = d x + e y + f.
struct Affine {
  float a, b, c, d, e, f;
  void Apply(float px, float py, float* wx, float* wy) const {
    *wx = a * px + b * py + c;
    *wy = d * px + e * py + f;
  }
  // This after m (m applied first).
  Affine After(const float* m) const {
    return {a * m[0] + b * m[3], a * m[1] + b * m[4], a * m[2] + b * m[5] + c,
            d * m[0] + e * m[3], d * m[1] + e * m[4], d * m[2] + e * m[5] + f};
  }
};

// Shape units (k pixels each) less the origin, scaled, turned by the angle
// (degrees, counter-clockwise on screen) and moved to (x, y).
Affine FrameTransform(float k, float ox, float oy, float x, float y, float sx, float sy, float angle) {
  const float r = angle * 3.1415927f / 180.0f;
  const float c = cosf(r), s = sinf(r);
  return {c * sx * k, s * sy * k, x - c * sx * ox - s * sy * oy, -s * sx * k, c * sy * k, y + s * sx * ox - c * sy * oy};
}

// Triangles of one part's points in one colour (or the part's per-vertex
// colours when `perVertex`).
void EmitTriangles(const std::vector<float>& points, const std::vector<uint16_t>& triangles,
                   const std::vector<uint32_t>* perVertex, uint32_t colour, const uint8_t draw[4],
                   const ColourTransform& ct, const Affine& t) {
  constexpr size_t kRun = 16383 / 3 * 3;  // whole triangles per batch request
  for (size_t start = 0; start < triangles.size(); start += kRun) {
    const size_t n = std::min(kRun, triangles.size() - start);
    auto* v = static_cast<VectorVertex*>(
        VertexBuilder_Alloc(PR_TRIANGLELIST, WhitePixelTexture, kVertexFormatColour, int(n)));
    if (v == nullptr) return;
    for (size_t i = 0; i < n; ++i) {
      const uint16_t k = triangles[start + i];
      float wx, wy;
      t.Apply(points[2 * size_t(k)], points[2 * size_t(k) + 1], &wx, &wy);
      const uint32_t c = perVertex != nullptr ? (*perVertex)[k] : colour;
      v[i] = {wx, wy, GR_GetDrawDepth(), Tint(c, draw, ct)};
    }
  }
}

// The fringe of one part: for each edge (a, b) the triangles (a, b, a') and
// (a', b, b'), primed points moved out by their offset times the width and
// coloured with the fringe colour. Needs one offset per point.
void EmitFringe(const std::vector<float>& points, const std::vector<uint16_t>& edges,
                const std::vector<float>& offsets, const std::vector<uint32_t>* perVertex, uint32_t colour,
                const uint8_t draw[4], const ColourTransform& ct, const Affine& t, float width) {
  if (edges.empty() || offsets.size() != points.size()) return;
  uint8_t fringeDraw[4] = {draw[0], draw[1], draw[2], 0};
  ColourTransform fringe = ct;
  fringe.add[0] = 0;
  const size_t n = edges.size() / 2 * 6;
  auto* v = static_cast<VectorVertex*>(
      VertexBuilder_Alloc(PR_TRIANGLELIST, WhitePixelTexture, kVertexFormatColour, int(std::min<size_t>(n, 16380))));
  if (v == nullptr) return;
  size_t at = 0;
  auto put = [&](uint16_t k, bool moved) {
    float px = points[2 * size_t(k)], py = points[2 * size_t(k) + 1];
    if (moved) px += offsets[2 * size_t(k)] * width, py += offsets[2 * size_t(k) + 1] * width;
    float wx, wy;
    t.Apply(px, py, &wx, &wy);
    const uint32_t c = perVertex != nullptr ? (*perVertex)[k] : colour;
    v[at++] = {wx, wy, GR_GetDrawDepth(), moved ? Tint(c, fringeDraw, fringe) : Tint(c, draw, ct)};
  };
  for (size_t e = 0; e + 1 < edges.size() && at + 6 <= 16380; e += 2) {
    const uint16_t a = edges[e], b = edges[e + 1];
    put(a, false), put(b, false), put(a, true);
    put(a, true), put(b, false), put(b, true);
  }
}

// Every part of a shape: solid and per-vertex coloured fills, then lines,
// each with its fringe when `fringe` (a width in shape units) is above 0.
void DrawShape(const VectorShape& shape, const uint8_t draw[4], const ColourTransform& ct, const Affine& t,
               float fringe) {
  for (const VectorPart& part : shape.parts) {
    const size_t points = part.points.size() / 2;
    if (part.fillStyle >= 0 && size_t(part.fillStyle) < shape.fills.size() && !part.triangles.empty()) {
      const VectorFill& fill = shape.fills[size_t(part.fillStyle)];
      const bool perVertex = fill.type == 2 && part.colours.size() == points;
      const std::vector<uint32_t>* colours = perVertex ? &part.colours : nullptr;
      if (points > 65536) {
        Console_Printf("SWF/Vector subshape has too many verts!!");
      } else if (fringe > 0 && part.fringeOffsets.size() / 2 > 65536) {
        Console_Printf("SWF/Vector subshape has too many aa verts!!");
      } else if (fill.type == 1 || perVertex) {
        if (fringe > 0) {
          EmitFringe(part.points, part.fringeEdges, part.fringeOffsets, colours, fill.colour, draw, ct, t, fringe);
        }
        EmitTriangles(part.points, part.triangles, colours, fill.colour, draw, ct, t);
      }
    }
    // Lines beyond the vertex limit are left out without a message.
    if (part.lineStyle >= 0 && size_t(part.lineStyle) < shape.lineColours.size() && !part.lineTriangles.empty() &&
        part.linePoints.size() / 2 <= 65536) {
      const uint32_t colour = shape.lineColours[size_t(part.lineStyle)];
      if (fringe > 0) {
        EmitFringe(part.linePoints, part.lineFringeEdges, part.lineFringeOffsets, nullptr, colour, draw, ct, t,
                   fringe);
      }
      EmitTriangles(part.linePoints, part.lineTriangles, nullptr, colour, draw, ct, t);
    }
  }
}

// The fringe width in shape units for the level: the level over half the
// longer on-screen length, in pixels, of the shape's unit x and y vectors.
float FringeWidth(const Affine& t, float level) {
  const float* m = GR_GetMatrixRef(MATRIX_WORLD_VIEW_PROJECTION);
  const GR_Rect port = GR_GetViewport();
  float longest = 0;
  for (const auto& [vx, vy] : {std::pair<float, float>{t.a, t.d}, {t.b, t.e}}) {
    const float cx = m != nullptr ? vx * m[0] + vy * m[4] : vx, cy = m != nullptr ? vx * m[1] + vy * m[5] : vy;
    longest = std::max(longest, hypotf(cx * float(port.w) * 0.5f, cy * float(port.h) * 0.5f));
  }
  return longest > 0 ? level / (longest * 0.5f) : level;
}

void DrawColourBytes(uint32_t colour, float alpha, uint8_t out[4]) {
  out[0] = uint8_t(colour & 0xFF), out[1] = uint8_t(colour >> 8 & 0xFF), out[2] = uint8_t(colour >> 16 & 0xFF);
  out[3] = uint8_t(std::clamp(int(alpha * 255.0f), 0, 255));
}

// Bounds that make a sprite box an image could have, and masks of that box
// that fit in the memory one image decode may take.
bool SizesAcceptable(const VectorData& d) {
  for (float v : {d.minX, d.maxX, d.minY, d.maxY}) {
    if (!std::isfinite(v) || fabsf(v) > float(kImageMaxDimension)) return false;
  }
  if (d.maxX < d.minX || d.maxY < d.minY) return false;
  if (!d.masks.empty() && (d.maskWidth < 0 || d.maskHeight < 0 || !Image_SizeAcceptable(d.maskWidth, d.maskHeight))) {
    return false;
  }
  const double maskBytes = (double(d.maxX - d.minX) + 9) * (double(d.maxY - d.minY) + 2) / 8;
  return maskBytes * double(d.masks.size()) <= double(kImageMaxPixels);
}

// Size, box, origin, masks and radius from the vector bounds; `ceiling`
// rounds the radius up (kind 3), else it is truncated (kind 1).
void ApplyVectorSize(CSprite* s, const VectorData& d, int32_t ox, int32_t oy, bool ceiling) {
  if (!d.masks.empty()) {
    s->width = d.maskWidth;
    s->height = d.maskHeight;
  } else if (ceiling) {
    s->width = int32_t(d.maxX - d.minX);
    s->height = int32_t(d.maxY - d.minY);
  } else {
    s->width = int32_t(d.maxX);
    s->height = int32_t(d.maxY);
  }
  if (!s->fromPackage) {
    s->collisionKind = d.masks.empty() ? kCollisionRectangle : kCollisionMask;
    s->bboxMode = kBBoxAutomatic;
    s->preload = true;
    s->bboxLeft = d.minX, s->bboxRight = d.maxX, s->bboxTop = d.minY, s->bboxBottom = d.maxY;
    s->originX = ox, s->originY = oy;
  }
  if (!d.masks.empty()) {
    std::vector<const uint8_t*> codes;
    std::vector<int32_t> sizes;
    for (const std::vector<uint8_t>& m : d.masks) {
      codes.push_back(m.data());
      sizes.push_back(int32_t(m.size()));
    }
    s->DecodeRunLengthMasks(codes.data(), sizes.data(), int32_t(codes.size()));
  }
  // The farthest corner of the box from the origin.
  float far = 0;
  for (float cx : {d.minX, d.maxX})
    for (float cy : {d.minY, d.maxY}) far = std::max(far, hypotf(cx - float(s->originX), cy - float(s->originY)));
  s->boundingRadius = int32_t(ceiling ? ceilf(far) : far);
}

}  // namespace

void CSprite::DrawVector(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  if (vectorRecord == nullptr) return;
  uint8_t draw[4];
  DrawColourBytes(colour, alpha, draw);
  const Affine t = FrameTransform(1.0f, float(originX), float(originY), x, y, xscale, yscale, angle);
  float level = 0;
  const float fringe = Draw_VectorAntialiasing(false, &level) ? FringeWidth(t, level) : 0.0f;
  for (const VectorShape& shape : vectorRecord->shapes) DrawShape(shape, draw, kPlainColours, t, fringe);
}

void CSprite::DrawVectorShapes(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                               uint32_t colour, float alpha) {
  const VectorShapes* v = vectorShapes;
  if (v == nullptr || v->frames.empty()) return;
  const int32_t n = int32_t(v->frames.size());
  const VectorFrame& f = v->frames[size_t(((frame % n) + n) % n)];
  uint8_t draw[4];
  DrawColourBytes(colour, alpha, draw);
  const Affine base = FrameTransform(0.05f, float(originX) / 0.05f, float(originY) / 0.05f, x, y, xscale, yscale,
                                     angle);
  float level = 0;
  const bool antialias = Draw_VectorAntialiasing(true, &level);
  // Masking layers are drawn without a fringe.
  auto drawEntry = [&](const VectorDisplayEntry& e) {
    if (e.draw == 0 || e.item < 0 || size_t(e.item) >= v->items.size()) return;
    const VectorItem& item = v->items[size_t(e.item)];
    if (item.type != 1) return;
    ColourTransform ct;
    for (int i = 0; i < 4; ++i) ct.multiply[i] = e.multiply[i], ct.add[i] = e.add[i];
    const Affine t = base.After(e.matrix);
    const float fringe = antialias && e.clipDepth <= 0 ? FringeWidth(t, level) : 0.0f;
    for (const VectorShape& shape : item.subshapes) DrawShape(shape, draw, ct, t, fringe);
  };

  // Masking layers count up in the stencil while they are open: entries draw
  // where the stencil equals the number of open layers.
  const int kStates[] = {RS_STENCILREF, RS_STENCILENABLE, RS_STENCILFUNC, RS_STENCILPASS, RS_COLORWRITEENABLE,
                         RS_ZWRITEENABLE};
  uint32_t saved[6];
  VertexBuilder_Flush();
  for (int i = 0; i < 6; ++i) saved[i] = RenderStateManager::GetState(kStates[i]);
  const uint32_t colourWrites = saved[4], depthWrites = saved[5];
  constexpr uint32_t kAlways = 8, kEqual = 3, kKeep = 1, kIncrement = 7, kDecrement = 8;
  std::vector<const VectorDisplayEntry*> open;
  auto set = [](int state, uint32_t value) { RenderStateManager::SetState(state, value); };
  // Draws a layer's shape into the stencil only.
  auto stencilPass = [&](const VectorDisplayEntry& e, uint32_t operation) {
    VertexBuilder_Flush();
    set(RS_STENCILENABLE, 1);
    set(RS_STENCILFUNC, kAlways);
    set(RS_STENCILPASS, operation);
    set(RS_COLORWRITEENABLE, 0);
    set(RS_ZWRITEENABLE, 0);
    drawEntry(e);
    VertexBuilder_Flush();
    set(RS_STENCILREF, uint32_t(open.size()));
    set(RS_STENCILFUNC, kEqual);
    set(RS_STENCILPASS, kKeep);
    set(RS_COLORWRITEENABLE, colourWrites);
    set(RS_ZWRITEENABLE, depthWrites);
    set(RS_STENCILENABLE, open.empty() ? 0 : 1);
  };
  auto closeLayer = [&]() {
    const VectorDisplayEntry* layer = open.back();
    open.pop_back();
    stencilPass(*layer, kDecrement);
  };
  for (const VectorDisplayEntry& e : f.entries) {
    while (!open.empty() && open.back()->clipDepth < e.depth) closeLayer();
    if (e.clipDepth > 0) {
      open.push_back(&e);
      stencilPass(e, kIncrement);
    } else {
      drawEntry(e);
    }
  }
  while (!open.empty()) closeLayer();
  VertexBuilder_Flush();
  for (int i = 0; i < 6; ++i) RenderStateManager::SetState(kStates[i], saved[i]);
}

bool CSprite::LoadVectorShapes(const uint8_t* block, size_t size, int32_t ox, int32_t oy) {
  auto* v = new VectorShapes();
  VectorData bounds;  // the checks of the kind-3 reader on the frame bounds
  bool ok = VectorShapes_Parse(block, size, v);
  if (ok) {
    bounds.minX = v->left, bounds.maxX = v->right, bounds.minY = v->top, bounds.maxY = v->bottom;
    bounds.maskWidth = v->maskWidth, bounds.maskHeight = v->maskHeight;
    bounds.masks = v->masks;
    ok = SizesAcceptable(bounds);
  }
  if (!ok) {
    delete v;
    return false;
  }
  FreeVectorShapes();
  vectorShapes = v;
  transparent = true;
  frameCount = int32_t(v->frames.size());
  ApplyVectorSize(this, bounds, ox, oy, false);
  return true;
}

void CSprite::FreeVectorShapes() {
  delete vectorShapes;
  vectorShapes = nullptr;
}

bool CSprite::LoadVectorData(const uint8_t* block, size_t size, int32_t ox, int32_t oy) {
  if (block == nullptr) return false;
  auto* d = new VectorData();
  if (!VectorData_Parse(block, size, d) || !SizesAcceptable(*d)) {
    delete d;
    return false;
  }
  FreeVectorData();
  vectorRecord = d;
  transparent = true;
  frameCount = 1;
  ApplyVectorSize(this, *d, ox, oy, true);
  return true;
}

void CSprite::FreeVectorData() {
  delete vectorRecord;
  vectorRecord = nullptr;
}

namespace {

// One axis of a tiled draw: the first tile position and the tile count.
void TileAxis(float position, float origin, float scale, float size, bool tile, float areaStart, float areaSize,
              float* first, int32_t* count, float* step) {
  const float w = fabsf(scale) * size;
  float o = origin * scale;
  if (scale < 0) o += w;
  const float start = tile ? areaStart : 0.0f;
  float c = position - start - o;
  if (w > 0 && (c < 0 || c >= w)) c = fmodf(fmodf(c, w) + w, w);
  if (c > 0) c -= w;
  *first = start + o + c;
  *step = w;
  *count = tile && w > 0 ? int32_t(ceilf(areaSize / w)) + 1 : 1;
}

}  // namespace

void CSprite::DrawVectorTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                              float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                              float alpha) {
  if (xscale == 0 || yscale == 0) return;
  float x0, y0, dx, dy;
  int32_t nx, ny;
  TileAxis(x, float(originX), xscale, float(width), tileH, areaLeft, areaWidth, &x0, &nx, &dx);
  TileAxis(y, float(originY), yscale, float(height), tileV, areaTop, areaHeight, &y0, &ny, &dy);
  // A bound on the copies of one draw.
  if (int64_t(nx) * ny > 1 << 20) return;
  for (int32_t j = 0; j < ny; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      const float tx = x0 + float(i) * dx, ty = y0 + float(j) * dy;
      if (kind == kSpriteKindVectorShapes) {
        DrawVectorShapes(frame, tx, ty, xscale, yscale, 0, colour, alpha);
      } else {
        DrawVector(tx, ty, xscale, yscale, 0, colour, alpha);
      }
    }
  }
}
