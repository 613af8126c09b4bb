// The font and text built-ins of the graphics registration: the text-drawing
// family with the font and alignment setters, and the font queries, SDF
// switches and text measurers.
#include <cmath>
#include <cstdint>
#include <string>

#include "runner/base/Console.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Internal.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/SpriteDraw.h"

namespace {

// Gives every routine here the signature that Builtin_Register is handed through Row::routine. The
// two object parameters are unnamed because no routine in this file uses them. Result, argc and
// args stay named, so a routine that ignores one casts it to void.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

// Both bounds are inclusive. F_FontSDFSpread accepts 2 and 32 and turns away 1 and 33.
constexpr int32_t kMinSpread = 2, kMaxSpread = 32;

float F(const RValue* a, int i) { return Arg_GetFloat(a, i); }
int32_t I(const RValue* a, int i) { return Arg_GetInt32(a, i); }
// Colours are read as signed 32-bit integers and then reinterpreted, so the bit pattern is kept
// even when the top bit is set.
uint32_t C(const RValue* a, int i) { return uint32_t(Arg_GetInt32(a, i)); }

// A font argument: a font reference or index, checked against the table.
CFontKW* FontArg(const RValue* args, int i) {
  // Callers must test the result for null. Whether a missing font is reported is left to them:
  // F_FontGetInfo returns silently, while TextureFontArg and NamedFontArg raise an error.
  return Font_Get(Arg_GetRef(args, i, REF_FONT, Font_Count(), nullptr, false, false));
}

// ---- drawing ----

KW_BUILTIN(F_SetFont) {
  (void)result;
  // Only the low 32 bits are kept, so an index of -1 stays -1 and selects no font, which makes the
  // next text operation use the built-in default. Unlike FontArg, nothing here looks the index up
  // in the font table.
  if (argc >= 1) Font_SetCurrent(int32_t(Arg_GetRefIndex(args, 0, REF_FONT, true) & 0xFFFFFFFF));
}
KW_BUILTIN(F_GetFont) { Value_InitRefTyped(result, REF_FONT, Font_GetCurrent()); }
KW_BUILTIN(F_SetHAlign) { Text_SetHAlign(I(args, 0)); (void)result, (void)argc; }
KW_BUILTIN(F_SetVAlign) { Text_SetVAlign(I(args, 0)); (void)result, (void)argc; }
KW_BUILTIN(F_GetHAlign) { Value_SetReal(result, Text_GetHAlign()); (void)args, (void)argc; }
KW_BUILTIN(F_GetVAlign) { Value_SetReal(result, Text_GetVAlign()); (void)args, (void)argc; }

KW_BUILTIN(F_DrawText) {
  (void)result, (void)argc;
  // The pair -1, -1 stands in for separation and wrap width. F_StringWidth and F_StringHeight pass
  // the same pair, so plain drawing and plain measuring work from the same settings; change them
  // together.
  Text_Draw(F(args, 0), F(args, 1), Arg_GetString(args, 2), -1, -1);
}
KW_BUILTIN(F_DrawTextExt) {
  (void)result, (void)argc;
  Text_Draw(F(args, 0), F(args, 1), Arg_GetString(args, 2), I(args, 3), I(args, 4));
}
KW_BUILTIN(F_DrawTextColour) {
  (void)result, (void)argc;
  Text_DrawColours(F(args, 0), F(args, 1), Arg_GetString(args, 2), -1, -1, C(args, 3), C(args, 4), C(args, 5),
                   C(args, 6), F(args, 7));
}
KW_BUILTIN(F_DrawTextExtColour) {
  (void)result, (void)argc;
  // Separation and wrap width sit at 3 and 4 in every "ext" form, which moves all later arguments
  // up by two: the colours start at 5 here but at 3 in F_DrawTextColour.
  Text_DrawColours(F(args, 0), F(args, 1), Arg_GetString(args, 2), I(args, 3), I(args, 4), C(args, 5), C(args, 6),
                   C(args, 7), C(args, 8), F(args, 9));
}
KW_BUILTIN(F_DrawTextTransformed) {
  (void)result, (void)argc;
  Text_DrawTransformed(F(args, 0), F(args, 1), Arg_GetString(args, 2), -1, -1, F(args, 3), F(args, 4), F(args, 5));
}
KW_BUILTIN(F_DrawTextExtTransformed) {
  (void)result, (void)argc;
  Text_DrawTransformed(F(args, 0), F(args, 1), Arg_GetString(args, 2), I(args, 3), I(args, 4), F(args, 5),
                       F(args, 6), F(args, 7));
}
KW_BUILTIN(F_DrawTextTransformedColour) {
  (void)result, (void)argc;
  Text_DrawTransformedColours(F(args, 0), F(args, 1), Arg_GetString(args, 2), -1, -1, F(args, 3), F(args, 4),
                              F(args, 5), C(args, 6), C(args, 7), C(args, 8), C(args, 9), F(args, 10));
}
KW_BUILTIN(F_DrawTextExtTransformedColour) {
  (void)result, (void)argc;
  // The argument order is position, text, separation, wrap width, x scale, y scale, angle, four
  // colours, alpha. The last index read is 12, hence the count of 13 in kDrawRows.
  Text_DrawTransformedColours(F(args, 0), F(args, 1), Arg_GetString(args, 2), I(args, 3), I(args, 4), F(args, 5),
                              F(args, 6), F(args, 7), C(args, 8), C(args, 9), C(args, 10), C(args, 11), F(args, 12));
}

// One built-in to register. A null colorName means the built-in has a single spelling. An args
// value of -1 is used by font_enable_effects, whose routine looks at argc itself to find its
// optional argument.
struct Row {
  const char* name;
  const char* colorName;  // the name with "color", for names with "colour"
  BuiltinRoutine routine;
  int32_t args;
};

// The routines mostly index args without looking at argc, so each count here has to cover the
// highest index its routine reads. The 14 rows register 18 names, as four of them carry a second
// spelling.
const Row kDrawRows[] = {
    {"draw_set_font", nullptr, F_SetFont, 1},
    {"draw_get_font", nullptr, F_GetFont, 0},
    {"draw_set_halign", nullptr, F_SetHAlign, 1},
    {"draw_set_valign", nullptr, F_SetVAlign, 1},
    {"draw_get_halign", nullptr, F_GetHAlign, 0},
    {"draw_get_valign", nullptr, F_GetVAlign, 0},
    {"draw_text", nullptr, F_DrawText, 3},
    {"draw_text_ext", nullptr, F_DrawTextExt, 5},
    {"draw_text_colour", "draw_text_color", F_DrawTextColour, 8},
    {"draw_text_ext_colour", "draw_text_ext_color", F_DrawTextExtColour, 10},
    {"draw_text_transformed", nullptr, F_DrawTextTransformed, 6},
    {"draw_text_ext_transformed", nullptr, F_DrawTextExtTransformed, 8},
    {"draw_text_transformed_colour", "draw_text_transformed_color", F_DrawTextTransformedColour, 11},
    {"draw_text_ext_transformed_colour", "draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13},
};

// ---- font queries ----

// x and y of a glyph on its texture: plus the page entry's left and top.
void GlyphPosition(const CFontKW* f, const FontGlyph* g, double* x, double* y) {
  *x = g->x;
  *y = g->y;
  // Package glyph positions are relative to the font's image, so an entry at sourceX 100 puts a
  // glyph with x 5 at 105 on the page. A FreeType font has no entry: its positions are already in
  // the cache texture, and are -1 while the glyph is not cached.
  if (f->entry != nullptr) {
    *x += f->entry->sourceX;
    *y += f->entry->sourceY;
  }
}

// Adds one glyph to the "glyphs" struct as a nested struct, keyed by its character.
void AddGlyph(ZBObjectBase* glyphs, const CFontKW* f, const FontGlyph* g) {
  RValue v{};
  Value_MakeStruct(&v);
  ZBObjectBase* s = v.obj;
  if (f->IsSpriteFont()) {
    // A sprite font's w holds the frame that draws the glyph, not a width, so "char" is a frame
    // number here and the image fields are left out.
    s->AddReal("char", g->w, 0);
  } else {
    double x, y;
    GlyphPosition(f, g, &x, &y);
    s->AddReal("char", g->ch, 0);
    s->AddReal("x", x, 0);
    s->AddReal("y", y, 0);
    s->AddInt("w", g->w, 0);
    s->AddInt("h", g->h, 0);
    s->AddInt("shift", g->shift, 0);
    s->AddInt("offset", g->offset, 0);
    s->AddInt("yoffset", g->yoffset, 0);
    if (g->kerningCount > 0) {
      // Pairs are flattened into one array of alternating values: (65, -1) and (86, -2) become
      // [65, -1, 86, -2]. A glyph without pairs gets no "kerning" key at all, so readers must
      // check for it.
      std::vector<double> pairs;
      for (int16_t k = 0; k < g->kerningCount; ++k) {
        pairs.push_back(g->Kerning()[k].other);
        pairs.push_back(g->Kerning()[k].amount);
      }
      RValue arr{};
      Array_CreateFromReals(&arr, int(pairs.size()), pairs.data());
      s->AddValue("kerning", &arr, 0);
      Value_Free(&arr);
    }
  }
  // The key is the character as a one-character text.
  std::string key;
  // Encodes the character as UTF-8. Since ch is 16 bits wide, three bytes are enough: U+00E9 gives
  // C3 A9 and U+25AF gives E2 96 AF.
  const uint32_t c = g->ch;
  if (c < 0x80) key += char(c);
  else if (c < 0x800) key += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
  else key += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
  glyphs->AddValue(key.c_str(), &v, 0);
  Value_Free(&v);
}

KW_BUILTIN(F_FontGetInfo) {
  (void)argc;
  CFontKW* f = FontArg(args, 0);
  if (f == nullptr) return;
  Value_MakeStruct(result);
  ZBObjectBase* s = result->obj;
  s->AddInt("ascenderOffset", f->ascenderOffset, 0);
  s->AddInt("ascender", f->ascender, 0);
  s->AddReal("size", f->size, 0);
  // A reference packs its type in the high 32 bits and the index in the low 32. The cast to
  // uint32_t stops an index of -1, as on a font not made from a sprite, from sign-extending over
  // the type bits.
  s->AddRef("spriteIndex", int64_t(uint64_t(REF_SPRITE) << 32 | uint32_t(f->spriteIndex)), 0);
  s->AddReal("texture", f->GlyphTextureId(), 0);
  s->AddString("name", f->name != nullptr ? f->name : "", 0);
  s->AddBool("bold", f->bold, 0);
  s->AddBool("italic", f->italic, 0);
  s->AddBool("freetype", f->IsFreeType(), 0);
  s->AddInt("sdfSpread", f->sdfSpread, 0);
  s->AddBool("sdfEnabled", f->sdfEnabled, 0);
  s->AddBool("effectsEnabled", f->effects.effectsEnabled, 0);
  RValue fx{};
  f->GetEffectsInfo(&fx);
  s->AddValue("effectParams", &fx, 0);
  Value_Free(&fx);
  RValue glyphs{};
  Value_MakeStruct(&glyphs);
  // Walks the table without calling FindGlyph, so asking for the information rasterises nothing
  // and leaves the glyph cache as it was. Null table slots are skipped.
  for (int32_t i = 0; i < f->glyphCount; ++i)
    if (f->glyphs[i] != nullptr) AddGlyph(glyphs.obj, f, f->glyphs[i]);
  s->AddValue("glyphs", &glyphs, 0);
  Value_Free(&glyphs);
}

// On a missing font the error is raised here and null returned; the callers then leave without
// writing result.
CFontKW* TextureFontArg(const RValue* args) {
  CFontKW* f = FontArg(args, 0);
  if (f == nullptr) Error_ReportRuntime("trying to get texture from non-existing font");
  return f;
}

KW_BUILTIN(F_FontGetTexture) {
  (void)argc;
  CFontKW* f = TextureFontArg(args);
  if (f == nullptr) return;
  // The fields of result are written directly below, so whatever it held is released first.
  Value_Free(result);
  result->kind = VALUE_PTR;
  result->flags = 0;
  // The pointer carries one of two things: the address of the page entry, or, for a font without
  // one, the texture id itself stored as a pointer value. The second form must not be
  // dereferenced; with no cache texture it is -1.
  result->ptr = f->entry != nullptr ? static_cast<void*>(f->entry)
                                    : reinterpret_cast<void*>(intptr_t(f->textureId));
}

KW_BUILTIN(F_FontGetUVs) {
  (void)argc;
  CFontKW* f = TextureFontArg(args);
  if (f == nullptr) return;
  // The whole texture is the answer when the font has no entry or its page is unavailable. The
  // size test below also keeps the divisions from dividing by zero.
  double uv[4] = {0, 0, 1, 1};
  const TextureSlot* page = f->entry != nullptr ? GR_Texture_Get(f->entry->texturePage) : nullptr;
  if (page != nullptr && page->width > 0 && page->height > 0) {
    const TexturePageEntry* e = f->entry;
    const float w = float(page->width), h = float(page->height);
    // Left, top, right and bottom as fractions of the page: a 512 by 256 entry at (256, 0) on a
    // 1024 by 1024 page gives 0.25, 0, 0.75, 0.25.
    uv[0] = float(e->sourceX) / w;
    uv[1] = float(e->sourceY) / h;
    uv[2] = float(e->sourceX + e->sourceWidth) / w;
    uv[3] = float(e->sourceY + e->sourceHeight) / h;
  }
  Array_CreateFromReals(result, 4, uv);
}

KW_BUILTIN(F_FontCacheGlyph) {
  (void)argc;
  CFontKW* f = TextureFontArg(args);
  if (f == nullptr) return;
  // Passing true rasterises a FreeType glyph that is not cached yet, so its position is known
  // afterwards. The position holds only until the cell is reused for another glyph. A character
  // the font lacks may yield the position of U+25AF instead.
  const FontGlyph* g = f->FindGlyph(uint32_t(Arg_GetInt32(args, 1)), true);
  if (g == nullptr) return;
  double x, y;
  GlyphPosition(f, g, &x, &y);
  Value_MakeStruct(result);
  result->obj->AddReal("x", x, 0);
  result->obj->AddReal("y", y, 0);
}

// The font of a built-in whose missing font reports "<name>() - font not found".
CFontKW* NamedFontArg(const RValue* args, const char* builtin) {
  CFontKW* f = FontArg(args, 0);
  if (f == nullptr) Error_ReportRuntime("%s() - font not found", builtin);
  return f;
}

KW_BUILTIN(F_FontEnableEffects) {
  (void)result;
  CFontKW* f = NamedFontArg(args, "font_enable_effects");
  if (f == nullptr) return;
  f->effects.effectsEnabled = Arg_GetBool(args, 1);
  // The parameter struct is optional. Without it, or with a value of another kind, only the switch
  // changes and the stored effect values stay.
  if (argc >= 3 && Value_Kind(&args[2]) == VALUE_OBJECT) f->SetEffects(&args[2]);
}

KW_BUILTIN(F_FontEnableSDF) {
  (void)result, (void)argc;
  CFontKW* f = NamedFontArg(args, "font_enable_sdf");
  if (f == nullptr) return;
  // Package and sprite fonts have no glyph cache to make new images in, so the switch is refused
  // and the font left unchanged.
  if (!f->IsFreeType()) {
    Error_ReportRuntime(
        "font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for freetype fonts added "
        "using font_add()");
    return;
  }
  f->SetSDF(Arg_GetBool(args, 1));
}

KW_BUILTIN(F_FontGetSDFEnabled) {
  (void)argc;
  CFontKW* f = NamedFontArg(args, "font_get_sdf_enabled");
  if (f != nullptr) Value_SetReal(result, f->sdfEnabled ? 1 : 0);
}

KW_BUILTIN(F_FontGetSDFSpread) {
  (void)argc;
  CFontKW* f = NamedFontArg(args, "font_get_sdf_spread");
  // Reports the stored field, which can differ from DrawSpread, the value glyphs are really made
  // with when a font from a file was never given a spread.
  if (f != nullptr) Value_SetReal(result, f->sdfSpread);
}

KW_BUILTIN(F_FontSDFSpread) {
  (void)result, (void)argc;
  CFontKW* f = NamedFontArg(args, "font_sdf_spread");
  if (f == nullptr) return;
  if (!f->IsFreeType()) {
    Error_ReportRuntime(
        "font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using font_add()");
    return;
  }
  const int32_t spread = Arg_GetInt32(args, 1);
  if (spread < kMinSpread || spread > kMaxSpread) {
    // A bad spread is only logged to the console, not raised as a runtime error as the wrong kind
    // of font is. The old spread stays in force.
    Console_Printf("font_sdf_spread() - specified spread value %d out of range (must be between %d and %d)\n", spread,
                   kMinSpread, kMaxSpread);
    return;
  }
  f->SetSpread(spread);
}

// Clamped to the signed 32-bit range, then rounded half away from zero.
int32_t ClampedRound(const RValue* args, int i) {
  double d = Arg_GetReal(args, i);
  // NaN would pass both range tests below, and converting it to an integer is undefined, so it is
  // caught first.
  if (std::isnan(d)) return 0;
  d = std::round(d);
  // Range is tested after rounding, so 2147483646.5, which rounds up to 2147483647, is caught here
  // too. Only values that fit reach the cast. Halves go away from zero: 2.5 gives 3 and -2.5 gives
  // -3.
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return int32_t(d);
}

KW_BUILTIN(F_StringWidth) { (void)argc; Value_SetReal(result, Text_GetWidth(Arg_GetString(args, 0), -1, -1)); }
KW_BUILTIN(F_StringHeight) { (void)argc; Value_SetReal(result, Text_GetHeight(Arg_GetString(args, 0), -1, -1)); }
KW_BUILTIN(F_StringWidthExt) {
  (void)argc;
  // Separation and wrap width go through ClampedRound here, while F_DrawTextExt reads them with
  // Arg_GetInt32.
  Value_SetReal(result, Text_GetWidth(Arg_GetString(args, 0), ClampedRound(args, 1), ClampedRound(args, 2)));
}
KW_BUILTIN(F_StringHeightExt) {
  (void)argc;
  Value_SetReal(result, Text_GetHeight(Arg_GetString(args, 0), ClampedRound(args, 1), ClampedRound(args, 2)));
}

const Row kFontRows[] = {
    {"font_get_info", nullptr, F_FontGetInfo, 1},
    {"font_get_texture", nullptr, F_FontGetTexture, 1},
    {"font_get_uvs", nullptr, F_FontGetUVs, 1},
    {"font_cache_glyph", nullptr, F_FontCacheGlyph, 2},
    {"font_enable_effects", nullptr, F_FontEnableEffects, -1},
    {"font_enable_sdf", nullptr, F_FontEnableSDF, 2},
    {"font_get_sdf_enabled", nullptr, F_FontGetSDFEnabled, 1},
    {"font_get_sdf_spread", nullptr, F_FontGetSDFSpread, 1},
    {"font_sdf_spread", nullptr, F_FontSDFSpread, 2},
    {"string_width", nullptr, F_StringWidth, 1},
    {"string_height", nullptr, F_StringHeight, 1},
    {"string_width_ext", nullptr, F_StringWidthExt, 3},
    {"string_height_ext", nullptr, F_StringHeightExt, 3},
};

// N is deduced from the array, so a row added to either table is registered without a count to
// update. Names are registered in table order, each second spelling directly after the first with
// the same routine and argument count.
template <size_t N>
void RegisterRows(const Row (&rows)[N]) {
  for (const Row& row : rows) {
    Builtin_Register(row.name, row.routine, row.args);
    if (row.colorName != nullptr) Builtin_Register(row.colorName, row.routine, row.args);
  }
}

}  // namespace

void Text_RegisterDrawBuiltins() { RegisterRows(kDrawRows); }
void Font_RegisterBuiltins() { RegisterRows(kFontRows); }
