// The game executable in its window on a virtual X server, as a person
// takes the first two file cards on a save area with a hand-edited slot and
// a cut-short one beside its whole copy, by key presses alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "tests/game/WindowRoute.h"

namespace {

using namespace windowroute;
using proctest::RunResult;

// The save area as a person may leave it for the cards: file 1 edited by
// hand to a map field that names no map, and file 2, the last one played,
// cut short by a crash or a full disk, beside the whole copy the game kept
// of its previous content. Each card is taken in its own start of the
// executable, by keys alone: file 1 resumes on the first map, file 2 its
// whole copy's map; both slots are kept aside as they were found.
class WindowSlots : public WindowPlay {
protected:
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
    WINDOW_SKIP_IF_NOT_SHOWN(run);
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
