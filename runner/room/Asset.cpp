// Asset lookup across kinds and the asset_get_* built-ins.
#include "runner/room/Asset.h"

#include <string.h>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Shader.h"
#include "runner/object/Object_Class.h"
#include "runner/object/Path.h"
#include "runner/object/Timeline.h"
#include "runner/room/Background.h"
#include "runner/room/Resource_Internal.h"
#include "runner/room/Room.h"
#include "runner/sequence/Particle.h"
#include "runner/sprite/Sprite.h"

// Sounds come from the audio front end, which finds and lists none while audio
// is off or the engine is not running. Tilemaps have no table: they find and
// list nothing.

namespace {

// A name lookup that gives -1 for none, or the kind's table says "<undefined>"
// for a missing slot: both become null here.
const char* OrNull(bool exists, const char* name) { return exists ? name : nullptr; }

// Particle system resources: slots may be empty, and a filled slot may have
// no name.
const char* ParticleResourceName(int32_t index) {
    // Null covers both an empty slot and a nameless resource, so a caller can't tell the two apart
    // and has to test the result before using it as a string.
    const ParticleSystemResource* resource = ParticleResource_Get(index);
    return resource != nullptr ? resource->name : nullptr;
}

// Linear scan by exact, case-sensitive comparison. When two slots share a name, the lower index
// wins.
int32_t FindParticleResource(const char* name) {
    const int32_t count = ParticleResource_Count();
    for (int32_t index = 0; index < count; ++index) {
        const char* slotName = ParticleResourceName(index);
        // The null test has to come first, because strcmp on a null pointer is undefined.
        if (slotName != nullptr && strcmp(slotName, name) == 0) return index;
    }
    return -1;
}

// Appends in ascending slot order and leaves what the vector already holds. The test is on
// existence, not on the name.
void CollectParticleResources(std::vector<int32_t>* out) {
    const int32_t count = ParticleResource_Count();
    for (int32_t index = 0; index < count; ++index) {
        if (ParticleResource_Exists(index)) out->push_back(index);
    }
}

// The count bounds the slots rather than the live shaders, so each index is tested and gaps are
// left out.
void CollectShaders(std::vector<int32_t>* out) {
    const int32_t count = Shader_Count();
    for (int32_t index = 0; index < count; ++index) {
        if (Shader_Exists(index)) out->push_back(index);
    }
}

}  // namespace

// Gives string literals, so the result needs no freeing and is not null even for an unknown kind.
const char* Asset_GetKindName(int32_t kind) {
    switch (kind) {
        case ASSET_OBJECT: return "object";
        case ASSET_SPRITE: return "sprite";
        case ASSET_SOUND: return "sound";
        case ASSET_ROOM: return "room";
        case ASSET_PATH: return "path";
        case ASSET_SCRIPT: return "script";
        case ASSET_FONT: return "font";
        case ASSET_TIMELINE: return "timeline";
        case ASSET_SHADER: return "shader";
        case ASSET_SEQUENCE: return "sequence";
        case ASSET_ANIMCURVE: return "animation curve";
        case ASSET_PARTICLE_SYSTEM: return "particle system";
        case ASSET_TILESET: return "tile set";
        default: return "unknown";
    }
}

// Where OrNull is used, both of its arguments are evaluated before the call. The kind's name
// getter therefore runs even for an index that does not exist, and its result is then dropped.
const char* Asset_GetName(int32_t index, int32_t kind) {
    switch (kind) {
        case ASSET_OBJECT: return OrNull(Object_Exists(index), Object_GetName(index));
        case ASSET_SPRITE: return OrNull(Sprite_Exists(index), Sprite_GetName(index));
        case ASSET_SOUND: return OrNull(Audio_SoundExists(index), Audio_SoundGetName(index));
        case ASSET_ROOM: return OrNull(Room_Exists(index), Room_GetName(index));
        case ASSET_PATH: return OrNull(Path_Exists(index), Path_GetName(index));
        case ASSET_FONT: return ResourceFont_GetName(index);
        case ASSET_TIMELINE: return OrNull(TimeLine_Exists(index), TimeLine_GetName(index));
        case ASSET_SHADER: return OrNull(Shader_Exists(index), Shader_GetName(index));
        case ASSET_PARTICLE_SYSTEM: return ParticleResourceName(index);
        case ASSET_SEQUENCE: return ResourceSequence_GetName(index);
        case ASSET_ANIMCURVE: return ResourceCurve_GetName(index);
        case ASSET_TILESET: return OrNull(Background_Exists(index), Background_GetName(index));
        case ASSET_SCRIPT: {
            // Scripts and built-in functions share one id range under ASSET_SCRIPT: ids from
            // kFunctionIdScriptBase up are scripts, lower ones are rows of the built-in table. The
            // split must be made before either table is asked.
            if (index >= kFunctionIdScriptBase) return OrNull(Script_Exists(index), Script_GetName(index));
            // Keeps the row within 0 to Builtin_Count() - 1 before the table is read; a negative
            // id ends here too.
            if (index < 0 || index >= Builtin_Count()) return nullptr;
            const char* rowName = nullptr;
            Builtin_GetEntry(index, &rowName, nullptr, nullptr);
            return rowName;
        }
        default: return nullptr;  // tilemaps, unknown kinds
    }
}

// Writes outKind only on a hit. After -1 it still holds what the caller put there, so callers set
// it beforehand.
int32_t Asset_FindByName(const char* name, int32_t* outKind) {
    if (name == nullptr) return -1;
    struct Probe {
        int32_t kind;
        int32_t (*find)(const char*);
    };
    // The order settles names shared between kinds: if an object and a sound are both called
    // "door", the object is returned. ASSET_SCRIPT appears twice so that a script is found before
    // a built-in function of the same name; both report the same kind, and the id range tells them
    // apart.
    static const Probe kOrder[] = {
        {ASSET_OBJECT, Object_GetIndexByName},
        {ASSET_SPRITE, Sprite_Find},
        {ASSET_SOUND, Audio_Find},
        {ASSET_TILESET, Background_FindByName},
        {ASSET_PATH, Path_FindByName},
        {ASSET_FONT, ResourceFont_FindByName},
        {ASSET_TIMELINE, TimeLine_FindByName},
        {ASSET_SCRIPT, Script_FindIdByName},
        {ASSET_SCRIPT, Builtin_FindByName},
        {ASSET_ROOM, Room_FindByName},
        {ASSET_SHADER, Shader_FindByName},
        {ASSET_SEQUENCE, ResourceSequence_FindByName},
        {ASSET_ANIMCURVE, ResourceCurve_FindByName},
        {ASSET_PARTICLE_SYSTEM, FindParticleResource},
    };
    for (const Probe& p : kOrder) {
        const int32_t index = p.find(name);
        // Zero is a valid index, so only negative results count as a miss.
        if (index >= 0) {
            *outKind = p.kind;
            return index;
        }
    }
    return -1;
}

// Accepts references only, and leaves outKind alone when it returns -1. The index comes straight
// from the reference, with no check that the asset still exists.
int32_t Asset_FromRef(const RValue* value, int32_t* outKind) {
    if (Value_Kind(value) != VALUE_REF) return -1;
    const uint32_t type = Value_RefType(value);
    // ASSET_TILESET serves as the highest accepted kind. A kind numbered above it would be refused
    // here until this bound is raised.
    if (type < kAssetRefBase || type > Asset_RefType(ASSET_TILESET)) return -1;
    *outKind = static_cast<int32_t>(type - kAssetRefBase);
    return Value_RefIndex(value);
}

// Initialises out without freeing it, so a caller whose value may hold something must free it
// first, as F_AssetGetIndex does.
void Asset_GetRefByName(const char* name, RValue* out) {
    int32_t kind = -1;
    const int32_t index = Asset_FindByName(name, &kind);
    if (index < 0) {
        // A miss yields the plain number -1, not a reference.
        Value_InitReal(out, -1);
        return;
    }
    Value_InitRefTyped(out, Asset_RefType(kind), index);
}

// Appends to out without clearing it; a kind with no case adds nothing.
void Asset_CollectIds(int32_t kind, std::vector<int32_t>* out) {
    switch (kind) {
        case ASSET_OBJECT: Object_ListIds(out); return;
        case ASSET_SPRITE: Sprite_CollectIds(out); return;
        case ASSET_SOUND: Audio_SoundList(out); return;
        case ASSET_ROOM: Room_ListIds(out); return;
        case ASSET_PATH: Path_CollectIds(out); return;
        case ASSET_SCRIPT: Script_CollectIds(out); return;
        case ASSET_FONT: ResourceFont_CollectIds(out); return;
        case ASSET_TIMELINE: TimeLine_CollectIds(out); return;
        case ASSET_SHADER: CollectShaders(out); return;
        case ASSET_PARTICLE_SYSTEM: CollectParticleResources(out); return;
        case ASSET_SEQUENCE: ResourceSequence_CollectIds(out); return;
        case ASSET_ANIMCURVE: ResourceCurve_CollectIds(out); return;
        case ASSET_TILESET: Background_CollectIds(out); return;
        default: return;
    }
}

void Asset_ResultRefArray(RValue* result, int32_t kind, const std::vector<int32_t>& indices) {
    // The old value must go before the fields below are overwritten, or what it held could no
    // longer be released.
    Value_Free(result);
    result->kind = VALUE_ARRAY;
    result->flags = 0;
    // Created even when indices is empty, so the result is then an empty array.
    result->arr = Array_Create();
    // From the last element down, so the array is sized once.
    for (size_t i = indices.size(); i-- > 0;) {
        // The loop test has already lowered i: three indices run as 2, 1, 0, and an empty list
        // does not enter the body, so the unsigned counter is not used after wrapping.
        RValue v;
        Value_InitRefTyped(&v, Asset_RefType(kind), indices[i]);
        Value_SetArrayElement(result, &v, nullptr, static_cast<int32_t>(i));
    }
}

// Takes a complete type code, not an asset kind as Asset_ResultRefArray does.
void Resource_SetRef(RValue* result, uint32_t typeCode, int32_t index) {
    Value_Free(result);
    Value_InitRefTyped(result, typeCode, index);
}

namespace {

// The name or reference argument of asset_get_index and asset_get_type: a
// reference of an asset family (bit 24 of its type code) gives its index and
// the low byte of its type; any other reference gives -1; any other value is
// looked up by its text.
bool AssetRefArg(const RValue* arg, int32_t* index, int32_t* kind) {
    // On false neither output is written, and the caller goes on to look the argument up by its
    // text.
    if (Value_Kind(arg) != VALUE_REF) return false;
    const uint32_t type = Value_RefType(arg);
    // Compares the whole top byte: 0x01000005 passes and gives kind 5, while 0x02000005 gives -1
    // for both outputs. The result is true either way, so a foreign reference is not retried as a
    // name.
    if ((type & 0xFF000000u) != kAssetRefBase) {
        *index = -1;
        *kind = -1;
    } else {
        *index = Value_RefIndex(arg);
        *kind = static_cast<int32_t>(type & 0xFF);
    }
    return true;
}

// The result type depends on the argument: a reference gives its index as a number, a name gives a
// typed reference, or the number -1 if nothing matches.
KW_RESOURCE_BUILTIN(F_AssetGetIndex) {
    int32_t index = -1;
    int32_t kind = -1;
    if (AssetRefArg(&args[0], &index, &kind)) {
        Value_SetReal(result, index);
        return;
    }
    Value_Free(result);
    Asset_GetRefByName(Arg_GetString(args, 0), result);
}

KW_RESOURCE_BUILTIN(F_AssetGetType) {
    int32_t index = -1;
    int32_t kind = -1;
    if (!AssetRefArg(&args[0], &index, &kind)) {
        // Only the kind matters here; the index just tells a hit from a miss.
        if (Asset_FindByName(Arg_GetString(args, 0), &kind) < 0) kind = -1;
    }
    Value_SetReal(result, kind);
}

// An unknown kind collects no ids and so returns an empty array.
KW_RESOURCE_BUILTIN(F_AssetGetIds) {
    const int32_t kind = Arg_GetInt32(args, 0);
    std::vector<int32_t> ids;
    Asset_CollectIds(kind, &ids);
    Asset_ResultRefArray(result, kind, ids);
}

}  // namespace

// The handlers read argument 0 without checking a count themselves, so they depend on being called
// with at least one argument.
void ResourceAsset_RegisterBuiltins() {
    Builtin_Register("asset_get_index", F_AssetGetIndex, 1);
    Builtin_Register("asset_get_type", F_AssetGetType, 1);
    Builtin_Register("asset_get_ids", F_AssetGetIds, 1);
}
