// "data:" URIs given to sprite_add and sprite_replace: the base64 decode of
// the text after the first ',' and the image probes on the bytes it yields.
#include <vector>

#include "runner/sprite/Image.h"
#include "runner/sprite/SpriteFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string text = fuzz::Text(data, size);
    std::vector<uint8_t> bytes;
    if (Sprite_DecodeDataUri(text.c_str(), &bytes) && !bytes.empty()) {
        int width = 0, height = 0;
        PNG_GetSize(bytes.data(), bytes.size(), &width, &height);
    }
    return 0;
}
