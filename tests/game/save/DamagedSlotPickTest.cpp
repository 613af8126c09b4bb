// Hand-edited and damaged save slots taken up as a person takes them up: the
// game started through the real start-up on a save area holding the slot
// (and, for some, its last whole copy "Save1.lastSaved"), then, by key
// presses into the input layer, the title's prompt, the menu, the lift and
// the walk into the first file card. The card resumes the slot with its
// sound members (a damaged member at the blank slot's value) or, where the
// slot does not read, offers a new game; where a whole copy exists, the
// progress it holds is resumed. Never a runtime error report, and a slot
// that did not read whole is kept as "Save1.damaged". And a damaged settings
// file at the start: named, its unread options at their defaults, written
// again whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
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

// Damaged slot files on the disk before the start, and the file cards seen
// on the title's file strip: each damaged slot's card shows the unreadable
// face (its state 2, no counters, its trophies slid away, a back that draws
// no characters), the other slots theirs, no runtime error is raised, and
// the damaged bytes are kept, not written over by the title.
TEST_F(DamagedSlotPick, TheCardOfADamagedSlotShowsItUnreadableAndKeepsItsBytes) {
    constexpr double kUnreadable = 2, kTrophiesAway = -100;
    const std::string record = Record();
    ASSERT_FALSE(record.empty());
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not JSON", "Save!"},
        {"cut short", record.substr(0, record.size() / 2)},
        {"a list entry that is no number", With(record, "coins_Cloud", "x|y")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start({{"Save1.save", c.bytes}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(OntoTheFileStrip(), "") << Where();
        G().Frames(30);
        const kwl::Val cards = Obj(a::oFileSelect);
        kwl::Val front(-4.0), back(-4.0);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, cards))); k < n; ++k) {
            const kwl::Val each = F().Call(fn::instance_find, cards, k);
            if (V(each, file) != 0) continue;
            (IsTrue(F().Of(each)[isFront]) ? front : back) = each;
        }
        ASSERT_GE(ToReal(front), 0) << "file 0 has no card";
        EXPECT_EQ(ToReal(F().global[g::preload_SaveFile][0]), kUnreadable) << Where();
        EXPECT_EQ(ToReal(F().global[g::preload_SaveFile][1]), 0) << "an empty slot reads as a save";
        EXPECT_EQ(V(front, fileFormat), kUnreadable) << "the card does not show the unreadable face";
        EXPECT_FALSE(IsTrue(F().Of(front)[g_SaveFileOK]));
        EXPECT_EQ(V(front, trophyOffset_Y), kTrophiesAway) << "the trophies did not slide away";
        if (ToReal(back) >= 0) EXPECT_FALSE(IsTrue(F().Of(back)[drawBack])) << "the back draws the characters";
        EXPECT_EQ(G().Errors(m_errors), "");
        EXPECT_EQ(ReadFile(m_folder + "Save1.damaged"), c.bytes) << "the damaged bytes were not kept";
        EXPECT_EQ(ReadFile(m_folder + "Save1.save"), c.bytes) << "the title wrote over the damaged slot";
    }
}

// A damaged settings file in the save area, as a player's hand or a crash may
// leave it, at the game's start: the start-up's loader names the damage in
// the game's log, the options it could not read keep their defaults (what it
// read stands), no runtime error is raised, and the file is written again as
// one whole record; a file that is JSON but holds no records is left as it
// is, and nothing is applied from it.
TEST_F(DamagedSlotPick, ADamagedSettingsFileStartsTheGameOnItsDefaultsNamedAndWrittenWhole) {
    Start();
    if (HasFatalFailure()) return;
    std::string defaults = ReadFile(m_folder + "Settings.config");
    defaults = defaults.substr(0, defaults.find('\0'));
    ASSERT_NE(defaults.find("\"audio_Music\":"), std::string::npos) << "the first start wrote no settings";
    const auto set = [](const std::string& record, const std::string& key, const std::string& value) {
        return std::regex_replace(record, std::regex("\"" + key + "\":(\"[^\"]*\"|[^,}\\]]*)"),
                                  "\"" + key + "\":" + value);
    };
    // The player's file: the music at 6, everything else at its default.
    const std::string base = set(defaults, "audio_Music", "6.0");
    struct Case {
        const char* what;
        std::string bytes;
        double music, master;
        const char* logged;  // the log line naming the damage; none when kept
    };
    const Case cases[] = {
        {"not JSON", "Settings!", 10, 10, "ERROR PARSING THE JSON!"},
        {"cut short", base.substr(0, base.size() / 2), 10, 10, "ERROR PARSING THE JSON!"},
        {"a string where a number stands", set(base, "audio_Master", "\"loud\""), 6, 10,
         "settings_Load: audio_Master is missing or out of range, the default stays"},
        {"a record after two elements that are none", "[5,\"x\"," + base.substr(1), 6, 10,
         "settings_Load: 2 elements that are no record skipped"},
        {"JSON that holds no record", "5", 10, 10, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start({{"Settings.config", c.bytes}});
        if (HasFatalFailure()) return;
        EXPECT_EQ(G().Errors(m_errors), "");
        EXPECT_EQ(Global(g::option_Audio_Music), c.music);
        EXPECT_EQ(Global(g::option_Audio_Master), c.master);
        const std::string after = ReadFile(m_folder + "Settings.config");
        if (c.logged == nullptr) {
            EXPECT_EQ(after, c.bytes) << "a file with no records was written over";
            continue;
        }
        EXPECT_NE(G().console().text.find(c.logged), std::string::npos) << "the log does not name the damage";
        EXPECT_NE(after, c.bytes) << "the damaged file was not written again";
        EXPECT_EQ(after.find('{', after.find('}')), std::string::npos) << "not one record: " << after.substr(0, 300);
        EXPECT_NE(after.find(c.music == 6 ? "\"audio_Music\":6.0" : "\"audio_Music\":10.0"), std::string::npos);
    }
}

}  // namespace
