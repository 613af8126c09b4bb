// Texture groups and the load manager: dynamic groups read their page files
// (the save area's copy first), synchronously or through the per-frame
// update, and missing pages lend the fallback texture.
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/run/DataPackage.h"
#include "runner/run/TexturePages.h"
#include "runner/net/AsyncEvent.h"
#include "runner/sprite/SpriteLoad.h"
#include "tests/io/FileTestArea.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Texture.h"
#include "tools/pack/Pack.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFFFF0000;

std::vector<uint8_t> Png(uint32_t colour) {
  const std::vector<uint32_t> px(4, colour);
  return pack::EncodePng(2, 2, reinterpret_cast<const uint8_t*>(px.data()));
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Pages: 0 inside the package (group "Default"), 1 and 2 in files of the
// dynamic group "Level" (folder "tex", extension ".png"), 3 in a file of no
// group. The embedded image "fallbacktexture" shows page 0.
class TextureGroupTest : public FileTestArea {
 protected:
  std::unique_ptr<uint8_t[]> package;

  void SetUp() override {
    FileTestArea::SetUp();
    ASSERT_TRUE(GR_D3D_Init(nullptr, 32, 32, 0));
    TextureLoadManager::Init();
    Write(bundle + "/tex/Level_0.png", Png(kRed));
    Write(bundle + "/tex/Level_1.png", Png(kGreen));
    Write(save + "/tex/Level_1.png", Png(kBlue));
    Write(bundle + "/texture_3.zbtex", Png(kGreen));
  }
  void TearDown() override {
    TexturePages_Reset();
    GR_Texture_FreeAll();
    TextureLoadManager::SetMode(false, false, -1);
    GR_Shutdown();
    FileTestArea::TearDown();
  }

  void Load(bool withFallback = true) {
    std::vector<pack::TexturePageInfo> pages(4);
    pages[0] = {0, 0, 2, 2, 0, Png(kRed)};
    pages[1] = {0, 0, 2, 2, 0, {}};
    pages[2] = {0, 0, 2, 2, 1, {}};
    pages[3] = {0, 0, 2, 2, 0, {}};
    pack::TextureGroupSpec def{"Default", "", "", 0, {0}, {}, {}, {}};
    pack::TextureGroupSpec level{"Level", "tex", ".png", 1, {1, 2}, {}, {}, {}};
    pack::TexturePageEntryInfo e;
    e.sourceWidth = e.sourceHeight = e.targetWidth = e.targetHeight = e.boundingWidth = e.boundingHeight = 2;
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    pack::WriteTextureGroups(b, {def, level});
    if (withFallback) pack::WriteEmbeddedImages(b, {{"the fallbacktexture", e}});
    pack::WriteTexturePageEntries(b, {e});
    pack::WriteTexturePages(b, pages);
    const std::vector<uint8_t> file = b.Build();
    package.reset(new uint8_t[file.size()]);
    std::memcpy(package.get(), file.data(), file.size());
    ASSERT_TRUE(DataPackage_ProcessChunks(package.get(), file.size()));
    ASSERT_EQ(TextureGroup_Count(), 2);
  }

  static uint32_t FirstPixel(int page) {
    const TextureSlot* s = GR_Texture_Lookup(GR_Texture_PageSlot(page));
    if (s == nullptr || s->texture == nullptr) return 0;
    uint8_t* px = GR_Texture_ReadPixels(s->texture, 0, 0, 1, 1);
    uint32_t v = 0;
    if (px) std::memcpy(&v, px, 4);
    delete[] px;
    return v;
  }

  // Whether a page of the group still waits on its load.
  static bool PagePending(int group) {
    const TextureGroupInfo* g = TextureGroup_Get(group);
    for (uint32_t i = 0; g != nullptr && i < g->textureCount; ++i)
      if (TextureLoadManager::PageRequestPending(g->textures[i])) return true;
    return false;
  }

  // Runs frames until the group's load is no longer pending (bounded).
  static void UpdateUntilSettled(int group) {
    for (int i = 0; i < 2000; ++i) {
      TextureLoadManager::Update();
      if (TextureGroup_GetStatus(group) != 1 && !PagePending(group)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the load did not settle";
  }
};

TEST_F(TextureGroupTest, GroupsLinkTheirPages) {
  Load();
  int index = -1;
  const TextureGroupInfo* level = TextureGroup_Find("LEVEL", &index);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(index, 1);
  ASSERT_EQ(level->textureCount, 2u);
  EXPECT_EQ(level->textures[0], GR_Texture_PageSlot(1));
  EXPECT_EQ(GR_Texture_Lookup(GR_Texture_PageSlot(2))->groupIndex, 1);
  EXPECT_EQ(GR_Texture_Lookup(GR_Texture_PageSlot(3))->groupIndex, -1);
  EXPECT_EQ(TextureGroup_GetStatus(0), 2);  // a default group starts loaded
  EXPECT_EQ(TextureGroup_GetStatus(1), 0);
  EXPECT_EQ(TextureGroup_GetStatus(7), -1);
}

TEST_F(TextureGroupTest, SynchronousGroupLoadPrefersTheSaveAreaAndUnloads) {
  Load();
  ConsoleCapture console;
  EXPECT_TRUE(TextureLoadManager::LoadGroup(0, true, false));
  EXPECT_TRUE(console.Has("Only dynamic groups can be loaded with texturegroup_load() - \"Default\" is of type Default"));

  EXPECT_TRUE(TextureLoadManager::LoadGroup(1, true, false));
  EXPECT_EQ(TextureGroup_GetStatus(1), 3);
  EXPECT_EQ(FirstPixel(1), kRed);
  EXPECT_EQ(FirstPixel(2), kBlue);  // the save area's copy

  EXPECT_TRUE(TextureLoadManager::UnloadGroup(1));
  EXPECT_EQ(TextureGroup_GetStatus(1), 0);
  EXPECT_EQ(GR_Texture_Lookup(GR_Texture_PageSlot(1))->texture, nullptr);
  EXPECT_FALSE(TextureLoadManager::UnloadGroup(0));
  EXPECT_TRUE(console.Has("Texture group Default is in WAD and can't be unloaded"));
}

TEST_F(TextureGroupTest, AsynchronousGroupLoadRunsThroughTheFrames) {
  Load();
  EXPECT_TRUE(TextureLoadManager::LoadGroup(1, true, true));
  EXPECT_FALSE(TextureLoadManager::LoadGroup(1, true, true));  // already pending
  EXPECT_EQ(TextureGroup_GetStatus(1), 1);
  UpdateUntilSettled(1);
  EXPECT_EQ(TextureGroup_GetStatus(1), 3);
  EXPECT_EQ(FirstPixel(1), kRed);
  EXPECT_EQ(FirstPixel(2), kBlue);
}

// A frame steps the page requests, then the sprite requests, then the group
// requests: a sprite request applied in the frame in which a group request
// finishes still sees that group request pending.
TEST_F(TextureGroupTest, SpriteRequestsStepBetweenPagesAndGroups) {
  Load();
  static bool s_groupPendingAtApply;
  s_groupPendingAtApply = false;
  g_SpriteLoadExists = [](int32_t) { return true; };
  SpriteLoad_SetApply([](SpriteLoadRequest*) {
    s_groupPendingAtApply = TextureLoadManager::FindGroupRequest(1, false) >= 0;
    return true;
  });
  auto* sprite = new SpriteLoadRequest("s.png", 0, 1, 0, 0, false);
  TextureLoadManager::StepSpriteRequest(sprite, true);
  ASSERT_TRUE(TextureLoadManager::LoadGroup(1, false, true));
  bool applied = false;
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       TextureLoadManager::FindGroupRequest(1, false) >= 0 && std::chrono::steady_clock::now() < end;) {
    TextureLoadManager::Update();
    // The group request saw its group loaded in this frame: it finishes in
    // the next, where the sprite request is applied.
    if (!applied && TextureGroup_Get(1)->loaded && TextureLoadManager::FindGroupRequest(1, false) >= 0) {
      sprite->state.store(SPRITELOAD_APPLY);
      applied = true;
    }
    std::this_thread::yield();
  }
  EXPECT_TRUE(applied);
  EXPECT_TRUE(s_groupPendingAtApply);
  SpriteLoad_Reset();
  g_SpriteLoadExists = nullptr;
  SpriteLoad_SetApply(nullptr);
  AsyncEvent_FreeAll();
}

TEST_F(TextureGroupTest, UnloadingWhileLoadingCancelsTheRequests) {
  Load();
  ASSERT_TRUE(TextureLoadManager::LoadGroup(1, true, true));
  EXPECT_TRUE(TextureLoadManager::UnloadGroup(1));
  UpdateUntilSettled(1);
  EXPECT_EQ(GR_Texture_Lookup(GR_Texture_PageSlot(1))->texture, nullptr);
  EXPECT_EQ(GR_Texture_Lookup(GR_Texture_PageSlot(2))->block, nullptr);
  EXPECT_EQ(TextureGroup_GetStatus(1), 0);
}

TEST_F(TextureGroupTest, PagesLoadOnFirstUseAndMissingOnesLendTheFallback) {
  Load();
  // A page in no group comes from "texture_3.zbtex".
  const int page3 = GR_Texture_PageSlot(3);
  ASSERT_NE(GR_Texture_Get(page3, false, false, true, true), nullptr);
  EXPECT_EQ(FirstPixel(3), kGreen);

  // Through its dynamic group, a page loads the whole group.
  ASSERT_NE(GR_Texture_Get(GR_Texture_PageSlot(1), false, false, true, true), nullptr);
  EXPECT_EQ(FirstPixel(2), kBlue);

  // A page whose file is missing fails, and its users get the fallback
  // texture lent.
  TextureLoadManager::UnloadGroup(1);
  std::filesystem::remove(bundle + "/tex/Level_0.png");
  const int page1 = GR_Texture_PageSlot(1);
  TextureSlot* s = GR_Texture_Get(page1, false, false, true, false);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->borrowed);
  EXPECT_EQ(s->texture, GR_Texture_Lookup(GR_Texture_PageSlot(0))->texture);
  EXPECT_EQ(s->loadError, -1);
  EXPECT_EQ(GR_Texture_GetNative(page1), nullptr);
}

TEST_F(TextureGroupTest, WithoutImplicitLoadingOnlyForcedOrGroupLoadsRun) {
  Load(false);
  TextureLoadManager::SetMode(true, false, -1);
  const int page3 = GR_Texture_PageSlot(3);
  EXPECT_EQ(GR_Texture_Get(page3, false, false, true, true), nullptr);
  EXPECT_EQ(GR_Texture_Lookup(page3)->texture, nullptr);
  GR_Texture_Prefetch(page3);  // texture_preload does not force
  EXPECT_EQ(GR_Texture_Lookup(page3)->texture, nullptr);
  EXPECT_NE(GR_Texture_Get(page3, false, true, true, true), nullptr);  // forced
  EXPECT_EQ(FirstPixel(3), kGreen);
}

TEST_F(TextureGroupTest, MissingPagesLendTheDefaultSpriteFirst) {
  Load();
  // Sprite 5's first frame lies on page 3; other sprites do not exist.
  TextureLoadManager_SetSpriteResolver([](int sprite) { return sprite == 5 ? GR_Texture_PageSlot(3) : -2; });
  ConsoleCapture console;
  TextureLoadManager::SetMode(false, false, 9);
  EXPECT_TRUE(console.Has("texturegroup_mode: Specified sprite 9 does not exist, switching back to default\n"));
  EXPECT_EQ(TextureLoadManager::DefaultSprite(), -1);
  TextureLoadManager::SetMode(false, false, 5);
  ASSERT_NE(GR_Texture_Get(GR_Texture_PageSlot(3), false, false, true, true), nullptr);

  std::filesystem::remove(bundle + "/tex/Level_0.png");
  TextureSlot* s = GR_Texture_Get(GR_Texture_PageSlot(1), false, false, true, false);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->borrowed);
  EXPECT_EQ(s->texture, GR_Texture_Lookup(GR_Texture_PageSlot(3))->texture);
  TextureLoadManager_SetSpriteResolver(nullptr);
}

TEST_F(TextureGroupTest, TextureDebuggingLogsLoadsAndUploads) {
  Load();
  GR_Texture_SetDebugLevel(1);
  ConsoleCapture console;
  ASSERT_TRUE(TextureLoadManager::LoadGroup(1, true, false));
  GR_Texture_Get(GR_Texture_PageSlot(3), false, false, true, true);
  GR_Texture_SetDebugLevel(0);
  const std::string loaded = "Loaded texture - tex/Level_0.png - " + std::to_string(Png(kRed).size());
  EXPECT_TRUE(console.Has(loaded)) << console.text;
  EXPECT_TRUE(console.Has("Texture unpacked - Group: \"Level\", Texture ID: " +
                          std::to_string(GR_Texture_PageSlot(2)) + ", Width: 2, Height 2\n"))
      << console.text;
  // Textures in no group log only from level 2.
  EXPECT_FALSE(console.Has("Group: None"));
}

}  // namespace
