// The demo's pixel art, drawn by code at build time: every sprite frame on
// one texture page. The centre of each image keeps
// its object's flat colour from DemoAssets.h, which the screen checks read.
#pragma once

#include <stdint.h>

#include <vector>

#include "demo/DemoAssets.h"

namespace demo {

// Where one image lies on the page, in pixels.
struct ArtRect {
    int32_t x, y, width, height;
};

struct ArtPage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;          // width * height pixels, 4 bytes each, rows top first
    ArtRect sprites[kSpriteCount] = {};  // one frame per sprite
};

// Draws the page.
ArtPage DrawArt();

}  // namespace demo
