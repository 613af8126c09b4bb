// JPEG images: the size probe and the decode to RGBA pixels.
#include "runner/sprite/Image.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    int width = 0, height = 0;
    JPEG_GetSize(data, size, &width, &height);
    JPEG_FreePixels(JPEG_DecodeToRGBA(data, size, &width, &height));
    return 0;
}
