// Tilemaps drawn through the room draw pass from a real texture page: cells
// to tiles, mirror and rotate, layer offsets and the global mask.
#include <gtest/gtest.h>

#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/room/Background.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Window.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Surface.h"
#include "tests/room/TileFixture.h"
#include "tools/pack/Chunks_Texture.h"
#include "tests/support/SurfaceReset.h"

using namespace tiletest;

namespace {

constexpr int kScreen = 32;
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

// A 24 x 8 page of three 8 x 8 tiles: black, red, and blue on the left half
// with green on the right.
std::vector<uint8_t> TilePage() {
    std::vector<uint8_t> rgba(24 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 24; ++x) {
            uint8_t* p = &rgba[size_t(y * 24 + x) * 4];
            p[3] = 255;
            if (x >= 8 && x < 16) p[0] = 255;
            if (x >= 16 && x < 20) p[2] = 255;
            if (x >= 20) p[1] = 255;
        }
    }
    return pack::EncodePng(24, 8, rgba.data());
}

class TileDraw : public TileGame {
protected:
    void SetUp() override {
        TileGame::SetUp();
        ASSERT_TRUE(GR_D3D_Init(nullptr, kScreen, kScreen, 0));
        GR_BeginFrame();
        g_AppSurface = ApplicationSurface();
        g_RoomDraw = RoomDrawState();
        Window_SetColour(0);
    }
    void TearDown() override {
        surfacetest::ResetSurfaces();
        g_AppSurface = ApplicationSurface();
        Camera_FreeAll();
        GR_Shutdown();
        TileGame::TearDown();
    }

    // One row of cells at the top of a 32 x 32 room, on the tileset given
    // or on one frame of each of the page's three tiles.
    CRoom* EnterRow(const std::vector<uint32_t>& row, float xOffset = 0,
                    pack::BackgroundInfo set = pack::SimpleTileset("tsColours", 8, 8, 3, 3)) {
        std::vector<uint32_t> cells(16, 0);
        for (size_t i = 0; i < row.size(); ++i) cells[i] = row[i];
        pack::RoomInfo room;
        room.name = "rmFirst";
        room.width = room.height = kScreen;
        pack::RoomLayerInfo tiles = TilemapLayer(10, 0, 0, 4, 4, cells);
        tiles.xOffset = xOffset;
        room.layers = {tiles};
        set.pageEntry = 0;
        pack::TexturePageEntryInfo entry;
        entry.sourceWidth = entry.targetWidth = entry.boundingWidth = 24;
        entry.sourceHeight = entry.targetHeight = entry.boundingHeight = 8;
        pack::TexturePageInfo page;
        page.width = 24;
        page.height = 8;
        page.image = TilePage();
        if (!LoadWith({room}, {set}, {entry}, {page})) return nullptr;
        return Enter(0);
    }

    uint32_t Pixel(int x, int y) {
        VertexBuilder_Flush();
        uint32_t rgba = 0;
        EXPECT_TRUE(GR_Screen_GetPixel(x, y, &rgba));
        return rgba & 0xFFFFFF;
    }
};

TEST_F(TileDraw, CellsShowTheirTilesWithMirrorAndRotate) {
    ASSERT_NE(EnterRow({1, 2, 2 | kTileMirror, 0}), nullptr);
    Draw_Room();  // the first frame loads the page through part draws
    Draw_Room();  // later frames draw in batches
    EXPECT_EQ(Pixel(2, 2), kRed);
    EXPECT_EQ(Pixel(9, 2), kBlue);
    EXPECT_EQ(Pixel(13, 2), kGreen);
    EXPECT_EQ(Pixel(17, 2), kGreen);  // mirrored
    EXPECT_EQ(Pixel(21, 2), kBlue);
    EXPECT_EQ(Pixel(26, 2), 0u);      // an empty cell
    EXPECT_EQ(Pixel(2, 10), 0u);

    // Without bit 28 in the global mask nothing is mirrored.
    Tilemap_SetGlobalMask(0x6FFFFFFF);
    Draw_Room();
    EXPECT_EQ(Pixel(17, 2), kBlue);
}

TEST_F(TileDraw, FirstFramePartDrawsMatchTheBatchedWay) {
    ASSERT_NE(EnterRow({2, 2 | kTileRotate}, 4), nullptr);
    Draw_Room();
    const uint32_t first[3] = {Pixel(5, 2), Pixel(13, 2), Pixel(13, 6)};
    Draw_Room();
    EXPECT_EQ(Pixel(5, 2), first[0]);
    EXPECT_EQ(Pixel(13, 2), first[1]);
    EXPECT_EQ(Pixel(13, 6), first[2]);
    EXPECT_EQ(Pixel(5, 2), kBlue);   // the layer offset moves the map 4 to the right
    EXPECT_EQ(Pixel(2, 2), 0u);
    // A quarter turn clockwise: the tile's left (blue) half is now its top.
    EXPECT_EQ(Pixel(16, 1), kBlue);
    EXPECT_EQ(Pixel(16, 6), kGreen);
}

// A tileset that cannot animate, for want of frames or of a frame time,
// keeps its position at 0 through the steps: with a frame time the map draws
// its first frame, without frames it places no tiles.
TEST_F(TileDraw, TilesetsWithoutFramesOrFrameTimeStayOnTheFirstFrame) {
    const struct {
        int32_t framesPerTile;
        int64_t frameLength;  // microseconds
        uint32_t pixel;
    } cases[] = {{2, 0, kRed}, {0, 100000, 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.framesPerTile);
        pack::BackgroundInfo set = pack::SimpleTileset("tsColours", 8, 8, 3, 3);
        set.framesPerTile = c.framesPerTile;
        set.frameLength = c.frameLength;
        // Tile 1 shows red, then blue.
        set.frames = c.framesPerTile == 2 ? std::vector<uint32_t>{0, 0, 1, 2, 2, 1} : std::vector<uint32_t>{};
        CRoom* room = EnterRow({1}, 0, set);
        ASSERT_NE(room, nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            DoAStep();
            Draw_Room();
        }
        EXPECT_EQ(Call("tilemap_get_frame", {TilemapRef(FirstElement(room, 10))}), 0.0);
        EXPECT_EQ(Pixel(2, 2), c.pixel);
    }
}

}  // namespace

namespace {

// A 16 x 8 page: an 8 x 8 green frame, then an 8 x 8 red frame.
std::vector<uint8_t> SpritePage() {
    std::vector<uint8_t> rgba(16 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &rgba[size_t(y * 16 + x) * 4];
            p[x < 8 ? 1 : 0] = 255;
            p[3] = 255;
        }
    }
    return pack::EncodePng(16, 8, rgba.data());
}

TEST_F(TileDraw, BackgroundSpritesTileTheViewAndInstancesShowTheirSprites) {
    pack::TexturePageEntryInfo green, red;
    for (pack::TexturePageEntryInfo* e : {&green, &red}) {
        e->sourceWidth = e->targetWidth = e->boundingWidth = 8;
        e->sourceHeight = e->targetHeight = e->boundingHeight = 8;
    }
    red.sourceX = 8;
    pack::TexturePageInfo page;
    page.width = 16;
    page.height = 8;
    page.image = SpritePage();
    pack::SpriteInfo sprite;
    sprite.name = "sSquares";
    sprite.width = sprite.height = 8;
    sprite.bboxRight = sprite.bboxBottom = 7;
    std::vector<pack::ObjectInfo> objects(2);
    objects[0].name = "oThing";
    objects[0].sprite = 0;
    objects[1].name = "oOther";

    pack::RoomInfo room;
    room.name = "rmFirst";
    room.width = room.height = kScreen;
    pack::RoomInstanceInfo square;
    square.x = square.y = 8;
    square.object = 0;
    square.id = 100001;
    square.imageIndex = 1;
    square.imageSpeed = 0;
    room.instances = {square};
    pack::RoomLayerInfo back;
    back.name = "Back";
    back.id = 10;
    back.type = 1;
    back.depth = 100;
    back.background.sprite = 0;
    back.background.tileH = back.background.tileV = true;
    pack::RoomLayerInfo things;
    things.name = "Things";
    things.id = 11;
    things.type = 2;
    things.instanceIds = {100001};
    room.layers = {back, things};
    ASSERT_TRUE(LoadWith({room}, {}, {green, red}, {page}, {sprite}, objects));
    ASSERT_NE(Enter(0), nullptr);
    Draw_Room();
    Draw_Room();
    EXPECT_EQ(Pixel(1, 1), kGreen);
    EXPECT_EQ(Pixel(30, 30), kGreen);  // tiled over the whole view
    EXPECT_EQ(Pixel(10, 10), kRed);    // the instance's frame 1 over it
}

}  // namespace

namespace {

// An instance without a draw event is drawn by its sprite: one at natural
// size, unrotated, white and opaque takes the plain draw, which cuts a
// fractional image index toward zero; any other takes the full draw, which
// floors it (-0.5 is then the last frame).
TEST_F(TileDraw, PlainInstancesCutTheirImageIndexAndOthersFloorIt) {
    pack::TexturePageEntryInfo green, red;
    for (pack::TexturePageEntryInfo* e : {&green, &red}) {
        e->sourceWidth = e->targetWidth = e->boundingWidth = 8;
        e->sourceHeight = e->targetHeight = e->boundingHeight = 8;
    }
    red.sourceX = 8;
    pack::TexturePageInfo page;
    page.width = 16;
    page.height = 8;
    page.image = SpritePage();
    pack::SpriteInfo sprite;
    sprite.name = "sSquares";
    sprite.width = sprite.height = 8;
    sprite.bboxRight = sprite.bboxBottom = 7;
    std::vector<pack::ObjectInfo> objects(2);
    objects[0].name = "oThing";
    objects[0].sprite = 0;
    objects[1].name = "oOther";

    pack::RoomInfo room;
    room.name = "rmFirst";
    room.width = room.height = kScreen;
    pack::RoomInstanceInfo plain;
    plain.x = plain.y = 0;
    plain.object = 0;
    plain.id = 100001;
    plain.imageSpeed = 0;
    pack::RoomInstanceInfo scaled = plain;
    scaled.x = scaled.y = 16;
    scaled.id = 100002;
    scaled.xScale = scaled.yScale = 2;
    room.instances = {plain, scaled};
    pack::RoomLayerInfo things;
    things.name = "Things";
    things.id = 11;
    things.type = 2;
    things.instanceIds = {100001, 100002};
    room.layers = {things};
    ASSERT_TRUE(LoadWith({room}, {}, {green, red}, {page}, {sprite}, objects));
    ASSERT_NE(Enter(0), nullptr);
    for (int32_t id : {100001, 100002}) Instance_FindById(id)->imageIndex = -0.5f;
    Draw_Room();
    EXPECT_EQ(Pixel(3, 3), kGreen);    // cut to frame 0
    EXPECT_EQ(Pixel(24, 24), kRed);    // floored to the last frame, drawn twice as big
    EXPECT_EQ(Pixel(30, 30), kRed);
}

}  // namespace
