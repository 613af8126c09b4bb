// "options.ini" beside the game file at start-up: which keys act, and the
// command-line options that keep theirs.
#include <cstring>
#include <memory>

#include "runner/base/Timing.h"
#include "runner/code/Code_Code.h"
#include "runner/io/FileBuiltins.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/DataPackage.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"
#include "runner/io/IniFile.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Options.h"
#include "tests/io/FileStateReset.h"
#include "tests/io/FileTestArea.h"
#include "tests/run/FirstPass.h"

namespace {

// Writes an options.ini beside a data.win path, runs Options_LoadStartupIni on that path and
// checks what reached g_CommandLine, the sleep margin in Timing and g_StartupIni. These are
// process-wide, so the fixture saves the command line and the margin before a case and puts them
// back afterwards. The last case carries on from the start-up load through FirstPass and
// DataPackage_ProcessChunks, in that order, to check the save folder and the sandbox switch that a
// package brings.
class OptionsIniTest : public FileTestArea {
 protected:
    CommandLineOptions savedCommandLine;
    int32_t savedMargin = 0;

    void SetUp() override {
        FileTestArea::SetUp();
        savedCommandLine = g_CommandLine;
        savedMargin = Timing_GetSleepMargin();
        // Starts from default options, so that no "set" mark left by earlier code can hold back a
        // key of the ini under test.
        g_CommandLine = CommandLineOptions();
        Timing_SetSleepMargin(kTimingDefaultSleepMarginMs);
        // The lookup's lines are the start-up console's: "-debugoutput"
        // makes them print.
        Console_SetLogFiles("", (root + "/debug.log").c_str());
    }
    void TearDown() override {
        Console_SetLogFiles("", "");
        g_CommandLine = savedCommandLine;
        Timing_SetSleepMargin(savedMargin);
        FileTestArea::TearDown();
    }

    // Returns only what the load prints, as the capture starts after the file is written. The
    // settings stay in the globals, so a second call in one case works on top of the first one's
    // results.
    std::string LoadWith(const std::string& ini) {
        WriteFile(bundle + "/options.ini", ini);
        ConsoleCapture console;
        Options_LoadStartupIni(bundle + "/data.win");
        return console.text;
    }
};

TEST_F(OptionsIniTest, ReadsTheRunnerSettingsAndLogsTheLookup) {
    // Covers CRLF line ends and a quoted number too: Trace="1" must count as 1.
    std::string log = LoadWith(
        "[Windows]\r\nVertexBufferMethod=2\r\nAlternateSyncMethod=1\r\nSleepMargin=8\r\n"
        "[DEFAULT]\r\nDebug=1\r\nTrace=\"1\"\r\n");
    EXPECT_NE(log.find("Checking if INIFile exists at " + bundle + "/options.ini\n"), std::string::npos);
    EXPECT_NE(log.find("INIFile " + bundle + "/options.ini Exists, loading....\n"), std::string::npos);
    // VertexBufferMethod=2 arrives as the noVb flag; the next case shows that 3 sets neither noVb
    // nor multiVb.
    EXPECT_TRUE(g_CommandLine.noVb);
    EXPECT_TRUE(g_CommandLine.manualVSync);
    EXPECT_EQ(Timing_GetSleepMargin(), 8);
    EXPECT_TRUE(g_CommandLine.debug);
    EXPECT_EQ(g_CommandLine.debugOverlayFlags[0], 0x40000002u);
    // The FPS window opens, not collapsed.
    EXPECT_EQ(g_CommandLine.debugOverlayFlags[1], 0u);
    EXPECT_TRUE(g_CommandLine.trace);
    ASSERT_NE(g_StartupIni, nullptr);
    // The parsed file stays loaded after the call, so keys can still be looked up in it.
    EXPECT_NE(IniFile_FindKey(g_StartupIni, "Windows", "SleepMargin"), nullptr);
}

TEST_F(OptionsIniTest, OutOfRangeValuesAndCommandLineOptionsWin) {
    // A negative margin is not passed on: -5 ends as 0.
    LoadWith("[Windows]\nSleepMargin=-5\nVertexBufferMethod=3\n");
    EXPECT_EQ(Timing_GetSleepMargin(), 0);
    EXPECT_FALSE(g_CommandLine.noVb);
    EXPECT_FALSE(g_CommandLine.multiVb);

    // Plays the part of options given on the command line. The "Set" flags make the second load
    // skip its keys, so SleepMargin=8 leaves 3 and VertexBufferMethod=0 leaves noVb on. Timing
    // gets the 3 directly because the check reads it from there.
    g_CommandLine.sleepMarginSet = true;
    g_CommandLine.sleepMargin = 3;
    Timing_SetSleepMargin(3);
    g_CommandLine.vbMethodSet = true;
    g_CommandLine.noVb = true;
    LoadWith("[Windows]\nSleepMargin=8\nVertexBufferMethod=0\n");
    EXPECT_EQ(Timing_GetSleepMargin(), 3);
    EXPECT_TRUE(g_CommandLine.noVb);
}

TEST_F(OptionsIniTest, NoFileOrNoFolderChangesNothing) {
    ConsoleCapture console;
    Options_LoadStartupIni(bundle + "/data.win");
    EXPECT_TRUE(console.Has("Checking if INIFile exists"));
    EXPECT_FALSE(console.Has("Exists, loading"));
    EXPECT_EQ(g_StartupIni, nullptr);
    EXPECT_EQ(Timing_GetSleepMargin(), kTimingDefaultSleepMarginMs);

    ConsoleCapture bare;
    // A bare file name has no folder part, so the lookup ends before its first log line.
    Options_LoadStartupIni("data.win");
    EXPECT_FALSE(bare.Has("Checking if INIFile exists"));
}

// The package names the save area and may switch the sandbox off; wallpaper
// mode keeps it on, and the file built-ins come with the first pass.
TEST_F(OptionsIniTest, PackageNamesTheSaveAreaAndSwitchesTheSandbox) {
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    for (bool wallpaper : {false, true}) {
        pack::Builder b;
        pack::GeneralInfo general;
        general.projectName = "PackGame";
        // The roaming flag puts the save area under XDG_CONFIG_HOME, giving root +
        // "/config/PackGame/".
        general.optionFlags = kGameHeaderRoamingSave;
        pack::WriteGeneral(b, general);
        pack::OptionsInfo options;
        options.optionFlags = kOptionNoSandbox;
        pack::WriteOptions(b, options);
        std::vector<uint8_t> file = b.Build();
        // Lives until the end of the round, so the package bytes outlast both passes and
        // Code_FreeTable.
        std::unique_ptr<uint8_t[]> package(new uint8_t[file.size()]);
        std::memcpy(package.get(), file.data(), file.size());
        g_CommandLine.wallpaper = wallpaper;
        // Forgets the save area known so far, so that Save_GetPrePend has to work it out from this
        // package's name.
        iotest::ClearSaveArea();
        ConsoleCapture console;
        Options_LoadStartupIni(bundle + "/data.win");
        ASSERT_TRUE(FirstPass(package.get(), file.size())) << console.text;
        ASSERT_TRUE(DataPackage_ProcessChunks(package.get(), file.size())) << console.text;
        EXPECT_EQ(Save_GetPrePend(), root + "/config/PackGame/");
        // Both rounds carry kOptionNoSandbox; only wallpaper differs. Without it the sandbox is
        // off, with it the flag has no effect.
        EXPECT_EQ(SaveArea_SandboxOff(), !wallpaper);
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName("ini_open", &id));
        Code_FreeTable();
    }
    unsetenv("XDG_CONFIG_HOME");
    // Processing the package filled the global header and options; they are reset so that later
    // cases do not inherit its name and flags.
    g_GameHeader = GameHeader();
    Options_Reset();
}

}  // namespace
