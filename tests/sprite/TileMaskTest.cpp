// Precise tests of rectangles, ellipses, lines and instances against one
// tile of a tileset whose mask marks the solid pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/sprite/Sprite.h"
#include "runner/sprite/TileMask.h"
#include "tests/sprite/SpriteFixture.h"

using spritetest::FromPictures;

namespace {

// The 4 x 4 tile at world (16, 16); its image is the tileset's top-left
// 4 x 4 pixels, mirrored when asked.
TileQuads Quads(bool mirrored = false) {
  TileQuads q = {{16, 20, 20, 16}, {16, 16, 20, 20}, {0, 4, 4, 0}, {0, 0, 4, 4}};
  if (mirrored) std::swap(q.u[0], q.u[1]), std::swap(q.u[2], q.u[3]);
  return q;
}

// A tileset sprite with a precise mask of the picture (full box).
void Tileset(CSprite* s, const std::vector<std::string>& picture) {
  FromPictures(s, {picture});
  s->SetCollisionMask(true, kBBoxFullImage, 0, 0, 0, 0, kMaskPrecise, 0);
}

}  // namespace

TEST(TileMask, RectanglesEllipsesAndLines) {
  CSprite tileset;
  // Only the tile image's right column is solid.
  Tileset(&tileset, {"...#", "...#", "...#", "...#"});
  const uint8_t* mask = tileset.GetMaskData(0);
  const TileQuads plain = Quads(), mirrored = Quads(true);

  // Without a mask any sample inside the tile hits; a rectangle that only
  // touches the right edge has no sample.
  EXPECT_TRUE(Tile_MaskHitsRect(&tileset, nullptr, plain, 19.2f, 17, 21, 18));
  EXPECT_FALSE(Tile_MaskHitsRect(&tileset, nullptr, plain, 20, 17, 21, 18));
  EXPECT_FALSE(Tile_MaskHitsRect(&tileset, nullptr, plain, 10, 10, 15.4f, 30));

  // The left edge is solid only when the tile is mirrored.
  EXPECT_FALSE(Tile_MaskHitsRect(&tileset, mask, plain, 15, 16, 16.9f, 20));
  EXPECT_TRUE(Tile_MaskHitsRect(&tileset, mask, mirrored, 15, 16, 16.9f, 20));
  EXPECT_TRUE(Tile_MaskHitsRect(&tileset, mask, plain, 19.1f, 18, 25, 19));

  // Ellipses: the corners of the box are outside the ellipse.
  EXPECT_TRUE(Tile_MaskHitsEllipse(&tileset, mask, plain, 18, 16, 22, 20));
  EXPECT_FALSE(Tile_MaskHitsEllipse(&tileset, mask, plain, 19, 12, 23, 16.8f));
  EXPECT_TRUE(Tile_MaskHitsRect(&tileset, mask, plain, 19, 12, 23, 16.8f));

  // A vertical line on the right edge reads the last column; one on the
  // left edge the first.
  EXPECT_TRUE(Tile_MaskHitsLine(&tileset, mask, plain, 20, 16, 20, 20));
  EXPECT_FALSE(Tile_MaskHitsLine(&tileset, mask, plain, 16, 16, 16, 20));
  EXPECT_TRUE(Tile_MaskHitsLine(&tileset, mask, mirrored, 16, 16, 16, 20));
  // Flat lines and single points.
  EXPECT_TRUE(Tile_MaskHitsLine(&tileset, mask, plain, 10, 18, 30, 18));
  EXPECT_FALSE(Tile_MaskHitsLine(&tileset, mask, plain, 10, 18, 18, 18));
  EXPECT_TRUE(Tile_MaskHitsLine(&tileset, mask, plain, 19.5f, 17, 19.5f, 17));
  EXPECT_FALSE(Tile_MaskHitsLine(&tileset, mask, plain, 21, 17, 21, 17));
  EXPECT_TRUE(Tile_MaskHitsLine(&tileset, nullptr, plain, 17, 17, 17, 17));
}

TEST(TileMask, InstanceMasksScaledAndRotated) {
  CSprite tileset, bar;
  Tileset(&tileset, {"####", "####", "####", "####"});
  const uint8_t* mask = tileset.GetMaskData(0);
  FromPictures(&bar, {{"########"}});
  bar.SetCollisionMask(true, kBBoxAutomatic, 0, 0, 0, 0, kMaskPrecise, 0);
  const TileQuads q = Quads();

  // Turned by -90 degrees at (17, 13) the bar covers x in [16, 17), y in
  // [13, 21): it reaches the tile; unturned in the same box it does not.
  const float box[4] = {16, 13, 17, 21};
  EXPECT_TRUE(Tile_MaskHitsInstance(&bar, 0, box, 17, 13, 1, 1, -90, q, mask, &tileset));
  EXPECT_FALSE(Tile_MaskHitsInstance(&bar, 0, box, 17, 13, 1, 1, 0, q, mask, &tileset));
  // Unturned and scaled by 2 from (8, 17) it spans x in [8, 24).
  const float wide[4] = {8, 17, 24, 19};
  EXPECT_TRUE(Tile_MaskHitsInstance(&bar, 0, wide, 8, 17, 2, 2, 0, q, mask, &tileset));
  EXPECT_TRUE(Tile_MaskHitsInstance(&bar, 0, wide, 8, 17, 2, 2, 0, q, nullptr, &tileset));
  // Mirrored (x scale -1) from (15, 17) it spans x in [7, 15): no tile.
  const float left[4] = {7, 17, 15, 18};
  EXPECT_FALSE(Tile_MaskHitsInstance(&bar, 0, left, 15, 17, -1, 1, 0, q, mask, &tileset));
  // A hole in the tileset's mask under the whole bar misses.
  CSprite holed;
  Tileset(&holed, {"####", "####", "....", "####"});
  const float row[4] = {10, 18, 26, 19};
  EXPECT_FALSE(Tile_MaskHitsInstance(&bar, 0, row, 10, 18, 2, 1, 0, q, holed.GetMaskData(0), &holed));
  const float above[4] = {10, 17, 26, 18};
  EXPECT_TRUE(Tile_MaskHitsInstance(&bar, 0, above, 10, 17, 2, 1, 0, q, holed.GetMaskData(0), &holed));
}

// Samples on a pixel edge fall by the walks' own rounding: a line's other
// coordinate and an unrotated instance's local x are worked out at the first
// step and then advanced. From (0.5, 2) to (9.5, 8) the line is at y
// 6.9999995 in column 8 (7 when worked out afresh); from (2, 0) to (3, 3)
// it is at x 2.9999998 in row 3; at x scale 3 from x 10.5 the world column
// 1.5 is local 0.9999999 after one step (1 afresh).
TEST(TileMask, EdgeSamplesFollowTheAdvancedWalk) {
  // A 16 x 16 tile at the origin whose image is the tileset's whole picture.
  const TileQuads q = {{0, 16, 16, 0}, {0, 0, 16, 16}, {0, 16, 16, 0}, {0, 0, 16, 16}};
  auto onePixel = [](int column, int row) {
    std::vector<std::string> picture(16, std::string(16, '.'));
    picture[size_t(row)][size_t(column)] = '#';
    return picture;
  };
  CSprite flat, steep;
  Tileset(&flat, onePixel(8, 6));
  Tileset(&steep, onePixel(2, 3));
  EXPECT_TRUE(Tile_MaskHitsLine(&flat, flat.GetMaskData(0), q, 0.5f, 2, 9.5f, 8));
  EXPECT_TRUE(Tile_MaskHitsLine(&steep, steep.GetMaskData(0), q, 2, 0, 3, 3));

  // Local column 1 alone is set (its box [1, 2)); the columns sampled are
  // 0.5 (local 0.67) and 1.5, which the advance puts just left of the box.
  CSprite middle;
  FromPictures(&middle, {{".#."}});
  middle.originX = 4;
  middle.SetCollisionMask(true, kBBoxAutomatic, 0, 0, 0, 0, kMaskPrecise, 0);
  const float box[4] = {0, 0, 2, 1};
  EXPECT_FALSE(Tile_MaskHitsInstance(&middle, 0, box, 10.5f, 0, 3, 1, 0, q, nullptr, &flat));
}
