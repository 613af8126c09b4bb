// Texture-page blocks of every kind a package holds (raw, PNG, the QOI-style
// "fioq" and its bzip2-packed "2zoq", GIF, JPEG, DDS of BC1-BC3 and BC7, ASTC
// files): the header probe and the decode, scaled and not. Two further
// selectors hand the bytes straight to the BC7 and ASTC block decoders as
// rows of 16-byte blocks (ASTC with a footprint the next byte picks).
#include "runner/base/MemoryManager.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/Texture_Internal.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int kAstcFootprints[][2] = {{4, 4},  {5, 4},  {5, 5},  {6, 5},   {6, 6},   {8, 5},   {8, 6},
                                      {8, 8},  {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
constexpr size_t kBlockBytes = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const unsigned mode = fuzz::TakeSelector(&data, &size, 4);
    if (mode == 2) {
        // A column of BC7 blocks, one 4x4 block a row.
        if (size >= kBlockBytes)
            TextureBlock_FreePixels(BC_DecodeToRGBA(TEXFMT_BC7, data, 4, int(size / kBlockBytes) * 4));
        return 0;
    }
    if (mode == 3) {
        const auto& f = kAstcFootprints[fuzz::TakeSelector(&data, &size, 14)];
        uint8_t texels[12 * 12 * 4];
        for (size_t at = 0; at + kBlockBytes <= size; at += kBlockBytes) ASTC_DecodeBlock(data + at, f[0], f[1], texels);
        return 0;
    }
    const bool scalable = mode == 1;
    TextureBlockInfo info{};
    TextureBlock_ReadInfo(data, size, &info);
    int width = 0, height = 0;
    TextureBlock_FreePixels(TextureBlock_Decode(data, size, scalable, &width, &height));
    Memory_Free(QOI_DecodeToRGBA(data, size, &width, &height));
    return 0;
}
