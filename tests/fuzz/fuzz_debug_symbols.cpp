// Debug-symbol files: the loader and the look-ups the debugger link makes.
#include "runner/run/DebugSymbols.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string path = fuzz::WriteSaveFile("game.zbdebug", data, size);
    if (DebugSymbols_Load(path)) {
        uint32_t count = 0;
        DebugSymbols_Scripts(&count);
        DebugSymbols_Instances(&count);
        for (uint32_t i = 0; i < 4; ++i) DebugSymbols_InstanceName(i);
        for (int32_t i = -1; i < 4; ++i) DebugSymbols_GetRecord(i);
    }
    DebugSymbols_Free();
    return 0;
}
