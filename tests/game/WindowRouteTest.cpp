// The game executable as a person plays it: its own process, in its window on
// a virtual X server, with or without a window manager (each a program of its
// own: KW_WINDOW_MANAGER names the one it runs under), driven only by key
// presses sent through the X server. From the boot logo through the
// press-any-button screen, the title menu's play row, the lift and the walk
// right into the first file card, into the first stage, and (under the window
// manager) out of the egg it opens with by jump presses on to the first
// overworld map. Each step waits for what the window or the console shows;
// the test then holds the kept screenshots against what the room must show
// at that point.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/game/WindowRoute.h"
#include "tests/support/Xwd.h"

namespace {

using namespace windowroute;
using proctest::RunResult;
using xwdtest::ReadXwd;
using xwdtest::Screenshot;
using xwdtest::SharePerMille;

// In the first stage, the egg's prompt above the player, the view's camera
// on the egg; on a map, the middle of the view, where the camera holds the
// token.
constexpr Region kEggPrompt{350, 200, 800, 500};
constexpr Region kViewMiddle{440, 430, 560, 650};

// From the first stage's start to the first map, as the intro takes its
// presses: once the egg's prompt (the jump key's cap over the player) shows,
// each fresh jump press, held and let go, squishes the egg and the fourth
// hatches it. After each of the first three the prompt is still up a second
// later, so no press counted twice; after the fourth it goes, so none was
// lost. The intro's scenes then carry everyone on to the first map with no
// key at all, where the token rests in the middle of the view. The intro
// reads the jump key as held, not as pressed, so each press is held for
// 0.3 s: a frame that comes late still finds it down.
std::vector<std::string> FromTheEggToTheMap() {
    const uint32_t cap = game::PlaceholderColour(game::assets::kSpriteKeyCap, 0) & 0xFFFFFF;
    const uint32_t token = game::PlaceholderColour(game::assets::kSpriteTokenStand, 0) & 0xFFFFFF;
    const std::vector<std::string> press = {"down space", "sleep 0.3", "up space"};
    std::vector<std::string> steps = {"colour eggPrompt " + Hex(cap) + " 30 30 " + Part(kEggPrompt)};
    for (int n = 1; n <= 3; ++n) {
        steps.insert(steps.end(), press.begin(), press.end());
        steps.insert(steps.end(),
                     {"sleep 1", "colour press" + std::to_string(n) + " " + Hex(cap) + " 30 0 " + Part(kEggPrompt)});
    }
    steps.insert(steps.end(), press.begin(), press.end());
    steps.insert(steps.end(), {
        "fewer hatched " + Hex(cap) + " 0 5 " + Part(kEggPrompt),
        "log 90 " + SwitchLine(3, game::assets::w1),
        "colour overworld " + Hex(token) + " 100 10 " + Part(kViewMiddle),
    });
    return steps;
}

class WindowRoute : public WindowPlay, public ::testing::WithParamInterface<const char*> {
protected:
    Screenshot Shot(const std::string& name) {
        Screenshot shot;
        std::string why;
        EXPECT_TRUE(ReadXwd(File("keys") + name + ".xwd", &shot, &why)) << name << ": " << why;
        return shot;
    }
};

TEST_P(WindowRoute, KeyPressesAloneLeadFromTheBootLogoIntoTheFirstStage) {
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    // The floor left of the cards is drawn in the ground's half shade.
    const uint32_t shade = ground >> 1 & 0x7f7f7f;
    std::vector<std::string> steps = ToTheStartPoint();
    const std::vector<std::string> intoTheStage = IntoTheFirstStage();
    steps.insert(steps.end(), intoTheStage.begin(), intoTheStage.end());
    // Under the window manager, as a person has it, the run goes on out of
    // the egg to the first overworld map. The intro's scenes take a while
    // in the window, so one of the two runs pays for them.
    const bool onToTheMap = std::string(GetParam()) == "openbox";
    if (onToTheMap) {
        const std::vector<std::string> mapSteps = FromTheEggToTheMap();
        steps.insert(steps.end(), mapSteps.begin(), mapSteps.end());
    }
    // A save area of its own: a new player's first start.
    RunResult run = Play("keys", steps, GetParam(), 600);
    WINDOW_SKIP_IF_NOT_SHOWN(run);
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
    const std::string console = Console("keys");
    EXPECT_NE(console.find(SwitchLine(3, 204)), std::string::npos);
    if (onToTheMap) {
        // Around the token, the map's other stage markers are drawn.
        const uint32_t marker = game::PlaceholderColour(game::assets::kSpriteOverworldMarker, 0) & 0xFFFFFF;
        EXPECT_GE(SharePerMille(Shot("overworld"), marker, {0, 0, 1000, 1000}), 1) << "the map's markers do not show";
    }
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    // Every texture group the rooms prefetch on the way is in the package.
    EXPECT_EQ(console.find("Texture group"), std::string::npos) << console;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowRoute, ::testing::Values(KW_WINDOW_MANAGER),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "none" ? "WithoutAWindowManager" : "UnderOpenbox";
                         });

}  // namespace
