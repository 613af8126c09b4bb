// A room game whose package also carries tilesets: the rooms and the
// backgrounds a test describes, loaded in-process, plus a caller of the
// registered built-ins.
#pragma once

#include <string>
#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/room/Background.h"
#include "runner/room/Tilemap.h"
#include "tests/room/RoomFixture.h"
#include "tools/pack/Chunks_Background.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace tiletest {

inline RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

inline RValue Str(const char* text) {
    RValue v;
    Value_InitString(&v, text);
    return v;
}

inline RValue TilemapRef(int32_t id) {
    RValue v;
    Value_InitRefTyped(&v, REF_TILEMAP, id);
    return v;
}

// Calls a registered built-in by name; the result as a number (strings and
// other kinds free their payload first).
inline double Call(const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    if (id < 0) return -12345;
    RValue result;
    Value_InitUndefined(&result);
    Builtin_Row(id)->routine(&result, nullptr, nullptr, int(args.size()), args.data());
    const double d = Value_ToReal(&result);
    Value_Free(&result);
    for (RValue& a : args) Value_Free(&a);
    return d;
}

class TileGame : public roomtest::RoomGame {
protected:
    void SetUp() override {
        RoomGame::SetUp();
        Error_ClearLast();
    }
    void TearDown() override {
        Tilemap_SetGlobalMask(0x7FFFFFFF);
        RoomGame::TearDown();
    }

    bool LoadWith(const std::vector<pack::RoomInfo>& rooms, const std::vector<pack::BackgroundInfo>& backgrounds,
                  const std::vector<pack::TexturePageEntryInfo>& entries = {},
                  const std::vector<pack::TexturePageInfo>& pages = {},
                  const std::vector<pack::SpriteInfo>& sprites = {}, std::vector<pack::ObjectInfo> objects = {},
                  const pack::OptionsInfo* options = nullptr) {
        pack::Builder b;
        pack::GeneralInfo general;
        for (size_t r = 0; r < rooms.size(); ++r) general.roomOrder.push_back(uint32_t(r));
        pack::WriteGeneral(b, general);
        if (options != nullptr) pack::WriteOptions(b, *options);
        pack::WriteCode(b, {});  // tile rooms run no game code
        if (objects.empty()) {
            objects.resize(2);
            objects[0].name = "oThing";
            objects[1].name = "oOther";
        }
        pack::WriteObjects(b, objects);
        const std::vector<pack::Label> entryLabels = pack::WriteTexturePageEntryList(b, entries);
        if (!pages.empty()) pack::WriteTexturePages(b, pages);
        if (!sprites.empty()) {
            std::vector<pack::SpriteInfo> bound = sprites;
            for (pack::SpriteInfo& sprite : bound) {
                // Frames name entries by index here: frame i is entry i.
                sprite.frames.clear();
                for (size_t i = 0; i < entryLabels.size(); ++i) sprite.frames.push_back(entryLabels[i]);
            }
            pack::WriteSprites(b, bound);
        }
        pack::WriteBackgrounds(b, backgrounds, entryLabels);
        pack::WriteRooms(b, rooms);
        m_package = b.Build();
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        Tilemap_InstallHooks();
        return true;
    }

    std::string LastError() const { return Error_LastText() != nullptr ? Error_LastText() : ""; }
};

// A room-space tilemap layer of w x h cells on the tileset.
inline pack::RoomLayerInfo TilemapLayer(int32_t id, int32_t depth, int32_t tileset, int32_t w, int32_t h,
                                        const std::vector<uint32_t>& cells) {
    pack::RoomLayerInfo l;
    l.name = "Tiles" + std::to_string(id);
    l.id = id;
    l.type = 4;
    l.depth = depth;
    l.tileset = tileset;
    l.tilemapWidth = w;
    l.tilemapHeight = h;
    l.encodedCells = pack::EncodeTileCells(cells);
    return l;
}

// The first element id of a layer.
inline int32_t FirstElement(CRoom* room, int32_t layerId) {
    CLayer* layer = room->GetLayer(layerId);
    return layer != nullptr && layer->elementsHead != nullptr ? layer->elementsHead->id : -1;
}

}  // namespace tiletest
