// The drawing built-ins: draw state, primitives, clears, sprites and
// surfaces, and the entry points compiled game code calls directly.
//
// Arguments: coordinates, sizes, scales, angles and alphas as 32-bit floats,
// colours and indices as 32-bit integers, flags as booleans (above 0.5).
#include <math.h>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/font/Font.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/sprite/Colour.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/sprite/Surface.h"
#include "runner/sequence/Skeleton.h"

namespace {

// The colour given to sprite and surface draws whose built-in has no colour argument.
constexpr uint32_t kWhite = 0xFFFFFF;

// Short readers that keep the argument lists below legible. The index is the position in the
// script call, starting at 0.
float F(RValue* a, int i) { return Arg_GetFloat(a, i); }
int32_t I(RValue* a, int i) { return Arg_GetInt32(a, i); }
bool B(RValue* a, int i) { return Arg_GetBool(a, i); }
// The cast keeps the bits, so a colour passed as -1 becomes 0xFFFFFFFF; callers mask or set the
// top byte where it matters.
uint32_t C(RValue* a, int i) { return uint32_t(Arg_GetInt32(a, i)); }

// The kind is checked before the cast because static_cast checks nothing itself. Null and objects
// of other kinds both give null, so callers need only one test.
CInstance* AsInstance(ZBObjectBase* self) {
  return self != nullptr && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

// The sprite index of argument i (a "sprite" reference or a number), checked
// against the table by the reader.
int32_t SpriteArg(RValue* a, int i) {
  return Arg_GetRef(a, i, REF_SPRITE, Sprite_TableSize(), nullptr, false, false);
}

// Argument 1 as a sub-image: a negative one on an instance takes the
// instance's image index.
float SubImage(ZBObjectBase* self, RValue* a) {
  // With -1 and an instance at image index 2.5 this gives 2.5. Without an instance the negative
  // value is kept and left to the sprite's draw method. Unlike InstanceSubimage, it neither adds
  // nor clears the wrapped frames of a skeleton.
  float sub = F(a, 1);
  if (sub < 0) {
    if (CInstance* inst = AsInstance(self)) sub = inst->GetImageIndex();
  }
  return sub;
}

// The sprite of argument 0, or null with "Unable to render sprite %d".
CSprite* SpriteOrReport(RValue* a) {
  const int32_t index = SpriteArg(a, 0);
  CSprite* s = Sprite_Get(index);
  // Execution can continue after the report, so null is still returned and each caller has to test
  // for it.
  if (s == nullptr) Error_ReportRuntime("Unable to render sprite %d\n", index);
  return s;
}

// Refuses vector and skeleton sprites with the built-in's own texts.
bool KindRefused(const CSprite* s, const char* builtin) {
  // Returns true after reporting, and the caller must then leave without drawing. The name passed
  // in is the script name, so the message points at the call the game made.
  if (s->kind == kSpriteKindVectorShapes || s->kind == kSpriteKindVector) {
    Error_ReportRuntime("%s: not supported for vector sprites", builtin);
    return true;
  }
  if (s->kind == kSpriteKindSkeleton) {
    Error_ReportRuntime("%s: not supported for skeleton based sprites", builtin);
    return true;
  }
  return false;
}

// ---- draw state and primitives ----

void F_SetColour(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Draw_SetColour(C(a, 0)); }
// Only the low 24 bits are returned, so a script never sees anything held in the top byte.
void F_GetColour(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
  Value_InitReal(r, Draw_GetColour() & 0xFFFFFF);
}
void F_SetAlpha(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Draw_SetAlpha(F(a, 0)); }
void F_GetAlpha(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_InitReal(r, Draw_GetAlpha()); }
void F_SetCirclePrecision(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_SetCirclePrecision(I(a, 0));
}
void F_GetCirclePrecision(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
  Value_InitReal(r, Draw_GetCirclePrecision());
}
void F_Point(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Draw_Point(F(a, 0), F(a, 1)); }
void F_PointColour(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_PointColour(F(a, 0), F(a, 1), C(a, 2));
}
void F_Line(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Draw_Line(F(a, 0), F(a, 1), F(a, 2), F(a, 3)); }
void F_LineColour(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_LineColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), C(a, 5));
}
void F_LineWidth(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_LineWidth(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}
void F_LineWidthColour(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_LineWidthColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), C(a, 5), C(a, 6));
}
void F_Arrow(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_Arrow(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}
void F_Rectangle(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_Rectangle(F(a, 0), F(a, 1), F(a, 2), F(a, 3), B(a, 4));
}
void F_RectangleColour(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_RectangleColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), C(a, 5), C(a, 6), C(a, 7), B(a, 8));
}
// The corner sizes are fixed at 10 by 10; the ext form below takes them from arguments 4 and 5,
// which moves its outline flag to 6.
void F_RoundRect(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_RoundRect(F(a, 0), F(a, 1), F(a, 2), F(a, 3), 10, 10, B(a, 4));
}
void F_RoundRectColour(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_RoundRectColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), 10, 10, C(a, 4), C(a, 5), B(a, 6));
}
// The flag is read as a number and compared with zero here, so 0.25 counts as set, where the
// boolean reader wants more than 0.5. The plain triangle does the same.
void F_RoundRectExt(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_RoundRect(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6) > 0);
}
// The two corner sizes push the colours to arguments 6 and 7 and the flag to 8, against 4, 5 and 6
// in the form without them.
void F_RoundRectColourExt(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_RoundRectColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), C(a, 7), B(a, 8));
}
void F_Triangle(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_Triangle(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6) > 0);
}
void F_TriangleColour(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_TriangleColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), C(a, 7), C(a, 8), B(a, 9));
}
void F_Circle(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_Circle(F(a, 0), F(a, 1), F(a, 2), B(a, 3));
}
void F_CircleColour(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_CircleColour(F(a, 0), F(a, 1), F(a, 2), C(a, 3), C(a, 4), B(a, 5));
}
void F_Ellipse(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_Ellipse(F(a, 0), F(a, 1), F(a, 2), F(a, 3), B(a, 4));
}
void F_EllipseColour(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_EllipseColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), C(a, 5), B(a, 6));
}
void F_Button(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_Button(F(a, 0), F(a, 1), F(a, 2), F(a, 3), B(a, 4));
}
void F_Healthbar(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  // The script gives two bar colours but Draw_Healthbar takes three, so the middle one is an even
  // merge of both. They are read into locals because each is used twice.
  const uint32_t minC = C(a, 6), maxC = C(a, 7);
  Draw_Healthbar(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), C(a, 5), minC, Colour_Merge(minC, maxC, 0.5f), maxC,
                 I(a, 8), B(a, 9), B(a, 10));
}

// ---- clears ----

void F_Clear(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Draw_Clear(C(a, 0) | 0xFF000000u); }
// Alpha goes along as its own argument, whereas draw_clear forces the top byte to 0xFF and so
// clears to opaque.
void F_ClearAlpha(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Draw_ClearAlpha(C(a, 0), F(a, 1)); }
void F_ClearDepth(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* a) {
  // The count is checked before the argument is read, so a wrong call reports and clears nothing.
  if (argc != 1) {
    Error_ReportRuntime("draw_clear_depth() - should be passed a single parameter");
    return;
  }
  Draw_ClearDepth(F(a, 0));
}
void F_ClearStencil(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* a) {
  if (argc != 1) {
    Error_ReportRuntime("draw_clear_stencil() - should be passed a single parameter");
    return;
  }
  Draw_ClearStencil(I(a, 0));
}
void F_ClearExt(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* a) {
  // An argument counts as absent if it was not passed or was passed as undefined. The count is
  // tested first, so no value past the end is read. The mask drops the top byte of the kind before
  // the comparison.
  auto present = [&](int i) { return argc > i && (a[i].kind & 0xFFFFFF) != VALUE_UNDEFINED; };
  const bool colour = present(0), alpha = present(1), depth = present(2), stencil = present(3);
  // Colour and alpha are cleared together as one word, so giving one without the other is an
  // error. After these two checks, colour being present means alpha is too, and the word below can
  // read both.
  if (colour && !alpha) {
    Error_ReportRuntime("draw_clear_ext() - argument alpha must be specified if argument col is not undefined");
    return;
  }
  if (alpha && !colour) {
    Error_ReportRuntime("draw_clear_ext() - argument col must be specified if argument alpha is not undefined");
    return;
  }
  // The shift binds tighter than the or, so the alpha byte lands above the colour: 0x80 over
  // 0x0000FF gives 0x800000FF.
  const uint32_t word = colour ? C(a, 0) | Alpha_ToByte(F(a, 1)) << 24 : 0;
  // Each value travels with a flag saying whether to clear that part, and the zeros are only
  // fillers for absent ones. A script can thus clear depth alone by passing undefined for colour
  // and alpha.
  Draw_ClearExt(colour, word, depth, depth ? F(a, 2) : 0, stencil, stencil ? I(a, 3) : 0);
}

// ---- primitive builder ----

void F_PrimitiveBegin(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  // A null texture argument starts an untextured primitive.
  Draw_PrimitiveBegin(I(a, 0), nullptr);
}
void F_PrimitiveBeginTexture(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  // The argument is passed on by address, unread, so interpreting the texture value is left to
  // Draw_PrimitiveBegin.
  Draw_PrimitiveBegin(I(a, 0), &a[1]);
}
void F_Vertex(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Draw_Vertex(F(a, 0), F(a, 1)); }
// Each vertex brings its own colour and alpha here; draw_vertex passes a position only.
void F_VertexColour(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_VertexColour(F(a, 0), F(a, 1), C(a, 2), F(a, 3));
}
void F_VertexTexture(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_VertexTexture(F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}
void F_VertexTextureColour(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  Draw_VertexTextureColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), F(a, 5));
}
// Takes no arguments, because the primitive being built is kept by the drawing code between these
// separate script calls.
void F_PrimitiveEnd(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Draw_PrimitiveEnd(); }
void F_EnableCornerId(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) { Draw_SetCornerIdMode(B(a, 0)); }

// ---- sprites ----

void F_DrawSelf(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
  // Called on anything that is not an instance, this does nothing and reports nothing.
  if (CInstance* inst = AsInstance(self)) Draw_Self(inst);
}

// Uses the simple draw, which takes no scale, angle or colour. It leaves the current instance as
// it was, unlike draw_sprite_ext.
void F_DrawSprite(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* a) {
  CSprite* s = SpriteOrReport(a);
  if (s != nullptr) s->Draw(SubImage(self, a), F(a, 2), F(a, 3));
}

// Self, when it is an instance showing this sprite, is the skeleton instance
// drawn (its pose and attachments); otherwise none is.
void DrawSpriteExtAs(CInstance* inst, CSprite* s, float subimage, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha) {
  // The sprite is known to be non-null here, so an instance with no sprite can't match by null
  // equalling null. Without a match the current instance is cleared for the draw, so a skeleton
  // does not act on whichever instance was published before. The old value is put back afterwards.
  CInstance* previous = Draw_CurrentInstance;
  Draw_CurrentInstance = inst != nullptr && Sprite_Get(inst->spriteIndex) == s ? inst : nullptr;
  s->DrawExt(subimage, x, y, xscale, yscale, angle, colour, alpha);
  Draw_CurrentInstance = previous;
}

void F_DrawSpriteExt(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* a) {
  CSprite* s = SpriteOrReport(a);
  if (s != nullptr)
    DrawSpriteExtAs(AsInstance(self), s, SubImage(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), C(a, 7),
                    F(a, 8));
}

void F_DrawSpriteGeneral(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* a) {
  // The sprite is fetched directly rather than through SpriteOrReport, so an index with no sprite
  // is skipped without a message. The two part built-ins below do the same.
  CSprite* s = Sprite_Get(SpriteArg(a, 0));
  if (s == nullptr || KindRefused(s, "draw_sprite_general")) return;
  // Arguments 2 to 5 are the source rectangle, 6 and 7 the position, 8 and 9 the scales, 10 the
  // angle in degrees, 11 to 14 the corner colours and 15 the alpha.
  s->DrawGeneral(SubImage(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9),
                 F(a, 10), C(a, 11), C(a, 12), C(a, 13), C(a, 14), F(a, 15));
}

void F_DrawSpritePart(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* a) {
  CSprite* s = Sprite_Get(SpriteArg(a, 0));
  if (s == nullptr || KindRefused(s, "draw_sprite_part")) return;
  // The plain form is the ext form at scale 1, in white, with the current draw alpha.
  s->DrawPart(SubImage(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), 1, 1, kWhite,
              Draw_GetAlpha());
}

void F_DrawSpritePartExt(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* a) {
  CSprite* s = Sprite_Get(SpriteArg(a, 0));
  if (s == nullptr || KindRefused(s, "draw_sprite_part_ext")) return;
  s->DrawPart(SubImage(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9), C(a, 10),
              F(a, 11));
}

void F_DrawSpritePos(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* a) {
  CSprite* s = Sprite_Get(SpriteArg(a, 0));
  // A missing sprite has its own message here, without the index.
  if (s == nullptr) {
    Error_ReportRuntime("Trying to draw non-existing sprite.");
    return;
  }
  if (KindRefused(s, "draw_sprite_pos")) return;
  // Arguments 2 to 9 are the four corners as x and y pairs, and 10 is the alpha.
  s->DrawPos(SubImage(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9), F(a, 10));
}

// Skeleton sprites are reported, and drawn when the report is ignored.
void Stretched(ZBObjectBase* self, RValue* a, const char* builtin, uint32_t colour, float alpha) {
  CSprite* s = SpriteOrReport(a);
  if (s == nullptr) return;
  // There is no return after this report, which is what lets the draw go ahead. Vector sprites
  // need no check, because DrawStretched handles them by scaling.
  if (s->kind == kSpriteKindSkeleton) Error_ReportRuntime("%s: not supported for skeleton based sprites", builtin);
  s->DrawStretched(SubImage(self, a), F(a, 2), F(a, 3), F(a, 4), F(a, 5), colour, alpha);
}

void F_DrawSpriteStretched(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* a) {
  Stretched(self, a, "draw_sprite_stretched", kWhite, Draw_GetAlpha());
}

void F_DrawSpriteStretchedExt(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* a) {
  Stretched(self, a, "draw_sprite_stretched_ext", C(a, 6), F(a, 7));
}

void Tiled(ZBObjectBase* self, RValue* a, const char* builtin, float xs, float ys, uint32_t colour, float alpha) {
  // The room supplies the area to tile, so without one nothing is drawn. This comes before the
  // sprite lookup, so a bad index goes unreported when there is no room.
  if (CurrentRoom == nullptr) return;
  CSprite* s = SpriteOrReport(a);
  if (s == nullptr) return;
  if (s->kind == kSpriteKindSkeleton) Error_ReportRuntime("%s: not supported for skeleton based sprites", builtin);
  // Tiles in both directions over the rectangle from (0, 0) to the room's size, whatever part of
  // it is in view.
  s->DrawTiled(SubImage(self, a), F(a, 2), F(a, 3), xs, ys, true, true, 0, 0, float(CurrentRoom->width),
               float(CurrentRoom->height), colour, alpha);
}

void F_DrawSpriteTiled(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* a) {
  Tiled(self, a, "draw_sprite_tiled", 1, 1, kWhite, Draw_GetAlpha());
}

void F_DrawSpriteTiledExt(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue* a) {
  // The scales come from arguments 4 and 5, so colour and alpha sit at 6 and 7, the same places as
  // in draw_sprite_stretched_ext.
  Tiled(self, a, "draw_sprite_tiled_ext", F(a, 4), F(a, 5), C(a, 6), F(a, 7));
}

// ---- surfaces ----

const char* const kNoSurface = "Trying to use non-existing surface.";

// The id is stored before the check, so it is filled in on failure too; callers use it only when
// the result is true. On false the error has already been reported.
bool SurfaceArg(RValue* a, int32_t* id) {
  *id = int32_t(Arg_GetRefIndex(a, 0, REF_SURFACE, false));
  if (Surface_Exists(*id)) return true;
  Error_ReportRuntime("%s", kNoSurface);
  return false;
}

void F_DrawSurface(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  int32_t id;
  // Surfaces have no sub-image, so the position starts at argument 1, one place earlier than for
  // sprites.
  if (SurfaceArg(a, &id)) Draw_Surface(id, F(a, 1), F(a, 2));
}
void F_DrawSurfaceExt(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  int32_t id;
  if (SurfaceArg(a, &id)) Draw_SurfaceExt(id, F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), F(a, 7));
}
void F_DrawSurfaceStretched(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  int32_t id;
  // Drawn in white with the current draw alpha; the ext form takes both from arguments 5 and 6.
  if (SurfaceArg(a, &id)) Draw_SurfaceStretched(id, F(a, 1), F(a, 2), F(a, 3), F(a, 4), kWhite, Draw_GetAlpha());
}
void F_DrawSurfaceStretchedExt(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  int32_t id;
  if (SurfaceArg(a, &id)) Draw_SurfaceStretched(id, F(a, 1), F(a, 2), F(a, 3), F(a, 4), C(a, 5), F(a, 6));
}
void F_DrawSurfacePart(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  int32_t id;
  // Arguments 1 to 4 are the source rectangle and 5 and 6 the position, with both scales fixed at
  // 1.
  if (SurfaceArg(a, &id))
    Draw_SurfacePart(id, F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), 1, 1, kWhite, Draw_GetAlpha());
}
void F_DrawSurfacePartExt(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  int32_t id;
  if (SurfaceArg(a, &id))
    Draw_SurfacePart(id, F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), C(a, 9), F(a, 10));
}
void F_DrawSurfaceGeneral(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  int32_t id;
  // The layout is that of draw_sprite_general moved down by one, so the corner colours are 10 to
  // 13 and alpha is 14.
  if (SurfaceArg(a, &id))
    Draw_SurfaceGeneral(id, F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9),
                        C(a, 10), C(a, 11), C(a, 12), C(a, 13), F(a, 14));
}
void F_DrawSurfaceTiled(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  int32_t id;
  // The room is tested first, so outside a room a missing surface is not reported either.
  if (CurrentRoom != nullptr && SurfaceArg(a, &id)) Draw_SurfaceTiled(id, F(a, 1), F(a, 2), 1, 1, kWhite, Draw_GetAlpha());
}
void F_DrawSurfaceTiledExt(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* a) {
  int32_t id;
  if (CurrentRoom != nullptr && SurfaceArg(a, &id))
    Draw_SurfaceTiled(id, F(a, 1), F(a, 2), F(a, 3), F(a, 4), C(a, 5), F(a, 6));
}

// One built-in as the registration loop reads it. colorName is null where the name has only one
// spelling.
struct Row {
  const char* name;
  const char* colorName;  // the name with "color", for names with "colour"
  BuiltinRoutine routine;
  // The argument count given at registration. For a fixed count it must cover the highest index
  // the routine reads: draw_sprite_general reads up to argument 15 and so has 16.
  int32_t args;
};

// The order matters, as rows are registered from top to bottom and the text built-ins are slotted
// in at draw_primitive_begin. Only draw_clear_ext has -1, because its arguments are optional and
// it works out from argc which were given. A new routine that reads another argument needs its
// count raised here as well.
const Row kRows[] = {
    {"draw_set_colour", "draw_set_color", F_SetColour, 1},
    {"draw_get_colour", "draw_get_color", F_GetColour, 0},
    {"draw_set_alpha", nullptr, F_SetAlpha, 1},
    {"draw_get_alpha", nullptr, F_GetAlpha, 0},
    {"draw_set_circle_precision", nullptr, F_SetCirclePrecision, 1},
    {"draw_get_circle_precision", nullptr, F_GetCirclePrecision, 0},
    {"draw_point", nullptr, F_Point, 2},
    {"draw_point_colour", "draw_point_color", F_PointColour, 3},
    {"draw_line", nullptr, F_Line, 4},
    {"draw_line_colour", "draw_line_color", F_LineColour, 6},
    {"draw_line_width", nullptr, F_LineWidth, 5},
    {"draw_line_width_colour", "draw_line_width_color", F_LineWidthColour, 7},
    {"draw_arrow", nullptr, F_Arrow, 5},
    {"draw_rectangle", nullptr, F_Rectangle, 5},
    {"draw_rectangle_colour", "draw_rectangle_color", F_RectangleColour, 9},
    {"draw_roundrect", nullptr, F_RoundRect, 5},
    {"draw_roundrect_colour", "draw_roundrect_color", F_RoundRectColour, 7},
    {"draw_roundrect_ext", nullptr, F_RoundRectExt, 7},
    {"draw_roundrect_colour_ext", "draw_roundrect_color_ext", F_RoundRectColourExt, 9},
    {"draw_triangle", nullptr, F_Triangle, 7},
    {"draw_triangle_colour", "draw_triangle_color", F_TriangleColour, 10},
    {"draw_circle", nullptr, F_Circle, 4},
    {"draw_circle_colour", "draw_circle_color", F_CircleColour, 6},
    {"draw_ellipse", nullptr, F_Ellipse, 5},
    {"draw_ellipse_colour", "draw_ellipse_color", F_EllipseColour, 7},
    {"draw_button", nullptr, F_Button, 5},
    {"draw_healthbar", nullptr, F_Healthbar, 11},
    {"draw_clear", nullptr, F_Clear, 1},
    {"draw_clear_alpha", nullptr, F_ClearAlpha, 2},
    {"draw_clear_depth", nullptr, F_ClearDepth, 1},
    {"draw_clear_stencil", nullptr, F_ClearStencil, 1},
    {"draw_clear_ext", nullptr, F_ClearExt, -1},
    {"draw_primitive_begin", nullptr, F_PrimitiveBegin, 1},
    {"draw_primitive_begin_texture", nullptr, F_PrimitiveBeginTexture, 2},
    {"draw_vertex", nullptr, F_Vertex, 2},
    {"draw_vertex_colour", "draw_vertex_color", F_VertexColour, 4},
    {"draw_vertex_texture", nullptr, F_VertexTexture, 4},
    {"draw_vertex_texture_colour", "draw_vertex_texture_color", F_VertexTextureColour, 6},
    {"draw_primitive_end", nullptr, F_PrimitiveEnd, 0},
    {"shader_enable_corner_id", nullptr, F_EnableCornerId, 1},
    {"draw_self", nullptr, F_DrawSelf, 0},
    {"draw_sprite", nullptr, F_DrawSprite, 4},
    {"draw_sprite_ext", nullptr, F_DrawSpriteExt, 9},
    {"draw_sprite_general", nullptr, F_DrawSpriteGeneral, 16},
    {"draw_sprite_part", nullptr, F_DrawSpritePart, 8},
    {"draw_sprite_part_ext", nullptr, F_DrawSpritePartExt, 12},
    {"draw_sprite_pos", nullptr, F_DrawSpritePos, 11},
    {"draw_sprite_stretched", nullptr, F_DrawSpriteStretched, 6},
    {"draw_sprite_stretched_ext", nullptr, F_DrawSpriteStretchedExt, 8},
    {"draw_sprite_tiled", nullptr, F_DrawSpriteTiled, 4},
    {"draw_sprite_tiled_ext", nullptr, F_DrawSpriteTiledExt, 8},
    {"draw_surface", nullptr, F_DrawSurface, 3},
    {"draw_surface_ext", nullptr, F_DrawSurfaceExt, 8},
    {"draw_surface_stretched", nullptr, F_DrawSurfaceStretched, 5},
    {"draw_surface_stretched_ext", nullptr, F_DrawSurfaceStretchedExt, 7},
    {"draw_surface_part", nullptr, F_DrawSurfacePart, 7},
    {"draw_surface_part_ext", nullptr, F_DrawSurfacePartExt, 11},
    {"draw_surface_general", nullptr, F_DrawSurfaceGeneral, 15},
    {"draw_surface_tiled", nullptr, F_DrawSurfaceTiled, 3},
    {"draw_surface_tiled_ext", nullptr, F_DrawSurfaceTiledExt, 7},
};

}  // namespace

// The instance must not be null, as it is read at once. An instance without a sprite draws nothing
// and leaves the current instance untouched.
void Draw_Self(CInstance* inst) {
  CSprite* s = Sprite_Get(inst->spriteIndex);
  if (s == nullptr) return;
  // A skeleton sprite poses and raises its events on the instance drawn.
  // The instance published before is put back afterwards rather than none
  // left: draw_self may run inside a pose, from game code that one of the
  // pose's events raised, and clearing the current instance there would
  // send the pose's later events to no instance and lose them.
  CInstance* previous = Draw_CurrentInstance;
  Draw_CurrentInstance = inst;
  // InstanceSubimage is called here rather than reading the image index directly, so a skeleton
  // also receives its wrapped frames. That clears them, so drawing the same instance again at once
  // does not deliver them twice.
  s->DrawExt(s->InstanceSubimage(inst), inst->x, inst->y, inst->imageXScale, inst->imageYScale, inst->imageAngle,
             inst->imageBlend, inst->imageAlpha);
  Draw_CurrentInstance = previous;
}

void Draw_RegisterBuiltins() {
  for (const Row& row : kRows) {
    // The font, alignment and text rows come before the primitive builder.
    if (row.routine == F_PrimitiveBegin) Text_RegisterDrawBuiltins();
    Builtin_Register(row.name, row.routine, row.args);
    // Both spellings get the same routine and argument count, so they behave alike in scripts.
    if (row.colorName != nullptr) Builtin_Register(row.colorName, row.routine, row.args);
  }
}
