// Tile cells, tilemaps and their built-ins over packaged rooms with tilesets.
#include <gtest/gtest.h>

#include "runner/object/Collision_Tilemap.h"
#include "runner/sprite/SpriteMask.h"
#include "tests/room/TileFixture.h"
#include "tests/support/SpriteMaskTable.h"

using namespace tiletest;

namespace {

// The cell built-ins are pure functions of their arguments.
TEST_F(TileGame, CellBitBuiltins) {
    pack::RoomInfo room;
    room.name = "rmFirst";
    ASSERT_TRUE(LoadWith({room}, {}));  // registers the built-ins
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    const Case cases[] = {
        {"tile_set_index", {0, 0x80000}, 524288},  // the index is not masked: bit 19 set
        {"tile_get_index", {524288}, 0},
        {"tile_get_empty", {524288}, 1},
        {"tile_get_index", {0x40000005}, 5},
        {"tile_set_flip", {0, 0.5}, 0},
        {"tile_set_flip", {0, 0.51}, 536870912},
        {"tile_set_empty", {0x40000005}, 1073741824},
        {"tile_set_rotate", {5, 1}, 1073741829},
        {"tile_set_mirror", {2147483648.0, 0}, -2147483648.0},  // bit 31 kept, signed result
        {"tile_get_mirror", {0x10000000}, 1},
        {"tile_get_flip", {0x10000000}, 0},
        {"tile_get_rotate", {0x40000000}, 1},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(Num(d));
        EXPECT_EQ(Call(c.name, args), c.expected) << c.name;
    }
    Error_ClearLast();
    EXPECT_EQ(Call("tile_get_index", {}), -1);
    EXPECT_STREQ(Error_LastText(), "tilemap_tile_get_index() - wrong number of arguments");
    EXPECT_EQ(Call("tile_set_index", {Num(1)}), -1);
    EXPECT_STREQ(Error_LastText(), "tile_set_index() - wrong number of arguments");
}

class TilemapTest : public TileGame {
protected:
    // Room 0: a 4 x 3 map of 16 x 16 tiles at layer offset (100, 50) on a
    // tileset of 8 tiles; a second layer holds nothing.
    CRoom* EnterMapRoom() {
        pack::RoomInfo room;
        room.name = "rmFirst";
        pack::RoomLayerInfo tiles = TilemapLayer(10, 100, 0, 4, 3, {1, 0, 0, 0, 0, 0, 0, 2, 4, 0, 0, 0});
        tiles.xOffset = 100;
        tiles.yOffset = 50;
        pack::RoomLayerInfo empty;
        empty.name = "Empty";
        empty.id = 11;
        empty.type = 2;
        room.layers = {tiles, empty};
        pack::BackgroundInfo set = pack::SimpleTileset("tsGround", 16, 16, 4, 8);
        set.collisionSprite = 3;
        if (!LoadWith({room}, {set})) return nullptr;
        return Enter(0);
    }
};

TEST_F(TilemapTest, CellsReadAndWrittenThroughTheMasks) {
    CRoom* room = EnterMapRoom();
    ASSERT_NE(room, nullptr);
    const double map = Call("layer_tilemap_get_id", {Str("Tiles10")});
    ASSERT_GE(map, 0);
    const int32_t id = int32_t(map);
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(3), Num(1)}), 2);
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(0), Num(2)}), 4);

    // Outside the map: -1, silently.
    console.text.clear();
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(4), Num(0)}), -1);
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(0), Num(-1)}), -1);
    EXPECT_EQ(console.text, "");

    // Tile index 8 is past the tileset's 8 tiles: refused, until a mask
    // hides the bit that makes it too large; the stored cell is unmasked.
    EXPECT_EQ(Call("tilemap_set", {TilemapRef(id), Num(8), Num(1), Num(1)}), 0);
    EXPECT_TRUE(console.Has("tilemap_set() - tile index outside tile set size\n"));
    EXPECT_EQ(Call("tilemap_get_mask", {TilemapRef(id)}), 2147483647);
    Call("tilemap_set_mask", {TilemapRef(id), Num(0x7FFFFFF7)});
    EXPECT_EQ(Call("tilemap_set", {TilemapRef(id), Num(8), Num(1), Num(1)}), 1);
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(1), Num(1)}), 8);

    // A stored cell with bit 31 comes back unsigned; given back it is the same cell.
    Call("tilemap_set_mask", {TilemapRef(id), Num(0x7FFFFFFF)});
    EXPECT_EQ(Call("tilemap_set", {TilemapRef(id), Num(-2147483647.0), Num(2), Num(2)}), 1);
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(2), Num(2)}), 2147483649.0);

    EXPECT_EQ(Call("tilemap_get_global_mask", {}), 2147483647);
    Call("tilemap_set_global_mask", {Num(0x7FFFFFF0)});
    EXPECT_EQ(g_TileGlobalMask, 0x7FFFFFF0u);  // the collision tests read the same mask
    EXPECT_EQ(Call("tilemap_get_global_mask", {}), 0x7FFFFFF0);

    // tilemap_clear stores the cell everywhere, unmasked and unchecked.
    Call("tilemap_clear", {TilemapRef(id), Num(99)});
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(3), Num(2)}), 99);
}

// A mask set on a room that is not running, through the layer target room,
// stays with that room: the running copy made when the room is entered and
// a duplicate of it read their cells through the full mask.
TEST_F(TilemapTest, CopiesOfARoomTakeTheFullMask) {
    pack::RoomInfo first;
    first.name = "rmFirst";
    first.layers = {TilemapLayer(10, 100, 0, 2, 2, {1, 2, 3, 4})};
    pack::RoomInfo second = first;
    second.name = "rmSecond";
    ASSERT_TRUE(LoadWith({first, second}, {pack::SimpleTileset("tsGround", 16, 16, 4, 8)}));
    ASSERT_NE(Enter(0), nullptr);
    Call("layer_set_target_room", {Num(1)});
    const RValue map = TilemapRef(int32_t(Call("layer_tilemap_get_id", {Str("Tiles10")})));
    Call("tilemap_set_mask", {map, Num(3)});
    EXPECT_EQ(Call("tilemap_get_mask", {map}), 3);
    const double duplicate = Call("room_duplicate", {Num(1)});
    Call("layer_set_target_room", {Num(duplicate)});
    EXPECT_EQ(Call("tilemap_get_mask", {map}), 0x7FFFFFFF) << "the duplicate";
    Call("layer_reset_target_room", {});
    ASSERT_NE(Enter(1), nullptr);
    EXPECT_EQ(Call("tilemap_get_mask", {map}), 0x7FFFFFFF) << "the running copy";
    EXPECT_EQ(Call("tilemap_get", {map, Num(1), Num(1)}), 4);
}

TEST_F(TilemapTest, PointsMapToCellsFromTheLayerOffset) {
    CRoom* room = EnterMapRoom();
    ASSERT_NE(room, nullptr);
    const int32_t id = FirstElement(room, 10);
    struct Case {
        const char* name;
        float x, y;
        double expected;
    };
    const Case cases[] = {
        {"tilemap_get_at_pixel", 100, 50, 1},        // the origin is cell (0, 0)
        {"tilemap_get_at_pixel", 163.9f, 66, 2},     // cell (3, 1)
        {"tilemap_get_at_pixel", 164, 50, -1},       // the right edge is outside
        {"tilemap_get_at_pixel", 99.9f, 50, -1},
        {"tilemap_get_cell_x_at_pixel", 99, 60, -1},  // left of the map: -1, not a negative column
        {"tilemap_get_cell_x_at_pixel", 150, 60, 3},
        {"tilemap_get_cell_y_at_pixel", 150, 97, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.name, {TilemapRef(id), Num(c.x), Num(c.y)}), c.expected) << c.name << " " << c.x;
    }
    EXPECT_EQ(Call("tilemap_set_at_pixel", {TilemapRef(id), Num(6), Num(117), Num(83)}), 1);
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(1), Num(2)}), 6);
    console.text.clear();
    EXPECT_EQ(Call("tilemap_set_at_pixel", {TilemapRef(id), Num(9), Num(117), Num(83)}), 0);
    EXPECT_TRUE(console.Has("tilemap_set_at_pixel() - tile index outside tile set count\n"));

    // A map whose tileset is gone: the pixel built-ins report it.
    Call("tilemap_tileset", {TilemapRef(id), Num(5)});
    EXPECT_EQ(Call("tilemap_get_at_pixel", {TilemapRef(id), Num(100), Num(50)}), -1);
    EXPECT_EQ(LastError(), "tilemap_get_at_pixel() - could not find tileset for this map");
    EXPECT_EQ(Call("tilemap_get_tile_width", {TilemapRef(id)}), -1);
    EXPECT_EQ(LastError(), "tilemap_get_tile_width() - could not find tileset for this map");
}

TEST_F(TilemapTest, ResizeCreateAndDestroy) {
    CRoom* room = EnterMapRoom();
    ASSERT_NE(room, nullptr);
    const int32_t id = FirstElement(room, 10);
    // Shrinking to 2 columns and growing back leaves the cut columns empty.
    Call("tilemap_set_width", {TilemapRef(id), Num(2)});
    Call("tilemap_set_width", {TilemapRef(id), Num(4)});
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(0), Num(0)}), 1);
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(3), Num(1)}), 0);
    // A height of 0 becomes 1 and keeps row 0.
    Call("tilemap_set_height", {TilemapRef(id), Num(0)});
    EXPECT_EQ(Call("tilemap_get_height", {TilemapRef(id)}), 1);
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(0), Num(0)}), 1);

    // A map created 0 x 5 has no storage; a negative size makes none either.
    const int32_t empty = int32_t(Call("layer_tilemap_create", {Str("Empty"), Num(0), Num(0), Num(0), Num(0), Num(5)}));
    ASSERT_GE(empty, 0);
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(empty), Num(0), Num(0)}), -1);
    EXPECT_EQ(LastError(), "tilemap_get() - tilemap element corrupted");
    EXPECT_EQ(Call("tilemap_get_width", {TilemapRef(empty)}), 0);
    console.text.clear();
    EXPECT_EQ(Call("tilemap_set", {TilemapRef(empty), Num(1), Num(0), Num(0)}), 0);
    EXPECT_TRUE(console.Has("tilemap_set() - tilemap is 0 by 0, not setting anything\n"));
    const int32_t negative =
        int32_t(Call("layer_tilemap_create", {Str("Empty"), Num(0), Num(0), Num(0), Num(-3), Num(5)}));
    EXPECT_EQ(Call("tilemap_get_width", {TilemapRef(negative)}), 0);

    // layer_tilemap_exists: a missing id is 0 without a line; a missing layer prints.
    EXPECT_EQ(Call("layer_tilemap_exists", {Str("Empty"), Num(empty)}), 1);
    console.text.clear();
    EXPECT_EQ(Call("layer_tilemap_exists", {Str("Empty"), Num(99999)}), 0);
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(Call("layer_tilemap_exists", {Str("Nowhere"), Num(empty)}), 0);
    EXPECT_TRUE(console.Has("layer_tilemap_exists() - specified tilemap not found\n"));

    // layer_tilemap_get_id gives the later of two maps in the layer's order.
    const std::vector<int32_t> order = roomtest::ElementIds(room->FindLayerByName("Empty"));
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(Call("layer_tilemap_get_id", {Str("Empty")}), order[1]);
    Call("layer_tilemap_destroy", {Num(order[1])});
    EXPECT_EQ(Call("layer_tilemap_get_id", {Str("Empty")}), order[0]);
    EXPECT_EQ(Call("layer_tilemap_create", {Str("Nowhere"), Num(0), Num(0), Num(0), Num(1), Num(1)}), -1);
    EXPECT_EQ(LastError(), "layer_tilemap_create() - could not find specified layer in current room\n");
}

// A map of the room's data with no columns: the running copy has no cell
// storage, so the cell built-ins report it rather than reading a stand-in cell.
TEST_F(TilemapTest, RoomMapWithoutCellsHasNoStorageInTheCopy) {
    pack::RoomInfo info;
    info.name = "rmFirst";
    info.layers = {TilemapLayer(10, 100, 0, 0, 3, {})};
    ASSERT_TRUE(LoadWith({info}, {pack::SimpleTileset("tsGround", 16, 16, 4, 8)}));
    CRoom* room = Enter(0);
    ASSERT_NE(room, nullptr);
    const int32_t id = FirstElement(room, 10);
    ASSERT_GE(id, 0);
    const struct {
        const char* name;
        int extra;  // arguments after the tilemap
        const char* error;
    } cases[] = {
        {"tilemap_get", 2, "tilemap_get() - tilemap element corrupted"},
        {"tilemap_clear", 1, "tilemap_clear() - tilemap element corrupted"},
        {"tilemap_get_at_pixel", 2, "tilemap_get_at_pixel() - tilemap element corrupted"},
        {"tilemap_get_cell_x_at_pixel", 2, "tilemap_get_cell_x_at_pixel() - tilemap element corrupted"},
        {"tilemap_set_at_pixel", 3, "tilemap_set_at_pixel() - tilemap element corrupted\n"},
    };
    for (const auto& c : cases) {
        Error_ClearLast();
        std::vector<RValue> args = {TilemapRef(id)};
        for (int i = 0; i < c.extra; ++i) args.push_back(Num(0));
        Call(c.name, args);
        EXPECT_EQ(LastError(), c.error) << c.name;
    }
    console.text.clear();
    EXPECT_EQ(Call("tilemap_set", {TilemapRef(id), Num(1), Num(0), Num(0)}), 0);
    EXPECT_TRUE(console.Has("tilemap_set() - tilemap is 0 by 0, not setting anything\n")) << console.text;
    // Widening it gives it storage.
    Call("tilemap_set_width", {TilemapRef(id), Num(2)});
    EXPECT_EQ(Call("tilemap_set", {TilemapRef(id), Num(1), Num(1), Num(2)}), 1);
    EXPECT_EQ(Call("tilemap_get", {TilemapRef(id), Num(1), Num(2)}), 1);
}

// tilemap_set_at_pixel reads its point from arguments 3 and 4: a wrong type
// there is reported under those numbers.
TEST_F(TilemapTest, SetAtPixelNamesItsPointArguments) {
    CRoom* room = EnterMapRoom();
    ASSERT_NE(room, nullptr);
    const int32_t id = FirstElement(room, 10);
    for (int bad = 2; bad <= 3; ++bad) {
        std::vector<RValue> args = {TilemapRef(id), Num(1), Num(117), Num(83)};
        Value_Free(&args[size_t(bad)]);
        args[size_t(bad)] = Str("not a number");
        Error_ClearLast();
        Call("tilemap_set_at_pixel", args);
        const std::string wanted = "argument " + std::to_string(bad + 1) + " incorrect type";
        EXPECT_NE(LastError().find(wanted), std::string::npos) << "[" << LastError() << "] " << console.text;
    }
}

TEST_F(TilemapTest, CollisionTestsSeeTheRoomsTilemaps) {
    CRoom* room = EnterMapRoom();
    ASSERT_NE(room, nullptr);
    SpriteMaskInfo box;
    box.frameCount = 1;
    box.width = 128;
    box.height = 16;
    box.maskCount = 1;
    box.maskRight = 127;
    box.maskBottom = 15;
    spritemasktest::Define(3, box);
    const int32_t id = FirstElement(room, 10);
    EXPECT_TRUE(Tilemap_PointPlace(105, 55, id, nullptr));   // tile 1 at cell (0, 0)
    EXPECT_FALSE(Tilemap_PointPlace(125, 55, id, nullptr));  // empty cell (1, 0)
    EXPECT_TRUE(Tilemap_PointPlace(160, 70, id, nullptr));   // tile 2 at cell (3, 1)
    spritemasktest::Clear();
}

// The tileset records of the "BGND" chunk.
TEST_F(TileGame, TilesetRecordsFromThePackage) {
    pack::BackgroundInfo old;
    old.name = "bgOld";
    old.version = 1;
    old.pageEntry = 0;
    pack::TexturePageEntryInfo entry;
    entry.boundingWidth = 40;
    entry.boundingHeight = 30;
    pack::BackgroundInfo animated = pack::SimpleTileset("tsWater", 8, 8, 5, 10);
    animated.framesPerTile = 4;
    animated.frameLength = 250000;
    animated.frames.clear();
    for (uint32_t i = 0; i < 40; ++i) animated.frames.push_back(1000 + i);
    pack::BackgroundInfo missing;
    missing.present = false;
    pack::RoomInfo room;
    room.name = "rmFirst";
    ASSERT_TRUE(LoadWith({room}, {old, animated, missing}, {entry}));

    const CBackground* a = Background_Get(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tileCount, 0);  // version 1: no tileset fields
    EXPECT_EQ(a->collisionSprite, -1);
    EXPECT_EQ(a->frames, nullptr);
    EXPECT_EQ(a->GetWidth(), 40);
    EXPECT_EQ(a->GetHeight(), 30);

    const CBackground* b = Background_Get(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->FrameTile(3, 2), 1014u);  // frame 2 of tile 3 is id 14
    EXPECT_EQ(b->frameLength, 250000);
    EXPECT_EQ(b->GetWidth(), 0);  // no page entry
    EXPECT_EQ(b->entry, nullptr);
    EXPECT_EQ(a->entry != nullptr && !a->ownsEntry, true);  // the package entry is kept

    EXPECT_FALSE(Background_Exists(2));
    EXPECT_EQ(Background_FindByName("tsWater"), 1);
    EXPECT_EQ(Background_FindByName("tswater"), -1);
    EXPECT_STREQ(Background_GetName(7), "<undefined>");
    std::vector<int32_t> ids;
    Background_CollectIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1}));
}

// A record whose frame table runs past the package is refused, not read.
TEST_F(TileGame, TruncatedTilesetIsRefused) {
    pack::BackgroundInfo set = pack::SimpleTileset("tsBig", 8, 8, 4, 4);
    set.tileCount = 1 << 28;  // claims far more ids than the package holds
    pack::RoomInfo room;
    room.name = "rmFirst";
    EXPECT_FALSE(LoadWith({room}, {set}));
    EXPECT_TRUE(console.Has("BGND: background 0 lies outside the package\n"));
}

}  // namespace
