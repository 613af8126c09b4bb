// The game executable in its window on a virtual X server, played on the
// keyboard with Alt held down while Space (the jump) is pressed and held, as
// a person reaching for the system's Alt+Space shortcut does. On some
// systems that shortcut leaves both keys stuck down, so the input library
// lets Alt and Space go itself, through the window's own key events; once
// the person lets go too, no key is left stuck: the player stands still at
// the start point, and Right walks it into the first file card and on into
// the first stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/game/WindowRoute.h"

namespace {

using namespace windowroute;
using proctest::RunResult;

class WindowAltSpace : public WindowPlay {};

TEST_F(WindowAltSpace, AltHeldWithSpaceLeavesNoKeyStuck) {
    std::vector<std::string> steps = ToTheStartPoint(false);
    steps.insert(steps.end(), {"down Alt_L", "sleep 0.3", "down space", "sleep 1", "up space", "up Alt_L", "sleep 1",
                               // Back on its feet at the start point, and
                               // still there: nothing walks or jumps it.
                               "fewer landedAgain " + Hex(kBlack) + " 50 10 " + Part(kStartPoint), "sleep 1",
                               "fewer standing " + Hex(kBlack) + " 50 5 " + Part(kStartPoint)});
    const std::vector<std::string> intoTheStage = IntoTheFirstStage();
    steps.insert(steps.end(), intoTheStage.begin(), intoTheStage.end());
    RunResult run = Play("keys", steps);
    WINDOW_SKIP_IF_NOT_SHOWN(run);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string console = Console("keys");
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
}

}  // namespace
