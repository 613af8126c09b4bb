// The game executable in its window on a virtual X server, played into the
// first stage by key presses; there Alt+Enter, the window's own switch,
// takes the window to full screen while the stage runs. The stage follows
// the window: its video settings now hold full screen, and it saves them;
// a second Alt+Enter takes the window back, and the settings follow again.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/game/WindowRoute.h"

namespace {

using namespace windowroute;
using proctest::RunResult;

class WindowFullscreen : public WindowPlay {
protected:
    // The settings the game saved in its one save area below XDG_DATA_HOME.
    std::string SavedSettings() {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(File("data"))) {
            if (entry.is_directory()) return Read(entry.path().string() + "/Settings.config");
        }
        return "";
    }
    // Into the first stage, then Alt+Enter pressed that many times, each a
    // switch the window shows, the stage still drawn over the whole window
    // (full screen and back scale it alike); the saved video settings then
    // hold full screen as `saved` ("1" or "0").
    void AltEnterInTheStage(int presses, const std::string& saved) {
        const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
        std::vector<std::string> steps = ToTheStartPoint(false);
        const std::vector<std::string> intoTheStage = IntoTheFirstStage();
        steps.insert(steps.end(), intoTheStage.begin(), intoTheStage.end());
        steps.push_back("sleep 1");
        for (int n = 0; n < presses; ++n) {
            steps.insert(steps.end(), {"down Alt_L", "key Return", "up Alt_L", "sleep 2",
                                       "colour switch" + std::to_string(n) + " " + Hex(ground) + " 50 30"});
        }
        RunResult run = Play("keys", steps);
        WINDOW_SKIP_IF_NOT_SHOWN(run);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const std::string console = Console("keys");
        EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
        const std::string settings = SavedSettings();
        ASSERT_FALSE(settings.empty()) << "the game saved no settings";
        EXPECT_TRUE(std::regex_search(settings, std::regex("\"video_Fullscreen\": *" + saved + "[,}.]"))) << settings;
    }
};

TEST_F(WindowFullscreen, AltEnterInAStageTakesTheWindowToFullScreenAndTheSettingsFollow) {
    AltEnterInTheStage(1, "1");
}

// A second Alt+Enter takes the window back from full screen; the stage
// follows that too, and saves its video settings without full screen.
TEST_F(WindowFullscreen, AltEnterAgainInAStageTakesTheWindowBackAndTheSettingsFollow) {
    AltEnterInTheStage(2, "0");
}

}  // namespace
