// The game executable in its window on a virtual X server while the window
// loses the keyboard focus and gets it back, as when a person switches to
// another program and back: on the title screen, with the title menu open,
// and with the player standing at the start point. Each time the game goes
// on taking keys once its window has the focus again: the menu opens, its
// play row lifts the player, and Right walks the player into the first file
// card and on into the first stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/game/WindowRoute.h"

namespace {

using namespace windowroute;
using proctest::RunResult;

// The focus goes to another window for a second and comes back; the game
// gets half a second to see it back before the next key.
const std::vector<std::string> kAwayAndBack = {"blur", "sleep 1", "focus", "sleep 0.5"};

class WindowFocus : public WindowPlay {};

TEST_F(WindowFocus, KeysStillPlayTheGameEachTimeItsWindowGetsTheFocusBack) {
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    auto away = [](std::vector<std::string>& steps) { steps.insert(steps.end(), kAwayAndBack.begin(), kAwayAndBack.end()); };
    std::vector<std::string> steps = {
        "log 60 " + SwitchLine(3, 1),
        "colour title " + Hex(ground) + " 900 30 " + Part(kAbovePrompt),
        "fewer prompt " + Hex(ground) + " 850 30 " + Part(kPrompt),
    };
    away(steps);
    steps.push_back("press Return menu " + Hex(kMenuRow) + " 20 30 " + Part(kMenuRows));
    away(steps);
    // The menu is still open after the focus came back: nothing closed it.
    steps.push_back("colour menuBack " + Hex(kMenuRow) + " 20 5 " + Part(kMenuRows));
    steps.insert(steps.end(), {
        "key Return",
        "colour lifted " + Hex(kBlack) + " 950 5 " + Part(kStartPoint),
        "fewer landed " + Hex(kBlack) + " 50 30 " + Part(kStartPoint),
    });
    away(steps);
    const std::vector<std::string> intoTheStage = IntoTheFirstStage();
    steps.insert(steps.end(), intoTheStage.begin(), intoTheStage.end());
    away(steps);
    RunResult run = Play("keys", steps);
    WINDOW_SKIP_IF_NOT_SHOWN(run);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string console = Console("keys");
    // Each time the focus went away the game saw its pause frame.
    size_t pauses = 0;
    for (size_t at = console.find("Pause event has been registered"); at != std::string::npos;
         at = console.find("Pause event has been registered", at + 1)) {
        ++pauses;
    }
    EXPECT_EQ(pauses, 4u) << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
}

}  // namespace
