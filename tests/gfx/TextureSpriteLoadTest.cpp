// Sprite load requests: their states through the load manager's updates and
// the image-loaded events they post.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <chrono>
#include <thread>

#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Kwl.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/gfx/Texture.h"
#include "runner/net/AsyncEvent.h"
#include "runner/run/Startup.h"
#include "runner/sprite/SpriteLoad.h"
#include "tests/io/FileTestArea.h"
#include "tests/object/ObjectFixture.h"
#include "tools/pack/Chunks_Texture.h"

using objtest::Log;

namespace {

constexpr uint32_t kOtherEvent = 7;

std::string MapValue(int32_t id, const char* key) {
  CDS_Map* map = DsMap_GetById(id);
  if (map == nullptr) return "-";
  TempValue k;
  Value_InitString(&k.v, key);
  DsMapEntry* e = map->Find(&k.v);
  if (e == nullptr) return "-";
  const RValue& v = e->value;
  if ((v.kind & kValueKindMask) == VALUE_STRING) return v.str != nullptr && v.str->text ? v.str->text : "";
  char text[32];
  snprintf(text, sizeof text, "%g", v.real);
  return text;
}

}  // namespace

KWL_EVENT(kwl_Object_oSpriteLoad_Other_60) {
  
  Log().push_back("loaded " + MapValue(AsyncLoadMapId, "filename") + " id=" + MapValue(AsyncLoadMapId, "id") +
                  " http=" + MapValue(AsyncLoadMapId, "http_status") + " status=" +
                  MapValue(AsyncLoadMapId, "status"));
}

namespace {

std::set<int32_t> g_sprites;  // the sprite indices that exist
bool g_accept = true;         // what the sprite answers when it takes a result
int g_applied = 0;

bool Exists(int32_t sprite) { return g_sprites.count(sprite) != 0; }
bool Apply(SpriteLoadRequest*) {
  ++g_applied;
  return g_accept;
}

char* Text(const char* s) {
  auto* copy = static_cast<char*>(MEM_ALLOC_RAW(std::strlen(s) + 1));
  std::strcpy(copy, s);
  return copy;
}

class SpriteLoadTest : public objtest::Game {
 protected:
  void SetUp() override {
    objtest::Game::SetUp();
    ASSERT_TRUE(Load({{"oSpriteLoad", -1, {{kOtherEvent, 60, "kwl_Object_oSpriteLoad_Other_60"}}}}));
    Create(0);
    g_sprites = {3, 4};
    g_accept = true;
    g_applied = 0;
    g_SpriteLoadExists = Exists;
    SpriteLoad_SetApply(Apply);
  }
  void TearDown() override {
    SpriteLoad_Reset();
    g_SpriteLoadExists = nullptr;
    SpriteLoad_SetApply(nullptr);
    AsyncEvent_FreeAll();
    objtest::Game::TearDown();
  }
  // A listed request for the sprite, waiting for its loader.
  static SpriteLoadRequest* Start(int32_t sprite, const char* file = "pic.png") {
    auto* r = new SpriteLoadRequest(file, sprite, -3, 1, 2, false);
    TextureLoadManager::StepSpriteRequest(r, true);
    return r;
  }
  // Runs frames of the manager until no request is left (bounded); page
  // reads and decodes run on job workers, so the frames poll for them.
  static void Settle() {
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         g_SpriteLoadListed.load() > 0 && std::chrono::steady_clock::now() < end;) {
      TextureLoadManager::Update();
      std::this_thread::yield();
    }
    EXPECT_EQ(g_SpriteLoadListed.load(), 0);
    Events_HttpResults();
  }
};

TEST_F(SpriteLoadTest, ALoadedResultIsAppliedReportedAndTheRequestGoes) {
  SpriteLoadRequest* r = Start(3);
  EXPECT_EQ(r->state.load(), SPRITELOAD_QUEUED);
  EXPECT_EQ(r->frameCount, 0) << "a negative frame count becomes 0";
  EXPECT_EQ(r->httpStatus, 200);
  EXPECT_EQ(TextureLoadManager::FindRequest(r->id), r);
  TextureLoadManager::Update();
  EXPECT_EQ(r->state.load(), SPRITELOAD_QUEUED) << "waits for the loader";

  r->data = static_cast<uint8_t*>(MEM_ALLOC_RAW(8));  // what the loader read; the sprite takes it
  r->state.store(SPRITELOAD_APPLY);
  TextureLoadManager::Update();
  EXPECT_EQ(r->state.load(), SPRITELOAD_APPLIED);
  EXPECT_EQ(g_applied, 1);
  const int32_t id = r->id;
  Events_HttpResults();
  EXPECT_TRUE(Log().empty()) << "one state a frame: no event yet";
  const uint8_t* data = r->data;
  Settle();
  EXPECT_EQ(TextureLoadManager::FindRequest(id), nullptr);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], "loaded pic.png id=3 http=200 status=0");
  Memory_Free(const_cast<uint8_t*>(data));  // delivered: the stand-in sprite owns it
}

// The cancel a sprite's deletion makes ends every request for that sprite,
// and no other sprite's: each waits for its loader, then a decoded result
// ends as cancelled and a failed read reports the failure.
TEST_F(SpriteLoadTest, CancellingASpritesRequestsEndsEveryOneOfThemAndNoOther) {
  SpriteLoadRequest* decoded = Start(3, "a.png");
  SpriteLoadRequest* unread = Start(3, "b.png");
  SpriteLoadRequest* other = Start(4, "c.png");
  TextureLoadManager::CancelSpriteRequests(3);
  for (int i = 0; i < 4; ++i) TextureLoadManager::Update();
  Events_HttpResults();
  EXPECT_TRUE(Log().empty()) << "a cancelled request waits for its loader";
  EXPECT_EQ(decoded->state.load(), SPRITELOAD_QUEUED);
  EXPECT_EQ(unread->state.load(), SPRITELOAD_QUEUED);

  const std::vector<uint32_t> px = {0xFF0000FFu, 0xFF00FF00u};
  const std::vector<uint8_t> png = pack::EncodePng(2, 1, reinterpret_cast<const uint8_t*>(px.data()));
  auto* bytes = static_cast<uint8_t*>(MEM_ALLOC_RAW(png.size()));
  std::memcpy(bytes, png.data(), png.size());
  Sprite_FileLoadedAsync(bytes, uint32_t(png.size()), decoded->id);  // decoded on a job worker
  Sprite_FileLoadedAsync(nullptr, 0, unread->id);                    // the file could not be read
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       g_SpriteLoadListed.load() > 1 && std::chrono::steady_clock::now() < end;) {
    TextureLoadManager::Update();
    std::this_thread::yield();
  }
  Events_HttpResults();
  EXPECT_EQ(g_applied, 0) << "nothing is applied";
  std::vector<std::string> log = Log();
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"loaded a.png id=3 http=200 status=-2",
                                           "loaded b.png id=3 http=200 status=-4"}));
  EXPECT_EQ(g_SpriteLoadListed.load(), 1);
  EXPECT_EQ(other->state.load(), SPRITELOAD_QUEUED) << "another sprite's request goes on";
  EXPECT_FALSE(other->cancelled) << "another sprite's request is not cancelled";
}

// Failures end with their status and no apply after them.
TEST_F(SpriteLoadTest, FailuresReportTheirStatus) {
  struct Case {
    const char* name;
    int32_t state;       // where the loader leaves the request
    bool skeleton;       // a skeleton with missing page files
    bool spriteExists;
    bool accept;
    const char* event;
  } cases[] = {
      {"fetch failed", SPRITELOAD_FETCH_FAILED, false, true, true, "status=-4"},
      {"decode failed", SPRITELOAD_DECODE_FAILED, false, true, true, "status=-5"},
      {"sprite gone before the apply", SPRITELOAD_APPLY, false, false, true, "status=-3"},
      {"sprite refuses", SPRITELOAD_APPLY, false, true, false, "status=-6"},
      {"no skeleton to fetch pages for", SPRITELOAD_FETCH_PAGES, false, true, true, "status=-3"},
      // Missing page files still reach the apply; the refusal gives -6.
      {"skeleton pages all missing", SPRITELOAD_FETCH_PAGES, true, true, false, "status=-6"},
  };
  for (const Case& c : cases) {
    Log().clear();
    g_sprites = c.spriteExists ? std::set<int32_t>{3} : std::set<int32_t>{};
    g_accept = c.accept;
    SpriteLoadRequest* r = Start(3, "x.json");
    if (c.skeleton) {
      static int skeleton;
      r->skeleton = &skeleton;  // not owned: no release routine
      r->pageCount = 2;
      r->pageFiles = static_cast<char**>(MEM_ALLOC_RAW(2 * sizeof(char*)));
      r->pageFiles[0] = Text("missing_page_0.png");
      r->pageFiles[1] = Text("missing_page_1.png");
      r->prefetch = true;
    }
    r->state.store(c.state);
    Settle();
    ASSERT_EQ(Log().size(), 1u) << c.name;
    EXPECT_EQ(Log()[0], std::string("loaded x.json id=3 http=200 ") + c.event) << c.name;
  }
}

TEST_F(SpriteLoadTest, ASynchronousStepRunsUntilTheRequestFinishesOrWaits) {
  SpriteLoadRequest waiting("w.png", 3, 1, 0, 0, false);
  EXPECT_FALSE(TextureLoadManager::StepSpriteRequest(&waiting, false));
  EXPECT_EQ(waiting.state.load(), SPRITELOAD_QUEUED) << "stops where a loader must act";
  waiting.state.store(SPRITELOAD_APPLY);
  EXPECT_TRUE(TextureLoadManager::StepSpriteRequest(&waiting, false));
  EXPECT_EQ(waiting.state.load(), SPRITELOAD_FINISHED);
  EXPECT_EQ(g_SpriteLoadListed.load(), 0) << "a synchronous request is never listed";
  Events_HttpResults();
  EXPECT_EQ(Log(), (std::vector<std::string>{"loaded w.png id=3 http=200 status=0"}));
}

// A file world of the test's own, started and stopped by hand inside the game
// fixture.
struct PageFiles : FileTestArea {
  void TestBody() override {}
  void Start() { SetUp(); }
  void Stop() { TearDown(); }
  using FileTestArea::bundle;
  using FileTestArea::save;
  using FileTestArea::WriteFile;
};

std::string PagePng(int width) {
  const std::vector<uint32_t> px(size_t(width), 0xFF0000FFu);
  const std::vector<uint8_t> png = pack::EncodePng(width, 1, reinterpret_cast<const uint8_t*>(px.data()));
  return std::string(png.begin(), png.end());
}

// The atlas pages of a skeleton source are read (the save area's copy at
// once, the game folder's in the background) and, with prefetch, decoded on
// job workers while the frames go on; the request reaches the apply step with
// each page's bytes and pixels, a missing page empty.
TEST_F(SpriteLoadTest, SkeletonPagesAreReadAndDecodedInTheBackground) {
  PageFiles files;
  files.Start();
  files.WriteFile(files.bundle + "/art/p0.png", PagePng(2));
  files.WriteFile(files.bundle + "/art/p2.png", PagePng(5));
  files.WriteFile(files.save + "/art/p2.png", PagePng(3));  // preferred to the game folder's
  static std::vector<std::string> s_pages;
  s_pages.clear();
  SpriteLoad_SetApply([](SpriteLoadRequest* r) {
    for (int32_t i = 0; i < r->pageCount; ++i) {
      const SpriteLoadPage& p = r->pages[i];
      s_pages.push_back(p.bytes == nullptr ? "none" : "bytes w=" + std::to_string(p.pixels ? p.width : 0));
    }
    return true;
  });
  for (const bool prefetch : {false, true}) {
    SCOPED_TRACE(prefetch ? "prefetch" : "no prefetch");
    s_pages.clear();
    Log().clear();
    SpriteLoadRequest* r = Start(3, "art/hero.json");
    static int skeleton;
    r->skeleton = &skeleton;  // not owned: no release routine
    r->prefetch = prefetch;
    r->pageCount = 3;
    r->pageFiles = static_cast<char**>(MEM_ALLOC_RAW(3 * sizeof(char*)));
    r->pageFiles[0] = Text("art/p0.png");
    r->pageFiles[1] = Text("art/p1.png");  // missing
    r->pageFiles[2] = Text("art/p2.png");
    r->state.store(SPRITELOAD_FETCH_PAGES);
    // Job ids come from one counter: the frame that starts the fetch queues
    // the game folder's read and the job that waits for the reads between
    // two markers.
    JobManager* jobs = Runner_Jobs();
    const int64_t before = jobs->Submit([](void*) {}, nullptr, nullptr, -1, nullptr, 0, false);
    TextureLoadManager::Update();
    const int64_t after = jobs->Submit([](void*) {}, nullptr, nullptr, -1, nullptr, 0, false);
    EXPECT_GE(after - before, 3);
    Settle();
    EXPECT_EQ(s_pages, (std::vector<std::string>{prefetch ? "bytes w=2" : "bytes w=0", "none",
                                                 prefetch ? "bytes w=3" : "bytes w=0"}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"loaded art/hero.json id=3 http=200 status=0"}));
  }
  files.Stop();
}

}  // namespace
