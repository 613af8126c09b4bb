// Sprite resource rows that read pixels: sprites made from surfaces, frames
// added from surfaces, and frames saved as PNG files in the save area.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/base/Base64.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/net/AsyncEvent.h"
#include "runner/io/SaveArea.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Image.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteLoad.h"
#include "runner/sprite/Surface.h"
#include "tests/io/FileStateReset.h"
#include "tests/room/AssetFixture.h"
#include "tests/sprite/ImageFixtures.h"
#include "tests/support/DrawStateReset.h"
#include "tests/support/SurfaceReset.h"

using namespace assettest;

namespace {

constexpr int kDeviceSize = 64;

class SpriteSurfaces : public AssetGame {
protected:
    void SetUp() override {
        AssetGame::SetUp();
        Extra extra;
        extra.scripts = false;
        ASSERT_TRUE(Load(extra)) << console.text;
        ASSERT_TRUE(GR_D3D_Init(nullptr, kDeviceSize, kDeviceSize, 0));
        GR_BeginFrame();
        char pattern[] = "/tmp/kw_sprites_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        const char* old = getenv("XDG_DATA_HOME");
        m_hadData = old != nullptr;
        if (m_hadData) m_previousData = old;
        setenv("XDG_DATA_HOME", m_root.c_str(), 1);
        iotest::ClearSaveArea();
        SaveArea_SetGameFile((m_root + "/data.win").c_str());
        iotest::SetSaveProject("SpriteGame", false);
    }
    void TearDown() override {
        iotest::ClearSaveArea();
        if (m_hadData) {
            setenv("XDG_DATA_HOME", m_previousData.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::filesystem::remove_all(m_root);
        AssetGame::TearDown();
        surfacetest::ResetSurfaces();
        GR_Shutdown();
    }

    // A w x h surface cleared to the colour (red in the low byte).
    Arg Surface(int w, int h, double colour) {
        Arg s = Call("surface_create", {Arg(double(w)), Arg(double(h))});
        Call("surface_set_target", {s});
        Call("draw_clear", {Arg(colour)});
        Call("surface_reset_target");
        return s;
    }

    // The size and first pixel (RGBA bytes) of a PNG in the save area; false
    // when there is no such file.
    bool ReadPng(const std::string& name, int* w, int* h, uint32_t* first) {
        std::ifstream in(m_root + "/SpriteGame/" + name, std::ios::binary);
        if (!in) return false;
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uint8_t* px = PNG_DecodeToRGBA(bytes.data(), bytes.size(), w, h, false);
        if (px == nullptr) return false;
        *first = uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16 | uint32_t(px[3]) << 24;
        PNG_ReleaseReader();
        return true;
    }

    std::string m_root;
    std::string m_previousData;
    bool m_hadData = false;
};

TEST_F(SpriteSurfaces, SpriteFromSurfaceGrowsFramesAndSavesAStrip) {
    Arg surface = Surface(16, 8, 0x0000FF);
    Arg sprite = Call("sprite_create_from_surface", {surface, Arg(0.0), Arg(0.0), Arg(16.0), Arg(8.0), Arg(0.0),
                                                     Arg(0.0), Arg(2.0), Arg(3.0)});
    ASSERT_EQ(sprite.RefType(), REF_SPRITE);
    ASSERT_GE(sprite.RefIndex(), 0);
    EXPECT_EQ(Call("sprite_get_width", {sprite}).Real(), 16);
    EXPECT_EQ(Call("sprite_get_height", {sprite}).Real(), 8);
    EXPECT_EQ(Call("sprite_get_xoffset", {sprite}).Real(), 2);
    EXPECT_EQ(Call("sprite_get_number", {sprite}).Real(), 1);

    // Drawn, the sprite shows the surface's colour.
    drawtest::ResetDrawState();
    Draw_Clear(0);
    Call("draw_sprite", {sprite, Arg(0.0), Arg(10.0), Arg(10.0)});
    VertexBuilder_Flush();
    uint8_t* drawn = GR_Screen_ReadPixels(12, 12, 1, 1);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn[0], 255);
    EXPECT_EQ(drawn[2], 0);
    delete[] drawn;

    for (int i = 0; i < 2; ++i) {
        Call("sprite_add_from_surface",
             {sprite, surface, Arg(0.0), Arg(0.0), Arg(16.0), Arg(8.0), Arg(0.0), Arg(0.0)});
    }
    EXPECT_EQ(Call("sprite_get_number", {sprite}).Real(), 3);

    Call("sprite_save_strip", {sprite, Arg("strip.png")});
    int w = 0, h = 0;
    uint32_t first = 0;
    ASSERT_TRUE(ReadPng("strip.png", &w, &h, &first)) << console.text;
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(first, 0xFF0000FFu);  // opaque red

    Call("sprite_save", {sprite, Arg(2.0), Arg("one.png")});
    ASSERT_TRUE(ReadPng("one.png", &w, &h, &first));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(Reports(), 0);

    console.text.clear();
    Call("sprite_save", {sprite, Arg(3.0), Arg("none.png")});
    EXPECT_EQ(Printed(), "sprite_save() failed - no bitmap data available\n");
    EXPECT_FALSE(ReadPng("none.png", &w, &h, &first));
}

// An 8 x 4 strip in the save area: its left half red, its right half green.
void WriteStrip(const char* name) {
    std::vector<uint8_t> px(8 * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &px[size_t(y * 8 + x) * 4];
            p[x < 4 ? 0 : 1] = 255;
            p[3] = 255;
        }
    }
    ASSERT_TRUE(write_png_file(name, px.data(), 8, 4));
}

TEST_F(SpriteSurfaces, SpritesFromImageFiles) {
    WriteStrip("strip2.png");
    Arg sprite = Call("sprite_add", {Arg("strip2.png"), Arg(2.0), Arg(0.0), Arg(0.0), Arg(1.0), Arg(2.0)});
    ASSERT_EQ(sprite.RefType(), REF_SPRITE);
    ASSERT_GE(sprite.RefIndex(), 0);
    EXPECT_EQ(Call("sprite_get_number", {sprite}).Real(), 2);
    EXPECT_EQ(Call("sprite_get_width", {sprite}).Real(), 4);
    EXPECT_EQ(Call("sprite_get_yoffset", {sprite}).Real(), 2);
    Call("sprite_save", {sprite, Arg(1.0), Arg("second.png")});
    int w = 0, h = 0;
    uint32_t first = 0;
    ASSERT_TRUE(ReadPng("second.png", &w, &h, &first));
    EXPECT_EQ(first, 0xFF00FF00u);  // green

    // The background flag is a whole number above 0: 0.5 keeps the corner's
    // colour, 1 makes it transparent.
    for (double flag : {0.5, 1.0}) {
        Arg plain = Call("sprite_add", {Arg("strip2.png"), Arg(1.0), Arg(flag), Arg(0.0), Arg(0.0), Arg(0.0)});
        ASSERT_GE(plain.RefIndex(), 0) << flag;
        Call("sprite_save", {plain, Arg(0.0), Arg("plain.png")});
        ASSERT_TRUE(ReadPng("plain.png", &w, &h, &first)) << flag;
        EXPECT_EQ(first >> 24, flag < 1 ? 0xFFu : 0u) << flag;
        Call("sprite_delete", {plain});
    }

    const int32_t size = Sprite_TableSize();
    EXPECT_EQ(Call("sprite_add", {Arg("none.png"), Arg(1.0), Arg(0.0), Arg(0.0), Arg(0.0), Arg(0.0)}).RefIndex(), -1);
    EXPECT_EQ(Sprite_TableSize(), size);

    Arg replaced = Call("sprite_replace", {Arg::Ref(REF_SPRITE, kOnlySprite), Arg("strip2.png"), Arg(1.0), Arg(0.0),
                                           Arg(0.0), Arg(0.0), Arg(0.0)});
    EXPECT_EQ(replaced.RefType(), REF_SPRITE);
    EXPECT_EQ(replaced.RefIndex(), 1);
    EXPECT_EQ(Call("sprite_get_width", {Arg::Ref(REF_SPRITE, kOnlySprite)}).Real(), 8);
    EXPECT_EQ(Call("sprite_get_name", {Arg::Ref(REF_SPRITE, kOnlySprite)}).Text(), "sOnly");
    EXPECT_EQ(Reports(), 0);
}

// sprite_add_ext gives an empty sprite at once; the load manager fills it in
// a later frame.
TEST_F(SpriteSurfaces, SpritesLoadedInTheBackground) {
    WriteStrip("strip3.png");
    {
        std::ofstream bad(m_root + "/SpriteGame/bad.png", std::ios::binary);
        bad << "\x89PNG not really";
    }
    Arg sprite = Call("sprite_add_ext", {Arg("strip3.png"), Arg(4.0), Arg(1.0), Arg(1.0), Arg(1.0)});
    // A file in neither place makes no sprite.
    const int32_t size = Sprite_TableSize();
    EXPECT_EQ(Call("sprite_add_ext", {Arg("none.png"), Arg(1.0), Arg(0.0), Arg(0.0), Arg(1.0)}).RefIndex(), -1);
    EXPECT_EQ(Sprite_TableSize(), size);
    // A file that holds no image keeps its empty sprite.
    Arg undecodable = Call("sprite_add_ext", {Arg("bad.png"), Arg(1.0), Arg(0.0), Arg(0.0), Arg(1.0)});
    ASSERT_GE(sprite.RefIndex(), 0);
    ASSERT_GE(undecodable.RefIndex(), 0);
    EXPECT_EQ(Call("sprite_get_number", {sprite}).Real(), 0);
    // Reads and decodes run on job workers: the frames poll for them.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         g_SpriteLoadListed.load() > 0 && std::chrono::steady_clock::now() < end;) {
        TextureLoadManager::UpdateSpriteRequests();
        std::this_thread::yield();
    }
    EXPECT_EQ(g_SpriteLoadListed.load(), 0);
    EXPECT_EQ(Call("sprite_get_number", {sprite}).Real(), 4);
    EXPECT_EQ(Call("sprite_get_width", {sprite}).Real(), 2);
    EXPECT_EQ(Call("sprite_get_number", {undecodable}).Real(), 0);
    AsyncEvent_FreeAll();
}

// An 8 x 4 strip in the save area: its left half opaque red, its right half
// fully transparent.
void WriteHalfClearStrip(const char* name) {
    std::vector<uint8_t> px(8 * 4 * 4, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = &px[size_t(y * 8 + x) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    }
    ASSERT_TRUE(write_png_file(name, px.data(), 8, 4));
}

// A frame of a background-loaded sprite with no visible pixel cannot be read
// back from its page. Merged into another sprite, or left unread in a copy
// that then takes a frame from a surface, it stays an empty frame that draws
// nothing, while the frames around it draw.
TEST_F(SpriteSurfaces, FramesThatCannotBeReadBackStayEmpty) {
    WriteHalfClearStrip("half.png");
    Arg loaded = Call("sprite_add_ext", {Arg("half.png"), Arg(2.0), Arg(0.0), Arg(0.0), Arg(1.0)});
    ASSERT_GE(loaded.RefIndex(), 0);
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         g_SpriteLoadListed.load() > 0 && std::chrono::steady_clock::now() < end;) {
        TextureLoadManager::UpdateSpriteRequests();
        std::this_thread::yield();
    }
    ASSERT_EQ(Call("sprite_get_number", {loaded}).Real(), 2);

    Arg blue = Surface(4, 4, 0xFF0000);
    Arg merged = Call("sprite_create_from_surface",
                      {blue, Arg(0.0), Arg(0.0), Arg(4.0), Arg(4.0), Arg(0.0), Arg(0.0), Arg(0.0), Arg(0.0)});
    ASSERT_GE(merged.RefIndex(), 0);
    Call("sprite_merge", {merged, loaded});
    EXPECT_EQ(Call("sprite_get_number", {merged}).Real(), 3);

    Arg copy = Call("sprite_duplicate", {loaded});
    ASSERT_GE(copy.RefIndex(), 0);
    Call("sprite_add_from_surface", {copy, blue, Arg(0.0), Arg(0.0), Arg(4.0), Arg(4.0), Arg(0.0), Arg(0.0)});
    EXPECT_EQ(Call("sprite_get_number", {copy}).Real(), 3);

    // Each sprite's three frames side by side, 8 pixels apart.
    drawtest::ResetDrawState();
    Draw_Clear(0);
    for (int frame = 0; frame < 3; ++frame) {
        Call("draw_sprite", {merged, Arg(double(frame)), Arg(8.0 * frame), Arg(0.0)});
        Call("draw_sprite", {copy, Arg(double(frame)), Arg(8.0 * frame), Arg(8.0)});
    }
    VertexBuilder_Flush();
    auto colour = [](int x, int y) {
        uint8_t* p = GR_Screen_ReadPixels(x, y, 1, 1);
        const uint32_t rgb = p == nullptr ? 0xFFFFFFFFu : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        delete[] p;
        return rgb;
    };
    const uint32_t red = 0x0000FF, blueRgb = 0xFF0000;
    EXPECT_EQ(colour(1, 1), blueRgb);   // merged: its own frame
    EXPECT_EQ(colour(9, 1), red);       // the strip's visible frame
    EXPECT_EQ(colour(17, 1), 0u);       // the empty one
    EXPECT_EQ(colour(1, 9), red);       // copy: the frame it read back
    EXPECT_EQ(colour(9, 9), 0u);        // the one it could not
    EXPECT_EQ(colour(17, 9), blueRgb);  // the frame from the surface
    EXPECT_EQ(Reports(), 0);

    // Assigned to itself a sprite stays as it was.
    Call("sprite_assign", {merged, merged});
    EXPECT_EQ(Call("sprite_get_number", {merged}).Real(), 3);
    EXPECT_EQ(Call("sprite_get_width", {merged}).Real(), 4);
    Draw_Clear(0);
    Call("draw_sprite", {merged, Arg(1.0), Arg(0.0), Arg(0.0)});
    VertexBuilder_Flush();
    EXPECT_EQ(colour(1, 1), red);
    AsyncEvent_FreeAll();
}

TEST_F(SpriteSurfaces, PackageSpritesTakeNoSurfaceFrames) {
    Arg surface = Surface(4, 4, 0x00FF00);
    Call("sprite_add_from_surface",
         {Arg::Ref(REF_SPRITE, kPlayerSprite), surface, Arg(0.0), Arg(0.0), Arg(4.0), Arg(4.0), Arg(0.0), Arg(0.0)});
    EXPECT_EQ(LastError(), "sprite_add_from_surface() requires the destination sprite to have been duplicated");
    console.text.clear();
    Call("sprite_save_strip", {Arg::Ref(REF_SPRITE, kPlayerSprite), Arg("strip.png")});  // no frames: nothing
    Call("sprite_save", {Arg::Ref(REF_SPRITE, kPlayerSprite), Arg(0.0), Arg("one.png")});
    EXPECT_EQ(Printed(), "sprite_save() failed - no bitmap data available\n");
}

}  // namespace

namespace {

// Member `name` of a struct result.
Arg Member(const Arg& s, const char* name) {
    RValue* v = s.v.obj != nullptr ? s.v.obj->FindVarByName(name) : nullptr;
    return v != nullptr ? Arg(*v) : Arg::Undefined();
}

}  // namespace

TEST_F(SpriteSurfaces, SpriteAndTextureQueries) {
    Arg surface = Surface(16, 8, 0x0000FF);
    Arg sprite = Call("sprite_create_from_surface", {surface, Arg(0.0), Arg(0.0), Arg(16.0), Arg(8.0), Arg(0.0),
                                                     Arg(0.0), Arg(2.0), Arg(3.0)});
    ASSERT_EQ(sprite.RefType(), REF_SPRITE);

    Arg info = Call("sprite_get_info", {sprite});
    ASSERT_EQ(info.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Member(info, "width").Real(), 16);
    EXPECT_EQ(Member(info, "xoffset").Real(), 2);
    EXPECT_EQ(Member(info, "num_subimages").Real(), 1);
    EXPECT_EQ(Member(info, "type").Real(), kSpriteKindBitmap);
    EXPECT_EQ(Member(info, "use_mask").Real(), 1) << "a sprite made from a surface collides by its masks";
    EXPECT_EQ(Member(info, "frame_info").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Member(info, "messages").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Member(info, "nineslice").Kind(), VALUE_UNDEFINED);
    Arg frames = Member(info, "frames");
    ASSERT_EQ(frames.Length(), 1);
    const CSprite* s = Sprite_Get(sprite.RefIndex());
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->textures, nullptr);
    EXPECT_EQ(Member(frames.At(0), "texture").Real(), s->textures[0]);
    EXPECT_EQ(Member(frames.At(0), "crop_width").Real(), Member(frames.At(0), "original_width").Real());

    // The frame's page entry: a whole-page frame spans 0..1 with no trim.
    Arg texture = Call("sprite_get_texture", {sprite, Arg(0.0)});
    ASSERT_EQ(texture.Kind(), VALUE_PTR);
    for (const Arg& uvs : {Call("sprite_get_uvs", {sprite, Arg(0.0)}), Call("texture_get_uvs", {texture})}) {
        ASSERT_EQ(uvs.Length(), 8);
        const double expected[8] = {0, 0, 1, 1, 0, 0, 1, 1};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(uvs.At(i).Real(), expected[i]) << i;
    }
    EXPECT_EQ(Call("texture_get_width", {texture}).Real(), 1.0);
    EXPECT_EQ(Reports(), 0);

    // A trimmed frame reports its offset and the kept fraction.
    TexturePageEntry* e = s->frames[0];
    const TexturePageEntry saved = *e;
    e->sourceWidth = 8, e->targetX = 4, e->targetWidth = 8;
    Arg trimmed = Call("sprite_get_uvs", {sprite, Arg(0.0)});
    EXPECT_EQ(trimmed.At(2).Real(), 0.5);
    EXPECT_EQ(trimmed.At(4).Real(), 4);
    EXPECT_EQ(trimmed.At(6).Real(), 0.5);
    *e = saved;

    // A texture id, also one carried by a pointer value (-1 included), gives
    // the default array; -1 never reads as an entry.
    RValue minusOne;
    minusOne.kind = VALUE_PTR;
    minusOne.flags = 0;
    minusOne.ptr = reinterpret_cast<void*>(intptr_t(-1));
    for (const Arg& handle : {Arg(double(s->textures[0])), Arg(minusOne)}) {
        Arg uvs = Call("texture_get_uvs", {handle});
        ASSERT_EQ(uvs.Length(), 8);
        EXPECT_EQ(uvs.At(4).Real(), 0);
        EXPECT_EQ(uvs.At(6).Real(), 1);
    }
    EXPECT_EQ(Call("texture_get_width", {Arg(minusOne)}).Real(), 1.0);

    // Missing sprites and vector sprites are refused.
    for (const char* row : {"sprite_get_uvs", "sprite_get_texture"}) {
        Error_ClearLast();
        Call(row, {Arg::Ref(REF_SPRITE, 999), Arg(0.0)});
        EXPECT_EQ(LastError(), "Trying to get texture from non-existing sprite.") << row;
    }
    // sprite_get_info reports an id outside the table and gives nothing.
    Error_ClearLast();
    EXPECT_EQ(Call("sprite_get_info", {Arg::Ref(REF_SPRITE, 999)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(LastError().rfind("sprite_get_info argument 1 invalid reference to (sprite) - requested 999 max is ", 0),
              0u)
        << LastError();
    CSprite* vector = Sprite_Get(sprite.RefIndex());
    vector->kind = kSpriteKindVector;
    Error_ClearLast();
    Call("sprite_get_uvs", {sprite, Arg(0.0)});
    EXPECT_EQ(LastError(), "sprite_get_uvs: not supported for vector sprites");
    Error_ClearLast();
    Arg none = Call("sprite_get_texture", {sprite, Arg(0.0)});
    EXPECT_EQ(LastError(), "sprite_get_texture: not supported for vector sprites");
    ASSERT_EQ(none.Kind(), VALUE_PTR);
    EXPECT_EQ(intptr_t(none.v.ptr), -1);
    vector->kind = kSpriteKindSkeleton;
    Error_ClearLast();
    Call("sprite_get_texture", {sprite, Arg(0.0)});
    EXPECT_EQ(LastError(), "sprite_get_texture: not supported for skeleton based sprites");
    vector->kind = kSpriteKindBitmap;
}

TEST_F(SpriteSurfaces, TextureGlobalScaleTakesPowersOfTwo) {
    // The width an 8 x 8 PNG decodes at when the scale applies.
    auto scaledWidth = [] {
        const imgtest::Bytes png = imgtest::MakeRgbaPng(8, 8, imgtest::Bytes(8 * 8 * 4, 0xFF));
        int w = 0, h = 0;
        PNG_DecodeToRGBA(png.data(), png.size(), &w, &h, true);
        PNG_ReleaseReader();
        return w;
    };
    Call("texture_global_scale", {Arg(4.0)});
    EXPECT_EQ(scaledWidth(), 2);
    for (double bad : {3.0, 0.0, -2.0}) {
        Error_ClearLast();
        Call("texture_global_scale", {Arg(bad)});
        EXPECT_EQ(LastError(),
                  "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)")
            << bad;
        EXPECT_EQ(scaledWidth(), 2);
    }
    Call("texture_global_scale", {Arg(1.0)});
    EXPECT_EQ(scaledWidth(), 8);
}

TEST_F(SpriteSurfaces, ConvexHullOfASurfaceSprite) {
    Arg surface = Surface(6, 4, 0x00FF00);
    Arg sprite = Call("sprite_create_from_surface", {surface, Arg(0.0), Arg(0.0), Arg(6.0), Arg(4.0), Arg(0.0),
                                                     Arg(0.0), Arg(0.0), Arg(0.0)});
    Arg hull = Call("sprite_get_convex_hull", {sprite});
    // The opaque rectangle's four corners.
    ASSERT_EQ(hull.Length(), 8);
    std::vector<std::pair<double, double>> corners;
    for (int i = 0; i < 8; i += 2) corners.emplace_back(hull.At(i).Real(), hull.At(i + 1).Real());
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<std::pair<double, double>>{{0, 0}, {0, 3}, {5, 0}, {5, 3}}));
    EXPECT_EQ(Reports(), 0);
    // Three arguments are reported, and the hull still comes back unlimited.
    Error_ClearLast();
    Arg extra = Call("sprite_get_convex_hull", {sprite, Arg(2.0), Arg(1.0)});
    EXPECT_EQ(LastError(), "sprite_get_convex_hull takes 1 or 2 parameters, called with 3\n");
    EXPECT_EQ(extra.Length(), 8);
    EXPECT_EQ(Call("sprite_get_convex_hull", {sprite, Arg(3.0)}).Length(), 6);
}

// A base64 "data:" URI stands in for the file in sprite_add and
// sprite_replace; one without a ',' or with no image in it adds nothing.
TEST_F(SpriteSurfaces, SpritesFromDataUris) {
    WriteStrip("uri.png");
    std::ifstream in(m_root + "/SpriteGame/uri.png", std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty());
    std::string text(png.size() * 2 + 8, '\0');
    ASSERT_GT(Base64_Encode(png.data(), png.size(), text.data(), text.size()), 0);
    const std::string uri = "data:image/png;base64," + std::string(text.c_str());

    Arg sprite = Call("sprite_add", {Arg(uri.c_str()), Arg(2.0), Arg(0.0), Arg(0.0), Arg(0.0), Arg(0.0)});
    ASSERT_GE(sprite.RefIndex(), 0);
    EXPECT_EQ(Call("sprite_get_number", {sprite}).Real(), 2);
    EXPECT_EQ(Call("sprite_get_width", {sprite}).Real(), 4);
    EXPECT_TRUE(Call("sprite_replace", {sprite, Arg(uri.c_str()), Arg(1.0), Arg(0.0), Arg(0.0), Arg(0.0), Arg(0.0)})
                    .RefIndex() >= 0);
    EXPECT_EQ(Call("sprite_get_width", {sprite}).Real(), 8);

    const int32_t size = Sprite_TableSize();
    for (const char* bad : {"data:image/png;base64", "data:,", "data:image/png;base64,AAAA", "data:,!!!"}) {
        EXPECT_EQ(Call("sprite_add", {Arg(bad), Arg(1.0), Arg(0.0), Arg(0.0), Arg(0.0), Arg(0.0)}).RefIndex(), -1)
            << bad;
    }
    EXPECT_EQ(Sprite_TableSize(), size);
    EXPECT_EQ(Reports(), 0);
}
