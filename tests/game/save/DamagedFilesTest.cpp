// Damaged settings files and save slots through the path the running game
// takes: the stand-in package started from its first room with the game's own
// error reporter installed and run into the title room, then each file
// loaded by the loader the splash screen calls, with the real option
// applier, or by the title room's own entry, and the title room entered
// again and run. Each file must leave its options at their defaults, raise no
// runtime error and load within a time bound; a write killed half-way must
// leave the old file whole and nothing behind once the save area is set up
// again, as at the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/debug/Error_Report.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/io/FilePath.h"
#include "runner/io/SaveArea.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BootedGame.h"
#include "tests/game/rooms/StartedGame.h"
#include "tests/io/FileStateReset.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// These tests check what the loaded files do, never pixels: the frames run
// the whole draw on Mesa's no-op driver, which takes every call of the
// graphics device and rasterises nothing (on the software rasteriser the
// title room's frames cost eight times as long, all of it in drawing nobody
// looks at). Set before main, so before the device opens; a value given from
// outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// Frames of the title room after a file is loaded: its entry and two
// seconds of its steps and draws, where the loaded options take effect.
constexpr int kTitleFrames = 120;
// Wall-clock bound of one load and its title run; the damaged files this
// guards against took a minute and more.
constexpr double kSecondsBound = 20;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The record text with one member's value replaced (the member added when
// the record lacks it).
std::string With(const std::string& record, const std::string& key, const std::string& value) {
    const std::regex member("\"" + key + "\":(\"[^\"]*\"|[^,}\\]]*)");
    if (std::regex_search(record, member)) return std::regex_replace(record, member, "\"" + key + "\":" + value);
    const size_t open = record.find('{');
    return record.substr(0, open + 1) + "\"" + key + "\":" + value + "," + record.substr(open + 1);
}

// The files of the save area named as the writer's temporary files.
std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.') found.push_back(name);
    }
    return found;
}

// The stand-in game, started once for the whole program as its executable
// starts it, on an empty save area of its own, with the game's own error
// reporter (headless: a report is a console line and, being fatal, the end
// of the game), and run into the title room, where it stays. Its first start
// writes the record of every option at its default.
class Game {
public:
    static Game& Get() {
        static Game* game = new Game();
        return *game;
    }
    bool ok() const { return m_why.empty(); }
    const std::string& why() const { return m_why; }
    const std::string& folder() const { return m_folder; }
    // The game's own folder, outside the save area.
    const std::string& root() const { return m_root; }
    const std::string& defaults() const { return m_defaults; }
    ConsoleCapture& console() { return m_game.console(); }

    // The save area set up as start-up sets it up.
    void SetUpSaveArea() {
        iotest::ForgetSaveAreaFolders();
        SaveArea_SetGameFile((m_root + "/data.win").c_str());
        iotest::SetSaveProject("DamagedFiles", false);
        m_folder = Save_GetPrePend();
    }
    void Frames(int n) { m_game.Frames(n); }
    // A frame on the title room's first instance, for calling game routines.
    std::unique_ptr<kwl::Frame> Frame() {
        return std::make_unique<kwl::Frame>("damagedfiles", CurrentRoom->activeHead, CurrentRoom->activeHead);
    }
    bool InTitle() const { return m_game.Room() == a::sTitle; }

private:
    Game() : m_game(game::BuildPackage(), [this](const std::string& root) { SetUp(root); }, "kw_damaged") {
        if (!m_game.ok()) {
            m_why = m_game.why();
            return;
        }
        // The loaded options take effect in the title room's draws as well.
        g_DrawEventsEnabled = true;
        Frames(kTitleFrames);
        m_defaults = ReadFile(m_folder + "Settings.config");
        if (!m_defaults.empty() && m_defaults.back() == '\0') m_defaults.pop_back();
        if (m_defaults.empty()) m_why = "no settings written at the first start";
    }
    // Before the start: the save area and the game's own error reporter.
    void SetUp(const std::string& root) {
        m_root = root;
        SetUpSaveArea();
        mkdir(m_folder.c_str(), 0777);
        Error_Configure(false, true, nullptr);
        Error_InstallReporter();
    }

    // Set while m_game starts, so declared before it.
    std::string m_root;
    std::string m_folder;
    std::string m_defaults;
    std::string m_why;
    gametest::StartedGame m_game;
};

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Game& game = Get();
        ASSERT_TRUE(game.ok()) << game.why() << Errors();
        ASSERT_TRUE(game.InTitle()) << Errors();
        m_errors = Error_ReportCount();
        Clean();
    }
    static Game& Get() { return Game::Get(); }

    // What a load saw: its runtime errors (empty without one) and the
    // wall-clock time the load and the title run took.
    struct Outcome {
        std::string errors;
        double seconds = 0;
    };
    // Runs load on the title room, then frames of it.
    template <class Load>
    Outcome Run(Load load, int frames = kTitleFrames) {
        const auto began = std::chrono::steady_clock::now();
        load(*Get().Frame());
        Get().Frames(frames);
        Outcome outcome;
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        outcome.errors = Errors();
        if (outcome.errors.empty() && !Get().InTitle()) outcome.errors = "the game left the title room";
        m_errors = Error_ReportCount();
        return outcome;
    }
    // The settings file loaded as the splash screen loads it.
    Outcome LoadSettings(int frames = kTitleFrames) {
        return Run([](kwl::Frame& f) { f.Call(settings_Load, 1); }, frames);
    }
    // The settings loaded and the title room entered again, as at a start:
    // its entry loads the last slot and previews every slot for the
    // file-select cards.
    Outcome EnterTitle() {
        return Run([](kwl::Frame& f) {
            f.Call(settings_Load, 1);
            f.Call(fn::room_restart);
        });
    }
    // The errors since the last load: every report, and whether the game is
    // on its way out.
    std::string Errors() {
        const int reports = Error_ReportCount() - m_errors;
        if (reports == 0 && !g_ErrorAborting) return "";
        const std::string& text = Get().console().text;
        return std::to_string(reports) + " reports, the last: " + Error_LastText() + "\n" +
               (text.size() > 3000 ? text.substr(text.size() - 3000) : text);
    }
    double G(const kwl::GlobalAt& name) { return ToReal(global[name]); }
    double G(const kwl::GlobalAt& name, int i) { return ToReal(global[name][i]); }

    std::string Path(const std::string& name) const { return Get().folder() + name; }
    void Clean() {
        for (const auto& entry : std::filesystem::directory_iterator(Get().folder())) {
            std::filesystem::remove_all(entry);
        }
    }
    // The record the game writes on its first start: every option at its
    // default.
    const std::string& Defaults() const { return Get().defaults(); }

    kwl::GlobalScope global;
    int m_errors = 0;
};

// One damaged settings file: the global of the option it damages and that
// option's default, or an option the file changed and keeps.
struct SettingsCase {
    const char* what;
    std::string bytes;
    const kwl::Global* option;  // the damaged option's global
    int element;                // its element for a binding, else -1
    double expected;            // its value after the load
    double music;               // option_Audio_Music after the load
    const char* line;           // the debug line that tells of the damage
};

TEST_F(DamagedFiles, EachDamagedSettingsFileStartsTheGameWithItsOptionsAtTheirDefaults) {
    const std::string defaults = Defaults();
    ASSERT_NE(defaults.find("\"language\":"), std::string::npos) << defaults;
    // The player's file: the music at 6, everything else at its default.
    const std::string base = With(defaults, "audio_Music", "6.0");
    auto with = [&](const char* key, const std::string& value) { return With(base, key, value) + '\0'; };
    std::string junk = "[";
    for (int i = 0; i < 5000; ++i) junk += i % 2 == 0 ? "5," : "\"x\",";
    junk += base.substr(1);
    const SettingsCase cases[] = {
        {"the language past the table", with("language", "18.0"), &g::option_Language, -1, 0, 6,
         "settings_Load: language is missing or out of range, the default stays"},
        {"the language at the table's length", with("language", "19.0"), &g::option_Language, -1, 0, 6,
         "settings_Load: language is missing or out of range, the default stays"},
        {"a negative language", with("language", "-1.0"), &g::option_Language, -1, 0, 6,
         "settings_Load: language is missing or out of range, the default stays"},
        {"a huge language", with("language", "1e9"), &g::option_Language, -1, 0, 6,
         "settings_Load: language is missing or out of range, the default stays"},
        {"no screen size", with("video_ScreenSize", "0.0"), &g::option_Video_ScreenSize, -1, 4, 6,
         "settings_Load: video_ScreenSize is missing or out of range, the default stays"},
        {"a screen size past the largest", with("video_ScreenSize", "99.0"), &g::option_Video_ScreenSize, -1, 4, 6,
         "settings_Load: video_ScreenSize is missing or out of range, the default stays"},
        {"a negative controller font", with("controls_ControllerFont", "-3.0"), &g::option_Controls_ControllerFont,
         -1, 0, 6,
         "settings_Load: controls_ControllerFont is missing or out of range, the default stays"},
        {"a controller font past the last", with("controls_ControllerFont", "9.0"),
         &g::option_Controls_ControllerFont, -1, 0, 6,
         "settings_Load: controls_ControllerFont is missing or out of range, the default stays"},
        {"a huge controller font", with("controls_ControllerFont", "1e8"), &g::option_Controls_ControllerFont, -1, 0,
         6,
         "settings_Load: controls_ControllerFont is missing or out of range, the default stays"},
        {"a chaos capacity of millions", with("chaos_Capacity", "3e6"), &g::option_Chaos_Capacity, -1, 3, 6,
         "settings_Load: chaos_Capacity is missing or out of range, the default stays"},
        {"a chaos capacity of a billion", with("chaos_Capacity", "1e9"), &g::option_Chaos_Capacity, -1, 3, 6,
         "settings_Load: chaos_Capacity is missing or out of range, the default stays"},
        {"a negative game speed", with("assist_GameSpeed", "-5.0"), &g::option_Assist_GameSpeed, -1, 5, 6,
         "settings_Load: assist_GameSpeed is missing or out of range, the default stays"},
        {"a volume of 1e308", with("audio_Master", "1e308"), &g::option_Audio_Master, -1, 10, 6,
         "settings_Load: audio_Master is missing or out of range, the default stays"},
        {"a negative binding key", with("controls_Left", "\"-5|65|32783|32785\""), &g::binding_Left, 0, 37, 6,
         "settings_Load: controls_Left is missing or out of range, the default stays"},
        {"a huge binding key", with("controls_Left", "\"37|1000000000|32783|32785\""), &g::binding_Left, 1, 65, 6,
         "settings_Load: controls_Left is missing or out of range, the default stays"},
        {"a gamepad code in a keyboard slot", with("controls_Left", "\"32769|65|32783|32785\""), &g::binding_Left, 0,
         37, 6,
         "settings_Load: controls_Left is missing or out of range, the default stays"},
        {"a string where a number stands", with("audio_Master", "\"loud\""), &g::option_Audio_Master, -1, 10, 6,
         "settings_Load: audio_Master is missing or out of range, the default stays"},
        {"a record after 5,000 elements that are none", junk + '\0', &g::option_Language, -1, 0, 6,
         "settings_Load: 5000 elements that are no record skipped"},
        {"not JSON", "Settings!", &g::option_Audio_Music, -1, 10, 10,
         "ERROR PARSING THE JSON!"},
        {"cut short", base.substr(0, base.size() / 2), &g::option_Audio_Music, -1, 10, 10,
         "ERROR PARSING THE JSON!"},
        {"cut short inside a string", base.substr(0, base.find("|") + 1), &g::option_Audio_Music, -1, 10, 10,
         "ERROR PARSING THE JSON!"},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.what);
        Clean();
        // Every option at its default first, as at a start.
        WriteFile(Path("Settings.config"), Defaults() + '\0');
        ASSERT_EQ(LoadSettings(0).errors, "");
        WriteFile(Path("Settings.config"), c.bytes);
        const size_t before = Get().console().text.size();
        const Outcome run = EnterTitle();
        ASSERT_EQ(run.errors, "");
        EXPECT_NE(Get().console().text.find(c.line, before), std::string::npos) << Get().console().text.substr(before);
        EXPECT_LT(run.seconds, kSecondsBound);
        EXPECT_EQ(c.element < 0 ? G(*c.option) : G(*c.option, c.element), c.expected);
        EXPECT_EQ(G(g::option_Audio_Music), c.music);
        // Written again as one sound record, and no other file.
        EXPECT_FALSE(std::filesystem::exists(Path("Settings.damaged")));
        const std::string after = ReadFile(Path("Settings.config"));
        EXPECT_NE(after, c.bytes);
        EXPECT_EQ(after.find('{', after.find('}')), std::string::npos) << after.substr(0, 300);
        EXPECT_NE(after.find(c.music == 6 ? "\"audio_Music\":6.0" : "\"audio_Music\":10.0"), std::string::npos);
    }
}

// Files a hand or another build may leave that are no damage: a record
// outside its array, several records, numbers in any form the number reader
// takes. Each loads as the splash screen loads it, and the title room is
// entered again.
TEST_F(DamagedFiles, EachFileOfOtherRecordsStartsTheGameWithTheirValues) {
    const std::string defaults = Defaults();
    // Two records without their array's brackets.
    auto inner = [](const std::string& record) { return record.substr(1, record.size() - 2); };
    auto without = [](const std::string& record, const std::string& key) {
        const std::string at = "\"" + key + "\":";
        const size_t from = record.find(at);
        const size_t to = record.find_first_of(",}", from);
        return record.substr(0, from) + record.substr(to + (record[to] == ',' ? 1 : 0));
    };
    const std::string first = With(defaults, "audio_Music", "6.0");
    const std::string second = With(With(defaults, "audio_Music", "3.0"), "audio_Sound", "4.0");
    // As many records as fit in the largest file read, the first with the
    // music at 6 and every later one at another level.
    std::string records = "[" + inner(first) + ",";
    for (int i = 1; i < 300; ++i) records += inner(With(defaults, "audio_Music", std::to_string(1 + i % 5) + ".0")) + ",";
    records += inner(With(defaults, "audio_Music", "2.0")) + "]";
    struct Case {
        const char* what;
        std::string bytes;
        double result;
        bool kept;     // the file left as it was: nothing applied
        double music;  // option_Audio_Music afterwards (10 by default)
        double sound;  // option_Audio_Sound afterwards (7 by default)
        double left0;  // binding_Left[0] afterwards (37 by default)
    };
    const Case cases[] = {
        // Not inside an array: no record, so nothing is applied or written.
        {"a record outside an array", first.substr(1, first.size() - 2), 1, true, 10, 7, 37},
        // Every record is applied, the last first: the first one's values
        // stand, and a member the first lacks keeps the second one's.
        {"two records", "[" + inner(first) + "," + inner(second) + "]", 1, false, 6, 7, 37},
        {"two records, the first without a member", "[" + inner(without(first, "audio_Sound")) + "," + inner(second) + "]",
         2, false, 6, 4, 37},
        {"300 records", records, 1, false, 6, 7, 37},
        {"numbers in exponent form", With(With(first, "audio_Sound", "\"0.4e1\""), "controls_Left", "\"6.5e1|37|-1|-1\""),
         1, false, 6, 4, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clean();
        WriteFile(Path("Settings.config"), Defaults() + '\0');
        ASSERT_EQ(LoadSettings(0).errors, "");
        WriteFile(Path("Settings.config"), c.bytes + '\0');
        double result = -1;
        const Outcome run = Run([&](kwl::Frame& f) {
            result = ToReal(f.Call(settings_Load, 1));
            f.Call(fn::room_restart);
        });
        ASSERT_EQ(run.errors, "");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(G(g::option_Audio_Music), c.music);
        EXPECT_EQ(G(g::option_Audio_Sound), c.sound);
        EXPECT_EQ(G(g::binding_Left, 0), c.left0);
        // An applied file is written again by the option applications, as
        // one record of the values in force.
        const std::string after = ReadFile(Path("Settings.config"));
        if (c.kept) {
            EXPECT_EQ(after, c.bytes + '\0');
        } else {
            EXPECT_EQ(after.find('{', after.find('}')), std::string::npos) << after.substr(0, 300);
            EXPECT_NE(after.find("\"audio_Sound\":" + std::to_string(int(c.sound)) + ".0"), std::string::npos)
                << after.substr(0, 300);
        }
        EXPECT_FALSE(std::filesystem::exists(Path("Settings.damaged")));
    }
}

// Damaged slots: loaded at the title room from the settings' last slot, and
// every slot previewed for the file-select cards.
TEST_F(DamagedFiles, EachDamagedSlotStartsTheGameWithTheFirstRecordOrNone) {
    const std::string settings = With(Defaults(), "game_LastSave", "0.0") + '\0';
    std::string huge = "[";
    for (int i = 0; i < 2000; ++i) huge += "{\"coins_Star\":\"" + std::to_string(i + 7) + "\"},";
    huge += "{\"coins_Star\":\"1\"}]";
    struct SlotCase {
        const char* what;
        std::string bytes;
        double coins;  // the run's star coins after the load
    };
    const SlotCase cases[] = {
        {"2,000 records", huge, 7},
        {"a record after elements that are none", "[5,\"x\",[],{\"coins_Star\":\"9\"}]", 9},
        {"not JSON", "Save!", 0},
        {"cut short", huge.substr(0, huge.size() / 2), 0},
        {"cut short inside a string", "[{\"coins_Star\":\"12", 0},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.what);
        Clean();
        WriteFile(Path("Settings.config"), settings);
        // The loaded slot, and every preview's, on a run as a start leaves
        // it.
        for (int slot = 1; slot <= 12; ++slot) WriteFile(Path("Save" + std::to_string(slot) + ".save"), c.bytes);
        global[g::coins] = 0;
        const Outcome run = EnterTitle();
        ASSERT_EQ(run.errors, "");
        EXPECT_LT(run.seconds, kSecondsBound);
        EXPECT_EQ(G(g::coins), c.coins);
        EXPECT_EQ(G(g::saveFile), 0);
    }
}

// A write killed once its temporary file holds the new bytes and before the
// rename: the old file stays whole, and the next start removes what the write
// left behind and loads the old file. The write runs in a process of its own
// that writes the bytes of KW_KILLED_WRITE_FROM to KW_KILLED_WRITE_TO.
void KillOnceFlushed(FileWriteStep step, const char*) {
    if (step == kFileWriteFlushed) raise(SIGKILL);
}
int KilledWrite() {
    const char* from = getenv("KW_KILLED_WRITE_FROM");
    const char* to = getenv("KW_KILLED_WRITE_TO");
    if (from == nullptr || to == nullptr) return 2;
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    g_FileWriteObserver = KillOnceFlushed;
    File_WriteWhole(to, bytes.data(), bytes.size());
    return 0;
}
const bool kKilledWriteRegistered = testchild::Register("killed-write", KilledWrite);

TEST_F(DamagedFiles, AWriteKilledHalfWayLeavesTheOldFileAndNothingAfterTheNextStart) {
    const std::string old = With(Defaults(), "audio_Music", "6.0") + '\0';
    Clean();
    WriteFile(Path("Settings.config"), old);
    const std::string fresh = With(old, "audio_Music", "2.0");
    const std::string path = Path("Settings.config");
    // The new bytes wait outside the save area.
    const std::string from = Get().root() + "/fresh.bytes";
    WriteFile(from, fresh);
    const int status = testchild::Run("killed-write", {"KW_KILLED_WRITE_FROM=" + from, "KW_KILLED_WRITE_TO=" + path});
    std::filesystem::remove(from);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(ReadFile(path), old);
    ASSERT_EQ(Temporaries(Get().folder()).size(), 1u);
    EXPECT_EQ(ReadFile(Path(Temporaries(Get().folder())[0])), fresh);
    // The writer's temporary of another file, left by another write cut
    // short, goes too; files of the player's that only look alike stay, one
    // of them of the shape "." + name + "." + six letters.
    WriteFile(Path(".Save1.save.partial-Ab12Cd"), "half a slot");
    WriteFile(Path(".notes"), "mine");
    WriteFile(Path(".notes.backup"), "mine too");

    // The next start sets the save area up and loads the settings.
    Get().SetUpSaveArea();
    const Outcome run = LoadSettings();
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(G(g::option_Audio_Music), 6);
    std::vector<std::string> left = Temporaries(Get().folder());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".notes", ".notes.backup"}));
    EXPECT_EQ(ReadFile(Path(".notes.backup")), "mine too");
    EXPECT_EQ(ReadFile(path), old);
}

}  // namespace
