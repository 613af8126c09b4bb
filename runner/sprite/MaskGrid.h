// The pixel-centre grid the precise mask tests sample on.
#pragma once

#include <stdint.h>

// floor and ceil, exact for |v| < 32768.
inline int32_t MaskGrid_Floor(float v) { return int32_t(v + 32768.0f) - 32768; }
inline int32_t MaskGrid_Ceil(float v) { return 32768 - int32_t(32768.0f - v); }

// The samples floor(a) + 0.5, floor(a) + 1.5, ... below ceil(b) (up to and
// including it when `inclusive`), handed to `visit` until it answers true.
template <typename Visit>
bool MaskGrid_Visit(float a, float b, bool inclusive, Visit visit) {
  const float end = float(MaskGrid_Ceil(b));
  for (float s = float(MaskGrid_Floor(a)) + 0.5f; inclusive ? s <= end : s < end; s += 1.0f) {
    if (visit(s)) return true;
  }
  return false;
}
