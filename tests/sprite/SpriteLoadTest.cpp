// The sprite chunk reader and the sprite table.
#include <gtest/gtest.h>

#include <cstring>

#include "runner/base/PackageRead.h"
#include "runner/run/TexturePages.h"
#include "runner/sprite/Draw.h"
#include "tests/sprite/SpriteFixture.h"
#include "tests/support/DrawStateReset.h"

using spritetest::Entry;
using spritetest::SpritePackage;

namespace {

pack::SpriteInfo Basic(const char* name, std::vector<pack::Label> frames, int32_t headerVersion = 3) {
  pack::SpriteInfo s;
  s.name = name;
  s.width = 16;
  s.height = 8;
  s.bboxLeft = 1, s.bboxTop = 2, s.bboxRight = 14, s.bboxBottom = 6;
  s.originX = 4, s.originY = 3;
  s.headerVersion = headerVersion;
  s.frames = std::move(frames);
  return s;
}

}  // namespace

// Every header form puts the frame list where the reader expects it.
TEST(SpriteLoad, HeaderFormsReadTheFrameList) {
  struct Case {
    const char* what;
    int32_t headerVersion;
    bool countAfterZero;
  };
  const Case cases[] = {
      {"plain", -1, false}, {"plain with the count after 0", -1, true}, {"extended 1", 1, false},
      {"extended 2", 2, false}, {"extended 3", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpritePackage p;
    ASSERT_TRUE(p.Load({Entry(0, 0, 16, 8), Entry(16, 0, 16, 8), Entry(32, 0, 16, 8)}, [&](auto& e) {
      pack::SpriteInfo s = Basic("sWalk", {e[0], e[1], e[2]}, c.headerVersion);
      s.countAfterZero = c.countAfterZero;
      s.playbackSpeed = 12;
      s.playbackSpeedType = 1;
      return std::vector<pack::SpriteInfo>{s};
    }));
    CSprite* s = Sprite_Get(0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "sWalk");
    EXPECT_EQ(s->kind, kSpriteKindBitmap);
    EXPECT_TRUE(s->fromPackage);
    ASSERT_EQ(s->frameCount, 3);
    EXPECT_EQ(s->frames[1]->sourceX, 16);
    EXPECT_EQ(s->frames[2]->sourceX, 32);
    EXPECT_EQ(s->width, 16);
    EXPECT_EQ(s->originX, 4);
    EXPECT_EQ(s->originY, 3);
    EXPECT_EQ(s->bboxLeft, 1);
    EXPECT_EQ(s->bboxTop, 2);
    EXPECT_EQ(s->bboxRight, 14);
    EXPECT_EQ(s->bboxBottom, 6);
    EXPECT_EQ(s->boundingRadius, 13);  // far corner (16, 8) from (4, 3): 13
    EXPECT_EQ(s->packageMasks, nullptr);
    EXPECT_EQ(Sprite_Find("sWalk"), 0);
    if (c.headerVersion >= 0) {
      EXPECT_EQ(s->playbackSpeed, 12);
      EXPECT_EQ(s->playbackSpeedType, 1);
    } else {
      EXPECT_EQ(s->playbackSpeed, 30);
    }
    // The entries are used in place, inside the package.
    const uint8_t* at = reinterpret_cast<const uint8_t*>(s->frames[0]);
    EXPECT_TRUE(at >= p.Bytes().data() && at < p.Bytes().data() + p.Bytes().size());
  }
}

TEST(SpriteLoad, MaskCountDecidesSeparateMasks) {
  // A 10 x 2 box: rows of 2 bytes.
  const std::vector<uint8_t> m0 = pack::MaskFromRows({"#.........", ".........#"});
  const std::vector<uint8_t> m1 = pack::MaskFromRows({".#........", ".........."});
  SpritePackage p;
  ASSERT_TRUE(p.Load({Entry(0, 0, 10, 2), Entry(10, 0, 10, 2)}, [&](auto& e) {
    std::vector<pack::SpriteInfo> list;
    for (int masks = 0; masks <= 2; ++masks) {
      pack::SpriteInfo s = Basic(masks == 0 ? "none" : masks == 1 ? "one" : "two", {e[0], e[1]});
      s.width = 10, s.height = 2;
      s.bboxLeft = 0, s.bboxTop = 0, s.bboxRight = 9, s.bboxBottom = 1;
      if (masks >= 1) s.masks.push_back(m0);
      if (masks >= 2) s.masks.push_back(m1);
      list.push_back(s);
    }
    return list;
  }));
  const CSprite* none = Sprite_Get(0);
  const CSprite* one = Sprite_Get(1);
  const CSprite* two = Sprite_Get(2);
  EXPECT_EQ(none->GetMaskData(0), nullptr);
  EXPECT_TRUE(none->separateMasks);  // keeps the constructor's value
  EXPECT_FALSE(one->separateMasks);
  EXPECT_EQ(one->GetMaskData(0), one->GetMaskData(1));
  EXPECT_TRUE(two->separateMasks);
  EXPECT_NE(two->GetMaskData(0), two->GetMaskData(1));
  EXPECT_EQ(two->GetMaskData(-1), two->GetMaskData(1));
  // Pixel (9, 1) is bit 6 of byte 1 of row 1.
  EXPECT_TRUE(two->TestMaskPixel(9, 1, two->GetMaskData(0)));
  EXPECT_FALSE(two->TestMaskPixel(9, 1, two->GetMaskData(1)));
  EXPECT_TRUE(two->TestMaskPixel(1, 0, two->GetMaskData(1)));
  EXPECT_FALSE(two->TestMaskPixel(1, 0, two->GetMaskData(0)));
}

// A sprite whose box is empty (right left of left, or bottom above top) has
// masks of no bytes: its mask count is read and the load goes on.
TEST(SpriteLoad, MasksOfAnEmptyBoxHaveNoBytes) {
  SpritePackage p;
  ASSERT_TRUE(p.Load({Entry(0, 0, 10, 2)}, [&](auto& e) {
    pack::SpriteInfo flat = Basic("sFlat", {e[0]});
    flat.bboxLeft = 0, flat.bboxTop = 3, flat.bboxRight = 9, flat.bboxBottom = 1;
    flat.masks.push_back({});
    pack::SpriteInfo narrow = Basic("sNarrow", {e[0]});
    narrow.bboxLeft = 20, narrow.bboxTop = 0, narrow.bboxRight = 0, narrow.bboxBottom = 1;
    narrow.masks.push_back({});
    pack::SpriteInfo after = Basic("sAfter", {e[0]});
    return std::vector<pack::SpriteInfo>{flat, narrow, after};
  }));
  for (int32_t i = 0; i < 2; ++i) {
    const CSprite* s = Sprite_Get(i);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(s->packageMaskCount, 1);
    EXPECT_FALSE(s->TestMaskPixel(0, 0, s->GetMaskData(0)));
  }
  EXPECT_EQ(Sprite_Find("sAfter"), 2);
}

TEST(SpriteLoad, KindsNineSliceAndEmptySlots) {
  SpritePackage p;
  ASSERT_TRUE(p.Load({Entry(0, 0, 32, 32)}, [&](auto& e) {
    pack::SpriteInfo panel = Basic("sPanel", {e[0]});
    panel.hasNineSlice = true;
    panel.nineSlice = {8, 6, 4, 2, true, {1, 2, 3, 4, 0}};
    pack::SpriteInfo gap;
    gap.present = false;
    pack::SpriteInfo shapes7 = Basic("sShapes7", {e[0]});
    shapes7.kind = 1;
    shapes7.vectorVersion = 7;
    shapes7.kindData = {1, 2, 3, 4};
    pack::SpriteInfo shapes8 = shapes7;
    shapes8.name = "sShapes8";
    shapes8.vectorVersion = 8;
    return std::vector<pack::SpriteInfo>{panel, gap, shapes7, shapes8};
  }));
  EXPECT_EQ(Sprite_TableSize(), 4);
  EXPECT_EQ(Sprite_Count(), 3);
  const CSprite* panel = Sprite_Get(0);
  ASSERT_NE(panel->nineSlice, nullptr);
  EXPECT_EQ(panel->nineSlice->left, 8);
  EXPECT_EQ(panel->nineSlice->top, 6);
  EXPECT_EQ(panel->nineSlice->right, 4);
  EXPECT_EQ(panel->nineSlice->bottom, 2);
  EXPECT_TRUE(panel->nineSlice->enabled);
  EXPECT_EQ(panel->nineSlice->tileMode[3], 4);
  EXPECT_EQ(Sprite_Get(1), nullptr);
  EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
  // Version 7 vector shapes carry no fill entries; version 8 does, and the
  // vector data starts after them.
  const CSprite* v7 = Sprite_Get(2);
  const CSprite* v8 = Sprite_Get(3);
  EXPECT_EQ(v7->frames, nullptr);
  ASSERT_NE(v8->frames, nullptr);
  EXPECT_EQ(v8->frames[0]->sourceWidth, 32);
  ASSERT_NE(v7->vectorData, nullptr);
  EXPECT_EQ(v7->vectorData[0], 1);
  EXPECT_EQ(v8->vectorData[0], 1);
  EXPECT_EQ(v7->GetTPE(0), -1);
}

// A record or frame list outside the package refuses the chunk instead of
// reading past it.
TEST(SpriteLoad, RecordsOutsideThePackageAreRefused) {
  uint8_t bytes[64] = {};
  auto put = [&](size_t at, uint32_t v) { std::memcpy(bytes + at, &v, 4); };
  DataPackage_Chunk chunk{bytes, sizeof(bytes), bytes + 8, 8, 0, "SPRT"};
  chunk.bodySize = sizeof(bytes) - 8;
  put(8, 1);
  put(12, 4000);  // record offset past the end
  Sprite_InitTable();
  EXPECT_FALSE(Sprite_LoadChunk(chunk));
  put(8, 1000000);  // more offsets than the body holds
  EXPECT_FALSE(Sprite_LoadChunk(chunk));
  Sprite_InitTable();
}

TEST(SpriteTable, SlotsAreAppendedNamedAndNeverReused) {
  Sprite_InitTable();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Sprite_CreateEmpty(), i);
  EXPECT_STREQ(Sprite_GetName(7), "__newsprite7");
  EXPECT_EQ(Sprite_Find("__newsprite7"), 7);
  const CSprite* fresh = Sprite_Get(7);
  EXPECT_EQ(fresh->width, 1);
  EXPECT_EQ(fresh->height, 1);
  EXPECT_EQ(fresh->frameCount, 0);
  EXPECT_EQ(fresh->playbackSpeed, 30);
  EXPECT_EQ(fresh->collisionKind, kCollisionMask);
  EXPECT_EQ(Sprite_Get(-1), nullptr);
  EXPECT_EQ(Sprite_Get(8), nullptr);

  EXPECT_TRUE(Sprite_Delete(7));
  EXPECT_FALSE(Sprite_Delete(7));
  EXPECT_EQ(Sprite_Find("__newsprite7"), -1);
  EXPECT_STREQ(Sprite_GetName(7), "<undefined>");
  EXPECT_EQ(Sprite_Count(), 7);
  EXPECT_EQ(Sprite_CreateEmpty(), 8);
  EXPECT_EQ(Sprite_Duplicate(7), -1);
  EXPECT_EQ(Sprite_TableSize(), 9);
  std::vector<int32_t> ids;
  Sprite_CollectIds(&ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 8}));
  Sprite_InitTable();
}

// Without a device the frames cannot be read back: the copy shares the
// package's frame entries and owns copies of the masks.
TEST(SpriteTable, DuplicateSharesPackageFramesAndOwnsCopiesOfMasks) {
  const std::vector<uint8_t> mask = pack::MaskFromRows({"#.", ".#"});
  SpritePackage p;
  ASSERT_TRUE(p.Load({Entry(4, 4, 2, 2)}, [&](auto& e) {
    pack::SpriteInfo s = Basic("sDot", {e[0]});
    s.width = 2, s.height = 2, s.bboxRight = 1, s.bboxBottom = 1, s.bboxLeft = 0, s.bboxTop = 0;
    s.masks = {mask};
    return std::vector<pack::SpriteInfo>{s};
  }));
  const int32_t copy = Sprite_Duplicate(0);
  ASSERT_EQ(copy, 1);
  CSprite* d = Sprite_Get(copy);
  EXPECT_STREQ(d->name, "__newsprite1");
  EXPECT_FALSE(d->ownsFrames);
  EXPECT_EQ(d->frames[0], Sprite_Get(0)->frames[0]);
  EXPECT_TRUE(d->ownsMasks);
  EXPECT_NE(d->GetMaskData(0), Sprite_Get(0)->GetMaskData(0));
  EXPECT_EQ(d->frames[0]->sourceX, 4);
  EXPECT_TRUE(d->TestMaskPixel(1, 1, d->GetMaskData(0)));
  EXPECT_FALSE(d->TestMaskPixel(1, 0, d->GetMaskData(0)));
  // Deleting the original leaves the copy whole.
  EXPECT_TRUE(Sprite_Delete(0));
  EXPECT_EQ(d->frames[0]->sourceWidth, 2);
  EXPECT_TRUE(Sprite_Assign(0, copy));
  EXPECT_EQ(Sprite_Get(0)->frames[0]->sourceX, 4);
}

TEST(SpriteModel, BoundingRadiusAndFrameWrapping) {
  CSprite s;
  s.width = 10, s.height = 10;
  s.ComputeBoundingRadius();
  EXPECT_EQ(s.boundingRadius, 15);
  // An origin so far out that the far corner lies beyond the int range (the
  // package's origin fields are any 32-bit numbers): the radius stops at the
  // largest int instead of wrapping.
  s.originX = INT32_MIN, s.originY = INT32_MAX;
  s.ComputeBoundingRadius();
  EXPECT_EQ(s.boundingRadius, INT32_MAX);
  s.originX = s.originY = 0;
  s.frameCount = 4;
  EXPECT_EQ(Sprite_FrameFor(&s, -1), 3);
  EXPECT_EQ(Sprite_FrameFor(&s, 5.7f), 1);
  EXPECT_EQ(Math_WrapModulo(-1, 4), 3);
  EXPECT_EQ(Math_WrapModulo(5, 0), 5);
}

// The package's "@@DrawColour" option becomes the default draw colour.
TEST(SpriteLoad, DrawColourOptionReachesTheDrawState) {
  drawtest::ResetDrawState();
  SpritePackage p;
  ASSERT_TRUE(p.Load({}, [](auto&) { return std::vector<pack::SpriteInfo>{}; }, [](pack::Builder& b) {
    pack::OptionsInfo options;
    options.constants = {{"@@DrawColour", "4259584"}};  // 0x40FF00
    pack::WriteOptions(b, options);
  }));
  EXPECT_EQ(Draw_GetColour() & 0xFFFFFF, 0x40FF00u);
  EXPECT_EQ(DefaultDrawColour & 0xFFFFFF, 0x40FF00u);
  drawtest::ResetDrawState();
}
