// The demo's pixel art, drawn by code at build time: every sprite frame and
// the floor's tileset on one texture page. The centre of each image keeps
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
    ArtRect floorTiles = {};             // the floor tileset's tiles in one row, tile 0 first
};

// A colour word 0xBBGGRR scaled towards black (factor below 1) or white.
constexpr uint32_t Shade(uint32_t colour, float factor) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        float c = float((colour >> shift) & 0xFF);
        c = factor < 1 ? c * factor : c + (255 - c) * (factor - 1);
        out |= uint32_t(c < 0 ? 0 : c > 255 ? 255 : c) << shift;
    }
    return out;
}

// A floor tile's top and left edges are its colour lightened by this, its
// bottom and right edges darkened by that.
constexpr float kTileEdgeLight = 1.15f;
constexpr float kTileEdgeDark = 0.85f;

// Draws the page.
ArtPage DrawArt();

}  // namespace demo
