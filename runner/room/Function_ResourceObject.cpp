// The object_* resource built-ins and the tileset queries tileset_get_info
// and tileset_get_name.
#include <stdint.h>

#include <string>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Texture.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Asset.h"
#include "runner/room/Background.h"
#include "runner/room/Resource_Internal.h"
#include "runner/sprite/SpriteDraw.h"

namespace {

// An object argument: strict reports an index outside the table; an index
// inside it whose slot is empty passes and reads as a missing object.
CObject* StrictObject(RValue* args, int i) {
    // Both trailing flags are false, which is the reporting form of this read. A missing object
    // comes back as null, so each caller tests the pointer before it touches a field.
    return Object_FindByIndex(Arg_GetRef(args, i, REF_OBJECT, Object_Count(), nullptr, false, false));
}

// Sets both flags where StrictObject sets neither: asking about an index that names no object is a
// normal use and ends in false. The answer is a bool value, while the flag getters further down
// give the reals 1 and 0.
KW_RESOURCE_BUILTIN(F_ObjectExists) {
    const int32_t index = Arg_GetRef(args, 0, REF_OBJECT, Object_Count(), nullptr, true, true);
    Value_Free(result);
    Value_InitBool(result, Object_Exists(index) ? 1 : 0);
}

KW_RESOURCE_BUILTIN(F_ObjectGetName) {
    const int32_t index = Arg_GetRef(args, 0, REF_OBJECT, Object_Count(), nullptr, true, false);
    Value_Free(result);
    Value_InitString(result, Object_GetName(index));
}

// A missing object still yields a value of the reference type, holding -1. The mask and parent
// getters follow the same pattern.
KW_RESOURCE_BUILTIN(F_ObjectGetSprite) {
    const CObject* o = StrictObject(args, 0);
    Resource_SetRef(result, REF_SPRITE, o != nullptr ? o->spriteIndex : -1);
}

KW_RESOURCE_BUILTIN(F_ObjectGetMask) {
    const CObject* o = StrictObject(args, 0);
    Resource_SetRef(result, REF_SPRITE, o != nullptr ? o->maskIndex : -1);
}

KW_RESOURCE_BUILTIN(F_ObjectGetParent) {
    const CObject* o = StrictObject(args, 0);
    Resource_SetRef(result, REF_OBJECT, o != nullptr ? o->parentIndex : -1);
}

// Shared body of the solid, visible and persistent getters. The masked bit is reduced to 1 or 0:
// with flags 6 and flag 4 the mask leaves 4, and result receives 1. A missing object reads as 0.
void FlagResult(RValue* result, RValue* args, uint32_t flag) {
    const CObject* o = StrictObject(args, 0);
    Value_SetReal(result, o != nullptr && (o->flags & flag) != 0 ? 1 : 0);
}

KW_RESOURCE_BUILTIN(F_ObjectGetSolid) { FlagResult(result, args, kObjectSolid); }
KW_RESOURCE_BUILTIN(F_ObjectGetVisible) { FlagResult(result, args, kObjectVisible); }
KW_RESOURCE_BUILTIN(F_ObjectGetPersistent) { FlagResult(result, args, kObjectPersistent); }

// Physics use is a field of its own and not a bit in flags, so this getter can't go through
// FlagResult.
KW_RESOURCE_BUILTIN(F_ObjectGetPhysics) {
    const CObject* o = StrictObject(args, 0);
    Value_SetReal(result, o != nullptr && o->usesPhysics ? 1 : 0);
}

// Walks the parent chain from the object's parent up: the object itself is
// never compared, so an object is not its own ancestor.
KW_RESOURCE_BUILTIN(F_ObjectIsAncestor) {
    const CObject* o = StrictObject(args, 0);
    // Returns before argument 1 is read, so a missing object is answered with 0 whatever the
    // second argument holds.
    if (o == nullptr) {
        Value_SetReal(result, 0);
        return;
    }
    const int32_t ancestor = Arg_GetRef(args, 1, REF_OBJECT, Object_Count(), nullptr, false, false);
    // A chain longer than the table has a cycle; the count bounds the walk.
    for (int32_t steps = Object_Count(); o != nullptr && steps >= 0; --steps) {
        // The index is compared before the parent is looked up, so a match counts even if that
        // slot is empty. If object 5 has parent 3 and 3 has parent 1, asking about 5 and 1
        // compares 3, then 1, and gives 1.
        if (o->parentIndex == ancestor) {
            Value_SetReal(result, 1);
            return;
        }
        // A parent index that finds no object makes o null, which ends the walk with 0.
        o = Object_FindByIndex(o->parentIndex);
    }
    Value_SetReal(result, 0);
}

KW_RESOURCE_BUILTIN(F_ObjectSetSprite) {
    CObject* o = StrictObject(args, 0);
    // Read ahead of the null test, so argument 1 is converted whether or not the object exists.
    // The setters don't write result.
    const int32_t sprite = Arg_GetInt32(args, 1);
    if (o != nullptr) o->spriteIndex = sprite;
}

KW_RESOURCE_BUILTIN(F_ObjectSetMask) {
    CObject* o = StrictObject(args, 0);
    const int32_t sprite = Arg_GetInt32(args, 1);
    if (o != nullptr) o->maskIndex = sprite;
}

// Shared body of the three flag setters; it changes the one bit and keeps the rest. With flags 5
// and flag 4, switching off gives 1 and switching on leaves 5.
void SetFlag(RValue* args, uint32_t flag) {
    CObject* o = StrictObject(args, 0);
    const bool on = Arg_GetBool(args, 1);
    if (o == nullptr) return;
    o->flags = on ? (o->flags | flag) : (o->flags & ~flag);
}

KW_RESOURCE_BUILTIN(F_ObjectSetSolid) { SetFlag(args, kObjectSolid); }
KW_RESOURCE_BUILTIN(F_ObjectSetVisible) { SetFlag(args, kObjectVisible); }
KW_RESOURCE_BUILTIN(F_ObjectSetPersistent) { SetFlag(args, kObjectPersistent); }

// ---- tilesets ----

ZBObjectBase* NewPlainStruct() {
    // The struct is returned without a root, so the caller has to hold it or attach it to a held
    // object before allocating again.
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    return s;
}

// One key per animated tile: its frames up to the first 0. A tile whose first
// frame is 0, or whose frames all show the tile itself, is not animated.
void AddAnimatedTiles(ZBObjectBase* frames, const CBackground* b) {
    for (int32_t tile = 0; tile < b->tileCount; ++tile) {
        int32_t length = 0;
        bool animated = false;
        // With framesPerTile 4, tile 5 with frames 5, 6, 7, 0 stops at length 3 and counts as
        // animated because 6 differs from 5. Frames 5, 5, 5, 5 reach length 4 but are skipped
        // below.
        while (length < b->framesPerTile && b->FrameTile(tile, length) != 0) {
            if (b->FrameTile(tile, length) != uint32_t(tile)) animated = true;
            ++length;
        }
        if (length == 0 || !animated) continue;
        // The key is added as undefined first to obtain its slot; the element writes below go
        // through that slot.
        RValue undefined;
        Value_InitUndefined(&undefined);
        RValue* list = frames->AddValue(std::to_string(tile).c_str(), &undefined, kPropertyPut);
        // The last frame is written first, so the list has its full length from the first write.
        for (int32_t f = length - 1; f >= 0; --f) {
            RValue v;
            Value_InitReal(&v, b->FrameTile(tile, f));
            Value_SetArrayElement(list, &v, frames, f);
        }
    }
}

KW_RESOURCE_BUILTIN(F_TilesetGetInfo) {
    const CBackground* b = Background_Get(Arg_GetInt32(args, 0));
    // No report here, unlike TextureTileset: result is simply left as it was.
    if (b == nullptr) return;
    const uint32_t p = kPropertyPut;
    ZBObjectBase* s = NewPlainStruct();
    // Keeps s alive through the allocations that follow, until it is stored in result.
    RootHold hold(s);
    s->AddInt("width", b->GetWidth(), p);
    s->AddInt("height", b->GetHeight(), p);
    // Gives the number of the texture page when there is a page entry, not the entry pointer that
    // tileset_get_texture hands out.
    s->AddInt("texture", b->entry != nullptr ? b->entry->texturePage : b->texture, p);
    s->AddInt("tile_width", b->tileWidth, p);
    s->AddInt("tile_height", b->tileHeight, p);
    s->AddInt("tile_horizontal_separator", b->tileHSeparator, p);
    s->AddInt("tile_vertical_separator", b->tileVSeparator, p);
    s->AddInt("tile_columns", b->tileColumns, p);
    s->AddInt("tile_count", b->tileCount, p);
    s->AddInt("frame_count", b->framesPerTile, p);
    // The division is done in double so that fractions survive: a frameLength of 16500 becomes
    // 16.5.
    s->AddReal("frame_length_ms", double(b->frameLength) / 1000.0, p);
    ZBObjectBase* frames = NewPlainStruct();
    // Attached before it is filled: s is held, so frames stays reachable through it while
    // AddAnimatedTiles allocates.
    s->AddObject("frames", frames, p);
    AddAnimatedTiles(frames, b);
    Value_Free(result);
    Value_InitObject(result, s);
}

// The tileset of argument 0; null after the report for an index without one.
const CBackground* TextureTileset(RValue* args) {
    const CBackground* b = Background_Get(Arg_GetInt32(args, 0));
    if (b == nullptr) Error_ReportRuntime("Trying to get texture from non-existing tileset.");
    return b;
}

KW_RESOURCE_BUILTIN(F_TilesetGetUVs) {
    const CBackground* b = TextureTileset(args);
    // The report has already been made by TextureTileset, so this only leaves.
    if (b == nullptr) return;
    double uv[8];
    GR_Texture_UVArray(b->entry, uv);
    Array_CreateFromReals(result, 8, uv);
}

// The tileset's page entry as a texture handle, or its texture id when it
// has no entry.
KW_RESOURCE_BUILTIN(F_TilesetGetTexture) {
    const CBackground* b = TextureTileset(args);
    if (b == nullptr) return;
    Value_Free(result);
    // The value is built by hand, so kind, flags and ptr must all be set, and only after the old
    // content has been released.
    result->kind = VALUE_PTR;
    result->flags = 0;
    result->ptr = b->entry != nullptr ? static_cast<void*>(const_cast<TexturePageEntry*>(b->entry))
                                      : reinterpret_cast<void*>(intptr_t(b->texture));
}

KW_RESOURCE_BUILTIN(F_TilesetGetName) {
    Value_Free(result);
    Value_InitString(result, Background_GetName(Arg_GetInt32(args, 0)));
}

}  // namespace

// The last argument is the declared argument count. The handlers here read args by position
// without looking at argc, so a count must cover the highest position its handler reads.
void ResourceObject_RegisterBuiltins() {
    Builtin_Register("object_exists", F_ObjectExists, 1);
    Builtin_Register("object_get_name", F_ObjectGetName, 1);
    Builtin_Register("object_get_sprite", F_ObjectGetSprite, 1);
    Builtin_Register("object_get_mask", F_ObjectGetMask, 1);
    Builtin_Register("object_get_parent", F_ObjectGetParent, 1);
    Builtin_Register("object_get_solid", F_ObjectGetSolid, 1);
    Builtin_Register("object_get_visible", F_ObjectGetVisible, 1);
    Builtin_Register("object_get_persistent", F_ObjectGetPersistent, 1);
    Builtin_Register("object_get_physics", F_ObjectGetPhysics, 1);
    Builtin_Register("object_is_ancestor", F_ObjectIsAncestor, 2);
    Builtin_Register("object_set_sprite", F_ObjectSetSprite, 2);
    Builtin_Register("object_set_mask", F_ObjectSetMask, 2);
    Builtin_Register("object_set_solid", F_ObjectSetSolid, 2);
    Builtin_Register("object_set_visible", F_ObjectSetVisible, 2);
    Builtin_Register("object_set_persistent", F_ObjectSetPersistent, 2);
}

void Tileset_RegisterBuiltins() {
    Builtin_Register("tileset_get_texture", F_TilesetGetTexture, 1);
    Builtin_Register("tileset_get_uvs", F_TilesetGetUVs, 1);
    Builtin_Register("tileset_get_name", F_TilesetGetName, 1);
    Builtin_Register("tileset_get_info", F_TilesetGetInfo, 1);
}
