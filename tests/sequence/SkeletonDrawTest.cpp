// Skeleton drawing read back from the headless device: the attachments'
// triangles placed by the pose, turned by the angle, meshes, custom
// attachments, and the instance's own drawing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cstring>
#include <memory>
#include <string>

#include "runner/base/JobManager.h"
#include "runner/run/Startup.h"
#include "runner/net/AsyncEvent.h"
#include "tests/run/ConsoleCapture.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/object/Instance.h"
#include "runner/run/DataPackage.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/sprite/SpriteFile.h"
#include "runner/sprite/SpriteLoad.h"
#include "tests/gfx/TexturedShaderStage.h"
#include "tests/io/FileTestArea.h"
#include "tests/sequence/SkeletonFixture.h"
#include "tests/sprite/SpriteFixture.h"
#include "tests/sprite/SpriteGfxFixture.h"
#include "tools/pack/Chunks_Shader.h"
#include "tools/pack/Chunks_Texture.h"

using gfxtest::Rgba;
using spritetest::Call;

namespace {

constexpr uint32_t kRed = Rgba(255, 0, 0, 255);
constexpr uint32_t kGreen = Rgba(0, 255, 0, 255);
constexpr uint32_t kBlack = Rgba(0, 0, 0, 255);

// The atlas page: "body" red on the left, "arm" green on the right.
const uint32_t kPage[8] = {kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen};

// The fixture's skeleton with the body a mesh: one triangle over the body's
// top-left half.
std::string MeshJson() {
  std::string json = skeltest::Json();
  const std::string body = R"("body": {"body": {"width": 8, "height": 8}})";
  const std::string mesh = R"("body": {"body": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1],
      "vertices": [-4, 4, 4, 4, -4, -4], "triangles": [0, 1, 2]}})";
  json.replace(json.find(body), body.size(), mesh);
  return json;
}

// The fixture's skeleton with a clipping slot first that keeps the body's
// left half, ending at the body (or at the slot named), and the arm slot
// drawn additively.
std::string ClippedAdditiveJson(const std::string& end = "body") {
  std::string json = skeltest::Json();
  auto replace = [&](const std::string& from, const std::string& to) { json.replace(json.find(from), from.size(), to); };
  replace(R"("slots": [)", R"("slots": [
    {"name": "clip", "bone": "root", "attachment": "clip"},)");
  replace(R"("color": "ffffffff"})", R"("color": "ffffffff", "blend": "additive"})");
  replace(R"("attachments": {
      "body")", R"("attachments": {
      "clip": {"clip": {"type": "clipping", "end": ")" + end + R"(", "vertexCount": 4,
                        "vertices": [-4, -4, 0, -4, 0, 4, -4, 4]}},
      "body")");
  return json;
}

// A textured shader that adds the tint-black colour to every pixel.
pack::ShaderInfo TintBlackShader() {
  pack::ShaderInfo s;
  s.name = "shTintBlack";
  s.vertex = gfxtest::TexturedVertexStage();
  s.pixel.buffers = {{"ParamsPS0", 0, 16}};
  s.pixel.variables = {{"kw_SpineTintBlackColour", 0, 0, 16, 1, 4, 1, 0}};
  s.pixel.samplers = {{"kw_BaseTexture", 0}};
  s.pixel.glsl =
      "#version 330 core\n"
      "uniform sampler2D kw_BaseTexture;\n"
      "layout(std140) uniform ParamsPS0 { vec4 kw_SpineTintBlackColour; };\n"
      "in vec4 v_Colour;\nin vec2 v_Uv;\nout vec4 o_Colour;\n"
      "void main() { o_Colour = texture(kw_BaseTexture, v_Uv) * v_Colour + vec4(kw_SpineTintBlackColour.rgb, 0.0); }\n";
  return s;
}

RValue SpriteRef(int32_t index) {
  RValue v{};
  Value_InitRefTyped(&v, REF_SPRITE, index);
  return v;
}

// A save area of a test's own (FileTestArea's), started and stopped by hand.
struct SaveFiles : FileTestArea {
  void TestBody() override {}
  void Start() { SetUp(); }
  void Stop() { TearDown(); }
  using FileTestArea::bundle;
  using FileTestArea::save;
  using FileTestArea::WriteFile;
};

class SkeletonDraw : public spritetest::SpriteGfxTest {
 protected:
  void SetUp() override {
    SpriteGfxTest::SetUp();
    Sprite_InitTable();
    GameSpeed_SetFPS(&g_GameSpeed, 30);
  }
  void TearDown() override {
    Shader_Reset();
    Shader_FreeAll();
    Sprite_InitTable();
    SpriteGfxTest::TearDown();
  }

  // Sprite 0 the skeleton (its page on entry 0), sprite 1 a bitmap of the
  // whole page.
  void Load(const std::string& json = skeltest::Json(), bool withShader = false) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, {spritetest::Entry(0, 0, 4, 2)});
    std::vector<pack::TexturePageInfo> pages(1);
    pages[0] = {0, 0, 4, 2, 0, pack::EncodePng(4, 2, reinterpret_cast<const uint8_t*>(kPage))};
    pack::WriteTexturePages(b, pages);
    pack::SpriteInfo box;
    box.name = "sBox";
    box.width = 4;
    box.height = 2;
    box.frames = {entries[0]};
    pack::WriteSprites(b, {skeltest::SpriteInfo("sSkel", entries[0], json), box});
    if (withShader) pack::WriteShaders(b, {TintBlackShader()});
    const std::vector<uint8_t> file = b.Build();
    data_.reset(new uint8_t[file.size()]);
    std::memcpy(data_.get(), file.data(), file.size());
    ASSERT_TRUE(DataPackage_ProcessChunks(data_.get(), file.size()));
  }

  // draw_skeleton of "walk" in the default skin at frame 0.
  void DrawSkeleton(float x, float y, float angle) {
    Call("draw_skeleton", {SpriteRef(0), vt::Text("walk"), vt::Undefined(), vt::Real(0), vt::Real(x), vt::Real(y),
                           vt::Real(1), vt::Real(1), vt::Real(angle), vt::Real(0xFFFFFF), vt::Real(1)});
  }

  std::unique_ptr<uint8_t[]> data_;
};

TEST_F(SkeletonDraw, RegionsLandWhereTheBonesPutThem) {
  Load();
  DrawSkeleton(10, 12, 0);
  // The 8 x 8 body about (10, 12); the 4 x 4 arm about the arm bone at (20, 12).
  EXPECT_EQ(Pixel(6, 8), kRed);
  EXPECT_EQ(Pixel(13, 15), kRed);
  EXPECT_EQ(Pixel(14, 12), kBlack);
  EXPECT_EQ(Pixel(5, 12), kBlack);
  EXPECT_EQ(Pixel(18, 10), kGreen);
  EXPECT_EQ(Pixel(21, 13), kGreen);
  EXPECT_EQ(Pixel(22, 12), kBlack);
  EXPECT_EQ(Pixel(19, 14), kBlack);
}

TEST_F(SkeletonDraw, TheAngleTurnsTheFinishedVertices) {
  Load();
  DrawSkeleton(16, 20, 90);
  // Turned a quarter anticlockwise on screen: the arm stands above the body.
  EXPECT_EQ(Pixel(12, 16), kRed);
  EXPECT_EQ(Pixel(19, 23), kRed);
  EXPECT_EQ(Pixel(14, 8), kGreen);
  EXPECT_EQ(Pixel(17, 11), kGreen);
  EXPECT_EQ(Pixel(24, 20), kBlack);  // where the unturned arm would be
}

TEST_F(SkeletonDraw, AtATimeAndTheCollisionOutlines) {
  Load();
  Call("draw_skeleton_time", {SpriteRef(0), vt::Text("walk"), vt::Undefined(), vt::Real(0.5), vt::Real(10),
                              vt::Real(12), vt::Real(1), vt::Real(1), vt::Real(0), vt::Real(0xFFFFFF), vt::Real(1)});
  EXPECT_EQ(Pixel(7, 9), kRed);
  EXPECT_EQ(Pixel(19, 11), kGreen);

  // The bounding box's outline (46..54 about x 50): white lines, nothing inside.
  Draw_Clear(kBlack);
  Draw_SetColour(0xFFFFFF);
  Call("draw_skeleton_collision", {SpriteRef(0), vt::Text("walk"), vt::Real(0), vt::Real(16), vt::Real(16),
                                   vt::Real(1), vt::Real(1), vt::Real(0), vt::Real(0xFFFFFF)});
  int lit = 0;
  for (int x = 11; x <= 21; ++x)
    for (int y = 11; y <= 12; ++y) lit += Pixel(x, y) != kBlack;
  EXPECT_GT(lit, 0);
  EXPECT_EQ(Pixel(16, 16), kBlack);
  EXPECT_EQ(Pixel(14, 18), kBlack);

  // In the colour given, whatever the draw colour; the draw colour stays.
  Draw_Clear(kBlack);
  Call("draw_skeleton_collision", {SpriteRef(0), vt::Text("walk"), vt::Real(0), vt::Real(16), vt::Real(16),
                                   vt::Real(1), vt::Real(1), vt::Real(0), vt::Real(0x00FF00)});
  int green = 0, other = 0;
  for (int x = 11; x <= 21; ++x)
    for (int y = 11; y <= 12; ++y) {
      const uint32_t p = Pixel(x, y);
      if (p == kGreen) ++green;
      else if (p != kBlack) ++other;
    }
  EXPECT_GT(green, 0);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(Draw_GetColour() & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(SkeletonDraw, MeshesDrawTheirTriangles) {
  Load(MeshJson());
  DrawSkeleton(10, 12, 0);
  EXPECT_EQ(Pixel(6, 8), kRed);      // inside the top-left triangle
  EXPECT_EQ(Pixel(7, 12), kRed);
  EXPECT_EQ(Pixel(13, 15), kBlack);  // the bottom-right half stays empty
  EXPECT_EQ(Pixel(12, 14), kBlack);
  EXPECT_EQ(Pixel(19, 11), kGreen);
}

TEST_F(SkeletonDraw, ClippingKeepsTheSlotsUpToItsEnd) {
  Load(ClippedAdditiveJson());
  DrawSkeleton(10, 12, 0);
  EXPECT_EQ(Pixel(7, 10), kRed);
  EXPECT_EQ(Pixel(9, 14), kRed);
  EXPECT_EQ(Pixel(10, 10), kBlack);  // the body's right half is clipped away
  EXPECT_EQ(Pixel(13, 14), kBlack);
  EXPECT_EQ(Pixel(19, 11), kGreen);  // the arm comes after the clipping's end
}

// A clip that ends at its own slot ends before any other slot is drawn.
TEST_F(SkeletonDraw, AClipEndingAtItsOwnSlotClipsNothing) {
  Load(ClippedAdditiveJson("clip"));
  DrawSkeleton(10, 12, 0);
  EXPECT_EQ(Pixel(7, 10), kRed);
  EXPECT_EQ(Pixel(10, 10), kRed);
  EXPECT_EQ(Pixel(13, 14), kRed);
}

// With slot blend modes on, the additive arm adds to what lies below; off,
// it draws with the caller's blend. The caller's blend states come back.
TEST_F(SkeletonDraw, SlotBlendModesOnlyWhenSwitchedOn) {
  Load(ClippedAdditiveJson());
  constexpr uint32_t kBlue = Rgba(0, 0, 255, 255);
  constexpr uint32_t kCyan = Rgba(0, 255, 255, 255);
  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 1);
  const uint32_t source = RenderStateManager::GetState(RS_SRCBLEND);
  const uint32_t destination = RenderStateManager::GetState(RS_DESTBLEND);
  for (const bool on : {false, true}) {
    Call("draw_enable_skeleton_blendmodes", {vt::Real(on ? 1 : 0)});
    Draw_Clear(kBlue);
    DrawSkeleton(10, 12, 0);
    EXPECT_EQ(Pixel(19, 11), on ? kCyan : kGreen) << on;
    EXPECT_EQ(Pixel(7, 10), kRed) << on;
    EXPECT_EQ(RenderStateManager::GetState(RS_SRCBLEND), source);
    EXPECT_EQ(RenderStateManager::GetState(RS_DESTBLEND), destination);
  }
  Call("draw_enable_skeleton_blendmodes", {vt::Real(0)});
}

// A shader with the tint-black uniform gets each slot's dark colour: sent
// once for slots that share it, with a flush before a slot that changes it.
TEST_F(SkeletonDraw, TheTintBlackUniformFollowsTheSlotsDarkColours) {
  std::string json = skeltest::Json();
  const std::string arm = R"("color": "ffffffff"})";
  json.replace(json.find(arm), arm.size(), R"("color": "ffffffff", "dark": "0000ff"})");
  Load(json, true);
  ASSERT_EQ(Shader_Count(), 1);
  Shader_Set(0);
  VertexBuilder_Flush();
  const int before = VertexBuilder_DrawCount();
  DrawSkeleton(10, 12, 0);
  VertexBuilder_Flush();
  // The body (no dark colour) and the arm (dark blue) in two batches.
  EXPECT_EQ(VertexBuilder_DrawCount() - before, 2);
  Shader_Reset();
  EXPECT_EQ(Pixel(7, 9), kRed);
  EXPECT_EQ(Pixel(19, 11), Rgba(0, 255, 255, 255));
}

TEST_F(SkeletonDraw, AnInstanceDrawsItsOwnPoseAndAttachments) {
  Load();
  CInstance inst(10, 12, 100001, 0, false);
  inst.spriteIndex = 0;
  inst.imageIndex = 0;
  Draw_Self(&inst);
  CSkeletonInstance* s = Instance_GetSkeleton(&inst);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Pixel(8, 10), kRed);
  EXPECT_EQ(Pixel(19, 11), kGreen);

  // A custom attachment from the bitmap sprite's frame (the whole 4 x 2
  // page) shown on the arm slot.
  ASSERT_TRUE(s->CreateAttachmentFromSprite("box", Sprite_Get(1), 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, false));
  EXPECT_FALSE(s->CreateAttachmentFromSprite("plain", Sprite_Get(0), 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, false));
  s->SetSlotAttachment("arm", "box", false);
  Draw_Clear(kBlack);
  Draw_Self(&inst);
  EXPECT_EQ(Pixel(18, 11), kRed);
  EXPECT_EQ(Pixel(21, 12), kGreen);
  EXPECT_EQ(Pixel(20, 13), kBlack);

  // draw_sprite_ext of the instance's own sprite, called by the instance,
  // draws the instance's skeleton with its attachment.
  Draw_Clear(kBlack);
  {
    Call("draw_get_alpha");  // registers the drawing built-ins
    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName("draw_sprite_ext", &id));
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue args[9] = {SpriteRef(0), vt::Real(0), vt::Real(10), vt::Real(12), vt::Real(1),
                      vt::Real(1),  vt::Real(0), vt::Real(0xFFFFFF), vt::Real(1)};
    RValue result = vt::Undefined();
    routine(&result, &inst, &inst, 9, args);
    EXPECT_EQ(Draw_CurrentInstance, nullptr);
  }
  EXPECT_EQ(Pixel(18, 11), kRed);
  EXPECT_EQ(Pixel(21, 12), kGreen);

  // Drawn as a copy elsewhere, the attachment comes along.
  Draw_Clear(kBlack);
  Skeleton_DrawInstanceCopy(s, "walk", nullptr, 0xFFFFFF, 1, 0, 10, 24, 1, 1, 0);
  EXPECT_EQ(Pixel(18, 23), kRed);
  EXPECT_EQ(Pixel(21, 24), kGreen);
  EXPECT_EQ(Pixel(8, 22), kRed);

  // Destroyed, the slot draws nothing.
  EXPECT_TRUE(s->DestroyCustomAttachment("box"));
  Draw_Clear(kBlack);
  Draw_Self(&inst);
  EXPECT_EQ(Pixel(18, 11), kBlack);
  EXPECT_EQ(Pixel(8, 10), kRed);
  Instance_FreeSkeleton(&inst);
}

// A ".json" sprite file with its ".atlas" and page image beside it, in the
// save area, becomes a skeleton sprite; a broken one makes no sprite.
// A page image beside the atlas is taken only in the page formats (PNG here);
// a DDS file, which textures elsewhere accept, leaves the page without one.
TEST_F(SkeletonDraw, PageFilesInOtherFormatsAreDropped) {
  SaveFiles files;
  files.Start();
  const std::string art = files.save + "/art/";
  const std::vector<uint8_t> png = pack::EncodePng(4, 2, reinterpret_cast<const uint8_t*>(kPage));
  std::string dds(128, '\0');
  memcpy(&dds[0], "DDS ", 4);
  const struct {
    const char* name;
    std::string image;
    bool textured;
  } cases[] = {{"png", std::string(png.begin(), png.end()), true}, {"dds", dds, false}};
  ConsoleCapture console;
  for (const auto& c : cases) {
    std::string atlas = skeltest::Atlas();
    atlas.replace(0, strlen("page.png"), std::string(c.name) + ".img");
    files.WriteFile(art + c.name + ".json", skeltest::Json());
    files.WriteFile(art + c.name + ".atlas", atlas);
    files.WriteFile(art + c.name + ".img", c.image);
    const int32_t index = Sprite_Add((std::string("art/") + c.name + ".json").c_str(), 1, false, false, 0, 0);
    ASSERT_GE(index, 0) << c.name;
    const auto* skeleton = static_cast<const CSkeletonSprite*>(Sprite_Get(index)->skeleton);
    ASSERT_NE(skeleton, nullptr) << c.name;
    EXPECT_EQ(skeleton->GetAtlasPageTexture(0) >= 0, c.textured) << c.name;
  }
  EXPECT_FALSE(console.Has("page image")) << "a dropped page says nothing";
}

// A package skeleton whose block has no page records reads its page images
// as files, as a skeleton loaded from files does.
TEST_F(SkeletonDraw, APackageSkeletonWithoutPageRecordsReadsItsPageFiles) {
  SaveFiles files;
  files.Start();
  const std::vector<uint8_t> png = pack::EncodePng(4, 2, reinterpret_cast<const uint8_t*>(kPage));
  files.WriteFile(files.save + "/page.png", std::string(png.begin(), png.end()));
  pack::Builder b;
  pack::WriteGeneral(b, pack::GeneralInfo());
  std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, {spritetest::Entry(0, 0, 4, 2)});
  pack::WriteTexturePages(b, {{0, 0, 4, 2, 0, png}});
  pack::SpriteInfo s = skeltest::SpriteInfo("sSkel", entries[0]);
  s.kindData = pack::SkeletonBlock(skeltest::Json(), skeltest::Atlas(), {});
  pack::WriteSprites(b, {s});
  const std::vector<uint8_t> file = b.Build();
  data_.reset(new uint8_t[file.size()]);
  std::memcpy(data_.get(), file.data(), file.size());
  ASSERT_TRUE(DataPackage_ProcessChunks(data_.get(), file.size()));
  const auto* skeleton = static_cast<const CSkeletonSprite*>(Sprite_Get(0)->skeleton);
  ASSERT_NE(skeleton, nullptr);
  ASSERT_TRUE(skeleton->IsLoaded());
  EXPECT_GE(skeleton->GetAtlasPageTexture(0), 0);
  DrawSkeleton(20, 20, 0);
  EXPECT_EQ(Pixel(19, 19), kRed);
}

// A skeleton whose setup pose shows nothing in any skin has no setup size:
// its sprite stays 1 x 1, whatever size the data declares.
TEST_F(SkeletonDraw, ASkeletonShowingNothingIsOneByOne) {
  SaveFiles files;
  files.Start();
  const std::string art = files.save + "/art/";
  files.WriteFile(art + "bare.json",
                  R"({"skeleton": {"width": 50, "height": 40}, "bones": [{"name": "root"}],
                      "slots": [{"name": "body", "bone": "root"}]})");
  files.WriteFile(art + "bare.atlas", skeltest::Atlas());
  const int32_t index = Sprite_Add("art/bare.json", 1, false, false, 0, 0);
  ASSERT_GE(index, 0);
  const CSprite* s = Sprite_Get(index);
  EXPECT_EQ(s->kind, kSpriteKindSkeleton);
  EXPECT_EQ(s->width, 1);
  EXPECT_EQ(s->height, 1);
  Sprite_InitTable();
  files.Stop();
}

TEST_F(SkeletonDraw, SpriteFilesLoadTheSkeletonBesideThem) {
  SaveFiles files;
  files.Start();
  const std::string art = files.save + "/art/";
  files.WriteFile(art + "hero.json", skeltest::Json());
  files.WriteFile(art + "hero.atlas", skeltest::Atlas());
  const std::vector<uint8_t> png = pack::EncodePng(4, 2, reinterpret_cast<const uint8_t*>(kPage));
  files.WriteFile(art + "page.png", std::string(png.begin(), png.end()));
  files.WriteFile(art + "broken.json", "{\"bones\": []}");
  files.WriteFile(art + "broken.atlas", skeltest::Atlas());

  const int32_t index = Sprite_Add("art/hero.json", 1, false, false, 0, 0);
  ASSERT_GE(index, 0);
  CSprite* s = Sprite_Get(index);
  EXPECT_EQ(s->kind, kSpriteKindSkeleton);
  EXPECT_EQ(s->frameCount, 0x7FFFFFFF);
  // The setup pose's extent of the drawn attachments: the 8 x 8 body about
  // the root and the 4 x 4 arm 10 to the right (-4 .. 12, -4 .. 4); the
  // bounding box attachment does not count.
  EXPECT_EQ(s->width, 16);
  EXPECT_EQ(s->height, 8);
  EXPECT_EQ(s->bboxLeft, -4);
  EXPECT_EQ(s->bboxRight, 12);
  s->DrawExt(0, 10, 12, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Pixel(7, 9), kRed);
  EXPECT_EQ(Pixel(19, 11), kGreen);

  // Replaced, the sprite has new data: an instance showing it in the room
  // gets its box made again, and a new skeleton instance over that data.
  {
    CInstance inst(10, 12, 100001, 0, false);
    inst.spriteIndex = index;
    CRoom room(0);
    CRoom* const previous = CurrentRoom;
    room.activeHead = &inst;
    CurrentRoom = &room;
    const CSkeletonInstance* before = Instance_GetSkeleton(&inst);
    ASSERT_NE(before, nullptr);
    const uint32_t serial = before->serial;
    inst.instanceFlags &= ~kInstBoxDirty;
    const bool replaced = Sprite_Replace(index, "art/hero.json", 1, false, false, 0, 0);
    CurrentRoom = previous;
    room.activeHead = nullptr;
    ASSERT_TRUE(replaced);
    EXPECT_NE(inst.instanceFlags & kInstBoxDirty, 0u);
    const CSkeletonInstance* after = Instance_GetSkeleton(&inst);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->serial, serial);
    EXPECT_EQ(after->data, static_cast<CSkeletonSprite*>(Sprite_Get(index)->skeleton)->data);
    Instance_FreeSkeleton(&inst);
  }

  const int32_t size = Sprite_TableSize();
  EXPECT_EQ(Sprite_Add("art/broken.json", 1, false, false, 0, 0), -1);
  EXPECT_EQ(Sprite_TableSize(), size);

  // In the background (with and without the pages decoded ahead): the sprite
  // is a skeleton once the texture load manager has applied the request.
  for (const bool prefetch : {false, true}) {
    const int32_t later = Sprite_AddAsync("art/hero.json", 1, 0, 0, prefetch);
    ASSERT_GE(later, 0);
    EXPECT_NE(Sprite_Get(later)->kind, kSpriteKindSkeleton);
    // Page files are read and decoded on job workers: the frames poll.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         g_SpriteLoadListed.load() > 0 && std::chrono::steady_clock::now() < end;) {
      TextureLoadManager::UpdateSpriteRequests();
      std::this_thread::yield();
    }
    EXPECT_EQ(g_SpriteLoadListed.load(), 0);
    ASSERT_EQ(Sprite_Get(later)->kind, kSpriteKindSkeleton) << prefetch;
    Draw_Clear(kBlack);
    Sprite_Get(later)->DrawExt(0, 10, 12, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Pixel(7, 9), kRed) << prefetch;
    EXPECT_EQ(Pixel(19, 11), kGreen) << prefetch;
  }

  Sprite_InitTable();
  files.Stop();
}

// sprite_add_ext of a ".json" file returns before its files are read: the two
// texts are read on job workers and a job builds the skeleton, which the
// frames then finish; a JSON that does not read reports the reader's error.
TEST_F(SkeletonDraw, BackgroundSkeletonLoadsReadAndParseOnJobWorkers) {
  SaveFiles files;
  files.Start();
  const std::string art = files.bundle + "/art/";
  files.WriteFile(art + "hero.json", skeltest::Json());
  files.WriteFile(art + "hero.atlas", skeltest::Atlas());
  const std::vector<uint8_t> png = pack::EncodePng(4, 2, reinterpret_cast<const uint8_t*>(kPage));
  files.WriteFile(art + "page.png", std::string(png.begin(), png.end()));
  files.WriteFile(art + "bad.json", "{ \"bones\": [ no json here");
  files.WriteFile(art + "bad.atlas", skeltest::Atlas());
  auto frames = [] {
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         g_SpriteLoadListed.load() > 0 && std::chrono::steady_clock::now() < end;) {
      TextureLoadManager::UpdateSpriteRequests();
      std::this_thread::yield();
    }
    EXPECT_EQ(g_SpriteLoadListed.load(), 0);
  };
  // Job ids come from one counter: the jobs queued inside the call lie
  // between two markers (the two reads and the job that builds the skeleton).
  JobManager* jobs = Runner_Jobs();
  const int64_t before = jobs->Submit([](void*) {}, nullptr, nullptr, -1, nullptr, 0, false);
  int32_t index = -1;
  {
    ConsoleCapture console;
    index = Sprite_AddAsync("art/hero.json", 1, 0, 0, true);
    EXPECT_EQ(console.text.find("Default skin name"), std::string::npos) << "nothing is parsed in the call";
  }
  const int64_t after = jobs->Submit([](void*) {}, nullptr, nullptr, -1, nullptr, 0, false);
  EXPECT_GE(after - before, 4);
  ASSERT_GE(index, 0);
  frames();
  ASSERT_EQ(Sprite_Get(index)->kind, kSpriteKindSkeleton);
  Draw_Clear(kBlack);
  Sprite_Get(index)->DrawExt(0, 10, 12, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Pixel(7, 9), kRed);
  EXPECT_EQ(Pixel(19, 11), kGreen);

  ConsoleCapture console;
  const int32_t bad = Sprite_AddAsync("art/bad.json", 1, 0, 0, false);
  ASSERT_GE(bad, 0);
  frames();
  EXPECT_NE(console.text.find("Error: "), std::string::npos);
  EXPECT_NE(Sprite_Get(bad)->kind, kSpriteKindSkeleton);
  AsyncEvent_FreeAll();
  Sprite_InitTable();
  files.Stop();
}

}  // namespace
