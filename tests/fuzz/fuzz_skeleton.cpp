// Skeleton sprite texts: the atlas and JSON readers, then, when they read,
// a skeleton instance posed over a few frames and asked for its bounds and
// slots. Input: a 4-byte little-endian JSON length, the JSON text, then the
// atlas text.
#include <string.h>

#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Sprite.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The package writer's scrambling: the running key added to each byte.
void Scramble(uint8_t* text, size_t length) {
    uint8_t key = kSkeletonTextSeed;
    for (size_t i = 0; i < length; ++i) {
        text[i] = uint8_t(text[i] + key);
        key = uint8_t(key * uint8_t(key + 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    if (size < 4) return 0;
    uint32_t jsonLength;
    memcpy(&jsonLength, data, 4);
    const size_t rest = size - 4;
    if (jsonLength > rest) jsonLength = uint32_t(rest);
    // The package form arrives scrambled: scramble the input so the loader
    // reads these very bytes.
    std::vector<uint8_t> text(data + 4, data + size);
    Scramble(text.data(), jsonLength);
    Scramble(text.data() + jsonLength, rest - jsonLength);
    CSprite sprite;
    auto* skeleton = new CSkeletonSprite();
    sprite.skeleton = skeleton;
    sprite.kind = kSpriteKindSkeleton;
    CSkeletonSprite::PackagePage page;
    page.width = page.height = 64;
    if (skeleton->LoadFromPackage(text.data(), jsonLength, uint32_t(rest - jsonLength), {page})) {
        CSkeletonInstance instance(&sprite);
        for (float frame : {0.0f, 3.5f, 40.0f, 2.0f}) instance.Pose(frame, 10, 20, 1, -2, 30, nullptr, &sprite);
        float box[4];
        instance.GetMinMax(box);
        instance.GetSetupAttachmentBounds(box);
        instance.FindSlotsAt(10, 20);
        instance.CollideRectangle(1, 0, 0, 1, 1, 0, -50, -50, 50, 50);
    }
    return 0;
}
