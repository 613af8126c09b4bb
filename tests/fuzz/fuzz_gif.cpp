// GIF images: the size probe and the first frame, with and without bleeding
// colour into transparent pixels.
#include "runner/sprite/Image.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    int width = 0, height = 0;
    GIF_GetSize(data, size, &width, &height);
    GIF_FreePixels(ReadGIF(data, size, &width, &height, size % 2 == 1));
    return 0;
}
