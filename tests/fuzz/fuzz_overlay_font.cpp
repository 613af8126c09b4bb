// Font files queued for the debug overlay's font: the check of their table
// directory and of the tables a font's set-up reads, before the atlas gets
// them.
#include "runner/debug/DebugOverlay_Internal.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    if (size > 0x7fffffff) return 0;
    uint32_t start = 0;
    FontFile_TablesFit(data, int32_t(size), &start);
    return 0;
}
