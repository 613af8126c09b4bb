// The texture and texture-group built-ins on a small package: pages ready or
// not, prefetch and flush, group loads, statuses, lists and the mode; and the
// UV arrays of frames on pages or with bounds of no size.
#include <algorithm>
#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <vector>

#include "runner/debug/DebugOverlay.h"
#include "runner/function/Function_Debug.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/Texture_Internal.h"
#include "runner/run/DataPackage.h"
#include "runner/run/TexturePages.h"
#include "runner/room/Asset.h"
#include "runner/sprite/Sprite.h"
#include "tests/code/ValueFixtures.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/io/FileTestArea.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Chunks_Texture.h"
#include "tools/pack/Pack.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF;

std::vector<uint8_t> Png(uint32_t colour) {
  const std::vector<uint32_t> px(4, colour);
  return pack::EncodePng(2, 2, reinterpret_cast<const uint8_t*>(px.data()));
}

// A save area, the headless device and the texture load manager making pages
// synchronously, with runtime errors captured. LoadPackage hands a built
// package to the runner as it reads a game file.
class TexturePackageArea : public FileTestArea {
 protected:
  std::unique_ptr<uint8_t[]> package;

  void SetUp() override {
    FileTestArea::SetUp();
    vt::g_reports.clear();
    Error_SetReportHandler(vt::CaptureReport);
    ASSERT_TRUE(GR_D3D_Init(nullptr, 32, 32, 0));
    TextureLoadManager::Init();
    g_TextureLoadAsynchronous = false;
  }
  void TearDown() override {
    TexturePages_Reset();
    GR_Texture_FreeAll();
    TextureLoadManager::SetMode(false, false, -1);
    GR_Texture_SetDebugLevel(0);
    GR_Shutdown();
    Error_SetReportHandler(nullptr);
    FileTestArea::TearDown();
  }
  void LoadPackage(pack::Builder& b) {
    const std::vector<uint8_t> file = b.Build();
    package.reset(new uint8_t[file.size()]);
    std::memcpy(package.get(), file.data(), file.size());
    ASSERT_TRUE(DataPackage_ProcessChunks(package.get(), file.size()));
  }
};

// Groups: 0 "Default" (page 0 in the package, sprites 4 and 7, font 2),
// 1 "Level" (dynamic, pages 1 and 2 in files "tex/Level_<n>.png"), 2 "Empty"
// (no pages).
class TextureBuiltinsTest : public TexturePackageArea {
 protected:
  void SetUp() override {
    TexturePackageArea::SetUp();
    if (HasFatalFailure()) return;
    int32_t id = -1;
    if (!Function_FindIdByName("texture_is_ready", &id)) Texture_RegisterBuiltins();
    // The texture flush row registers with the draw rows of the graphics group.
    if (!Function_FindIdByName("draw_texture_flush", &id)) DrawTextureFlush_RegisterBuiltin();
    std::filesystem::create_directories(bundle + "/tex");
    for (int i = 0; i < 2; ++i) {
      const std::vector<uint8_t> png = Png(kRed);
      std::ofstream(bundle + "/tex/Level_" + std::to_string(i) + ".png", std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    std::vector<pack::TexturePageInfo> pages(3);
    pages[0] = {0, 0, 2, 2, 0, Png(kRed)};
    pages[1] = {0, 0, 2, 2, 0, {}};
    pages[2] = {0, 0, 2, 2, 1, {}};
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    pack::WriteTextureGroups(b, {{"Default", "", "", 0, {0}, {4, 7}, {2}, {}},
                                 {"Level", "tex", ".png", 1, {1, 2}, {}, {}, {}},
                                 {"Empty", "", "", 0, {}, {}, {}, {}}});
    pack::WriteTexturePages(b, pages);
    LoadPackage(b);
  }

  static RValue Call(const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue result = vt::Undefined();
    if (routine) routine(&result, nullptr, nullptr, int(args.size()), args.data());
    for (RValue& a : args) Value_Free(&a);
    return result;
  }
  static double Real(const char* name, std::vector<RValue> args) {
    RValue r = Call(name, std::move(args));
    const double d = Value_ToReal(&r);
    Value_Free(&r);
    return d;
  }
  static int Page(int page) { return GR_Texture_PageSlot(page); }
};

TEST_F(TextureBuiltinsTest, ReadinessPrefetchAndFlushOfPagesAndGroups) {
  ConsoleCapture console;
  EXPECT_EQ(Real("texture_is_ready", {vt::Real(Page(0))}), 0) << "a page inside the package is not made yet";
  EXPECT_EQ(Real("texture_prefetch", {vt::Real(Page(0))}), -1);
  EXPECT_EQ(Real("texture_is_ready", {vt::Real(Page(0))}), 1);
  EXPECT_EQ(Real("texture_is_ready", {vt::Text("DEFAULT")}), 1) << "group names ignore case";
  EXPECT_EQ(Real("texture_is_ready", {vt::Text("Empty")}), 1) << "a group without pages is ready";
  EXPECT_EQ(Real("texture_is_ready", {vt::Text("Level")}), 0);
  EXPECT_EQ(Real("texture_is_ready", {vt::Real(999)}), 0);

  EXPECT_EQ(Real("texture_flush", {vt::Real(Page(0))}), -1);
  EXPECT_EQ(Real("texture_is_ready", {vt::Real(Page(0))}), 0);
  EXPECT_NE(GR_Texture_Lookup(Page(0)), nullptr) << "the page stays, only its device texture goes";
  EXPECT_EQ(Real("texture_prefetch", {vt::Text("Default")}), -1);
  EXPECT_EQ(Real("texturegroup_get_status", {vt::Text("Default")}), 3);
  EXPECT_EQ(Real("texture_flush", {vt::Text("Default")}), -1);
  EXPECT_EQ(Real("texturegroup_get_status", {vt::Text("Default")}), 2);

  // A texture with no image to make it again from (a surface's) keeps its
  // device texture, so its contents are not lost.
  const int target = GR_Texture_CreateRenderTarget(4, 4, true, TEXFMT_RGBA8);
  EXPECT_EQ(Real("texture_flush", {vt::Real(target)}), -1);
  EXPECT_NE(GR_Texture_Lookup(target)->texture, nullptr);
  EXPECT_EQ(Real("texture_is_ready", {vt::Real(target)}), 1);
  GR_Texture_Free(target);

  // Every page leaves video memory at once and is made again on demand.
  EXPECT_EQ(Real("texture_prefetch", {vt::Text("Default")}), -1);
  const int surface = GR_Texture_CreateRenderTarget(4, 4, true, TEXFMT_RGBA8);
  EXPECT_EQ(Real("draw_texture_flush", {}), 0);
  EXPECT_EQ(Real("texture_is_ready", {vt::Real(Page(0))}), 0);
  EXPECT_NE(GR_Texture_Lookup(Page(0)), nullptr);
  EXPECT_NE(GR_Texture_Lookup(surface)->texture, nullptr) << "a surface's texture keeps its contents";
  GR_Texture_Free(surface);
  EXPECT_TRUE(console.Has("Flushed all textures\n")) << console.text;

  for (const char* name : {"texture_is_ready", "texture_prefetch", "texture_flush"}) {
    Real(name, {vt::Text("Nope")});
    EXPECT_TRUE(console.Has(std::string(name) + "(): Texture group Nope not found\n")) << console.text;
  }
}

TEST_F(TextureBuiltinsTest, DynamicGroupsLoadAndUnload) {
  ConsoleCapture console;
  EXPECT_EQ(Real("texturegroup_get_status", {vt::Text("Level")}), 0);
  EXPECT_EQ(Real("texturegroup_load", {vt::Real(1)}), -1) << "a number names no group";
  EXPECT_EQ(Real("texturegroup_get_status", {vt::Text("Level")}), 0);
  EXPECT_EQ(Real("texturegroup_load", {vt::Text("Level"), vt::Real(0)}), 0);
  EXPECT_EQ(Real("texturegroup_get_status", {vt::Text("Level")}), 2) << "loaded without fetching";
  EXPECT_EQ(Real("texturegroup_load", {vt::Text("Level")}), 0);
  EXPECT_EQ(Real("texturegroup_get_status", {vt::Text("Level")}), 3) << "one argument prefetches";
  EXPECT_EQ(Real("texture_is_ready", {vt::Text("Level")}), 1);
  EXPECT_EQ(Real("texturegroup_unload", {vt::Text("Level")}), 0);
  EXPECT_EQ(Real("texturegroup_get_status", {vt::Text("Level")}), 0);
  EXPECT_EQ(Real("texturegroup_unload", {vt::Text("Default")}), -1) << "a default group cannot be unloaded";

  EXPECT_EQ(Real("texturegroup_load", {vt::Text("Nope")}), -1);
  EXPECT_TRUE(console.Has("texturegroup_load(): Texture group \"Nope\" not found\n"));
  EXPECT_EQ(Real("texturegroup_unload", {vt::Text("Nope")}), -1);
  EXPECT_EQ(Real("texturegroup_get_status", {vt::Text("Nope")}), -1);
  EXPECT_EQ(Real("texturegroup_get_status", {vt::Real(0)}), -1);
  EXPECT_TRUE(console.Has("texturegroup_unload(): Texture group \"Nope\" not found"));
  EXPECT_TRUE(console.Has("texturegroup_get_status(): Texture group \"Nope\" not found"));
}

TEST_F(TextureBuiltinsTest, GroupListsAndNames) {
  EXPECT_EQ(gfxtest::Reals(Call("texturegroup_get_textures", {vt::Text("Level")})),
            (std::vector<double>{double(Page(1)), double(Page(2))}));
  EXPECT_EQ(gfxtest::Reals(Call("texturegroup_get_sprites", {vt::Text("Default")})), (std::vector<double>{4, 7}));
  EXPECT_EQ(gfxtest::Reals(Call("texturegroup_get_fonts", {vt::Text("Default")})), (std::vector<double>{2}));
  EXPECT_EQ(gfxtest::Reals(Call("texturegroup_get_tilesets", {vt::Text("Default")})), std::vector<double>{});
  {
    RValue none = Call("texturegroup_get_sprites", {vt::Text("Nope")});
    EXPECT_EQ(Value_Kind(&none), VALUE_ARRAY) << "an unknown group gives an empty array";
    EXPECT_EQ(gfxtest::Reals(none), std::vector<double>{});
  }
  EXPECT_TRUE(vt::g_reports.empty());

  const struct {
    const char* name;
  } lists[] = {{"texturegroup_get_textures"}, {"texturegroup_get_sprites"}, {"texturegroup_get_fonts"},
               {"texturegroup_get_tilesets"}};
  for (const auto& l : lists) {
    vt::g_reports.clear();
    EXPECT_EQ(Real(l.name, {}), -1);
    ASSERT_EQ(vt::g_reports.size(), 1u) << l.name;
    EXPECT_NE(vt::g_reports[0].find(std::string(l.name) + "() - needs the name of the texture group"),
              std::string::npos);
  }

  RValue names = Call("texturegroup_get_names", {});
  ASSERT_EQ(Value_Kind(&names), VALUE_ARRAY);
  ASSERT_EQ(names.arr->length, 3);
  EXPECT_STREQ(Value_GetText(&names.arr->elements[0]), "Default");
  EXPECT_STREQ(Value_GetText(&names.arr->elements[2]), "Empty");
  gfxtest::FreeResult(&names);
}

TEST_F(TextureBuiltinsTest, ModeAndDebugMessages) {
  ConsoleCapture console;
  EXPECT_EQ(Real("texturegroup_set_mode", {vt::Bool(1), vt::Bool(0), vt::Real(12)}), -1);
  EXPECT_FALSE(TextureLoadManager::Implicit());
  EXPECT_FALSE(TextureLoadManager::Debug());
  EXPECT_EQ(TextureLoadManager::DefaultSprite(), -1);
  EXPECT_TRUE(console.Has("texturegroup_mode: Specified sprite 12 does not exist, switching back to default\n"));
  // A negative index other than -1 (none) names no sprite either; -1 is
  // taken silently.
  EXPECT_EQ(Real("texturegroup_set_mode", {vt::Bool(1), vt::Bool(0), vt::Real(-5)}), -1);
  EXPECT_EQ(TextureLoadManager::DefaultSprite(), -1);
  EXPECT_TRUE(console.Has("texturegroup_mode: Specified sprite -5 does not exist, switching back to default\n"));
  console.text.clear();
  Real("texturegroup_set_mode", {vt::Bool(1), vt::Bool(0), vt::Real(-1)});
  EXPECT_EQ(TextureLoadManager::DefaultSprite(), -1);
  EXPECT_FALSE(console.Has("does not exist")) << console.text;
  Real("texturegroup_set_mode", {vt::Bool(0), vt::Bool(1)});
  EXPECT_TRUE(TextureLoadManager::Implicit());
  EXPECT_TRUE(TextureLoadManager::Debug());
  Real("texturegroup_set_mode", {vt::Bool(1)});
  EXPECT_FALSE(TextureLoadManager::Implicit());
  EXPECT_TRUE(TextureLoadManager::Debug()) << "arguments not given keep their settings";

  // The debug flag opens the overlay with its texture-group view; clearing
  // it closes the view alone.
  const uint32_t windows = DebugOverlay_OpenWindows;
  DebugOverlay_OpenWindows = 0x4;
  Real("texturegroup_set_mode", {vt::Bool(1), vt::Bool(1)});
  EXPECT_EQ(DebugOverlay_OpenWindows, 0x40000084u);
  Real("texturegroup_set_mode", {vt::Bool(1), vt::Bool(0)});
  EXPECT_EQ(DebugOverlay_OpenWindows, 0x40000004u);
  Real("texturegroup_set_mode", {vt::Bool(1)});
  EXPECT_EQ(DebugOverlay_OpenWindows, 0x40000004u) << "without the debug argument the mask stays";
  DebugOverlay_OpenWindows = windows;

  EXPECT_EQ(Real("texture_debug_messages", {vt::Real(2)}), -1);
  EXPECT_EQ(GR_Texture_GetDebugLevel(), 2);
  Real("texture_prefetch", {vt::Real(Page(0))});
  EXPECT_TRUE(console.Has("Texture unpacked - Group: \"Default\", Texture ID: "));
}

// texture_prefetch forces the load of the page alone: pages that load only on
// request (explicit mode) are fetched, and a page of a dynamic group does not
// bring its group along.
TEST_F(TextureBuiltinsTest, PrefetchForcesThePageAloneInEitherMode) {
  for (const bool explicitOnly : {true, false}) {
    SCOPED_TRACE(explicitOnly ? "explicit" : "implicit");
    Real("texturegroup_unload", {vt::Text("Level")});
    Real("texturegroup_set_mode", {vt::Bool(explicitOnly)});
    EXPECT_EQ(Real("texture_prefetch", {vt::Real(Page(1))}), -1);
    EXPECT_EQ(Real("texture_is_ready", {vt::Real(Page(1))}), 1);
    EXPECT_EQ(Real("texture_is_ready", {vt::Real(Page(2))}), 0) << "the rest of the group stays unloaded";
    EXPECT_EQ(Real("texturegroup_get_status", {vt::Text("Level")}), 0);
  }
}

// With the debug mode on, the overlay's pass at each frame end lists the
// groups under a heading: the same lines, drawn by hand in the debug font at
// the places the list puts them, give the same pixels.
TEST_F(TextureBuiltinsTest, TheDebugOverlayListsTheGroupsAndTheirStatus) {
  // A display large enough for the list (a new device would start an empty
  // texture table).
  constexpr int kW = 320, kH = 200;
  GR_SetPendingWindowSize(kW, kH);
  ASSERT_TRUE(GR_ResetDisplay());
  DebugOverlay_Init();
  const uint32_t windows = DebugOverlay_OpenWindows;
  Real("texture_prefetch", {vt::Text("Default")});
  auto frame = [&](const std::function<void()>& draw) {
    GR_BeginFrame();
    GR_Clear(0xFF000000u, 1.0f, 0, kClearColour | kClearDepth);
    if (draw) {
      DebugOverlay_Begin2D();
      draw();
      DebugOverlay_End2D();
    }
    GR_EndFrame(false);
    return gfxtest::ReadScreen(kW, kH);
  };
  Real("texturegroup_set_mode", {vt::Bool(0), vt::Bool(1)});
  DebugOverlay_OpenWindows &= ~0x40000000u;  // the list alone, without the windows' menu bar
  const std::vector<uint32_t> listed = frame(nullptr);
  // The list is the group view's: closed, it is not drawn while the mode
  // still has debugging on.
  DebugOverlay_OpenWindows &= ~0x80u;
  EXPECT_EQ(frame(nullptr), std::vector<uint32_t>(size_t(kW) * kH, 0xFF000000u)) << "the view is closed";
  DebugOverlay_OpenWindows |= 0x80u;
  Real("texturegroup_set_mode", {vt::Bool(0), vt::Bool(0)});
  EXPECT_EQ(frame(nullptr), std::vector<uint32_t>(size_t(kW) * kH, 0xFF000000u)) << "the list is gone";
  const float line = float(DebugText_LineHeight());
  const std::vector<uint32_t> expected = frame([&] {
    const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
    DebugText_Print(10, 100, black, white, "Texture Group Info");
    DebugText_Print(10, 100 + 2 * line, black, white, "Name:");
    DebugText_Print(210, 100 + 2 * line, black, white, "Status:");
    DebugText_Print(10, 100 + 3 * line, black, white, "Default");
    DebugText_Print(210, 100 + 3 * line, black, white, "Fetched");
    DebugText_Print(10, 100 + 4 * line, black, white, "Level");
    DebugText_Print(210, 100 + 4 * line, black, white, "Unloaded");
    DebugText_Print(10, 100 + 5 * line, black, white, "Empty");
    DebugText_Print(210, 100 + 5 * line, black, white, "Loaded");
  });
  EXPECT_NE(std::count(expected.begin(), expected.end(), 0xFFFFFFFFu), 0);
  EXPECT_TRUE(listed == expected) << "the list differs from the lines drawn by hand";
  DebugOverlay_OpenWindows = windows;
  GR_SetOverlayHooks(nullptr, nullptr);
  DebugOverlay_Shutdown();
}

// The UV arrays of frames whose sizes would be divisors of 0. Sprite 0's
// frame 0 lies on page 0 with no bounding size (its target width 2 over 0
// would be inf, its target height 0 over 0 NaN); frame 1 lies on page 1, whose
// record has size 0 and whose image is nowhere, so the fallback embedded image
// lends it page 0's texture.
class TextureUVTest : public TexturePackageArea {
 protected:
  void SetUp() override {
    TexturePackageArea::SetUp();
    if (HasFatalFailure()) return;
    int32_t id = -1;
    if (!Function_FindIdByName("sprite_get_uvs", &id)) ResourceSpriteQuery_RegisterBuiltins();
    Sprite_InitTable();
    std::vector<pack::TexturePageInfo> pages(2);
    pages[0] = {0, 0, 2, 2, 0, Png(kRed)};
    pages[1] = {0, 0, 0, 0, 0, {}};
    pack::TexturePageEntryInfo whole;
    whole.sourceWidth = whole.sourceHeight = whole.targetWidth = whole.targetHeight = 2;
    whole.boundingWidth = whole.boundingHeight = 2;
    pack::TexturePageEntryInfo unbounded = whole;
    unbounded.targetHeight = 0;
    unbounded.boundingWidth = unbounded.boundingHeight = 0;
    pack::TexturePageEntryInfo onEmptyPage = whole;
    onEmptyPage.texturePage = 1;
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    pack::WriteTextureGroups(b, {{"Default", "", "", 0, {0}, {0}, {}, {}}});
    pack::WriteEmbeddedImages(b, {{"the fallbacktexture", whole}});
    const std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, {unbounded, onEmptyPage});
    pack::WriteTexturePages(b, pages);
    pack::SpriteInfo sprite;
    sprite.name = "sFrames";
    sprite.width = sprite.height = 2;
    sprite.frames = entries;
    pack::WriteSprites(b, {sprite});
    LoadPackage(b);
  }
  void TearDown() override {
    Sprite_InitTable();
    TexturePackageArea::TearDown();
  }
};

TEST_F(TextureUVTest, SizesOfZeroGiveFiniteArrays) {
  RValue sprite{};
  Value_InitRefTyped(&sprite, REF_SPRITE, 0);
  struct Case {
    double frame;
    std::vector<double> expected;
  };
  const Case cases[] = {
      // The page fractions as usual; both ratios are the whole frame.
      {0, {0, 0, 1, 1, 0, 0, 1, 1}},
      // A page of no size has no fractions: the default array.
      {1, {0, 0, 1, 1, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    RValue handle = gfxtest::Call("sprite_get_texture", {sprite, vt::Real(c.frame)});
    ASSERT_EQ(Value_Kind(&handle), uint32_t(VALUE_PTR)) << c.frame;
    EXPECT_EQ(gfxtest::Reals(gfxtest::Call("sprite_get_uvs", {sprite, vt::Real(c.frame)})), c.expected) << c.frame;
    EXPECT_EQ(gfxtest::Reals(gfxtest::Call("texture_get_uvs", {handle})), c.expected) << c.frame;
  }
  EXPECT_TRUE(vt::g_reports.empty());
}

}  // namespace
