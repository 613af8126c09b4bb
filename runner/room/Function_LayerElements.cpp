// The built-ins of background, sprite, tile and text elements: create,
// destroy, find and test, and an accessor per field.
//
// An accessor sets its default result, checks its count, then finds the
// element of argument 1 in the target room; an element that is missing or
// of another kind leaves the default and changes nothing, silently. Values
// are stored as they come (no sprite, scale or colour is checked).
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"

namespace {

#define LAYER_BUILTIN(name) void name(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

void SetUnsigned(RValue* r, int32_t colour) { Value_InitReal(r, double(uint32_t(colour))); }

// A 32-bit integer value (not a real).
void SetInt32(RValue* r, int32_t v) {
    r->bits = 0;
    r->i32 = v;
    r->flags = 0;
    r->kind = VALUE_INT32;
}

// After the default result and the count check (reported with the text
// "<name>() - wrong number of arguments" printed through countFormat), the
// element of argument 1 in the target room when it is of that kind.
CLayerElement* ElementOf(RValue* r, double defaultResult, int argc, int wanted, RValue* args, int32_t kind,
                         const char* countFormat, const char* name) {
    Value_InitReal(r, defaultResult);
    if (argc != wanted) {
        Error_ReportRuntime(countFormat, name);
        return nullptr;
    }
    return Layer_FindElementArg(Layer_GetTargetRoom(), args, 0, kind);
}

constexpr const char* kPlainCount = "%s() - wrong number of arguments";
constexpr const char* kQuotedCount = "\"%s\"() - wrong number of arguments";

// The count check, the target room and the layer of argument 1; the runtime
// error of a missing layer (notFound) when not found.
CLayer* CreationLayer(RValue* r, int argc, int wanted, RValue* args, const char* countMessage, const char* notFound,
                      CRoom** room) {
    Value_InitReal(r, -1);
    if (argc != wanted) {
        Error_ReportRuntime("%s", countMessage);
        return nullptr;
    }
    *room = Layer_GetTargetRoom();
    CLayer* layer = Layer_FindArg(*room, args, 0);
    if (layer == nullptr) Error_ReportRuntime("%s", notFound);
    return layer;
}

// The `_destroy` built-ins remove the element with that id whatever its kind,
// its auto-created layer with it when now empty, and destroy no instance.
void DestroyElement(RValue* r, int argc, RValue* args, const char* name) {
    Value_InitReal(r, -1);
    if (!Layer_CountIs(argc, 1, name)) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room != nullptr) room->RemoveLayerElementById(Arg_GetInt32(args, 0), true, false);
}

// The `_exists` built-ins: 1 when the first element of the layer of argument
// 1 with the id of argument 2 is of that kind.
void ElementExists(RValue* r, int argc, RValue* args, int32_t kind, const char* name) {
    Value_InitReal(r, 0);
    if (!Layer_CountIs(argc, 2, name)) return;
    CLayer* layer = Layer_FindArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    const CLayerElement* e = Layer_FindElementOnLayer(layer, Arg_GetInt32(args, 1));
    if (e != nullptr) Value_InitReal(r, e->kind == kind ? 1 : 0);
}

// The `_get_id` built-ins of sprites and texts: the first element of the
// layer whose name matches, when it is of that kind.
void ElementIdByName(RValue* r, int argc, RValue* args, int32_t kind, const char* name) {
    Value_InitReal(r, -1);
    if (!Layer_CountIs(argc, 2, name)) return;
    CLayer* layer = Layer_FindArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    const CLayerElement* e = Layer_FindElementByName(layer, Arg_GetString(args, 1));
    if (e != nullptr && e->kind == kind) Value_InitReal(r, e->id);
}

// v wrapped into [0, n) unless already inside or n <= 0.
float WrapIndex(float v, int32_t n) {
    if (n <= 0 || (v >= 0 && v < float(n))) return v;
    return fmodf(fmodf(v, float(n)) + float(n), float(n));
}

// ---- backgrounds ----

LAYER_BUILTIN(F_BackgroundCreate) {
    CRoom* room = nullptr;
    CLayer* layer = CreationLayer(r, argc, 2, args, "layer_background_create() - wrong number of arguments",
                                  "layer_background_create() - could not find specified layer in current room", &room);
    if (layer == nullptr) return;
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_BACKGROUND);
    e->background.settings = new CBackgroundSettings();
    e->background.settings->sprite = Arg_GetInt32(args, 1);
    Value_InitReal(r, Layer_AddNewElement(room, layer, e));
}

LAYER_BUILTIN(F_BackgroundDestroy) { DestroyElement(r, argc, args, "layer_background_destroy"); }
LAYER_BUILTIN(F_BackgroundExists) { ElementExists(r, argc, args, LAYER_ELEMENT_BACKGROUND, "layer_background_exists"); }

LAYER_BUILTIN(F_BackgroundGetId) {
    Value_InitReal(r, -1);
    if (!Layer_CountIs(argc, 1, "layer_background_get_id")) return;
    CLayer* layer = Layer_FindArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    const CLayerElement* e = Layer_FindElementByName(layer, layer->name);
    if (e != nullptr && e->kind == LAYER_ELEMENT_BACKGROUND) Value_InitReal(r, e->id);
}

// The settings of the background of argument 1 (with a body), else null.
CBackgroundSettings* Background(RValue* r, double defaultResult, int argc, int wanted, RValue* args, const char* name) {
    CLayerElement* e = ElementOf(r, defaultResult, argc, wanted, args, LAYER_ELEMENT_BACKGROUND, kPlainCount, name);
    return e != nullptr ? e->background.settings : nullptr;
}
// A getter's default: -1 on a wrong count, notFound when there is no background.
CBackgroundSettings* BackgroundGet(RValue* r, int argc, RValue* args, double notFound, const char* name) {
    CBackgroundSettings* s = Background(r, -1, argc, 1, args, name);
    if (argc == 1 && s == nullptr) Value_InitReal(r, notFound);
    return s;
}
#define BG_SET(fn, name) \
    LAYER_BUILTIN(fn) {  \
        if (CBackgroundSettings* s = Background(r, -1, argc, 2, args, name))
#define BG_GET(fn, name, notFound) \
    LAYER_BUILTIN(fn) {            \
        if (CBackgroundSettings* s = BackgroundGet(r, argc, args, notFound, name))

BG_SET(F_BackgroundVisible, "layer_background_visible") s->visible = Arg_GetBool(args, 1) ? 1 : 0; }
BG_GET(F_BackgroundGetVisible, "layer_background_get_visible", 1) Value_InitReal(r, s->visible ? 1 : 0); }
BG_SET(F_BackgroundHTiled, "layer_background_htiled") s->tileHorizontal = Arg_GetBool(args, 1) ? 1 : 0; }
BG_GET(F_BackgroundGetHTiled, "layer_background_get_htiled", -1) Value_InitReal(r, s->tileHorizontal ? 1 : 0); }
BG_SET(F_BackgroundVTiled, "layer_background_vtiled") s->tileVertical = Arg_GetBool(args, 1) ? 1 : 0; }
BG_GET(F_BackgroundGetVTiled, "layer_background_get_vtiled", -1) Value_InitReal(r, s->tileVertical ? 1 : 0); }
BG_SET(F_BackgroundStretch, "layer_background_stretch") s->stretch = Arg_GetBool(args, 1) ? 1 : 0; }
BG_GET(F_BackgroundGetStretch, "layer_background_get_stretch", -1) Value_InitReal(r, s->stretch ? 1 : 0); }
BG_SET(F_BackgroundXScale, "layer_background_xscale") s->xScale = Arg_GetFloat(args, 1); }
BG_GET(F_BackgroundGetXScale, "layer_background_get_xscale", 1) Value_InitReal(r, s->xScale); }
BG_SET(F_BackgroundYScale, "layer_background_yscale") s->yScale = Arg_GetFloat(args, 1); }
BG_GET(F_BackgroundGetYScale, "layer_background_get_yscale", 1) Value_InitReal(r, s->yScale); }
BG_SET(F_BackgroundBlend, "layer_background_blend") s->blendColour = Arg_GetInt32(args, 1); }
BG_GET(F_BackgroundGetBlend, "layer_background_get_blend", -1) SetUnsigned(r, s->blendColour); }
BG_SET(F_BackgroundAlpha, "layer_background_alpha") s->alpha = Arg_GetFloat(args, 1); }
BG_GET(F_BackgroundGetAlpha, "layer_background_get_alpha", -1) Value_InitReal(r, s->alpha); }
BG_SET(F_BackgroundIndex, "layer_background_index") {
    s->imageIndex = WrapIndex(Arg_GetFloat(args, 1), Sprite_GetFrameCount(s->sprite));
}
}
BG_GET(F_BackgroundGetIndex, "layer_background_get_index", -1) Value_InitReal(r, s->imageIndex); }
BG_SET(F_BackgroundSpeed, "layer_background_speed") s->imageSpeed = Arg_GetFloat(args, 1); }
BG_GET(F_BackgroundGetSpeed, "layer_background_get_speed", -1) Value_InitReal(r, s->imageSpeed); }
// layer_background_sprite and layer_background_change: one routine, whose
// count message names the first.
BG_SET(F_BackgroundSprite, "layer_background_sprite") s->sprite = Arg_GetInt32(args, 1); }
BG_GET(F_BackgroundGetSprite, "layer_background_get_sprite", -1) Value_InitReal(r, s->sprite); }

// ---- sprites ----

LAYER_BUILTIN(F_SpriteCreate) {
    CRoom* room = nullptr;
    CLayer* layer = CreationLayer(r, argc, 4, args, "layer_sprite_create() - wrong number of arguments",
                                  "layer_sprite_create() - could not find specified layer in current room\n", &room);
    if (layer == nullptr) return;
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    e->sprite.sprite = Arg_GetInt32(args, 3);
    e->sprite.x = Arg_GetFloat(args, 1);
    e->sprite.y = Arg_GetFloat(args, 2);
    Value_InitReal(r, Layer_AddNewElement(room, layer, e));
}

LAYER_BUILTIN(F_SpriteDestroy) { DestroyElement(r, argc, args, "layer_sprite_destroy"); }
LAYER_BUILTIN(F_SpriteExists) { ElementExists(r, argc, args, LAYER_ELEMENT_SPRITE, "layer_sprite_exists"); }
LAYER_BUILTIN(F_SpriteGetId) { ElementIdByName(r, argc, args, LAYER_ELEMENT_SPRITE, "layer_sprite_get_id"); }

#define SPRITE_EL(fn, name, defaultResult, wanted)                                                        \
    LAYER_BUILTIN(fn) {                                                                                   \
        if (CLayerElement* e = ElementOf(r, defaultResult, argc, wanted, args, LAYER_ELEMENT_SPRITE, kPlainCount, name))

SPRITE_EL(F_SpriteChange, "layer_sprite_change", -1, 2) e->sprite.sprite = Arg_GetInt32(args, 1); }
// A sprite whose own sequence has a frames track counts its images in that
// track's keyframes: the index wraps into them and the element's head moves
// to the same place in the keyframe it names. Any other index is stored as
// given.
SPRITE_EL(F_SpriteIndex, "layer_sprite_index", 0, 2) {
    float v = Arg_GetFloat(args, 1);
    const CSprite* sprite = Sprite_Get(e->sprite.sprite);
    CSequenceBaseTrack* frames = sprite != nullptr ? Sequence_SpriteFramesTrack(sprite->sequence) : nullptr;
    const IKeyframeStore* store = frames != nullptr ? frames->GetLinkedKeyframeStore() : nullptr;
    const int32_t n = store != nullptr ? store->GetKeyframeCount() : 0;
    if (n >= 1) {
        v = WrapIndex(v, n);
        // NaN stays NaN through the wrap: it names the first keyframe.
        const int32_t k = v > 0 ? std::min(int32_t(v), n - 1) : 0;
        const Keyframe* key = store->keyframes[size_t(k)];
        e->sprite.headPosition = (v - float(k)) * key->length + key->time;
    }
    e->sprite.imageIndex = v;
}
}
SPRITE_EL(F_SpriteSpeed, "layer_sprite_speed", -1, 2) e->sprite.imageSpeed = Arg_GetFloat(args, 1); }
SPRITE_EL(F_SpriteX, "layer_sprite_x", -1, 2) e->sprite.x = Arg_GetFloat(args, 1); }
SPRITE_EL(F_SpriteY, "layer_sprite_y", -1, 2) e->sprite.y = Arg_GetFloat(args, 1); }
SPRITE_EL(F_SpriteXScale, "layer_sprite_xscale", -1, 2) e->sprite.xScale = Arg_GetFloat(args, 1); }
SPRITE_EL(F_SpriteYScale, "layer_sprite_yscale", -1, 2) e->sprite.yScale = Arg_GetFloat(args, 1); }
SPRITE_EL(F_SpriteAngle, "layer_sprite_angle", -1, 2) e->sprite.angle = Arg_GetFloat(args, 1); }
SPRITE_EL(F_SpriteBlend, "layer_sprite_blend", -1, 2) e->sprite.blendColour = Arg_GetInt32(args, 1); }
SPRITE_EL(F_SpriteAlpha, "layer_sprite_alpha", -1, 2) e->sprite.alpha = Arg_GetFloat(args, 1); }
SPRITE_EL(F_SpriteGetSprite, "layer_sprite_get_sprite", -1, 1) Value_InitReal(r, e->sprite.sprite); }
SPRITE_EL(F_SpriteGetIndex, "layer_sprite_get_index", -1, 1) Value_InitReal(r, e->sprite.imageIndex); }
SPRITE_EL(F_SpriteGetSpeed, "layer_sprite_get_speed", 0, 1) Value_InitReal(r, e->sprite.imageSpeed); }
SPRITE_EL(F_SpriteGetX, "layer_sprite_get_x", 0, 1) Value_InitReal(r, e->sprite.x); }
SPRITE_EL(F_SpriteGetY, "layer_sprite_get_y", 0, 1) Value_InitReal(r, e->sprite.y); }
SPRITE_EL(F_SpriteGetXScale, "layer_sprite_get_xscale", 1, 1) Value_InitReal(r, e->sprite.xScale); }
SPRITE_EL(F_SpriteGetYScale, "layer_sprite_get_yscale", 1, 1) Value_InitReal(r, e->sprite.yScale); }
SPRITE_EL(F_SpriteGetAngle, "layer_sprite_get_angle", 0, 1) Value_InitReal(r, e->sprite.angle); }
SPRITE_EL(F_SpriteGetBlend, "layer_sprite_get_blend", 0, 1) SetUnsigned(r, e->sprite.blendColour); }
SPRITE_EL(F_SpriteGetAlpha, "layer_sprite_get_alpha", 0, 1) Value_InitReal(r, e->sprite.alpha); }

// ---- tiles ----

LAYER_BUILTIN(F_TileCreate) {
    CRoom* room = nullptr;
    CLayer* layer = CreationLayer(r, argc, 8, args, "layer_tile_create() - wrong number of arguments",
                                  "layer_tile_create() - could not find specified layer in current room\n", &room);
    if (layer == nullptr) return;
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_TILE);
    auto& t = e->tile;
    t.sprite = Arg_GetInt32(args, 3);
    t.x = Arg_GetFloat(args, 1);
    t.y = Arg_GetFloat(args, 2);
    t.left = Arg_GetInt32(args, 4);
    t.top = Arg_GetInt32(args, 5);
    t.width = Arg_GetInt32(args, 6);
    t.height = Arg_GetInt32(args, 7);
    t.visible = 1;
    Value_InitReal(r, Layer_AddNewElement(room, layer, e));
}

LAYER_BUILTIN(F_TileDestroy) { DestroyElement(r, argc, args, "layer_tile_destroy"); }

// One argument: any element with the id; two: the layer's first element with
// the id, when it is a tile.
LAYER_BUILTIN(F_TileExists) {
    Value_InitReal(r, 0);
    if (argc != 1 && argc != 2) {
        Error_ReportRuntime("layer_tile_exists() - takes one or two parameters");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (argc == 1) {
        if (Layer_FindElementArg(room, args, 0, 0) != nullptr) Value_InitReal(r, 1);
        return;
    }
    CLayer* layer = Layer_FindArg(room, args, 0);
    if (layer == nullptr) return;
    const CLayerElement* e = Layer_FindElementOnLayer(layer, Arg_GetInt32(args, 1));
    if (e != nullptr) Value_InitReal(r, e->kind == LAYER_ELEMENT_TILE ? 1 : 0);
}

#define TILE_EL(fn, name, defaultResult, wanted, countFormat) \
    LAYER_BUILTIN(fn) {                                        \
        if (CLayerElement* e = ElementOf(r, defaultResult, argc, wanted, args, LAYER_ELEMENT_TILE, countFormat, name))

TILE_EL(F_TileRegion, "layer_tile_region", -1, 5, kPlainCount) {
    e->tile.left = Arg_GetInt32(args, 1);
    e->tile.top = Arg_GetInt32(args, 2);
    e->tile.width = Arg_GetInt32(args, 3);
    e->tile.height = Arg_GetInt32(args, 4);
}
}
TILE_EL(F_TileGetRegion, "layer_tile_get_region", -1, 1, kPlainCount) {
    const double region[4] = {double(e->tile.left), double(e->tile.top), double(e->tile.width), double(e->tile.height)};
    Array_CreateFromReals(r, 4, region);
}
}
TILE_EL(F_TileChange, "layer_tile_change", -1, 2, kQuotedCount) e->tile.sprite = Arg_GetInt32(args, 1); }
TILE_EL(F_TileGetSprite, "layer_tile_get_sprite", -1, 1, kQuotedCount) Value_InitReal(r, e->tile.sprite); }
// Any value but 0 shows the tile.
TILE_EL(F_TileVisible, "layer_tile_visible", -1, 2, kQuotedCount) e->tile.visible = Arg_GetFloat(args, 1) != 0 ? 1 : 0; }
TILE_EL(F_TileGetVisible, "layer_tile_get_visible", 0, 1, kQuotedCount) Value_InitReal(r, e->tile.visible ? 1 : 0); }
TILE_EL(F_TileX, "layer_tile_x", -1, 2, kQuotedCount) e->tile.x = Arg_GetFloat(args, 1); }
TILE_EL(F_TileY, "layer_tile_y", -1, 2, kQuotedCount) e->tile.y = Arg_GetFloat(args, 1); }
TILE_EL(F_TileGetX, "layer_tile_get_x", 0, 1, kQuotedCount) Value_InitReal(r, e->tile.x); }
TILE_EL(F_TileGetY, "layer_tile_get_y", 0, 1, kQuotedCount) Value_InitReal(r, e->tile.y); }
TILE_EL(F_TileXScale, "layer_tile_xscale", -1, 2, kQuotedCount) e->tile.xScale = Arg_GetFloat(args, 1); }
TILE_EL(F_TileYScale, "layer_tile_yscale", -1, 2, kQuotedCount) e->tile.yScale = Arg_GetFloat(args, 1); }
TILE_EL(F_TileGetXScale, "layer_tile_get_xscale", 1, 1, kQuotedCount) Value_InitReal(r, e->tile.xScale); }
TILE_EL(F_TileGetYScale, "layer_tile_get_yscale", 1, 1, kQuotedCount) Value_InitReal(r, e->tile.yScale); }
TILE_EL(F_TileBlend, "layer_tile_blend", -1, 2, kQuotedCount) e->tile.blendColour = Arg_GetInt32(args, 1); }
TILE_EL(F_TileGetBlend, "layer_tile_get_blend", 0, 1, kQuotedCount) SetUnsigned(r, e->tile.blendColour); }
TILE_EL(F_TileAlpha, "layer_tile_alpha", -1, 2, kQuotedCount) e->tile.alpha = Arg_GetFloat(args, 1); }
TILE_EL(F_TileGetAlpha, "layer_tile_get_alpha", 0, 1, kQuotedCount) Value_InitReal(r, e->tile.alpha); }

// ---- texts ----

// The font of argument i: a font reference or index checked against the font
// table (reported when outside it) and given back all the same.
int32_t FontArg(RValue* args, int i) {
    const int32_t count = g_LayerAssetHooks.fontCount != nullptr ? g_LayerAssetHooks.fontCount() : INT32_MAX;
    return Arg_GetRef(args, i, REF_FONT, count, nullptr, false, false);
}

// Replaces the element's text by an owned copy of argument i.
void StoreText(CLayerElement* e, RValue* args, int i) {
    char* copy = String_Duplicate(Arg_GetString(args, i));
    if (e->text.ownsText) Memory_Free(const_cast<char*>(e->text.text), 0);
    e->text.text = copy;
    e->text.ownsText = 1;
}

LAYER_BUILTIN(F_TextCreate) {
    CRoom* room = nullptr;
    CLayer* layer = CreationLayer(r, argc, 5, args, "layer_textitem_create() - wrong number of arguments",
                                  "layer_textitem_create() - could not find specified layer in current room\n", &room);
    if (layer == nullptr) return;
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_TEXT);
    e->text.font = FontArg(args, 3);
    e->text.x = Arg_GetFloat(args, 1);
    e->text.y = Arg_GetFloat(args, 2);
    StoreText(e, args, 4);
    Value_InitReal(r, Layer_AddNewElement(room, layer, e));
}

LAYER_BUILTIN(F_TextDestroy) { DestroyElement(r, argc, args, "layer_text_destroy"); }
LAYER_BUILTIN(F_TextExists) { ElementExists(r, argc, args, LAYER_ELEMENT_TEXT, "layer_text_exists"); }
LAYER_BUILTIN(F_TextGetId) { ElementIdByName(r, argc, args, LAYER_ELEMENT_TEXT, "layer_text_get_id"); }

#define TEXT_EL(fn, name, defaultResult, wanted)                                                      \
    LAYER_BUILTIN(fn) {                                                                               \
        if (CLayerElement* e = ElementOf(r, defaultResult, argc, wanted, args, LAYER_ELEMENT_TEXT, kPlainCount, name))

TEXT_EL(F_TextText, "layer_text_text", 0, 2) StoreText(e, args, 1); }
TEXT_EL(F_TextFont, "layer_text_font", 0, 2) e->text.font = FontArg(args, 1); }
TEXT_EL(F_TextHAlign, "layer_text_halign", 0, 2) e->text.hAlign = uint8_t(Arg_GetInt32(args, 1)); }
TEXT_EL(F_TextVAlign, "layer_text_valign", 0, 2) e->text.vAlign = uint8_t(Arg_GetInt32(args, 1)); }
TEXT_EL(F_TextWrap, "layer_text_wrap", -1, 2) e->text.wrap = Arg_GetBool(args, 1) ? 1 : 0; }
TEXT_EL(F_TextBlend, "layer_text_blend", -1, 2) e->text.blendColour = Arg_GetInt32(args, 1); }
TEXT_EL(F_TextX, "layer_text_x", -1, 2) e->text.x = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextY, "layer_text_y", -1, 2) e->text.y = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextXScale, "layer_text_xscale", -1, 2) e->text.xScale = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextYScale, "layer_text_yscale", -1, 2) e->text.yScale = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextAngle, "layer_text_angle", -1, 2) e->text.angle = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextAlpha, "layer_text_alpha", -1, 2) e->text.alpha = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextXOrigin, "layer_text_xorigin", -1, 2) e->text.xOrigin = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextYOrigin, "layer_text_yorigin", -1, 2) e->text.yOrigin = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextCharSpacing, "layer_text_charspacing", -1, 2) e->text.charSpacing = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextLineSpacing, "layer_text_linespacing", -1, 2) e->text.lineSpacing = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextFrameW, "layer_text_framew", -1, 2) e->text.frameWidth = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextFrameH, "layer_text_frameh", -1, 2) e->text.frameHeight = Arg_GetFloat(args, 1); }
TEXT_EL(F_TextGetText, "layer_text_get_text", 0, 1) Value_InitString(r, e->text.text != nullptr ? e->text.text : ""); }
TEXT_EL(F_TextGetFont, "layer_text_get_font", 0, 1) Value_InitRefTyped(r, REF_FONT, e->text.font); }
TEXT_EL(F_TextGetHAlign, "layer_text_get_halign", 0, 1) SetInt32(r, e->text.hAlign); }
TEXT_EL(F_TextGetVAlign, "layer_text_get_valign", 0, 1) SetInt32(r, e->text.vAlign); }
TEXT_EL(F_TextGetWrap, "layer_text_get_wrap", 0, 1) Value_InitReal(r, e->text.wrap ? 1 : 0); }
TEXT_EL(F_TextGetBlend, "layer_text_get_blend", 16777215, 1) SetUnsigned(r, e->text.blendColour); }
TEXT_EL(F_TextGetX, "layer_text_get_x", 0, 1) Value_InitReal(r, e->text.x); }
TEXT_EL(F_TextGetY, "layer_text_get_y", 0, 1) Value_InitReal(r, e->text.y); }
TEXT_EL(F_TextGetXScale, "layer_text_get_xscale", 1, 1) Value_InitReal(r, e->text.xScale); }
TEXT_EL(F_TextGetYScale, "layer_text_get_yscale", 1, 1) Value_InitReal(r, e->text.yScale); }
TEXT_EL(F_TextGetAngle, "layer_text_get_angle", 0, 1) Value_InitReal(r, e->text.angle); }
TEXT_EL(F_TextGetAlpha, "layer_text_get_alpha", 1, 1) Value_InitReal(r, e->text.alpha); }
TEXT_EL(F_TextGetXOrigin, "layer_text_get_xorigin", 0, 1) Value_InitReal(r, e->text.xOrigin); }
TEXT_EL(F_TextGetYOrigin, "layer_text_get_yorigin", 0, 1) Value_InitReal(r, e->text.yOrigin); }
TEXT_EL(F_TextGetCharSpacing, "layer_text_get_charspacing", 0, 1) Value_InitReal(r, e->text.charSpacing); }
TEXT_EL(F_TextGetLineSpacing, "layer_text_get_linespacing", 0, 1) Value_InitReal(r, e->text.lineSpacing); }
TEXT_EL(F_TextGetFrameW, "layer_text_get_framew", -1, 1) Value_InitReal(r, e->text.frameWidth); }
TEXT_EL(F_TextGetFrameH, "layer_text_get_frameh", -1, 1) Value_InitReal(r, e->text.frameHeight); }

const BuiltinEntry kBackgroundRows[] = {
    {"layer_background_create", F_BackgroundCreate, 2},
    {"layer_background_destroy", F_BackgroundDestroy, 1},
    {"layer_background_exists", F_BackgroundExists, 2},
    {"layer_background_get_id", F_BackgroundGetId, 1},
    {"layer_background_visible", F_BackgroundVisible, 2},
    {"layer_background_get_visible", F_BackgroundGetVisible, 1},
    {"layer_background_htiled", F_BackgroundHTiled, 2},
    {"layer_background_get_htiled", F_BackgroundGetHTiled, 1},
    {"layer_background_vtiled", F_BackgroundVTiled, 2},
    {"layer_background_get_vtiled", F_BackgroundGetVTiled, 1},
    {"layer_background_stretch", F_BackgroundStretch, 2},
    {"layer_background_get_stretch", F_BackgroundGetStretch, 1},
    {"layer_background_xscale", F_BackgroundXScale, 2},
    {"layer_background_get_xscale", F_BackgroundGetXScale, 1},
    {"layer_background_yscale", F_BackgroundYScale, 2},
    {"layer_background_get_yscale", F_BackgroundGetYScale, 1},
    {"layer_background_blend", F_BackgroundBlend, 2},
    {"layer_background_get_blend", F_BackgroundGetBlend, 1},
    {"layer_background_alpha", F_BackgroundAlpha, 2},
    {"layer_background_get_alpha", F_BackgroundGetAlpha, 1},
    {"layer_background_index", F_BackgroundIndex, 2},
    {"layer_background_get_index", F_BackgroundGetIndex, 1},
    {"layer_background_speed", F_BackgroundSpeed, 2},
    {"layer_background_get_speed", F_BackgroundGetSpeed, 1},
    {"layer_background_sprite", F_BackgroundSprite, 2},
    {"layer_background_change", F_BackgroundSprite, 2},
    {"layer_background_get_sprite", F_BackgroundGetSprite, 1},
};

const BuiltinEntry kSpriteRows[] = {
    {"layer_sprite_create", F_SpriteCreate, 4},
    {"layer_sprite_destroy", F_SpriteDestroy, 1},
    {"layer_sprite_exists", F_SpriteExists, 2},
    {"layer_sprite_get_id", F_SpriteGetId, 2},
    {"layer_sprite_change", F_SpriteChange, 2},
    {"layer_sprite_index", F_SpriteIndex, 2},
    {"layer_sprite_speed", F_SpriteSpeed, 2},
    {"layer_sprite_x", F_SpriteX, 2},
    {"layer_sprite_y", F_SpriteY, 2},
    {"layer_sprite_xscale", F_SpriteXScale, 2},
    {"layer_sprite_yscale", F_SpriteYScale, 2},
    {"layer_sprite_angle", F_SpriteAngle, 2},
    {"layer_sprite_blend", F_SpriteBlend, 2},
    {"layer_sprite_alpha", F_SpriteAlpha, 2},
    {"layer_sprite_get_sprite", F_SpriteGetSprite, 1},
    {"layer_sprite_get_index", F_SpriteGetIndex, 1},
    {"layer_sprite_get_speed", F_SpriteGetSpeed, 1},
    {"layer_sprite_get_x", F_SpriteGetX, 1},
    {"layer_sprite_get_y", F_SpriteGetY, 1},
    {"layer_sprite_get_xscale", F_SpriteGetXScale, 1},
    {"layer_sprite_get_yscale", F_SpriteGetYScale, 1},
    {"layer_sprite_get_angle", F_SpriteGetAngle, 1},
    {"layer_sprite_get_blend", F_SpriteGetBlend, 1},
    {"layer_sprite_get_alpha", F_SpriteGetAlpha, 1},
};

const BuiltinEntry kTextRows[] = {
    {"layer_text_create", F_TextCreate, 5},
    {"layer_text_destroy", F_TextDestroy, 1},
    {"layer_text_exists", F_TextExists, 2},
    {"layer_text_get_id", F_TextGetId, 2},
    {"layer_text_text", F_TextText, 2},
    {"layer_text_font", F_TextFont, 2},
    {"layer_text_halign", F_TextHAlign, 2},
    {"layer_text_valign", F_TextVAlign, 2},
    {"layer_text_wrap", F_TextWrap, 2},
    {"layer_text_blend", F_TextBlend, 2},
    {"layer_text_x", F_TextX, 2},
    {"layer_text_y", F_TextY, 2},
    {"layer_text_xscale", F_TextXScale, 2},
    {"layer_text_yscale", F_TextYScale, 2},
    {"layer_text_angle", F_TextAngle, 2},
    {"layer_text_alpha", F_TextAlpha, 2},
    {"layer_text_xorigin", F_TextXOrigin, 2},
    {"layer_text_yorigin", F_TextYOrigin, 2},
    {"layer_text_charspacing", F_TextCharSpacing, 2},
    {"layer_text_linespacing", F_TextLineSpacing, 2},
    {"layer_text_framew", F_TextFrameW, 2},
    {"layer_text_frameh", F_TextFrameH, 2},
    {"layer_text_get_text", F_TextGetText, 1},
    {"layer_text_get_font", F_TextGetFont, 1},
    {"layer_text_get_halign", F_TextGetHAlign, 1},
    {"layer_text_get_valign", F_TextGetVAlign, 1},
    {"layer_text_get_wrap", F_TextGetWrap, 1},
    {"layer_text_get_blend", F_TextGetBlend, 1},
    {"layer_text_get_x", F_TextGetX, 1},
    {"layer_text_get_y", F_TextGetY, 1},
    {"layer_text_get_xscale", F_TextGetXScale, 1},
    {"layer_text_get_yscale", F_TextGetYScale, 1},
    {"layer_text_get_angle", F_TextGetAngle, 1},
    {"layer_text_get_alpha", F_TextGetAlpha, 1},
    {"layer_text_get_xorigin", F_TextGetXOrigin, 1},
    {"layer_text_get_yorigin", F_TextGetYOrigin, 1},
    {"layer_text_get_charspacing", F_TextGetCharSpacing, 1},
    {"layer_text_get_linespacing", F_TextGetLineSpacing, 1},
    {"layer_text_get_framew", F_TextGetFrameW, 1},
    {"layer_text_get_frameh", F_TextGetFrameH, 1},
};

const BuiltinEntry kTileRows[] = {
    {"layer_tile_create", F_TileCreate, 8},
    {"layer_tile_destroy", F_TileDestroy, 1},
    {"layer_tile_exists", F_TileExists, 2},
    {"layer_tile_region", F_TileRegion, 5},
    {"layer_tile_get_region", F_TileGetRegion, 1},
    {"layer_tile_change", F_TileChange, 2},
    {"layer_tile_get_sprite", F_TileGetSprite, 1},
    {"layer_tile_visible", F_TileVisible, 2},
    {"layer_tile_get_visible", F_TileGetVisible, 1},
    {"layer_tile_x", F_TileX, 2},
    {"layer_tile_y", F_TileY, 2},
    {"layer_tile_get_x", F_TileGetX, 1},
    {"layer_tile_get_y", F_TileGetY, 1},
    {"layer_tile_xscale", F_TileXScale, 2},
    {"layer_tile_yscale", F_TileYScale, 2},
    {"layer_tile_get_xscale", F_TileGetXScale, 1},
    {"layer_tile_get_yscale", F_TileGetYScale, 1},
    {"layer_tile_blend", F_TileBlend, 2},
    {"layer_tile_get_blend", F_TileGetBlend, 1},
    {"layer_tile_alpha", F_TileAlpha, 2},
    {"layer_tile_get_alpha", F_TileGetAlpha, 1},
};

#define ROWS(table) {table, int(sizeof table / sizeof table[0])}

}  // namespace

LayerBuiltinRows LayerBackground_Rows() { return ROWS(kBackgroundRows); }
LayerBuiltinRows LayerSprite_Rows() { return ROWS(kSpriteRows); }
LayerBuiltinRows LayerText_Rows() { return ROWS(kTextRows); }
LayerBuiltinRows LayerTile_Rows() { return ROWS(kTileRows); }
