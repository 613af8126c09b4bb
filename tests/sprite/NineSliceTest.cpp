// Nine-slice records as script objects: their properties read and written
// the way game code reaches struct members, the sprite built-ins that hand
// them out and attach them, and the scaled box they shape.
#include <gtest/gtest.h>

#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Variable.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_BBox.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/code/ValueFixtures.h"
#include "tests/object/ObjectFixture.h"

namespace {

class NineSlice : public objtest::Game {
 protected:
  void SetUp() override {
    Game::SetUp();
    ASSERT_TRUE(Load({}));
    vt::g_reports.clear();
    Error_SetReportHandler(vt::CaptureReport);
    console.text.clear();
  }
  void TearDown() override {
    Error_SetReportHandler(nullptr);
    Game::TearDown();
  }

  RValue CallBuiltin(const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue result = vt::Undefined();
    if (routine != nullptr) routine(&result, nullptr, nullptr, int(args.size()), args.data());
    return result;
  }

  // Member access as game code does it.
  RValue Get(CNineSliceData* n, const char* member, int64_t index = kIndexWholeValue) {
    RValue result = vt::Undefined();
    Variable_GetFromObject(n, Variable_GetMemberId(n, member), int32_t(index), &result, false, false);
    return result;
  }
  void Set(CNineSliceData* n, const char* member, RValue value, int64_t index = kIndexWholeValue) {
    n->SetVariable(Variable_GetMemberId(n, member), int32_t(index), &value);
  }
  std::vector<int32_t> Modes(const CNineSliceData* n) { return {n->tileMode, n->tileMode + 5}; }

  bool Reported(const std::string& text) {
    for (const std::string& r : vt::g_reports)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
};

RValue SpriteRef(int32_t index) { return vt::Ref(REF_SPRITE, index); }

// An array value of the reals; the holder is the collector's.
RValue ArrayOfReals(const std::vector<double>& reals) {
  RValue v = vt::Undefined();
  Array_CreateFromReals(&v, int(reals.size()), reals.data());
  return v;
}

TEST_F(NineSlice, BordersAndEnabledReadAsNumbersAndOnlyBordersDirtyTheCache) {
  RValue made = CallBuiltin("sprite_nineslice_create", {});
  ASSERT_EQ(Value_Kind(&made), VALUE_OBJECT);
  auto* n = static_cast<CNineSliceData*>(made.obj);
  ASSERT_EQ(n->kind, OBJECT_KIND_NINESLICE);
  EXPECT_EQ(Get(n, "left").real, 0);
  n->cacheDirty = false;
  Set(n, "enabled", vt::Bool(1));
  EXPECT_TRUE(n->enabled);
  EXPECT_FALSE(n->cacheDirty);
  RValue enabled = Get(n, "enabled");
  EXPECT_EQ(Value_Kind(&enabled), VALUE_REAL);
  EXPECT_EQ(enabled.real, 1);
  const char* borders[] = {"left", "top", "right", "bottom"};
  for (int i = 0; i < 4; ++i) {
    n->cacheDirty = false;
    Set(n, borders[i], vt::Real(3.7 + i));
    EXPECT_TRUE(n->cacheDirty) << borders[i];
    EXPECT_EQ(Get(n, borders[i]).real, 3 + i) << borders[i];  // stored as an integer
  }
  EXPECT_EQ(n->right, 5);
  // An index on a scalar property is refused and changes nothing.
  Set(n, "left", vt::Real(9), 0);
  EXPECT_TRUE(Reported("trying to index a property which is not an array"));
  EXPECT_EQ(n->left, 3);
}

TEST_F(NineSlice, TileModesAsAnArrayOrOneByOne) {
  RValue made = CallBuiltin("sprite_nineslice_create", {});
  auto* n = static_cast<CNineSliceData*>(made.obj);
  Set(n, "tilemode", ArrayOfReals({1, 2, 9, 0, 3}));
  EXPECT_EQ(Modes(n), (std::vector<int32_t>{1, 2, 0, 0, 3}));
  EXPECT_TRUE(console.Has("Invalid mode (9) passed to tilemode property in nineslice, defaulting to stretch mode"));
  RValue modes = Get(n, "tilemode");
  ASSERT_EQ(Value_Kind(&modes), VALUE_ARRAY);
  ASSERT_EQ(Array_LengthOf(&modes), 5);
  EXPECT_EQ(modes.arr->elements[4].real, 3);

  Set(n, "tilemode", ArrayOfReals({4, 4, 4, 4}));
  EXPECT_TRUE(Reported("Array passed to tilemode property is too small - should have 5 elements"));
  EXPECT_EQ(Modes(n), (std::vector<int32_t>{1, 2, 0, 0, 3}));
  Set(n, "tilemode", ArrayOfReals({4, 4, 4, 4, 4, 7}));  // the sixth is ignored
  EXPECT_EQ(Modes(n), (std::vector<int32_t>{4, 4, 4, 4, 4}));
  Set(n, "tilemode", vt::Real(2));  // not an array: ignored
  EXPECT_EQ(Modes(n), (std::vector<int32_t>{4, 4, 4, 4, 4}));

  n->cacheDirty = false;
  Set(n, "tilemode", vt::Real(7), 2);  // one mode is stored as given
  EXPECT_EQ(n->tileMode[2], 7);
  EXPECT_TRUE(n->cacheDirty);
  EXPECT_EQ(Get(n, "tilemode", 2).real, 7);
  vt::g_reports.clear();
  Get(n, "tilemode", 5);
  EXPECT_TRUE(Reported("trying to access index 5 from an array with 5 elements"));
  vt::g_reports.clear();
  Set(n, "tilemode", vt::Real(1), -1);
  EXPECT_TRUE(Reported("trying to access index -1 from an array with 5 elements"));
  EXPECT_EQ(Modes(n), (std::vector<int32_t>{4, 4, 7, 4, 4}));
}

TEST_F(NineSlice, SpriteBuiltinsHandOutAttachAndDetachRecords) {
  const int32_t a = Sprite_CreateEmpty();
  const int32_t b = Sprite_CreateEmpty();
  RValue first = CallBuiltin("sprite_get_nineslice", {SpriteRef(a)});
  ASSERT_EQ(Value_Kind(&first), VALUE_OBJECT);
  EXPECT_EQ(Sprite_Get(a)->nineSlice, first.obj);
  EXPECT_EQ(CallBuiltin("sprite_get_nineslice", {SpriteRef(a)}).obj, first.obj);  // made once
  EXPECT_NE(Sprite_Get(a)->gcProxy, nullptr);

  // Attaching the sprite's own record again keeps it.
  EXPECT_EQ(CallBuiltin("sprite_set_nineslice", {SpriteRef(a), first}).real, -1);
  EXPECT_EQ(Sprite_Get(a)->nineSlice, first.obj);
  // A record may serve another sprite too.
  CallBuiltin("sprite_set_nineslice", {SpriteRef(b), first});
  EXPECT_EQ(Sprite_Get(b)->nineSlice, first.obj);

  // A plain struct is refused with a console line; -1 detaches.
  ZBObjectBase* plain = vt::NewPlainStruct();
  CallBuiltin("sprite_set_nineslice", {SpriteRef(a), vt::Object(plain)});
  EXPECT_TRUE(console.Has("Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object"));
  EXPECT_EQ(Sprite_Get(a)->nineSlice, first.obj);
  CallBuiltin("sprite_set_nineslice", {SpriteRef(a), vt::Real(-1)});
  EXPECT_EQ(Sprite_Get(a)->nineSlice, nullptr);
  EXPECT_EQ(Sprite_Get(a)->gcProxy, nullptr);
  EXPECT_EQ(Sprite_Get(b)->nineSlice, first.obj);

  // Wrong counts and missing sprites.
  CallBuiltin("sprite_get_nineslice", {SpriteRef(a), vt::Real(0)});
  EXPECT_TRUE(Reported("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument"));
  CallBuiltin("sprite_set_nineslice", {SpriteRef(a)});
  EXPECT_TRUE(Reported("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments"));
  ASSERT_TRUE(Sprite_Delete(b));
  // An empty slot inside the table is an invalid reference as well as a
  // missing sprite, for both built-ins.
  const std::string invalid = " argument 1 invalid reference to (sprite) - requested " + std::to_string(b) +
                              " max is " + std::to_string(Sprite_TableSize());
  vt::g_reports.clear();
  RValue missing = CallBuiltin("sprite_get_nineslice", {SpriteRef(b)});
  EXPECT_EQ(missing.real, -1);
  EXPECT_TRUE(console.Has("Sprite id 1 not found"));
  EXPECT_TRUE(Reported(invalid));
  vt::g_reports.clear();
  EXPECT_EQ(CallBuiltin("sprite_set_nineslice", {SpriteRef(b), first}).real, -1);
  EXPECT_TRUE(Reported(invalid));
  vt::g_reports.clear();
  CallBuiltin("sprite_get_nineslice", {vt::Undefined()});
  EXPECT_TRUE(Reported("argument 1 incorrect type (undefined)"));
}

// Properties written from script change the box an instance of the sprite
// gets: a 32-wide sprite, borders 8, scaled by 2.
TEST_F(NineSlice, PropertiesShapeTheScaledBox) {
  CSprite* s = Sprite_Get(Sprite_CreateEmpty());
  s->width = s->height = 32;
  s->bboxMode = kBBoxManual;
  s->bboxLeft = s->bboxTop = 4;
  s->bboxRight = s->bboxBottom = 27;
  RValue made = CallBuiltin("sprite_get_nineslice", {SpriteRef(s->index)});
  auto* n = static_cast<CNineSliceData*>(made.obj);
  for (const char* border : {"left", "top", "right", "bottom"}) Set(n, border, vt::Real(8));
  float box[4];
  s->GetScaledBBox(box, 2, 2);
  EXPECT_EQ(box[0], 8);
  EXPECT_EQ(box[2], 56);
  Set(n, "enabled", vt::Real(1));
  s->GetScaledBBox(box, 2, 2);
  EXPECT_EQ(box[0], 4);
  EXPECT_EQ(box[1], 4);
  EXPECT_EQ(box[2], 60);
  EXPECT_EQ(box[3], 60);
  s->bboxLeft = 0;
  s->bboxRight = 31;
  s->GetScaledBBox(box, 2, 2);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[2], 64);
}

// An instance of a nine-slice sprite collides with the box laid out through
// the slices, at any angle, and its rotated box is built from that box: a
// 32-wide sprite with box 4..27 and borders 8, scaled by 2, gives 4..60
// where plain scaling would give 8..56.
TEST_F(NineSlice, AnInstanceCollidesWithItsNineSliceBox) {
  CSprite* s = Sprite_Get(Sprite_CreateEmpty());
  s->width = s->height = 32;
  s->frameCount = 1;
  s->bboxMode = kBBoxManual;
  s->bboxLeft = s->bboxTop = 4;
  s->bboxRight = s->bboxBottom = 27;
  RValue made = CallBuiltin("sprite_get_nineslice", {SpriteRef(s->index)});
  auto* n = static_cast<CNineSliceData*>(made.obj);
  for (const char* border : {"left", "top", "right", "bottom"}) Set(n, border, vt::Real(8));
  Set(n, "enabled", vt::Real(1));
  CInstance inst(100, 50, 100001, -1, false);
  inst.SetSpriteIndex(s->index);
  inst.imageXScale = inst.imageYScale = 2;
  struct Case {
    float angle;
    float left, top, right, bottom;
  };
  for (const Case& c : {Case{0, 104, 54, 160, 110}, Case{90, 104, -10, 160, 46}}) {
    inst.imageAngle = c.angle;
    inst.ComputeBoundingBox(false);
    EXPECT_NEAR(inst.bboxLeft, c.left, 1e-3) << c.angle;
    EXPECT_NEAR(inst.bboxTop, c.top, 1e-3) << c.angle;
    EXPECT_NEAR(inst.bboxRight, c.right, 1e-3) << c.angle;
    EXPECT_NEAR(inst.bboxBottom, c.bottom, 1e-3) << c.angle;
  }
  inst.imageAngle = 0;
  RotatedBox box;
  inst.GetRotatedBox(&box);
  EXPECT_EQ(std::vector<float>(box.x, box.x + 4), (std::vector<float>{104, 160, 160, 104}));
  EXPECT_EQ(std::vector<float>(box.y, box.y + 4), (std::vector<float>{54, 54, 110, 110}));
  // The point just inside the nine-slice box and outside the plain one hits.
  inst.ComputeBoundingBox(false);
  EXPECT_TRUE(inst.CollidePoint(105, 55, true));
  EXPECT_FALSE(inst.CollidePoint(103, 55, true));
}

// Whether the object is in the collector's table. Objects move between slots
// when a collection compacts the table (as it does once earlier tests left it
// sparse), so the whole table is searched; the pointer is never read.
bool InTable(const ZBObjectBase* object) {
  for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i)
    if (GC_ObjectAt(i) == object) return true;
  return false;
}

// The sprite keeps its record alive through collections; a record no sprite
// and no value holds is collected.
TEST_F(NineSlice, CollectionsKeepAttachedRecordsOnly) {
  CSprite* s = Sprite_Get(Sprite_CreateEmpty());
  RValue got = CallBuiltin("sprite_get_nineslice", {SpriteRef(s->index)});
  auto* kept = static_cast<CNineSliceData*>(got.obj);
  ASSERT_TRUE(InTable(kept));
  CNineSliceData* loose = new CNineSliceData();
  ASSERT_TRUE(InTable(loose));
  GC_CollectNow();
  ASSERT_TRUE(InTable(kept));
  EXPECT_EQ(s->nineSlice, kept);
  EXPECT_FALSE(InTable(loose));
  Set(kept, "left", vt::Real(6));
  EXPECT_EQ(Get(kept, "left").real, 6);  // the shared prototype survived too
  // Detached, it goes with the next collection.
  s->SetNineSlice(nullptr);
  GC_CollectNow();
  EXPECT_FALSE(InTable(kept));
}

// Without the collector a record belongs to the sprites it is attached to:
// it goes with the last of them, never twice.
TEST(NineSliceOwned, UnregisteredRecordsGoWithTheirLastSprite) {
  const bool saved = g_GCEnabled;
  g_GCEnabled = false;
  Sprite_InitTable();
  CNineSliceData* n = new CNineSliceData();
  EXPECT_LT(n->slotIndex, 0);
  CSprite* a = Sprite_Get(Sprite_CreateEmpty());
  CSprite* b = Sprite_Get(Sprite_CreateEmpty());
  a->SetNineSlice(n);
  b->SetNineSlice(n);
  EXPECT_EQ(a->gcProxy, nullptr);
  a->SetNineSlice(n);  // the same record again: kept
  EXPECT_TRUE(Sprite_Delete(a->index));
  EXPECT_EQ(b->nineSlice, n);
  n->left = 3;  // still alive
  Sprite_InitTable();
  g_GCEnabled = saved;
}

}  // namespace
