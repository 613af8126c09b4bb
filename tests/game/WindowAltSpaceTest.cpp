// The game executable in its window on a virtual X server, played on the
// keyboard with Alt held down while Space (the jump) is pressed and held, as
// a person reaching for the system's Alt+Space shortcut does. On some
// systems that shortcut leaves both keys stuck down, so the input library
// lets Alt and Space go itself, through the window's own key events; once
// the person lets go too, no key is left stuck: the player stands still at
// the start point, and Right walks it into the first file card and on into
// the first stage.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/game/WindowRoute.h"
#include "tests/support/ProcessTest.h"

namespace {

using namespace windowroute;
using proctest::RunResult;

class WindowAltSpace : public proctest::ProcessTest {};

TEST_F(WindowAltSpace, AltHeldWithSpaceLeavesNoKeyStuck) {
    std::vector<std::string> steps = ToTheStartPoint(false);
    steps.insert(steps.end(), {"down Alt_L", "sleep 0.3", "down space", "sleep 1", "up space", "up Alt_L", "sleep 1",
                               // Back on its feet at the start point, and
                               // still there: nothing walks or jumps it.
                               "fewer landedAgain " + Hex(kBlack) + " 50 10 " + Part(kStartPoint), "sleep 1",
                               "fewer standing " + Hex(kBlack) + " 50 5 " + Part(kStartPoint)});
    const std::vector<std::string> intoTheStage = IntoTheFirstStage();
    steps.insert(steps.end(), intoTheStage.begin(), intoTheStage.end());
    std::vector<std::string> args = {KW_WINDOW_KEYS, KW_GAME_COMMAND, "Kilnworks", File("keys"), "none", KW_XWD_SHARE};
    args.insert(args.end(), steps.begin(), steps.end());
    RunResult run = Run("/bin/bash", args, {"XDG_DATA_HOME=" + File("data")}, 300);
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the window was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::ifstream in(File("keys.log"));
    const std::string console((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
}

}  // namespace
