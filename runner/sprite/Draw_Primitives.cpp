// The primitives and the user primitive builder, written straight into the
// vertex batcher's open batch against the white texture.
#include <cmath>
#include <cstring>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/Colour.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Draw_Internal.h"

namespace {

struct ColourVertex {
  float x, y, z;
  uint32_t colour;
};
struct TexturedVertex {
  float u, v;
  uint32_t colour;
  float x, y, z;
};
// Vertices are written as structs straight into batch memory, and the format constant doubles as
// the vertex size in bytes. Padding or a new field would shift each vertex after the first, so a
// mismatch stops the build.
static_assert(sizeof(ColourVertex) == kVertexFormatColour, "16-byte layout");
static_assert(sizeof(TexturedVertex) == kVertexFormatTextured, "24-byte layout");

// A pointer value above this (other than -1) is a texture page entry, not a
// texture id.
constexpr uintptr_t kTextureIdLimit = 16384;
// Added to a right or bottom edge on a whole pixel so the edge pixel is lit.
constexpr float kEdgeNudge = 0.01f;

// Whatever sits in bits 24-31 of c is discarded: with alphaByte 128, both 0x000000FF and
// 0xFF0000FF give 0x800000FF.
inline uint32_t WithDrawAlpha(uint32_t c) { return (c & 0xFFFFFF) | g_Draw.alphaByte << 24; }
inline float Depth() { return GR_GetDrawDepth(); }

// Reserves count vertices of the open batch at once; the caller has to test for null and then fill
// every one of them.
ColourVertex* AllocColour(int kind, int count) {
  return static_cast<ColourVertex*>(VertexBuilder_Alloc(kind, WhitePixelTexture, kVertexFormatColour, count));
}
TexturedVertex* AllocTextured(int kind, int count) {
  return static_cast<TexturedVertex*>(VertexBuilder_Alloc(kind, WhitePixelTexture, kVertexFormatTextured, count));
}

inline void Put(ColourVertex& v, float x, float y, uint32_t c) { v = {x, y, Depth(), c}; }
inline void Put(TexturedVertex& v, float x, float y, uint32_t c) { v = {0.0f, 0.0f, c, x, y, Depth()}; }

// The box corners may come in either order, since the radii use absolute differences and the
// centre is a mean. Both colours must already carry their alpha byte, as they are stored
// unchanged.
void EllipseCore(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
  const float X1 = x1 + kDrawPixelOffsetX, Y1 = y1 + kDrawPixelOffsetY;
  const float X2 = x2 + kDrawPixelOffsetX, Y2 = y2 + kDrawPixelOffsetY;
  const float rx = std::fabs(X1 - X2) * 0.5f, ry = std::fabs(Y1 - Y2) * 0.5f;
  const float cx = (X1 + X2) * 0.5f, cy = (Y1 + Y2) * 0.5f;
  const int n = g_Draw.circlePrecision;
  auto ex = [&](int i) { return rx * g_Draw.cosTable[i] + cx; };
  auto ey = [&](int i) { return ry * g_Draw.sinTable[i] + cy; };
  if (outline) {
    // Table entry n adds the point that closes the ring: a precision of 24 takes 25 vertices.
    ColourVertex* v = AllocColour(PR_LINESTRIP, n + 1);
    if (!v) return;
    for (int i = 0; i <= n; ++i) Put(v[i], ex(i), ey(i), edge);
    return;
  }
  // Each step is a separate triangle from the centre to two neighbouring rim points, so a
  // precision of 24 takes 72 vertices. The last triangle reads table entry n.
  ColourVertex* v = AllocColour(PR_TRIANGLELIST, 3 * n);
  if (!v) return;
  for (int i = 0; i < n; ++i) {
    Put(v[3 * i], cx, cy, centre);
    Put(v[3 * i + 1], ex(i), ey(i), edge);
    Put(v[3 * i + 2], ex(i + 1), ey(i + 1), edge);
  }
}

void RoundRectCore(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, uint32_t centre,
                   uint32_t edge, bool outline) {
  const float X1 = x1 + kDrawPixelOffsetX, Y1 = y1 + kDrawPixelOffsetY;
  const float X2 = x2 + kDrawPixelOffsetX, Y2 = y2 + kDrawPixelOffsetY;
  const float W = std::fabs(X2 - X1), H = std::fabs(Y2 - Y1);
  const float cx = (X1 + X2) * 0.5f, cy = (Y1 + Y2) * 0.5f;
  // The corner sizes are full diameters, cut to the box so that opposite arcs cannot overlap. With
  // W = 100 and cornerWidth = 20, hx is 50 - 10 = 40, and the arc radius of 10 reaches 50, the box
  // edge. When cw equals W, hx is 0 and the horizontal sides vanish.
  const float cw = std::fmin(W, cornerWidth), ch = std::fmin(H, cornerHeight);
  const float hx = W / 2 - cw / 2, hy = H / 2 - ch / 2;
  const int n = g_Draw.circlePrecision;
  // Corner arcs, quadrant ends repeated so the straight sides join them, then
  // the first point again: n + 5 points, in a scratch buffer of n + 6 points
  // from the nursery, given back at the end.
  struct Point {
    float x, y;
  };
  auto* points = static_cast<Point*>(Nursery_Acquire(sizeof(Point) * size_t(n + 6)));
  if (points == nullptr) return;
  // Releases the scratch block on every way out, including the returns after a failed batch
  // allocation.
  struct GiveBack {
    void* block;
    ~GiveBack() { Nursery_Release(block); }
  } giveBack{points};
  int count = 0;
  const float sx[4] = {hx, -hx, -hx, hx}, sy[4] = {hy, hy, -hy, -hy};
  for (int q = 0; q < 4; ++q) {
    // The precision is a multiple of 4, so the quadrants divide evenly. With n = 24, quadrant 0
    // runs over entries 0 to 6 and quadrant 1 over 6 to 12; entry 6, placed around two arc
    // centres, gives both ends of a straight side. Four times 7 points and the closing one make
    // 29.
    for (int i = q * n / 4; i <= (q + 1) * n / 4; ++i) {
      points[count].x = cx + sx[q] + cw / 2 * g_Draw.cosTable[i];
      points[count].y = cy + sy[q] + ch / 2 * g_Draw.sinTable[i];
      ++count;
    }
  }
  // Besides closing the outline, this copy keeps points[k + 1] below within the filled points for
  // the last triangle.
  points[count] = points[0];
  ++count;
  if (outline) {
    TexturedVertex* v = AllocTextured(PR_LINESTRIP, count);
    if (!v) return;
    for (int i = 0; i < count; ++i) Put(v[i], points[i].x, points[i].y, edge);
    return;
  }
  const int triangles = count - 1;
  TexturedVertex* v = AllocTextured(PR_TRIANGLELIST, 3 * triangles);
  if (!v) return;
  for (int k = 0; k < triangles; ++k) {
    Put(v[3 * k], cx, cy, centre);
    Put(v[3 * k + 1], points[k].x, points[k].y, edge);
    Put(v[3 * k + 2], points[k + 1].x, points[k + 1].y, edge);
  }
}

// Sorts x and y independently, so two opposite corners in any order come out as low x, low y and
// high x, high y.
void OrderBox(float* x1, float* y1, float* x2, float* y2) {
  const float lx = std::fmin(*x1, *x2), hx = std::fmax(*x1, *x2);
  const float ly = std::fmin(*y1, *y2), hy = std::fmax(*y1, *y2);
  *x1 = lx, *x2 = hx, *y1 = ly, *y2 = hy;
}

}  // namespace

// The alpha step in the colour form changes nothing here, as the top byte of g_Draw.colour already
// equals alphaByte.
void Draw_Point(float x, float y) { Draw_PointColour(x, y, g_Draw.colour); }

void Draw_PointColour(float x, float y, uint32_t colour) {
  // The given colour takes the draw alpha, as every colour form does.
  if (ColourVertex* v = AllocColour(PR_POINTLIST, 1))
    Put(v[0], x + kDrawPixelOffsetX, y + kDrawPixelOffsetY, WithDrawAlpha(colour));
}

void Draw_Line(float x1, float y1, float x2, float y2) {
  if (ColourVertex* v = AllocColour(PR_LINELIST, 2)) {
    Put(v[0], x1 + kDrawPixelOffsetX, y1 + kDrawPixelOffsetY, g_Draw.colour);
    Put(v[1], x2 + kDrawPixelOffsetX, y2 + kDrawPixelOffsetY, g_Draw.colour);
  }
}

void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2) {
  if (ColourVertex* v = AllocColour(PR_LINELIST, 2)) {
    Put(v[0], x1 + kDrawPixelOffsetX, y1 + kDrawPixelOffsetY, WithDrawAlpha(colour1));
    Put(v[1], x2 + kDrawPixelOffsetX, y2 + kDrawPixelOffsetY, WithDrawAlpha(colour2));
  }
}

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
  Draw_LineWidthColour(x1, y1, x2, y2, width, g_Draw.colour, g_Draw.colour);
}

void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Ends that coincide give no direction and would make the divisions below divide by zero, so
  // nothing is drawn.
  if (length == 0.0f) return;
  x1 += kDrawPixelOffsetX, y1 += kDrawPixelOffsetY, x2 += kDrawPixelOffsetX, y2 += kDrawPixelOffsetY;
  const float h = width * 0.5f;
  // (ox, oy) is the line's direction scaled to half the width, and (-oy, ox) is the same step
  // turned a quarter. From (0, 0) to (10, 0) at width 4, h is 2, and after the offset the quad
  // spans x 1 to 11 and y -1 to 3.
  const float ox = dx * h / length, oy = dy * h / length;
  const uint32_t c1 = WithDrawAlpha(colour1), c2 = WithDrawAlpha(colour2);
  ColourVertex* v = AllocColour(PR_TRIANGLELIST, 6);
  if (!v) return;
  Put(v[0], x1 - oy, y1 + ox, c1);
  Put(v[1], x2 - oy, y2 + ox, c2);
  Put(v[2], x2 + oy, y2 - ox, c2);
  Put(v[3], x2 + oy, y2 - ox, c2);
  Put(v[4], x1 + oy, y1 - ox, c1);
  Put(v[5], x1 - oy, y1 + ox, c1);
}

void Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length == 0.0f) return;
  // Takes the raw coordinates because Draw_Line adds the pixel offset itself; the head below adds
  // its own.
  Draw_Line(x1, y1, x2, y2);
  // A head longer than the line is shortened to it, so its base does not fall behind the start
  // point.
  const float s = std::fmin(length, size);
  const float lx = dx * s / length, ly = dy * s / length;
  TexturedVertex* v = AllocTextured(PR_TRIANGLELIST, 3);
  if (!v) return;
  const float ox = kDrawPixelOffsetX, oy = kDrawPixelOffsetY;
  // The base lies s back from the tip and a third of s to either side. From (0, 0) to (30, 0) with
  // size 12, the base corners are (19, 5) and (19, -3) and the tip is (31, 1), offset included.
  Put(v[0], x2 - lx - ly / 3 + ox, y2 - ly + lx / 3 + oy, g_Draw.colour);
  Put(v[1], x2 + ox, y2 + oy, g_Draw.colour);
  Put(v[2], x2 - lx + ly / 3 + ox, y2 - ly - lx / 3 + oy, g_Draw.colour);
}

void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
  const uint32_t c = g_Draw.colour;
  Draw_RectangleColour(x1, y1, x2, y2, c, c, c, c, outline);
}

void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          bool outline) {
  // Only the second corner is offset, before the corners are ordered.
  x2 += kDrawPixelOffsetX;
  y2 += kDrawPixelOffsetY;
  // The order of the corners shows in the result: x from 10 to 20 becomes 10 to 21 and then 21.01,
  // while 20 to 10 becomes 11 to 20 and then 20.01.
  OrderBox(&x1, &y1, &x2, &y2);
  if (std::floor(x2) == x2) x2 += kEdgeNudge;
  if (std::floor(y2) == y2) y2 += kEdgeNudge;
  // Colours belong to the ordered box, not to the corners as passed: c1 is at low x and low y, c2
  // at high x and low y, c3 at high x and high y, c4 at low x and high y.
  c1 = WithDrawAlpha(c1), c2 = WithDrawAlpha(c2), c3 = WithDrawAlpha(c3), c4 = WithDrawAlpha(c4);
  if (!outline) {
    TexturedVertex* v = AllocTextured(PR_TRIANGLELIST, 6);
    if (!v) return;
    Put(v[0], x1, y1, c1);
    Put(v[1], x2, y1, c2);
    Put(v[2], x2, y2, c3);
    Put(v[3], x2, y2, c3);
    Put(v[4], x1, y2, c4);
    Put(v[5], x1, y1, c1);
    return;
  }
  TexturedVertex* v = AllocTextured(PR_LINESTRIP, 5);
  if (!v) return;
  Put(v[0], x1, y1, c1);
  Put(v[1], x2, y1, c2);
  Put(v[2], x2, y2, c3);
  Put(v[3], x1, y2, c4);
  Put(v[4], x1, y1, c1);
  // The corner pixels are always lit.
  v = AllocTextured(PR_POINTLIST, 4);
  if (!v) return;
  Put(v[0], x1, y1, c1);
  Put(v[1], x2, y1, c2);
  Put(v[2], x2, y2, c3);
  Put(v[3], x1, y2, c4);
}

void Draw_Button(float x1, float y1, float x2, float y2, bool up) {
  // a colours the half next to (x1, y1) and b the half next to (x2, y2); exchanging the two turns
  // a raised look into a sunken one.
  const uint32_t a = up ? 0xFFFFFFu : 0x808080u;
  const uint32_t b = up ? 0x808080u : 0xFFFFFFu;
  Draw_TriangleColour(x1, y1, x2, y1, x1, y2, a, a, a, false);
  Draw_TriangleColour(x1, y2, x2, y1, x2, y2, b, b, b, false);
  // The face uses the current draw colour and comes last, over the two triangles, so that only
  // their rim stays visible.
  Draw_Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, false);
}

void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder) {
  if (showBack) {
    Draw_RectangleColour(x1, y1, x2, y2, backColour, backColour, backColour, backColour, false);
    // Colour 0 receives the draw alpha in Draw_RectangleColour, so the border is black at the
    // current alpha.
    if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
  }
  float a = amount < 0 ? 0 : (amount > 100 ? 100 : amount);
  if (!(a > 0)) return;  // 0 (and NaN) ends here
  const float f = a / 100;
  // Each case moves one edge and keeps the opposite one: 1 grows leftwards from the right, 2
  // downwards from the top, 3 upwards from the bottom, the rest rightwards from the left. For x 0
  // to 200 and amount 25, the default moves x2 to 50 and case 1 moves x1 to 150.
  switch (direction) {
    case 1: x1 = x2 - (x2 - x1) * f; break;
    case 2: y2 = y1 + (y2 - y1) * f; break;
    case 3: y1 = y2 - (y2 - y1) * f; break;
    default: x2 = x1 + (x2 - x1) * f; break;
  }
  // Two blends meet at 50: an amount of 25 lies halfway (0.5) from minColour to midColour, 75
  // halfway from midColour to maxColour, and 50 itself uses the first blend with factor 1.
  const uint32_t c = a > 50 ? Colour_Lerp(midColour, maxColour, (a - 50) / 50) : Colour_Lerp(minColour, midColour, a / 50);
  Draw_RectangleColour(x1, y1, x2, y2, c, c, c, c, false);
  // By now the switch has moved an edge, so this border frames the filled part only; it does not
  // depend on showBack.
  if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
  const uint32_t c = g_Draw.colour;
  const float ox = kDrawPixelOffsetX, oy = kDrawPixelOffsetY;
  // An outline needs a fourth strip point, a repeat of the first corner, to draw its closing side.
  TexturedVertex* v = AllocTextured(outline ? PR_LINESTRIP : PR_TRIANGLELIST, outline ? 4 : 3);
  if (!v) return;
  Put(v[0], x1 + ox, y1 + oy, c);
  Put(v[1], x2 + ox, y2 + oy, c);
  Put(v[2], x3 + ox, y3 + oy, c);
  if (outline) Put(v[3], x1 + ox, y1 + oy, c);
}

void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                         uint32_t c3, bool outline) {
  c1 = WithDrawAlpha(c1), c2 = WithDrawAlpha(c2), c3 = WithDrawAlpha(c3);
  const float ox = kDrawPixelOffsetX, oy = kDrawPixelOffsetY;
  TexturedVertex* v = AllocTextured(outline ? PR_LINESTRIP : PR_TRIANGLELIST, outline ? 4 : 3);
  if (!v) return;
  Put(v[0], x1 + ox, y1 + oy, c1);
  Put(v[1], x2 + ox, y2 + oy, c2);
  Put(v[2], x3 + ox, y3 + oy, c3);
  if (outline) Put(v[3], x1 + ox, y1 + oy, c1);
}

void Draw_Circle(float x, float y, float r, bool outline) {
  // The box is 2r wide and EllipseCore halves it again: x = 50 and r = 10 give 41 to 61 after the
  // offset, so the centre is 51 and the radius 10.
  EllipseCore(x - r, y - r, x + r, y + r, g_Draw.colour, g_Draw.colour, outline);
}

void Draw_CircleColour(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline) {
  EllipseCore(x - r, y - r, x + r, y + r, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
  EllipseCore(x1, y1, x2, y2, g_Draw.colour, g_Draw.colour, outline);
}

void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
  EllipseCore(x1, y1, x2, y2, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

void Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline) {
  // Ordering and nudging come before the offset, which RoundRectCore adds to both corners, unlike
  // Draw_RectangleColour: x from 10 to 20 becomes 10 to 20.01 and ends as 11 to 21.01.
  OrderBox(&x1, &y1, &x2, &y2);
  if (std::floor(x2) == x2) x2 += kEdgeNudge;
  if (std::floor(y2) == y2) y2 += kEdgeNudge;
  RoundRectCore(x1, y1, x2, y2, cornerWidth, cornerHeight, g_Draw.colour, g_Draw.colour, outline);
}

void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                          uint32_t centre, uint32_t edge, bool outline) {
  OrderBox(&x1, &y1, &x2, &y2);
  if (std::floor(x2) == x2) x2 += kEdgeNudge;
  if (std::floor(y2) == y2) y2 += kEdgeNudge;
  RoundRectCore(x1, y1, x2, y2, cornerWidth, cornerHeight, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

// ---------------------------------------------------------------------------
// The user primitive builder

namespace {

// Holds one shape between Draw_PrimitiveBegin and Draw_PrimitiveEnd; nothing reaches the batch
// before the end call. The entry pointer is kept, not copied, so the page entry must stay valid
// while textured vertices are added.
struct PrimitiveBuilder {
  int kind = 0;
  int textureId = -1;
  const TexturePageEntry* entry = nullptr;
  float pageWidth = 0, pageHeight = 0;
  int count = 0;
  TexturedVertex vertices[kPrimitiveBuilderVertices];
};
PrimitiveBuilder g_Builder;

// Textured forms map (u, v) through the held page entry; the untextured
// forms store (0, 0) as given, the page's own corner.
void AddVertex(float x, float y, float u, float v, uint32_t colour, bool mapUV) {
  if (g_Builder.count >= kPrimitiveBuilderVertices) return;
  if (mapUV && g_Builder.entry) {
    const TexturePageEntry* e = g_Builder.entry;
    // u and v run over the entry's area and are turned into page coordinates: u = 0.5 with
    // targetWidth 64, sourceX 128 and a page 1024 wide gives (32 + 128) / 1024 = 0.15625.
    u = (u * float(e->targetWidth) + float(e->sourceX)) / g_Builder.pageWidth;
    v = (v * float(e->targetHeight) + float(e->sourceY)) / g_Builder.pageHeight;
  }
  // The depth is taken when the vertex is added, not when the shape is submitted.
  g_Builder.vertices[g_Builder.count++] = TexturedVertex{u, v, colour, x, y, Depth()};
}

}  // namespace

void Draw_PrimitiveBegin(int kind, const RValue* texture) {
  g_Builder.kind = kind;
  // Vertices of a shape that was begun but not ended are dropped here. The kind is stored
  // unchecked; Draw_PrimitiveEnd ignores one it does not know.
  g_Builder.count = 0;
  g_Builder.entry = nullptr;
  const bool isPointer = texture && Value_Kind(texture) == VALUE_PTR;
  // A pointer -1 (pointer_invalid, or the texture of a sprite without frames)
  // and a pointer within the texture slots carry a texture id, not an entry:
  // taking -1 for an entry above the id range read address -1 and crashed,
  // so the handle check rules those out and -1 draws untextured below.
  const TexturePageEntry* entry =
      isPointer && uintptr_t(texture->ptr) > kTextureIdLimit ? GR_Texture_HandleEntry(texture) : nullptr;
  if (entry != nullptr) {
    g_Builder.entry = entry;
    g_Builder.textureId = entry->texturePage;
    const TextureSlot* page = GR_Texture_Get(entry->texturePage);
    g_Builder.pageWidth = page ? float(page->width) : 0.0f;
    g_Builder.pageHeight = page ? float(page->height) : 0.0f;
    return;
  }
  const int id = texture == nullptr ? -1 : (isPointer ? int(uintptr_t(texture->ptr)) : Value_ToInt32(texture));
  g_Builder.textureId = id;
  // A page still on its way counts as present: the check requests its load,
  // and a valid texture is never refused only because it streams in late.
  if (id == -1 || GR_Texture_EnsureLoaded(id, true, false, false, true)) return;
  // The refused number stays the texture id; the lookup at the end decides.
  Error_ReportRuntime("Illegal texture supplied.");
}

void Draw_Vertex(float x, float y) { AddVertex(x, y, 0, 0, g_Draw.colour, false); }

void Draw_VertexColour(float x, float y, uint32_t colour, float alpha) {
  // The vertex brings its own alpha instead of the draw alpha: 0.5 becomes 127, so the top byte is
  // 0x7F.
  AddVertex(x, y, 0, 0, Colour_WithAlphaByte(colour, Alpha_ToByte(alpha)), false);
}

void Draw_VertexTexture(float x, float y, float u, float v) {
  // Without an entry (u, v) are stored unchanged.
  AddVertex(x, y, u, v, g_Draw.colour, true);
}

void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha) {
  AddVertex(x, y, u, v, Colour_WithAlphaByte(colour, Alpha_ToByte(alpha)), true);
}

void Draw_PrimitiveEnd() {
  // The primitive count serves only to turn away shapes with too few vertices: two points in a
  // triangle strip give 0, and an empty line strip gives -1, hence the test for zero or less.
  const int n = g_Builder.count;
  int primitives = 0;
  switch (g_Builder.kind) {
    case PR_POINTLIST: primitives = n; break;
    case PR_LINELIST: primitives = n / 2; break;
    case PR_LINESTRIP: primitives = n - 1; break;
    case PR_TRIANGLELIST: primitives = n / 3; break;
    case PR_TRIANGLESTRIP:
    case PR_TRIANGLEFAN: primitives = n - 2; break;
    default: return;
  }
  if (primitives <= 0) return;
  // The texture is looked up at submission, so the builder keeps only its id; an id without a slot
  // draws with a null texture.
  const TextureSlot* slot = g_Builder.textureId == -1 ? nullptr : GR_Texture_Get(g_Builder.textureId);
  void* v = VertexBuilder_Alloc(g_Builder.kind, slot ? slot->texture : nullptr, kVertexFormatTextured, n);
  // The collected vertices already have the textured batch layout, so a plain byte copy is enough.
  // The count stays as it is until the next Draw_PrimitiveBegin.
  if (v) std::memcpy(v, g_Builder.vertices, sizeof(TexturedVertex) * size_t(n));
}

