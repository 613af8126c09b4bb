// Precise collision tests on sprite masks: the cases that matter one by one,
// then random placements compared with a per-pixel walk of the whole area.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "runner/sprite/Sprite.h"
#include "tests/sprite/SpriteFixture.h"
#include "tests/support/ProfiledSections.h"

using spritetest::FromPictures;

namespace {

// A one-frame sprite with a precise mask from the picture.
void Masked(CSprite* s, const std::vector<std::string>& picture, int32_t ox, int32_t oy) {
  FromPictures(s, {picture});
  s->originX = ox, s->originY = oy;
  s->SetCollisionMask(true, kBBoxAutomatic, 0, 0, 0, 0, kMaskPrecise, 0);
}

// The world box that holds the transformed mask box, one pixel wider on
// every side (the tests only need a box that loses no pixel).
MaskPlacement Place(const CSprite& s, float x, float y, float sx, float sy, float angle) {
  MaskPlacement p;
  p.x = x, p.y = y, p.xscale = sx, p.yscale = sy, p.angle = angle;
  const float t = angle * 3.1415927f / 180.0f;
  const float c = cosf(t), sn = sinf(t);
  float l = 1e9f, top = 1e9f, r = -1e9f, b = -1e9f;
  for (float cx : {s.bboxLeft, s.bboxRight + 1}) {
    for (float cy : {s.bboxTop, s.bboxBottom + 1}) {
      const float dx = (cx - float(s.originX)) * sx, dy = (cy - float(s.originY)) * sy;
      const float wx = x + dx * c + dy * sn, wy = y - dx * sn + dy * c;
      l = std::min(l, wx), r = std::max(r, wx), top = std::min(top, wy), b = std::max(b, wy);
    }
  }
  p.box[0] = l - 1, p.box[1] = top - 1, p.box[2] = r + 1, p.box[3] = b + 1;
  return p;
}

// Whether the world sample lies on a set pixel, by the rotation rule.
bool Solid(const CSprite& s, const MaskPlacement& p, float x, float y) {
  const float t = -p.angle * 3.1415927f / 180.0f;
  const float dx = x - p.x, dy = y - p.y;
  const float lx = (dy * sinf(t) + dx * cosf(t)) / p.xscale + float(s.originX);
  const float ly = (dy * cosf(t) - dx * sinf(t)) / p.yscale + float(s.originY);
  if (lx < s.bboxLeft || lx >= s.bboxRight + 1 || ly < s.bboxTop || ly >= s.bboxBottom + 1) return false;
  return s.TestMaskPixel(int32_t(lx), int32_t(ly), s.GetMaskData(p.frame));
}

// A random picture with about half its pixels set.
std::vector<std::string> RandomPicture(std::mt19937* rng, int w, int h) {
  std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
  for (std::string& row : rows)
    for (char& c : row) c = (*rng)() % 2 ? '#' : '.';
  rows[size_t(h / 2)][size_t(w / 2)] = '#';
  return rows;
}

const std::vector<std::string> kRing = {"#####", "#...#", "#...#", "#...#", "#####"};
const std::vector<std::string> kDot = {"#"};

}  // namespace

TEST(SpriteMaskHits, CasesOfBothModes) {
  CSprite ring, dot, unmasked;
  Masked(&ring, kRing, 2, 2);
  Masked(&dot, kDot, 0, 0);
  FromPictures(&unmasked, {{"##", "##"}});

  // One shared world pixel: the ring's top-left corner (world 8, 8).
  const MaskPlacement r = Place(ring, 10, 10, 1, 1, 0);
  EXPECT_TRUE(ring.MaskHitsSprite(r, &dot, Place(dot, 8, 8, 1, 1, 0)));
  EXPECT_TRUE(ring.MaskHitsSpriteInt(r, &dot, Place(dot, 8, 8, 1, 1, 0)));
  // The ring's hole.
  EXPECT_FALSE(ring.MaskHitsSprite(r, &dot, Place(dot, 10, 10, 1, 1, 0)));
  EXPECT_FALSE(ring.MaskHitsSpriteInt(r, &dot, Place(dot, 10, 10, 1, 1, 0)));
  // A zero scale never collides.
  EXPECT_FALSE(ring.MaskHitsSprite(r, &dot, Place(dot, 8, 8, 0, 1, 0)));

  // Integer mode, x scale -1: the world column at x is local column
  // originX - 1.
  CSprite column;
  Masked(&column, {".#..", ".#.."}, 2, 0);
  const MaskPlacement mirrored = Place(column, 10, 0, -1, 1, 0);
  EXPECT_TRUE(column.MaskHitsSpriteInt(mirrored, &dot, Place(dot, 10, 0, 1, 1, 0)));
  EXPECT_FALSE(column.MaskHitsSpriteInt(mirrored, &dot, Place(dot, 11, 0, 1, 1, 0)));

  // Points on the position of a sprite whose origin pixel is set.
  const MaskPlacement corner = Place(ring, 10, 10, 1, 1, 0);
  CSprite originSet;
  Masked(&originSet, kRing, 0, 0);
  const MaskPlacement o = Place(originSet, 10, 10, 1, 1, 0);
  EXPECT_TRUE(originSet.MaskHitsPoint(o, 10, 10));
  EXPECT_TRUE(originSet.MaskHitsPointInt(o, 10, 10));
  EXPECT_FALSE(ring.MaskHitsPoint(corner, 10, 10));  // the hole
  EXPECT_FALSE(ring.MaskHitsPointInt(corner, 10, 10));

  // Without a mask the rectangle, line and ellipse tests pass at once.
  const MaskPlacement u = Place(unmasked, 0, 0, 1, 1, 0);
  const float far[4] = {100, 100, 101, 101};
  EXPECT_TRUE(unmasked.MaskHitsRect(u, far));
  EXPECT_TRUE(unmasked.MaskHitsRectInt(u, far));
  EXPECT_TRUE(unmasked.MaskHitsEllipse(u, far));
  EXPECT_TRUE(unmasked.MaskHitsLine(u, 100, 100, 103, 101));
  EXPECT_TRUE(unmasked.MaskHitsLineInt(u, 100, 100, 103, 101));

  // Lines across the ring's hole miss; a diagonal through a corner hits.
  EXPECT_FALSE(ring.MaskHitsLine(r, 9.5f, 9.5f, 10.5f, 10.2f));
  EXPECT_FALSE(ring.MaskHitsLineInt(r, 9, 10, 11, 10));
  EXPECT_TRUE(ring.MaskHitsLineInt(r, 8, 10, 12, 10));
  EXPECT_TRUE(ring.MaskHitsLine(r, 7, 7, 13, 9));
  // A one-point line is the point test.
  EXPECT_EQ(ring.MaskHitsLine(r, 8.5f, 8.5f, 8.5f, 8.5f), ring.MaskHitsPoint(r, 8.5f, 8.5f));
  EXPECT_EQ(ring.MaskHitsLine(r, 10.5f, 10.5f, 10.5f, 10.5f), ring.MaskHitsPoint(r, 10.5f, 10.5f));
  // ... measured from the whole-pixel position: at x 10.6 the point 10.2 is
  // local column 1 (solid) for the line, column 0 (clear) for the point test.
  CSprite right;
  Masked(&right, {".#"}, 1, 0);
  const MaskPlacement fractional = Place(right, 10.6f, 0, 1, 1, 0);
  EXPECT_TRUE(right.MaskHitsLine(fractional, 10.2f, 0.5f, 10.2f, 0.5f));
  EXPECT_FALSE(right.MaskHitsPoint(fractional, 10.2f, 0.5f));

  // Ellipses: one inside the hole misses, one over the edge hits.
  const float hole[4] = {9, 9, 11, 11};
  const float edge[4] = {6, 9, 9, 11};
  EXPECT_FALSE(ring.MaskHitsEllipse(r, hole));
  EXPECT_TRUE(ring.MaskHitsEllipse(r, edge));
  EXPECT_TRUE(ring.MaskHitsEllipse(Place(ring, 10, 10, 2, 2, 0), edge));

  // A bar rotated by 90 degrees meets a rectangle its unrotated mask misses.
  CSprite bar;
  Masked(&bar, {"########"}, 0, 0);
  // Turned by -90 degrees its pixels cover world x in [-1, 0), y in [0, 8).
  const float below[4] = {-0.8f, 4.2f, -0.2f, 4.8f};
  EXPECT_FALSE(bar.MaskHitsRect(Place(bar, 0, 0, 1, 1, 0), below));
  EXPECT_TRUE(bar.MaskHitsRect(Place(bar, 0, 0, 1, 1, -90), below));
  const float wholeBelow[4] = {-1, 4, -1, 4};
  EXPECT_FALSE(bar.MaskHitsRectInt(Place(bar, 0, 0, 1, 1, 0), wholeBelow));
  EXPECT_TRUE(bar.MaskHitsRectInt(Place(bar, 0, 0, 1, 1, -90), wholeBelow));
}

// Samples that lie on a scaled pixel's edge fall by the tests' own
// arithmetic: an unrotated local x taken at the first column and advanced by
// 1 / xscale a column, and rotated points scaled by the reciprocals. At
// x scale 3 from x 10.5 the world column 1.5 is local 0.9999999 after one
// step (local 1 when worked out afresh); at x scale 1.7, 8.5 and 17 pixels
// back from a half-turned sprite are local 4.9999995 and 9.999999 (5 and 10
// when divided).
TEST(SpriteMaskHits, EdgeSamplesFollowTheAdvancedColumnAndTheReciprocals) {
  CSprite left, dot, fifth, tenth;
  Masked(&left, {"#."}, 4, 0);             // box [0, 1): local column 0 only
  FromPictures(&dot, {{".#"}});
  dot.SetCollisionMask(true, kBBoxFullImage, 0, 0, 0, 0, kMaskPrecise, 0);
  Masked(&fifth, {"....#."}, 0, 0);        // box [4, 5)
  Masked(&tenth, {".........#."}, 0, 0);   // column 9 set, 10 clear
  CSprite one;
  Masked(&one, kDot, 0, 0);

  MaskPlacement scaled;
  scaled.x = 10.5f, scaled.xscale = 3;
  scaled.box[0] = -1.5f, scaled.box[1] = 0, scaled.box[2] = 1.5f, scaled.box[3] = 1;
  MaskPlacement plainDot;
  plainDot.box[2] = 2, plainDot.box[3] = 1;
  // The first column (0.5) is outside the rectangle but still starts the
  // advance.
  const float inColumn2[4] = {0.7f, 0, 1.6f, 1};
  EXPECT_TRUE(left.MaskHitsRect(scaled, inColumn2));
  EXPECT_TRUE(left.MaskHitsSprite(scaled, &dot, plainDot));

  MaskPlacement turned;
  turned.x = 10, turned.y = 0.5f, turned.xscale = 1.7f, turned.angle = 180;
  turned.box[0] = -20, turned.box[1] = -20, turned.box[2] = 20, turned.box[3] = 20;
  const float atCentre[4] = {1.2f, 0.2f, 1.8f, 0.8f};  // the sample (1.5, 0.5)
  EXPECT_TRUE(fifth.MaskHitsRect(turned, atCentre));
  MaskPlacement dotAt1;
  dotAt1.x = 1;
  dotAt1.box[0] = 1, dotAt1.box[2] = 2, dotAt1.box[3] = 1;
  EXPECT_TRUE(fifth.MaskHitsSprite(turned, &one, dotAt1));
  MaskPlacement turnedWhole;
  turnedWhole.x = 19, turnedWhole.xscale = 1.7f, turnedWhole.angle = 180;
  turnedWhole.box[0] = -5, turnedWhole.box[1] = -1, turnedWhole.box[2] = 25, turnedWhole.box[3] = 1;
  MaskPlacement wholeDot;
  wholeDot.x = 2;
  wholeDot.box[0] = 2, wholeDot.box[2] = 2;
  EXPECT_TRUE(tenth.MaskHitsSpriteInt(turnedWhole, &one, wholeDot));
}

// Random sprites and placements: every test agrees with a walk over every
// pixel of the area.
// A precise test is a profiled section.
TEST(SpriteMaskHits, APreciseTestIsAProfiledSection) {
  CSprite ring, dot;
  Masked(&ring, kRing, 2, 2);
  Masked(&dot, kDot, 0, 0);
  const auto sections = proftest::ProfiledSections(
      [&] { ring.MaskHitsSprite(Place(ring, 10, 10, 1, 1, 0), &dot, Place(dot, 8, 8, 1, 1, 0)); });
  EXPECT_EQ(sections, std::set<uint32_t>{kProfilePreciseCollision});
}

TEST(SpriteMaskHits, RandomPlacementsMatchAPerPixelWalk) {
  std::mt19937 rng(12345);
  const float scales[] = {1, 2, -1, 0.5f, -2};
  const float angles[] = {0, 0, 30, 90, -135};
  int hits = 0, misses = 0;
  for (int round = 0; round < 300; ++round) {
    CSprite a, b;
    Masked(&a, RandomPicture(&rng, 2 + int(rng() % 6), 2 + int(rng() % 6)), int32_t(rng() % 3), int32_t(rng() % 3));
    Masked(&b, RandomPicture(&rng, 2 + int(rng() % 6), 2 + int(rng() % 6)), int32_t(rng() % 3), int32_t(rng() % 3));
    auto position = [&] { return float(int(rng() % 17)) + float(rng() % 4) / 4.0f; };
    const MaskPlacement p = Place(a, position(), position(), scales[rng() % 5], scales[rng() % 5], angles[rng() % 5]);
    const MaskPlacement q = Place(b, position(), position(), scales[rng() % 5], scales[rng() % 5], angles[rng() % 5]);

    // Float mode against every pixel centre of the area.
    bool expected = false;
    for (float y = -40.5f; y < 60 && !expected; ++y)
      for (float x = -40.5f; x < 60 && !expected; ++x) expected = Solid(a, p, x, y) && Solid(b, q, x, y);
    ASSERT_EQ(a.MaskHitsSprite(p, &b, q), expected) << "round " << round;
    (expected ? hits : misses)++;

    // The rectangle test against the same walk inside the rectangle.
    const float rect[4] = {position(), position(), 0, 0};
    const float rect2[4] = {rect[0], rect[1], rect[0] + float(rng() % 6), rect[1] + float(rng() % 6)};
    bool inRect = false;
    for (float y = -40.5f; y < 60 && !inRect; ++y)
      for (float x = -40.5f; x < 60 && !inRect; ++x)
        inRect = x >= rect2[0] && x <= rect2[2] && y >= rect2[1] && y <= rect2[3] && Solid(a, p, x, y);
    ASSERT_EQ(a.MaskHitsRect(p, rect2), inRect) << "round " << round;

    // Integer mode, unit scale and no rotation: whole positions, whole pixels.
    MaskPlacement pi = Place(a, floorf(p.x), floorf(p.y), 1, 1, 0), qi = Place(b, floorf(q.x), floorf(q.y), 1, 1, 0);
    bool whole = false;
    for (int32_t y = -40; y < 60 && !whole; ++y)
      for (int32_t x = -40; x < 60 && !whole; ++x)
        whole = a.TestMaskPixel(x - int32_t(pi.x) + a.originX, y - int32_t(pi.y) + a.originY, a.GetMaskData(0)) &&
                b.TestMaskPixel(x - int32_t(qi.x) + b.originX, y - int32_t(qi.y) + b.originY, b.GetMaskData(0));
    ASSERT_EQ(a.MaskHitsSpriteInt(pi, &b, qi), whole) << "round " << round;
    // The point test at every whole pixel of the sprite's box.
    for (int32_t y = int32_t(pi.box[1]); y <= int32_t(pi.box[3]); ++y)
      for (int32_t x = int32_t(pi.box[0]); x <= int32_t(pi.box[2]); ++x)
        ASSERT_EQ(a.MaskHitsPointInt(pi, float(x), float(y)),
                  a.TestMaskPixel(x - int32_t(pi.x) + a.originX, y - int32_t(pi.y) + a.originY, a.GetMaskData(0)));
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(hits, 30);
  EXPECT_GT(misses, 30);
}
