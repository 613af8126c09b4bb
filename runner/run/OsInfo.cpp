#include "runner/run/OsInfo.h"

#include <string>

#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/gfx/Graphics.h"
#include "runner/os/Device.h"
#include "runner/os/Os.h"

namespace {

// The identifier is cut to this many characters.
constexpr size_t kMaxMachineIdLength = 2047;
// An identifier reading this is left out of the map.
constexpr const char* kNotYetSupported = "NOT YET SUPPORTED";

void AddPointer(int32_t map, const char* key, void* pointer) {
    RValue v{};
    v.ptr = pointer;
    v.flags = 0;
    v.kind = VALUE_PTR;
    DsMap_AddValueById(map, key, &v);
}

}  // namespace

int32_t Os_FillAdapterInfo() {
    DsMutexHold hold;
    int32_t map = DsMap_CreateFromPairs(0);
    // The description is the driver's name for the adapter; the GL layer
    // reports no adapter ids or memory sizes, which stay 0.
    const dev::Device* device = GR_D3D_Device();
    DsMap_AddStringById(map, "video_adapter_description", device != nullptr ? device->AdapterDescription() : "");
    for (const char* key : {"video_adapter_vendorid", "video_adapter_deviceid", "video_adapter_subsysid",
                            "video_adapter_revision", "video_adapter_dedicatedvideomemory",
                            "video_adapter_dedicatedsystemmemory", "video_adapter_sharedsystemmemory"}) {
        DsMap_AddRealById(map, key, 0.0);
    }
    AddPointer(map, "video_d3d11_device", GR_D3D_Device());
    AddPointer(map, "video_d3d11_context", GR_D3D_Context());
    AddPointer(map, "video_d3d11_swapchain", nullptr);
    return map;
}

void OsInfo_Get(RValue* result) {
    int32_t map = Os_FillAdapterInfo();
    std::string id = os::Os_GetMachineId();
    {
        DsMutexHold hold;
        if (id != kNotYetSupported) {
            if (id.size() > kMaxMachineIdLength) id.resize(kMaxMachineIdLength);
            DsMap_AddStringById(map, "udid", id.c_str());
        }
        DsMap_AddRealById(map, "is64bit", 1.0);
    }
    Value_Free(result);
    Value_InitRefTyped(result, REF_DS_MAP, map);
}
