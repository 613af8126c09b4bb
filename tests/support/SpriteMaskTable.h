// Collision records for sprite indices the sprite table does not hold, for
// the tests and benches of the collision code: shapes collide by a mask box
// without a sprite of their own.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runner/sprite/SpriteMask.h"

namespace spritemasktest {

inline void Define(int32_t sprite, const SpriteMaskInfo& info) {
  if (sprite < 0) return;
  if (size_t(sprite) >= g_SpriteMaskTable.size()) g_SpriteMaskTable.resize(size_t(sprite) + 1);
  g_SpriteMaskTable[size_t(sprite)].info = info;
  g_SpriteMaskTable[size_t(sprite)].present = true;
}

inline void Clear() { g_SpriteMaskTable.clear(); }

}  // namespace spritemasktest
