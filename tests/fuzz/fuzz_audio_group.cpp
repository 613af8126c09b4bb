// Audio group files ("audiogroup%d.dat"): the check every file passes before
// its data blocks reach the audio library. An accepted file has every block
// read whole, as the library reads it when it prepares the group's sounds.
#include <string.h>

#include "runner/audio/AudioPackage.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const char* reason = nullptr;
    if (!AudioGroupFile_Check(data, size, &reason)) return 0;
    uint32_t count = 0;
    memcpy(&count, data + 16, 4);
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0, n = 0;
        memcpy(&offset, data + 20 + size_t(i) * 4, 4);
        if (offset == 0) continue;
        memcpy(&n, data + offset, 4);
        for (uint32_t b = 0; b < n; ++b) sum = uint8_t(sum + data[size_t(offset) + 4 + b]);
    }
    return 0;
}
