// PNG images: the size probe and the decode to RGBA pixels.
#include "runner/sprite/Image.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    int width = 0, height = 0;
    PNG_GetSize(data, size, &width, &height);
    PNG_DecodeToRGBA(data, size, &width, &height, size % 2 == 1);
    PNG_ReleaseReader();
    return 0;
}
