// Texture-page blocks of every kind a package holds (raw, PNG, the QOI-style
// "fioq" and its bzip2-packed "2zoq", GIF, JPEG, DDS): the header probe and
// the decode, scaled and not.
#include "runner/gfx/Texture.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const bool scalable = fuzz::TakeSelector(&data, &size, 2) == 1;
    TextureBlockInfo info{};
    TextureBlock_ReadInfo(data, size, &info);
    int width = 0, height = 0;
    TextureBlock_FreePixels(TextureBlock_Decode(data, size, scalable, &width, &height));
    QOI_FreePixels(QOI_DecodeToRGBA(data, size, &width, &height));
    return 0;
}
