// What the window tests of the game executable share: the parts of the
// window they look at, the console's room switch lines, and the steps that
// take the game from its boot logo to the player standing at the title's
// start point (tests/support/window_keys.sh runs the steps).
#pragma once

#include <stdint.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tests/support/ProcessTest.h"
#include "tests/support/Xwd.h"

// Skips the case when the key script could start no X server, so that no
// window was shown (the script's exit code 77).
#define WINDOW_SKIP_IF_NOT_SHOWN(run)                                                          \
    if ((run).exitCode == 77)                                                                  \
    GTEST_SKIP() << "no X server could be started, so the window was not shown: " << (run).out

namespace windowroute {

using xwdtest::Region;

// The colour of the title menu's rows that are not chosen, as the window
// shows them.
inline constexpr uint32_t kMenuRow = 0x7e9ebb;
inline constexpr uint32_t kBlack = 0x000000;

// Parts of the window in thousandths, the game view being 320 x 180: the
// player's box at the start point after the lift (x 32 to 48, the box
// centred on the start point's x 40; y 84 to 100, less a pixel at the top),
// the menu's rows below the cards, the prompt's text in its place over the
// floor and the floor just above it.
inline constexpr Region kStartPoint{100, 472, 150, 550};
inline constexpr Region kBelowStartPoint{100, 561, 150, 572};
inline constexpr Region kMenuRows{0, 640, 1000, 1000};
inline constexpr Region kPrompt{330, 770, 670, 820};
inline constexpr Region kAbovePrompt{330, 700, 670, 760};

// A window test: the game executable played in its window by the key script
// (tests/support/window_keys.sh), on a save area of the test's own.
class WindowPlay : public proctest::ProcessTest {
protected:
    // Runs the executable in its window under `manager` ("none": no window
    // manager) through the steps, XDG_DATA_HOME being the test's folder
    // "data". The script keeps its screenshots as <name><shot>.xwd and the
    // console as <name>.log. Each step has a limit of its own; `seconds` is
    // the run's as a whole.
    proctest::RunResult Play(const std::string& name, const std::vector<std::string>& steps,
                             const std::string& manager = "none", double seconds = 300) {
        std::vector<std::string> args = {KW_WINDOW_KEYS, KW_GAME_COMMAND, "Kilnworks", File(name), manager, KW_XWD_SHARE};
        args.insert(args.end(), steps.begin(), steps.end());
        return Run("/bin/bash", args, {"XDG_DATA_HOME=" + File("data")}, seconds);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A save record's text with one member's value replaced (every member
    // the game writes is a text).
    static std::string With(const std::string& record, const std::string& key, const std::string& value) {
        return std::regex_replace(record, std::regex("\"" + key + "\":\"[^\"]*\""),
                                  "\"" + key + "\":\"" + value + "\"");
    }
    // What the game wrote on its console in the run called `name`.
    std::string Console(const std::string& name) const { return Read(File(name + ".log")); }
};

inline std::string Hex(uint32_t rgb) {
    char text[8];
    snprintf(text, sizeof text, "%06x", rgb);
    return text;
}

// The console's line of a room switch, which names the rooms.
inline std::string SwitchLine(int32_t from, int32_t to) {
    auto name = [](int32_t index) {
        for (const game::assets::RoomRow& room : game::assets::Game().rooms) {
            if (room.index == index) return std::string(room.name);
        }
        return std::string("<undefined>");
    };
    return "Room switch from " + name(from) + " to " + name(to);
}

inline std::string Part(const Region& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

// From the boot logo to the player standing at the title's start point, as
// a person gets there: the prompt, the menu, its play row and the lift. The
// boot route's own checks on the way (held: the menu held open past the
// stage manager's deactivation waves, the player still standing a second
// after it was set down) take a few seconds of waiting; a run that only
// needs the start point leaves them out. The player has the keys from the
// frame it is set down in.
inline std::vector<std::string> ToTheStartPoint(bool held = true) {
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    std::vector<std::string> steps = {
        // The boot logo hands over to the title room; the prompt rises.
        "log 60 " + SwitchLine(3, 1),
        "colour title " + Hex(ground) + " 900 30 " + Part(kAbovePrompt),
        "fewer prompt " + Hex(ground) + " 850 30 " + Part(kPrompt),
        "sleep 0.5",
        // Any key, pressed again while nothing happens: the menu opens, its
        // rows below the cards.
        "press Return menu " + Hex(kMenuRow) + " 20 30 " + Part(kMenuRows),
    };
    if (held) {
        // The open menu waits for its key past the stage manager's
        // deactivation waves.
        steps.insert(steps.end(), {"sleep 3", "colour menuHeld " + Hex(kMenuRow) + " 20 5 " + Part(kMenuRows)});
    }
    steps.insert(steps.end(), {
        // Play: the title scene's lift takes the player up out of the start
        // point, where it stood under the menu, and the menu closes; once
        // risen, the player is set down at the start point, where it stays.
        "key Return",
        "colour lifted " + Hex(kBlack) + " 950 5 " + Part(kStartPoint),
        "fewer menuClosed " + Hex(kMenuRow) + " 0 5 " + Part(kMenuRows),
        "fewer landed " + Hex(kBlack) + " 50 30 " + Part(kStartPoint),
    });
    if (held) steps.insert(steps.end(), {"sleep 1", "fewer standing " + Hex(kBlack) + " 50 5 " + Part(kStartPoint)});
    return steps;
}

// From the start point: Right walks into the first card's warp, and a new
// game in file 0 goes through the loading room into the first stage, whose
// floor runs across the window.
inline std::vector<std::string> IntoTheFirstStage() {
    const uint32_t ground = game::PlaceholderColour(game::assets::sGround, 0) & 0xFFFFFF;
    return {
        "down Right",
        "log 30 " + SwitchLine(1, 3),
        "up Right",
        "log 30 " + SwitchLine(3, 204),
        "colour intro " + Hex(ground) + " 50 30",
    };
}

}  // namespace windowroute
