// The game executable as a user starts it: on the package the build writes
// beside it, its shaders compiled, refused, with the asset named, on a game
// file that lacks an asset its code names, and in a window under a virtual X
// server, whose screenshots through the boot splash must show the splash's
// scene alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/game/TableCopy.h"
#include "tests/sequence/SkeletonFixture.h"
#include "tests/support/ProcessTest.h"
#include "tests/support/Xwd.h"
#include "tools/pack/Pack.h"

namespace {

using proctest::RunResult;
using xwdtest::ReadXwd;
using xwdtest::Screenshot;

class GameProcess : public proctest::ProcessTest {};

// This program's own frames draw on the no-op driver (NoRasterising.cpp),
// and a program it starts inherits that: the game executable's shaders and
// its window's pixels are those of the rasteriser, so those starts go without it.
const char* const kRasterise = "GALLIUM_NOOP=";

// Whether the shot shows the title room's floor: its colour across a
// twentieth of the window.
bool ShowsTitleFloor(const Screenshot& screen) {
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    return xwdtest::SharePerMille(screen, ground) >= 50;
}

// Whether any pixel of the shot has the colour (0xRRGGBB).
bool Shows(const Screenshot& screen, uint32_t rgb) {
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const uint32_t bgr = screen.Colour(x, y);
            if (((bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF)) == rgb) return true;
        }
    }
    return false;
}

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

// The boot splash in a window, shot every half second from the window's
// appearance until the shot in which it has handed over to the title. The splash's scene
// is seven of the stand-in's 16 x 16 placeholder sprites on black, two of
// them at most touching one above the other (the title room, once it shows,
// ends the check); it is drawn in the boot room,
// stretched over the window, and from the hand-over on in the GUI, whose
// 320 x 180 are stretched over the window too. Nothing may stay on the
// screen from an earlier frame: a sprite that moves must not leave a trail.
// The in-stage HUD, made at boot, draws its cinematic bars over the splash
// until they have slid out (18 frames from boot); a shot that still shows the
// bars' colour is taken before that, and once gone they do not come back.
TEST_F(GameProcess, TheBootSplashShowsOnlyItsSceneInAWindow) {
    const std::string prefix = File("shot");
    const int shots = 18;
    // The shots stop at the first that shows the title's floor as
    // ShowsTitleFloor judges it: the check ends there.
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    char colour[8];
    snprintf(colour, sizeof colour, "%06x", ground);
    RunResult run = Run("/bin/bash", {KW_WINDOW_SHOTS, KW_GAME_COMMAND, "Kilnworks", prefix, std::to_string(shots), "0.5",
                                      KW_XWD_SHARE, colour, "50"},
                        {kRasterise});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the window was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;

    int roomW = 0, roomH = 0;
    for (const game::assets::RoomRow& room : game::assets::Game().rooms) {
        if (room.index == game::assets::rmBoot) roomW = room.width, roomH = room.height;
    }
    ASSERT_GT(roomW, 0);
    const int sceneSprites = 7;
    const int kGuiWidth = 320, kGuiHeight = 180;
    const uint32_t bar = game::PlaceholderColour(game::assets::kSpriteHudBar, 0) & 0xFFFFFF;
    int shotsWithScene = 0;
    bool barsGone = false;
    for (int n = 1; n <= shots; ++n) {
        SCOPED_TRACE("shot " + std::to_string(n) + " of every half second");
        Screenshot screen;
        std::string why;
        ASSERT_TRUE(ReadXwd(prefix + std::to_string(n) + ".xwd", &screen, &why)) << why;
        // Once the title room shows (its floor drawn), the splash is over.
        if (ShowsTitleFloor(screen)) break;
        if (Shows(screen, bar)) {
            EXPECT_FALSE(barsGone) << "the HUD's cinematic bars came back during the splash";
            continue;
        }
        // One placeholder's size in the window, the larger of its room and
        // GUI sizes (stretched over the window, or fitted keeping its shape,
        // which is no larger), with a pixel of filtering on each side.
        const int spaceW = std::min(roomW, kGuiWidth), spaceH = std::min(roomH, kGuiHeight);
        const int spriteW = 16 * screen.width / spaceW + 2, spriteH = 16 * screen.height / spaceH + 2;
        int lit = 0, tallest = 0;
        for (int x = 0; x < screen.width; ++x) {
            int run = 0;
            for (int y = 0; y < screen.height; ++y) {
                run = screen.Colour(x, y) != 0 ? run + 1 : 0;
                lit += run > 0 ? 1 : 0;
                tallest = std::max(tallest, run);
            }
        }
        EXPECT_LE(tallest, 2 * spriteH) << "a column of drawn pixels taller than two sprites: a trail";
        EXPECT_LE(lit, sceneSprites * spriteW * spriteH) << "more drawn than the scene's sprites cover";
        shotsWithScene += lit > 0 ? 1 : 0;
        // A shot before the first frame is blank; one that shows the scene
        // without the bars comes after they have slid out.
        barsGone = barsGone || lit > 0;
    }
    EXPECT_GT(shotsWithScene, 0) << "the scene never showed";
}

}  // namespace
