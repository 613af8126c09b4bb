// The game executable in its window on a virtual X server, played on the
// keyboard while the mouse pointer is moved about over the window, as a
// person's hand knocks the mouse beside the keys. The first player's
// keyboard comes with the mouse, so the input library's cursor for that
// player follows the pointer; the game reads no cursor, and the pointer
// takes nothing from the keys: the player stands at the start point while
// the pointer crosses the window, and Right still walks it into the first
// file card and on into the first stage with the pointer moving on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/game/WindowRoute.h"

namespace {

using namespace windowroute;
using proctest::RunResult;

// The pointer's way over the window, in thousandths of it: the corners'
// neighbourhoods and the middle, each held a moment so that frames see it.
const char* const kPointerWay[] = {"mouse 100 100", "mouse 900 150", "mouse 500 500", "mouse 150 850", "mouse 850 800"};

class WindowMouse : public WindowPlay {};

TEST_F(WindowMouse, ThePointerMovedOverTheWindowTakesNothingFromTheKeys) {
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    std::vector<std::string> steps = ToTheStartPoint(false);
    for (const char* point : kPointerWay) steps.insert(steps.end(), {point, "sleep 0.3"});
    // The player has not moved from the start point for the pointer.
    steps.push_back("fewer standing " + Hex(kBlack) + " 50 5 " + Part(kStartPoint));
    // Right walks into the first card while the pointer moves again.
    steps.insert(steps.end(), {"down Right", kPointerWay[2], kPointerWay[0], "log 30 " + SwitchLine(1, 3), "up Right",
                               "log 30 " + SwitchLine(3, 204), kPointerWay[4], "colour intro " + Hex(ground) + " 50 30"});
    RunResult run = Play("mouse", steps);
    WINDOW_SKIP_IF_NOT_SHOWN(run);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string console = Console("mouse");
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
}

}  // namespace
