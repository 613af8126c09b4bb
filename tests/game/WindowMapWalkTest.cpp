// The game executable in its window on a virtual X server, as a person
// walks the second map by key presses: a file whose first twenty stages
// are cleared resumes on the eleventh stage's marker, where the way in from
// the first map ends; Up walks the token to the tenth stage's marker and
// Left along the top of the map and down to the twelfth stage's, where
// Space enters the twelfth stage, through the loading room.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "tests/game/WindowRoute.h"

namespace {

using namespace windowroute;
using proctest::RunResult;

class WindowMapWalk : public WindowPlay {
protected:
    // The record with the first `stages` stages' normal exits cleared: two
    // entries a stage in the list of clears, the normal exit's first.
    static std::string Cleared(const std::string& record, int stages) {
        const std::smatch found = [&] {
            std::smatch m;
            std::regex_search(record, m, std::regex("\"stage_Clears\":\"([^\"]*)\""));
            return m;
        }();
        if (found.empty()) return "";
        std::vector<std::string> list;
        std::stringstream text(found[1].str());
        for (std::string entry; std::getline(text, entry, '|');) list.push_back(entry);
        for (int stage = 1; stage <= stages && size_t((stage - 1) * 2) < list.size(); ++stage) {
            list[size_t((stage - 1) * 2)] = "1";
        }
        std::string joined;
        for (size_t k = 0; k < list.size(); ++k) joined += (k > 0 ? "|" : "") + list[k];
        return With(record, "stage_Clears", joined);
    }
};

TEST_F(WindowMapWalk, TheSecondMapIsWalkedFromMarkerToMarkerAndItsTwelfthStageEntered) {
    namespace fs = std::filesystem;
    namespace a = game::assets;
    // A whole record as the game writes it: a new game in file 1, played
    // into the first stage.
    std::vector<std::string> steps = ToTheStartPoint(false);
    steps.insert(steps.end(),
                 {"down Right", "log 30 " + SwitchLine(1, 3), "up Right", "log 30 " + SwitchLine(3, a::s61)});
    RunResult run = Play("new", steps);
    WINDOW_SKIP_IF_NOT_SHOWN(run);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::string> areas;
    for (const auto& entry : fs::directory_iterator(File("data"))) {
        if (entry.is_directory()) areas.push_back(entry.path().string() + "/");
    }
    ASSERT_EQ(areas.size(), 1u) << "the executable made no one save area below XDG_DATA_HOME";
    const std::string folder = areas[0];
    std::string record = Read(folder + "Save1.save");
    if (!record.empty() && record.back() == '\0') record.pop_back();
    ASSERT_NE(record.find("\"stage_Players\":\"0|-1|1|1\""), std::string::npos) << record.substr(0, 400);
    // The file as a player holds it who has cleared the first twenty
    // stages and last stood on the second map's eleventh stage marker.
    record = With(With(Cleared(record, 20), "game_Time", "4321"), "stage_Players", "0|-1|2|11");
    ASSERT_NE(record.find("stage_Clears"), std::string::npos);
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder + "Save1.save", std::ios::binary) << record;

    // The first card resumes the file on the second map. The token walks
    // up to the tenth stage's marker, then left along the map's top and
    // down to the twelfth stage's, each walk given time to end at its
    // marker; Space there enters the stage (pressed again while the token
    // may still be walking on a loaded machine).
    steps = ToTheStartPoint(false);
    steps.insert(steps.end(), {"down Right", "log 30 " + SwitchLine(1, 3), "up Right",
                               "log 60 " + SwitchLine(3, a::w2), "sleep 3", "key Up", "sleep 8", "key Left",
                               "sleep 12", "presslog space 40 " + SwitchLine(a::w2, 3),
                               "log 30 " + SwitchLine(3, a::s12)});
    run = Play("walk", steps);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const std::string console = Console("walk");
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
}

}  // namespace
