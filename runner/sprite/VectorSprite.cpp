// The kind-3 vector block reader and the drawing of its shapes.
#include "runner/sprite/VectorSprite.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include <zlib.h>

#include "runner/base/Console.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/io/ByteStream.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Image.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteFile.h"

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
  // The shared image table that JPEG images of bitmap kind 0 are joined to.
  if (!r.Fits((table + 3) / 4, 1)) return false;
  out->table.assign(r.data + r.at, r.data + r.at + table);
  r.at += (size_t(table) + 3) & ~size_t(3);
  const int counts = out->version < 5 ? 6 : out->version == 5 ? 8 : 10;
  const uint32_t items = r.U32();
  if (!r.Fits(items, 2)) return false;
  out->items.resize(items);
  for (size_t k = 0; k < out->items.size(); ++k) {
    VectorItem& item = out->items[k];
    item.type = r.I32();
    item.id = r.I32();
    if (item.type == 1) {
      for (int i = 0; i < 4; ++i) r.F32();  // bounds
      const uint32_t subshapes = r.U32();
      if (!r.Fits(subshapes, 3)) return false;
      item.subshapes.resize(subshapes);
      for (VectorShape& s : item.subshapes) {
        if (!ReadShape(&r, &s, out->version >= 8, counts)) return false;
        // A bitmap fill draws the earlier bitmap item with its id.
        for (VectorFill& f : s.fills) {
          for (size_t j = 0; f.type == 3 && j < k && f.item < 0; ++j) {
            if (out->items[j].type == 2 && out->items[j].id == f.reference) f.item = int32_t(j);
          }
        }
      }
    } else if (item.type == 2) {
      item.bitmapKind = r.I32(), item.width = r.I32(), item.height = r.I32();
      if (out->version >= 8) {
        item.entry = r.I32();
      } else {
        const uint32_t sizes[3] = {r.U32(), r.U32(), r.U32()};
        const uint64_t bytes = uint64_t(sizes[0]) + sizes[1] + sizes[2];
        const uint64_t padded = (bytes + 3) & ~uint64_t(3);
        if (!r.ok || padded > r.size - r.at) return false;
        const uint8_t* at = r.data + r.at;
        item.data.assign(at, at + sizes[0]);
        item.alpha.assign(at + sizes[0], at + sizes[0] + sizes[1]);
        item.palette.assign(at + sizes[0] + sizes[1], at + bytes);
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
    f.left = r.F32() * 0.05f, f.right = r.F32() * 0.05f;
    f.top = r.F32() * 0.05f, f.bottom = r.F32() * 0.05f;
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

uint32_t VectorGradient_ColourAt(const VectorFill& gradient, int32_t t) {
  const std::vector<uint32_t>& s = gradient.stops;  // position, colour pairs
  const size_t n = s.size() / 2;
  if (n == 0) return 0;
  t = std::clamp(t, 0, 255);
  if (t < int32_t(s[0])) return s[1];
  size_t i = 1;
  while (i < n && int32_t(s[2 * i]) < t) ++i;
  if (i == n) return s[2 * n - 1];
  // Stop positions come from the file: work in 64 bits and keep the weight
  // within 0-256 even for stops that are out of order or out of range.
  const int64_t lo = int32_t(s[2 * (i - 1)]), hi = int32_t(s[2 * i]);
  const uint32_t w = hi == lo ? 0 : uint32_t(std::clamp<int64_t>((t - lo) * 256 / (hi - lo), 0, 256));
  const uint32_t a = s[2 * (i - 1) + 1], b = s[2 * i + 1];
  uint32_t out = 0;
  for (int k = 0; k < 32; k += 8) {
    out |= (((w * (b >> k & 0xFF)) >> 8) + (((256 - w) * (a >> k & 0xFF)) >> 8)) << k;
  }
  return out;
}

namespace {

// 32-bit pixels with their bytes 0 and 2 swapped (blue, green, red, alpha
// stored; red, green, blue, alpha wanted).
void SwapRedBlue(uint8_t* px, size_t count) {
  for (size_t i = 0; i < count; ++i) std::swap(px[4 * i], px[4 * i + 2]);
}

// The alpha block: a 32-bit little-endian length L and L bytes of zlib data
// (a length of 0: the whole block is the zlib data). Inflates at most
// `limit` bytes, whole pixels' worth being enough: bytes past the last pixel
// are not used. False when the data is damaged or ends early.
bool InflateAlpha(const std::vector<uint8_t>& block, size_t limit, std::vector<uint8_t>* out) {
  out->assign(limit, 0);
  if (limit == 0) return false;
  ByteStream input;
  input.borrowed = true;  // a view of the block
  input.data = const_cast<uint8_t*>(block.data());
  input.size = int64_t(block.size());
  ByteStream* inflated = ZDecompressStream(&input, int64_t(limit));
  if (inflated == nullptr) return false;
  const int64_t n = std::min<int64_t>(inflated->size, int64_t(limit));
  if (n > 0) memcpy(out->data(), inflated->data, size_t(n));
  ByteStream_Free(inflated);
  delete inflated;
  return true;
}

}  // namespace

std::vector<uint8_t> VectorFill_DecodeBitmap(int32_t kind, int32_t width, int32_t height,
                                             const std::vector<uint8_t>& data, const std::vector<uint8_t>& alpha,
                                             const std::vector<uint8_t>& palette, const std::vector<uint8_t>& table,
                                             int* outWidth, int* outHeight) {
  std::vector<uint8_t> rgba;
  *outWidth = *outHeight = 0;
  int w = 0, h = 0;
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: {
      std::vector<uint8_t> file = data;
      if (kind == 0 && !table.empty()) file.insert(file.begin(), table.begin(), table.end());
      if (!Sprite_DecodeImage(file.data(), uint32_t(file.size()), &rgba, &w, &h)) return {};
      if (kind == 2) {
        // Pixels past the end of the inflated bytes take alpha 0.
        std::vector<uint8_t> a;
        if (InflateAlpha(alpha, size_t(w) * size_t(h), &a)) {
          for (size_t i = 0; i < a.size(); ++i) rgba[4 * i + 3] = a[i];
        }
      }
      break;
    }
    case 5:
    case 8: {
      if (width <= 0 || height <= 0 || !Image_SizeAcceptable(width, height)) return {};
      const size_t pitch = (size_t(width) + 3) & ~size_t(3);
      if (data.size() < pitch * size_t(height)) return {};
      w = width, h = height;
      rgba.assign(size_t(w) * size_t(h) * 4, 0);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const size_t entry = size_t(data[size_t(y) * pitch + size_t(x)]) * 4;
          if (entry + 4 <= palette.size()) memcpy(&rgba[(size_t(y) * size_t(w) + size_t(x)) * 4], &palette[entry], 4);
        }
      }
      SwapRedBlue(rgba.data(), size_t(w) * size_t(h));
      break;
    }
    case 6:
    case 7:
    case 9: {
      if (width <= 0 || height <= 0 || !Image_SizeAcceptable(width, height)) return {};
      // Four bytes a pixel: the data must hold them all before the image is
      // made. Taking only the pixels the data holds would leave a texture of
      // the declared size reading past them, or a large image made from a
      // few bytes; a short block fails as any other undecodable fill does.
      if (data.size() / 4 < size_t(width) * size_t(height)) return {};
      w = width, h = height;
      rgba.assign(data.begin(), data.begin() + std::ptrdiff_t(size_t(w) * size_t(h) * 4));
      SwapRedBlue(rgba.data(), size_t(w) * size_t(h));
      break;
    }
    default: return {};
  }
  *outWidth = w, *outHeight = h;
  return rgba;
}

namespace {

// The 16-byte untextured vertex layout.
struct VectorVertex {
  float x, y, z;
  uint32_t colour;
};

// The 24-byte textured vertex layout.
struct TexturedVectorVertex {
  float u, v;
  uint32_t colour;
  float x, y, z;
};

// How a fill paints its vertices: untextured (no texture) in their colours,
// or textured, the texture coordinates being the shape point through the
// fill's matrix, then u = au + bu x', v = av + bv y'; without a matrix every
// vertex takes (au, av).
struct Paint {
  GpuTexture* texture = nullptr;
  const float* matrix = nullptr;
  float au = 0, bu = 1, av = 0, bv = 1;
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

// The draw colour itself through the colour transform (the vertices of
// textured fills, whose colour comes from the texture).
uint32_t TintDraw(const uint8_t draw[4], const ColourTransform& t) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    out |= uint32_t(std::clamp(t.multiply[i] * int32_t(draw[i]) / 256 + t.add[i], 0, 255)) << (8 * i);
  }
  return out;
}

// Where a part's vertex colours come from: the part's per-vertex colours,
// one colour for every vertex, or (textured fills) the draw colour itself.
struct VertexColours {
  const std::vector<uint32_t>* perVertex = nullptr;
  uint32_t colour = 0;
  bool drawItself = false;
  uint32_t At(uint16_t k, const uint8_t draw[4], const ColourTransform& t) const {
    if (drawItself) return TintDraw(draw, t);
    return Tint(perVertex != nullptr ? (*perVertex)[k] : colour, draw, t);
  }
};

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

// Shape units (k pixels each) less the origin (in shape units), scaled,
// turned by the angle (degrees, counter-clockwise on screen) and moved to
// (x, y).
Affine FrameTransform(float k, float ox, float oy, float x, float y, float sx, float sy, float angle) {
  const float r = angle * 3.1415927f / 180.0f;
  const float c = cosf(r), s = sinf(r);
  const float px = ox * k * sx, py = oy * k * sy;  // the origin in scaled pixels
  return {c * sx * k, s * sy * k, x - c * px - s * py, -s * sx * k, c * sy * k, y + s * px - c * py};
}

// A batch reservation of triangle-list vertices written in the paint's
// layout, shape points going through the transform.
class VertexRun {
public:
  VertexRun(const Paint& paint, const Affine& t, int count) : paint_(paint), t_(t) {
    const bool textured = paint.texture != nullptr;
    base_ = VertexBuilder_Alloc(PR_TRIANGLELIST, textured ? paint.texture : WhitePixelTexture,
                                textured ? kVertexFormatTextured : kVertexFormatColour, count);
  }
  bool Ok() const { return base_ != nullptr; }
  void Put(float px, float py, uint32_t colour) {
    float wx, wy;
    t_.Apply(px, py, &wx, &wy);
    const float z = GR_GetDrawDepth();
    if (paint_.texture == nullptr) {
      static_cast<VectorVertex*>(base_)[at_++] = {wx, wy, z, colour};
      return;
    }
    const float* m = paint_.matrix;
    if (m == nullptr) {
      static_cast<TexturedVectorVertex*>(base_)[at_++] = {paint_.au, paint_.av, colour, wx, wy, z};
      return;
    }
    const float fx = m[0] * px + m[1] * py + m[2], fy = m[3] * px + m[4] * py + m[5];
    static_cast<TexturedVectorVertex*>(base_)[at_++] = {paint_.au + paint_.bu * fx, paint_.av + paint_.bv * fy,
                                                        colour, wx, wy, z};
  }

private:
  const Paint& paint_;
  const Affine& t_;
  void* base_ = nullptr;
  size_t at_ = 0;
};

// Triangles of one part's points in their colours.
void EmitTriangles(const std::vector<float>& points, const std::vector<uint16_t>& triangles,
                   const VertexColours& colours, const uint8_t draw[4], const ColourTransform& ct, const Affine& t,
                   const Paint& paint) {
  constexpr size_t kRun = 16383 / 3 * 3;  // whole triangles per batch request
  for (size_t start = 0; start < triangles.size(); start += kRun) {
    const size_t n = std::min(kRun, triangles.size() - start);
    VertexRun run(paint, t, int(n));
    if (!run.Ok()) return;
    for (size_t i = 0; i < n; ++i) {
      const uint16_t k = triangles[start + i];
      run.Put(points[2 * size_t(k)], points[2 * size_t(k) + 1], colours.At(k, draw, ct));
    }
  }
}

// The fringe of one part: for each edge (a, b) the triangles (a, b, a') and
// (a', b, b'), primed points moved out by their offset times the width and
// coloured with the fringe colour. Needs one offset per point.
void EmitFringe(const std::vector<float>& points, const std::vector<uint16_t>& edges,
                const std::vector<float>& offsets, const VertexColours& colours, const uint8_t draw[4],
                const ColourTransform& ct, const Affine& t, float width, const Paint& paint) {
  if (edges.empty() || offsets.size() != points.size()) return;
  uint8_t fringeDraw[4] = {draw[0], draw[1], draw[2], 0};
  ColourTransform fringe = ct;
  fringe.add[0] = 0;
  // Six vertices per edge, in as many batch requests as the edges need.
  constexpr size_t kEdgesPerRun = 16380 / 6;
  const size_t edgeCount = edges.size() / 2;
  for (size_t first = 0; first < edgeCount; first += kEdgesPerRun) {
    const size_t n = std::min(kEdgesPerRun, edgeCount - first);
    VertexRun run(paint, t, int(n * 6));
    if (!run.Ok()) return;
    auto put = [&](uint16_t k, bool moved) {
      float px = points[2 * size_t(k)], py = points[2 * size_t(k) + 1];
      if (moved) px += offsets[2 * size_t(k)] * width, py += offsets[2 * size_t(k) + 1] * width;
      run.Put(px, py, moved ? colours.At(k, fringeDraw, fringe) : colours.At(k, draw, ct));
    };
    for (size_t e = first; e < first + n; ++e) {
      const uint16_t a = edges[2 * e], b = edges[2 * e + 1];
      put(a, false), put(b, false), put(a, true);
      put(a, true), put(b, false), put(b, true);
    }
  }
}

// What textured fills draw from: the sprite's frame entries (prepared
// images) and, for kind 1, its bitmap items.
struct FillSource {
  const CSprite* sprite;
  const VectorShapes* shapes;  // null for kind 3
};

// Gradient space spans -16384 to 16384: scaled by 2^-15 about 0.5 it spans 0 to 1.
constexpr float kGradientScale = 1.0f / 32768.0f;

// Fill entry i of the sprite with its page's texture slot; false when either is missing.
bool EntryTexture(const CSprite* s, int32_t i, const TexturePageEntry** entry, const TextureSlot** slot) {
  if (s == nullptr || s->frames == nullptr || i < 0 || i >= s->vectorEntryCount || s->frames[i] == nullptr) {
    return false;
  }
  *entry = s->frames[i];
  *slot = GR_Texture_Get((*entry)->texturePage);
  return *slot != nullptr && (*slot)->texture != nullptr && (*slot)->textureWidth > 0 && (*slot)->textureHeight > 0;
}

const TextureSlot* OwnTexture(int32_t id) {
  if (id < 0) return nullptr;
  const TextureSlot* slot = GR_Texture_Get(id);
  return slot != nullptr && slot->texture != nullptr && slot->textureWidth > 0 && slot->textureHeight > 0 ? slot
                                                                                                          : nullptr;
}

void SetAddress(int kind, bool clamp) { RenderStateManager::SetSamplerState(0, kind, clamp ? 1 : 0); }

// The paint of a gradient (without per-vertex colours) or bitmap fill, with
// stage 0's addressing set for it; false when it has nothing to draw with.
bool FillPaint(const VectorFill& fill, const FillSource& src, Paint* out) {
  out->matrix = fill.matrix;
  const TexturePageEntry* e = nullptr;
  const TextureSlot* slot = nullptr;
  if (fill.type == 2) {
    if (fill.reference >= 0) {
      // A prepared image: gradient position g (0..1) is source x + g (source width - 1).
      if (!EntryTexture(src.sprite, fill.reference, &e, &slot)) return false;
      const float tw = float(slot->textureWidth), th = float(slot->textureHeight);
      out->bu = float(e->sourceWidth - 1) * kGradientScale / tw;
      out->au = (float(e->sourceX) + 0.5f * float(e->sourceWidth - 1)) / tw;
      out->bv = float(e->sourceHeight - 1) * kGradientScale / th;
      out->av = (float(e->sourceY) + 0.5f * float(e->sourceHeight - 1)) / th;
    } else {
      slot = OwnTexture(fill.texture);
      if (slot == nullptr) return false;
      out->au = 0.5f, out->bu = kGradientScale;
      // A linear gradient's texture is one row; a radial one spans both axes.
      out->av = 0.5f, out->bv = fill.kind == 1 ? kGradientScale : 0.0f;
    }
    SetAddress(SS_ADDRESSU, true);
  } else if (fill.type == 3) {
    if (src.shapes == nullptr || fill.item < 0 || size_t(fill.item) >= src.shapes->items.size()) return false;
    const VectorItem& item = src.shapes->items[size_t(fill.item)];
    const bool clamp = (fill.kind & ~2) != 0;
    if (item.entry >= 0) {
      // Bitmap coordinates span the image's untrimmed size.
      if (!EntryTexture(src.sprite, item.entry, &e, &slot) || e->boundingWidth <= 0 || e->boundingHeight <= 0) {
        return false;
      }
      const float tw = float(slot->textureWidth), th = float(slot->textureHeight);
      out->au = float(e->sourceX) / tw, out->bu = float(e->sourceWidth) / float(e->boundingWidth) / tw;
      out->av = float(e->sourceY) / th, out->bv = float(e->sourceHeight) / float(e->boundingHeight) / th;
      SetAddress(SS_ADDRESSU, clamp);
    } else {
      slot = OwnTexture(item.texture);
      if (slot == nullptr) return false;
      out->au = 0, out->bu = 1.0f / float(slot->textureWidth);
      out->av = 0, out->bv = 1.0f / float(slot->textureHeight);
      SetAddress(SS_ADDRESSU, clamp);
      SetAddress(SS_ADDRESSV, clamp);
    }
  } else {
    return false;
  }
  out->texture = slot->texture;
  return true;
}

// The paint of solid and per-vertex colours. A current shader samples the
// batch texture, so they go as textured vertices fixed at the page position
// of the sprite's first frame entry (a kind-3 sprite without entries: the
// white texture at (0, 0)); without a shader, or when that page has no
// texture, untextured.
Paint ColourPaint(const FillSource& src) {
  Paint paint;
  if (Shader_Current() < 0) return paint;
  const CSprite* s = src.sprite;
  if (s != nullptr && s->frames != nullptr && s->vectorEntryCount > 0 && s->frames[0] != nullptr) {
    const TexturePageEntry* e = s->frames[0];
    const TextureSlot* slot = GR_Texture_Get(e->texturePage);
    if (slot == nullptr || slot->texture == nullptr || slot->textureWidth <= 0 || slot->textureHeight <= 0) {
      return paint;
    }
    paint.texture = slot->texture;
    paint.au = float(e->sourceX) / float(slot->textureWidth);
    paint.av = float(e->sourceY) / float(slot->textureHeight);
  } else if (src.shapes == nullptr) {
    paint.texture = WhitePixelTexture;
  }
  return paint;
}

// Every part of a shape: solid, per-vertex coloured, gradient and bitmap
// fills, then lines, each with its fringe when `fringe` (a width in shape
// units) is above 0. Textured fills take the draw colour.
void DrawShape(const VectorShape& shape, const FillSource& src, const uint8_t draw[4], const ColourTransform& ct,
               const Affine& t, float fringe) {
  const Paint colourPaint = ColourPaint(src);
  for (const VectorPart& part : shape.parts) {
    const size_t points = part.points.size() / 2;
    if (part.fillStyle >= 0 && size_t(part.fillStyle) < shape.fills.size() && !part.triangles.empty()) {
      const VectorFill& fill = shape.fills[size_t(part.fillStyle)];
      const bool perVertex = fill.type == 2 && part.colours.size() == points;
      Paint paint = fill.type == 1 || perVertex ? colourPaint : Paint();
      if (points > 65536) {
        Console_Printf("SWF/Vector subshape has too many verts!!");
      } else if (fringe > 0 && part.fringeOffsets.size() / 2 > 65536) {
        Console_Printf("SWF/Vector subshape has too many aa verts!!");
      } else if (fill.type == 1 || perVertex || FillPaint(fill, src, &paint)) {
        VertexColours colours;
        colours.perVertex = perVertex ? &part.colours : nullptr;
        colours.colour = fill.colour;
        colours.drawItself = fill.type != 1 && !perVertex;
        if (fringe > 0) {
          EmitFringe(part.points, part.fringeEdges, part.fringeOffsets, colours, draw, ct, t, fringe, paint);
        }
        EmitTriangles(part.points, part.triangles, colours, draw, ct, t, paint);
      }
    }
    // Lines beyond the vertex limit are left out without a message.
    if (part.lineStyle >= 0 && size_t(part.lineStyle) < shape.lineColours.size() && !part.lineTriangles.empty() &&
        part.linePoints.size() / 2 <= 65536) {
      VertexColours colours;
      colours.colour = shape.lineColours[size_t(part.lineStyle)];
      if (fringe > 0) {
        EmitFringe(part.linePoints, part.lineFringeEdges, part.lineFringeOffsets, colours, draw, ct, t, fringe,
                   colourPaint);
      }
      EmitTriangles(part.linePoints, part.lineTriangles, colours, draw, ct, t, colourPaint);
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
  // The farthest corner from the origin: of the sprite's box for kind 1, of
  // the vector bounds for kind 3.
  const float xs[2] = {ceiling ? d.minX : s->bboxLeft, ceiling ? d.maxX : s->bboxRight};
  const float ys[2] = {ceiling ? d.minY : s->bboxTop, ceiling ? d.maxY : s->bboxBottom};
  float far = 0;
  for (float cx : xs)
    for (float cy : ys) far = std::max(far, hypotf(cx - float(s->originX), cy - float(s->originY)));
  s->boundingRadius = int32_t(ceiling ? ceilf(far) : far);
}

// Stage 0's addressing, put back when a vector draw that may change it for
// its textured fills ends.
struct SavedAddressing {
  uint32_t u = RenderStateManager::GetSamplerState(0, SS_ADDRESSU);
  uint32_t v = RenderStateManager::GetSamplerState(0, SS_ADDRESSV);
  ~SavedAddressing() {
    VertexBuilder_Flush();
    RenderStateManager::SetSamplerState(0, SS_ADDRESSU, u);
    RenderStateManager::SetSamplerState(0, SS_ADDRESSV, v);
  }
};

// A texture of RGBA bytes, or -1.
int32_t TextureOf(const std::vector<uint8_t>& rgba, int w, int h) {
  if (rgba.empty() || w <= 0 || h <= 0) return -1;
  return GR_Texture_CreateFromData(w, h, rgba.data(), uint32_t(rgba.size()), TEXFMT_RGBA8);
}

// The textures a kind-1 record draws its fills with: gradients without a
// prepared image from their stops (linear 256 x 1, radial 64 x 64), and the
// bitmap items' embedded images.
void MakeFillTextures(VectorShapes* v) {
  for (VectorItem& item : v->items) {
    if (item.type == 2 && item.entry < 0) {
      int w = 0, h = 0;
      const std::vector<uint8_t> rgba = VectorFill_DecodeBitmap(item.bitmapKind, item.width, item.height, item.data,
                                                                item.alpha, item.palette, v->table, &w, &h);
      item.texture = TextureOf(rgba, w, h);
      item.textureWidth = w, item.textureHeight = h;
    }
    for (VectorShape& shape : item.subshapes) {
      for (VectorFill& f : shape.fills) {
        if (f.type != 2 || f.reference >= 0 || (f.kind != 0 && f.kind != 1)) continue;
        const int w = f.kind == 0 ? 256 : 64, h = f.kind == 0 ? 1 : 64;
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const int32_t at = f.kind == 0 ? x
                                           : std::min(255, int32_t(sqrtf(float((x - 31) * (x - 31) + (y - 31) * (y - 31))) /
                                                                   31.0f * 255.0f));
            const uint32_t c = VectorGradient_ColourAt(f, at);  // 0xAABBGGRR: bytes R, G, B, A
            memcpy(&rgba[(size_t(y) * size_t(w) + size_t(x)) * 4], &c, 4);
          }
        }
        f.texture = TextureOf(rgba, w, h);
      }
    }
  }
}

void FreeFillTextures(VectorShapes* v) {
  for (VectorItem& item : v->items) {
    if (item.texture >= 0) GR_Texture_Free(item.texture);
    item.texture = -1;
    for (VectorShape& shape : item.subshapes) {
      for (VectorFill& f : shape.fills) {
        if (f.texture >= 0) GR_Texture_Free(f.texture);
        f.texture = -1;
      }
    }
  }
}

}  // namespace

void CSprite::DrawVector(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  if (vectorRecord == nullptr) return;
  uint8_t draw[4];
  DrawColourBytes(colour, alpha, draw);
  const Affine t = FrameTransform(1.0f, float(originX), float(originY), x, y, xscale, yscale, angle);
  float level = 0;
  const float fringe = Draw_VectorAntialiasing(false, &level) ? FringeWidth(t, level) : 0.0f;
  const SavedAddressing addressing;
  const FillSource src{this, nullptr};
  for (const VectorShape& shape : vectorRecord->shapes) DrawShape(shape, src, draw, kPlainColours, t, fringe);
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
  const SavedAddressing addressing;
  const FillSource src{this, v};
  // Masking layers are drawn without a fringe.
  auto drawEntry = [&](const VectorDisplayEntry& e) {
    if (e.draw == 0 || e.item < 0 || size_t(e.item) >= v->items.size()) return;
    const VectorItem& item = v->items[size_t(e.item)];
    if (item.type != 1) return;
    ColourTransform ct;
    for (int i = 0; i < 4; ++i) ct.multiply[i] = e.multiply[i], ct.add[i] = e.add[i];
    const Affine t = base.After(e.matrix);
    const float fringe = antialias && e.clipDepth <= 0 ? FringeWidth(t, level) : 0.0f;
    for (const VectorShape& shape : item.subshapes) DrawShape(shape, src, draw, ct, t, fringe);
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
  // No layer is open yet: the entries before the first one draw with the
  // stencil test off, whatever the game had set.
  set(RS_STENCILENABLE, 0);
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
  // Takes layer i off the stack and its shape out of the stencil.
  auto closeLayer = [&](size_t i) {
    const VectorDisplayEntry* layer = open[i];
    open.erase(open.begin() + std::ptrdiff_t(i));
    stencilPass(*layer, kDecrement);
  };
  for (const VectorDisplayEntry& e : f.entries) {
    // Every layer that ends below this depth closes, wherever it lies on the
    // stack: layers need not nest, and one opened later may outlast it.
    for (size_t i = open.size(); i-- > 0;) {
      if (open[i]->clipDepth < e.depth) closeLayer(i);
    }
    if (e.clipDepth > 0) {
      open.push_back(&e);
      stencilPass(e, kIncrement);
    } else {
      drawEntry(e);
    }
  }
  while (!open.empty()) closeLayer(open.size() - 1);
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
  MakeFillTextures(v);
  vectorShapes = v;
  transparent = true;
  frameCount = int32_t(v->frames.size());
  ApplyVectorSize(this, bounds, ox, oy, false);
  return true;
}

void CSprite::FreeVectorShapes() {
  if (vectorShapes != nullptr) FreeFillTextures(vectorShapes);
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
  // A bound on the copies of one draw: a tiny scale over a large area would
  // otherwise ask for billions of copies and stall the frame for good, so
  // such a draw draws nothing.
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
