// What the draw-state files share and nobody else reads.
#pragma once

#include <stdint.h>

struct DrawState {
  uint32_t colour = 0xFF000000u;  // bits 24-31 always equal alphaByte
  uint32_t alphaByte = 255;
  int circlePrecision = 24;       // a multiple of 4 in 4..64
  float cosTable[68] = {};        // entries 0..circlePrecision
  float sinTable[68] = {};
  bool cornerIdMode = false;
};
extern DrawState g_Draw;

// Added to primitive coordinates as each primitive states.
constexpr float kDrawPixelOffsetX = 1.0f;
constexpr float kDrawPixelOffsetY = 1.0f;
