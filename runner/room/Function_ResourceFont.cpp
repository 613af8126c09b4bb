// The font_* resource built-ins and the font kind of the asset lookup.
//
// The font table belongs to the font area (runner/font). A build without that
// area has no fonts: every font index is missing, font_add fails and the
// sprite fonts cannot be made, each answering as the rows say for a missing
// font.
#include <stdint.h>

#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Resource_Internal.h"
#include "runner/sprite/Sprite.h"

#if __has_include("runner/font/Font.h")
#include "runner/font/Font.h"
// The macro is defined in both cases, as 1 or 0, so it must be tested with #if. An #ifdef would be
// true in either build.
#define KW_FONT_TABLE 1
#else
#define KW_FONT_TABLE 0
#endif

namespace {

// What the rows read of one font.
struct FontFacts {
    // These defaults double as the answers for a missing font: an empty face name, size 0, neither
    // bold nor italic, and -1 for both ends of the character range.
    const char* faceName = "";
    double size = 0;
    bool bold = false, italic = false;
    int32_t first = -1, last = -1;
};

#if KW_FONT_TABLE
// On false, out is left untouched, so whatever defaults the caller put there survive.
bool Facts(int32_t index, FontFacts* out) {
    const CFontKW* f = Font_Exists(index) ? Font_Get(index) : nullptr;
    if (f == nullptr) return false;
    // A font without a name gives an empty string, so faceName can be passed on without a null
    // test. It points at the font's own text and must not be kept beyond the font.
    out->faceName = f->name != nullptr ? f->name : "";
    out->size = f->size;
    out->bold = f->bold;
    out->italic = f->italic;
    out->first = f->first;
    out->last = f->last;
    return true;
}
// These wrappers have the same signatures as the stand-alone set in the other branch, so the rows
// below compile unchanged in either build. A change to one signature has to be made in both.
int32_t AddFromFile(const char* name, float size, bool bold, bool italic, int32_t first, int32_t last) {
    return Font_AddFromFile(name, size, bold, italic, first, last);
}
int32_t AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t sep) {
    return Font_AddSprite(sprite, first, proportional, sep);
}
int32_t AddSpriteExt(int32_t sprite, const char* chars, bool proportional, int32_t sep) {
    return Font_AddSpriteExt(sprite, chars, proportional, sep);
}
bool ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional, int32_t sep) {
    return Font_ReplaceSprite(font, sprite, first, proportional, sep);
}
bool ReplaceSpriteExt(int32_t font, int32_t sprite, const char* chars, bool proportional, int32_t sep) {
    return Font_ReplaceSpriteExt(font, sprite, chars, proportional, sep);
}
bool Delete(int32_t index) { return Font_Delete(index); }
void SetAddAA(bool on) { Font_SetAddEnableAA(on); }
bool GetAddAA() { return Font_GetAddEnableAA(); }
#else
// Without the font table the setting is still remembered here, so font_add_get_enable_aa answers
// what font_add_enable_aa last set, and true before that.
bool g_addAntialias = true;
bool Facts(int32_t, FontFacts*) { return false; }
int32_t AddFromFile(const char*, float, bool, bool, int32_t, int32_t) { return -1; }
int32_t AddSprite(int32_t, int32_t, bool, int32_t) { return -1; }
int32_t AddSpriteExt(int32_t, const char*, bool, int32_t) { return -1; }
bool ReplaceSprite(int32_t, int32_t, int32_t, bool, int32_t) { return false; }
bool ReplaceSpriteExt(int32_t, int32_t, const char*, bool, int32_t) { return false; }
bool Delete(int32_t) { return false; }
void SetAddAA(bool on) { g_addAntialias = on; }
bool GetAddAA() { return g_addAntialias; }
#endif

// The fact rows and font_delete share this reading of the argument. font_exists and font_get_name
// pass other flags, so they do not go through it.
int32_t Strict(RValue* args, int i) { return Arg_GetRef(args, i, REF_FONT, ResourceFont_Count(), nullptr, false, false); }
FontFacts StrictFacts(RValue* args, int i, bool* found) {
    FontFacts facts;
    *found = Facts(Strict(args, i), &facts);
    // When the lookup fails the defaults of FontFacts come back, so a row can use the returned
    // facts directly.
    return facts;
}

KW_RESOURCE_BUILTIN(F_FontExists) {
    const int32_t index = Arg_GetRef(args, 0, REF_FONT, ResourceFont_Count(), nullptr, true, true);
    // Resolving the argument proves nothing about the font, so the index is still checked against
    // the table.
    Value_SetReal(result, ResourceFont_Exists(index) ? 1 : 0);
}

KW_RESOURCE_BUILTIN(F_FontGetName) {
    const char* name = ResourceFont_GetName(Arg_GetRef(args, 0, REF_FONT, ResourceFont_Count(), nullptr, true, false));
    Value_Free(result);
    // A missing font answers the text "<undefined>" here, while font_get_fontname answers an empty
    // string.
    Value_InitString(result, name != nullptr ? name : "<undefined>");
}

KW_RESOURCE_BUILTIN(F_FontGetFontName) {
    bool found = false;
    const FontFacts f = StrictFacts(args, 0, &found);
    // The result already holds a value when the row starts, so it is released before
    // Value_InitString writes over it. The facts are read first, while the arguments are still as
    // the caller passed them.
    Value_Free(result);
    Value_InitString(result, f.faceName);
}

KW_RESOURCE_BUILTIN(F_FontGetSize) {
    bool found = false;
    Value_SetReal(result, StrictFacts(args, 0, &found).size);
}

KW_RESOURCE_BUILTIN(F_FontGetBold) {
    bool found = false;
    Value_SetReal(result, StrictFacts(args, 0, &found).bold ? 1 : 0);
}

KW_RESOURCE_BUILTIN(F_FontGetItalic) {
    bool found = false;
    Value_SetReal(result, StrictFacts(args, 0, &found).italic ? 1 : 0);
}

KW_RESOURCE_BUILTIN(F_FontGetFirst) {
    bool found = false;
    // A missing font answers -1 here, as it does for the last character.
    Value_SetReal(result, StrictFacts(args, 0, &found).first);
}

KW_RESOURCE_BUILTIN(F_FontGetLast) {
    bool found = false;
    Value_SetReal(result, StrictFacts(args, 0, &found).last);
}

KW_RESOURCE_BUILTIN(F_FontAddEnableAA) {
    // This row leaves result as it came in.
    SetAddAA(Arg_GetBool(args, 0));
}

KW_RESOURCE_BUILTIN(F_FontAddGetEnableAA) {
    Value_SetReal(result, GetAddAA() ? 1 : 0);
}

KW_RESOURCE_BUILTIN(F_FontAdd) {
    const int32_t index = AddFromFile(Arg_GetString(args, 0), Arg_GetFloat(args, 1), Arg_GetBool(args, 2),
                                      Arg_GetBool(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5));
    // A failed load is not reported here. The index goes to Resource_SetRef as it is, which is -1
    // in a build without the font table.
    Resource_SetRef(result, REF_FONT, index);
}

// A sprite font is proportional only for a flag of exactly 1: 0.7 or 2 make
// every glyph as wide as the sprite.
bool ProportionalArg(RValue* args, int index) { return Arg_GetReal(args, index) == 1.0; }

// The sprite font rows: a missing sprite is reported and nothing is made.
template <typename Make>
void AddSpriteRow(RValue* result, RValue* args, Make make) {
    // The sprite is always argument index 0, which is why both rows can share this check and
    // supply only the making step.
    const int32_t sprite = Arg_GetInt32(args, 0);
    if (!Sprite_Exists(sprite)) {
        Error_ReportRuntime("Trying to create font from non-existing sprite.");
        return;
    }
    // The remaining arguments are read inside make, so they are not converted at all when the
    // sprite is missing. In that case result is also left as it came in.
    Resource_SetRef(result, REF_FONT, make(sprite));
}

KW_RESOURCE_BUILTIN(F_FontAddSprite) {
    // Capturing by reference is fine because the lambda runs before AddSpriteRow returns, while
    // args is still alive.
    AddSpriteRow(result, args, [&](int32_t sprite) {
        return AddSprite(sprite, Arg_GetInt32(args, 1), ProportionalArg(args, 2), Arg_GetInt32(args, 3));
    });
}

KW_RESOURCE_BUILTIN(F_FontAddSpriteExt) {
    AddSpriteRow(result, args, [&](int32_t sprite) {
        // This row differs from font_add_sprite only at index 1, where it reads a string of
        // characters instead of the number of the first one.
        return AddSpriteExt(sprite, Arg_GetString(args, 1), ProportionalArg(args, 2), Arg_GetInt32(args, 3));
    });
}

// The checks both replace rows share: a missing font is reported and the
// replacement still tried (it fills an empty slot inside the table); a
// missing sprite ends the row with 0.
bool ReplaceChecks(RValue* result, RValue* args, int32_t* font, int32_t* sprite) {
    *font = Arg_GetInt32(args, 0);
    *sprite = Arg_GetInt32(args, 1);
    // There is no return here, so one call with both a missing font and a missing sprite reports
    // two errors.
    if (!ResourceFont_Exists(*font)) Error_ReportRuntime("Trying to replace non-existing font.");
    if (!Sprite_Exists(*sprite)) {
        Error_ReportRuntime("Trying to replace font from non-existing sprite.");
        Value_SetReal(result, 0);
        return false;
    }
    return true;
}

KW_RESOURCE_BUILTIN(F_FontReplaceSprite) {
    int32_t font = -1, sprite = -1;
    if (!ReplaceChecks(result, args, &font, &sprite)) return;
    // The font takes index 0 and the sprite index 1, so the other arguments sit one place later
    // than in font_add_sprite: first character at 2, proportional flag at 3, separation at 4.
    const bool done = ReplaceSprite(font, sprite, Arg_GetInt32(args, 2), ProportionalArg(args, 3), Arg_GetInt32(args, 4));
    Value_SetReal(result, done ? 1 : 0);
}

KW_RESOURCE_BUILTIN(F_FontReplaceSpriteExt) {
    int32_t font = -1, sprite = -1;
    if (!ReplaceChecks(result, args, &font, &sprite)) return;
    const bool done =
        ReplaceSpriteExt(font, sprite, Arg_GetString(args, 2), ProportionalArg(args, 3), Arg_GetInt32(args, 4));
    Value_SetReal(result, done ? 1 : 0);
}

KW_RESOURCE_BUILTIN(F_FontDelete) {
    const int32_t index = Strict(args, 0);
    // A missing font is reported and answers 0. A font that exists but cannot be deleted also
    // answers 0, but without a report from here.
    if (!ResourceFont_Exists(index)) {
        Error_ReportRuntime("Trying to delete non-existing font.");
        Value_SetReal(result, 0);
        return;
    }
    Value_SetReal(result, Delete(index) ? 1 : 0);
}

}  // namespace

#if KW_FONT_TABLE
int32_t ResourceFont_Count() { return Font_Count(); }
bool ResourceFont_Exists(int32_t index) { return Font_Exists(index); }
// The existence test comes first, so a bad index gives null and is not passed on to Font_GetName.
// font_get_name relies on that null for its fallback text.
const char* ResourceFont_GetName(int32_t index) { return Font_Exists(index) ? Font_GetName(index) : nullptr; }
int32_t ResourceFont_FindByName(const char* name) { return Font_FindByName(name); }
void ResourceFont_CollectIds(std::vector<int32_t>* out) { Font_ListLive(out); }
#else
// The rows pass this count to Arg_GetRef, so it has to agree with the functions below, which treat
// every index as missing.
int32_t ResourceFont_Count() { return 0; }
bool ResourceFont_Exists(int32_t) { return false; }
const char* ResourceFont_GetName(int32_t) { return nullptr; }
int32_t ResourceFont_FindByName(const char*) { return -1; }
// The list is left as it is, so ids that other callers have already gathered stay in it.
void ResourceFont_CollectIds(std::vector<int32_t>*) {}
#endif

// The routines above index args without checking a count themselves, so each count here must cover
// the highest index its routine reads. font_add reads up to index 5 and is registered with 6.
void ResourceFont_RegisterBuiltins() {
    Builtin_Register("font_exists", F_FontExists, 1);
    Builtin_Register("font_get_name", F_FontGetName, 1);
    Builtin_Register("font_get_fontname", F_FontGetFontName, 1);
    Builtin_Register("font_get_size", F_FontGetSize, 1);
    Builtin_Register("font_get_bold", F_FontGetBold, 1);
    Builtin_Register("font_get_italic", F_FontGetItalic, 1);
    Builtin_Register("font_get_first", F_FontGetFirst, 1);
    Builtin_Register("font_get_last", F_FontGetLast, 1);
    Builtin_Register("font_add_enable_aa", F_FontAddEnableAA, 1);
    Builtin_Register("font_add_get_enable_aa", F_FontAddGetEnableAA, 0);
    Builtin_Register("font_add", F_FontAdd, 6);
    Builtin_Register("font_add_sprite", F_FontAddSprite, 4);
    Builtin_Register("font_add_sprite_ext", F_FontAddSpriteExt, 4);
    Builtin_Register("font_replace_sprite", F_FontReplaceSprite, 5);
    Builtin_Register("font_replace_sprite_ext", F_FontReplaceSpriteExt, 5);
    Builtin_Register("font_delete", F_FontDelete, 1);
}
