// What handle_parse reads through g_HandleServices, from the areas that own
// each kind of handle: asset names, data structures, the instance ids given
// out, the sizes of the handle tables and the time sources. The JSON
// reference markers name assets and check indices through the same areas.
#include <stdint.h>

#include "runner/code/Code_Value.h"
#include "runner/debug/DebugRef.h"
#include "runner/function/DsTables.h"
#include "runner/function/Function_Type.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/io/BufferManager.h"
#include "runner/io/Json.h"
#include "runner/object/Instance.h"
#include "runner/object/TimeSource.h"
#include "runner/room/Asset.h"
#include "runner/run/Startup.h"
#include "runner/sequence/Particle.h"
#include "runner/sprite/Surface.h"

namespace {

int32_t AssetFindByName(const char* name) {
    int32_t kind = -1;
    return Asset_FindByName(name, &kind);
}

bool AssetHasName(int32_t kind, int32_t index) { return Asset_GetName(index, kind) != nullptr; }

bool DsExists(int32_t containerKind, int32_t index) {
    RValue id;
    Value_InitReal(&id, static_cast<double>(index));
    return Ds_Exists(&id, containerKind);
}

int32_t NextInstanceId() { return Instance_LastId + 1; }

int32_t TableSize(uint32_t typeCode) {
    switch (typeCode) {
    case REF_DBGREF: return DebugRef_Count();
    case REF_PARTICLE_SYSTEM_INSTANCE: return ParticleSystem_TableSize();
    case REF_PARTICLE_TYPE: return ParticleType_TableSize();
    case REF_BUFFER: return Buffer_SlotCount();
    case REF_VERTEX_BUFFER: {
        int32_t highest = -1, size = 0;
        VertexBuffer_GetStats(&highest, &size);
        return size;
    }
    // Vertex format ids carry the custom-format bit, so their bound does too.
    case REF_VERTEX_FORMAT: return VertexFormat_TableSize();
    case REF_SURFACE: return Surface_TableSize();
    default: return 0;
    }
}

const char* JsonAssetName(int32_t kind, int32_t index) { return Asset_GetName(index, kind); }

bool JsonAssetFind(const char* name, int32_t* kind, int32_t* index) {
    *index = Asset_FindByName(name, kind);
    return *index >= 0;
}

}  // namespace

void Run_InstallHandleServices() {
    g_HandleServices = HandleServices{AssetFindByName, AssetHasName, DsExists, NextInstanceId, TableSize,
                                      TimeSource_Exists};
    static const JsonRefLinks kJsonRefLinks{JsonAssetName, JsonAssetFind, Handle_IsValid};
    Json_SetRefLinks(&kJsonRefLinks);
}
