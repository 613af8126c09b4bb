// The kind-3 vector block reader and the drawing of its shapes.
#include "runner/sprite/VectorSprite.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <cmath>

#include "runner/base/Console.h"
#include "runner/gfx/Graphics.h"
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

void ReadFill(Reader* r, VectorFill* f) {
  f->type = r->I32();
  if (f->type == 1) {
    f->colour = r->U32();
  } else if (f->type == 2 || f->type == 3) {
    f->kind = r->I32();
    f->reference = r->I32();
    for (float& m : f->matrix) m = r->F32();
    if (f->type == 2) {
      const uint32_t stops = r->U32();
      if (r->Fits(stops, 2)) r->Words(stops * 2, &f->stops);
    }
  }
}

void ReadPart(Reader* r, VectorPart* p) {
  r->I32();  // the fill side: not drawn
  p->fillStyle = r->I32();
  p->lineStyle = r->I32();
  uint32_t n[10];
  for (uint32_t& c : n) c = r->U32();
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
    const uint32_t fills = r.U32(), lines = r.U32(), parts = r.U32();
    if (!r.Fits(fills, 1) || !r.Fits(lines, 1) || !r.Fits(parts, 13)) return false;
    s.fills.resize(fills);
    for (VectorFill& f : s.fills) ReadFill(&r, &f);
    r.Words(lines, &s.lineColours);
    s.parts.resize(parts);
    for (VectorPart& p : s.parts) {
      ReadPart(&r, &p);
      if (!r.ok) return false;
    }
  }
  const uint32_t masks = r.U32();
  out->maskWidth = r.I32();
  out->maskHeight = r.I32();
  if (!r.Fits(masks, 1)) return false;
  out->masks.resize(masks);
  for (std::vector<uint8_t>& m : out->masks) {
    const uint32_t bytes = r.U32();
    const uint32_t padded = (bytes + 3) & ~3u;
    if (bytes > 0xFFFFFFF0u || !r.Fits(padded / 4, 1)) return false;
    m.assign(block + r.at, block + r.at + bytes);
    r.at += padded;
  }
  return r.ok;
}

namespace {

// The 16-byte untextured vertex layout.
struct VectorVertex {
  float x, y, z;
  uint32_t colour;
};

// A vertex colour through the draw colour and the entry's colour transform
// (multiply 255, add 0 for a whole vector sprite): each channel becomes
// c x draw / 256, then multiply x that / 256 + add, within 0..255.
uint32_t Tint(uint32_t c, const uint8_t draw[4]) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    const int32_t v = int32_t((c >> (8 * i)) & 0xFF) * draw[i] / 256;
    out |= uint32_t(std::clamp(255 * v / 256, 0, 255)) << (8 * i);
  }
  return out;
}

struct VectorTransform {
  float ox, oy, sx, sy, c, s, x, y;
  void Apply(float px, float py, float* wx, float* wy) const {
    const float lx = (px - ox) * sx, ly = (py - oy) * sy;
    *wx = x + lx * c + ly * s;
    *wy = y - lx * s + ly * c;
  }
};

// Triangles of one part's points in one colour (or the part's per-vertex
// colours when `perVertex`).
void EmitTriangles(const std::vector<float>& points, const std::vector<uint16_t>& triangles,
                   const std::vector<uint32_t>* perVertex, uint32_t colour, const uint8_t draw[4],
                   const VectorTransform& t) {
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
      v[i] = {wx, wy, GR_GetDrawDepth(), Tint(c, draw)};
    }
  }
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

}  // namespace

void CSprite::DrawVector(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  const VectorData* d = vectorShapes;
  if (d == nullptr) return;
  const uint8_t draw[4] = {uint8_t(colour & 0xFF), uint8_t(colour >> 8 & 0xFF), uint8_t(colour >> 16 & 0xFF),
                           uint8_t(std::clamp(int(alpha * 255.0f), 0, 255))};
  const float radians = angle * 3.1415927f / 180.0f;
  const VectorTransform t{float(originX), float(originY), xscale, yscale, cosf(radians), sinf(radians), x, y};
  for (const VectorShape& shape : d->shapes) {
    for (const VectorPart& part : shape.parts) {
      const size_t points = part.points.size() / 2;
      if (part.fillStyle >= 0 && size_t(part.fillStyle) < shape.fills.size() && !part.triangles.empty()) {
        const VectorFill& fill = shape.fills[size_t(part.fillStyle)];
        const bool perVertex = fill.type == 2 && part.colours.size() == points;
        if (points > 65536) {
          Console_Printf("SWF/Vector subshape has too many verts!!");
        } else if (fill.type == 1 || perVertex) {
          EmitTriangles(part.points, part.triangles, perVertex ? &part.colours : nullptr, fill.colour, draw, t);
        }
      }
      // Lines beyond the vertex limit are left out without a message.
      if (part.lineStyle >= 0 && size_t(part.lineStyle) < shape.lineColours.size() && !part.lineTriangles.empty() &&
          part.linePoints.size() / 2 <= 65536) {
        EmitTriangles(part.linePoints, part.lineTriangles, nullptr, shape.lineColours[size_t(part.lineStyle)], draw,
                      t);
      }
    }
  }
}

bool CSprite::LoadVectorData(const uint8_t* block, size_t size, int32_t ox, int32_t oy) {
  if (block == nullptr) return false;
  auto* d = new VectorData();
  if (!VectorData_Parse(block, size, d) || !SizesAcceptable(*d)) {
    delete d;
    return false;
  }
  FreeVectorData();
  vectorShapes = d;
  transparent = true;
  frameCount = 1;
  if (!d->masks.empty()) {
    width = d->maskWidth;
    height = d->maskHeight;
  } else {
    width = int32_t(d->maxX - d->minX);
    height = int32_t(d->maxY - d->minY);
  }
  if (!fromPackage) {
    collisionKind = d->masks.empty() ? kCollisionRectangle : kCollisionMask;
    bboxMode = kBBoxAutomatic;
    preload = true;
    bboxLeft = d->minX, bboxRight = d->maxX, bboxTop = d->minY, bboxBottom = d->maxY;
    originX = ox, originY = oy;
  }
  if (!d->masks.empty()) {
    std::vector<const uint8_t*> codes;
    std::vector<int32_t> sizes;
    for (const std::vector<uint8_t>& m : d->masks) {
      codes.push_back(m.data());
      sizes.push_back(int32_t(m.size()));
    }
    DecodeRunLengthMasks(codes.data(), sizes.data(), int32_t(codes.size()));
  }
  // The farthest corner of the bounds from the origin, rounded up.
  float far = 0;
  for (float cx : {d->minX, d->maxX})
    for (float cy : {d->minY, d->maxY}) far = std::max(far, hypotf(cx - float(originX), cy - float(originY)));
  boundingRadius = int32_t(ceilf(far));
  return true;
}

void CSprite::FreeVectorData() {
  delete vectorShapes;
  vectorShapes = nullptr;
}
