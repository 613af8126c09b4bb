// DDS files: the header and the copy of the payload behind it.
#include "runner/sprite/Image.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    int width = 0, height = 0, mips = 0, format = 0;
    uint32_t reserved1 = 0, reserved2 = 0;
    DDS_ParseHeader(data, size, &width, &height, &mips, &format, &reserved1, &reserved2);
    size_t payload = 0;
    DDS_FreePayload(DDS_CopyPayload(data, size, &payload));
    return 0;
}
