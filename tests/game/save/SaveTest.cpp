// The settings file and the save slots: records written and read back byte
// for byte against hand-written files, damaged files loading to their
// defined results, writes that fail keeping the old file, the erase, a new
// file, the member check and the save totals. The game runs in-process on
// its stand-in package with a save area of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/io/SaveArea.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BarePlayers.h"
#include "tests/game/BootedGame.h"
#include "tests/game/RowsCounted.h"
#include "tests/game/ScriptSwap.h"
#include "tests/io/FileStateReset.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/InProcessRunner.h"

namespace a = game::assets;

namespace {

// The option applications the loader makes, as "key=value".
std::vector<std::string>* g_applied = nullptr;

}  // namespace

KWL_ROUTINE_NAMED(savetest_ApplySetting, "savetest_ApplySetting", 3) {
    if (g_applied != nullptr) {
        g_applied->push_back(std::to_string(ToInt(arg(0))) + "=" + std::to_string(ToReal(arg(1))));
    }
}
KWL_ROUTINE_NAMED(savetest_InputGlobal, "savetest_InputGlobal", 0) {
    Val state = Struct();
    state[on_steam_deck_] = false;
    Return(state);
}

namespace {

using gametest::ScriptSwap;

// A record's members as raw JSON values, in the order the game's writer puts
// them; Text() joins them into the file the writer makes. A member set to
// kDrop is left out.
const char* const kDrop = "<drop>";
struct Record {
    std::vector<std::pair<std::string, std::string>> members;
    std::string& operator[](const std::string& key) {
        for (auto& m : members) {
            if (m.first == key) return m.second;
        }
        members.emplace_back(key, "");
        return members.back().second;
    }
    std::string Text() const {
        std::string text = "[{";
        bool first = true;
        for (const auto& m : members) {
            if (m.second == kDrop) continue;
            text += (first ? "\"" : ",\"") + m.first + "\":" + m.second;
            first = false;
        }
        return text + "}]";
    }
};

// A list member's JSON string: n entries, all `entry` but those given.
std::string List(int n, const std::string& entry, const std::map<int, std::string>& at = {}) {
    std::string text = "\"";
    for (int i = 0; i < n; ++i) {
        auto found = at.find(i);
        text += (i > 0 ? "|" : "") + (found != at.end() ? found->second : entry);
    }
    return text + "\"";
}

// The settings record of a player who changed things, as the format gives
// it: numbers as JSON numbers with ".0", bindings as four codes.
Record SettingsRecord() {
    Record r;
    r["controls_Heal"] = "\"-1|-1|-1|-1\"";
    r["controls_Checkpoint"] = "\"-1|-1|-1|-1\"";
    r["controls_Restart"] = "\"82|-1|-1|-1\"";
    r["controls_Cancel"] = "\"8|-1|32770|-1\"";
    r["controls_Confirm"] = "\"13|32|32769|-1\"";
    r["controls_Menu_Down"] = "\"40|83|32782|32786.50\"";
    r["controls_Menu_Up"] = "\"38|87|32781|32786\"";
    r["controls_Menu_Right"] = "\"39|68|32784|32785.50\"";
    r["controls_Menu_Left"] = "\"37|65|32783|32785\"";
    r["controls_Pause"] = "\"27|-1|32778|32777\"";
    r["controls_Piggyback"] = "\"88|73|32772|32776\"";
    r["controls_TagTeam"] = "\"67|76|32770|-1\"";
    r["controls_Glide"] = "\"90|74|32771|-1\"";
    r["controls_Attack"] = "\"90|74|32771|-1\"";
    r["controls_Jump"] = "\"32|75|32769|-1\"";
    r["controls_GroundPound"] = "\"40|83|32775|-1\"";
    r["controls_Down"] = "\"40|83|32782|32786.50\"";
    r["controls_Up"] = "\"38|87|32781|32786\"";
    r["controls_Right"] = "\"39|68|32784|32785.50\"";
    r["controls_Left"] = "\"37|65|-1|-1\"";
    r["chaos_Frequency"] = "2.0";
    r["chaos_Capacity"] = "4.0";
    r["chaos_Alerts"] = "0.0";
    r["chaos_Icons"] = "1.0";
    r["assist_Death_Enemy"] = "1.0";
    r["assist_Death_Collectible"] = "0.0";
    r["assist_SoulLink"] = "0.0";
    r["assist_Retry_Remove"] = "0.0";
    r["assist_Heal_Remove"] = "0.0";
    r["assist_Checkpoint_Remove"] = "0.0";
    r["assist_Invincibility_Player"] = "0.0";
    r["assist_Infinite_Jump"] = "1.0";
    r["assist_StageSkip"] = "0.0";
    r["assist_Heal_Create"] = "0.0";
    r["assist_Checkpoint_Create"] = "0.0";
    r["assist_GameSpeed"] = "3.0";
    r["language"] = "3.0";
    r["gameplay_Screenshake"] = "2.0";
    r["gameplay_Speedrun_Stage"] = "1.0";
    r["gameplay_Speedrun_Game"] = "0.0";
    r["gameplay_AutoRetry"] = "1.0";
    r["gameplay_Hasty"] = "0.0";
    r["audio_Sound"] = "6.0";
    r["audio_Music"] = "9.0";
    r["audio_Master"] = "8.0";
    r["video_Particles"] = "0.0";
    r["video_Shaders"] = "1.0";
    r["video_Weather"] = "0.0";
    r["video_Flashing"] = "1.0";
    r["video_ScreenSize"] = "3.0";
    r["video_VSync"] = "1.0";
    r["video_Fullscreen"] = "0.0";
    r["controls_ControllerRumble"] = "2.0";
    r["controls_ControllerStickSensitivity"] = "7.0";
    r["controls_ControllerFont"] = "2.0";
    r["game_LastSave"] = "4.0";
    return r;
}

// A slot of a file in progress, as the format gives it: every member a
// text, lists joined by "|", moon coins and shards as five flags.
Record SlotRecord() {
    Record r;
    r["stage_Checkpoint"] = "\"ref room s1|3|0|0|0|0|0|0|0|0|0|0|0|0|0|0|7\"";
    r["randomizer_Music"] = "\"0\"";
    r["randomizer_Warps"] = "\"1\"";
    r["randomizer_Position_Enemies"] = "\"0\"";
    r["randomizer_Position_Collectibles"] = "\"1\"";
    r["randomizer_Order_Stages"] = "\"1\"";
    r["randomizer_Order_Bonuses"] = "\"0\"";
    r["randomizer_Explorer"] = "\"0\"";
    r["arcade_ActionFigures"] = List(99, "0", {{10, "1"}});
    r["arcade_Jukebox"] = List(40, "0", {{0, "2"}, {5, "1"}});
    r["arcade_Scoreboard"] = List(35, "0", {{0, "1"}, {2, "1"}, {4, "2"}, {8, "1"}});
    r["arcade_MinigameScores"] = "\"0|250|0|0|0\"";
    r["arcade_Minigames"] = "\"0|1|0|0|0\"";
    r["arcade_Huts"] = "\"1|0|0|0|0\"";
    r["coins_CometShard"] = List(100, "0-0-0-0-0", {{2, "0-1-0-0-0"}});
    r["coins_Sun"] = "\"3\"";
    r["coins_Moon"] = List(100, "0-0-0-0-0", {{7, "1-0-0-1-0"}});
    r["coins_Comet"] = List(100, "0", {{7, "1"}});
    r["coins_Cloud"] = List(100, "0", {{9, "1"}});
    r["stage_Times"] = List(100, "0", {{3, "12.50"}});
    r["stage_Clears_Broke"] = List(100, "1", {{4, "0"}});
    r["stage_Clears_Pacifist"] = List(100, "1");
    r["stage_Clears"] = List(200, "0", {{5, "2"}, {6, "1"}});
    r["stage_Players"] = "\"0|-1|1|2\"";
    r["game_Seed"] = "\"77\"";
    r["game_Time"] = "\"0\"";
    r["game_HardMode"] = "\"0\"";
    r["game_Events"] = List(50, "0", {{3, "1"}});
    r["coins_Star"] = "\"1234\"";
    return r;
}

std::string WithZero(const std::string& text) { return text + std::string(1, '\0'); }
// The slot's record followed by another, whose values (7 coins, every stage
// cleared) the first one's outweigh.
std::string SecondRecord() {
    Record other = SlotRecord();
    other["coins_Star"] = "\"7\"";
    other["stage_Clears"] = List(200, "1");
    const std::string first = SlotRecord().Text();
    const std::string second = other.Text();
    return first.substr(0, first.size() - 1) + "," + second.substr(1);
}

// The members of a written record ("[{...}]" and its zero byte), each
// member's name and its text exactly as written. The runtime writes a
// struct's members in the order of its member table, which follows the
// member names' ids rather than the order they were set in, so two files
// are the same record when they hold the same bytes member by member.
std::map<std::string, std::string> MembersOf(const std::string& text) {
    std::map<std::string, std::string> members;
    size_t start = text.find('{');
    if (start == std::string::npos) return members;
    int depth = 0;
    bool quoted = false;
    size_t from = start + 1;
    for (size_t i = start + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') quoted = true;
        else if (c == '[' || c == '{') ++depth;
        else if ((c == ']' || c == '}') && depth > 0) --depth;
        if (depth == 0 && (c == ',' || c == '}')) {
            const std::string member = text.substr(from, i - from);
            const size_t colon = member.find("\":");
            members[member.substr(0, colon + 1)] = colon == std::string::npos ? "" : member.substr(colon + 2);
            from = i + 1;
            if (c == '}') break;
        }
    }
    return members;
}

::testing::AssertionResult SameRecord(const std::string& written, const std::string& expected) {
    if (written.size() != expected.size())
        return ::testing::AssertionFailure() << written.size() << " bytes written, " << expected.size() << " expected:\n" << written;
    if (written.substr(0, 2) != expected.substr(0, 2) || written.substr(written.size() - 3) != expected.substr(expected.size() - 3))
        return ::testing::AssertionFailure() << "the record's frame differs:\n" << written;
    const auto got = MembersOf(written);
    const auto want = MembersOf(expected);
    for (const auto& [name, value] : want) {
        auto found = got.find(name);
        if (found == got.end()) return ::testing::AssertionFailure() << "member " << name << " not written";
        if (found->second != value)
            return ::testing::AssertionFailure() << "member " << name << " is " << found->second << ", expected " << value;
    }
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " members written, " << want.size() << " expected";
    return ::testing::AssertionSuccess();
}

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The game booted in the boot room of its stand-in package, on the desktop,
// with a save area of its own; the option applications recorded.
class Saves : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        ASSERT_TRUE(data.ok());
        g_applied = &applied;
        m_package = game::BuildPackage(gametest::BarePlayers());
        Runner_Reset();
        ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size())) << console.text;
        SaveArea_SetGameFile((data.root() + "/data.win").c_str());
        iotest::SetSaveProject("SaveTest", false);
        ASSERT_FALSE(Save_GetPrePend().empty());
        mkdir(Save_GetPrePend().c_str(), 0777);
        Runner_StartGame();
        if (CurrentRoom == nullptr) Room_Start(a::rmBoot, true);
        ASSERT_NE(CurrentRoom, nullptr);
        frame = std::make_unique<kwl::Frame>("savetest", CurrentRoom->activeHead, CurrentRoom->activeHead);
        swaps.push_back(std::make_unique<ScriptSwap>(input_global_, savetest_InputGlobal));
        swaps.push_back(std::make_unique<ScriptSwap>(menu_ApplySetting, savetest_ApplySetting));
        Boot();
        applied.clear();
        console.text.clear();
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Error_LastText() << console.text.substr(0, 3000);
        frame.reset();
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        swaps.clear();
        g_applied = nullptr;
        g_ErrorsThrow = false;
    }
    // The boot script, on the desktop, with what the port controller and the
    // text system would add to it.
    void Boot() {
        gametest::BootWithoutInputAndSettings(*frame);
        global[g::_platform] = "PC"_s;
        global[g::SAVE_DATA_BLOB] = frame->Struct();
        global[g::isBonus] = 0;
        // No store service.
        global[g::steam_enabled] = 0;
        global[g::gog_enabled] = 0;
        // The glyph width the play-time display reads (the text system's font
        // metrics are not filled in at boot yet).
        global[g::fontParameters][1][1] = 8;
    }
    // The runtime errors a test caused on purpose (a blob entry that is no
    // base64) are not failures.
    void ForgiveErrors() { m_errors = Error_ReportCount(); }

    std::string Path(const std::string& name) { return Save_GetPrePend() + name; }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) { return access(Path(name).c_str(), F_OK) == 0; }
    double G(const kwl::GlobalAt& name) { return ToReal(global[name]); }
    double G(const kwl::GlobalAt& name, int i) { return ToReal(global[name][i]); }
    template <class... A>
    Val Run(kwl::Script& script, A&&... args) {
        return frame->Call(script, std::forward<A>(args)...);
    }

    gametest::TempDataHome data{"kw_save"};
    ConsoleCapture console;
    kwl::GlobalScope global;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> frame;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
    std::vector<std::string> applied;
    int m_errors = 0;
};

// ---- the settings file ----

using SettingsFile = Saves;

TEST_F(SettingsFile, ReadsAHandWrittenFileAndWritesItBackByteForByte) {
    const std::string file = WithZero(SettingsRecord().Text());
    Write("Settings.config", file);
    EXPECT_EQ(ToReal(Run(settings_Load, 1)), 1);
    EXPECT_EQ(G(g::settingsLoaded), 1);
    EXPECT_EQ(G(g::saveFile), 4);
    EXPECT_EQ(G(g::option_Controls_ControllerFont), 2);
    EXPECT_EQ(G(g::option_Audio_Master), 8);
    EXPECT_EQ(G(g::option_Language), 3);
    EXPECT_EQ(G(g::binding_Left, 0), 37);
    EXPECT_EQ(G(g::binding_Left, 1), 65);
    EXPECT_EQ(G(g::binding_Left, 2), -1);
    EXPECT_EQ(G(g::binding_Right, 3), 32785.5);
    EXPECT_EQ(G(g::binding_Restart, 0), 82);
    // Every option applied once: the controller font first, the language last.
    ASSERT_EQ(applied.size(), 35u);
    EXPECT_EQ(applied.front(), "135=2.000000");
    EXPECT_EQ(applied.back(), "220=3.000000");

    unlink(Path("Settings.config").c_str());
    Run(settings_Save);
    EXPECT_TRUE(SameRecord(Read("Settings.config"), file));
}

TEST_F(SettingsFile, AFirstStartWritesTheDefaultsAndALegacyFileIsMoved) {
    EXPECT_EQ(ToReal(Run(settings_Load, 1)), 0);
    EXPECT_EQ(G(g::settingsLoaded), 1);
    EXPECT_EQ(G(g::saveFile), -1);
    const std::string defaults = Read("Settings.config");
    ASSERT_FALSE(defaults.empty());
    EXPECT_EQ(defaults.back(), '\0');
    EXPECT_EQ(defaults.find('\0'), defaults.size() - 1);
    EXPECT_EQ(MembersOf(defaults)["\"game_LastSave\""], "-1.0");

    unlink(Path("Settings.config").c_str());
    Write("Settings.save", WithZero(SettingsRecord().Text()));
    EXPECT_EQ(ToReal(Run(settings_Load, 0)), 1);
    EXPECT_FALSE(Exists("Settings.save"));
    EXPECT_TRUE(SameRecord(Read("Settings.config"), WithZero(SettingsRecord().Text())));
    EXPECT_EQ(G(g::option_Audio_Master), 8);
    EXPECT_EQ(G(g::saveFile), -1);  // the last slot is restored only when asked
}

// Each damaged file loads to its result: what is sound is applied, what is
// damaged keeps its default, and a damaged record is written again whole.
TEST_F(SettingsFile, DamagedFilesLoadToTheirDefinedResults) {
    auto without = [](const char* key) {
        Record r = SettingsRecord();
        r[key] = kDrop;
        return WithZero(r.Text());
    };
    auto with = [](const char* key, const char* value) {
        Record r = SettingsRecord();
        r[key] = value;
        return WithZero(r.Text());
    };
    struct Case {
        const char* what;
        std::string bytes;
        double result;
        bool rewritten;
        double master;  // option_Audio_Master afterwards (10 at boot)
        double left1;   // binding_Left[1] afterwards (65 at boot)
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const Case cases[] = {
        {"empty", "", 2, true, 10, 65},
        {"only a zero byte", std::string(1, '\0'), 2, true, 10, 65},
        {"not JSON", "Settings!", 2, true, 10, 65},
        {"cut short", SettingsRecord().Text().substr(0, 500), 2, true, 10, 65},
        {"an empty array", "[]", 1, false, 10, 65},
        {"an object outside an array", "{\"audio_Master\":3.0}", 1, false, 10, 65},
        {"a number", "5", 1, false, 10, 65},
        {"an array of a number", "[5]", 2, true, 10, 65},
        {"nested past the reader's depth", deep, 2, true, 10, 65},
        {"larger than any record", "[" + std::string(2 << 20, ' ') + "]", 2, true, 10, 65},
        {"a missing binding", without("controls_Heal"), 2, true, 8, 65},
        {"a missing number", without("audio_Master"), 2, true, 10, 65},
        {"a binding of one code", with("controls_Left", "\"90\""), 2, true, 8, 65},
        {"a binding of no number", with("controls_Left", "\"a|b|c|d\""), 2, true, 8, 65},
        {"a binding that is a number", with("controls_Left", "90"), 2, true, 8, 65},
        {"a number that is not one", with("audio_Master", "\"loud\""), 2, true, 10, 65},
        {"a number that is NaN", with("audio_Master", "\"@@nan$$\""), 2, true, 10, 65},
        {"a number that is an array", with("audio_Master", "[8]"), 2, true, 10, 65},
        {"a number that is null", with("audio_Master", "null"), 2, true, 10, 65},
        {"numbers as text and fractions", with("audio_Master", "\"8.7\""), 1, false, 8, 65},
        {"a binding of five codes", with("controls_Left", "\"37|66|-1|-1|99\""), 1, false, 8, 66},
    };
    // Where runtime errors throw, and where they are only reported.
    for (bool throwing : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (throwing ? ", errors throw" : ""));
        g_ErrorsThrow = false;
        Boot();
        Write("Settings.config", c.bytes);
        g_ErrorsThrow = throwing;
        EXPECT_EQ(ToReal(Run(settings_Load, 1)), c.result);
        EXPECT_EQ(G(g::option_Audio_Master), c.master);
        EXPECT_EQ(G(g::binding_Left, 1), c.left1);
        const std::string after = Read("Settings.config");
        if (c.rewritten) {
            // Written again whole from the globals as they now stand, and
            // no other file kept.
            Run(settings_Save);
            EXPECT_EQ(after, Read("Settings.config"));
            EXPECT_NE(after.find("\"controls_Heal\":"), std::string::npos);
            EXPECT_FALSE(Exists("Settings.damaged"));
        } else {
            EXPECT_EQ(after, c.bytes);
        }
    }
    g_ErrorsThrow = false;
}

// The file layer replaces a file through a temporary file beside it; a write
// that fails leaves the old file and is reported.
TEST_F(SettingsFile, AWriteThatFailsKeepsTheOldFile) {
    const std::string old = WithZero(SettingsRecord().Text());
    Write("Settings.config", old);
    global[g::option_Audio_Master] = 1;
    const std::string folder = Save_GetPrePend();
    chmod(folder.c_str(), 0555);
    // Permissions do not stop root: a file size limit makes the write fail
    // there too.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64;
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    Run(settings_Save);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(Read("Settings.config"), old);
    EXPECT_TRUE(console.Has("SAVE FAILED"));
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file was left: " << entry.path();
    }
    // Writable again, the save goes through.
    Run(settings_Save);
    EXPECT_NE(Read("Settings.config"), old);
}

TEST_F(SettingsFile, ConsolesKeepRecordsAsBlobEntries) {
    global[g::_platform] = "PS"_s;
    global[g::option_Controls_ControllerFont] = 0;
    global[g::saveFile] = 1;
    Run(settings_Save);
    EXPECT_FALSE(Exists("Settings.config"));
    Val entry = frame->Call(fn::struct_get, global[g::SAVE_DATA_BLOB], "Settings.config"_s);
    ASSERT_TRUE(IsString(entry));
    Val text = frame->Call(fn::base64_decode, entry);
    EXPECT_NE(std::string(Value_GetText(text.get())).find("\"controls_ControllerFont\":2.0"), std::string::npos);
    EXPECT_EQ(ToReal(Run(settings_Load, 1)), 1);
    EXPECT_EQ(G(g::option_Controls_ControllerFont), 2);

    // A slot goes to the blob too, and reads back from it.
    global[g::coins] = 42;
    Run(game_Save);
    EXPECT_TRUE(IsTrue(Run(file_try_exists, "Save2.save"_s)));
    global[g::coins] = 0;
    EXPECT_EQ(ToReal(Run(game_Load, 1, 0)), 1);
    EXPECT_EQ(G(g::coins), 42);
    // An entry holding undefined counts as missing; deleting removes it.
    frame->Call(fn::struct_set, global[g::SAVE_DATA_BLOB], "Save3.save"_s, undefined);
    EXPECT_FALSE(IsTrue(Run(file_try_exists, "Save3.save"_s)));
    // An entry that decodes to no record reads as one that does not parse.
    frame->Call(fn::struct_set, global[g::SAVE_DATA_BLOB], "Save4.save"_s, "no base64!"_s);
    global[g::coins] = 7;
    EXPECT_EQ(ToReal(Run(game_Load, 3, 0)), 2);
    EXPECT_EQ(G(g::coins), 7);
    ForgiveErrors();
    Run(file_try_delete, "Save2.save"_s);
    Run(file_try_delete, "Save9.save"_s);
    EXPECT_FALSE(IsTrue(Run(file_try_exists, "Save2.save"_s)));
}

// The settings and a slot reach the blob, and leave it, through the direct
// forms of struct_set and struct_remove: not one call through their rows.
TEST_F(SettingsFile, BlobEntriesAreWrittenAndRemovedWithoutTheRegistry) {
    gametest::RowsCounted counted{"struct_set", "variable_struct_set", "variable_instance_set", "struct_remove",
                                  "variable_struct_remove"};
    global[g::_platform] = "PS"_s;
    global[g::saveFile] = 1;
    Run(settings_Save);
    Run(game_Save);
    EXPECT_TRUE(IsString(frame->Call(fn::struct_get, global[g::SAVE_DATA_BLOB], "Settings.config"_s)));
    EXPECT_TRUE(IsTrue(Run(file_try_exists, "Save2.save"_s)));
    Run(file_try_delete, "Save2.save"_s);
    EXPECT_FALSE(IsTrue(Run(file_try_exists, "Save2.save"_s)));
    EXPECT_EQ(counted.Called(), "");
}

// ---- the save slots ----

using SaveSlot = Saves;

TEST_F(SaveSlot, ReadsAHandWrittenSlotAndWritesItBackByteForByte) {
    const std::string file = WithZero(SlotRecord().Text());
    Write("Save3.save", file);
    global[g::settingsLoaded] = 1;
    global[g::saveFile] = 2;
    global[g::mode_Solo] = 0;
    EXPECT_EQ(ToReal(Run(game_Load, 2, 0)), 1);
    EXPECT_EQ(G(g::coins), 1234);
    EXPECT_EQ(G(g::mode_Solo), 0);
    EXPECT_EQ(G(g::collected_SunCoin), 3);
    EXPECT_EQ(G(g::fileSeed), 77);
    EXPECT_EQ(G(g::array_StageClears, 5), 2);
    EXPECT_EQ(G(g::array_StageClears, 6), 1);
    EXPECT_EQ(G(g::array_SpeedrunTimes, 3), 12.5);
    EXPECT_EQ(G(g::array_StageClears_Broke, 4), 0);
    EXPECT_EQ(ToReal(global[g::array_MoonCoins][7][3]), 1);
    EXPECT_EQ(ToReal(global[g::array_CometShards][2][1]), 1);
    EXPECT_EQ(ToReal(global[g::array_MothHut][0][0]), 1);
    EXPECT_EQ(ToReal(global[g::array_Minigame][1][0]), 1);
    EXPECT_EQ(ToReal(global[g::array_Minigame][1][1]), 250);
    EXPECT_EQ(G(g::array_Scoreboard, 4), 2);
    EXPECT_EQ(G(g::array_Events, 3), 1);
    EXPECT_EQ(G(g::option_Randomizer_Position_Warps), 1);
    EXPECT_EQ(G(g::option_Randomizer_Order_Bonuses), 0);
    EXPECT_TRUE(Eq(global[g::player_Checkpoint_Stage][0], kwl::Frame::AssetRef(REF_ROOM, a::s1)));
    EXPECT_EQ(G(g::player_Checkpoint_Stage, 1), 3);
    EXPECT_EQ(G(g::player_Checkpoint_Stage, 16), 7);
    EXPECT_TRUE(Eq(global[g::overworldMode][1], kwl::Frame::AssetRef(REF_ROOM, a::w1)));
    EXPECT_EQ(ToReal(global[g::overworldMode][2]), 2);
    // No second player: the first plays the first character, the second the other.
    EXPECT_EQ(G(g::player_isDead, 1), 1);
    EXPECT_TRUE(Eq(global[g::player_Character][1], global[g::array_Characters][1]));

    unlink(Path("Save3.save").c_str());
    Run(game_Save);
    EXPECT_TRUE(SameRecord(Read("Save3.save"), file));
    EXPECT_FALSE(Exists("Save3.lastSaved"));  // there was no file to back up
    EXPECT_NE(Read("Settings.config").find("\"game_LastSave\":2.0"), std::string::npos);
}

TEST_F(SaveSlot, TheWriterBacksUpAndSkipsAsAsked) {
    global[g::saveFile] = -1;
    Run(game_Save);
    EXPECT_FALSE(Exists("Save0.save"));
    EXPECT_FALSE(Exists("Settings.config"));

    global[g::saveFile] = 0;
    global[g::isBonus] = 1;
    Run(game_Save);
    EXPECT_FALSE(Exists("Save1.save"));
    Run(game_Save, undefined, undefined, 1);  // forced in a bonus room
    const std::string first = Read("Save1.save");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.find('\0'), first.size() - 1);
    EXPECT_FALSE(Exists("Save1.lastSaved"));

    global[g::isBonus] = 0;
    global[g::coins] = 5;
    Run(game_Save);
    EXPECT_EQ(Read("Save1.lastSaved"), first);
    EXPECT_NE(Read("Save1.save"), first);
    global[g::coins] = 6;
    Run(game_Save, 0, 0);  // no backup
    EXPECT_EQ(Read("Save1.lastSaved"), first);
}

// Whatever players are present, the players text has two player fields, so
// a slot the game writes always reads back.
TEST_F(SaveSlot, ThePlayersTextAlwaysReadsBack) {
    struct Case {
        const char* what;
        bool one;
        bool two;
        double mode;
        const char* text;  // the start of the players text
    };
    const Case cases[] = {
        {"no player", false, false, 0, "\"0|-1|1|1\""},
        {"only the first player", true, false, 0, "\"1|-1|1|1\""},
        {"both players", true, true, 0, "\"1|0|1|1\""},
        {"a solo mode", true, true, 1, "\"1|0|1|1\""},
        {"the tag-team solo mode", true, true, 4, "\"0|1|1|1\""},
    };
    global[g::settingsLoaded] = 1;
    global[g::saveFile] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->Call(fn::instance_destroy, Obj(a::kPlayerOne));
        frame->Call(fn::instance_destroy, Obj(a::kPlayerTwo));
        global[g::mode_Solo] = c.mode;
        global[g::player_isDead][0] = 0;
        global[g::player_isDead][1] = 0;
        if (c.one) {
            Val p = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(a::kPlayerOne));
            frame->Of(p)[player] = 0;
            frame->Of(p)[player_Character] = global[g::array_Characters][1];
        }
        if (c.two) {
            Val p = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(a::kPlayerTwo));
            frame->Of(p)[player] = 1;
            frame->Of(p)[player_Character] = global[g::array_Characters][0];
        }
        frame->Call(overworld_Clear);
        Run(game_Save);
        EXPECT_NE(Read("Save1.save").find(std::string("\"stage_Players\":") + c.text), std::string::npos)
            << Read("Save1.save").substr(0, 2000);
        EXPECT_EQ(ToReal(Run(game_Load, 0, 0)), 1);
    }
}

// Each damaged slot loads to its result. A slot that does not parse changes
// nothing; otherwise the slot is read whole first, its sound members are
// applied and its damaged ones take the blank slot's values, so nothing of
// the file loaded before it is left behind.
TEST_F(SaveSlot, DamagedSlotsLoadToTheirDefinedResults) {
    auto with = [](const char* key, const std::string& value) {
        Record r = SlotRecord();
        r[key] = value;
        return WithZero(r.Text());
    };
    struct Case {
        const char* what;
        std::string bytes;
        double result;
        double coins;   // the run had 50 before the load
        double clear0;  // array_StageClears[0]: 2 before, 0 in the slot
        double clear150;  // array_StageClears[150]: 2 before, 0 in the slot
        double checkpointRoom;  // -1 when the checkpoint names no room, else the index of s1
    };
    const double s1 = a::s1;
    const double before = -4;  // the checkpoint room before the load
    const Case cases[] = {
        {"sound", WithZero(SlotRecord().Text()), 1, 1234, 0, 0, s1},
        {"empty", "", 2, 50, 2, 2, before},
        {"not JSON", "Save!", 2, 50, 2, 2, before},
        {"cut short", SlotRecord().Text().substr(0, 3000), 2, 50, 2, 2, before},
        {"larger than any record", "[" + std::string(2 << 20, ' ') + "]", 2, 50, 2, 2, before},
        {"an empty array", "[]", 1, 50, 2, 2, before},
        {"an object outside an array", "{\"coins_Star\":\"7\"}", 1, 50, 2, 2, before},
        {"an array of a number", "[5]", 2, 50, 2, 2, before},
        {"a list too short", with("stage_Clears", "\"1|1|1\""), 2, 1234, 1, 0, s1},
        {"a list of no numbers", with("stage_Clears", List(200, "x")), 2, 1234, 0, 0, s1},
        {"a list that is a number", with("stage_Clears", "5"), 2, 1234, 5, 0, s1},
        {"a list that is an array", with("stage_Clears", "[1,2]"), 2, 1234, 0, 0, s1},
        {"a missing list", with("stage_Clears", kDrop), 2, 1234, 0, 0, s1},
        {"a huge list", with("stage_Clears", List(100000, "1")), 1, 1234, 1, 1, s1},
        {"moon flags cut short", with("coins_Moon", List(100, "1-1")), 2, 1234, 0, 0, s1},
        {"a missing number", with("coins_Star", kDrop), 1, 0, 0, 0, s1},
        {"a number given as a number", with("coins_Star", "77"), 1, 77, 0, 0, s1},
        {"a number that is not one", with("coins_Star", "\"lots\""), 2, 0, 0, 0, s1},
        {"a number that is an object", with("coins_Star", "{}"), 2, 0, 0, 0, s1},
        {"a number past the coin cap", with("coins_Star", "\"123456\""), 1, 99999, 0, 0, s1},
        {"a negative coin count", with("coins_Star", "\"-5\""), 1, 0, 0, 0, s1},
        {"a reference marker", with("coins_Star", "\"@ref instance(3)\""), 2, 0, 0, 0, s1},
        {"empty players", with("stage_Players", "\"\""), 2, 1234, 0, 0, s1},
        // A field other than 0 or 1 is a slot without a player.
        {"players -1 and 7", with("stage_Players", "\"-1|7|1|1\""), 1, 1234, 0, 0, s1},
        // The overworld position reads the map field, which these lack.
        {"players without their map", with("stage_Players", "\"0|-1\""), 2, 1234, 0, 0, s1},
        {"a missing players member", with("stage_Players", kDrop), 2, 1234, 0, 0, s1},
        {"a second record", WithZero(SecondRecord()), 1, 1234, 0, 0, s1},
        {"a checkpoint naming a sprite", with("stage_Checkpoint", "\"ref room sGround|3\""), 2, 1234, 0, 0, -1},
        {"a checkpoint with no room", with("stage_Checkpoint", "\"-4|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0\""), 1, 1234,
         0, 0, -1},
    };
    for (bool throwing : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (throwing ? ", errors throw" : ""));
        g_ErrorsThrow = false;
        Boot();
        global[g::settingsLoaded] = 1;
        global[g::saveFile] = 2;
        global[g::mode_Solo] = 0;
        global[g::coins] = 50;
        global[g::array_StageClears][0] = 2;
        global[g::array_StageClears][150] = 2;
        Write("Save3.save", c.bytes);
        g_ErrorsThrow = throwing;
        EXPECT_EQ(ToReal(Run(game_Load, 2, 0)), c.result);
        g_ErrorsThrow = false;
        EXPECT_EQ(G(g::coins), c.coins);
        EXPECT_EQ(G(g::array_StageClears, 0), c.clear0);
        EXPECT_EQ(G(g::array_StageClears, 150), c.clear150);
        EXPECT_EQ(ToReal(frame->Call(fn::asset_get_index, frame->Call(fn::string, global[g::player_Checkpoint_Stage][0]))) >= 0
                      ? s1
                      : G(g::player_Checkpoint_Stage, 0),
                  c.checkpointRoom);
    }
}

// The desktop reads the slot's file, and writes what the blob holds under the
// slot's name, decoded, to the debug console, as the other platforms write
// the entry they read.
TEST_F(SaveSlot, TheDesktopWritesTheSlotsBlobEntryToTheDebugConsole) {
    global[g::settingsLoaded] = 1;
    global[g::saveFile] = 2;
    Write("Save3.save", WithZero(SlotRecord().Text()));
    const std::string line = "THE BLOB'S COPY OF SAVE3";
    frame->Call(fn::struct_set, global[g::SAVE_DATA_BLOB], "Save3.save"_s,
                frame->Call(fn::base64_encode, "THE BLOB'S COPY OF SAVE3"_s));
    console.text.clear();
    EXPECT_EQ(ToReal(Run(game_Load, 2, 0)), 1);
    EXPECT_EQ(G(g::coins), 1234);
    EXPECT_TRUE(console.Has(line + "\n")) << console.text;
}

TEST_F(SaveSlot, APreviewFillsOnlyTheFileSelectArrays) {
    global[g::settingsLoaded] = 1;
    EXPECT_EQ(ToReal(Run(game_Load, 0, 1)), 0);  // no Save1.save
    Write("Save12.save", WithZero(SlotRecord().Text()));
    global[g::coins] = 50;
    EXPECT_TRUE(IsUndefined(Run(game_Load, 11, 0)));  // no current slot
    EXPECT_EQ(G(g::coins), 50);
    EXPECT_EQ(ToReal(Run(game_Load, 11, 1)), 1);
    EXPECT_EQ(G(g::coins), 50);
    EXPECT_EQ(G(g::preload_HardMode, 11), 0);
    EXPECT_EQ(G(g::preload_SunCoin, 11), 3);
    EXPECT_EQ(ToReal(frame->Call(fn::array_length, global[g::preload_StageClears][11])), 200);
    EXPECT_TRUE(Eq(global[g::preload_StageClears][11][5], "2"_s));
    EXPECT_EQ(ToReal(frame->Call(fn::array_length, global[g::preload_Players][11])), 5);
    // Previews of every slot at once, as the file-select screen asks.
    Run(game_Preload);
    EXPECT_EQ(G(g::preload_SaveFile, 11), 1);
    EXPECT_EQ(G(g::preload_SaveFile, 0), 0);
}

TEST_F(SaveSlot, TheMemberCheckFillsWhatARecordLacks) {
    struct Case {
        Val value;
        Val fallback;
        Val expected;
    };
    const Case cases[] = {
        {Val(undefined), Val(undefined), Val("0"_s)},
        {Val(undefined), Val("-1"_s), Val("-1"_s)},
        {Val(""_s), Val("7"_s), Val(""_s)},
        {Val(0), Val(undefined), Val(0)},
    };
    for (const Case& c : cases) {
        Val got = Run(validateSaveData, c.value, c.fallback);
        EXPECT_TRUE(Eq(got, c.expected) && IsString(got) == IsString(c.expected));
    }
}

// ---- erasing and new files ----

using SaveErase = Saves;

TEST_F(SaveErase, ErasingBlanksTheRunAndRemovesTheSlot) {
    const std::string file = WithZero(SlotRecord().Text());
    global[g::settingsLoaded] = 1;
    for (double leaveSlot : {1.0, 0.0}) {
        SCOPED_TRACE(leaveSlot);
        unlink(Path("Settings.config").c_str());
        Write("Save3.save", file);
        global[g::saveFile] = 2;
        ASSERT_EQ(ToReal(Run(game_Load, 2, 0)), 1);
        ASSERT_EQ(G(g::coins), 1234);
        if (leaveSlot == 1) {
            Run(game_Erase);
        } else {
            Run(game_Erase, 0);
        }
        EXPECT_EQ(Read("Save3.lastDeleted"), file);
        EXPECT_FALSE(Exists("Save3.save"));
        EXPECT_EQ(G(g::coins), 0);
        EXPECT_EQ(G(g::mode_Solo), -1);
        EXPECT_EQ(G(g::timer_Full), 0);
        EXPECT_EQ(G(g::array_StageClears, 5), 0);
        EXPECT_EQ(G(g::array_StageClears_Pacifist, 0), 1);
        EXPECT_EQ(G(g::array_StageClears_Broke, 4), 1);
        EXPECT_EQ(ToReal(global[g::array_MoonCoins][7][0]), 0);
        EXPECT_EQ(G(g::array_Events, 3), 0);
        EXPECT_TRUE(Eq(global[g::overworldMode][1], kwl::Frame::AssetRef(REF_ROOM, a::w1)));
        if (leaveSlot == 1) {
            EXPECT_EQ(G(g::saveFile), -1);
            EXPECT_NE(Read("Settings.config").find("\"game_LastSave\":-1.0"), std::string::npos);
        } else {
            EXPECT_EQ(G(g::saveFile), 2);
            EXPECT_FALSE(Exists("Settings.config"));
        }
    }
    Run(game_New);  // nothing on the desktop
}

// Erasing the slot being played from a bonus room still blanks the run, so
// the run never holds progress of a slot that is gone.
TEST_F(SaveErase, ErasingInABonusRoomBlanksTheRunToo) {
    global[g::settingsLoaded] = 1;
    Write("Save3.save", WithZero(SlotRecord().Text()));
    global[g::saveFile] = 2;
    ASSERT_EQ(ToReal(Run(game_Load, 2, 0)), 1);
    global[g::isBonus] = 1;
    Run(game_Erase);
    EXPECT_FALSE(Exists("Save3.save"));
    EXPECT_EQ(G(g::coins), 0);
    EXPECT_EQ(G(g::array_StageClears, 5), 0);
    EXPECT_EQ(G(g::collected_SunCoin), 0);
}

// ---- totals ----

using SaveTotals = Saves;

TEST_F(SaveTotals, CountTheStagesAndCoinsOfTheLoadedSlot) {
    struct Case {
        const char* what;
        double exit;    // array_StageClears[2i]
        double secret;  // array_StageClears[2i + 1]
        double coin;    // a cloud, comet and moon coin entry
        double clears, fullClears, coins;
    };
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0, 0, 0},
        {"the normal exit", 1, 0, 1, 1, 0, 1},
        {"the secret exit", 0, 1, 5, 1, 0, 1},
        {"both exits", 1, 1, 0.5, 1, 0, 1},
        {"fully cleared through the exit", 2, 0, 0, 1, 1, 0},
        {"fully cleared through the secret", 0, 2, 0, 1, 1, 0},
        {"fully cleared both ways", 2, 2, 0, 1, 1, 0},
        {"a negative clear and coin", -1, 0, -1, 1, 0, -1},
        {"within the epsilon of 2", 1.999995, 0, 0, 1, 1, 0},
        {"not within it", 1.99, 0, 0, 1, 0, 0},
    };
    Val self = frame->Call(fn::instance_create_depth, 0, 0, 0, Obj(a::oStage));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot();
        // Stages 3 and 40 alike, so every total counts two stages.
        for (int stage : {3, 40}) {
            global[g::array_StageClears][2 * stage] = c.exit;
            global[g::array_StageClears][2 * stage + 1] = c.secret;
            global[g::array_CloudCoins][stage] = c.coin;
            global[g::array_CometCoins][stage] = c.coin;
            global[g::array_MoonCoins][stage][4] = c.coin;
        }
        frame->Of(self)[remaining_MoonCoins] = 9;
        for (auto each : frame->With(self)) frame->Call(game_Totals);
        EXPECT_EQ(ToReal(frame->Of(self)[total_Clears]), 2 * c.clears);
        EXPECT_EQ(ToReal(frame->Of(self)[total_FullClears]), 2 * c.fullClears);
        EXPECT_EQ(ToReal(frame->Of(self)[total_CloudCoins]), 2 * c.coins);
        EXPECT_EQ(ToReal(frame->Of(self)[total_CometCoins]), 2 * c.coins);
        EXPECT_EQ(ToReal(frame->Of(self)[total_MoonCoins]), 2 * c.coins);
        EXPECT_EQ(ToReal(frame->Of(self)[remaining_MoonCoins]), 0);
        // Skipped: every total 0.
        for (auto each : frame->With(self)) frame->Call(game_Totals, true);
        EXPECT_EQ(ToReal(frame->Of(self)[total_Clears]), 0);
        EXPECT_EQ(ToReal(frame->Of(self)[total_MoonCoins]), 0);
    }
}

}  // namespace
