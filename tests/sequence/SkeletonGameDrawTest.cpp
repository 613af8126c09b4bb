// A skeleton sprite in a running game: frame by frame the instance's
// image_index advances through the current animation, wraps at its frame
// count, and each draw poses the skeleton and raises the events passed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Kwl.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Function.h"
#include "runner/gfx/Texture.h"
#include "runner/input/IO_Builtins.h"
#include "runner/object/Instance_Create.h"
#include "runner/run/MainLoop.h"
#include "runner/sequence/Skeleton.h"
#include "tests/object/RunningGameFixture.h"
#include "tests/sequence/SkeletonFixture.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Chunks_Texture.h"

using objtest::Log;

KWL_BUILTIN(draw_self);
KWL_BUILTIN(draw_sprite);

namespace {

int g_frame = 0;
// When set, the dancer's "hit" draws every watcher (object 1) with draw_self.
bool g_drawWatchersOnHit = false;
constexpr int32_t kWatcher = 1;

// The event's name from event_data.
std::string EventName() {
  CDS_Map* map = DsMap_GetById(g_GestureEventData);
  if (map == nullptr) return "?";
  RValue k{};
  Value_InitString(&k, "name");
  DsMapEntry* e = map->Find(&k);
  Value_Free(&k);
  return e != nullptr ? Value_GetText(&e->value) : "?";
}

}  // namespace

KWL_EVENT(kwl_Object_oDancer_Other_59) {
  const std::string name = EventName();
  Log().push_back(name + "@" + std::to_string(g_frame));
  if (g_drawWatchersOnHit && name == "hit") {
    for (auto watcher : With(kWatcher)) Call(draw_self);
  }
}

namespace {

// Skeleton sprites of the given names over one blank 4 x 2 page.
void WriteSkeletonSprites(pack::Builder& b, const std::vector<std::string>& names) {
  pack::TexturePageEntryInfo e;
  e.sourceWidth = e.targetWidth = e.boundingWidth = 4;
  e.sourceHeight = e.targetHeight = e.boundingHeight = 2;
  std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, {e});
  const uint32_t page[8] = {};
  std::vector<pack::TexturePageInfo> pages(1);
  pages[0] = {0, 0, 4, 2, 0, pack::EncodePng(4, 2, reinterpret_cast<const uint8_t*>(page))};
  pack::WriteTexturePages(b, pages);
  std::vector<pack::SpriteInfo> sprites;
  for (const std::string& name : names) sprites.push_back(skeltest::SpriteInfo(name, entries[0]));
  pack::WriteSprites(b, sprites);
}

class SkeletonFrames : public objtest::RunningGame {
 protected:
  void SetUp() override {
    RunningGame::SetUp();
    g_frame = 0;
    g_drawWatchersOnHit = false;
    StartDevice();
    ASSERT_TRUE(Load({{"oDancer", -1, {{EVENT_OTHER, 59, "kwl_Object_oDancer_Other_59"}}}, {"oWatcher", -1, {}}}, 1,
                     {}, [](pack::Builder& b) { WriteSkeletonSprites(b, {"sDancer"}); }));
    StartGame();
    GameSpeed_SetFPS(&g_GameSpeed, 30);
    CInstance* inst = Instance_CreateDepth(0, 10, 12, 0, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    inst->SetSpriteIndex(0);
    dancer_ = inst;
  }
  void Step() {
    ++g_frame;
    Frame(33333);
  }
  CInstance* dancer_ = nullptr;
};

TEST_F(SkeletonFrames, ImageIndexRunsThroughTheAnimationAndItsEvents) {
  EXPECT_EQ(dancer_->GetImageNumber(), 30);
  for (int i = 0; i < 40; ++i) Step();
  // "hit" at 0.25 s (frame 7.5), "step" at 0.5 s (frame 15); the index wraps
  // at 30 and the next loop's "hit" comes 30 frames after the first.
  EXPECT_EQ(Log(), (std::vector<std::string>{"hit@8", "step@15", "hit@38"}));
  EXPECT_FLOAT_EQ(dancer_->imageIndex, 10);
}

TEST_F(SkeletonFrames, TheDrawPlaysTheFramesWrappedSinceTheLastOne) {
  dancer_->imageSpeed = 0;
  dancer_->imageIndex = 2;
  Step();
  Log().clear();
  // A whole lap wrapped (as the animation step counts it): the draw plays it.
  dancer_->framesWrapped = 30;
  Step();
  EXPECT_EQ(Log(), (std::vector<std::string>{"hit@2", "step@2"}));
  EXPECT_EQ(dancer_->framesWrapped, 0);
}

// Game code run by one of the pose's events draws another instance with
// draw_self: the pose's later events still go to the dancer.
TEST_F(SkeletonFrames, DrawSelfInsideAPoseHandsTheDrawBack) {
  CInstance* watcher = Instance_CreateDepth(kWatcher, 20, 12, 0, nullptr, nullptr);
  ASSERT_NE(watcher, nullptr);
  watcher->SetSpriteIndex(0);
  watcher->imageSpeed = 0;
  dancer_->imageSpeed = 0;
  dancer_->imageIndex = 2;
  Step();
  Log().clear();
  g_drawWatchersOnHit = true;
  dancer_->framesWrapped = 30;
  Step();
  EXPECT_EQ(Log(), (std::vector<std::string>{"hit@2", "step@2"}));
  EXPECT_EQ(Draw_CurrentInstance, nullptr);
}

KWL_EVENT(kwl_Object_oPainter_Draw_0) { Call(draw_sprite, 1, 0, 40, 12); }
KWL_EVENT(kwl_Object_oPainter_Other_58) { Log().push_back("update"); }

namespace {

// An instance showing one skeleton sprite draws another in its draw event:
// that sprite draws its own default pose, so the instance's skeleton is not
// posed for it (its animation update event does not run).
class SkeletonOtherSprite : public objtest::RunningGame {};

TEST_F(SkeletonOtherSprite, ADrawnSkeletonSpriteOtherThanTheInstancesPosesNoInstance) {
  StartDevice();
  ASSERT_TRUE(Load({{"oPainter", -1,
                     {{EVENT_DRAW, 0, "kwl_Object_oPainter_Draw_0"}, {EVENT_OTHER, 58, "kwl_Object_oPainter_Other_58"}}}},
                   1, {}, [](pack::Builder& b) { WriteSkeletonSprites(b, {"sShown", "sDrawn"}); }));
  StartGame();
  CInstance* inst = Instance_CreateDepth(0, 10, 12, 0, nullptr, nullptr);
  ASSERT_NE(inst, nullptr);
  inst->SetSpriteIndex(0);
  Log().clear();
  Frame(33333);
  Frame(33333);
  EXPECT_TRUE(Log().empty());
}

}  // namespace

// sprite_prefetch on a skeleton sprite fetches each atlas page, gives it its
// GPU texture and recomputes the page's group, so the group reads as fetched.
class SkeletonPrefetch : public objtest::RunningGame {
 protected:
  void SetUp() override {
    RunningGame::SetUp();
    StartDevice();
    ASSERT_TRUE(Load({{"oDancer", -1, {}}}, 1, {}, [](pack::Builder& b) {
      pack::WriteTextureGroups(b, {pack::TextureGroupSpec{"Default", "", "", 0, {0}, {0}, {}, {}}});
      WriteSkeletonSprites(b, {"sDancer"});
    }));
    StartGame();
  }
  static double CallBuiltin(const char* name, RValue* arg) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    RValue result{};
    Value_InitUndefined(&result);
    RValue* args[] = {arg};
    Builtin_CallByIndex(nullptr, nullptr, &result, 1, id, args);
    const double out = Value_AsReal(&result);
    Value_Free(&result);
    return out;
  }
};

TEST_F(SkeletonPrefetch, AtlasPagesRefreshTheirGroup) {
  int group = -1;
  ASSERT_NE(TextureGroup_Find("Default", &group), nullptr);
  ASSERT_NE(TextureGroup_GetStatus(group), 3);  // not fetched yet
  RValue sprite{};
  Value_InitRefTyped(&sprite, REF_SPRITE, 0);
  EXPECT_EQ(CallBuiltin("sprite_prefetch", &sprite), -1);
  const TextureSlot* slot = GR_Texture_Lookup(GR_Texture_PageSlot(0));
  ASSERT_NE(slot, nullptr);
  EXPECT_NE(slot->texture, nullptr);
  EXPECT_EQ(TextureGroup_GetStatus(group), 3);
}

}  // namespace
