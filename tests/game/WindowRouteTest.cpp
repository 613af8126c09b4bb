// The game executable as a person plays it: its own process, in its window on
// a virtual X server, with and without a window manager, driven only by key
// presses sent through the X server. From the boot logo through the
// press-any-button screen, the title menu's play row, the lift and the walk
// right into the first file card, into the first stage, and (under the window
// manager) out of the egg it opens with by jump presses on to the first
// overworld map. Each step waits for what the window or the console shows;
// the test then holds the kept screenshots against what the room must show
// at that point. And the first two file cards taken so on a save area with a
// hand-edited slot and a cut-short one beside its whole copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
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
// In the first stage, the egg's prompt above the player, the view's camera
// on the egg; on a map, the middle of the view, where the camera holds the
// token.
constexpr Region kEggPrompt{350, 200, 800, 500};
constexpr Region kViewMiddle{440, 430, 560, 650};

std::string Hex(uint32_t rgb) {
    char text[8];
    snprintf(text, sizeof text, "%06x", rgb);
    return text;
}

// The console's line of a room switch, which names the rooms.
std::string SwitchLine(int32_t from, int32_t to) {
    auto name = [](int32_t index) {
        for (const game::assets::RoomRow& room : game::assets::Game().rooms) {
            if (room.index == index) return std::string(room.name);
        }
        return std::string("<undefined>");
    };
    return "Room switch from " + name(from) + " to " + name(to);
}

std::string Part(const Region& r) {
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
std::vector<std::string> ToTheStartPoint(bool held = true) {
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
    std::vector<std::string> steps = ToTheStartPoint();
    steps.insert(steps.end(), {
        // Right walks into the first card's warp: a new game in file 0 goes
        // through the loading room into the first stage.
        "down Right",
        "log 30 " + SwitchLine(1, 3),
        "up Right",
        "log 30 " + SwitchLine(3, 204),
        "colour intro " + Hex(ground) + " 50 30",
    });
    // Under the window manager, as a person has it, the run goes on out of
    // the egg to the first overworld map. The intro's scenes take a while
    // in the window, so one of the two runs pays for them.
    const bool onToTheMap = std::string(GetParam()) == "openbox";
    std::vector<std::string> args = {KW_WINDOW_KEYS, KW_GAME_COMMAND, "Kilnworks", File("keys"), GetParam(),
                                     KW_XWD_SHARE};
    args.insert(args.end(), steps.begin(), steps.end());
    if (onToTheMap) {
        const std::vector<std::string> mapSteps = FromTheEggToTheMap();
        args.insert(args.end(), mapSteps.begin(), mapSteps.end());
    }
    // A save area of its own: a new player's first start. Each of the
    // script's steps has a limit of its own; the run as a whole has one too.
    RunResult run = Run("/bin/bash", args, {"XDG_DATA_HOME=" + File("data")}, 600);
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

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowRoute, ::testing::Values("none", "openbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "none" ? "WithoutAWindowManager" : "UnderOpenbox";
                         });

// The save area as a person may leave it for the cards: file 1 edited by
// hand to a map field that names no map, and file 2, the last one played,
// cut short by a crash or a full disk, beside the whole copy the game kept
// of its previous content. Each card is taken in its own start of the
// executable, by keys alone: file 1 resumes on the first map, file 2 its
// whole copy's map; both slots are kept aside as they were found.
class WindowSlots : public proctest::ProcessTest {
protected:
    // Runs the executable in its window (no window manager) on the test's
    // save area through the steps; the output goes to <name>.log.
    RunResult Play(const std::string& name, const std::vector<std::string>& steps) {
        std::vector<std::string> args = {KW_WINDOW_KEYS, KW_GAME_COMMAND, "Kilnworks", File(name), "none", KW_XWD_SHARE};
        args.insert(args.end(), steps.begin(), steps.end());
        return Run("/bin/bash", args, {"XDG_DATA_HOME=" + File("data")}, 300);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Console(const std::string& name) { return Read(File(name + ".log")); }
    // The record text with one member's value replaced (every member the
    // game writes is a text).
    static std::string With(const std::string& record, const std::string& key, const std::string& value) {
        return std::regex_replace(record, std::regex("\"" + key + "\":\"[^\"]*\""),
                                  "\"" + key + "\":\"" + value + "\"");
    }
    static std::string Switch(int32_t room) { return SwitchLine(3, room); }
};

TEST_F(WindowSlots, TheCardsResumeAHandEditedSlotOnTheFirstMapAndACutShortOneFromItsWholeCopy) {
    namespace fs = std::filesystem;
    namespace a = game::assets;
    // A whole record as the game writes it: a new game in file 1, played
    // into the first stage.
    std::vector<std::string> steps = ToTheStartPoint(false);
    steps.insert(steps.end(), {"down Right", "log 30 " + SwitchLine(1, 3), "up Right", "log 30 " + Switch(a::s61)});
    RunResult run = Play("new", steps);
    if (run.exitCode == 77) GTEST_SKIP() << "no X server could be started, so the window was not shown: " << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string first = Console("new");
    // The save area is the one folder the game made below XDG_DATA_HOME.
    std::vector<std::string> areas;
    for (const auto& entry : fs::directory_iterator(File("data"))) {
        if (entry.is_directory()) areas.push_back(entry.path().string() + "/");
    }
    ASSERT_EQ(areas.size(), 1u) << "the executable made no one save area below XDG_DATA_HOME";
    const std::string folder = areas[0];
    std::string record = Read(folder + "Save1.save");
    if (!record.empty() && record.back() == '\0') record.pop_back();
    ASSERT_NE(record.find("\"stage_Players\":\"0|-1|1|1\""), std::string::npos) << record.substr(0, 400);
    // Progress, so that the cards resume the slots rather than offer new
    // games.
    record = With(record, "game_Time", "4321");
    const std::string edited = With(record, "stage_Players", "0|-1|9|1");
    const std::string cut = record.substr(0, record.size() / 2);

    // The save area holds the three files and nothing else: fresh settings
    // have no last slot, so the title saves no slot before a card is taken.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::pair<const char*, std::string> files[] = {
        {"Save1.save", edited}, {"Save2.save", cut}, {"Save2.lastSaved", With(record, "stage_Players", "0|-1|3|1")}};
    for (const auto& [name, bytes] : files) std::ofstream(folder + name, std::ios::binary) << bytes;

    // File 1: Right walks into the first card; the map field names no map,
    // so the slot resumes on the first.
    steps = ToTheStartPoint(false);
    steps.insert(steps.end(), {"down Right", "log 30 " + SwitchLine(1, 3), "up Right", "log 60 " + Switch(a::w1)});
    run = Play("file1", steps);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // File 2: Right and the jump, pressed together where the player stands
    // and both held until the game leaves for the loading room, carry it
    // over the first card's warp, which reaches up past the cards so that
    // only a full jump clears it, and down into the second card's (the cards
    // stand side by side, 64 pixels apart); the cut-short slot resumes its
    // whole copy's third map. The keys stay down until the game shows the
    // warp, so that the jump is whole at any speed the game runs at: a jump
    // let go after a fixed time is cut short when the game runs slower, and
    // it lands on the first card.
    steps = ToTheStartPoint(false);
    steps.insert(steps.end(), {"down Right", "down space", "log 30 " + SwitchLine(1, 3), "up space", "up Right",
                               "log 60 " + Switch(a::w3)});
    run = Play("file2", steps);
    EXPECT_EQ(run.exitCode, 0) << run.out;

    const std::string consoles[] = {Console("file1"), Console("file2")};
    EXPECT_EQ(consoles[0].find(Switch(a::s61)), std::string::npos) << "file 1 was offered as a new game";
    EXPECT_EQ(consoles[1].find(Switch(a::s61)), std::string::npos) << "file 2 was offered as a new game";
    EXPECT_EQ(consoles[1].find(Switch(a::w1)), std::string::npos) << "the first card was taken for file 2";
    for (const std::string& console : {first, consoles[0], consoles[1]}) {
        EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    }
    // Both slots kept aside as they were found.
    EXPECT_TRUE(Read(folder + "Save1.damaged") == edited) << "Save1.damaged is missing or not the slot as found";
    EXPECT_TRUE(Read(folder + "Save2.damaged") == cut) << "Save2.damaged is missing or not the slot as found";
    // Nothing whole was written over with what was damaged: the copy that
    // was resumed is the slot again, and the copy itself stays whole.
    const std::string whole = With(record, "stage_Players", "0|-1|3|1");
    EXPECT_TRUE(Read(folder + "Save2.lastSaved") == whole) << "Save2.lastSaved changed";
    EXPECT_NE(Read(folder + "Save2.save"), cut) << "Save2.save is still the cut-short slot";
}

}  // namespace
