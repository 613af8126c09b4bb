// os_get_info: a ds_map with the adapter keys, the machine identifier and
// the 64-bit flag.
#include <gtest/gtest.h>

#include <string>

#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/os/Os.h"
#include "runner/run/OsInfo.h"

namespace {

// Calls OsInfo_Get and looks up the entries of the ds_map it returns by reference. Find turns a
// map id and a key into a pointer to the value inside the map, or null when the map or the key is
// absent, so its results must be used before the map is destroyed at the end of the test.
const RValue* Find(int32_t map, const char* key) {
    CDS_Map* m = DsMap_GetById(map);
    if (m == nullptr) return nullptr;
    TempValue k;
    Value_InitString(&k.v, key);
    DsMapEntry* e = m->Find(&k.v);
    return e != nullptr ? &e->value : nullptr;
}

TEST(OsInfo, TheMapHoldsTheAdapterKeysTheMachineIdAndTheWordSize) {
    TempValue result;
    OsInfo_Get(&result.v);
    ASSERT_EQ(Value_Kind(&result.v), VALUE_REF);
    ASSERT_EQ(Value_RefType(&result.v), REF_DS_MAP);
    const int32_t map = Value_RefIndex(&result.v);

    const RValue* udid = Find(map, "udid");
    ASSERT_NE(udid, nullptr);
    EXPECT_EQ(RefString_GetText(udid->str), os::Os_GetMachineId());
    const RValue* is64 = Find(map, "is64bit");
    ASSERT_NE(is64, nullptr);
    EXPECT_EQ(is64->real, 1.0);

    for (const char* key : {"video_adapter_description", "video_adapter_vendorid", "video_adapter_deviceid",
                            "video_adapter_subsysid", "video_adapter_revision",
                            "video_adapter_dedicatedvideomemory", "video_adapter_dedicatedsystemmemory",
                            "video_adapter_sharedsystemmemory"}) {
        // Only the presence of these keys is checked, as their values depend on the machine.
        EXPECT_NE(Find(map, key), nullptr) << key;
    }
    for (const char* key : {"video_d3d11_device", "video_d3d11_context", "video_d3d11_swapchain"}) {
        const RValue* v = Find(map, key);
        ASSERT_NE(v, nullptr) << key;
        // The kind alone is checked, so a null pointer value would pass too.
        EXPECT_EQ(Value_Kind(v), VALUE_PTR) << key;
    }
    // The test destroys the map by its id once the last lookup is done.
    DsMap_DestroyById(map);
}

}  // namespace
