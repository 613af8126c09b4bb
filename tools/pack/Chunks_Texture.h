// Images for texture pages: tests and the demo package embed real PNG pages
// through WriteTexturePages.
#pragma once

#include <cstdint>
#include <vector>

namespace pack {

// A PNG file of width x height RGBA8 pixels (rows top first, bytes R, G, B,
// A). Empty when the size is not positive or the encoder fails.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba);

}  // namespace pack
