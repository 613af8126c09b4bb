// Collision masks, bounding boxes and the scaled box of sprites.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/run/Options.h"
#include "runner/gfx/Texture.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteMask.h"
#include "runner/sprite/VectorSprite.h"
#include "tests/sprite/SpriteFixture.h"
#include "tests/support/SpriteMaskTable.h"

using spritetest::FromPictures;

namespace {

int CountSet(const CSprite& s, int32_t frame) {
  int n = 0;
  for (int32_t y = int32_t(s.bboxTop); y <= int32_t(s.bboxBottom); ++y)
    for (int32_t x = int32_t(s.bboxLeft); x <= int32_t(s.bboxRight); ++x) n += s.TestMaskPixel(x, y, s.GetMaskData(frame));
  return n;
}

}  // namespace

TEST(SpriteMask, PixelLayoutAndTheMissingMask) {
  CSprite s;
  s.width = s.height = 10;
  s.bboxRight = 9, s.bboxBottom = 9;
  EXPECT_EQ(s.MaskRowBytes(), 2);
  EXPECT_EQ(s.MaskRows(), 10);
  std::vector<uint8_t> bits(20, 0);
  bits[1] = 0x40;  // pixel (9, 0): bit 6 of byte 1
  EXPECT_TRUE(s.TestMaskPixel(9, 0, bits.data()));
  EXPECT_FALSE(s.TestMaskPixel(8, 0, bits.data()));
  EXPECT_FALSE(s.TestMaskPixel(10, 0, bits.data()));
  // No mask: the box alone decides, so the pixel test says yes everywhere.
  EXPECT_TRUE(s.TestMaskPixel(50, 50, nullptr));
}

TEST(SpriteMask, PreciseMasksFollowTheTolerance) {
  CSprite s;
  FromPictures(&s, {{"....", ".#+.", ".++.", "...."}});
  s.SetCollisionMask(true, kBBoxAutomatic, 0, 0, 0, 0, kMaskPrecise, 0);
  EXPECT_EQ(s.bboxLeft, 1);
  EXPECT_EQ(s.bboxTop, 1);
  EXPECT_EQ(s.bboxRight, 2);
  EXPECT_EQ(s.bboxBottom, 2);
  EXPECT_EQ(CountSet(s, 0), 4);
  // Tolerance 254 (in the alpha byte's place) keeps only opaque pixels.
  s.SetCollisionMask(true, kBBoxAutomatic, 0, 0, 0, 0, kMaskPrecise, 254u << 24);
  EXPECT_EQ(s.bboxRight, 1);
  EXPECT_EQ(s.bboxBottom, 1);
  EXPECT_EQ(CountSet(s, 0), 1);
  EXPECT_TRUE(s.ownsMasks);
}

TEST(SpriteMask, ShapesInTheManualBox) {
  CSprite s;
  FromPictures(&s, {{"....", "....", "....", "...."}});
  s.SetCollisionMask(true, kBBoxManual, 0, 0, 3, 3, kMaskEllipse, 0);
  EXPECT_EQ(CountSet(s, 0), 12);  // the four corners stay clear
  EXPECT_FALSE(s.TestMaskPixel(0, 0, s.GetMaskData(0)));
  s.SetCollisionMask(true, kBBoxManual, 0, 0, 3, 3, kMaskDiamond, 0);
  EXPECT_EQ(CountSet(s, 0), 4);  // the four centre pixels
  s.SetCollisionMask(true, kBBoxManual, -5, -5, 30, 30, kMaskRectangle, 0);
  EXPECT_EQ(s.masks, nullptr);  // no mask: the box decides
  EXPECT_EQ(s.bboxLeft, 0);     // clamped into the image
  EXPECT_EQ(s.bboxRight, 3);
  s.SetCollisionMask(true, kBBoxFullImage, 0, 0, 0, 0, kMaskPrecise, 0);
  EXPECT_EQ(s.bboxBottom, 3);
  EXPECT_EQ(CountSet(s, 0), 0);
}

// Frames whose pixels cannot be read back get no bitmap, and their masks
// stay clear whatever the shape.
TEST(SpriteMask, FramesWithoutABitmapKeepClearMasks) {
  for (const int32_t shape : {kMaskPrecise, kMaskEllipse, kMaskDiamond}) {
    CSprite s;
    s.width = s.height = 4;
    s.frameCount = 2;
    s.ownsFrames = true;
    s.frames = new TexturePageEntry*[2]();  // no texture to read either frame from
    s.SetCollisionMask(true, kBBoxManual, 0, 0, 3, 3, shape, 0);
    ASSERT_EQ(s.maskCount, 2) << shape;
    EXPECT_EQ(CountSet(s, 0), 0) << shape;
    EXPECT_EQ(CountSet(s, 1), 0) << shape;
  }
}

TEST(SpriteMask, SharedMasksCombineWithTheFirstFrame) {
  CSprite s;
  FromPictures(&s, {{"#..", "...", "..."}, {".#.", "...", "..."}, {"..#", "...", "..."}});
  s.SetCollisionMask(false, kBBoxFullImage, 0, 0, 0, 0, kMaskPrecise, 0);
  ASSERT_EQ(s.maskCount, 3);
  s.separateMasks = true;  // look at each frame's own mask
  EXPECT_TRUE(s.TestMaskPixel(2, 0, s.GetMaskData(2)));
  EXPECT_TRUE(s.TestMaskPixel(0, 0, s.GetMaskData(2)));
  EXPECT_FALSE(s.TestMaskPixel(1, 0, s.GetMaskData(2)));
}

TEST(SpriteMask, BoundingBoxModes) {
  CSprite s;
  FromPictures(&s, {{".....", "..#..", "....."}, {".....", ".....", "....#"}});
  s.ComputeBoundingBox();
  EXPECT_EQ(s.bboxLeft, 2);
  EXPECT_EQ(s.bboxTop, 1);
  EXPECT_EQ(s.bboxRight, 4);
  EXPECT_EQ(s.bboxBottom, 2);
  s.SetBBoxMode(kBBoxFullImage);
  EXPECT_EQ(s.bboxLeft, 0);
  EXPECT_EQ(s.bboxRight, 4);
  // A manual box is only taken in manual mode.
  const float box[4] = {1, 1, 2, 2};
  s.SetManualBBox(box);
  EXPECT_EQ(s.bboxLeft, 0);
  s.SetBBoxMode(kBBoxManual);
  s.SetManualBBox(box);
  EXPECT_EQ(s.bboxLeft, 1);
  EXPECT_EQ(s.bboxRight, 2);
  // A sprite that is not transparent starts from the full image.
  s.bboxMode = kBBoxAutomatic;
  s.transparent = false;
  s.ComputeBoundingBox();
  EXPECT_EQ(s.bboxTop, 0);
  EXPECT_EQ(s.bboxBottom, 2);
}

// An automatic box over a sprite's own bitmaps also trims each frame entry
// it owns to the frame's visible pixels; an empty frame keeps a 1 x 1 target.
TEST(SpriteMask, AnAutomaticBoxTrimsTheOwnedFrameEntries) {
  CSprite s;
  FromPictures(&s, {{".....", "..#+.", "....."}, {".....", ".....", "....."}});
  s.BuildFramesFromBitmaps();
  s.SetCollisionMask(true, kBBoxAutomatic, 0, 0, 0, 0, kMaskPrecise, 200u << 24);
  EXPECT_EQ(s.bboxRight, 2);  // the box follows the tolerance
  const TexturePageEntry& e = *s.frames[0];
  EXPECT_EQ(e.sourceX, 2);
  EXPECT_EQ(e.sourceY, 1);
  EXPECT_EQ(e.targetX, 2);
  EXPECT_EQ(e.targetY, 1);
  EXPECT_EQ(e.sourceWidth, 2);  // the entry keeps every pixel with some alpha
  EXPECT_EQ(e.targetWidth, 2);
  EXPECT_EQ(e.sourceHeight, 1);
  EXPECT_EQ(e.targetHeight, 1);
  EXPECT_EQ(e.boundingWidth, 5);
  const TexturePageEntry& empty = *s.frames[1];
  EXPECT_EQ(empty.targetX, 0);
  EXPECT_EQ(empty.targetWidth, 1);
  EXPECT_EQ(empty.targetHeight, 1);
}

// A vector sprite's automatic box is the bounds its data was read with.
TEST(SpriteMask, VectorSpritesTakeTheirDataBounds) {
  CSprite s;
  s.kind = kSpriteKindVector;
  s.frameCount = 1;
  s.width = 8, s.height = 6;
  s.vectorRecord = new VectorData();
  s.vectorRecord->minX = 1, s.vectorRecord->maxX = 6, s.vectorRecord->minY = 2, s.vectorRecord->maxY = 4;
  s.SetBBoxMode(kBBoxFullImage);
  EXPECT_EQ(s.bboxRight, 7);
  EXPECT_EQ(s.bboxBottom, 5);
  s.SetBBoxMode(kBBoxAutomatic);
  EXPECT_EQ(s.bboxLeft, 1);
  EXPECT_EQ(s.bboxTop, 2);
  EXPECT_EQ(s.bboxRight, 6);
  EXPECT_EQ(s.bboxBottom, 4);
}

TEST(SpriteMask, ScaledBoxFollowsTheNineSliceLayout) {
  const uint64_t flags = g_GameOptions.OptionFlags;
  g_GameOptions.OptionFlags &= ~uint64_t(kOptionLegacyCollision);
  CSprite s;
  s.width = 32, s.height = 32;
  s.bboxLeft = 0, s.bboxTop = 0, s.bboxRight = 31, s.bboxBottom = 31;
  float out[4];
  s.GetScaledBBox(out, 2, 2);
  EXPECT_FLOAT_EQ(out[0], 0);
  EXPECT_FLOAT_EQ(out[2], 64);
  CNineSliceData* n = new CNineSliceData();
  n->left = n->right = n->top = n->bottom = 8;
  n->enabled = true;
  s.SetNineSlice(n);
  s.GetScaledBBox(out, 2, 2);
  EXPECT_FLOAT_EQ(out[0], 0);
  EXPECT_FLOAT_EQ(out[2], 64);
  s.bboxLeft = 4, s.bboxRight = 27;
  s.GetScaledBBox(out, 2, 2);
  EXPECT_FLOAT_EQ(out[0], 4);
  EXPECT_FLOAT_EQ(out[2], 60);
  // A negative scale mirrors the box about the origin.
  s.originX = 16;
  n->enabled = false;
  s.GetScaledBBox(out, -1, 1);
  EXPECT_FLOAT_EQ(out[0], -12);
  EXPECT_FLOAT_EQ(out[2], 12);
  // The legacy mode counts the right and bottom edges as inside.
  g_GameOptions.OptionFlags |= kOptionLegacyCollision;
  s.GetScaledBBox(out, 1, 1);
  EXPECT_FLOAT_EQ(out[2], 11);
  g_GameOptions.OptionFlags = flags;
  // Attaching the same object again keeps it.
  n->enabled = true;
  s.SetNineSlice(n);
  EXPECT_EQ(s.nineSlice, n);
}

TEST(SpriteMask, CollisionRecordsComeFromTheSpriteTable) {
  Sprite_InitTable();
  spritemasktest::Clear();
  const int32_t index = Sprite_CreateEmpty();
  CSprite* s = Sprite_Get(index);
  FromPictures(s, {{"#...", "....", "...."}});
  s->originX = 1;
  s->SetCollisionMask(true, kBBoxFullImage, 0, 0, 0, 0, kMaskPrecise, 0);
  SpriteMaskInfo info;
  ASSERT_TRUE(SpriteMask_Get(index, &info));
  EXPECT_EQ(info.frameCount, 1);
  EXPECT_EQ(info.width, 4);
  EXPECT_EQ(info.originX, 1);
  EXPECT_EQ(info.maskRight, 3);
  EXPECT_EQ(info.maskCount, 1);
  const uint8_t* mask = s->GetMaskData(0);
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(s->TestMaskPixel(0, 0, mask));
  EXPECT_FALSE(s->TestMaskPixel(1, 0, mask));
  EXPECT_FALSE(SpriteMask_Get(index + 1, &info));
  Sprite_InitTable();
}

TEST(SpriteMask, RunLengthMasksDecodeIntoWholeRows) {
  CSprite s;
  s.bboxRight = 8, s.bboxBottom = 1;  // 9 x 2: rows of 2 bytes
  // Six set bits, three clear, then a run of sixteen set bits that fills the
  // row's spare bits and goes on into the next row.
  const uint8_t code[] = {0x85, 0x02, 0x8F};
  const uint8_t* codes[] = {code};
  const int32_t sizes[] = {int32_t(sizeof(code))};
  s.DecodeRunLengthMasks(codes, sizes, 1);
  ASSERT_EQ(s.maskCount, 1);
  ASSERT_EQ(s.masks[0].size, 4);
  EXPECT_EQ(s.masks[0].bits[0], 0xFC);
  EXPECT_EQ(s.masks[0].bits[1], 0x7F);
  EXPECT_EQ(s.masks[0].bits[2], 0xFF);  // the sixteen: 7 in row 0, 9 in row 1
  EXPECT_EQ(s.masks[0].bits[3], 0x80);
  // Only sprites with mask collisions keep decoded masks.
  s.collisionKind = kCollisionRectangle;
  s.DecodeRunLengthMasks(codes, sizes, 1);
  EXPECT_EQ(s.masks, nullptr);
}
