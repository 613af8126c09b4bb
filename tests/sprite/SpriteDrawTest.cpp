// Drawing sprites from texture pages, read back from the headless device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "runner/gfx/Texture.h"
#include "runner/object/Instance.h"
#include "runner/run/DataPackage.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/sprite/SpriteFixture.h"
#include "tests/sprite/SpriteGfxFixture.h"
#include "tools/pack/Chunks_Texture.h"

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
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    std::vector<pack::Label> entries =
        pack::WriteTexturePageEntryList(b, {spritetest::Entry(0, 0, 2, 2), spritetest::Entry(2, 0, 2, 2)});
    std::vector<pack::TexturePageInfo> pages(1);
    pages[0] = {0, 0, 4, 2, 0, pack::EncodePng(4, 2, reinterpret_cast<const uint8_t*>(kPage))};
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
  Draw_Sprite(&inst, 0, -1, 20, 20);
  inst.imageIndex = 0;
  Draw_Sprite(&inst, 0, -1, 28, 20);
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

}  // namespace
