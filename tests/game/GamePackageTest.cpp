// The game's stand-in package: the file the build writes loads and is the
// package of the asset table; every asset of the table is in it at its
// index with its name, kind, parent and events; start-up refuses a package
// that lacks an asset or names one otherwise; and a room of the room list
// starts its placed instances in creation order (create event, then the
// instance's creation code), then runs the room's creation code.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/assets/AssetCheck.h"
#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Kwl.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/font/Font.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/room/Room.h"
#include "runner/run/CommandLine.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "runner/sprite/Sprite.h"
#include "tests/game/TableCopy.h"
#include "tests/run/ConsoleCapture.h"
#include "tools/pack/Pack.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

using namespace game;
using namespace game::assets;
using gametest::TableCopy;

namespace {

// What the stand-in routines of a room start did, in order.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

std::string Who(ZBObjectBase* self) {
    CInstance* inst = Instance_From(self);
    return inst != nullptr ? std::to_string(inst->id) : "a struct";
}

}  // namespace

// Stand-ins for the routines the table names in the stage template room: the
// cloud coin's create event, the five instance routines and the room routine.
KWL_EVENT(gametest_Create) { Log().push_back("create " + Who(selfObject())); }
KWL_EVENT(gametest_Instance_0) { Log().push_back("code 0 on " + Who(selfObject())); }
KWL_EVENT(gametest_Instance_1) { Log().push_back("code 1 on " + Who(selfObject())); }
KWL_EVENT(gametest_Instance_2) { Log().push_back("code 2 on " + Who(selfObject())); }
KWL_EVENT(gametest_Instance_3) { Log().push_back("code 3 on " + Who(selfObject())); }
KWL_EVENT(gametest_Instance_4) { Log().push_back("code 4 on " + Who(selfObject())); }
KWL_EVENT(gametest_Room) { Log().push_back("room code on " + Who(selfObject())); }

namespace {

std::vector<uint8_t> ReadFile(const char* path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path, "rb");
    if (f == nullptr) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

class GamePackage : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        Log().clear();
    }
    void TearDown() override {
        if (CurrentRoom != nullptr) Room_End(false);
        g_ErrorsThrow = false;
        g_CommandLine.noAudio = false;
        Runner_Reset();
        Error_ClearLast();
    }

    bool Load(std::vector<uint8_t> package) {
        m_package = std::move(package);
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) return false;
        Runner_StartGame();
        return true;
    }
    bool LoadTable(const Table& table) {
        pack::Builder builder;
        WritePackage(builder, table);
        return Load(builder.Build());
    }

    ConsoleCapture console;
    std::vector<uint8_t> m_package;
};

TEST(GamePackageWriter, RefusesEventsAndInstancesOutsideItsTable) {
    TableCopy table;
    table.DropObjectsFrom(oStage);  // the stage manager's events stay behind
    table.events.push_back({oStage, ev::Create, 0, "kwl_Object_oStage_Create_0"});
    table.Bind();
    pack::Builder builder;
    EXPECT_THROW(WritePackage(builder, table.table), pack::PackError);

    TableCopy flags;
    flags.DropObjectsFrom(oStage);
    flags.flags.push_back({oStage, flag::invisible});  // the flags of an object left out
    flags.Bind();
    pack::Builder flagged;
    EXPECT_THROW(WritePackage(flagged, flags.table), pack::PackError);

    TableCopy rooms;
    // The last room, s62, with what is placed in it: then nothing is placed
    // in a room the table lacks.
    const int32_t last = rooms.rooms.back().index;
    rooms.rooms.pop_back();
    std::erase_if(rooms.instances, [&](const game::assets::InstanceRow& i) { return i.room == last; });
    rooms.Bind();
    pack::Builder fine;
    EXPECT_NO_THROW(WritePackage(fine, rooms.table));
    rooms.rooms.resize(size_t(pStage));  // pStage holds placed coins
    rooms.Bind();
    pack::Builder refused;
    EXPECT_THROW(WritePackage(refused, rooms.table), pack::PackError);

    // A marker laid over a routine's instance that no row of its room
    // places has nothing to lie on.
    TableCopy over;
    game::assets::InstanceRow marker{game::assets::s2, 0, game::assets::kBonusCondition_Coins, noCode};
    marker.over = 999;
    over.instances.push_back(marker);
    over.Bind();
    pack::Builder overNothing;
    EXPECT_THROW(WritePackage(overNothing, over.table), pack::PackError);
}

// Objects the game names at a stated index carry that name there, so that
// their events and placed instances land on the object the game's code
// reaches by that index.
TEST(GameAssetTable, NamedObjectsSitAtTheIndicesTheGameGivesThem) {
    const struct {
        const char* name;
        int32_t index;
    } named[] = {
        {"oCloudCoin", 256}, {"oCometCoin", 264}, {"oCometShard", 266}, {"oInstanceBatcher_Objects", 483}, {"oStage_InView", 1122},
        {"oTaptap", 1136}, {"oHueFlower", 477}, {"oHazard_Star", 460}, {"pProjectile", 1226},
    };
    for (const auto& n : named) {
        EXPECT_EQ(PackageName(Game(), Kind::Object, n.index), n.name) << n.index;
        int rows = 0;
        for (const ObjectRow& o : Game().objects) rows += o.name != nullptr && std::string(o.name) == n.name;
        EXPECT_EQ(rows, 1) << n.name;
    }
}

// The creation code numbers of a room count its instances in creation
// order: within each room they rise.
TEST(GameAssetTable, CreationCodeNumbersRiseWithinEachRoom) {
    std::map<int32_t, int32_t> last;
    for (const InstanceRow& i : Game().instances) {
        if (i.creationCode == noCode) continue;
        auto seen = last.find(i.room);
        if (seen != last.end()) {
            EXPECT_GT(i.creationCode, seen->second)
                << PackageName(Game(), Kind::Room, i.room) << ": routine " << i.creationCode << " after routine "
                << seen->second;
        }
        last[i.room] = i.creationCode;
    }
}

// The enemy kinds the stage-25 rush and the sixth boss's chase bring in
// belong to the enemy family, so what counts and moves enemies reaches them.
TEST(GameAssetTable, TheRushAndChaseKindsAreEnemies) {
    auto parentOf = [](int32_t object) {
        for (const ObjectRow& o : Game().objects) {
            if (o.index == object) return o.parent;
        }
        return noParent;
    };
    for (int32_t kind : {kIceWalkerB, kChosenJumperB, oBeevy, kHopper, kDoubleClang, kRegeneratorB, kPushedEnemy,
                         kRegionEnemyB, kBoss6ChaseEnemy, kBoss4Bee}) {
        int32_t at = kind;
        for (int depth = 0; at != noParent && at != pEnemy_1_Collision && depth < 16; ++depth) at = parentOf(at);
        EXPECT_EQ(at, pEnemy_1_Collision) << PackageName(Game(), Kind::Object, kind);
    }
    EXPECT_EQ(parentOf(oHazard_Star), pHazard);
}

TEST_F(GamePackage, ThePackageTheBuildWritesLoadsAndIsTheTablesPackage) {
    std::vector<uint8_t> written = ReadFile(KW_GAME_DATA);
    ASSERT_FALSE(written.empty()) << "no " << KW_GAME_DATA;
    EXPECT_TRUE(written == BuildPackage()) << "the build's data.win is not the package of the asset table";
    ASSERT_TRUE(Load(std::move(written))) << console.text;
    EXPECT_TRUE(CheckLoadedPackage(Game()).empty());
    // The game starts in the boot room, which holds the boot splash.
    EXPECT_TRUE(Room_IsFirstInOrder(Room_Get(rmBoot)));
    Room_Start(rmBoot, true);
    ASSERT_NE(CurrentRoom, nullptr);
    ASSERT_NE(CurrentRoom->activeHead, nullptr);
    EXPECT_EQ(CurrentRoom->activeHead->objectIndex, oSplashScreen);
}

// The packages a program builds are kept in a folder of its own beside it for
// its later processes: what is kept and what is handed back is the package a
// fresh layout gives for those options, for each set of options apart.
TEST(GamePackageCache, EachSetOfOptionsKeepsTheFreshlyLaidOutPackageBesideTheProgram) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path folder = program.parent_path() / ".package-cache" / program.filename();
    std::vector<std::vector<uint8_t>> fresh;
    for (int32_t id : {-17001, -17002}) {
        PackageOptions options;
        options.leftOutIds.insert(id);
        options.standIns["kwl_Object_oCamera_Step_0"] = id == -17001 ? "" : "kwl_Object_oCamera_Step_0";
        pack::Builder builder;
        WritePackage(builder, Game(), options);
        fresh.push_back(builder.Build());
        EXPECT_TRUE(BuildPackage(options) == fresh.back()) << id;
    }
    ASSERT_FALSE(fresh[0] == fresh[1]);
    std::vector<bool> kept(fresh.size(), false);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::vector<uint8_t> bytes = ReadFile(entry.path().c_str());
        for (size_t i = 0; i < fresh.size(); ++i) kept[i] = kept[i] || bytes == fresh[i];
    }
    EXPECT_TRUE(kept[0] && kept[1]) << "in " << folder;
}

TEST_F(GamePackage, AResetLetsThePackagesFontsGo) {
    ASSERT_TRUE(Load(BuildPackage())) << console.text;
    EXPECT_GT(Font_CountLive(), 0);
    Runner_Reset();
    EXPECT_EQ(Font_CountLive(), 0);
}

TEST_F(GamePackage, EveryAssetOfTheTableIsPresentWithItsNameKindParentAndEvents) {
    ASSERT_TRUE(Load(BuildPackage())) << console.text;
    const Table& table = Game();
    for (const ObjectRow& o : table.objects) {
        const CObject* object = Object_FindByIndex(o.index);
        ASSERT_NE(object, nullptr) << o.index;
        EXPECT_EQ(std::string(Object_GetName(o.index)), PackageName(table, Kind::Object, o.index));
        EXPECT_EQ(object->parentIndex, o.parent) << Object_GetName(o.index);
    }
    for (int32_t i = 0; i < ObjectCount(table); ++i) {
        uint32_t flags = 0;
        for (const FlagRow& f : table.flags) {
            if (f.object == i) flags = f.flags;
        }
        const uint32_t held = Object_FindByIndex(i)->flags;
        EXPECT_EQ((held & kObjectVisible) == 0, (flags & flag::invisible) != 0) << i;
        EXPECT_EQ((held & kObjectSolid) != 0, (flags & flag::solid) != 0) << i;
        EXPECT_EQ((held & kObjectPersistent) != 0, (flags & flag::persistent) != 0) << i;
    }
    EXPECT_EQ(Object_FindByIndex(oPlayer_Multi)->flags & kObjectVisible, 0u);
    // Every index up to the highest one exists, named or not.
    for (int32_t i = 0; i < ObjectCount(table); ++i) EXPECT_TRUE(Object_Exists(i)) << i;
    for (const EventRow& e : table.events) {
        const CEvent* event = Object_FindByIndex(e.object)->GetEvent(int32_t(e.kind), e.number);
        ASSERT_NE(event, nullptr) << e.routine;
        EXPECT_EQ(event->ownerObject, e.object) << e.routine;
        // An event runs its routine when the game's code has it, else none.
        EXPECT_EQ(event->Code() != nullptr, CompiledCode_Find(e.routine) != nullptr) << e.routine;
    }
    ASSERT_EQ(Room_GetCount(), 207);
    for (const RoomRow& r : table.rooms) EXPECT_STREQ(Room_GetName(r.index), r.name);
    for (int32_t i = 0; i < table.spriteCount; ++i) {
        const CSprite* sprite = Sprite_Get(i);
        ASSERT_NE(sprite, nullptr) << i;
        // 16 x 16 and one frame unless the table gives the sprite's size.
        int32_t width = 16, height = 16, frames = 1;
        for (const SpriteRow& row : table.sprites) {
            if (row.index == i) {
                width = row.width;
                height = row.height;
                frames = row.frames;
            }
        }
        EXPECT_EQ(sprite->width, width) << i;
        EXPECT_EQ(sprite->height, height) << i;
        EXPECT_EQ(sprite->frameCount, frames) << i;
        // One mask for each frame.
        EXPECT_EQ(sprite->packageMaskCount, frames) << i;
    }
    for (int32_t i = 0; i < table.shaderCount; ++i) {
        EXPECT_EQ(std::string(Shader_GetName(i)), "shader" + std::to_string(i));
    }
    EXPECT_TRUE(CheckLoadedPackage(table).empty());

    // Indices the game's code relies on.
    EXPECT_STREQ(Object_GetName(0), "input_controller_object");
    EXPECT_STREQ(Object_GetName(227), "oCamera");
    EXPECT_STREQ(Object_GetName(1224), "pPlayer");
    EXPECT_TRUE(Object_FindByIndex(697)->IsDescendantOf(pPlayer));
    EXPECT_TRUE(Object_FindByIndex(698)->IsDescendantOf(pPlayer));
    EXPECT_STREQ(Room_GetName(204), "s61");
    EXPECT_STREQ(Room_GetName(167), "s61b1");
    EXPECT_STREQ(Room_GetName(1), "sTitle");
    const CEvent* touch = Object_FindByIndex(pPlayer)->GetEvent(EVENT_COLLISION, oStageType);
    ASSERT_NE(touch, nullptr);
}

TEST_F(GamePackage, TheCheckNamesWhatThePackageLacksOrHoldsOtherwise) {
    ASSERT_TRUE(Load(BuildPackage())) << console.text;
    TableCopy expected;
    expected.objects.push_back({"oMissing", 5000, noParent});
    expected.Object(oCamera).name = "oCamra";
    expected.Object(697).parent = noParent;
    expected.rooms[size_t(s61)].index = 203;
    expected.table.soundCount += 1;
    expected.table.shaderCount += 1;
    expected.Bind();
    const std::vector<std::string> problems = CheckLoadedPackage(expected.table);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "object oCamra (227): named \"oCamera\" in the package",
                            "object object697 (697): has parent 1224, not -1",
                            "object oMissing (5000): missing",
                            "room s61 (203): named \"xTest_Interactions\" in the package",
                            "shader shader15 (15): missing",
                            "sound sound406 (406): missing",
                        }));
}

TEST_F(GamePackage, StartUpRefusesAPackageThatLacksOrMisnamesAnAsset) {
    // The table without the camera: the package has no object 227's name.
    TableCopy missing;
    missing.Object(oCamera).name = nullptr;
    ASSERT_FALSE(LoadTable(missing.table));
    EXPECT_TRUE(console.Has("object oCamera (227): named \"object227\" in the package")) << console.text;
    EXPECT_TRUE(console.Has("Failed to load the game"));

    // A room of the list under another name.
    console.text.clear();
    TableCopy renamed;
    renamed.rooms[size_t(sTitle)].name = "sTitleScreen";
    ASSERT_FALSE(LoadTable(renamed.table));
    EXPECT_TRUE(console.Has("room sTitle (1): named \"sTitleScreen\" in the package")) << console.text;

    // A package written from a table that stops short of the highest
    // objects: those past its end are missing (the first index past it holds
    // the runner's own object).
    console.text.clear();
    TableCopy shorter;
    shorter.DropObjectsFrom(oWarpBack);
    ASSERT_FALSE(LoadTable(shorter.table));
    const ObjectRow& last = *std::max_element(Game().objects.begin(), Game().objects.end(),
                                              [](const ObjectRow& a, const ObjectRow& b) { return a.index < b.index; });
    EXPECT_TRUE(console.Has("object " + PackageName(Game(), Kind::Object, last.index) + " (" +
                            std::to_string(last.index) + "): missing"))
        << console.text;

    // A texture group the code prefetches by name, left out of the package.
    console.text.clear();
    TableCopy noGroup;
    std::erase_if(noGroup.textureGroups,
                  [](const TextureGroupRow& g) { return std::string(g.name) == "tex_Player"; });
    noGroup.Bind();
    ASSERT_FALSE(LoadTable(noGroup.table));
    EXPECT_TRUE(console.Has("texture group tex_Player: missing")) << console.text;
}

// Every texture group the game's code names is in its table, and so in the
// package: a prefetch on a room change and over a stage's opening frames
// finds its group.
TEST_F(GamePackage, TheCodesTextureGroupsAreInThePackage) {
    ASSERT_TRUE(LoadTable(Game())) << console.text;
    for (const char* name : {"tex_Player", "tex_Bonus", "tex_Actors", "tex_Objects", "tex_Particles", "tex_WX_Sky",
                             "tex_W1_Boss", "tex_W2_Boss", "tex_W3_Ice", "tex_W3_MountainImpact", "tex_W2_Cave",
                             "tex_W3_Boss", "tex_W4_Boss", "tex_W5_Boss", "tex_W1_Forest", "tex_WX_ShipTrain"}) {
        EXPECT_NE(TextureGroup_Find(name, nullptr), nullptr) << name;
    }
    // The default group holds every page, so a page's group is found.
    int index = -1;
    ASSERT_NE(TextureGroup_Find("Default", &index), nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_GT(TextureGroup_Get(0)->textureCount, 0u);
}

TEST_F(GamePackage, SoundsAreCheckedWhetherAudioRunsOrNot) {
    // Sound 0 under another name in the package.
    ASSERT_GT(Game().soundCount, 0);
    TableCopy renamed;
    std::erase_if(renamed.sounds, [](const SoundRow& s) { return s.index == 0; });
    renamed.sounds.push_back({"sRenamed", 0});
    renamed.Bind();
    const std::string line =
        "sound " + PackageName(Game(), Kind::Sound, 0) + " (0): named \"sRenamed\" in the package";
    for (const bool noAudio : {false, true}) {
        SCOPED_TRACE(noAudio ? "-noaudio" : "audio");
        g_CommandLine.noAudio = noAudio;
        console.text.clear();
        EXPECT_FALSE(LoadTable(renamed.table));
        EXPECT_TRUE(console.Has(line)) << console.text;
        // The game's own package starts either way.
        console.text.clear();
        EXPECT_TRUE(LoadTable(Game())) << console.text;
        EXPECT_TRUE(CheckLoadedPackage(Game()).empty());
    }
}

TEST_F(GamePackage, ARoomOfTheListStartsItsInstancesInCreationOrderThenRunsItsRoomCode) {
    PackageOptions options;
    options.standIns = {
        {"kwl_Object_oCloudCoin_Create_0", "gametest_Create"},
        {"kwl_RoomCC_pStage_0_Create", "gametest_Instance_0"},
        {"kwl_RoomCC_pStage_1_Create", "gametest_Instance_1"},
        {"kwl_RoomCC_pStage_2_Create", "gametest_Instance_2"},
        {"kwl_RoomCC_pStage_3_Create", "gametest_Instance_3"},
        {"kwl_RoomCC_pStage_4_Create", "gametest_Instance_4"},
        {"kwl_Room_pStage_Create", "gametest_Room"},
    };
    // The table's own rows only: the players and controllers the room's kind
    // adds come after them.
    options.bareRooms = true;
    ASSERT_TRUE(Load(BuildPackage(options))) << console.text;
    Room_Start(pStage, false);
    ASSERT_EQ(Room_Current, pStage);
    // The boot room's splash took id 100000; the coins come next.
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "create 100001", "code 0 on 100001",
                         "create 100002", "code 1 on 100002",
                         "create 100003", "code 2 on 100003",
                         "create 100004", "code 3 on 100004",
                         "create 100005", "code 4 on 100005",
                         "room code on a struct",
                     }));
    // Each stands where the writer laid it out, none on another.
    std::vector<std::pair<float, float>> places;
    for (CInstance* i = CurrentRoom->activeHead; i != nullptr; i = i->roomNext) {
        EXPECT_EQ(i->objectIndex, oCloudCoin);
        EXPECT_TRUE(i->x >= 0 && i->y >= 0 && i->x + 16 <= 1280 && i->y + 16 <= 720);
        places.push_back({i->x, i->y});
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places.size(), 5u);
    EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end());

    // A room whose routines are not linked starts its instances all the same.
    Log().clear();
    Room_End(false);
    Room_Start(rmBoot, false);
    EXPECT_TRUE(Log().empty());
    ASSERT_NE(CurrentRoom->activeHead, nullptr);
    EXPECT_EQ(CurrentRoom->activeHead->objectIndex, oSplashScreen);
}

TEST_F(GamePackage, EveryRoomButTheBootRoomRunsItsOwnRoomRoutineOnce) {
    // A routine for every room of the list, the boot room's too.
    PackageOptions options;
    for (const RoomRow& r : Game().rooms) {
        options.standIns[std::string("kwl_Room_") + r.name + "_Create"] = "gametest_Room";
    }
    ASSERT_TRUE(Load(BuildPackage(options))) << console.text;
    for (const RoomRow& r : Game().rooms) {
        Log().clear();
        Room_Start(r.index, r.index == 0);
        ASSERT_EQ(Room_Current, r.index);
        // The boot room has no room creation code; every other room runs its
        // own routine.
        const size_t runs = size_t(std::count(Log().begin(), Log().end(), "room code on a struct"));
        EXPECT_EQ(runs, r.index == 0 ? 0u : 1u) << r.name;
        Room_End(false);
    }
}

TEST(GamePlaceholders, NeighbouringSpritesAndFramesLookDifferentAndTonesDifferInPitch) {
    auto distance = [](uint32_t a, uint32_t b) {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8) d += abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        return d;
    };
    for (int32_t i = 0; i + 1 < Game().spriteCount; ++i) {
        EXPECT_GT(distance(PlaceholderColour(i, 0), PlaceholderColour(i + 1, 0)), 60) << i;
        EXPECT_GT(distance(PlaceholderColour(i, 0), PlaceholderColour(i, 1)), 30) << i;
    }
    // A plain fill inside a darker border.
    const std::vector<uint8_t> image = PlaceholderImage(7, 0, 16, 16);
    const uint32_t fill = PlaceholderColour(7, 0);
    const uint8_t* centre = &image[(8 * 16 + 8) * 4];
    EXPECT_EQ(uint32_t(centre[0]) << 16 | uint32_t(centre[1]) << 8 | centre[2], fill);
    EXPECT_EQ(centre[3], 0xFF);
    EXPECT_LT(int(image[0]) + image[1] + image[2], int(centre[0]) + centre[1] + centre[2]);

    const std::vector<uint8_t> a = PlaceholderTone(0);
    const std::vector<uint8_t> b = PlaceholderTone(1);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::string(a.begin(), a.begin() + 4), "RIFF");
    EXPECT_NE(a, b);
}

}  // namespace
