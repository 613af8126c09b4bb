// Points of the play room's first frames and the colour each must show: the
// in-process draw and the window's screenshot are both checked at them.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include "demo/DemoArt.h"
#include "demo/DemoAssets.h"

namespace demo {

struct ScreenPoint {
    const char* what;
    int x, y;         // window pixels
    uint32_t colour;  // 0xBBGGRR
};

inline constexpr ScreenPoint kScreenPoints[] = {
    {"light floor tile", 3 * kTile + 16, 1 * kTile + 16, kFloorLight},
    {"dark floor tile", 4 * kTile + 16, 1 * kTile + 16, kFloorDark},
    {"light tile's top edge", 3 * kTile + 16, 1 * kTile, Shade(kFloorLight, kTileEdgeLight)},
    {"dark tile's right edge", 5 * kTile - 1, 1 * kTile + 16, Shade(kFloorDark, kTileEdgeDark)},
    {"border wall", 16, 20, kWallColour},
    {"block", 5 * kTile + 16, 4 * kTile + 16, kBlockColour},
    {"gem", 9 * kTile + 16, 6 * kTile + 16, kGemColour},
    {"player", kPlayerStartX + 12, kPlayerStartY + 12, kPlayerColour},
};

// Equal within a step of rounding on each channel.
inline bool ColourNear(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
    }
    return true;
}

}  // namespace demo
