/*
 * Registers a one-frame mask for each demo sprite under its index, taking sizes from the table the
 * package writer also uses, so both describe the same box.
 */
#include "demo/DemoSprites.h"

#include "demo/DemoAssets.h"
#include "runner/sprite/SpriteMask.h"

namespace demo {

void DefineSpriteMasks() {
    for (int32_t sprite = 0; sprite < kSpriteCount; ++sprite) {
        SpriteMaskInfo info;
        info.frameCount = 1;
        info.width = kSpriteSizes[sprite].width;
        info.height = kSpriteSizes[sprite].height;
        // The edges are inclusive: a width of 16 gives 15.
        info.maskRight = float(info.width - 1);
        info.maskBottom = float(info.height - 1);
        SpriteMask_Define(sprite, info);
    }
}

}  // namespace demo
