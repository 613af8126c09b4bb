// The convex hull of a sprite's first frame, with and without a corner limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "runner/sprite/Sprite.h"
#include "tests/sprite/SpriteFixture.h"

namespace {

using Corners = std::vector<std::pair<float, float>>;

// The hull of a one-frame sprite drawn as a picture, corners sorted.
Corners HullOf(const std::vector<std::string>& picture, int32_t limit) {
  Sprite_InitTable();
  const int32_t index = Sprite_CreateEmpty();
  CSprite* s = Sprite_Get(index);
  spritetest::FromPictures(s, {picture});
  s->bboxMode = kBBoxAutomatic;
  s->ComputeBoundingBox();
  Corners out;
  for (const HullPoint& p : Sprite_ConvexHull(index, limit)) out.emplace_back(p.x, p.y);
  Sprite_InitTable();
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(SpriteConvexHull, CornersOfTheOpaquePixels) {
  struct Case {
    const char* what;
    std::vector<std::string> picture;
    int32_t limit;
    Corners expected;
  };
  const Case cases[] = {
      {"clear frame", {"....", "...."}, -1, {}},
      {"one pixel", {"....", "..#."}, -1, {{2, 1}}},
      {"one row", {"....", ".###", "...."}, -1, {{1, 1}, {3, 1}}},
      {"half alpha counts", {"+..", "...", "..#"}, -1, {{0, 0}, {2, 2}}},
      {"rectangle drops edge pixels", {"####", "####", "####"}, -1, {{0, 0}, {0, 2}, {3, 0}, {3, 2}}},
      {"triangle", {"#....", "##...", "###..", "####."}, 0, {{0, 0}, {0, 3}, {3, 3}}},
      // The shortest edge (the top, 1 long) merges into its midpoint.
      {"limit merges the shortest edge", {".##.", "####"}, 3, {{0, 1}, {1.5f, 0}, {3, 1}}},
      {"no merge within the limit", {".##.", "####"}, 4, {{0, 1}, {1, 0}, {2, 0}, {3, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(HullOf(c.picture, c.limit), c.expected) << c.what;
  EXPECT_TRUE(Sprite_ConvexHull(12345, -1).empty());
}
