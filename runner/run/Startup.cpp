#include "runner/run/Startup.h"

#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Setup.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/DataPackage.h"

void Runner_InitSubsystems() {
    Instances_Install();
    BuiltinVar_InitTable();
}

bool Runner_LoadPackage(uint8_t* data, size_t size) {
    // First pass: header, built-ins, strings and variable fix-ups.
    if (!Code_Load(data, size)) {
        Console_Printf("Failed to load the game\n");
        return false;
    }
    CodeLoad_CreateGlobals();
    Console_Printf("LoadGameData()\n");
    if (!DataPackage_ProcessChunks(data, size)) {
        Console_Printf("Failed to load the game\n");
        return false;
    }
    // Every name the compiled game code uses must resolve before any of it runs.
    Kwl_InitRuntime();
    if (!Kwl_ResolveNames()) {
        Console_Printf("Failed to load the game\n");
        return false;
    }
    Instance_LastId = static_cast<int32_t>(g_GameHeader.lastObjectId);
    std::vector<int32_t> order(g_GameHeader.roomOrder.begin(), g_GameHeader.roomOrder.end());
    Room_SetOrder(order.data(), static_cast<int32_t>(order.size()));
    Console_Printf("Object_Prepare() \n");
    Object_Prepare();
    return true;
}

void Runner_StartGame() {
    ObjectLists_Build();
    Console_Printf("Done ObjectLists\n");
}

void Runner_Reset() {
    Instances_Shutdown();
    Code_FreeTable();
}
