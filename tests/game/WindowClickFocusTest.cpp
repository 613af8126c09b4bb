// The game executable in its window on a virtual X server without a window
// manager: the keyboard focus goes to the desktop (a person switching away),
// and the person comes back by clicking the game's window, holding the
// button a moment before letting it go. With no window manager to hand the
// window the focus, the click itself is what tells the game its player is
// back; the button held into the frames after it is kept from the game's
// mouse input until it is let go. The keys play the game at once: the
// title's prompt takes Return and opens the menu, which stays open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/game/WindowRoute.h"

namespace {

using namespace windowroute;
using proctest::RunResult;

// Away for a second, then the click on the middle of the window, held half
// a second (many frames) before it is let go.
const std::vector<std::string> kAwayAndClickedBack = {"blur", "sleep 1", "buttondown 500 500", "sleep 0.5", "buttonup",
                                                      "sleep 0.5"};

class WindowClickFocus : public WindowPlay {};

TEST_F(WindowClickFocus, AClickThatBringsTheFocusBackLeavesTheKeysPlayingTheGame) {
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    std::vector<std::string> steps = {
        "log 60 " + SwitchLine(3, 1),
        "colour title " + Hex(ground) + " 900 30 " + Part(kAbovePrompt),
        "fewer prompt " + Hex(ground) + " 850 30 " + Part(kPrompt),
    };
    steps.insert(steps.end(), kAwayAndClickedBack.begin(), kAwayAndClickedBack.end());
    steps.push_back("press Return menu " + Hex(kMenuRow) + " 20 30 " + Part(kMenuRows));
    steps.insert(steps.end(), {"sleep 1", "colour menuHeld " + Hex(kMenuRow) + " 20 5 " + Part(kMenuRows)});
    RunResult run = Play("click", steps);
    WINDOW_SKIP_IF_NOT_SHOWN(run);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string console = Console("click");
    // The focus going away gave the game its pause frame.
    size_t pauses = 0;
    for (size_t at = console.find("Pause event has been registered"); at != std::string::npos;
         at = console.find("Pause event has been registered", at + 1)) {
        ++pauses;
    }
    EXPECT_EQ(pauses, 1u) << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
}

}  // namespace
