// Assets across kinds: the asset kind numbers and their names, asset
// reference values, lookup by name in one fixed order of kinds, the ids of
// every asset of a kind, and the registration of the resource built-ins.
//
// Game code names an asset by a plain index, by a reference value that carries
// the kind (kind 15, type code 0x1000000 + kind in the high 32 bits, the index
// as an unsigned 32-bit number in the low 32 bits; 0xFFFFFFFF for none) or by
// its name. The tables themselves belong to their owners; this module asks
// each kind only whether an asset exists, its name, an index by name and the
// list of its ids.
//
// Script ids: script i has id 100000 + i; an index below 100000 in a script
// position is a row of the built-in registry. Both are kind 5.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

struct RValue;

enum AssetKind : int32_t {
    ASSET_OBJECT = 0,
    ASSET_SPRITE = 1,
    ASSET_SOUND = 2,
    ASSET_ROOM = 3,
    ASSET_PATH = 4,
    ASSET_SCRIPT = 5,
    ASSET_FONT = 6,
    ASSET_TIMELINE = 7,
    ASSET_SHADER = 8,
    ASSET_SEQUENCE = 9,
    ASSET_ANIMCURVE = 10,
    ASSET_PARTICLE_SYSTEM = 11,
    ASSET_TILEMAP = 12,  // no table of its own
    ASSET_TILESET = 13,
};

// Type code of the reference to an asset of a kind.
constexpr uint32_t kAssetRefBase = 0x1000000;
constexpr uint32_t Asset_RefType(int32_t kind) { return kAssetRefBase + static_cast<uint32_t>(kind); }

// "object", "sprite", ... "tile set"; "unknown" for 12 and every other number.
const char* Asset_GetKindName(int32_t kind);

// The asset's name when it exists, else null. Scripts: an id of 100000 or more
// gives the script's name less its "kwl_Script_" prefix, an index below 100000
// the name of that registry row.
const char* Asset_GetName(int32_t index, int32_t kind);

// The index of the first asset named exactly `name` in the lookup order
// (objects, sprites, sounds, tilesets, paths, fonts, timelines, scripts, the
// built-in registry, rooms, shaders, sequences, animation curves, particle
// systems), its kind written to *outKind; -1 when none matches, *outKind left
// as it was.
int32_t Asset_FindByName(const char* name, int32_t* outKind);

// A reference whose type code lies in 0x1000000 .. 0x100000D: its index, with
// the kind in *outKind. Anything else: -1, *outKind untouched.
int32_t Asset_FromRef(const RValue* value, int32_t* outKind);

// *out (initialised, not released) becomes the reference to the asset named
// `name`, or the number -1 when none is.
void Asset_GetRefByName(const char* name, RValue* out);

// Appends the indices of every asset of a kind in the order asset_get_ids
// lists them (nothing for a kind without a table).
void Asset_CollectIds(int32_t kind, std::vector<int32_t>* out);

// *result (released first) becomes a new array of references of type
// 0x1000000 + kind to the given indices, in order.
void Asset_ResultRefArray(RValue* result, int32_t kind, const std::vector<int32_t>& indices);

// Appends every built-in of the resource area to the registry, family by
// family: sprites, textures, fonts, scripts, paths, timelines, objects, rooms,
// assets, animation curves and sequences, tags.
void Resource_RegisterBuiltins();
// The sprite and texture query rows (sprite_get_info ... texture_global_scale)
// of the graphics group, registered after the graphics module's own rows.
void ResourceSpriteQuery_RegisterBuiltins();
// tileset_get_info and tileset_get_name, which the layer table registers.
void Tileset_RegisterBuiltins();
