// Writer of the paths chunk "PATH": one record per path slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

struct PathPointInfo {
  float x = 0, y = 0, speed = 100;
};

struct PathInfo {
  bool present = true;  // false: an empty slot (offset 0)
  std::string name;     // empty: no name (offset 0)
  int32_t kind = 0;     // 0 straight, 1 smooth
  bool closed = false;
  int32_t precision = 4;
  std::vector<PathPointInfo> points;
};

// Count, slot offsets, then per path: name, kind, closed, precision, point
// count and the points (x, y, speed as floats).
Chunk WritePaths(Builder& builder, const std::vector<PathInfo>& paths);

}  // namespace pack
