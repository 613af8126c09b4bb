// Hand-edited and damaged save slots taken up as a person takes them up: the
// game started through the real start-up on a save area holding the slot
// (and, for some, its last whole copy "Save1.lastSaved"), then, by key
// presses into the input layer, the title's prompt, the menu, the lift and
// the walk into the first file card. The card resumes the slot with its
// sound members (a damaged member at the blank slot's value) or, where the
// slot does not read, offers a new game; where a whole copy exists, the
// progress it holds is resumed. Never a runtime error report, and a slot
// that did not read whole is kept as "Save1.damaged".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
namespace fs = std::filesystem;

// Frames the warp into the resumed map or the new game's first room takes.
constexpr int kRoomChangeFrames = 400;
// The progress the edited record holds, besides its map.
constexpr double kCoins = 25;
const char* const kGameTime = "4321";

// One slot as a case leaves it in the save area: its bytes, and its last
// whole copy's (none when empty); then where the card leads and with what.
struct SlotCase {
    const char* what;
    std::string slot;
    std::string backup;
    int32_t room;       // the room the card leads to
    double coins;       // the run's star coins there
    bool damaged;       // kept as Save1.damaged
    const char* logged = nullptr;  // what the game's log names, if anything
};

class DamagedSlotPick : public gametest::OwnGamePlay {
protected:
    // The whole record the game writes for a new game in file 0, with the
    // progress of kCoins and kGameTime.
    std::string Record() {
        const std::string& written = NewGameRecord();
        if (written.empty()) return written;
        return With(With(written, "coins_Star", "25"), "game_Time", kGameTime);
    }
    std::string Where() {
        return " in room " + std::to_string(G().Room()) + (m_game ? G().Errors(m_errors) : std::string());
    }
    double Global(const kwl::GlobalAt& name) { return ToReal(F().global[name]); }
};

TEST_F(DamagedSlotPick, TheCardResumesTheSoundMembersOrTheWholeCopyOrOffersANewGame) {
    const std::string record = Record();
    ASSERT_FALSE(record.empty());
    const std::string onW3 = With(record, "stage_Players", "0|-1|3|1");
    std::string clears = "0";
    for (int i = 1; i < 201; ++i) clears += "|0";
    const std::string cut = record.substr(0, record.size() / 2);
    const SlotCase cases[] = {
        {"a whole slot on the third map", onW3, "", a::w3, kCoins, false},
        {"the map field 9", With(record, "stage_Players", "0|-1|9|1"), "", a::w1, kCoins, true},
        {"the map field 0", With(record, "stage_Players", "0|-1|0|1"), "", a::w1, kCoins, true},
        {"the map written by its name", With(record, "stage_Players", "0|-1|w3|1"), "", a::w1, kCoins, true},
        {"an empty map field", With(record, "stage_Players", "0|-1||1"), "", a::w1, kCoins, true},
        {"a fractional map field", With(record, "stage_Players", "0|-1|2.5|1"), "", a::w1, kCoins, true},
        {"a huge map field", With(record, "stage_Players", "0|-1|100000000000|1"), "", a::w1, kCoins, true},
        {"two player fields and no map", With(record, "stage_Players", "0|1"), "", a::w1, kCoins, true},
        // A field other than 0 or 1 is a slot without a player.
        {"a player index of 1e11", With(record, "stage_Players", "100000000000|-1|3|1"), "", a::w3, kCoins, false},
        {"201 stage clears", With(record, "stage_Clears", clears), "", a::w1, kCoins, false},
        // A damaged member takes the blank slot's value; the rest resumes.
        {"star coins that are no number", With(record, "coins_Star", "lots"), "", a::w1, 0, true},
        {"a checkpoint with fewer numbers than it keeps", With(record, "stage_Checkpoint", "-4|1"), "", a::w1, kCoins,
         true},
        {"a moon coin entry with fewer than five flags", WithEntries(record, "coins_Moon", {{0, "1-0"}}), "", a::w1,
         kCoins, true},
        // A seed the run was set to as a text is written as it was: named,
        // seed 0 used, and the file not kept as damaged.
        {"a seed that is no number", With(record, "game_Seed", "abc"), "", a::w1, kCoins, false,
         "the randomizer seed \"abc\" is not a number: seed 0 is used"},
        {"cut short, no copy", cut, "", a::s61, 0, true},
        {"cut short, a whole copy", cut, onW3, a::w3, kCoins, true},
        {"the map field 9, a whole copy", With(record, "stage_Players", "0|-1|9|1"), onW3, a::w3, kCoins, true},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings' last slot is none: the title saves no slot before
        // the card is taken.
        Files files = {{"Save1.save", c.slot}};
        if (!c.backup.empty()) files.emplace_back("Save1.lastSaved", c.backup);
        Start(files);
        if (HasFatalFailure()) return;
        const std::string walked = IntoTheFirstCard();
        ASSERT_EQ(walked, "") << Where();
        EXPECT_TRUE(InRoom(c.room, kRoomChangeFrames)) << "the card did not lead to room " << c.room << Where();
        EXPECT_EQ(Global(g::coins), c.coins) << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
        if (c.logged != nullptr) {
            EXPECT_NE(G().console().text.find(c.logged), std::string::npos) << "the log does not name it";
            EXPECT_EQ(Global(g::fileSeed), 0) << "seed 0 is not used";
        }
        const std::string kept = m_folder + "Save1.damaged";
        EXPECT_EQ(fs::exists(kept), c.damaged);
        if (c.damaged && fs::exists(kept)) EXPECT_EQ(ReadFile(kept), c.slot);
        // The whole copy is never replaced by the damaged slot.
        if (!c.backup.empty()) EXPECT_NE(ReadFile(m_folder + "Save1.lastSaved"), c.slot);
    }
}

}  // namespace
