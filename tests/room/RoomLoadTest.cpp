// Reading rooms from the package: templates, their views and placed
// instances, the layers built from room data, tilemap cells, and refusing
// room data that does not fit the package.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/code/Code_Code.h"
#include "runner/room/Room.h"
#include "runner/sequence/Sequence.h"
#include "tests/room/RoomFixture.h"
#include "tests/support/InProcessRunner.h"

using namespace roomtest;

namespace {

// Describes rooms, packs them into a package in memory and checks what loading makes of them: the
// templates Room_Get returns, their layers and elements, and the console text when data is
// refused. BasicRoom fills in the common fields, and each test changes what it is about before
// calling Load, which builds and reads the package in one go. Room_Get then gives the template,
// while Enter makes the running copy. The tests of damaged data write a chunk by hand or overwrite
// a field in the bytes of a good package and load those again. The cell decoder is also tested
// alone, without a game.
pack::RoomInfo BasicRoom(const std::string& name) {
    pack::RoomInfo r;
    r.name = name;
    r.caption = "Caption of " + name;
    r.width = 320;
    r.height = 200;
    r.speed = 60;
    return r;
}

class RoomLoad : public RoomGame {};

}  // namespace

TEST_F(RoomLoad, RoomsBecomeTemplatesWithTheirSettingsViewsAndPlacedInstances) {
    pack::RoomInfo first = BasicRoom("rmFirst");
    first.persistent = true;
    first.creationCode = kCodeRoom;
    first.viewsEnabled = true;
    // The template holds the opposite flag: set here, it gives clearDisplayBuffer as false, and
    // rmOld, which leaves it alone, gets true.
    first.keepDisplayBuffer = true;
    first.version = 3;
    first.physicsWorld = true;
    first.gravityX = 9.8f;
    first.gravityY = -2.5f;
    pack::RoomViewInfo view;
    view.visible = true;
    view.x = 16;
    view.portWidth = 1280;
    view.object = kThing;
    // One view more than a room holds. Only the first is changed, so finding 99 in view 0 and 16
    // in view 7 shows that the records keep their order.
    first.views = std::vector<pack::RoomViewInfo>(9, view);
    first.views[0].x = 99;
    // kCodeInstance0 is position 1 in CodeNames, the entry kwl_RoomCC_rmFirst_0_Create. The second
    // instance has no creation code, written as -1.
    first.instances = {{10, 20, kThing, 100001, kCodeInstance0}, {30, 40, kOther, 100002, -1}};
    first.instances[0].colour = 0x80112233;
    first.creationOrder = {100002, 100001};  // version 3: not read
    pack::RoomInfo gap;
    // An absent room still takes up its index: the count is 3, index 1 gives null and the
    // placeholder name, and rmOld stays at index 2.
    gap.present = false;
    pack::RoomInfo old = BasicRoom("rmOld");
    old.version = 1;
    ASSERT_TRUE(Load({first, gap, old})) << console.text;

    ASSERT_EQ(Room_GetCount(), 3);
    EXPECT_EQ(Room_Get(1), nullptr);
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_STREQ(Room_GetName(0), "rmFirst");
    EXPECT_EQ(Room_FindByName("rmOld"), 2);
    // Room names are compared with their case, unlike layer names, where "background" finds
    // "Background" in a later test.
    EXPECT_EQ(Room_FindByName("rmold"), -1);

    const CRoom* r = Room_Get(0);
    EXPECT_STREQ(r->caption, "Caption of rmFirst");
    EXPECT_EQ(r->width, 320);
    EXPECT_EQ(r->speed, 60);
    EXPECT_TRUE(r->persistent);
    EXPECT_TRUE(r->viewsEnabled);
    EXPECT_FALSE(r->clearViewBackground);
    EXPECT_FALSE(r->clearDisplayBuffer);
    EXPECT_EQ(r->formatVersion, 3);
    ASSERT_NE(r->creationCode, nullptr);
    EXPECT_STREQ(r->creationCode->name, "kwl_Room_rmFirst_Create");
    // Gravity is kept as whole numbers, truncated toward zero.
    EXPECT_TRUE(r->physicsWorldEnabled);
    EXPECT_EQ(r->physicsGravityX, 9);
    // Rounding down would give -3 here, so the negative value tells the two ways of rounding
    // apart.
    EXPECT_EQ(r->physicsGravityY, -2);
    // Eight views at most; the ninth record is ignored.
    EXPECT_EQ(r->views[0]->xview, 99.0f);
    EXPECT_EQ(r->views[7]->xview, 16.0f);
    EXPECT_EQ(r->views[7]->wport, 1280);
    EXPECT_TRUE(r->views[7]->visible);
    EXPECT_EQ(r->views[7]->object, kThing);
    // Placed instances carry code-table indices; -1 still takes a slot that names no code.
    ASSERT_EQ(r->placed.size(), 2u);
    EXPECT_EQ(r->placed[0].id, 100001);
    EXPECT_EQ(r->placed[0].colour, 0x80112233u);
    // The placed record holds an index and no pointer, so it has to go through the code table
    // before the entry's name can be read.
    ASSERT_NE(Code_GetByIndex(r->placed[0].creationCode), nullptr);
    EXPECT_STREQ(Code_GetByIndex(r->placed[0].creationCode)->name, "kwl_RoomCC_rmFirst_0_Create");
    EXPECT_GE(r->placed[1].creationCode, 0);
    EXPECT_EQ(Code_GetByIndex(r->placed[1].creationCode), nullptr);
    EXPECT_TRUE(r->creationOrder.empty());

    // Format version 1: views and placed instances, no layers.
    const CRoom* o = Room_Get(2);
    EXPECT_EQ(o->formatVersion, 1);
    EXPECT_EQ(o->layersHead, nullptr);
    EXPECT_TRUE(o->clearDisplayBuffer);
}

TEST_F(RoomLoad, GravityThatIsNoWholeNumberBecomesTheLowestInteger) {
    // NaN and values beyond the int range convert as the processor converts
    // them, never through an undefined cast.
    std::vector<pack::RoomInfo> rooms;
    // 3e9 lies above the largest int, 2147483647, and still has to become the lowest one, so a
    // conversion that clamps to the nearest end would fail.
    for (float g : {NAN, 3e9f, -1e20f}) {
        pack::RoomInfo r = BasicRoom("rm" + std::to_string(rooms.size()));
        r.physicsWorld = true;
        r.gravityX = g;
        // An ordinary value beside the bad one: 4.5 becomes 4, which shows that the two directions
        // are converted independently.
        r.gravityY = 4.5f;
        rooms.push_back(r);
    }
    ASSERT_TRUE(Load(rooms)) << console.text;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Room_Get(i)->physicsGravityX, INT32_MIN) << i;
        EXPECT_EQ(Room_Get(i)->physicsGravityY, 4) << i;
    }
}

// Constructs a room directly, so these values come from the class and not from a package or from
// BasicRoom.
TEST_F(RoomLoad, A_NewRoomHasTheDefaults) {
    CRoom room;
    EXPECT_EQ(room.width, 640);
    EXPECT_EQ(room.height, 480);
    EXPECT_EQ(room.speed, 30);
    EXPECT_FALSE(room.persistent || room.viewsEnabled || room.clearViewBackground || room.clearDisplayBuffer);
    // A new room already has its view objects, so they can be read right away. Their default size
    // of 640 and 480 matches that of the room.
    for (const CRoomView* v : room.views) {
        EXPECT_FALSE(v->visible);
        EXPECT_EQ(v->wview, 640.0f);
        EXPECT_EQ(v->hport, 480);
        EXPECT_EQ(v->xport, 0);
        EXPECT_EQ(v->cameraId, -1);
        EXPECT_EQ(v->surfaceId, -1);
    }
}

TEST_F(RoomLoad, LayersAreBuiltInDepthOrderWithTheirElements) {
    pack::RoomInfo r = BasicRoom("rmFirst");
    pack::RoomLayerInfo back;
    back.name = "Background";
    back.id = 50;
    // The type decides which part of the description becomes elements: 1 the background, 2 the
    // instance ids, 3 the lists of assets and 4 the tilemap.
    back.type = 1;
    back.depth = 200;
    back.background.sprite = 7;
    // The top byte is the alpha and the other three are the colour: 0xFF becomes alpha 1.0 and
    // 0x00FF00 the blend colour.
    back.background.colour = 0xFF00FF00;
    back.background.imageSpeed = 2;
    back.background.speedType = 1;
    pack::RoomLayerInfo inst;
    inst.name = "Instances";
    inst.id = 51;
    inst.type = 2;
    inst.depth = 100;
    // These ids refer to the placed instances given to the room further down.
    inst.instanceIds = {100001, 100002};
    pack::RoomLayerInfo assets;
    assets.name = "Assets";
    assets.id = 52;
    assets.type = 3;
    assets.depth = 100;  // equal depths keep the package's order
    pack::RoomTileInfo tile;
    tile.x = 4;
    tile.sprite = 3;
    tile.left = 8;
    tile.width = 16;
    tile.unused[0] = 0xDEAD;  // the two middle words change nothing
    tile.unused[1] = 0xBEEF;
    assets.tiles = {tile};
    pack::RoomSpriteInfo sprite;
    sprite.name = "spr";
    sprite.sprite = 2;
    // The one number sets two fields of the element, since the image index and the head position
    // are both expected to be 3.
    sprite.imageIndex = 3;
    assets.sprites = {sprite};
    pack::RoomTextInfo text;
    text.name = "label";
    text.text = "Hello";
    // Two alignments in one number: the low byte, 1, is the horizontal one and the next byte, 2,
    // the vertical one.
    text.alignment = 0x0201;
    assets.texts = {text};
    assets.particles = {pack::RoomParticleInfo{}};
    pack::RoomSequenceInfo sequence;
    sequence.imageSpeed = 2;
    sequence.speedType = 1;
    sequence.headPosition = 5;
    assets.sequences = {sequence};
    pack::RoomLayerInfo map;
    map.name = "Tiles";
    map.id = 53;
    map.type = 4;
    map.depth = -50;
    map.tileset = 1;
    map.tilemapWidth = 2;
    map.tilemapHeight = 2;
    // One run that fills the 2 x 2 map: 0x83 means four copies of the cell that follows, a 32-bit
    // 7 with its low byte first.
    map.encodedCells = {0x83, 7, 0, 0, 0};
    // Copies the size, the depth and the cells, so the tileset of -1 is the only difference that
    // can explain why this layer gets no element.
    pack::RoomLayerInfo noTiles = map;
    noTiles.id = 54;
    noTiles.name = "NoTiles";
    noTiles.tileset = -1;
    r.layers = {back, inst, assets, map, noTiles};
    r.instances = {{0, 0, kThing, 100001}, {0, 0, kThing, 100002}};
    ASSERT_TRUE(Load({r})) << console.text;

    const CRoom* room = Room_Get(0);
    // The package lists the depths as 200, 100, 100, -50, -50, and the room's list runs from the
    // lowest to the highest.
    EXPECT_EQ(LayerDepths(room), (std::vector<int32_t>{-50, -50, 100, 100, 200}));
    // Both layers have depth 100, so only the order in the package puts 51 ahead of 52.
    ASSERT_EQ(room->GetLayer(51)->next, room->GetLayer(52));
    EXPECT_STREQ(room->FindLayerByName("background")->name, "Background");
    EXPECT_EQ(room->GetLayer(54)->elementCount, 0);  // no tileset: no tilemap element

    const CLayerElement* bg = room->GetLayer(50)->elementsHead;
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->background.settings, nullptr);
    EXPECT_EQ(bg->background.settings->sprite, 7);
    EXPECT_EQ(bg->background.settings->blendColour, 0x00FF00);
    EXPECT_FLOAT_EQ(bg->background.settings->alpha, 1.0f);
    EXPECT_STREQ(bg->name, "Background");

    const CLayer* il = room->GetLayer(51);
    ASSERT_EQ(il->elementCount, 2);
    EXPECT_EQ(room->GetInstanceLayerId(100001), 51);
    // A template has elements for its instances and knows their ids, but no instance is running
    // yet, so the pointer is null.
    EXPECT_EQ(il->elementsHead->instance.instance, nullptr);

    const CLayer* al = room->GetLayer(52);
    ASSERT_EQ(al->elementCount, 5);
    // Counts the elements by kind, so the test does not depend on their order. One of each of the
    // five kinds and a total of 5 leave no room for another.
    int32_t kinds[kLayerElementKindCount] = {};
    for (const CLayerElement* e = al->elementsHead; e != nullptr; e = e->next) {
        ++kinds[e->kind];
        if (e->kind == LAYER_ELEMENT_TILE) {
            EXPECT_EQ(e->tile.x, 4.0f);
            EXPECT_EQ(e->tile.left, 8);
            EXPECT_EQ(e->tile.width, 16);
            // The scale and the visible flag were not set above; they come from the defaults of
            // the description.
            EXPECT_EQ(e->tile.xScale, 1.0f);
            EXPECT_EQ(e->tile.visible, 1);
        } else if (e->kind == LAYER_ELEMENT_SPRITE) {
            EXPECT_STREQ(e->name, "spr");
            EXPECT_EQ(e->sprite.imageIndex, 3.0f);
            EXPECT_EQ(e->sprite.headPosition, 3.0f);
        } else if (e->kind == LAYER_ELEMENT_SEQUENCE) {
            EXPECT_EQ(e->sequence.speedScale, 2.0f);
            EXPECT_EQ(e->sequence.speedType, 1);
            EXPECT_EQ(e->sequence.headPosition, 5.0f);
        } else if (e->kind == LAYER_ELEMENT_TEXT) {
            EXPECT_STREQ(e->text.text, "Hello");
            EXPECT_EQ(e->text.hAlign, 1);
            EXPECT_EQ(e->text.vAlign, 2);
        }
    }
    for (int32_t k : {LAYER_ELEMENT_TILE, LAYER_ELEMENT_SPRITE, LAYER_ELEMENT_SEQUENCE, LAYER_ELEMENT_PARTICLE,
                      LAYER_ELEMENT_TEXT}) {
        EXPECT_EQ(kinds[k], 1) << "kind " << k;
    }
    const CLayerElement* tm = room->GetLayer(53)->elementsHead;
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(tm->tilemap.tileset, 1);
    EXPECT_EQ(tm->tilemap.width, 2);
    // The template keeps the cells in their packed form.
    EXPECT_NE(tm->tilemap.encoded, nullptr);
}

TEST_F(RoomLoad, ALayerHoldingTheLargestIdLeavesRunTimeLayersTheLowestFreeIds) {
    // The id counters are the process's: the next test starts from them.
    struct Restore {
        LayerIdCounters saved = Layer_GetIdCounters();
        // Runs on every way out of the test, including the early return of a failed ASSERT, so the
        // changed counters cannot leak into another test.
        ~Restore() { Layer_SetIdCounters(saved); }
    } restore;
    pack::RoomInfo r = BasicRoom("rmFirst");
    // No id can follow the largest one, so counting on from the highest id in use is impossible.
    // With 1 and 3 also taken, the free ids from the bottom up are 2, 4 and 5.
    for (int32_t id : {1, INT32_MAX, 3}) {
        pack::RoomLayerInfo layer;
        layer.name = "L" + std::to_string(id);
        layer.id = id;
        layer.type = 2;
        r.layers.push_back(layer);
    }
    ASSERT_TRUE(Load({r})) << console.text;
    CRoom* room = Room_Get(0);
    std::vector<int32_t> made;
    for (int i = 0; i < 3; ++i) made.push_back(room->CreateLayer(0, nullptr, LAYER_SPACE_ROOM)->id);
    EXPECT_EQ(made, (std::vector<int32_t>{2, 4, 5}));
    EXPECT_EQ(room->GetLayer(INT32_MAX)->name, std::string("L2147483647"));
}

TEST_F(RoomLoad, EffectPropertiesOfOneNameMakeOneParameter) {
    pack::RoomInfo r = BasicRoom("rmFirst");
    pack::RoomLayerInfo fx;
    fx.id = 60;
    fx.type = 6;
    fx.effectType = "_filter_tint";
    // Six properties make three parameters. The two B entries are joined into one with two values,
    // and the T entries, whose texts contain .png or .jpg even ahead of another ending, make none.
    fx.properties = {{1, "A", "#FF0000FF"}, {0, "B", "0.5"}, {0, "B", "2"}, {2, "T", "back.png"},
                     {2, "T", "x.jpg.txt"}, {2, "S", "word"}};
    // The same effect on a layer of another type. Only there is singleLayerOnly set; on the layer
    // of type 6 it is false.
    pack::RoomLayerInfo onAssets = fx;
    onAssets.id = 61;
    onAssets.type = 3;
    r.layers = {fx, onAssets};
    ASSERT_TRUE(Load({r})) << console.text;

    const LayerEffectInfo* info = Room_Get(0)->GetLayer(60)->effectInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name, "_filter_tint");
    EXPECT_FALSE(info->singleLayerOnly);
    ASSERT_EQ(info->paramCount, 3);
    EXPECT_STREQ(info->params[0].name, "A");
    ASSERT_EQ(info->params[0].count, 4);
    const float* a = static_cast<const float*>(info->params[0].values);
    // One colour text becomes four floats, with FF giving 1 and 00 giving 0, so a single property
    // has a count of 4.
    EXPECT_EQ((std::vector<float>{a[0], a[1], a[2], a[3]}), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_STREQ(info->params[1].name, "B");
    ASSERT_EQ(info->params[1].count, 2);
    EXPECT_FLOAT_EQ(static_cast<const float*>(info->params[1].values)[0], 0.5f);
    EXPECT_STREQ(info->params[2].name, "S");
    // The number for a kind differs between the two sides: the property was written with 2 and the
    // parameter has 4.
    EXPECT_EQ(info->params[2].kind, 4);
    // Text values are kept as an array of character pointers, not as floats, so the kind has to be
    // known before values is cast.
    EXPECT_STREQ(static_cast<char**>(info->params[2].values)[0], "word");

    EXPECT_TRUE(Room_Get(0)->GetLayer(61)->effectInfo->singleLayerOnly);
}

// The room's sequence list makes a "Sequence" layer holding one element per
// listed id that names a sequence read before the rooms, in list order.
TEST_F(RoomLoad, A_SequenceListMakesTheSequenceLayer) {
    // Load writes these into each package it builds, so all the cases below share them. Their ids
    // are their positions, 0 for seqA and 1 for seqB.
    sequences.resize(2);
    sequences[0].name = "seqA";
    sequences[1].name = "seqB";
    struct Case {
        bool after;
        std::vector<int32_t> ids;
        std::vector<int32_t> elements;  // sequence ids of the layer's elements, in data order
    };
    // In the first case the ids 99 and -1 name no sequence and are dropped, while the repeated 1
    // gives two elements.
    const std::vector<Case> cases = {
        {false, {1, 99, -1, 0, 1}, {1, 0, 1}},
        {false, {5}, {}},
        {true, {0, 1}, {}},  // the rooms come first: no sequence exists yet
    };
    for (const Case& c : cases) {
        sequencesAfterRooms = c.after;
        pack::RoomInfo with = BasicRoom("rmFirst");
        with.version = 3;
        with.sequences = c.ids;
        // Has no sequence list, so it must not get the layer that the room beside it gets.
        pack::RoomInfo without = BasicRoom("rmSecond");
        without.version = 3;
        ASSERT_TRUE(Load({with, without})) << console.text;
        const CLayer* layer = Room_Get(0)->FindLayerByName("Sequence");
        // The layer is expected in every case, even where none of the listed ids led to an
        // element.
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->depth, 0);
        EXPECT_EQ(layer->space, LAYER_SPACE_ROOM);
        std::vector<int32_t> ids;
        // Elements are found in the reverse of the data order, so walking from the tail back to
        // the head restores the order of the list.
        for (const CLayerElement* e = layer->elementsTail; e != nullptr; e = e->previous) {
            EXPECT_EQ(e->kind, LAYER_ELEMENT_SEQUENCE);
            // In a template no sequence is running yet; the next test shows the element getting
            // one when the room is entered.
            EXPECT_EQ(e->sequence.sequenceInstance, -1);
            ids.push_back(e->sequence.sequence);
        }
        EXPECT_EQ(ids, c.elements);
        EXPECT_EQ(Room_Get(1)->FindLayerByName("Sequence"), nullptr);
    }
}

// Entering the room gives each of its sequence elements a running sequence.
TEST_F(RoomLoad, A_RoomSequenceRunsInTheRunningRoom) {
    sequences.resize(1);
    sequences[0].name = "seqA";
    pack::RoomInfo r = BasicRoom("rmFirst");
    r.version = 3;
    r.sequences = {0};
    ASSERT_TRUE(Load({r})) << console.text;
    // Loading alone leaves the element without a running sequence. Enter makes the running copy
    // and sets up its layer elements, so the checks below have to use run and not the template.
    CRoom* run = Enter(0);
    ASSERT_NE(run, nullptr);
    const CLayer* layer = run->FindLayerByName("Sequence");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->elementCount, 1);
    EXPECT_EQ(layer->elementsHead->sequence.sequence, 0);
    EXPECT_NE(SequenceManager::GetInstance(layer->elementsHead->sequence.sequenceInstance), nullptr);
}

TEST(TilemapCells, RunsDecodeAndShortDataIsReported) {
    struct Case {
        std::vector<uint8_t> in;
        int32_t n;
        std::vector<uint32_t> cells;
        bool mismatch;
    };
    // A header byte with the high bit set repeats the next cell as often as its low seven bits
    // plus one: 0x83 gives four cells and 0x81 two. Without that bit it is the number of separate
    // cells that follow, two for 0x02.
    const std::vector<Case> cases = {
        {{0x83, 5, 0, 0, 0}, 4, {5, 5, 5, 5}, false},
        {{0x02, 1, 0, 0, 0, 2, 0, 0, 0}, 2, {1, 2}, false},
        {{0x83, 7, 0, 0, 0}, 4, {7, 7, 7, 7}, false},
        {{0x83, 7, 0, 0, 0}, 3, {7, 7, 7}, true},      // a run past the end is cut
        {{0x81, 7, 0, 0, 0}, 4, {7, 7, 0, 0}, true},   // too few cells
        {{0x03, 1, 0, 0, 0, 2, 0}, 4, {1, 0, 0, 0}, true},  // data ends inside a run
        {{0x00, 0x81, 3, 0, 0, 0}, 2, {3, 3}, false},   // a header of 0 copies nothing
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a mismatch reported by one cannot count for the next.
        ConsoleCapture console;
        // Starts at zero, so the cells that short data does not reach have a known value to
        // compare with.
        std::vector<uint32_t> out(size_t(c.n), 0);
        // The end pointer bounds the reading and the count bounds the writing. In the case that
        // ends inside a run, the header announces three cells but only one and a half follow: the
        // whole one is stored and the half one is dropped.
        Tilemap_DecodeCells(c.in.data(), c.in.data() + c.in.size(), out.data(), c.n);
        EXPECT_EQ(out, c.cells);
        EXPECT_EQ(console.Has("size mismatch"), c.mismatch) << console.text;
    }
}

TEST_F(RoomLoad, RoomDataOutsideThePackageIsRefused) {
    // A room count larger than the chunk.
    {
        // Written by hand, because the room writer would store a count that matches its rooms.
        // This chunk claims 1000 rooms and holds a single offset.
        pack::Builder b;
        pack::WriteGeneral(b, pack::GeneralInfo());
        pack::Chunk c = b.AddChunk("ROOM");
        c.U32(1000);
        c.U32(0);
        m_package = b.Build();
        Runner_Reset();
        EXPECT_FALSE(Runner_LoadPackage(m_package.data(), m_package.size()));
        EXPECT_TRUE(console.Has("ROOM: 1000 rooms do not fit")) << console.text;
    }
    // Records whose fields point past the end of the package.
    struct Corruption {
        size_t field;    // offset in the room record
        uint32_t value;  // written there
        const char* what;
    };
    // Each offset lies far outside the package. 0xFFFFFFF0 is also so close to the 32-bit limit
    // that adding 16 wraps round to 0, so a range check done in 32 bits could be fooled by it.
    const std::vector<Corruption> cases = {
        {0x2C, 0x7FFFFFF0, "the view list"},
        {0x30, 0xFFFFFFF0, "the placed-instance list"},
        {0x5C, 0x7FFFFFF0, "the layer list"},
        {0x00, 0x7FFFFFF0, "the room name"},
    };
    for (const Corruption& k : cases) {
        // The capture lasts for the whole test, so the message of the previous case would
        // otherwise satisfy this one.
        console.text.clear();
        pack::RoomInfo r = BasicRoom("rmFirst");
        r.instances = {{0, 0, kThing, 100001}};
        // Loading the undamaged room first shows that it is accepted, so the later refusal must
        // come from the one changed field. It also leaves the package bytes to be damaged.
        ASSERT_TRUE(Load({r})) << console.text;
        std::vector<uint8_t> bytes = m_package;
        // The first room record follows the ROOM chunk's count and offset.
        size_t at = 0;
        // Walks the chunks from offset 8. Each has a four-letter tag, a 32-bit size and then its
        // data, so the next one starts at i + 8 + size.
        for (size_t i = 8; i + 8 <= bytes.size();) {
            uint32_t size;
            memcpy(&size, &bytes[i + 4], 4);
            if (memcmp(&bytes[i], "ROOM", 4) == 0) {
                uint32_t record;
                // The count is at i + 8 and the first room's offset at i + 12. That offset is used
                // as a position in the whole package, not in the chunk.
                memcpy(&record, &bytes[i + 12], 4);
                at = record;
                break;
            }
            i += 8 + size;
        }
        // Zero means that no ROOM chunk was found, and the write below would then hit the start of
        // the package instead of a room record.
        ASSERT_NE(at, 0u);
        memcpy(&bytes[at + k.field], &k.value, 4);
        m_package = bytes;
        Runner_Reset();
        EXPECT_FALSE(Runner_LoadPackage(m_package.data(), m_package.size())) << k.what;
        EXPECT_TRUE(console.Has(std::string("ROOM: room 0 is corrupt: ") + k.what)) << console.text;
        // The refused room must not stay behind as a partly read template.
        EXPECT_EQ(Room_Get(0), nullptr);
    }
}

TEST_F(RoomLoad, A_TilemapLargerThanItsDataIsRefused) {
    pack::RoomInfo r = BasicRoom("rmFirst");
    pack::RoomLayerInfo map;
    map.id = 5;
    map.type = 4;
    // A tileset is given because a tilemap layer without one gets no element, as the NoTiles layer
    // shows.
    map.tileset = 0;
    // The product is 10,000,000,000 cells, more than 32 bits can hold: cut to 32 bits it would be
    // 1,410,065,408. The five bytes of data describe just four cells, so the load has to fail with
    // a message that gives both sizes.
    map.tilemapWidth = 100000;
    map.tilemapHeight = 100000;
    map.encodedCells = {0x83, 7, 0, 0, 0};
    r.layers = {map};
    EXPECT_FALSE(Load({r}));
    EXPECT_TRUE(console.Has("has a tilemap of 100000 x 100000 cells that its data cannot hold")) << console.text;
}
