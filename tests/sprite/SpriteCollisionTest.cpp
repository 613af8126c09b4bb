// Instances collide through their sprites' boxes and precise masks.
#include <gtest/gtest.h>

#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/object/Instance.h"
#include "tests/object/ObjectFixture.h"
#include "tests/sprite/SpriteFixture.h"

namespace {

class SpriteCollision : public objtest::Game {
 protected:
  static objtest::Obj Thing() {
    objtest::Obj o;
    o.name = "oThing";
    return o;
  }
  void TearDown() override {
    Sprite_InitTable();
    Game::TearDown();
  }

  // A run-time sprite from pictures with precise masks of the opaque pixels.
  int32_t MaskedSprite(const std::vector<std::vector<std::string>>& frames, int32_t originX = 0, int32_t originY = 0) {
    const int32_t index = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(index);
    spritetest::FromPictures(s, frames);
    s->originX = originX;
    s->originY = originY;
    s->SetCollisionMask(true, kBBoxFullImage, 0, 0, 0, 0, kMaskPrecise, 0);
    return index;
  }
};

// Two diagonal bars whose boxes overlap everywhere but whose pixels only meet
// where the masks say.
TEST_F(SpriteCollision, PreciseMasksDecideInsideOverlappingBoxes) {
  ASSERT_TRUE(Load({Thing()}));
  Sprite_InitTable();
  const int32_t falling = MaskedSprite({{"#...", ".#..", "..#.", "...#"}});
  const int32_t rising = MaskedSprite({{"...#", "..#.", ".#..", "#..."}});
  const int32_t dot = MaskedSprite({{"....", "....", "....", "...."}, {"#...", "....", "....", "...."}});
  CInstance* a = Create(0, 100, 100);
  CInstance* b = Create(0, 100, 100);
  a->SetSpriteIndex(falling);
  b->SetSpriteIndex(rising);
  // The bars cross between pixels (1, 1)-(2, 2): no shared pixel.
  EXPECT_FALSE(a->CollideInstance(b, true));
  b->SetPosition(101, 100);  // now (2, 2) of the falling bar meets (1, 2) of the rising one
  EXPECT_TRUE(a->CollideInstance(b, true));

  EXPECT_TRUE(a->CollidePoint(100.5f, 100.5f, true));
  EXPECT_FALSE(a->CollidePoint(103.5f, 100.5f, true));
  EXPECT_TRUE(a->CollidePoint(103.5f, 100.5f, false));  // the box alone
  EXPECT_TRUE(a->CollideRectangle(102, 102, 103, 103, true));
  EXPECT_FALSE(a->CollideRectangle(102, 100, 104, 101.9f, true));
  EXPECT_TRUE(a->CollideLine(100, 100, 104, 104, true));
  EXPECT_FALSE(a->CollideLine(100, 103.5f, 101.5f, 103.5f, true));

  // The frame shown picks the mask: frame 0 of the dot sprite is empty.
  CInstance* c = Create(0, 100, 100);
  c->SetSpriteIndex(dot);
  c->imageIndex = 0;
  EXPECT_FALSE(c->CollidePoint(100.5f, 100.5f, true));
  c->imageIndex = 1;
  EXPECT_TRUE(c->CollidePoint(100.5f, 100.5f, true));
}

TEST_F(SpriteCollision, BoxesComeFromTheSpriteScaleAndOrigin) {
  ASSERT_TRUE(Load({Thing()}));
  Sprite_InitTable();
  const int32_t sprite = MaskedSprite({{"....", ".##.", ".##.", "...."}}, 2, 2);
  Sprite_Get(sprite)->SetBBoxMode(kBBoxAutomatic);
  EXPECT_EQ(Sprite_Get(sprite)->bboxLeft, 1);
  CInstance* a = Create(0, 50, 50);
  a->SetSpriteIndex(sprite);
  a->imageXScale = 2;
  a->ComputeBoundingBox(true);
  EXPECT_FLOAT_EQ(a->bboxLeft, 48);
  EXPECT_FLOAT_EQ(a->bboxRight, 52);
  EXPECT_FLOAT_EQ(a->bboxTop, 49);
  EXPECT_FLOAT_EQ(a->bboxBottom, 51);
}

// The bbox_* variables bring a stale box up to date before answering.
TEST_F(SpriteCollision, BoxVariablesRefreshTheBoxFirst) {
  ASSERT_TRUE(Load({Thing()}));
  Sprite_InitTable();
  const int32_t sprite = MaskedSprite({{"####", "####"}});
  CInstance* a = Create(0, 10, 20);
  a->SetSpriteIndex(sprite);
  a->SetPosition(30, 40);
  auto read = [&](const char* name) {
    TempValue out;
    EXPECT_TRUE(BuiltinVar_Get(a, Variable_FindIdByName(name), int32_t(0x80000000u), &out.v));
    return Value_AsReal(&out.v);
  };
  EXPECT_EQ(read("bbox_left"), 30);
  EXPECT_EQ(read("bbox_right"), 34);
  EXPECT_EQ(read("bbox_top"), 40);
  EXPECT_EQ(read("bbox_bottom"), 42);
}

}  // namespace
