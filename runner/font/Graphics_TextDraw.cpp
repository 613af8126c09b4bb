// Text drawing: laid-out lines become one textured quad per visible glyph
// (six triangle-list vertices from the batcher, so a string of one font is
// one draw call), or sprite frames for sprite fonts. Signed-distance-field
// fonts wrap each pass in the SDF shader passes, with a drop-shadow pass
// first when the font's effects ask for one.
#include <cmath>

#include "runner/font/Font.h"
#include "runner/font/Font_Internal.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/Colour.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"

namespace {

// Multiplies degrees into radians; DrawSpriteLine divides by it to get degrees back.
constexpr float kDegToRad = 0.017453292f;
constexpr uint32_t kSpace = 32;

// EmitQuad writes this straight into the batcher's memory, so the order and size of the fields
// must agree with kVertexFormatTextured.
struct TexVertex {
  float u, v;
  uint32_t colour;
  float x, y, z;
};

// What a line drawer needs besides the line.
struct LineStyle {
  // The kind decides which of the fields below are read. Setting a scale, an angle or colours has
  // no effect unless the kind asks for them.
  enum Kind { Plain, Colours, Transformed, TransformedColours, Item } kind = Plain;
  float xs = 1, ys = 1;  // scale arguments (transformed drawers)
  float angle = 0;       // radians
  float sn = 0, cs = 1;  // sin and cos of the angle
  // Clockwise from the top left: c1 and c2 span the line's top edge, c4 and c3 its bottom edge.
  uint32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  float alpha = 1;
  float charSpacing = 0;  // text elements
  float justifyGap = 0;
  bool baseline = false;
};

// The glyph texture and what texture coordinates need of it.
struct GlyphTexture {
  GpuTexture* texture = nullptr;
  float texelW = 0, texelH = 0;
  float ex = 0, ey = 0;  // the page entry's source position
};

// Returns false when there is no texture to draw from, and the line is then skipped. Package fonts
// draw from a texture page, so their glyph positions are relative to the entry's source position;
// for other fonts ex and ey stay 0.
bool ResolveTexture(CFontKW* f, GlyphTexture* out) {
  const int32_t id = f->GlyphTextureId();
  if (id < 0) return false;
  TextureSlot* s = f->entry != nullptr ? GR_Texture_Get(id) : GR_Texture_Lookup(id);
  if (s == nullptr || s->texture == nullptr) return false;
  out->texture = s->texture;
  out->texelW = s->texelWidth;
  out->texelH = s->texelHeight;
  if (f->entry != nullptr) {
    out->ex = f->entry->sourceX;
    out->ey = f->entry->sourceY;
  }
  return true;
}

// Alpha is truncated, not rounded: 0.5 gives 127.5 and so 127. It is clamped before the cast
// because converting an out-of-range float to an unsigned integer is undefined.
uint32_t VertexColour() {
  const float a = std::trunc(Draw_GetAlpha() * 255.0f);
  const uint32_t alpha = a >= 255.0f ? 255u : a < 0 ? 0u : uint32_t(a);
  return (Draw_GetColour() & 0xFFFFFF) | alpha << 24;
}

// The four corner colours of a glyph quad, with corner ids when they are on.
void CornerColours(uint32_t colour, uint32_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = colour;
  // The ids take over the lowest bit of red and of blue, so each of those channels changes by at
  // most one step.
  if (!Draw_GetCornerIdMode()) return;
  out[0] &= ~0x10001u;                  // top-left: both clear
  out[1] = (out[1] & ~0x10000u) | 1u;   // top-right: red bit
  out[2] = (out[2] & ~1u) | 0x10000u;   // bottom-right: blue bit
  out[3] |= 0x10001u;                   // bottom-left: both
}

// Emits one quad: corners top-left, top-right, bottom-right, bottom-left.
bool EmitQuad(const GlyphTexture& t, const FontGlyph* g, const float x[4], const float y[4], const uint32_t c[4]) {
  // A null result means no room for the vertices; the caller then gives up the rest of the line.
  auto* v = static_cast<TexVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, t.texture, kVertexFormatTextured, 6));
  if (v == nullptr) return false;
  // The quad takes one extra texel on each side of the glyph. A glyph at x 10 with width 8 covers
  // texels 9 to 19, ten in all, which matches the w + 2 that DrawGlyphLine uses for the quad's
  // size. Changing one without the other would stretch the glyph.
  const float u0 = (t.ex + float(g->x) - 1) * t.texelW, v0 = (t.ey + float(g->y) - 1) * t.texelH;
  const float u1 = (t.ex + float(g->x + g->w) + 1) * t.texelW, v1 = (t.ey + float(g->y + g->h) + 1) * t.texelH;
  const float z = GR_GetDrawDepth();
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  // Two triangles that share the diagonal from top-left to bottom-right.
  static const int kOrder[6] = {0, 1, 2, 2, 3, 0};
  for (int i = 0; i < 6; ++i) {
    const int k = kOrder[i];
    v[i] = TexVertex{us[k], vs[k], c[k], x[k], y[k], z};
  }
  return true;
}

// Draws one line of package, built-in or FreeType glyphs.
void DrawGlyphLine(CFontKW* f, const uint32_t* text, float px, float py, const LineStyle& st) {
  GlyphTexture tex;
  if (!ResolveTexture(f, &tex)) return;
  const bool rotated = st.kind == LineStyle::Transformed || st.kind == LineStyle::TransformedColours;
  const bool colours = st.kind == LineStyle::Colours || st.kind == LineStyle::TransformedColours;
  const float sx = f->xScale * (rotated ? st.xs : 1), sy = f->yScale * (rotated ? st.ys : 1);
  // Distance-field images are placed further up and left by the spread, to make up for the margin
  // around the glyph's shape.
  const float p = f->sdfEnabled ? float(f->DrawSpread()) : 0;
  // Along the line and down it.
  const float ax = rotated ? st.cs : 1, ay = rotated ? -st.sn : 0;
  const float dx = rotated ? st.sn : 0, dy = rotated ? st.cs : 1;
  if (st.kind == LineStyle::Item) {
    if (st.baseline) py += float(f->lineHeight - f->ascender - f->ascenderOffset) * sy;
  } else {
    // Moves back along the down direction, not just in y, so that rotated text shifts with its own
    // axes.
    px -= float(f->ascenderOffset) * sy * dx;
    py -= float(f->ascenderOffset) * sy * dy;
  }
  uint32_t corners[4];
  CornerColours(VertexColour(), corners);
  // The gradient runs over the whole line, so its width is needed before the first glyph is drawn.
  const float lineWidth = colours ? float(f->MeasureText(text, 0)) : 0;
  float before = 0;  // advance of the characters before this one (gradients)
  const FontGlyph* previous = nullptr;
  for (const uint32_t* ch = text; *ch != 0; ++ch) {
    const FontGlyph* g = f->FindGlyph(*ch, true);
    // The layout counts the space characters of a justified line, so each
    // gets its gap whether the font draws it with its own glyph, another one
    // or none.
    const float itemGap = st.kind == LineStyle::Item ? st.charSpacing + (*ch == kSpace ? st.justifyGap : 0) : 0;
    // A character without a glyph takes no advance of its own, and clearing previous stops kerning
    // from reaching across it.
    if (g == nullptr) {
      previous = nullptr;
      px += itemGap;
      continue;
    }
    // Kerning is stored with the right-hand glyph and looked up by the character before it. It
    // moves the pen before the glyph is placed.
    if (previous != nullptr && g->kerningCount > 0) {
      const FontKerning* k = f->FindKerning(previous->ch, g);
      if (k != nullptr) {
        px += float(k->amount) * sx * ax;
        py += float(k->amount) * sx * ay;
      }
    }
    // A glyph of a font file that has no cache cell (its cell does not fit
    // the cache texture) has no image: it draws nothing but still advances.
    const bool hasImage = !f->IsFreeType() || (g->x >= 0 && g->y >= 0);
    // A glyph with no area, such as a blank one, emits no quad but still advances the pen below.
    if (int32_t(g->w) * int32_t(g->h) > 0 && hasImage) {
      if (colours) {
        // Gives the glyph's left and right edges as fractions of the line. With a line width of
        // 40, 10 already passed and an advance of 10, they are 0.25 and 0.5; the next glyph starts
        // at 0.5, so the gradient has no steps. A zero width would divide by zero and uses 0
        // instead.
        const float t0 = lineWidth != 0 ? before / lineWidth : 0;
        const float t1 = lineWidth != 0 ? (before + float(g->shift) * f->xScale) / lineWidth : 0;
        const uint32_t tl = Colour_Merge(st.c1, st.c2, t0), tr = Colour_Merge(st.c1, st.c2, t1);
        const uint32_t br = Colour_Merge(st.c4, st.c3, t1), bl = Colour_Merge(st.c4, st.c3, t0);
        float x, y;
        if (rotated) {
          // The offset is scaled first and then turned about the pen position; the other order
          // would skew the glyph's place under uneven scales.
          const float u = (float(g->offset) - p - 1) * sx, v = (float(g->yoffset) - p - 1) * sy;
          x = px + u * st.cs + v * st.sn;
          y = py - u * st.sn + v * st.cs;
        } else {
          x = px + float(g->offset) - p - 1;
          y = py - 1 - p + float(g->yoffset);
        }
        // These calls get the angle in radians, unlike the sprite calls in DrawSpriteLine.
        const float angle = rotated ? st.angle : 0;
        if (f->entry != nullptr)
          GR_TPE_DrawGeneral(f->entry, float(g->x - 1), float(g->y - 1), float(g->w + 2), float(g->h + 2), x, y, sx,
                             sy, angle, tl, tr, br, bl, st.alpha);
        else
          // A glyph-cache image is scaled like a page glyph: drawn at scale 1
          // it would stay small while the pen advances by the scaled width.
          GR_Texture_DrawGeneral(f->textureId, float(g->x - 1), float(g->y - 1), float(g->w + 2), float(g->h + 2), x,
                                 y, sx, sy, angle, tl, tr, br, bl, st.alpha);
      } else {
        float x[4], y[4];
        const float w = float(g->w + 2) * sx, h = float(g->h + 2) * sy;
        if (rotated) {
          const float u = (float(g->offset) - p - 1) * sx, v = (float(g->yoffset) - p - 1) * sy;
          x[0] = px + u * st.cs + v * st.sn;
          y[0] = py - u * st.sn + v * st.cs;
        } else {
          x[0] = px + (float(g->offset) - p) * sx - 1;
          y[0] = st.kind == LineStyle::Item ? py - 1 - p + float(g->yoffset) : py + (float(g->yoffset) - p) * sy - 1;
        }
        // The other corners follow from the top-left one: w along the line, h down it. Corner 2 is
        // built from corner 1, so that must come first.
        x[1] = x[0] + w * ax, y[1] = y[0] + w * ay;
        x[3] = x[0] + h * dx, y[3] = y[0] + h * dy;
        x[2] = x[1] + h * dx, y[2] = y[1] + h * dy;
        if (!EmitQuad(tex, g, x, y, corners)) return;
      }
    }
    // The advance runs along the line, so the horizontal scale applies to both components.
    px += float(g->shift) * sx * ax;
    py += float(g->shift) * sx * ay;
    // Leaves out the transform's scale, as lineWidth does, so that their ratio does not depend on
    // it.
    before += float(g->shift) * f->xScale;
    // Added to x alone, which is enough because Item lines are not rotated. It is unscaled, as
    // charSpacing is in Text_LayoutItem.
    px += itemGap;
    previous = g;
  }
}

// Draws one line of a sprite font.
void DrawSpriteLine(CFontKW* f, const uint32_t* text, float px, float py, const LineStyle& st) {
  // Looked up again for each line by index; if the sprite no longer exists, the line draws
  // nothing.
  CSprite* s = Sprite_Get(f->spriteIndex);
  if (s == nullptr) return;
  const bool rotated = st.kind == LineStyle::Transformed || st.kind == LineStyle::TransformedColours;
  const bool colours = st.kind == LineStyle::Colours || st.kind == LineStyle::TransformedColours;
  const float sx = f->xScale * (rotated ? st.xs : 1), sy = f->yScale * (rotated ? st.ys : 1);
  const float ax = rotated ? st.cs : 1, ay = rotated ? -st.sn : 0;
  const float dx = rotated ? st.sn : 0, dy = rotated ? st.cs : 1;
  const float degrees = rotated ? st.angle / kDegToRad : 0;
  if (colours) {
    // The general frame draw ignores the origin: the line starts back by it.
    px -= float(s->originX) * sx * ax + float(s->originY) * sy * dx;
    py -= float(s->originX) * sx * ay + float(s->originY) * sy * dy;
  } else if (st.kind == LineStyle::Item) {
    // Shifts forward by the scaled origin, so the frame's top-left corner, not its origin, lands
    // at the laid-out position.
    px += float(s->originX) * sx;
    py += float(s->originY) * sy;
  }
  const uint32_t colour = Draw_GetColour() & 0xFFFFFF;
  // The coloured kinds use the alpha passed by the caller; the others use the current drawing
  // alpha.
  const float alpha = colours ? st.alpha : Draw_GetAlpha();
  const float lineWidth = colours ? float(f->MeasureText(text, 0)) : 0;
  float before = 0;
  for (const uint32_t* ch = text; *ch != 0; ++ch) {
    const FontGlyph* g = f->FindGlyph(*ch, false);
    if (g == nullptr) {
      if (st.kind == LineStyle::Item) px += st.charSpacing;
      continue;
    }
    // Spaces are not drawn but still advance. The test looks at the glyph found, not at the
    // character asked for.
    if (g->ch != kSpace) {
      const float u = float(g->offset) * sx, v = float(g->yoffset) * sy;
      const float x = px + u * ax + v * dx, y = py + u * ay + v * dy;
      if (colours) {
        const float t0 = lineWidth != 0 ? before / lineWidth : 0;
        const float t1 = lineWidth != 0 ? (before + float(g->shift) * f->xScale) / lineWidth : 0;
        // In a sprite font the glyph's w is the frame to draw, not a width; the size comes from
        // the sprite.
        s->DrawGeneral(float(g->w), 0, 0, float(s->width), float(s->height), x, y, sx, sy, degrees,
                       Colour_Merge(st.c1, st.c2, t0), Colour_Merge(st.c1, st.c2, t1),
                       Colour_Merge(st.c4, st.c3, t1), Colour_Merge(st.c4, st.c3, t0), alpha);
      } else {
        s->DrawExt(float(g->w), x, y, sx, sy, degrees, colour, alpha);
      }
    }
    px += float(g->shift) * sx * ax + (st.kind == LineStyle::Item ? st.charSpacing : 0);
    py += float(g->shift) * sx * ay;
    before += float(g->shift) * f->xScale;
  }
}

void DrawLine(CFontKW* f, const uint32_t* text, float x, float y, const LineStyle& st) {
  if (f->IsSpriteFont()) DrawSpriteLine(f, text, x, y, st);
  else DrawGlyphLine(f, text, x, y, st);
}

// The shared walk of the four entry points: placement of the block and of
// each line, in up to two passes.
void DrawText(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, LineStyle st) {
  CFontKW* f = Text_ResolveFont();
  TextLineList list;
  Text_BreakLines(text, wrapWidth, &list);
  const int32_t lines = int32_t(list.lines.size());
  if (lines == 0) return;
  // A negative separation means the font's line height, the same rule as in Text_GetHeight, so
  // measured and drawn blocks agree.
  const int32_t h = f->GetLineHeight();
  const int32_t sep = separation < 0 ? h : separation;
  const int32_t hAlign = Text_GetHAlign(), vAlign = Text_GetVAlign();
  const bool rotated = st.kind == LineStyle::Transformed || st.kind == LineStyle::TransformedColours;
  const FontEffects& fx = f->effects;
  const bool shadow = Font_NeedsShadowPass(f, nullptr);
  // Pass 0 is the shadow and pass 1 the text, in that order so the text lies on top. Without a
  // shadow the loop starts at 1.
  for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
    float sx = x, sy = y;
    if (pass == 0) {
      if (rotated) {
        // Under a transform the shadow offset is scaled and turned with the text; otherwise it is
        // added as plain drawing units.
        const float ox = fx.dropShadowOffsetX * st.xs * f->xScale, oy = fx.dropShadowOffsetY * st.ys * f->yScale;
        sx += ox * st.cs + oy * st.sn;
        sy += -ox * st.sn + oy * st.cs;
      } else {
        sx += fx.dropShadowOffsetX;
        sy += fx.dropShadowOffsetY;
      }
    }
    // Must be paired with Font_EndSDFPass before the next pass: a begin while a pass is active
    // returns without switching the shader, so the text would be drawn with the shadow's.
    if (f->sdfEnabled) Font_BeginSDFPass(f, pass == 0, nullptr);
    if (rotated) {
      const float step = float(sep) * st.ys;
      // The block moves back along its own down direction. At angle 0, 3 lines with separation 20
      // and yscale 2 make a step of 40, so middle alignment moves up by 60.
      if (vAlign == 1) {
        sx -= 0.5f * float(lines) * step * st.sn;
        sy -= 0.5f * float(lines) * step * st.cs;
      } else if (vAlign == 2) {
        sx -= float(lines) * step * st.sn;
        sy -= float(lines) * step * st.cs;
      }
      for (const TextLine& line : list.lines) {
        // An empty line draws nothing but still takes its step.
        if (line.text[0] != 0) {
          const float w = float(f->MeasureText(line.text, 0));
          // A distance along the line, negative to move back from the anchor; the call turns it
          // into x and y.
          const float d = hAlign == 1 ? -0.5f * w * st.xs : hAlign == 2 ? -w * st.xs : 0;
          DrawLine(f, line.text, sx + d * st.cs, sy - d * st.sn, st);
        }
        sx += step * st.sn;
        sy += step * st.cs;
      }
    } else {
      float fy = sy;
      if (st.kind == LineStyle::Plain) {
        // Integer division keeps the shift whole. For 2 lines with height 21 and separation 20, it
        // is 10 + 10 = 20.
        if (vAlign == 1) fy -= float(h / 2) + float((lines - 1) * sep / 2);
        else if (vAlign == 2) fy -= float(h + (lines - 1) * sep);
      } else {
        // Counts a full separation for every line, where the plain kind counts the last line by
        // its height. With 2 lines, height 20 and separation 30, bottom alignment moves up 60 here
        // and 50 there.
        if (vAlign == 1) fy -= float(lines * sep / 2);
        else if (vAlign == 2) fy -= float(lines * sep);
      }
      for (const TextLine& line : list.lines) {
        if (line.text[0] != 0) {
          const int32_t w = f->MeasureText(line.text, 0);
          // The halving is done on integers, so a width of 15 moves the line by 7.
          const float lx = hAlign == 1 ? sx - float(w / 2) : hAlign == 2 ? sx - float(w) : sx;
          DrawLine(f, line.text, lx, fy, st);
        }
        fy += float(sep);
      }
    }
    if (f->sdfEnabled) Font_EndSDFPass();
  }
}

// Works on a copy and leaves the kind alone, so the caller must set a transformed kind. Sine and
// cosine are taken once here, not per glyph.
LineStyle Transform(LineStyle st, float xscale, float yscale, float degrees) {
  st.xs = xscale;
  st.ys = yscale;
  st.angle = degrees * kDegToRad;
  st.sn = std::sin(st.angle);
  st.cs = std::cos(st.angle);
  return st;
}

LineStyle WithColours(LineStyle st, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  st.c1 = c1, st.c2 = c2, st.c3 = c3, st.c4 = c4;
  st.alpha = alpha;
  return st;
}

}  // namespace

void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t wrapWidth) {
  DrawText(x, y, text, separation, wrapWidth, LineStyle());
}

void Text_DrawColours(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, uint32_t c1,
                      uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  LineStyle st;
  st.kind = LineStyle::Colours;
  DrawText(x, y, text, separation, wrapWidth, WithColours(st, c1, c2, c3, c4, alpha));
}

void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, float xscale,
                          float yscale, float angle) {
  LineStyle st;
  st.kind = LineStyle::Transformed;
  DrawText(x, y, text, separation, wrapWidth, Transform(st, xscale, yscale, angle));
}

void Text_DrawTransformedColours(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                                 float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                 uint32_t c4, float alpha) {
  LineStyle st;
  st.kind = LineStyle::TransformedColours;
  DrawText(x, y, text, separation, wrapWidth, WithColours(Transform(st, xscale, yscale, angle), c1, c2, c3, c4, alpha));
}

// Draws lines that Text_LayoutItem has already placed: alignment is part of each line's x, y and
// justifyGap, so the current alignment settings are not read. The font should be the one the
// layout measured with.
void Text_DrawItemLines(float x, float y, const TextLineList& list, float charSpacing, const FontEffects* effects,
                        bool baseline) {
  CFontKW* f = Text_DrawingFont();
  // The caller's effects replace the font's as a whole. The same pointer goes to
  // Font_NeedsShadowPass and Font_BeginSDFPass, so the three agree on which record applies.
  const FontEffects& fx = effects != nullptr ? *effects : f->effects;
  const bool shadow = Font_NeedsShadowPass(f, effects);
  for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
    const float ox = pass == 0 ? fx.dropShadowOffsetX : 0, oy = pass == 0 ? fx.dropShadowOffsetY : 0;
    if (f->sdfEnabled) Font_BeginSDFPass(f, pass == 0, effects);
    for (const TextLine& line : list.lines) {
      if (line.text[0] == 0) continue;
      // Built anew for each line, since justifyGap differs between lines; the last line of a
      // paragraph has none.
      LineStyle st;
      st.kind = LineStyle::Item;
      st.charSpacing = charSpacing;
      st.justifyGap = line.justifyGap;
      st.baseline = baseline;
      DrawLine(f, line.text, x + ox + line.x, y + oy + line.y, st);
    }
    if (f->sdfEnabled) Font_EndSDFPass();
  }
}
