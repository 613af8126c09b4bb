/*
 * Builds the demo's data package in memory from constants and drawn art. Making the objects also
 * fills the code table, so each event record holds the index of its routine's name there. The
 * rooms take instance ids from one running counter, and the general chunk records the last id
 * used. WritePackage makes objects and rooms first, since the header and the code chunk need their
 * results, then passes the chunks to the builder. Sprites and tileset refer to entries on a single
 * texture page.
 */
#include "demo/DemoPackage.h"

#include <string>

#include "demo/DemoArt.h"
#include "demo/DemoAssets.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Background.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Chunks_Texture.h"
#include "tools/pack/Pack.h"

namespace demo {

namespace {

// Event numbers as the object records store them.
constexpr uint32_t kEventCreate = 0;
constexpr uint32_t kEventStep = 3;
constexpr uint32_t kEventDraw = 8;
constexpr int32_t kDrawNormal = 0;

// Instance ids placed in the rooms start here.
constexpr int32_t kFirstInstanceId = 100001;

// Layer depths: the floor under the room's things, the player above them.
constexpr int32_t kFloorDepth = 200;
constexpr int32_t kThingsDepth = 0;
constexpr int32_t kPlayerDepth = -100;

// The code table, in package order: each routine's index is its code id.
class CodeTable {
public:
    // Returns the position the name was put at, so the first routine gets 0. Names are not
    // compared: adding one twice gives two ids.
    int32_t Add(const std::string& routine) {
        names.push_back(routine);
        return int32_t(names.size() - 1);
    }
    std::vector<std::string> names;
};

// -1 stands for no sprite or no parent, as with pSolid, which has neither.
pack::ObjectInfo Object(const char* name, int32_t sprite, int32_t parent = -1) {
    pack::ObjectInfo info;
    info.name = name;
    info.sprite = sprite;
    info.parent = parent;
    return info;
}

// One event of object `name` whose routine is named after the object, the
// event and its subtype.
void AddEvent(pack::ObjectInfo& object, CodeTable& code, uint32_t type, int32_t subtype) {
    // Any type other than create and step is named "Draw", so a new event type needs its own case
    // here.
    const char* event = type == kEventCreate ? "Create" : type == kEventStep ? "Step" : "Draw";
    // The name must match the KWL_EVENT routine in the game code letter for letter: oPlayer's step
    // event with subtype 0 gives "kwl_Object_oPlayer_Step_0".
    const int32_t index = code.Add("kwl_Object_" + object.name + "_" + event + "_" + std::to_string(subtype));
    object.events.push_back({type, subtype, index, true});
}

// Each object sits at its own index in the list, whatever the order of the assignments. The code
// ids follow the order of the AddEvent calls instead: oWall's draw is 0, oPlayer's create is 3 and
// oBouncer's draw is 11.
std::vector<pack::ObjectInfo> Objects(CodeTable& code) {
    std::vector<pack::ObjectInfo> objects(kObjectCount);
    objects[pSolid] = Object("pSolid", -1);
    // The player's step tests for pSolid, of which the rooms hold no instance; the parent link is
    // what makes walls and blocks count as one.
    objects[oWall] = Object("oWall", sWall, pSolid);
    objects[oBlock] = Object("oBlock", sBlock, pSolid);
    objects[oGem] = Object("oGem", sGem);
    objects[oPlayer] = Object("oPlayer", sPlayer);
    objects[oDemo] = Object("oDemo", -1);
    objects[oBench] = Object("oBench", -1);
    objects[oBouncer] = Object("oBouncer", sBouncer);
    objects[oWall].solid = true;
    objects[oBlock].solid = true;

    AddEvent(objects[oWall], code, kEventDraw, kDrawNormal);
    AddEvent(objects[oBlock], code, kEventDraw, kDrawNormal);
    AddEvent(objects[oGem], code, kEventDraw, kDrawNormal);
    AddEvent(objects[oPlayer], code, kEventCreate, 0);
    AddEvent(objects[oPlayer], code, kEventStep, 0);
    AddEvent(objects[oPlayer], code, kEventDraw, kDrawNormal);
    AddEvent(objects[oDemo], code, kEventCreate, 0);
    AddEvent(objects[oBench], code, kEventCreate, 0);
    AddEvent(objects[oBench], code, kEventStep, 0);
    AddEvent(objects[oBouncer], code, kEventCreate, 0);
    AddEvent(objects[oBouncer], code, kEventStep, 0);
    AddEvent(objects[oBouncer], code, kEventDraw, kDrawNormal);
    return objects;
}

// Places instances of `object` on `layer`, in creation order.
class Placer {
public:
    Placer(pack::RoomInfo& room, int32_t* nextId) : m_room(room), m_nextId(nextId) {}
    // Records the instance in three places that must agree: the room's instance list, the room's
    // creation order and the layer's id list. The layer passed in must be the one later copied
    // into the room.
    void Place(pack::RoomLayerInfo& layer, int32_t object, int32_t x, int32_t y) {
        pack::RoomInstanceInfo inst;
        inst.x = x;
        inst.y = y;
        inst.object = object;
        inst.id = (*m_nextId)++;
        m_room.instances.push_back(inst);
        m_room.creationOrder.push_back(inst.id);
        layer.instanceIds.push_back(inst.id);
    }

private:
    pack::RoomInfo& m_room;
    // Shared by the placers of both rooms, so an id is not used twice in the package.
    int32_t* m_nextId;
};

pack::RoomLayerInfo Layer(const char* name, int32_t id, int32_t depth) {
    pack::RoomLayerInfo layer;
    layer.name = name;
    layer.id = id;
    // Layers that hold instances have type 2; the floor's tile layer has type 4.
    layer.type = 2;
    layer.depth = depth;
    return layer;
}

// Starts a room at the play room's size. BenchRoom replaces the width and height afterwards.
pack::RoomInfo Room(const char* name) {
    pack::RoomInfo room;
    room.name = name;
    room.caption = name;
    room.width = kRoomWidth;
    room.height = kRoomHeight;
    room.speed = 60;
    return room;
}

// The floor: a tile layer over the whole room, light and dark tiles in a
// checkerboard.
pack::RoomLayerInfo FloorLayer(int32_t id) {
    // Whole tiles only: a room size that is not a multiple of kTile would leave a strip at the
    // right or bottom without floor.
    const int32_t cols = kRoomWidth / kTile;
    const int32_t rows = kRoomHeight / kTile;
    std::vector<uint32_t> cells;
    cells.reserve(size_t(cols) * size_t(rows));
    for (int32_t row = 0; row < rows; ++row) {
        // Cells go row by row from the top left. Cell (0, 0) is light, (0, 1) and (1, 0) are dark,
        // and (1, 1) is light again.
        for (int32_t col = 0; col < cols; ++col) cells.push_back((row + col) % 2 == 0 ? kFloorTileLight : kFloorTileDark);
    }
    pack::RoomLayerInfo layer;
    layer.name = "Floor";
    layer.id = id;
    layer.type = 4;
    layer.depth = kFloorDepth;
    layer.tileset = tsFloor;
    layer.tilemapWidth = cols;
    layer.tilemapHeight = rows;
    layer.encodedCells = pack::EncodeTileCells(cells);
    return layer;
}

// The play room: the tiled floor, the controller, a border of walls, blocks
// and gems inside, and the player.
pack::RoomInfo PlayRoom(int32_t* nextId) {
    pack::RoomInfo room = Room("rmPlay");
    pack::RoomLayerInfo floor = FloorLayer(1);
    pack::RoomLayerInfo things = Layer("Instances", 2, kThingsDepth);
    pack::RoomLayerInfo player = Layer("Player", 3, kPlayerDepth);
    Placer placer(room, nextId);
    // The controller goes first, so it heads the creation order and gets the room's lowest id.
    placer.Place(things, oDemo, 0, 0);
    const int32_t cols = kRoomWidth / kTile;
    const int32_t rows = kRoomHeight / kTile;
    // The top and bottom rows include the corners, so the loop for the sides skips the first and
    // last row and no corner gets two walls. A room of 5 by 4 tiles would get 10 walls here and 4
    // from the sides.
    for (int32_t col = 0; col < cols; ++col) {
        placer.Place(things, oWall, col * kTile, 0);
        placer.Place(things, oWall, col * kTile, (rows - 1) * kTile);
    }
    for (int32_t row = 1; row < rows - 1; ++row) {
        placer.Place(things, oWall, 0, row * kTile);
        placer.Place(things, oWall, (cols - 1) * kTile, row * kTile);
    }
    for (const TilePos& p : kBlocks) placer.Place(things, oBlock, p.col * kTile, p.row * kTile);
    // A gem stands 8 pixels right of and below its tile's corner, measured to the sprite's
    // top-left origin.
    for (const TilePos& p : kGems) placer.Place(things, oGem, p.col * kTile + 8, p.row * kTile + 8);
    placer.Place(player, oPlayer, kPlayerStartX, kPlayerStartY);
    // The layers are copied here, so every Place call has to come before this line for its id to
    // reach the room.
    room.layers = {floor, things, player};
    return room;
}

// The benchmark room: its controller alone; the controller makes the
// instances it measures.
pack::RoomInfo BenchRoom(int32_t* nextId) {
    pack::RoomInfo room = Room("rmBench");
    room.width = kBenchRoomWidth;
    room.height = kBenchRoomHeight;
    pack::RoomLayerInfo things = Layer("Instances", 1, kThingsDepth);
    Placer placer(room, nextId);
    placer.Place(things, oBench, 0, 0);
    room.layers = {things};
    return room;
}

// Source, target and bounding sizes are equal because the art is stored untrimmed and unscaled.
// Positions and sizes must fit in 16 signed bits.
pack::TexturePageEntryInfo Entry(const ArtRect& r) {
    pack::TexturePageEntryInfo e;
    e.sourceX = int16_t(r.x);
    e.sourceY = int16_t(r.y);
    e.sourceWidth = e.targetWidth = e.boundingWidth = int16_t(r.width);
    e.sourceHeight = e.targetHeight = e.boundingHeight = int16_t(r.height);
    e.texturePage = 0;
    return e;
}

// The art's one texture page as a PNG image, an entry per sprite frame and
// one for the floor's tileset; the sprites: one frame each, the origin at the
// top-left corner, a box mask over the whole image; and the floor's tileset.
void WriteArt(pack::Builder& builder) {
    // The names must stand in the order of the sprite indices, since the same index also picks the
    // size and the frame below.
    static const char* const kNames[kSpriteCount] = {"sPlayer", "sWall", "sBlock", "sGem", "sBouncer"};
    const ArtPage art = DrawArt();
    std::vector<pack::TexturePageEntryInfo> entries;
    for (const ArtRect& r : art.sprites) entries.push_back(Entry(r));
    // Taken before the floor is added, so it is the floor's own index: after five sprite entries,
    // 0 to 4, the floor is entry 5.
    const int32_t floorEntry = int32_t(entries.size());
    entries.push_back(Entry(art.floorTiles));
    // Gives the labels that the sprites and the tileset use to refer to their entries, so it has
    // to run before both are written.
    const std::vector<pack::Label> frames = pack::WriteTexturePageEntryList(builder, entries);

    pack::TexturePageInfo page;
    page.width = uint32_t(art.width);
    page.height = uint32_t(art.height);
    page.image = pack::EncodePng(art.width, art.height, art.rgba.data());
    // An empty image means the encoder failed. demo_pack catches this error, prints it and exits
    // with 1.
    if (page.image.empty()) throw pack::PackError("the demo's texture page could not be encoded");
    pack::WriteTexturePages(builder, {page});

    std::vector<pack::SpriteInfo> sprites(kSpriteCount);
    for (int32_t i = 0; i < kSpriteCount; ++i) {
        pack::SpriteInfo& s = sprites[size_t(i)];
        s.name = kNames[i];
        s.width = kSpriteSizes[i].width;
        s.height = kSpriteSizes[i].height;
        s.bboxLeft = 0;
        s.bboxTop = 0;
        // The box's edges are inclusive: a sprite 32 wide runs from 0 to 31. DefineSpriteMasks
        // sets the same box for the collision code.
        s.bboxRight = s.width - 1;
        s.bboxBottom = s.height - 1;
        s.collisionKind = 0;  // the box
        s.frames = {frames[size_t(i)]};
    }
    pack::WriteSprites(builder, sprites);

    pack::BackgroundInfo floor = pack::SimpleTileset("tsFloor", kTile, kTile, kFloorTileCount, kFloorTileCount);
    // The tileset names its entry by index into `frames`, where a sprite holds the label itself.
    floor.pageEntry = floorEntry;
    pack::WriteBackgrounds(builder, {floor}, frames);
}

}  // namespace

void WritePackage(pack::Builder& builder) {
    CodeTable code;
    // Must run before WriteCode, because it is what fills the code table.
    std::vector<pack::ObjectInfo> objects = Objects(code);
    int32_t nextId = kFirstInstanceId;
    std::vector<pack::RoomInfo> rooms(kRoomCount);
    rooms[rmPlay] = PlayRoom(&nextId);
    rooms[rmBench] = BenchRoom(&nextId);

    pack::GeneralInfo general;
    general.fileName = "Kilnworks Demo";  // the game's name, shown on the debug overlay
    general.configName = "Default";
    general.projectName = "Kilnworks Demo";
    general.displayName = "Kilnworks Demo";
    general.windowWidth = uint32_t(kRoomWidth);
    general.windowHeight = uint32_t(kRoomHeight);
    general.frameRate = 60.0f;
    // nextId is one past the last id given out: after ids 100001 to 100003 it is 100004, and
    // 100003 is stored. Both rooms must be built by now.
    general.lastObjectId = uint32_t(nextId - 1);
    for (int32_t r = 0; r < kRoomCount; ++r) general.roomOrder.push_back(uint32_t(r));
    pack::WriteGeneral(builder, general);
    // The code and object chunks are written for the format version the header carries, so all
    // three agree.
    pack::WriteCode(builder, code.names, general.formatVersion);
    WriteArt(builder);
    pack::WriteObjects(builder, objects, general.formatVersion);
    pack::WriteRooms(builder, rooms);
}

// A PackError from the art passes through to the caller.
std::vector<uint8_t> BuildPackage() {
    pack::Builder builder;
    WritePackage(builder);
    return builder.Build();
}

}  // namespace demo
