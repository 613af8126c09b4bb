// The creation code of the title, level-select, empty and template rooms, the
// tutorial ghosts' demonstration queues, stages 61 and 62 and the test rooms,
// each room entered through the real start-up: the order of its room start,
// the values its routines store, and 120 frames in it without a runtime
// error.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/room/Room.h"
#include "tests/game/RoomCodeFixture.h"
#include "tests/game/TableCopy.h"
#include "tools/pack/Pack.h"

namespace {

namespace a = game::assets;
using roomtest::Calls;
using roomtest::Hooked;
using roomtest::Log;
using roomtest::RoomCode;
using roomtest::Spy;

Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// A value is this reference: kind 15, its type code and index.
::testing::AssertionResult IsRef(const Val& v, uint32_t type, int32_t index) {
    if (Value_Kind(v.get()) != 15) return ::testing::AssertionFailure() << "kind " << Value_Kind(v.get());
    if (Value_RefType(v.get()) != type || Value_RefIndex(v.get()) != index) {
        return ::testing::AssertionFailure() << "ref " << std::hex << Value_RefType(v.get()) << std::dec << " "
                                             << Value_RefIndex(v.get());
    }
    return ::testing::AssertionSuccess();
}

// ---- the title room ----

class TitleRoom : public RoomCode {};

TEST_F(TitleRoom, TheSplashLeadsInAndTheRoutinesSetTheCardsWarpsAndCannons) {
    Boot(game::BuildPackage(Hooked("sTitle", 42, {"kwl_Object_oRoomWarp_Create_0", "kwl_Object_pCannon_Create_0",
                                                  "kwl_Object_oWeather_Create_0"})));
    if (HasFatalFailure()) return;
    std::vector<int> all;
    for (int n = 0; n < 42; ++n) all.push_back(n);
    ExpectCreationOrder(all);

    for (int n : {0, 5, 6, 13, 14, 18, 22, 23, 24, 31, 32, 33}) {
        SCOPED_TRACE("cannon " + std::to_string(n));
        EXPECT_EQ(V(Placed(n), visible), 1);
        EXPECT_EQ(V(Placed(n), image_alpha), 0);
        EXPECT_EQ(V(Placed(n), removeHold), 1);
    }
    for (int n : {1, 8, 9, 15, 16, 17, 25, 26, 27, 28, 29, 30}) {
        SCOPED_TRACE("warp " + std::to_string(n));
        EXPECT_TRUE(IsRef(Of(Placed(n))[target_Room], REF_ROOM, a::s61));
        EXPECT_EQ(V(Placed(n), target_WarpBack), -4);
        EXPECT_EQ(V(Placed(n), visible), 0);
    }
    // The cards of slots 0 to 11: normal, chaos (1) and randomizer (2) mode;
    // the normal cards never set a mode.
    const std::map<int, std::pair<int, int>> cards = {
        {2, {0, -1}},  {3, {1, -1}},  {4, {2, -1}},   {34, {3, -1}}, {35, {4, -1}},  {36, {5, -1}},
        {10, {6, 1}},  {11, {7, 1}},  {12, {8, 1}},   {19, {9, 2}},  {20, {10, 2}},  {21, {11, 2}},
    };
    for (const auto& [n, card] : cards) {
        SCOPED_TRACE("card " + std::to_string(n));
        EXPECT_EQ(V(Placed(n), file), card.first);
        if (card.second >= 0) {
            EXPECT_EQ(V(Placed(n), mode), card.second);
        } else {
            EXPECT_FALSE(Has(Placed(n), mode));
        }
    }
    EXPECT_EQ(V(Placed(7), mute), 1);
    // The prompt's running count starts from the window just stored, not
    // from a default.
    EXPECT_EQ(V(Placed(37), buttonPrompt), 157);
    EXPECT_EQ(V(Placed(37), collisionClear_Window), 120);
    EXPECT_EQ(V(Placed(37), collisionClear), 120);
    EXPECT_TRUE(IsRef(Of(Placed(38))[target_Room], REF_ROOM, a::s61b1));
    EXPECT_TRUE(IsRef(Of(Placed(38))[target_WarpBack], REF_INSTANCE, 100079));
    EXPECT_TRUE(Exists(Of(Placed(38))[target_WarpBack]));
    EXPECT_TRUE(IsRef(Of(Placed(39))[coinObject], REF_OBJECT, a::oCoin));
    EXPECT_EQ(V(Placed(40), newTime), 0.9705882352941176);
    EXPECT_EQ(V(Placed(41), timeOfDay), 0.9411764705882353);
    RunsCleanly();
}

TEST_F(TitleRoom, TheSaveFilesAreLoadedSavedAndPreloadedExceptOnOnePlatform) {
    Boot(game::BuildPackage(Hooked("sTitle", 42, {})));
    if (HasFatalFailure()) return;
    struct Case {
        const char* platform;
        bool xbox;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // The preload reads the summary of each of the twelve slots, even
        // with no slot chosen.
        {"PC", false, {"room_Enter(0,0)", "game_Load(-1,0)", "game_Save(u,0,u)", "game_Preload()", "game_Load(0,1)",
                       "game_Load(1,1)", "game_Load(2,1)", "game_Load(3,1)", "game_Load(4,1)", "game_Load(5,1)",
                       "game_Load(6,1)", "game_Load(7,1)", "game_Load(8,1)", "game_Load(9,1)", "game_Load(10,1)",
                       "game_Load(11,1)"}},
        {"XBOX", true, {"room_Enter(0,0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        global[g::_platform] = c.xbox ? "XBOX"_s : "PC"_s;
        global[g::saveFile] = -1;
        Spy enter(room_Enter, "room_Enter", true);
        Spy load(game_Load, "game_Load", true);
        Spy save(game_Save, "game_Save", true);
        Spy preload(game_Preload, "game_Preload", true);
        Enter(a::sTitle);
        ExpectCreationOrder({});
        EXPECT_EQ(Calls(), c.calls);
        if (!c.xbox) {
            EXPECT_EQ(ToReal(F().Call(fn::array_length, global[g::preload_SaveFile])), 12);
        }
    }
    RunsCleanly();
}

}  // namespace
