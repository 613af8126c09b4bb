// Drawing sprites from texture pages, read back from the headless device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/gfx/Texture.h"
#include "runner/object/Instance.h"
#include "runner/room/Asset.h"
#include "runner/room/Room.h"
#include "runner/run/DataPackage.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/sprite/SpriteFixture.h"
#include "tests/sprite/SpriteGfxFixture.h"
#include "tools/pack/Chunks_Texture.h"
#include "tests/support/ProfiledSections.h"

using gfxtest::Rgba;
using spritetest::Call;

namespace {

constexpr uint32_t kRed = Rgba(255, 0, 0, 255);
constexpr uint32_t kGreen = Rgba(0, 255, 0, 255);
constexpr uint32_t kBlue = Rgba(0, 0, 255, 255);
constexpr uint32_t kWhite = Rgba(255, 255, 255, 255);
constexpr uint32_t kYellow = Rgba(255, 255, 0, 255);
constexpr uint32_t kBlack = Rgba(0, 0, 0, 255);

// One 4 x 2 page: frame 0 on the left (red, green over blue, white), frame 1
// on the right (yellow).
const uint32_t kPage[8] = {kRed, kGreen, kYellow, kYellow, kBlue, kWhite, kYellow, kYellow};

RValue SpriteRef(int32_t index) {
  RValue v{};
  Value_InitRefTyped(&v, REF_SPRITE, index);
  return v;
}

// One row of the screen as letters: R G Y B W for the colours, . for black.
std::string Row(const std::vector<uint32_t>& px, int y, int x0, int x1) {
  std::string out;
  for (int x = x0; x < x1; ++x) {
    const uint32_t c = px[size_t(y) * gfxtest::kSize + size_t(x)];
    out += c == kRed ? 'R' : c == kGreen ? 'G' : c == kYellow ? 'Y' : c == kBlue ? 'B' : c == kWhite ? 'W' : c == kBlack ? '.' : '?';
  }
  return out;
}

class SpriteDraw : public spritetest::SpriteGfxTest {
 protected:
  void SetUp() override {
    SpriteGfxTest::SetUp();
    Sprite_InitTable();
  }
  void TearDown() override {
    Sprite_InitTable();
    SpriteGfxTest::TearDown();
  }

  // Loads a package of the page, two entries and the sprites.
  void Load(std::vector<pack::SpriteInfo> (*sprites)(const std::vector<pack::Label>&)) {
    Load(sprites, kPage, 4, 2, {spritetest::Entry(0, 0, 2, 2), spritetest::Entry(2, 0, 2, 2)});
  }
  void Load(std::vector<pack::SpriteInfo> (*sprites)(const std::vector<pack::Label>&), const uint32_t* page,
            int width, int height, const std::vector<pack::TexturePageEntryInfo>& entryInfos) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, entryInfos);
    std::vector<pack::TexturePageInfo> pages(1);
    pages[0] = {0, 0, uint32_t(width), uint32_t(height), 0,
                pack::EncodePng(width, height, reinterpret_cast<const uint8_t*>(page))};
    pack::WriteTexturePages(b, pages);
    pack::WriteSprites(b, sprites(entries));
    const std::vector<uint8_t> file = b.Build();
    data_.reset(new uint8_t[file.size()]);
    std::memcpy(data_.get(), file.data(), file.size());
    ASSERT_TRUE(DataPackage_ProcessChunks(data_.get(), file.size()));
  }

  // The usual test sprite: 2 x 2, two frames, origin (1, 1).
  static std::vector<pack::SpriteInfo> TwoFrames(const std::vector<pack::Label>& e) {
    pack::SpriteInfo s;
    s.name = "sQuad";
    s.width = s.height = 2;
    s.bboxRight = s.bboxBottom = 1;
    s.originX = s.originY = 1;
    s.frames = {e[0], e[1]};
    return {s};
  }

  std::unique_ptr<uint8_t[]> data_;
};

TEST_F(SpriteDraw, DrawSpritePicksTheFrameAndPlacesTheOrigin) {
  Load(TwoFrames);
  Call("draw_sprite", {SpriteRef(0), vt::Real(0), vt::Real(10), vt::Real(10)});
  Call("draw_sprite", {SpriteRef(0), vt::Real(-1), vt::Real(20), vt::Real(10)});   // the last frame
  Call("draw_sprite", {SpriteRef(0), vt::Real(2.7), vt::Real(10), vt::Real(20)});  // wraps to frame 0
  const std::vector<uint32_t> px = Screen();
  auto at = [&](int x, int y) { return px[size_t(y) * gfxtest::kSize + size_t(x)]; };
  EXPECT_EQ(at(9, 9), kRed);
  EXPECT_EQ(at(10, 9), kGreen);
  EXPECT_EQ(at(9, 10), kBlue);
  EXPECT_EQ(at(10, 10), kWhite);
  EXPECT_EQ(at(11, 11), kBlack);
  EXPECT_EQ(at(8, 8), kBlack);
  EXPECT_EQ(at(19, 9), kYellow);
  EXPECT_EQ(at(9, 19), kRed);
}

// A frame drawn on a half pixel: every pixel centre lies on a texel edge.
// Each pixel takes one whole texel of the frame, as at the whole pixel up and
// left, and never the page's yellow around it, wherever on a target as wide
// as the game's it lands.
TEST_F(SpriteDraw, AFrameOnHalfPixelsShowsAsAtTheWholePixelBeside) {
  // An 8 x 8 yellow page with a 3 x 3 frame at (2, 2): red in its top-left
  // corner, white elsewhere.
  std::vector<uint32_t> page(64, kYellow);
  for (int y = 2; y < 5; ++y)
    for (int x = 2; x < 5; ++x) page[size_t(y) * 8 + size_t(x)] = x == 2 && y == 2 ? kRed : kWhite;
  Load(
      [](const std::vector<pack::Label>& e) {
        pack::SpriteInfo sp;
        sp.name = "sBlock";
        sp.width = sp.height = 3;
        sp.frames = {e[0]};
        return std::vector<pack::SpriteInfo>{sp};
      },
      page.data(), 8, 8, {spritetest::Entry(2, 2, 3, 3)});
  constexpr int kW = 320, kH = 16;
  const int32_t s = Surface_Create(kW, kH, -1, 6);
  ASSERT_GE(s, 0);
  ASSERT_TRUE(Surface_SetTarget(s, -1));
  // The 5 x 5 pixels around the frame drawn at (x, y), from (left, 9).
  auto drawn = [&](float x, float y, int left) {
    Draw_Clear(kBlack);
    Call("draw_sprite", {SpriteRef(0), vt::Real(0), vt::Real(x), vt::Real(y)});
    uint8_t* px = GR_Texture_ReadPixels(Surface_GetColourGpu(s), 0, 0, kW, kH);
    std::vector<uint32_t> words(size_t(kW) * kH);
    if (px != nullptr) std::memcpy(words.data(), px, words.size() * 4);
    delete[] px;
    std::vector<std::string> rows;
    for (int y = 9; y < 14; ++y) {
      std::string row;
      for (int i = left; i < left + 5; ++i) {
        const uint32_t c = words[size_t(y) * kW + size_t(i)];
        row += c == kRed ? 'R' : c == kYellow ? 'Y' : c == kWhite ? 'W' : c == kBlack ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  };
  for (float x : {10.5f, 157.5f, 301.5f}) {
    SCOPED_TRACE(x);
    const int left = int(x) - 1;
    EXPECT_EQ(drawn(x, 10.5f, left), (std::vector<std::string>{".....", ".RWW.", ".WWW.", ".WWW.", "....."}));
    EXPECT_EQ(drawn(x, 10.5f, left), drawn(x - 0.5f, 10, left));
  }
  Surface_ResetTarget();
}

TEST_F(SpriteDraw, DrawSpriteExtScalesMirrorsAndBlends) {
  Load(TwoFrames);
  // Scale 3 about the origin (1, 1): covers 7..13.
  Call("draw_sprite_ext", {SpriteRef(0), vt::Real(0), vt::Real(10), vt::Real(10), vt::Real(3), vt::Real(3),
                           vt::Real(0), vt::Real(0xFFFFFF), vt::Real(1)});
  // Mirrored and tinted red: the green texel moves left and turns black,
  // the white one turns red.
  Call("draw_sprite_ext", {SpriteRef(0), vt::Real(0), vt::Real(24), vt::Real(24), vt::Real(-2), vt::Real(2),
                           vt::Real(0), vt::Real(0x0000FF), vt::Real(1)});
  const std::vector<uint32_t> px = Screen();
  auto at = [&](int x, int y) { return px[size_t(y) * gfxtest::kSize + size_t(x)]; };
  EXPECT_EQ(at(7, 7), kRed);
  EXPECT_EQ(at(9, 9), kRed);
  EXPECT_EQ(at(10, 7), kGreen);
  EXPECT_EQ(at(12, 12), kWhite);
  EXPECT_EQ(at(13, 13), kBlack);
  EXPECT_EQ(at(22, 22), kBlack);  // green under a red tint
  EXPECT_EQ(at(25, 22), kRed);    // red stays red
  EXPECT_EQ(at(22, 25), kRed);    // white under a red tint
  EXPECT_EQ(at(25, 25), kBlack);  // blue under a red tint
}

TEST_F(SpriteDraw, DrawSelfUsesTheInstanceImage) {
  Load(TwoFrames);
  CInstance inst(5, 5, 100001, 0, false);
  inst.spriteIndex = 0;
  inst.imageIndex = 1;
  inst.imageXScale = 2;
  inst.imageYScale = 2;
  Draw_Self(&inst);
  // A negative sub-image with an instance as self takes its image index.
  auto drawSprite = [&](float x, float y) {
    spritetest::EnsureBuiltins();
    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName("draw_sprite", &id));
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue args[4] = {SpriteRef(0), vt::Real(-1), vt::Real(x), vt::Real(y)};
    RValue result = vt::Undefined();
    routine(&result, &inst, nullptr, 4, args);
  };
  drawSprite(20, 20);
  inst.imageIndex = 0;
  drawSprite(28, 20);
  const std::vector<uint32_t> px = Screen();
  auto at = [&](int x, int y) { return px[size_t(y) * gfxtest::kSize + size_t(x)]; };
  EXPECT_EQ(at(3, 3), kYellow);
  EXPECT_EQ(at(6, 6), kYellow);
  EXPECT_EQ(at(7, 7), kBlack);
  EXPECT_EQ(at(19, 19), kYellow);
  EXPECT_EQ(at(27, 19), kRed);
}

TEST_F(SpriteDraw, PartsStretchingAndMissingSprites) {
  Load(TwoFrames);
  // The bottom-right texel of frame 0 alone, at (2, 2).
  Call("draw_sprite_part", {SpriteRef(0), vt::Real(0), vt::Real(1), vt::Real(1), vt::Real(1), vt::Real(1),
                            vt::Real(2), vt::Real(2)});
  // Stretched to 4 x 2 from (10, 0), ignoring the origin.
  Call("draw_sprite_stretched", {SpriteRef(0), vt::Real(0), vt::Real(10), vt::Real(0), vt::Real(4), vt::Real(2)});
  const std::vector<uint32_t> px = Screen();
  auto at = [&](int x, int y) { return px[size_t(y) * gfxtest::kSize + size_t(x)]; };
  EXPECT_EQ(at(2, 2), kWhite);
  EXPECT_EQ(at(1, 1), kBlack);
  EXPECT_EQ(at(3, 2), kBlack);
  EXPECT_EQ(at(11, 0), kRed);
  EXPECT_EQ(at(12, 0), kGreen);
  EXPECT_EQ(at(13, 1), kWhite);
  EXPECT_EQ(at(14, 0), kBlack);

  Call("draw_sprite", {vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(0)});
  EXPECT_FALSE(Reported("Unable to render sprite"));
  Sprite_Delete(0);
  Call("draw_sprite_ext", {vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(1), vt::Real(1),
                           vt::Real(0), vt::Real(0), vt::Real(1)});
  EXPECT_TRUE(Reported("Unable to render sprite 0"));
}

// The culling sphere is centred on the origin: a sprite whose origin is far
// outside the view is still drawn when its image reaches into it.
TEST_F(SpriteDraw, CullingKeepsImagesThatReachTheView) {
  Load([](const std::vector<pack::Label>& e) {
    std::vector<pack::SpriteInfo> list = TwoFrames(e);
    list[0].originX = list[0].originY = -60;
    return list;
  });
  Call("draw_sprite", {SpriteRef(0), vt::Real(0), vt::Real(-50), vt::Real(-50)});
  Call("draw_sprite_ext", {SpriteRef(0), vt::Real(0), vt::Real(-40), vt::Real(-50), vt::Real(1), vt::Real(1),
                           vt::Real(0), vt::Real(0xFFFFFF), vt::Real(1)});
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(Row(px, 10, 10, 22), "RG........RG");
}

// Frames read back from their page: the trimmed image in place inside the
// untrimmed frame, scaled when the page holds it smaller.
TEST_F(SpriteDraw, FrameBitmapsComeBackFromThePage) {
  pack::TexturePageEntryInfo trimmed = spritetest::Entry(0, 0, 2, 2);
  trimmed.targetX = 1, trimmed.targetY = 2, trimmed.boundingWidth = 4, trimmed.boundingHeight = 4;
  pack::TexturePageEntryInfo doubled = spritetest::Entry(0, 0, 2, 2);
  doubled.targetWidth = doubled.targetHeight = 4;
  Load(TwoFrames, kPage, 4, 2, {trimmed, doubled});
  CSprite* s = Sprite_Get(0);
  auto argb = [](uint32_t rgba) {
    return (rgba & 0xFF000000u) | (rgba & 0xFF) << 16 | (rgba & 0xFF00) | (rgba >> 16 & 0xFF);
  };
  std::unique_ptr<CBitmap32> a(GenerateBitmapDataForFrame(s, 0));
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetWidth(), 4);
  ASSERT_EQ(a->GetHeight(), 4);
  const uint32_t* p = a->GetBits().pixels;
  EXPECT_EQ(p[0], 0u);
  EXPECT_EQ(p[2 * 4 + 1], argb(kRed));
  EXPECT_EQ(p[2 * 4 + 2], argb(kGreen));
  EXPECT_EQ(p[3 * 4 + 1], argb(kBlue));
  EXPECT_EQ(p[3 * 4 + 2], argb(kWhite));
  std::unique_ptr<CBitmap32> b(GenerateBitmapDataForFrame(s, 1));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->GetWidth(), 4);  // target twice the source: every texel doubled
  EXPECT_EQ(b->GetBits().pixels[1], argb(kRed));
  EXPECT_EQ(b->GetBits().pixels[2], argb(kGreen));
  EXPECT_EQ(b->GetBits().pixels[3 * 4 + 3], argb(kWhite));
  EXPECT_EQ(GenerateBitmapDataForFrame(s, 2), nullptr);
  // The automatic box is the union of the frames' opaque pixels.
  s->bboxMode = kBBoxManual;
  s->SetBBoxMode(kBBoxAutomatic);
  EXPECT_EQ(s->bboxLeft, 0);
  EXPECT_EQ(s->bboxTop, 0);
  EXPECT_EQ(s->bboxRight, 3);
  EXPECT_EQ(s->bboxBottom, 3);
  EXPECT_EQ(s->bitmaps, nullptr);  // made for the computation only
}

TEST_F(SpriteDraw, StateAndClearBuiltinsCheckTheirArguments) {
  Call("draw_set_color", {vt::Real(0x123456)});
  RValue colour = Call("draw_get_colour");
  EXPECT_EQ(Value_ToReal(&colour), 0x123456);
  Call("draw_clear_depth", {vt::Real(1), vt::Real(2)});
  EXPECT_TRUE(Reported("draw_clear_depth() - should be passed a single parameter"));
  Call("draw_clear_ext", {vt::Real(0xFFFFFF)});
  EXPECT_TRUE(Reported("draw_clear_ext() - argument alpha must be specified if argument col is not undefined"));
  EXPECT_EQ(Pixel(0, 0), kBlack);  // nothing cleared
  Call("draw_clear_ext", {vt::Undefined(), vt::Real(1)});
  EXPECT_TRUE(Reported("draw_clear_ext() - argument col must be specified if argument alpha is not undefined"));
  Call("draw_clear_ext", {vt::Real(0x00FF00), vt::Real(1)});
  EXPECT_EQ(Pixel(0, 0), kGreen);
  // The colour's top byte is kept and joins the alpha, as draw_clear_alpha
  // does.
  Call("draw_clear_ext", {vt::Real(0x4000FF00), vt::Real(0)});
  EXPECT_EQ(Pixel(0, 0), Rgba(0, 255, 0, 0x40));
  Call("draw_clear_alpha", {vt::Real(0x4000FF00), vt::Real(0)});
  EXPECT_EQ(Pixel(0, 0), Rgba(0, 255, 0, 0x40));
}

// Tiling needs a room to cover: without one nothing is drawn.
TEST_F(SpriteDraw, TiledSpritesNeedARoom) {
  Load(TwoFrames);
  ASSERT_EQ(CurrentRoom, nullptr);
  Call("draw_sprite_tiled", {SpriteRef(0), vt::Real(0), vt::Real(0), vt::Real(0)});
  EXPECT_EQ(Row(Screen(), 0, 0, 4), "....");
}

// A 6 x 1 frame: borders of 2 (red red | green yellow | blue blue).
const uint32_t kStrip[6] = {kRed, kRed, kGreen, kYellow, kBlue, kBlue};

std::vector<pack::SpriteInfo> Panel(const std::vector<pack::Label>& e) {
  pack::SpriteInfo s;
  s.name = "sPanel";
  s.width = 6, s.height = 1;
  s.bboxRight = 5;
  s.frames = {e[0]};
  s.hasNineSlice = true;
  s.nineSlice = {2, 0, 2, 0, true, {0, 0, 0, 0, 0}};
  return {s};
}

TEST_F(SpriteDraw, NineSliceCellsFillTheDrawnSize) {
  Load(Panel, kStrip, 6, 1, {spritetest::Entry(0, 0, 6, 1)});
  CSprite* s = Sprite_Get(0);
  ASSERT_NE(s->nineSlice, nullptr);
  const uint32_t white = 0xFFFFFF;
  s->DrawStretched(0, 0, 0, 10, 1, white, 1);   // centre stretched
  s->DrawStretched(0, 0, 1, 3, 1, white, 1);    // narrower than both borders
  s->DrawStretched(0, 0, 2, 1, 1, white, 1);    // narrower than the left border
  s->DrawExt(0, 20, 3, -10.0f / 6, 1, 0, white, 1);  // mirrored
  int32_t modes[5] = {0, 0, 0, 0, kNineSliceRepeat};
  s->nineSlice->SetTileModes(modes);
  s->DrawStretched(0, 0, 4, 11, 1, white, 1);
  modes[4] = kNineSliceMirror;
  s->nineSlice->SetTileModes(modes);
  s->DrawStretched(0, 0, 5, 11, 1, white, 1);
  modes[4] = kNineSliceHidden;
  s->nineSlice->SetTileModes(modes);
  s->DrawStretched(0, 0, 6, 10, 1, white, 1);
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(Row(px, 0, 0, 11), "RRGGGYYYBB.");
  EXPECT_EQ(Row(px, 1, 0, 4), "RRB.");
  EXPECT_EQ(Row(px, 2, 0, 3), "R..");
  EXPECT_EQ(Row(px, 3, 9, 21), ".BBYYYGGGRR.");
  EXPECT_EQ(Row(px, 4, 0, 12), "RRGYGYGYGBB.");
  EXPECT_EQ(Row(px, 5, 0, 12), "RRGYYGGYYBB.");
  EXPECT_EQ(Row(px, 6, 0, 11), "RR......BB.");
  // Parts of a nine-slice sprite are refused.
  Call("draw_sprite_part", {SpriteRef(0), vt::Real(0), vt::Real(0), vt::Real(0), vt::Real(1), vt::Real(1),
                            vt::Real(0), vt::Real(8)});
  EXPECT_TRUE(Reported("This function can't be used to draw sprites that have nine-slice drawing enabled"));
}

}  // namespace

namespace {

// A copy of a package sprite gets its frames read back from the page: it
// owns its entries and textures, and draws the same pixels; the original's
// page and entries stay as they were.
TEST_F(SpriteDraw, DuplicatedSpritesDrawTheSamePixelsFromTexturesOfTheirOwn) {
  Load(TwoFrames);
  const int32_t copy = Sprite_Duplicate(0);
  ASSERT_EQ(copy, 1);
  const CSprite* s = Sprite_Get(0);
  const CSprite* d = Sprite_Get(copy);
  EXPECT_STREQ(d->name, "__newsprite1");
  EXPECT_EQ(d->index, copy);
  EXPECT_TRUE(d->ownsFrames);
  EXPECT_FALSE(s->ownsFrames);
  ASSERT_EQ(d->frameCount, 2);
  ASSERT_EQ(d->bitmapCount, 2);
  EXPECT_EQ(d->originX, 1);
  EXPECT_EQ(d->bboxRight, 1);
  for (int32_t f = 0; f < 2; ++f) {
    EXPECT_NE(d->frames[f]->texturePage, s->frames[f]->texturePage);
    EXPECT_EQ(d->frames[f]->targetWidth, 2);
    std::unique_ptr<CBitmap32> a(GenerateBitmapDataForFrame(s, f));
    std::unique_ptr<CBitmap32> b(GenerateBitmapDataForFrame(d, f));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetWidth(), a->GetWidth());
    ASSERT_EQ(b->GetHeight(), a->GetHeight());
    EXPECT_EQ(std::memcmp(a->GetBits().pixels, b->GetBits().pixels, size_t(a->GetWidth() * a->GetHeight()) * 4), 0);
  }
  Call("draw_sprite", {SpriteRef(0), vt::Real(0), vt::Real(5), vt::Real(5)});
  Call("draw_sprite", {SpriteRef(copy), vt::Real(0), vt::Real(15), vt::Real(5)});
  Call("draw_sprite", {SpriteRef(copy), vt::Real(1), vt::Real(25), vt::Real(5)});
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(Row(px, 4, 4, 6), "RG");
  EXPECT_EQ(Row(px, 5, 4, 6), "BW");
  EXPECT_EQ(Row(px, 4, 14, 16), "RG");
  EXPECT_EQ(Row(px, 5, 14, 16), "BW");
  EXPECT_EQ(Row(px, 4, 24, 26), "YY");
  // The copy outlives its source.
  EXPECT_TRUE(Sprite_Delete(0));
  Call("draw_sprite", {SpriteRef(copy), vt::Real(0), vt::Real(15), vt::Real(15)});
  EXPECT_EQ(Row(Screen(), 15, 14, 16), "BW");
}

// A frame stored at half size on its page keeps its drawn size in the copy:
// the width scale applies to both sides of the new entry.
TEST_F(SpriteDraw, DuplicatesOfScaledFramesScaleTheirEntries) {
  pack::TexturePageEntryInfo doubled = spritetest::Entry(0, 0, 2, 2);
  doubled.targetWidth = doubled.targetHeight = 4;
  Load(TwoFrames, kPage, 4, 2, {doubled, spritetest::Entry(2, 0, 2, 2)});
  const int32_t copy = Sprite_Duplicate(0);
  const CSprite* d = Sprite_Get(copy);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->ownsFrames);
  EXPECT_EQ(d->bitmaps[0]->GetWidth(), 4);
  EXPECT_EQ(d->frames[0]->targetWidth, 8);
  EXPECT_EQ(d->frames[0]->targetHeight, 8);
  EXPECT_EQ(d->frames[0]->boundingWidth, 8);
  EXPECT_EQ(d->frames[0]->boundingHeight, 8);
  EXPECT_EQ(d->frames[1]->targetWidth, 2);
}

}  // namespace

namespace {

// An image from rows of letters: R G B W Y opaque colours, '.' clear.
std::unique_ptr<TBitmap> Image(const std::vector<std::string>& rows) {
  const int w = int(rows[0].size()), h = int(rows.size());
  CBitmap32 b(w, h, 0);
  uint32_t* px = b.GetBits().pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const char c = rows[size_t(y)][size_t(x)];
      px[y * w + x] = c == 'R' ? 0xFFFF0000u : c == 'G' ? 0xFF00FF00u : c == 'B' ? 0xFF0000FFu
                    : c == 'W' ? 0xFFFFFFFFu : c == 'Y' ? 0xFFFFFF00u : 0u;
    }
  }
  return std::unique_ptr<TBitmap>(b.CreateTBitmap());
}

// A sprite made from an image draws it in its colours; frames added later are
// fitted to its size and widen the automatic box only by their opaque pixels.
TEST_F(SpriteDraw, SpritesFromImagesGrowFrameByFrame) {
  CSprite* s = Sprite_Get(Sprite_CreateEmpty());
  s->SetFromBitmap(Image({"....", ".RG.", ".BW.", "...."}).get(), kCollisionMask, true, false, false, 0, 0, true);
  EXPECT_STREQ(s->name, "__newsprite0");
  EXPECT_EQ(s->width, 4);
  EXPECT_EQ(s->frameCount, 1);
  EXPECT_TRUE(s->ownsFrames);
  EXPECT_EQ(s->bboxLeft, 1);
  EXPECT_EQ(s->bboxRight, 2);
  ASSERT_NE(s->GetMaskData(0), nullptr);

  // 8 x 8 with one opaque 2 x 2 block in the corner: halved to 4 x 4.
  s->AddFrameFromBitmap(Image({"YY......", "YY......", "........", "........", "........", "........", "........",
                               "........"})
                            .get(),
                        true, false, true);
  EXPECT_EQ(s->frameCount, 2);
  EXPECT_EQ(s->bitmaps[1]->GetWidth(), 4);
  EXPECT_EQ(s->bboxLeft, 0);
  EXPECT_EQ(s->bboxTop, 0);
  EXPECT_EQ(s->bboxRight, 2);
  EXPECT_EQ(s->bboxBottom, 2);
  EXPECT_EQ(s->maskCount, 2);

  RenderStateManager::SetState(RS_ALPHABLENDENABLE, 1);  // clear pixels leave the black background
  Call("draw_sprite", {SpriteRef(0), vt::Real(0), vt::Real(4), vt::Real(4)});
  Call("draw_sprite", {SpriteRef(0), vt::Real(1), vt::Real(12), vt::Real(4)});
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(Row(px, 5, 4, 8), ".RG.");
  EXPECT_EQ(Row(px, 6, 4, 8), ".BW.");
  EXPECT_EQ(Row(px, 4, 12, 16), "Y...");
  EXPECT_EQ(Row(px, 5, 12, 16), "....");

  std::unique_ptr<TBitmap> copy(s->GetFrameBitmapCopy(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetWidth(), 4);
  EXPECT_EQ(s->GetFrameBitmapCopy(2), nullptr);
}

// Merging fits the merged frames to the destination's size; a destination
// from the package is refused and both sprites stay as they were.
TEST_F(SpriteDraw, MergedFramesAreStretchedAndPackageDestinationsRefused) {
  Load(TwoFrames);
  const int32_t big = Sprite_CreateEmpty();
  CSprite* d = Sprite_Get(big);
  d->SetFromBitmap(Image({"WWWW", "WWWW", "WWWW", "WWWW"}).get(), kCollisionMask, false, false, false, 0, 0, true);
  ASSERT_TRUE(d->AddFromSprite(Sprite_Get(0)));
  ASSERT_EQ(d->frameCount, 3);
  ASSERT_EQ(d->bitmapCount, 3);
  EXPECT_EQ(d->bitmaps[1]->GetWidth(), 4);
  EXPECT_EQ(d->bitmaps[2]->GetHeight(), 4);
  Call("draw_sprite", {SpriteRef(big), vt::Real(1), vt::Real(4), vt::Real(4)});
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(Row(px, 4, 4, 8), "RRGG");
  EXPECT_EQ(Row(px, 7, 4, 8), "BBWW");

  CSprite* package = Sprite_Get(0);
  const int32_t frames = package->frameCount;
  EXPECT_FALSE(package->AddFromSprite(d));
  EXPECT_TRUE(Reported("sprite_merge() requires the destination sprite to have been either duplicated or loaded "
                       "dynamically"));
  EXPECT_EQ(package->frameCount, frames);
  EXPECT_EQ(d->frameCount, 3);
}

// A copy assigned from a package sprite shares the package's entries;
// clearing the copy leaves them intact for the original.
TEST_F(SpriteDraw, AssignedPackageFramesAreSharedAndSurviveTheCopy) {
  Load(TwoFrames);
  const int32_t copy = Sprite_CreateEmpty();
  ASSERT_TRUE(Sprite_Assign(copy, 0));
  CSprite* d = Sprite_Get(copy);
  EXPECT_FALSE(d->ownsFrames);
  EXPECT_EQ(d->frames[0], Sprite_Get(0)->frames[0]);
  d->Clear();
  EXPECT_EQ(Sprite_Get(0)->frames[0]->sourceWidth, 2);
  Call("draw_sprite", {SpriteRef(0), vt::Real(0), vt::Real(5), vt::Real(5)});
  EXPECT_EQ(Row(Screen(), 4, 4, 6), "RG");
}

// A copy of a package sprite (its frames only textures on the package's
// pages) merged with a package sprite keeps its own frames and draws the
// merged ones; clearing it leaves the package entries intact.
TEST_F(SpriteDraw, MergingPackageFramesIntoACopyKeepsEveryFrame) {
  Load(TwoFrames);
  const int32_t copy = Sprite_CreateEmpty();
  ASSERT_TRUE(Sprite_Assign(copy, 0));
  CSprite* d = Sprite_Get(copy);
  ASSERT_TRUE(d->AddFromSprite(Sprite_Get(0)));
  ASSERT_EQ(d->frameCount, 4);
  ASSERT_GE(d->ownedFrameCount, 4);
  for (int32_t i = 0; i < 4; ++i) ASSERT_NE(d->frames[i], nullptr) << i;
  for (int32_t i = 0; i < 4; ++i)
    Call("draw_sprite", {SpriteRef(copy), vt::Real(i), vt::Real(5 + 6 * i), vt::Real(5)});
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(Row(px, 4, 4, 6), "RG");
  EXPECT_EQ(Row(px, 4, 10, 11), "Y");
  EXPECT_EQ(Row(px, 4, 16, 18), "RG");
  EXPECT_EQ(Row(px, 5, 16, 18), "BW");
  EXPECT_EQ(Row(px, 4, 22, 23), "Y");
  d->Clear();
  EXPECT_EQ(Sprite_Get(0)->frames[0]->sourceWidth, 2);
  EXPECT_EQ(Sprite_Get(0)->frameCount, 2);
}

// A copy of a sprite whose frames live only in textures gets copies of those
// textures in their own format (here r8unorm), not only of rgba8 ones.
TEST_F(SpriteDraw, AssignedTextureFramesAreCopiedInTheirFormat) {
  const uint8_t texels[4] = {10, 20, 30, 40};
  const int id = GR_Texture_CreateFromData(2, 2, texels, 4, TEXFMT_R8);
  ASSERT_GE(id, 0);
  CSprite source;
  source.width = source.height = 2;
  source.frameCount = 1;
  source.textureCount = 1;
  source.textures = new int32_t[1]{id};
  source.frames = new TexturePageEntry*[1]{new TexturePageEntry{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, int16_t(id)}};
  source.ownsFrames = true;
  source.ownedFrameCount = 1;
  CSprite copy;
  copy.Assign(&source);
  ASSERT_NE(copy.frames[0], nullptr);
  const int copied = copy.frames[0]->texturePage;
  ASSERT_GE(copied, 0);
  EXPECT_NE(copied, id);
  TextureSlot* slot = GR_Texture_Get(copied);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->format, TEXFMT_R8);
  uint8_t* back = GR_Texture_ReadPixels(slot->texture, 0, 0, 2, 2);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(texels, texels + 4));
  delete[] back;
}

// An automatic box (and mask) of a sprite without bitmaps reads its frames
// back from their pages, stops at a frame that cannot be read, and drops
// what it read.
TEST_F(SpriteDraw, AnAutomaticBoxDropsTheBitmapsItReadBack) {
  const uint32_t clear = 0, opaque = 0xFF0000FFu;
  const uint32_t pixels[4] = {clear, opaque, clear, clear};
  const int id = GR_Texture_CreateFromData(2, 2, pixels, sizeof pixels, TEXFMT_RGBA8);
  ASSERT_GE(id, 0);
  CSprite s;
  s.width = s.height = 2;
  s.frameCount = 2;
  s.textureCount = 1;
  s.textures = new int32_t[1]{id};
  s.frames = new TexturePageEntry*[2]{new TexturePageEntry{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, int16_t(id)},
                                      new TexturePageEntry{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, -1}};
  s.ownsFrames = true;
  s.ownedFrameCount = 2;
  s.ComputeBoundingBox();
  EXPECT_EQ(s.bboxLeft, 1);
  EXPECT_EQ(s.bboxRight, 1);
  EXPECT_EQ(s.bboxTop, 0);
  EXPECT_EQ(s.bboxBottom, 0);
  EXPECT_EQ(s.bitmaps, nullptr);
  EXPECT_EQ(s.bitmapCount, 0);
  // The mask built from them: the frame read gets its bits, the other none.
  s.SetCollisionMask(true, kBBoxAutomatic, 0, 0, 0, 0, kMaskPrecise, 0);
  EXPECT_EQ(s.bitmaps, nullptr);
  ASSERT_EQ(s.maskCount, 2);
  EXPECT_TRUE(s.TestMaskPixel(1, 0, s.GetMaskData(0)));
  EXPECT_FALSE(s.TestMaskPixel(1, 0, s.GetMaskData(1)));
}

// Alpha from another sprite: each pixel keeps at most the brightness of the
// other's pixel; package frames are refused.
TEST_F(SpriteDraw, AlphaFromAnotherSpriteFollowsItsBrightness) {
  Load(TwoFrames);
  CSprite* d = Sprite_Get(Sprite_CreateEmpty());
  d->SetFromBitmap(Image({"WW", "WW"}).get(), kCollisionMask, false, false, false, 0, 0, true);
  CSprite* mask = Sprite_Get(Sprite_CreateEmpty());
  mask->SetFromBitmap(Image({"W.", "RW"}).get(), kCollisionMask, false, false, false, 0, 0, true);
  d->SetAlphaFromSprite(mask);
  const uint32_t* p = d->bitmaps[0]->GetBits().pixels;
  EXPECT_EQ(p[0] >> 24, 255u);
  EXPECT_EQ(p[1] >> 24, 0u);
  EXPECT_EQ(p[2] >> 24, 85u);  // red: (255 + 0 + 0) / 3
  EXPECT_EQ(p[3] >> 24, 255u);
  d->SetAlphaFromSprite(Sprite_Get(0));
  EXPECT_TRUE(Reported("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated"));
  Sprite_Get(0)->SetAlphaFromSprite(mask);
  EXPECT_TRUE(Reported("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated"));
}

}  // namespace

namespace {

// Writing the record's properties the way game code does changes what the
// sprite draws next.
TEST_F(SpriteDraw, NineSlicePropertiesWrittenFromScriptChangeTheDrawing) {
  Load(Panel, kStrip, 6, 1, {spritetest::Entry(0, 0, 6, 1)});
  CSprite* s = Sprite_Get(0);
  ASSERT_NE(s->nineSlice, nullptr);
  auto set = [&](const char* member, RValue value) {
    s->nineSlice->SetVariable(Variable_GetMemberId(s->nineSlice, member), int32_t(kIndexWholeValue), &value);
  };
  const uint32_t white = 0xFFFFFF;
  s->DrawStretched(0, 0, 0, 10, 1, white, 1);
  set("enabled", vt::Real(0));
  s->DrawStretched(0, 0, 1, 12, 1, white, 1);  // a plain stretch: every texel doubled
  set("enabled", vt::Real(1));
  set("right", vt::Real(0));
  RValue modes = vt::Undefined();
  const double hidden[5] = {0, 0, 0, 0, kNineSliceHidden};
  Array_CreateFromReals(&modes, 5, hidden);
  set("tilemode", modes);
  s->DrawStretched(0, 0, 2, 10, 1, white, 1);
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(Row(px, 0, 0, 11), "RRGGGYYYBB.");
  EXPECT_EQ(Row(px, 1, 0, 13), "RRRRGGYYBBBB.");
  EXPECT_EQ(Row(px, 2, 0, 11), "RR.........");
}

}  // namespace

namespace {

// The layer forms draw an instance's own image: scaled and tinted, or at
// natural size with the image index cut toward zero.
// The full and the simple draw of a sprite are profiled sections of their own.
TEST_F(SpriteDraw, DrawsAreProfiledSections) {
  Load(TwoFrames);
  CSprite* s = Sprite_Get(0);
  CInstance inst(6, 6, 100001, 0, false);
  inst.spriteIndex = 0;
  const struct {
    uint32_t section;
    std::function<void()> work;
  } cases[] = {
      {kProfileSpriteDraw, [&] { s->DrawInstance(&inst); }},
      {kProfileSpriteDrawSimple, [&] { s->DrawInstanceSimple(&inst); }},
  };
  for (const auto& c : cases) EXPECT_EQ(proftest::ProfiledSections(c.work), std::set<uint32_t>{c.section}) << c.section;
}

TEST_F(SpriteDraw, InstanceFormsDrawTheInstanceImage) {
  Load(TwoFrames);
  CSprite* s = Sprite_Get(0);
  CInstance inst(6, 6, 100001, 0, false);
  inst.spriteIndex = 0;
  inst.imageIndex = 0;
  inst.imageXScale = 2;
  inst.imageYScale = 2;
  s->DrawInstance(&inst);
  inst.x = 20;
  inst.imageIndex = -0.5f;  // cut to 0, not floored to the last frame
  s->DrawInstanceSimple(&inst);
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(Row(px, 4, 4, 8), "RRGG");
  EXPECT_EQ(Row(px, 7, 4, 8), "BBWW");
  EXPECT_EQ(Row(px, 5, 19, 21), "RG");
  EXPECT_EQ(Row(px, 6, 19, 21), "BW");
}

}  // namespace

namespace {

// A nine-slice panel and a plain sprite on one page.
std::vector<pack::SpriteInfo> PanelAndDot(const std::vector<pack::Label>& e) {
  std::vector<pack::SpriteInfo> sprites = Panel(e);
  pack::SpriteInfo dot;
  dot.name = "sDot";
  dot.width = 2, dot.height = 1;
  dot.bboxRight = 1;
  dot.frames = {e[1]};
  sprites.push_back(dot);
  return sprites;
}

// Sprites and nine-slice cells from one page share a batch: one draw call
// for the lot, each image where it belongs.
TEST_F(SpriteDraw, PlainAndNineSliceSpritesOfOnePageDrawInOneCall) {
  Load(PanelAndDot, kStrip, 6, 1, {spritetest::Entry(0, 0, 6, 1), spritetest::Entry(4, 0, 2, 1)});
  auto drawAll = [] {
    Call("draw_sprite", {SpriteRef(1), vt::Real(0), vt::Real(0), vt::Real(0)});
    Call("draw_sprite_stretched", {SpriteRef(0), vt::Real(0), vt::Real(0), vt::Real(1), vt::Real(10), vt::Real(1)});
    Call("draw_sprite", {SpriteRef(1), vt::Real(0), vt::Real(3), vt::Real(2)});
  };
  // A batch that outgrows the batcher's staging area is drawn and the area
  // grows to hold it: the first round teaches it the size, whatever earlier
  // cases left, and the second is counted.
  drawAll();
  VertexBuilder_Flush();
  const int before = VertexBuilder_DrawCount();
  drawAll();
  VertexBuilder_Flush();
  EXPECT_EQ(VertexBuilder_DrawCount() - before, 1);
  const std::vector<uint32_t> px = Screen();
  EXPECT_EQ(Row(px, 0, 0, 3), "BB.");
  EXPECT_EQ(Row(px, 1, 0, 11), "RRGGGYYYBB.");
  EXPECT_EQ(Row(px, 2, 0, 6), "...BB.");
}

// A primitive begun with a frame's texture handle: the textured vertices map
// (u, v) into the frame, the untextured ones keep (0, 0), the page's own
// corner. Frame 1 (yellow) lies at (2, 0) of the page whose corner is red.
TEST_F(SpriteDraw, UntexturedVerticesOfAFramesPrimitiveSampleThePagesCorner) {
  Load(TwoFrames);
  int32_t id = -1;
  if (!Function_FindIdByName("sprite_get_texture", &id)) ResourceSpriteQuery_RegisterBuiltins();
  RValue handle = Call("sprite_get_texture", {SpriteRef(0), vt::Real(1)});
  ASSERT_EQ(Value_Kind(&handle), uint32_t(VALUE_PTR));
  struct Case {
    const char* name;
    RValue (*vertex)(float x, float y);
    uint32_t expected;
  };
  const Case cases[] = {
      {"draw_vertex", [](float x, float y) { return Call("draw_vertex", {vt::Real(x), vt::Real(y)}); }, kRed},
      {"draw_vertex_colour",
       [](float x, float y) {
         return Call("draw_vertex_colour", {vt::Real(x), vt::Real(y), vt::Real(0xFFFFFF), vt::Real(1)});
       },
       kRed},
      {"draw_vertex_texture",
       [](float x, float y) { return Call("draw_vertex_texture", {vt::Real(x), vt::Real(y), vt::Real(0), vt::Real(0)}); },
       kYellow},
  };
  Draw_SetColour(0xFFFFFF);
  for (const Case& c : cases) {
    Draw_Clear(kBlack);
    Call("draw_primitive_begin_texture", {vt::Real(PR_TRIANGLELIST), handle});
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {24.0f, 0.0f}, {0.0f, 24.0f}}) c.vertex(x, y);
    Call("draw_primitive_end");
    EXPECT_EQ(Pixel(4, 4), c.expected) << c.name;
  }
  EXPECT_TRUE(vt::g_reports.empty());
}

// A primitive begun with a pointer that holds no page entry, pointer_invalid
// or the texture of a sprite without frames (both -1), is untextured: every
// vertex form draws in its own colour and nothing is reported.
TEST_F(SpriteDraw, APrimitiveBegunWithPointerMinusOneDrawsUntextured) {
  Load([](const std::vector<pack::Label>& e) {
    std::vector<pack::SpriteInfo> sprites = TwoFrames(e);
    pack::SpriteInfo frameless = sprites[0];
    frameless.name = "sBlank";
    frameless.frames.clear();
    sprites.push_back(frameless);
    return sprites;
  });
  if (Variable_FindIdByName("pointer_invalid") < 0) BuiltinVar_InitTable();
  RValue invalid = vt::Undefined();
  ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("pointer_invalid"), int32_t(kIndexWholeValue), &invalid));
  int32_t id = -1;
  if (!Function_FindIdByName("sprite_get_texture", &id)) ResourceSpriteQuery_RegisterBuiltins();
  RValue blank = Call("sprite_get_texture", {SpriteRef(1), vt::Real(0)});
  for (const RValue* handle : {&invalid, &blank}) {
    ASSERT_EQ(Value_Kind(handle), uint32_t(VALUE_PTR));
    ASSERT_EQ(intptr_t(handle->ptr), -1);
  }
  struct Case {
    const char* name;
    RValue (*vertex)(float x, float y);
  };
  const Case cases[] = {
      {"draw_vertex_colour",
       [](float x, float y) {
         return Call("draw_vertex_colour", {vt::Real(x), vt::Real(y), vt::Real(0xFF0000), vt::Real(1)});
       }},
      {"draw_vertex_texture_colour",
       [](float x, float y) {
         return Call("draw_vertex_texture_colour",
                     {vt::Real(x), vt::Real(y), vt::Real(1), vt::Real(1), vt::Real(0xFF0000), vt::Real(1)});
       }},
  };
  for (const RValue* handle : {&invalid, &blank}) {
    for (const Case& c : cases) {
      Draw_Clear(kBlack);
      Call("draw_primitive_begin_texture", {vt::Real(PR_TRIANGLELIST), *handle});
      for (auto [x, y] : {std::pair{0.0f, 0.0f}, {24.0f, 0.0f}, {0.0f, 24.0f}}) c.vertex(x, y);
      Call("draw_primitive_end");
      const char* from = handle == &invalid ? "pointer_invalid" : "frameless sprite";
      EXPECT_EQ(Pixel(4, 4), kBlue) << from << ", " << c.name;
      EXPECT_EQ(Pixel(20, 20), kBlack) << from << ", " << c.name;
    }
  }
  EXPECT_TRUE(vt::g_reports.empty());
}

}  // namespace
