// Skeleton sprites in a running game: loading from the package, posing from
// image_index, animation events reaching the instance, and the skeleton
// built-ins on skins, attachments, slots and bones.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Kwl.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/gfx/Texture.h"
#include "runner/input/IO_Builtins.h"
#include "runner/run/MainLoop.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sequence/SkeletonKit.h"
#include "runner/sprite/Sprite.h"
#include "tests/code/ValueFixtures.h"
#include "tests/object/ObjectFixture.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/sequence/SkeletonFixture.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Chunks_Texture.h"

using objtest::Ev;
using objtest::Log;
using objtest::Obj;

namespace {

// The map of the skeleton event as "name track integer float string".
std::string EventText() {
  CDS_Map* map = DsMap_GetById(g_GestureEventData);
  if (map == nullptr) return "no map";
  std::string out;
  for (const char* key : {"name", "track", "integer", "float", "string"}) {
    RValue k{};
    Value_InitString(&k, key);
    DsMapEntry* e = map->Find(&k);
    Value_Free(&k);
    if (!out.empty()) out += " ";
    if (e == nullptr) {
      out += "?";
    } else if (Value_Kind(&e->value) == VALUE_STRING) {
      out += Value_GetText(&e->value);
    } else {
      char buf[32];
      snprintf(buf, sizeof buf, "%g", Value_AsReal(&e->value));
      out += buf;
    }
  }
  return out;
}

}  // namespace

// What the skeleton event handler does besides logging.
enum class OnEvent { kLog, kSwitchAnimation, kDropSkeleton };
OnEvent g_onEvent = OnEvent::kLog;

KWL_EVENT(kwl_Object_oSkel_Other_59) {
  Log().push_back(EventText());
  auto* inst = static_cast<CInstance*>(selfObject());
  if (g_onEvent == OnEvent::kSwitchAnimation) {
    Instance_GetSkeleton(inst)->SetAnimation("wave", true, inst);
  } else if (g_onEvent == OnEvent::kDropSkeleton) {
    // A bitmap sprite: the skeleton instance being posed is let go.
    inst->SetSpriteIndex(1);
    Log().push_back(Instance_GetSkeleton(inst) == nullptr ? "dropped" : "kept");
  }
}
KWL_EVENT(kwl_Object_oSkel_Other_58) { Log().push_back("update"); }

namespace {

constexpr int32_t kSkel = 0;

class SkeletonGame : public objtest::Game {
 protected:
  // A package with the skeleton sprite 0 ("sSkel", or the given texts) and a
  // bitmap sprite 1, and object oSkel with the skeleton events.
  void LoadSkeleton(const std::string& json = skeltest::Json(), const std::string& atlas = skeltest::Atlas(),
                    bool withUpdates = false) {
    std::vector<Ev> events = {{7, 59, "kwl_Object_oSkel_Other_59"}};
    if (withUpdates) events.push_back({7, 58, "kwl_Object_oSkel_Other_58"});
    ASSERT_TRUE(Load({{"oSkel", -1, events}}, 1, {}, [&](pack::Builder& b) {
      pack::TexturePageEntryInfo e;
      e.sourceWidth = e.targetWidth = e.boundingWidth = 4;
      e.sourceHeight = e.targetHeight = e.boundingHeight = 2;
      std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, {e});
      pack::SpriteInfo bitmap;
      bitmap.name = "sBox";
      bitmap.width = bitmap.height = 2;
      bitmap.frames = {entries[0]};
      pack::WriteSprites(b, {skeltest::SpriteInfo("sSkel", entries[0], json, atlas), bitmap});
    }));
    GameSpeed_SetFPS(&g_GameSpeed, 30);
  }

  CInstance* MakeSkeletonInstance() {
    CInstance* inst = Create(kSkel, 50, 60);
    inst->SetSpriteIndex(0);
    return inst;
  }

  RValue CallOn(CInstance* inst, const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue result{};
    Value_InitUndefined(&result);
    routine(&result, inst, inst, int(args.size()), args.data());
    for (RValue& a : args) Value_Free(&a);
    return result;
  }
  double Num(CInstance* inst, const char* name, std::vector<RValue> args) {
    RValue r = CallOn(inst, name, std::move(args));
    const double d = Value_AsReal(&r);
    Value_Free(&r);
    return d;
  }
  std::string Text(CInstance* inst, const char* name, std::vector<RValue> args) {
    RValue r = CallOn(inst, name, std::move(args));
    const std::string t = Value_Kind(&r) == VALUE_STRING ? Value_GetText(&r) : "(not text)";
    Value_Free(&r);
    return t;
  }
};

TEST_F(SkeletonGame, LoadsPosesFromImageIndexAndRaisesItsEvents) {
  LoadSkeleton();
  CSprite* sprite = Sprite_Get(0);
  ASSERT_EQ(sprite->kind, kSpriteKindSkeleton);
  auto* data = static_cast<CSkeletonSprite*>(sprite->skeleton);
  ASSERT_TRUE(data != nullptr && data->IsLoaded());
  EXPECT_EQ(data->GetAtlasPageCount(), 1);

  CInstance* inst = MakeSkeletonInstance();
  CSkeletonInstance* s = Instance_GetSkeleton(inst);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetAnimationName(0), "walk");
  EXPECT_EQ(s->GetSkinName(), "default");

  for (float frame : {0.0f, 7.5f, 15.0f, 20.0f}) {
    inst->imageIndex = frame;
    s->UpdateFromInstance(inst);
  }
  EXPECT_EQ(Log(), (std::vector<std::string>{"hit 0 0 0 bang", "step 0 3 1.5 left"}));
  EXPECT_EQ(g_GestureEventData, -1);
  // 20 frames of 30 turn the arm two thirds of 90 degrees; the arm bone's
  // world position follows the instance.
  const sk::Bone* arm = s->skeleton->FindBone("arm");
  EXPECT_NEAR(arm->rotation, 60, 1e-3);
  EXPECT_NEAR(arm->worldX, 60, 1e-3);
  EXPECT_NEAR(arm->worldY, 60, 1e-3);

  // Past the loop's end: frame 28 -> 8 forward across the end fires "hit" of
  // the next loop only.
  Log().clear();
  for (float frame : {28.0f, 8.0f}) {
    inst->imageIndex = frame;
    s->UpdateFromInstance(inst);
  }
  EXPECT_EQ(Log(), (std::vector<std::string>{"hit 0 0 0 bang"}));
}

// An event handler may change the animation, or drop the skeleton by changing
// the sprite, in the middle of the pose that raised the event.
TEST_F(SkeletonGame, EventHandlersMayChangeTheSkeletonThatRaisedTheEvent) {
  LoadSkeleton();
  for (OnEvent mode : {OnEvent::kSwitchAnimation, OnEvent::kDropSkeleton}) {
    Log().clear();
    g_onEvent = mode;
    CInstance* inst = MakeSkeletonInstance();
    CSkeletonInstance* s = Instance_GetSkeleton(inst);
    ASSERT_NE(s, nullptr);
    inst->imageIndex = 0;
    s->UpdateFromInstance(inst);
    inst->imageIndex = 16;  // passes "hit" and "step" in one pose
    s->UpdateFromInstance(inst);
    if (mode == OnEvent::kSwitchAnimation) {
      EXPECT_EQ(Log().size(), 2u);
      EXPECT_EQ(s->GetAnimationName(0), "wave");
    } else {
      EXPECT_EQ(Log(), (std::vector<std::string>{"hit 0 0 0 bang", "dropped", "step 0 3 1.5 left", "dropped"}));
      EXPECT_EQ(Instance_GetSkeleton(inst), nullptr);
    }
  }
  g_onEvent = OnEvent::kLog;
}

TEST_F(SkeletonGame, PosingWithoutADrawnInstanceRaisesNoEventsButDrawingPosesRaiseTheUpdateEvent) {
  LoadSkeleton(skeltest::Json(), skeltest::Atlas(), true);
  CInstance* inst = MakeSkeletonInstance();
  CSkeletonInstance* s = Instance_GetSkeleton(inst);
  ASSERT_NE(s, nullptr);
  s->Pose(0, 0, 0, 1, 1, 0, nullptr, nullptr);
  s->Pose(20, 0, 0, 1, 1, 0, nullptr, nullptr);
  EXPECT_TRUE(Log().empty());
  // An instance given to the pose gets the update event even without a change.
  s->Pose(20, 0, 0, 1, 1, 0, inst, nullptr);
  EXPECT_EQ(Log(), (std::vector<std::string>{"update"}));
}

// How a change of image_index moves track 0, after the steps that set the
// direction (30 frames of "walk").
TEST_F(SkeletonGame, FrameChangesFollowTheLastDirection) {
  LoadSkeleton();
  struct Case {
    const char* what;
    bool loop;
    std::vector<float> frames;
    float trackTime;  // seconds after the last frame
    int direction;
  };
  const Case cases[] = {
      {"forward then past the end steps forward", true, {0, 10, 20, 28.5f, 1.5f}, 31.5f / 30, 0},
      {"forward then a small step back is a wrap", true, {0, 10, 15, 12}, 42.0f / 30, -1},
      {"a jump then a small step back goes back", true, {0, 20, 17}, 17.0f / 30, -1},
      {"backward then a step up goes back round, below 0 on a loop wraps", true, {0, 20, 19, 25}, 25.0f / 30, 1},
      {"backward below 0 without a loop stops at 0", false, {0, 20, 19, 25}, 0, 1},
  };
  for (const Case& c : cases) {
    CSkeletonInstance s(Sprite_Get(0));
    s.SetAnimation("walk", c.loop, nullptr);
    for (float f : c.frames) s.Pose(f, 0, 0, 1, 1, 0, nullptr, nullptr);
    if (!c.loop) {
      EXPECT_NEAR(s.state->GetCurrent(0)->trackTime, c.trackTime, 1e-4) << c.what;
      continue;
    }
    const float duration = 1;
    EXPECT_NEAR(fmodf(s.state->GetCurrent(0)->trackTime + 10 * duration, duration), fmodf(c.trackTime, duration),
                1e-4)
        << c.what;
    EXPECT_EQ(s.direction, c.direction) << c.what;
  }
}

// A sprite the game sets playing at 0 frames per second: once posed, its
// image_index changes, forward or back, step the animation by nothing, so
// the track time stays as it was.
TEST_F(SkeletonGame, ASpriteAtSpeedZeroLeavesTheTrackTimeAsItWas) {
  LoadSkeleton();
  CallOn(nullptr, "sprite_set_speed", {vt::Real(kSkel), vt::Real(0), vt::Real(0)});
  CInstance* inst = MakeSkeletonInstance();
  CSkeletonInstance* s = Instance_GetSkeleton(inst);
  ASSERT_NE(s, nullptr);
  // The first pose takes the new animation's dirty pose (below).
  Num(inst, "skeleton_animation_get_frame", {vt::Real(0)});
  const float posed = s->state->GetCurrent(0)->trackTime;
  for (float frame : {5.0f, 2.0f, 7.0f}) {
    inst->imageIndex = frame;
    Num(inst, "skeleton_animation_get_frame", {vt::Real(0)});
    EXPECT_EQ(s->state->GetCurrent(0)->trackTime, posed) << frame;
    EXPECT_TRUE(std::isfinite(s->GetAnimationFrame(0))) << frame;
  }
}

// A pose left dirty (here by the animation a new skeleton instance sets) is
// stepped by one second when the animation is 0 frames long, as it is at
// speed 0; at a speed above 0 it is stepped by nothing.
TEST_F(SkeletonGame, ADirtyPoseAtSpeedZeroStepsTheTrackTimeByOneSecond) {
  LoadSkeleton();
  for (float speed : {0.0f, 30.0f}) {
    CallOn(nullptr, "sprite_set_speed", {vt::Real(kSkel), vt::Real(speed), vt::Real(0)});
    CInstance* inst = MakeSkeletonInstance();
    CSkeletonInstance* s = Instance_GetSkeleton(inst);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->poseDirty);
    const float before = s->state->GetCurrent(0)->trackTime;
    Num(inst, "skeleton_animation_get_frame", {vt::Real(0)});
    EXPECT_FLOAT_EQ(s->state->GetCurrent(0)->trackTime, before + (speed == 0 ? 1.0f : 0.0f)) << speed;
    EXPECT_FALSE(s->poseDirty) << speed;
  }
}

// A three-page atlas in the package takes the sprite's entries 0, 1 and 2
// in page order; asked for a page before the first or past the last, the
// sprite answers page 0's texture.
TEST_F(SkeletonGame, PackagePagesTakeTheSpritesEntriesInOrder) {
  std::string atlas = skeltest::Atlas();
  for (const char* page : {"second.png", "third.png"})
    atlas += std::string("\n") + page + "\nsize: 4,2\nfilter: Nearest,Nearest\n" + page + "-region\n  bounds: 0,0,2,2\n";
  ASSERT_TRUE(Load({{"oSkel"}}, 1, {}, [&](pack::Builder& b) {
    std::vector<pack::TexturePageEntryInfo> pages(3);
    for (int16_t i = 0; i < 3; ++i) {
      pages[size_t(i)].sourceWidth = pages[size_t(i)].targetWidth = pages[size_t(i)].boundingWidth = 4;
      pages[size_t(i)].sourceHeight = pages[size_t(i)].targetHeight = pages[size_t(i)].boundingHeight = 2;
      pages[size_t(i)].texturePage = int16_t(i + 4);
    }
    std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, pages);
    pack::SpriteInfo s = skeltest::SpriteInfo("sSkel", entries[0]);
    s.frames = entries;
    s.kindData = pack::SkeletonBlock(skeltest::Json(), atlas, {{4, 2, 0}, {4, 2, 0}, {4, 2, 0}});
    pack::WriteSprites(b, {s});
  }));
  const auto* skeleton = static_cast<const CSkeletonSprite*>(Sprite_Get(kSkel)->skeleton);
  ASSERT_NE(skeleton, nullptr);
  ASSERT_EQ(skeleton->GetAtlasPageCount(), 3);
  const std::pair<int32_t, int32_t> cases[] = {{0, 4}, {1, 5}, {2, 6}, {5, 4}, {-3, 4}};
  for (auto [page, texture] : cases) EXPECT_EQ(skeleton->GetAtlasPageTexture(page), texture) << page;
}

TEST_F(SkeletonGame, BadSkeletonDataIsRefusedWithAnError) {
  LoadSkeleton("{\"bones\": [{\"name\": \"root\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"nobody\"}]}");
  EXPECT_TRUE(console.Has("Spine Error Detected: sSkel - slot bone not found: nobody"));
  EXPECT_TRUE(console.Has("Error: slot bone not found: nobody\n")) << console.text;
  CSprite* sprite = Sprite_Get(0);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->kind, kSpriteKindSkeleton);
  EXPECT_FALSE(static_cast<CSkeletonSprite*>(sprite->skeleton)->IsLoaded());
  CInstance* inst = MakeSkeletonInstance();
  EXPECT_EQ(Instance_GetSkeleton(inst), nullptr);
  EXPECT_EQ(Num(inst, "skeleton_animation_set", {vt::Text("walk")}), 0);

  // The name lists report a sprite that is no skeleton and leave the list alone.
  vt::g_reports.clear();
  Error_SetReportHandler(vt::CaptureReport);
  const int32_t list = DsList_CreateId();
  EXPECT_EQ(Num(inst, "skeleton_animation_list", {vt::Ref(REF_SPRITE, 1), vt::Real(list)}), -1);
  ASSERT_FALSE(vt::g_reports.empty());
  EXPECT_NE(vt::g_reports.back().find("skeleton_animation_list: Sprite is not a Skeleton"), std::string::npos);
  EXPECT_EQ(DsList_GetById(list)->Size(), 0);
}

// Texts the kit's reader refuses, each with its reason.
TEST(SkeletonReader, RefusesBadTextsWithAReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const Case cases[] = {
      {"not json", "Invalid JSON"},
      {"[1, 2]", "not a JSON object"},
      {"{}", "no bones"},
      {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})", "parent bone not found"},
      {R"({"bones": [{"name": "a"}, {"name": "b"}]})", "only the first bone"},
      {R"({"bones": [{"name": "a", "x": "far"}]})", "\"x\" is not a number"},
      {R"({"bones": [{"name": "a", "inherit": "sideways"}]})", "unknown bone transform mode: sideways"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "red"}]})", "bad colour"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
          "skins": [{"name": "default", "attachments": {"s": {"x": {"path": "nowhere"}}}}]})",
       "region not found in atlas: nowhere"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
          "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "body",
            "uvs": [0, 0, 1, 0, 1, 1], "vertices": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 7]}}}}]})",
       "a mesh triangle names no vertex"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
          "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "body",
            "uvs": [0, 0, 1, 0, 1, 1], "vertices": [1, 0, 0, 0, 1, 5, 9], "triangles": [0, 1, 2]}}}}]})",
       "weighted vertices"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
          "skins": [{"name": "default", "attachments": {"s": {"b": {"type": "boundingbox", "vertexCount": 2,
            "vertices": [0, 0, 1, 1]}}}}]})",
       "at least three vertices"},
      {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 1}, {"time": 0}]}}}}})",
       "out of order"},
      {R"({"bones": [{"name": "a"}], "animations": {"x": {"events": [{"time": 0, "name": "nope"}]}}})",
       "event not found: nope"},
      {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 0, "curve": [1]}]}}}}})",
       "bezier curve"},
  };
  sk::Atlas* atlas = sk::Atlas_Create(skeltest::Atlas().data(), int32_t(skeltest::Atlas().size()), "", nullptr);
  ASSERT_NE(atlas, nullptr);
  for (const Case& c : cases) {
    sk::JsonReader reader;
    reader.atlas = atlas;
    sk::SkeletonData* data = reader.ReadSkeletonData(c.json, strlen(c.json));
    EXPECT_EQ(data, nullptr) << c.json;
    EXPECT_NE(reader.error.find(c.reason), std::string::npos) << c.json << " gave: " << reader.error;
    delete data;
  }
  // Page records were made outside a sprite's release: free them here.
  for (sk::AtlasPage* p = atlas->pages; p != nullptr; p = p->next) delete static_cast<SkeletonPageTexture*>(p->rendererObject);
  sk::Atlas_Dispose(atlas);
}

// The package's texts are read into a copy: the same package memory read a
// second time (a game restart) loads the same skeleton.
TEST(SkeletonPackage, TheSamePackageBytesLoadTwice) {
  const std::vector<uint8_t> block = pack::SkeletonBlock(skeltest::Json(), skeltest::Atlas(), {{4, 2, 0}});
  for (int round = 0; round < 2; ++round) {
    CSprite sprite;
    ASSERT_TRUE(Skeleton_LoadPackageBlock(&sprite, block.data(), block.size(), 0, "sSkel"));
    auto* skeleton = static_cast<CSkeletonSprite*>(sprite.skeleton);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_TRUE(skeleton->IsLoaded()) << round << ": " << Skeleton_LastError();
    EXPECT_EQ(skeleton->GetSlotAttachmentNames("body"), (std::vector<std::string>{"body", "shiny"}));
  }
  // A block with no page records looks for its page images as files (the
  // skeleton draw tests read one); with no such file the page has no texture
  // and the skeleton still loads.
  {
    const std::vector<uint8_t> pageless = pack::SkeletonBlock(skeltest::Json(), skeltest::Atlas(), {});
    CSprite sprite;
    ASSERT_TRUE(Skeleton_LoadPackageBlock(&sprite, pageless.data(), pageless.size(), 0, "sPageless"));
    EXPECT_TRUE(static_cast<CSkeletonSprite*>(sprite.skeleton)->IsLoaded());
    EXPECT_EQ(static_cast<CSkeletonSprite*>(sprite.skeleton)->GetAtlasPageTexture(0), -1);
  }
  // A block cut short is refused; an unknown block version leaves no
  // skeleton and reports the failed load.
  CSprite cut;
  EXPECT_FALSE(Skeleton_LoadPackageBlock(&cut, block.data(), block.size() - 13, 0, "sCut"));
  std::vector<uint8_t> later = block;
  later[0] = 4;
  CSprite future;
  ConsoleCapture console;
  ASSERT_TRUE(Skeleton_LoadPackageBlock(&future, later.data(), later.size(), 0, "sFuture"));
  EXPECT_EQ(future.skeleton, nullptr);
  EXPECT_TRUE(console.Has("Spine Error Detected: sFuture - "));
}

// The setup size counts the drawn attachments only; when the setup pose
// shows none, the skins are tried in turn until one shows some.
TEST(SkeletonPackage, TheSetupSizeTriesEachSkinWhenNothingIsAttached) {
  std::string json = skeltest::Json();
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = json.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    json.replace(at, from.size(), to);
  };
  // The body shows "shiny", which only the gold skin has; the arm and the
  // hitbox show nothing.
  replace(R"("bone": "root", "attachment": "body")", R"("bone": "root", "attachment": "shiny")");
  replace(R"("bone": "arm", "attachment": "arm", )", R"("bone": "arm", )");
  replace(R"("bone": "root", "attachment": "hitbox")", R"("bone": "root")");
  const std::vector<uint8_t> block = pack::SkeletonBlock(json, skeltest::Atlas(), {{4, 2, 0}});
  CSprite sprite;
  sprite.kind = kSpriteKindSkeleton;
  ASSERT_TRUE(Skeleton_LoadPackageBlock(&sprite, block.data(), block.size(), 0, "sSkins"));
  ASSERT_TRUE(static_cast<CSkeletonSprite*>(sprite.skeleton)->IsLoaded()) << Skeleton_LastError();
  int32_t w = 0, h = 0;
  ASSERT_TRUE(Skeleton_GetSetupSize(&sprite, &w, &h));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
}

// Blocks of versions 0 and 1 describe one page with P, Q, R ahead of the
// texts and carry that page's image after them: the page's texture is made
// from those bytes, not from the sprite's frame entries.
TEST(SkeletonPackage, AnEarlyBlockCarriesItsPageImage) {
  const uint8_t pixels[4 * 2 * 4] = {};
  const std::vector<uint8_t> png = pack::EncodePng(4, 2, pixels);
  const std::vector<uint8_t> later = pack::SkeletonBlock(skeltest::Json(), skeltest::Atlas(), {});
  // The texts as the writer scrambles them, after its 20-byte header.
  const std::vector<uint8_t> texts(later.begin() + 20, later.end());
  std::vector<uint8_t> block;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) block.push_back(uint8_t(v >> (8 * i)));
  };
  u32(1);
  u32(0);
  u32(uint32_t(skeltest::Json().size()));
  u32(uint32_t(skeltest::Atlas().size()));
  u32(7), u32(4), u32(2);
  block.insert(block.end(), texts.begin(), texts.end());
  block.insert(block.end(), png.begin(), png.end());

  CSprite sprite;
  ASSERT_TRUE(Skeleton_LoadPackageBlock(&sprite, block.data(), block.size(), 0, "sEarly"));
  auto* skeleton = static_cast<CSkeletonSprite*>(sprite.skeleton);
  ASSERT_NE(skeleton, nullptr);
  ASSERT_TRUE(skeleton->IsLoaded()) << Skeleton_LastError();
  const TextureSlot* page = GR_Texture_Lookup(skeleton->GetAtlasPageTexture(0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->width, 4);
  EXPECT_EQ(page->height, 2);
}

TEST(SkeletonKit, CurvesInterpolateLinearSteppedAndBezier) {
  sk::Timeline tl;
  tl.valueCount = 1;
  tl.times = {0, 1, 2};
  tl.values = {0, 10, 20};
  tl.curves.resize(3);
  tl.curves[1].kind = sk::Curve::kStepped;
  float v = -1;
  EXPECT_FALSE(tl.Evaluate(-0.5f, &v));
  ASSERT_TRUE(tl.Evaluate(0.25f, &v));
  EXPECT_FLOAT_EQ(v, 2.5f);
  ASSERT_TRUE(tl.Evaluate(1.75f, &v));
  EXPECT_FLOAT_EQ(v, 10);
  ASSERT_TRUE(tl.Evaluate(5, &v));
  EXPECT_FLOAT_EQ(v, 20);
  // An ease-in bezier lags behind the straight line, and meets it at the ends.
  tl.curves[0].kind = sk::Curve::kBezier;
  const float easeIn[4] = {0.5f, 0, 1, 10};
  std::copy(easeIn, easeIn + 4, tl.curves[0].points);
  ASSERT_TRUE(tl.Evaluate(0.5f, &v));
  EXPECT_LT(v, 5);
  EXPECT_GT(v, 0);
  ASSERT_TRUE(tl.Evaluate(0.999f, &v));
  EXPECT_NEAR(v, 10, 0.05);
}

TEST_F(SkeletonGame, AnimationControlAndFrameBuiltins) {
  LoadSkeleton();
  CInstance* inst = MakeSkeletonInstance();
  EXPECT_EQ(inst->GetImageNumber(), 30);  // the frames of "walk"
  EXPECT_EQ(Num(inst, "skeleton_animation_set", {vt::Text("wave")}), 1);
  EXPECT_EQ(Text(inst, "skeleton_animation_get", {}), "wave");
  EXPECT_EQ(inst->GetImageNumber(), 15);
  EXPECT_EQ(Num(inst, "skeleton_animation_get_frames", {vt::Text("walk")}), 30);
  EXPECT_EQ(Num(inst, "skeleton_animation_get_duration", {vt::Text("nothing")}), 0);
  EXPECT_TRUE(console.Has("WARNING: Could not find animation \"nothing\""));
  EXPECT_EQ(Num(inst, "skeleton_animation_is_looping", {vt::Real(0)}), 1);
  EXPECT_EQ(Num(inst, "skeleton_animation_is_finished", {vt::Real(0)}), 0);
  EXPECT_EQ(Num(inst, "skeleton_animation_get_position", {vt::Real(3)}), -1);  // no such track

  EXPECT_EQ(Num(inst, "skeleton_animation_set", {vt::Text("walk")}), 1);
  for (auto [p, frame] : {std::pair{1.25, 7.5}, {-0.25, 22.5}}) {
    Num(inst, "skeleton_animation_set_position", {vt::Real(0), vt::Real(p)});
    EXPECT_NEAR(Instance_GetSkeleton(inst)->GetAnimationFrame(0), std::trunc(frame), 1e-3) << p;
  }
  RValue frames = CallOn(inst, "skeleton_animation_get_event_frames", {vt::Text("walk"), vt::Text("step")});
  ASSERT_EQ(Value_Kind(&frames), VALUE_ARRAY);
  ASSERT_EQ(frames.arr->length, 1);
  EXPECT_NEAR(Value_AsReal(&frames.arr->elements[0]), 15, 1e-4);
  Value_Free(&frames);

  // A mix keeps the frame; without one the switch is hard and image_index
  // goes back to 0.
  inst->imageIndex = 12;
  EXPECT_EQ(Num(inst, "skeleton_animation_mix", {vt::Text("walk"), vt::Text("wave"), vt::Real(0.2)}), 1);
  Num(inst, "skeleton_animation_set", {vt::Text("wave")});
  EXPECT_EQ(inst->imageIndex, 12);
  Num(inst, "skeleton_animation_set", {vt::Text("walk")});
  EXPECT_EQ(inst->imageIndex, 0);
  // A non-looping track is finished once its time reaches the end.
  Num(inst, "skeleton_animation_set_ext", {vt::Text("wave"), vt::Real(1), vt::Real(0)});
  EXPECT_EQ(Text(inst, "skeleton_animation_get_ext", {vt::Real(1)}), "wave");
  Instance_GetSkeleton(inst)->state->Update(0.5f);
  EXPECT_EQ(Num(inst, "skeleton_animation_is_finished", {vt::Real(1)}), 1);
  Num(inst, "skeleton_animation_clear", {vt::Real(1)});
  EXPECT_EQ(Text(inst, "skeleton_animation_get_ext", {vt::Real(1)}), "");
}

TEST_F(SkeletonGame, SkinsAttachmentsAndSlots) {
  LoadSkeleton();
  CInstance* a = MakeSkeletonInstance();
  CInstance* b = MakeSkeletonInstance();
  EXPECT_EQ(Text(a, "skeleton_attachment_get", {vt::Text("body")}), "body");

  // An attachment only the other skin holds is found there.
  EXPECT_EQ(Num(a, "skeleton_attachment_set", {vt::Text("body"), vt::Text("shiny")}), 1);
  EXPECT_EQ(Text(a, "skeleton_attachment_get", {vt::Text("body")}), "shiny");
  EXPECT_EQ(Num(a, "skeleton_attachment_set", {vt::Text("body"), vt::Real(-1)}), 1);
  EXPECT_EQ(Text(a, "skeleton_attachment_get", {vt::Text("body")}), "");

  // Setting the current skin by name keeps the slots as they are.
  EXPECT_EQ(Num(a, "skeleton_skin_set", {vt::Text("default")}), 1);
  EXPECT_EQ(Text(a, "skeleton_attachment_get", {vt::Text("body")}), "");
  // A name no skin has still puts the slots back in the setup pose.
  EXPECT_EQ(Num(a, "skeleton_skin_set", {vt::Text("nosuch")}), 1);
  EXPECT_EQ(Text(a, "skeleton_attachment_get", {vt::Text("body")}), "body");
  EXPECT_EQ(Num(a, "skeleton_attachment_set", {vt::Text("body"), vt::Real(-1)}), 1);

  // One skin object shown by two instances holds two references.
  RValue names{};
  names.kind = VALUE_ARRAY;
  names.arr = Array_Create();
  RValue gold = vt::Text("gold");
  Value_SetArrayElement(&names, &gold, nullptr, 0);
  Value_Free(&gold);
  RValue skin = CallOn(a, "skeleton_skin_create", {vt::Text("mine"), names});
  ASSERT_EQ(Value_Kind(&skin), VALUE_OBJECT);
  auto* object = static_cast<CSkeletonSkin*>(skin.obj);
  RValue copy = skin;
  Num(a, "skeleton_skin_set", {copy});
  Num(b, "skeleton_skin_set", {skin});
  EXPECT_EQ(object->referenceCount, 2);
  EXPECT_EQ(Text(a, "skeleton_skin_get", {}), "mine");
  EXPECT_EQ(Text(a, "skeleton_attachment_get", {vt::Text("body")}), "body");  // setup pose again
  Num(a, "skeleton_skin_set", {vt::Text("default")});
  EXPECT_EQ(object->referenceCount, 1);

  // A custom attachment over a texture that is not there: made, shown,
  // destroyed (its page record goes with it).
  const float white[4] = {1, 1, 1, 1};
  CSkeletonInstance* own = Instance_GetSkeleton(a);
  ASSERT_TRUE(own->AddCustomAttachment("patch", "none", -1, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, white, false));
  ASSERT_TRUE(own->AddCustomAttachment("patch", "none", -1, 2, 2, 0, 0, 1, 1, 0, 0, 1, 1, 0, white, true));
  own->SetSlotAttachment("arm", "patch", true);
  EXPECT_EQ(Text(a, "skeleton_attachment_get", {vt::Text("arm")}), "patch");
  EXPECT_TRUE(own->DestroyCustomAttachment("patch"));
  EXPECT_EQ(Text(a, "skeleton_attachment_get", {vt::Text("arm")}), "");

  // Slot colours: bytes over 255, red in the low byte.
  EXPECT_EQ(Num(a, "skeleton_slot_colour_set", {vt::Text("arm"), vt::Real(0x0000FF), vt::Real(0.5)}), 1);
  EXPECT_EQ(uint32_t(Num(a, "skeleton_slot_colour_get", {vt::Text("arm")})), 0xFF0000FFu);
  EXPECT_FLOAT_EQ(float(Num(a, "skeleton_slot_alpha_get", {vt::Text("arm")})), 0.5f);
  EXPECT_EQ(Num(a, "skeleton_slot_colour_get", {vt::Text("nope")}), -1);

  // Setup bone data belongs to the sprite: the other instance sees it.
  const int32_t map = DsMap_CreateFromPairs(1, "x", 3.0, nullptr);
  EXPECT_EQ(Num(a, "skeleton_bone_data_set", {vt::Text("arm"), vt::Real(map)}), 1);
  EXPECT_EQ(Num(b, "skeleton_bone_data_get", {vt::Text("arm"), vt::Real(map)}), 1);
  float x = 0;
  {
    RValue k = vt::Text("x");
    x = float(Value_AsReal(&DsMap_GetById(map)->Find(&k)->value));
    Value_Free(&k);
  }
  EXPECT_EQ(x, 3);
  EXPECT_EQ(Num(a, "skeleton_bone_data_get", {vt::Text("nobone"), vt::Real(map)}), 0);

  // A world position given to the root bone becomes its position in the
  // skeleton's space; the arm's turns into the root's space.
  CSkeletonInstance* s = Instance_GetSkeleton(a);
  s->UpdateFromInstance(a);
  const int32_t state = DsMap_CreateFromPairs(2, "worldX", 53.0, nullptr, "worldY", 58.0, nullptr);
  EXPECT_EQ(Num(a, "skeleton_bone_state_set", {vt::Text("root"), vt::Real(state)}), 1);
  EXPECT_FLOAT_EQ(s->skeleton->FindBone("root")->x, 3);
  EXPECT_FLOAT_EQ(s->skeleton->FindBone("root")->y, 2);  // y points up in the skeleton's space
  s->skeleton->UpdateWorldTransform();
  const int32_t armState = DsMap_CreateFromPairs(2, "worldX", 60.0, nullptr, "worldY", 50.0, nullptr);
  EXPECT_EQ(Num(a, "skeleton_bone_state_set", {vt::Text("arm"), vt::Real(armState)}), 1);
  EXPECT_NEAR(s->skeleton->FindBone("arm")->x, 7, 1e-4);
  EXPECT_NEAR(s->skeleton->FindBone("arm")->y, 8, 1e-4);
  EXPECT_EQ(Num(a, "skeleton_bone_state_get", {vt::Text("arm"), vt::Real(armState)}), 1);
}

// A white slot answers its colour word, not the -1 of a slot that is not
// there; every list built-in reports a list index that names no list, once.
TEST_F(SkeletonGame, WhiteSlotsAndMissingListsAtTheEdges) {
  LoadSkeleton();
  CInstance* a = MakeSkeletonInstance();
  EXPECT_EQ(Num(a, "skeleton_slot_colour_get", {vt::Text("body")}), 4294967295.0);
  EXPECT_EQ(Num(a, "skeleton_slot_colour_get", {vt::Text("nope")}), -1);

  Error_SetReportHandler(vt::CaptureReport);
  const double gone = 4321;
  const char* sprite[] = {"skeleton_animation_list", "skeleton_skin_list", "skeleton_bone_list",
                          "skeleton_slot_list", "skeleton_slot_data"};
  for (const char* name : sprite) {
    vt::g_reports.clear();
    EXPECT_EQ(Num(a, name, {vt::Ref(REF_SPRITE, kSkel), vt::Real(gone)}), -1) << name;
    ASSERT_EQ(vt::g_reports.size(), 1u) << name;
    EXPECT_NE(vt::g_reports[0].find("Data structure with index does not exist."), std::string::npos) << name;
  }
  vt::g_reports.clear();
  EXPECT_EQ(Num(a, "skeleton_slot_data_instance", {vt::Real(gone)}), -1);
  EXPECT_EQ(vt::g_reports.size(), 1u);
  RValue none = CallOn(a, "skeleton_find_slot", {vt::Real(50), vt::Real(60), vt::Real(gone)});
  Value_Free(&none);
  ASSERT_EQ(vt::g_reports.size(), 2u);
  for (const std::string& report : vt::g_reports)
    EXPECT_NE(report.find("Data structure with index does not exist."), std::string::npos);
}

// sprite_get_info describes a skeleton sprite: its atlas pages, animation and
// skin names, bones in bone order and slots with their available attachments.
TEST_F(SkeletonGame, SpriteGetInfoDescribesTheSkeleton) {
  std::string json = skeltest::Json();
  const std::string armBone = R"("x": 10, "length": 4})";
  json.replace(json.find(armBone), armBone.size(),
               R"("x": 10, "length": 4, "shearX": 15, "shearY": -5, "transform": "noRotationOrReflection"})");
  ASSERT_NO_FATAL_FAILURE(LoadSkeleton(json));
  CInstance* inst = MakeSkeletonInstance();
  RValue info = CallOn(inst, "sprite_get_info", {vt::Ref(REF_SPRITE, kSkel)});
  ASSERT_EQ(Value_Kind(&info), VALUE_OBJECT);
  ZBObjectBase* o = info.obj;
  auto member = [](ZBObjectBase* obj, const char* name) { return obj->FindVarByName(name); };
  auto text = [](RValue* v) { return v != nullptr && Value_Kind(v) == VALUE_STRING ? std::string(Value_GetText(v)) : "?"; };
  EXPECT_EQ(Value_AsReal(member(o, "num_atlas")), 1);
  EXPECT_EQ(Value_AsReal(member(o, "type")), 2);
  RValue* animations = member(o, "animation_names");
  EXPECT_EQ(text(Value_ArrayElementOrNull(animations, 0)), "walk");
  EXPECT_EQ(text(Value_ArrayElementOrNull(animations, 1)), "wave");
  RValue* skins = member(o, "skin_names");
  EXPECT_EQ(text(Value_ArrayElementOrNull(skins, 1)), "gold");
  RValue* bones = member(o, "bones");
  ZBObjectBase* root = Value_ArrayElementOrNull(bones, 0)->obj;
  ZBObjectBase* arm = Value_ArrayElementOrNull(bones, 1)->obj;
  EXPECT_EQ(Value_Kind(member(root, "parent")), VALUE_UNDEFINED);
  EXPECT_EQ(text(member(arm, "parent")), "root");
  EXPECT_EQ(text(member(arm, "name")), "arm");
  EXPECT_EQ(Value_AsReal(member(arm, "x")), 10);
  EXPECT_EQ(Value_AsReal(member(arm, "length")), 4);
  // Shear and the transform mode come from the data; the root names none.
  const struct {
    ZBObjectBase* bone;
    double shearX, shearY, mode;
  } sheared[] = {{root, 0, 0, 0}, {arm, 15, -5, 2}};
  for (const auto& c : sheared) {
    EXPECT_EQ(Value_AsReal(member(c.bone, "shear_x")), c.shearX);
    EXPECT_EQ(Value_AsReal(member(c.bone, "shear_y")), c.shearY);
    EXPECT_EQ(Value_AsReal(member(c.bone, "transform_mode")), c.mode);
  }
  RValue* slots = member(o, "slots");
  ZBObjectBase* body = Value_ArrayElementOrNull(slots, 0)->obj;
  EXPECT_EQ(text(member(body, "bone")), "root");
  EXPECT_EQ(text(member(body, "attachment")), "body");
  EXPECT_EQ(member(body, "dark_red"), nullptr);
  RValue* attachments = member(body, "attachments");
  EXPECT_EQ(text(Value_ArrayElementOrNull(attachments, 0)), "body");
  EXPECT_EQ(text(Value_ArrayElementOrNull(attachments, 1)), "shiny");
  EXPECT_EQ(Value_ArrayElementOrNull(attachments, 2), nullptr);
  Value_Free(&info);
}

TEST_F(SkeletonGame, BoundsAndSlotsAtAPoint) {
  LoadSkeleton();
  CInstance* inst = MakeSkeletonInstance();
  CSkeletonInstance* s = Instance_GetSkeleton(inst);
  s->UpdateFromInstance(inst);
  EXPECT_EQ(Num(inst, "skeleton_get_num_bounds", {}), 1);
  std::vector<double> box;
  RValue mm = CallOn(inst, "skeleton_get_minmax", {});
  for (int i = 0; i < mm.arr->length; ++i) box.push_back(Value_AsReal(&mm.arr->elements[i]));
  Value_Free(&mm);
  EXPECT_EQ(box, (std::vector<double>{46, 56, 54, 64}));
  RValue none = CallOn(inst, "skeleton_get_bounds", {vt::Real(1)});
  ASSERT_EQ(none.arr->length, 2);
  EXPECT_EQ(Value_AsReal(&none.arr->elements[0]), 0);
  EXPECT_STREQ(Value_GetText(&none.arr->elements[1]), "");
  Value_Free(&none);
  EXPECT_TRUE(s->CollidePoint(0, 50, 60, 1, 1, 0, 53, 63));
  EXPECT_FALSE(s->CollidePoint(0, 50, 60, 1, 1, 0, 55, 60));
  // Turned by 90 degrees the box turns with the skeleton (a square stays put;
  // the arm moves above the body).
  EXPECT_TRUE(s->CollideLine(0, 50, 60, 1, 1, 90, 40, 60, 60, 60));
  const float nearEllipse[4] = {52, 58, 60, 62}, farEllipse[4] = {55, 58, 65, 62};
  EXPECT_TRUE(s->CollideEllipse(0, 50, 60, 1, 1, 0, nearEllipse));
  EXPECT_FALSE(s->CollideEllipse(0, 50, 60, 1, 1, 0, farEllipse));
  // At half size the far half of the bounds (48..52) collides too.
  const float halfSizeEllipse[4] = {51, 59, 53, 61};
  EXPECT_TRUE(s->CollideEllipse(0, 50, 60, 0.5f, 0.5f, 0, halfSizeEllipse));
  CSkeletonInstance other(Sprite_Get(0));
  EXPECT_TRUE(s->CollideSkeleton(0, 50, 60, 1, 1, 0, &other, 0, 56, 62, 1, 1, 0));
  EXPECT_FALSE(s->CollideSkeleton(0, 50, 60, 1, 1, 0, &other, 0, 70, 60, 1, 1, 0));

  const int32_t list = DsList_CreateId();
  inst->imageAngle = 0;
  Num(inst, "skeleton_find_slot", {vt::Real(51), vt::Real(61), vt::Real(list)});
  CDS_List* found = DsList_GetById(list);
  ASSERT_EQ(found->Size(), 2);  // topmost first: the hitbox, then the body
  EXPECT_STREQ(Value_GetText(found->GetItem(0)), "hitbox");
  EXPECT_STREQ(Value_GetText(found->GetItem(1)), "body");
  Num(inst, "skeleton_find_slot", {vt::Real(60), vt::Real(60), vt::Real(list)});
  ASSERT_EQ(found->Size(), 1);
  EXPECT_STREQ(Value_GetText(found->GetItem(0)), "arm");
}

// A skeleton sprite given as an attachment's image: the line goes to the
// output console (its "-output" file), not the debug console.
TEST_F(SkeletonGame, NonBitmapAttachmentSpritesAreReportedOnTheOutputConsole) {
  LoadSkeleton();
  CInstance* inst = MakeSkeletonInstance();
  char folder[] = "/tmp/kw_skelconsole_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string output = std::string(folder) + "/output.txt", debug = std::string(folder) + "/debug.txt";
  Console_SetLogFiles(output.c_str(), debug.c_str());
  const double made = Num(inst, "skeleton_attachment_create",
                          {vt::Text("patch"), vt::Ref(REF_SPRITE, 0), vt::Real(0), vt::Real(0), vt::Real(0),
                           vt::Real(1), vt::Real(1), vt::Real(0)});
  // A bitmap sprite without frames, given to the attachment maker itself.
  CSprite* box = Sprite_Get(1);
  const int32_t boxFrames = box->frameCount;
  box->frameCount = 0;
  EXPECT_FALSE(Instance_GetSkeleton(inst)->CreateAttachmentFromSprite("patch", box, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1,
                                                                       false));
  box->frameCount = boxFrames;
  Console_SetLogFiles(nullptr, nullptr);
  auto read = [](const std::string& path) {
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
      char buf[512];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      fclose(f);
    }
    return text;
  };
  const std::string line = "ERROR: Sprite 'sSkel' is not valid for use as an attachment (must be a bitmap)";
  EXPECT_NE(read(output).find(line), std::string::npos);
  EXPECT_EQ(read(debug).find(line), std::string::npos);
  const std::string noFrames = "ERROR: Sprite 'sBox' is not valid for use as an attachment\n";
  EXPECT_NE(read(output).find(noFrames), std::string::npos);
  EXPECT_EQ(read(debug).find(noFrames), std::string::npos);
  EXPECT_EQ(made, -1);
  remove(output.c_str());
  remove(debug.c_str());
  rmdir(folder);
}

}  // namespace

namespace {

// Sprite 0 made to collide through its skeleton (a 8 x 8 square hitbox about
// the root): its full-image box is the setup pose's extent of the drawn
// attachments (the body and the arm), the instance's box the hitbox's.
class SkeletonCollision : public SkeletonGame {
 protected:
  void SetUp() override {
    SkeletonGame::SetUp();
    LoadSkeleton();
    CInstance* any = Create(kSkel, 0, 0);
    Num(any, "sprite_collision_mask", {vt::Ref(REF_SPRITE, 0), vt::Real(0), vt::Real(kBBoxFullImage), vt::Real(0),
                                       vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(4), vt::Real(0)});
    any->SetSpriteIndex(1);
  }
  static std::vector<float> Box(CInstance* inst) {
    inst->RefreshBoundingBox(true);
    return {inst->bboxLeft, inst->bboxTop, inst->bboxRight, inst->bboxBottom};
  }
};

TEST_F(SkeletonCollision, TheSkeletonGivesTheBoxAndDecidesPreciseShapeTests) {
  const CSprite* sprite = Sprite_Get(0);
  EXPECT_EQ(sprite->collisionKind, kCollisionSkeleton);
  EXPECT_EQ((std::vector<float>{sprite->bboxLeft, sprite->bboxTop, sprite->bboxRight, sprite->bboxBottom}),
            (std::vector<float>{-4, -4, 12, 4}));
  CInstance* inst = MakeSkeletonInstance();
  EXPECT_EQ(Box(inst), (std::vector<float>{46, 56, 54, 64}));
  EXPECT_NE(inst->instanceFlags & kInstPrecise, 0u);
  // Turned by 45 degrees: the box (clean until now) follows the new pose, and
  // a point in its corner is outside the turned square.
  inst->imageAngle = 45;
  const std::vector<float> turned = Box(inst);
  EXPECT_NEAR(turned[0], 50 - 4 * std::sqrt(2.0f), 1e-3);
  EXPECT_NEAR(turned[3], 60 + 4 * std::sqrt(2.0f), 1e-3);
  EXPECT_TRUE(inst->CollidePoint(54.5f, 60, true));
  EXPECT_FALSE(inst->CollidePoint(54.5f, 64.5f, true));
  EXPECT_TRUE(inst->CollidePoint(54.5f, 64.5f, false));
  EXPECT_FALSE(inst->CollideLine(54, 65, 55.5f, 63.5f, true));
  EXPECT_TRUE(inst->CollideLine(40, 61, 60, 61, true));
  EXPECT_FALSE(inst->CollideRectangle(54, 64, 56, 66, true));
  EXPECT_TRUE(inst->CollideRectangle(54, 64, 56, 66, false));
  EXPECT_TRUE(inst->CollideEllipse(48, 58, 52, 62, true));
}

// A precise ellipse test meets the skeleton wherever its polygon reaches,
// whatever the instance's scale and angle: the far half of a square drawn at
// half size and the corner of one turned by 45 degrees are hit too.
TEST_F(SkeletonCollision, EllipsesMeetScaledAndTurnedSkeletonsWhereverTheyReach) {
  struct Case {
    float xscale, angle;
    float rect[4];
    bool hit;
  } cases[] = {
      {1, 0, {50, 59, 56, 61}, true},     // the square's right half, 46..54
      {0.5f, 0, {44, 59, 50, 61}, true},  // left half of the 48..52 square
      {0.5f, 0, {50, 59, 56, 61}, true},  // its right half
      {0.5f, 0, {53, 59, 59, 61}, false},
      {1, 45, {55, 59, 61, 61}, true},    // the turned square's right corner
      {1, 45, {56, 59, 62, 61}, false},
  };
  for (const Case& c : cases) {
    CInstance* inst = MakeSkeletonInstance();
    inst->imageXScale = c.xscale;
    inst->imageYScale = c.xscale;
    inst->imageAngle = c.angle;
    EXPECT_EQ(inst->CollideEllipse(c.rect[0], c.rect[1], c.rect[2], c.rect[3], true), c.hit)
        << "scale " << c.xscale << " angle " << c.angle << " x " << c.rect[0];
  }
}

TEST_F(SkeletonCollision, InstancesCollideThroughSkeletonsAndMasks) {
  CInstance* a = MakeSkeletonInstance();  // box 46..54, 56..64
  CInstance* b = Create(kSkel, 56, 62);
  b->SetSpriteIndex(0);
  EXPECT_TRUE(a->CollideInstance(b, true));
  EXPECT_TRUE(b->CollideInstance(a, true));
  b->SetPosition(70, 60);
  EXPECT_FALSE(a->CollideInstance(b, true));
  // A 2 x 2 bitmap (precise, no mask: every pixel set) against the skeleton.
  CInstance* box = Create(kSkel, 53, 63);
  box->SetSpriteIndex(1);
  EXPECT_TRUE(box->CollideInstance(a, true));
  // In the turned skeleton's box but outside its square.
  a->imageAngle = 45;
  box->SetPosition(54, 64);
  EXPECT_FALSE(box->CollideInstance(a, true));
  EXPECT_FALSE(a->CollideInstance(box, true));
}

TEST_F(SkeletonCollision, AMaskSpritesSkeletonIsKeptForTheInstance) {
  CInstance* inst = Create(kSkel, 50, 60);
  inst->SetSpriteIndex(1);
  inst->SetMaskIndex(0);
  EXPECT_EQ(Box(inst), (std::vector<float>{46, 56, 54, 64}));
  ASSERT_NE(inst->maskSkeleton, nullptr);
  EXPECT_EQ(inst->skeleton, nullptr);
  EXPECT_TRUE(inst->CollidePoint(47, 57, true));
  // Copies get a mask skeleton of their own.
  CInstance* copy = Create(kSkel, 0, 0);
  Instance_CopySkeleton(copy, inst);
  EXPECT_NE(copy->maskSkeleton, nullptr);
  EXPECT_NE(copy->maskSkeleton, inst->maskSkeleton);
  inst->SetMaskIndex(-1);
  inst->RefreshBoundingBox(true);
  EXPECT_EQ(inst->maskSkeleton, nullptr);
}

TEST_F(SkeletonGame, ImageIndexKeepsItsPlaceWhenTheAnimationsLengthChanges) {
  LoadSkeleton();
  CInstance* inst = MakeSkeletonInstance();
  CSkeletonInstance* s = Instance_GetSkeleton(inst);
  ASSERT_NE(s, nullptr);
  inst->imageIndex = 10;
  EXPECT_FLOAT_EQ(inst->GetImageIndex(), 10);  // "walk": 30 frames
  s->SetAnimation("wave", true, inst);            // 15 frames
  EXPECT_FLOAT_EQ(inst->GetImageIndex(), 5);
  EXPECT_FLOAT_EQ(inst->imageIndex, 5);
}

// The three skeleton questions answer true or false (typeof "bool"), and
// false or undefined without a skeleton.
TEST_F(SkeletonGame, SkeletonQuestionsAnswerBools) {
  LoadSkeleton();
  CInstance* inst = MakeSkeletonInstance();
  const float white[4] = {1, 1, 1, 1};
  ASSERT_TRUE(Instance_GetSkeleton(inst)->AddCustomAttachment("patch", "none", -1, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0,
                                                              white, false));
  CInstance* plain = Create(kSkel, 0, 0);
  plain->SetSpriteIndex(1);
  struct Case {
    CInstance* who;
    const char* name;
    RValue arg;
    ValueKind kind;
    double value;
  } cases[] = {
      {inst, "skeleton_animation_is_looping", vt::Real(0), VALUE_BOOL, 1},
      {inst, "skeleton_animation_is_finished", vt::Real(0), VALUE_BOOL, 0},
      {inst, "skeleton_attachment_exists", vt::Text("patch"), VALUE_BOOL, 1},
      {inst, "skeleton_attachment_exists", vt::Text("nothing"), VALUE_BOOL, 0},
      {plain, "skeleton_animation_is_looping", vt::Real(0), VALUE_BOOL, 0},
      {plain, "skeleton_animation_is_finished", vt::Real(0), VALUE_BOOL, 0},
      {plain, "skeleton_attachment_exists", vt::Text("patch"), VALUE_UNDEFINED, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.who == plain ? " without a skeleton" : ""));
    RValue r = CallOn(c.who, c.name, {c.arg});
    EXPECT_EQ(Value_Kind(&r), c.kind);
    if (c.kind == VALUE_BOOL) EXPECT_EQ(Value_AsReal(&r), c.value);
    Value_Free(&r);
  }
}

TEST_F(SkeletonGame, ThePendingFrameStepIsPlayedByTheNextPose) {
  LoadSkeleton();
  CInstance* inst = MakeSkeletonInstance();
  CSkeletonInstance* s = Instance_GetSkeleton(inst);
  inst->imageIndex = 2;
  s->UpdateFromInstance(inst);
  Log().clear();
  // A whole lap wrapped since image_index was set: its events fire.
  inst->framesWrapped = 30;
  s->UpdateFromInstance(inst);
  EXPECT_EQ(inst->framesWrapped, 0);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].substr(0, 3), "hit");
  EXPECT_EQ(Log()[1].substr(0, 4), "step");
}

}  // namespace
