// The game executable as a person plays it: its own process, in its window on
// a virtual X server, with and without a window manager, driven only by key
// presses sent through the X server. From the boot logo through the
// press-any-button screen, the title menu's play row, the lift and the walk
// right into the first file card, into the first stage, and (under the window
// manager) out of the egg it opens with by jump presses on to the first
// overworld map. Each step waits for what the window or the console shows;
// the test then holds the kept screenshots against what the room must show
// at that point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/support/ProcessTest.h"
#include "tests/support/Xwd.h"

namespace {

using proctest::RunResult;
using xwdtest::ReadXwd;
using xwdtest::Region;
using xwdtest::Screenshot;
using xwdtest::SharePerMille;

// The colour of the title menu's rows that are not chosen, as the window
// shows them.
constexpr uint32_t kMenuRow = 0x7e9ebb;
constexpr uint32_t kBlack = 0x000000;

// Parts of the window in thousandths, the game view being 320 x 180: the
// player's box at the start point after the lift (x 40 to 56, y 84 to 100,
// less a pixel at the top), the menu's rows below the cards, the prompt's
// text in its place over the floor and the floor just above it.
constexpr Region kStartPoint{125, 472, 175, 550};
constexpr Region kBelowStartPoint{125, 561, 175, 572};
constexpr Region kMenuRows{0, 640, 1000, 1000};
constexpr Region kPrompt{330, 770, 670, 820};
constexpr Region kAbovePrompt{330, 700, 670, 760};

std::string Hex(uint32_t rgb) {
    char text[8];
    snprintf(text, sizeof text, "%06x", rgb);
    return text;
}

std::string Part(const Region& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

class WindowRoute : public proctest::ProcessTest, public ::testing::WithParamInterface<const char*> {
protected:
    Screenshot Shot(const std::string& name) {
        Screenshot shot;
        std::string why;
        EXPECT_TRUE(ReadXwd(File("keys") + name + ".xwd", &shot, &why)) << name << ": " << why;
        return shot;
    }
    std::string Console() {
        std::ifstream in(File("keys.log"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_P(WindowRoute, KeyPressesAloneLeadFromTheBootLogoIntoTheFirstStage) {
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    // The floor left of the cards is drawn in the ground's half shade.
    const uint32_t shade = ground >> 1 & 0x7f7f7f;
    const std::vector<std::string> steps = {
        // The boot logo hands over to the title room; the prompt rises.
        "log 60 Room switch from 3 to 1",
        "colour title " + Hex(ground) + " 900 30 " + Part(kAbovePrompt),
        "fewer prompt " + Hex(ground) + " 850 30 " + Part(kPrompt),
        "sleep 0.5",
        // Any key, pressed again while nothing happens: the menu opens, its
        // rows below the cards.
        "press Return menu " + Hex(kMenuRow) + " 20 30 " + Part(kMenuRows),
        // The open menu waits for its key past the stage manager's
        // deactivation waves.
        "sleep 3",
        "colour menuHeld " + Hex(kMenuRow) + " 20 5 " + Part(kMenuRows),
        // Play: the title scene's lift takes the player up from where it
        // stood and sets it down at the start point, where it stays.
        "key Return",
        "colour lifted " + Hex(shade) + " 900 30 " + Part(kBelowStartPoint),
        "fewer landed " + Hex(kBlack) + " 50 30 " + Part(kStartPoint),
        "sleep 1",
        "fewer standing " + Hex(kBlack) + " 50 5 " + Part(kStartPoint),
        // Right walks into the first card's warp: a new game in file 0 goes
        // through the loading room into the first stage.
        "down Right",
        "log 30 Room switch from 1 to 3",
        "up Right",
        "log 30 Room switch from 3 to 204",
        "colour intro " + Hex(ground) + " 50 30",
    };
    // Under the window manager, as a person has it, the run goes on: the
    // player waits in the egg until its prompt shows; jump presses hatch it
    // (the fourth once the prompt is up), and the intro's scenes carry
    // everyone on to the first overworld map. The intro's scenes take a
    // while in the window, so one of the two runs pays for them.
    const bool onToTheMap = std::string(GetParam()) == "openbox";
    const std::vector<std::string> mapSteps = {
        "until 90 space Room switch from 3 to " + std::to_string(game::assets::w1),
        "sleep 1",
        "colour overworld " + Hex(kBlack) + " 0 5",
    };
    std::vector<std::string> args = {KW_WINDOW_KEYS, KW_GAME_COMMAND, "Kilnworks", File("keys"), GetParam(),
                                     KW_XWD_SHARE};
    args.insert(args.end(), steps.begin(), steps.end());
    if (onToTheMap) args.insert(args.end(), mapSteps.begin(), mapSteps.end());
    // A save area of its own: a new player's first start.
    RunResult run = Run("/bin/bash", args, {"XDG_DATA_HOME=" + File("data")});
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the window was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;

    // The menu's rows below the cards, still there after the waves.
    EXPECT_GE(SharePerMille(Shot("menuHeld"), kMenuRow, kMenuRows), 20) << "the menu's rows do not show";
    // After the lift the player stands on the cards' floor at the start
    // point: its box fills the start point, the floor just below it.
    const Screenshot standing = Shot("standing");
    EXPECT_LE(SharePerMille(standing, kBlack, kStartPoint), 50);
    EXPECT_EQ(SharePerMille(standing, shade, kBelowStartPoint), 1000);
    // The first stage's floor runs across the window.
    const Screenshot intro = Shot("intro");
    int widest = 0;
    for (int row = 0; row < 1000; row += 5) widest = std::max(widest, SharePerMille(intro, ground, {0, row, 1000, row + 5}));
    EXPECT_GE(widest, 500) << "the first stage's floor does not run across the window";
    const std::string console = Console();
    EXPECT_NE(console.find("Room switch from 3 to 204"), std::string::npos);
    if (onToTheMap) {
        // The map is drawn: not one colour over the whole window.
        const Screenshot overworld = Shot("overworld");
        EXPECT_LT(SharePerMille(overworld, kBlack, {0, 0, 1000, 1000}), 1000) << "the overworld shows nothing";
        EXPECT_NE(console.find("Room switch from 3 to " + std::to_string(game::assets::w1)), std::string::npos);
    }
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowRoute, ::testing::Values("none", "openbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "none" ? "WithoutAWindowManager" : "UnderOpenbox";
                         });

}  // namespace
