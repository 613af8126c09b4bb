// "data:" URIs given to sprite_add and sprite_replace: the base64 decode of
// the text after the first ',', the image probes on the bytes it yields, and
// a sprite filled from them (decoded, cut into a strip of frames with the
// background passes). The last byte chooses the frame count and the options.
#include <vector>

#include "runner/sprite/Image.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string text = fuzz::Text(data, size);
    std::vector<uint8_t> bytes;
    if (Sprite_DecodeDataUri(text.c_str(), &bytes) && !bytes.empty()) {
        int width = 0, height = 0;
        PNG_GetSize(bytes.data(), bytes.size(), &width, &height);
        const uint8_t options = bytes.back();
        const bool removeBackground = (options & 1) != 0;
        CSprite sprite;
        sprite.LoadFromMemory(bytes.data(), uint32_t(bytes.size()), int32_t(options >> 2) - 8, (options & 2) != 0,
                              removeBackground, (options & 0x80) != 0, 0, 0, !removeBackground);
    }
    return 0;
}
