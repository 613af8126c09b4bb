// Screenshots of a window as xwd writes them, read back for the tests that
// start an executable under a virtual X server.
#pragma once

#include <stdint.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace xwdtest {

// An XWD screenshot: 32-bit pixels with their colour masks.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t masks[3] = {};  // red, green, blue

    // The colour at (x, y) as 0xBBGGRR.
    uint32_t Colour(int x, int y) const {
        const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
        uint32_t colour = 0;
        for (int c = 0; c < 3; ++c) {
            const int shift = __builtin_ctz(masks[c]);
            colour |= ((p & masks[c]) >> shift) << (8 * c);
        }
        return colour;
    }
};

// Reads an XWD file of 32-bit ZPixmap pixels: a header of big-endian words,
// the window name, the colour map, then the rows.
inline bool ReadXwd(const std::string& path, Screenshot* shot, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto word = [&](size_t i) {
        const uint8_t* p = data.data() + 4 * i;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    if (data.size() < 100) {
        *why = "the file is shorter than the XWD header";
        return false;
    }
    const uint32_t headerSize = word(0), version = word(1), format = word(2), width = word(4), height = word(5);
    const uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    if (version != 7 || format != 2 || bitsPerPixel != 32) {
        *why = "not a 32-bit ZPixmap XWD file";
        return false;
    }
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (width == 0 || height == 0 || bytesPerLine < width * 4 || start + size_t(bytesPerLine) * height > data.size()) {
        *why = "the pixel rows do not fit the file";
        return false;
    }
    shot->width = int(width);
    shot->height = int(height);
    shot->masks[0] = word(14);
    shot->masks[1] = word(15);
    shot->masks[2] = word(16);
    if (shot->masks[0] == 0 || shot->masks[1] == 0 || shot->masks[2] == 0) {
        *why = "the colour masks are empty";
        return false;
    }
    shot->pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = data.data() + start + size_t(y) * bytesPerLine + 4 * x;
            shot->pixels[size_t(y) * width + x] =
                byteOrder == 0 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                               : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
        }
    }
    return true;
}

// A part of a shot in thousandths of its width and height: left and top
// inclusive, right and bottom exclusive.
struct Region {
    int left = 0, top = 0, right = 1000, bottom = 1000;
};

// How many pixels in a thousand of the shot, or of a part of it, have the
// colour (0xRRGGBB): every fourth pixel of every fourth row of a large part,
// every pixel of a small one.
inline int SharePerMille(const Screenshot& shot, uint32_t rgb, Region part = Region()) {
    const int x0 = shot.width * part.left / 1000, x1 = shot.width * part.right / 1000;
    const int y0 = shot.height * part.top / 1000, y1 = shot.height * part.bottom / 1000;
    const int step = long(x1 - x0) * (y1 - y0) > 100000 ? 4 : 1;
    long matching = 0, samples = 0;
    for (int y = y0; y < y1; y += step) {
        for (int x = x0; x < x1; x += step) {
            const uint32_t bgr = shot.Colour(x, y);
            ++samples;
            if (((bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF)) == rgb) ++matching;
        }
    }
    return samples > 0 ? int(matching * 1000 / samples) : 0;
}

}  // namespace xwdtest
