// Precise collisions through the collision built-ins on a packaged game:
// instances against instances, points, lines, rectangles and ellipses by
// their sprite masks, and instances and shapes against the tile masks of a
// tilemap, in the float mode and in the integer mode the package's options
// choose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/object/Instance_BBox.h"
#include "runner/object/Instance_Create.h"
#include "runner/run/Options.h"
#include "tests/room/TileFixture.h"

using namespace tiletest;

namespace {

constexpr int32_t kRing = 0;  // objects, each showing the sprite of its index
constexpr int32_t kDot = 1;
constexpr int32_t kBar = 2;
constexpr double kNoone = -4;

pack::SpriteInfo MaskedSprite(const char* name, const std::vector<std::string>& rows, int32_t ox, int32_t oy) {
    pack::SpriteInfo s;
    s.name = name;
    s.width = int32_t(rows[0].size());
    s.height = int32_t(rows.size());
    s.bboxRight = s.width - 1;
    s.bboxBottom = s.height - 1;
    s.originX = ox;
    s.originY = oy;
    s.collisionKind = 1;
    s.masks = {pack::MaskFromRows(rows)};
    return s;
}

// The tileset image: two 16 x 16 tiles side by side; tile 1 is solid at one
// pixel, its column 8 and row 8.
pack::SpriteInfo TilesetImage() {
    std::vector<std::string> rows(16, std::string(32, '.'));
    rows[8][24] = '#';
    return MaskedSprite("sTiles", rows, 0, 0);
}

// The hit a built-in answers: the instance id or tilemap id, or noone; a
// boolean answer as 1 or 0.
double Answer(const char* name, CInstance* self, std::vector<RValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    if (id < 0) return -12345;
    RValue result;
    Value_InitUndefined(&result);
    Builtin_Row(id)->routine(&result, self, self, int(args.size()), args.data());
    const double d = Value_Kind(&result) == VALUE_REF ? double(Value_RefIndex(&result)) : Value_ToReal(&result);
    Value_Free(&result);
    return d;
}

class PreciseCollisionTest : public TileGame {
protected:
    // Room 0 holds a tilemap of four cells at (200, 0): tile 1 as it is, an
    // empty cell, tile 1 mirrored and tile 1 turned a quarter. Its island
    // pixel is at room (208, 8), (239, 8) and (255, 8).
    bool Start(bool integerMode) {
        pack::RoomInfo room;
        room.name = "rmFirst";
        pack::RoomLayerInfo tiles = TilemapLayer(10, 100, 0, 4, 1, {1, 0, 1u | 1u << 28, 1u | 1u << 30});
        tiles.xOffset = 200;
        pack::RoomLayerInfo instances;
        instances.name = "Instances";
        instances.id = 11;
        instances.type = 2;
        room.layers = {tiles, instances};
        pack::BackgroundInfo set = pack::SimpleTileset("tsIsland", 16, 16, 2, 2);
        set.collisionSprite = 3;
        pack::TexturePageEntryInfo entry;
        entry.boundingWidth = 32;
        entry.boundingHeight = 16;
        const std::vector<pack::SpriteInfo> sprites = {
            MaskedSprite("sRing", {"#####", "#...#", "#...#", "#...#", "#####"}, 2, 2),
            MaskedSprite("sDot", {"#"}, 0, 0),
            MaskedSprite("sBar", {"######"}, 0, 0),
            TilesetImage(),
        };
        std::vector<pack::ObjectInfo> objects(3);
        const char* names[] = {"oRing", "oDot", "oBar"};
        for (int32_t i = 0; i < 3; ++i) {
            objects[size_t(i)].name = names[i];
            objects[size_t(i)].sprite = i;
        }
        pack::OptionsInfo options;
        options.optionFlags = integerMode ? kOptionLegacyCollision : 0;
        if (!LoadWith({room}, {set}, {entry}, {}, sprites, objects, &options)) return false;
        m_room = Enter(0);
        if (m_room == nullptr) return false;
        m_tilemap = FirstElement(m_room, 10);
        return m_tilemap >= 0;
    }

    CInstance* Make(int32_t object, float x, float y, float angle = 0) {
        CInstance* inst = Instance_CreateDepth(object, x, y, 0, nullptr, nullptr);
        if (inst != nullptr) inst->SetImageAngle(angle);
        return inst;
    }

    CRoom* m_room = nullptr;
    int32_t m_tilemap = -1;
};

}  // namespace

TEST_F(PreciseCollisionTest, ThePackageOptionChoosesTheMode) {
    for (bool integerMode : {false, true}) {
        ASSERT_TRUE(Start(integerMode));
        EXPECT_EQ(Collision_LegacyMode(), integerMode);
        CInstance* ring = Make(kRing, 100, 100);
        CInstance* dot = Make(kDot, 0, 0);
        ASSERT_NE(ring, nullptr);
        ASSERT_NE(dot, nullptr);
        struct Case {
            float x, y;
            bool floatHit, integerHit;
        };
        const Case cases[] = {
            {100, 100, false, false},  // the ring's hole
            {98, 100, true, true},     // its left column
            {103, 100, false, false},  // beside it
            {98.4f, 100, true, true},
            {101.4f, 100, false, false},
            {101.6f, 100, true, true},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(Answer("place_meeting", dot, {Num(c.x), Num(c.y), Num(kRing)}),
                      integerMode ? c.integerHit : c.floatHit)
                << c.x << (integerMode ? " integer" : " float");
        }
        // The point is rounded to 103 in the integer mode, past the ring's
        // right column.
        EXPECT_EQ(Answer("collision_point", nullptr, {Num(102.6), Num(100), Num(kRing), Num(1), Num(0)}),
                  integerMode ? kNoone : ring->id);
        EXPECT_EQ(Answer("instance_place", dot, {Num(98), Num(102), Num(kRing)}), ring->id);
        EXPECT_EQ(Answer("instance_place", dot, {Num(99), Num(101), Num(kRing)}), kNoone);
    }
}

TEST_F(PreciseCollisionTest, ShapesMeetInstanceMasks) {
    ASSERT_TRUE(Start(false));
    CInstance* ring = Make(kRing, 100, 100);
    CInstance* bar = Make(kBar, 100, 100, 90);  // turned up: column 100, rows 94 to 99
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* name;
        std::vector<double> args;  // before target, precise and notme
        int32_t target;
        double precise, loose;     // the hit with precise on, and off
    };
    const double r = ring->id, b = bar->id;
    const Case cases[] = {
        {"collision_point", {100, 100}, kRing, kNoone, r},
        {"collision_point", {98.5, 100}, kRing, r, r},
        {"collision_rectangle", {99.2, 99.2, 100.8, 100.8}, kRing, kNoone, r},
        {"collision_rectangle", {97, 99.2, 98.8, 100.8}, kRing, r, r},
        {"collision_line", {95, 100, 99, 100}, kRing, r, r},
        {"collision_line", {99.5, 100, 101.4, 100}, kRing, kNoone, r},
        {"collision_circle", {100, 100, 1}, kRing, kNoone, r},
        {"collision_circle", {100, 100, 2}, kRing, r, r},
        {"collision_ellipse", {99, 97, 101, 103}, kRing, r, r},
        // The turned bar: where its turned mask lies, and where only its
        // unturned mask would.
        {"collision_rectangle", {100.2, 95.2, 100.8, 95.8}, kBar, b, b},
        {"collision_point", {100.5, 95.5}, kBar, b, b},
        {"collision_point", {103.5, 100.5}, kBar, kNoone, kNoone},
    };
    for (const Case& c : cases) {
        for (bool precise : {true, false}) {
            std::vector<RValue> args;
            for (double d : c.args) args.push_back(Num(d));
            args.push_back(Num(c.target));
            args.push_back(Num(precise ? 1 : 0));
            args.push_back(Num(0));
            EXPECT_EQ(Answer(c.name, nullptr, args), precise ? c.precise : c.loose)
                << c.name << " " << c.args[0] << "," << c.args[1] << (precise ? " precise" : " loose");
        }
    }
}

TEST_F(PreciseCollisionTest, ShapesMeetTileMasks) {
    ASSERT_TRUE(Start(false));
    const double map = m_tilemap;
    struct Case {
        const char* name;
        std::vector<double> args;  // before target, precise and notme
        double precise, loose;
    };
    const Case cases[] = {
        // The plain tile's island at (208, 8).
        {"collision_rectangle", {200, 0, 207.9, 16}, kNoone, map},
        {"collision_rectangle", {200, 0, 208.6, 16}, map, map},
        {"collision_line", {200, 8.5, 207, 8.5}, kNoone, map},
        {"collision_line", {200, 8.5, 210, 8.5}, map, map},
        {"collision_circle", {204, 8.5, 3}, kNoone, map},
        {"collision_circle", {208.5, 8.5, 1.5}, map, map},
        // The mirrored tile: its island is at (239, 8).
        {"collision_rectangle", {233, 0, 238.9, 16}, kNoone, map},
        {"collision_rectangle", {238, 7, 239.2, 9}, map, map},
        // The turned tile: at (255, 8).
        {"collision_rectangle", {248, 0, 254.9, 16}, kNoone, map},
        {"collision_rectangle", {255.2, 8.2, 255.8, 8.8}, map, map},
        {"collision_rectangle", {249, 0, 264, 7.9}, kNoone, map},
        // Points ask the mask whatever precise says.
        {"collision_point", {208.2, 8.2}, map, map},
        {"collision_point", {210.2, 8.2}, kNoone, kNoone},
        {"collision_point", {255.8, 8.2}, map, map},
        {"collision_point", {250.2, 8.2}, kNoone, kNoone},
    };
    for (const Case& c : cases) {
        for (bool precise : {true, false}) {
            std::vector<RValue> args;
            for (double d : c.args) args.push_back(Num(d));
            args.push_back(TilemapRef(m_tilemap));
            args.push_back(Num(precise ? 1 : 0));
            args.push_back(Num(0));
            EXPECT_EQ(Answer(c.name, nullptr, args), precise ? c.precise : c.loose)
                << c.name << " " << c.args[0] << "," << c.args[1] << (precise ? " precise" : " loose");
        }
    }
}

TEST_F(PreciseCollisionTest, InstancesMeetTileMasks) {
    for (bool integerMode : {false, true}) {
        ASSERT_TRUE(Start(integerMode));
        CInstance* ring = Make(kRing, 0, 0);
        CInstance* bar = Make(kBar, 0, 0);
        ASSERT_NE(ring, nullptr);
        ASSERT_NE(bar, nullptr);
        struct Case {
            CInstance* who;
            float x, y, angle;
            bool hit;
        };
        const Case cases[] = {
            {ring, 208, 8, 0, false},  // the island sits in the ring's hole
            {ring, 210, 8, 0, true},   // under its left column
            {ring, 239, 8, 0, false},  // the mirrored tile
            {ring, 241, 8, 0, true},
            {ring, 237, 8, 0, true},
            {ring, 255, 8, 0, false},  // the turned tile
            {ring, 255, 10, 0, true},
            {bar, 208, 14, 0, false},  // lying along row 14
            {bar, 208, 14, 90, true},  // turned up over the island
        };
        for (const Case& c : cases) {
            c.who->SetImageAngle(c.angle);
            EXPECT_EQ(Answer("place_meeting", c.who, {Num(c.x), Num(c.y), TilemapRef(m_tilemap)}), c.hit ? 1 : 0)
                << c.x << "," << c.y << " angle " << c.angle << (integerMode ? " integer" : " float");
            EXPECT_EQ(c.who->x, 0) << "place_meeting puts the instance back";
        }
    }
}
