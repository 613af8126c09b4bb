// The game executable as a user starts it: on the package the build writes
// beside it, its shaders compiled, and refused, with the asset named, on a
// game file that lacks an asset its code names (its window through the boot
// splash: GameSplashWindowTest.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/game/TableCopy.h"
#include "tests/sequence/SkeletonFixture.h"
#include "tests/support/ProcessTest.h"
#include "tools/pack/Pack.h"

namespace {

using proctest::RunResult;

class GameProcess : public proctest::ProcessTest {};

// This program's own frames draw on the no-op driver (NoRasterising.cpp),
// and a program it starts inherits that: the game executable's shaders are
// compiled for the rasteriser, so that start goes without it.
const char* const kRasterise = "GALLIUM_NOOP=";

TEST_F(GameProcess, TheGameStartsOnThePackageBesideIt) {
    RunResult run = Run(KW_GAME_COMMAND, {"-headless"}, {"SDL_AUDIODRIVER=dummy", kRasterise});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Run_Start"), std::string::npos) << run.out;
    // Its shaders compile on the device a headless start makes too.
    for (const char* failure : {"Invalid shader", "not compatible with this device"}) {
        EXPECT_EQ(run.out.find(failure), std::string::npos) << run.out;
    }
}

TEST_F(GameProcess, AGameFileThatLacksAnAssetIsRefusedNamingIt) {
    gametest::TableCopy table;
    table.Object(game::assets::oMenu).name = nullptr;
    pack::Builder builder;
    game::WritePackage(builder, table.table);
    builder.WriteFile(File("data.win"));
    RunResult run = Run(KW_GAME_COMMAND, {"-headless", "-game", File("data.win")}, {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("object oMenu (511): named \"object511\" in the package"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Run_Start"), std::string::npos) << run.out;
}

// A package the game's check refuses still has what the skeleton kit found
// wrong in its load told, with the count and the last error: the game's
// package followed by a sprite table of one skeleton sprite whose data does
// not read, which takes the game's sprites' place.
TEST_F(GameProcess, ARefusedPackageStillReportsItsSkeletonErrors) {
    gametest::TableCopy table;
    pack::Builder b;
    game::WritePackage(b, table.table);
    skeltest::WriteBrokenSprite(b);
    b.WriteFile(File("data.win"));
    RunResult run = Run(KW_GAME_COMMAND, {"-headless", "-game", File("data.win")}, {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("The game file lacks assets the game's code names"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(skeltest::kBrokenReport), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Run_Start"), std::string::npos) << run.out;
}

// An error raised in a room's creation code is reported under the room
// creation code heading, naming the room, not as an event of an object. The
// boot room is given creation code: a game routine that reads a variable of
// its self, which the room code's fresh struct does not have.
TEST_F(GameProcess, AnErrorInARoomsCreationCodeIsReportedForTheRoom) {
    gametest::TableCopy table;
    const char* boot = nullptr;
    for (game::assets::RoomRow& room : table.rooms) {
        if (room.index != game::assets::rmBoot) continue;
        room.hasCode = true;
        boot = room.name;
    }
    ASSERT_NE(boot, nullptr);
    table.Bind();
    game::PackageOptions options;
    options.standIns[std::string("kwl_Room_") + boot + "_Create"] = "kwl_Object_oBonus_Warp_Alarm_11";
    pack::Builder builder;
    game::WritePackage(builder, table.table, options);
    builder.WriteFile(File("data.win"));
    RunResult run = Run(KW_GAME_COMMAND, {"-headless", "-game", File("data.win")}, {"SDL_AUDIODRIVER=dummy"});
    // Nothing catches it: the unhandled-exception report shows its long
    // message between rows of '#', and the process fails.
    EXPECT_EQ(run.exitCode, 1) << run.out;
    const std::string heading =
        "ERROR!!! :: " + std::string(92, '#') + "\nFATAL ERROR in Room Creation Code for room " + boot + "\n";
    EXPECT_NE(run.out.find(heading), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("target_Room", run.out.find(heading)), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("for object <undefined>"), std::string::npos) << run.out;
}

}  // namespace
