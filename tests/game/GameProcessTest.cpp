// The game executable as a user starts it: on the package the build writes
// beside it, its shaders compiled, and refused, with the asset named, on a game file that lacks an
// asset its code names.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/game/TableCopy.h"
#include "tests/support/ProcessTest.h"
#include "tools/pack/Pack.h"

namespace {

using proctest::RunResult;

class GameProcess : public proctest::ProcessTest {};

TEST_F(GameProcess, TheGameStartsOnThePackageBesideIt) {
    RunResult run = Run(KW_GAME_COMMAND, {"-headless"}, {"SDL_AUDIODRIVER=dummy"});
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

}  // namespace
