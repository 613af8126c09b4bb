// Finding the game file: beside the game first, then in the save area; the
// game's folder becomes the bundle folder and the first game prints the
// launch folder in the "pwd" banner.
#include <string>
#include <vector>

#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/DebugSymbols.h"
#include "runner/run/Startup.h"
#include "tests/io/FileStateReset.h"
#include "tests/io/FileTestArea.h"
#include "tools/pack/Pack.h"

namespace {

class LoadGame : public FileTestArea {
protected:
    void SetUp() override {
        FileTestArea::SetUp();
        // A process that has not chosen its launch folder yet.
        iotest::ClearSaveArea();
        iotest::SetSaveProject("TestGame", false);
        m_previousGame = g_CommandLine.gameFile;
        // The loader's progress lines go to the start-up console, which
        // "-debugoutput" makes print.
        m_logFile = root + "/debug.log";
        Console_SetLogFiles("", m_logFile.c_str());
    }
    void TearDown() override {
        Console_SetLogFiles("", "");
        g_CommandLine.gameFile = m_previousGame;
        FileTestArea::TearDown();
    }
    std::string m_logFile;
    ConsoleCapture console;

private:
    std::string m_previousGame;
};

TEST_F(LoadGame, AGameBesideItsFolderIsReadAndItsFolderPrintedOnce) {
    WriteFile(bundle + "/game.win", "FORMgame");
    g_CommandLine.gameFile = "game.win";  // relative to the current folder, the bundle
    std::vector<uint8_t> package;
    ASSERT_TRUE(RunnerLoadGame(&package));
    EXPECT_EQ(std::string(package.begin(), package.end()), "FORMgame");
    EXPECT_EQ(g_CommandLine.gameFile, bundle + "/game.win");
    EXPECT_EQ(Bundle_GetFolder(), bundle + "/");
    const std::string line(73, '#');
    const std::string banner = line + "\n####!!!!$$$$$$ pwd - " + bundle + "/\n" + line + "\n";
    EXPECT_TRUE(console.Has("RunnerLoadGame: game.win\n" + banner + "RunnerLoadGame() - " + bundle + "/game.win\n"))
        << console.text;
    EXPECT_FALSE(console.Has("not in bundle"));

    // A second game in the same process keeps the first launch folder.
    console.text.clear();
    WriteFile(root + "/other/next.win", "FORMnext");
    g_CommandLine.gameFile = root + "/other/next.win";
    package.clear();
    ASSERT_TRUE(RunnerLoadGame(&package));
    EXPECT_FALSE(console.Has("pwd - "));
    EXPECT_EQ(Launch_GetFolder(), bundle + "/");
    EXPECT_EQ(Bundle_GetFolder(), root + "/other/");
}

TEST_F(LoadGame, AGameMissingBesideTheGameIsReadFromTheSaveArea) {
    WriteFile(save + "/kept.win", "FORMsaved");
    g_CommandLine.gameFile = "kept.win";
    std::vector<uint8_t> package;
    ASSERT_TRUE(RunnerLoadGame(&package));
    EXPECT_TRUE(console.Has("not in bundle\n"));
    EXPECT_EQ(std::string(package.begin(), package.end()), "FORMsaved");
    EXPECT_EQ(g_CommandLine.gameFile, save + "/kept.win");
}

// The loader's progress lines and the save area's "SavePrePend" line are the
// start-up console's: printed with "-debugoutput", silent without it.
TEST_F(LoadGame, ProgressLinesAreSilentWithoutADebugOutputFile) {
    WriteFile(bundle + "/game.win", "FORMgame");
    // The loader reads "options.ini", which names the game header as the
    // save area's project source: the header names the project here.
    const char* const headerProject = g_GameHeader.projectName;
    g_GameHeader.projectName = "TestGame";
    for (const bool debugOutput : {false, true}) {
        SCOPED_TRACE(debugOutput ? "with -debugoutput" : "without");
        Console_SetLogFiles("", debugOutput ? m_logFile.c_str() : "");
        iotest::ClearSaveArea();
        iotest::SetSaveProject("TestGame", false);
        console.text.clear();
        g_CommandLine.gameFile = "game.win";
        std::vector<uint8_t> package;
        ASSERT_TRUE(RunnerLoadGame(&package));
        ASSERT_FALSE(Save_GetPrePend().empty());
        for (const char* line : {"RunnerLoadGame: game.win\n", "pwd - ", "Reading File ", "SavePrePend = "}) {
            EXPECT_EQ(console.Has(line), debugOutput) << line << "\n" << console.text;
        }
    }
    g_GameHeader.projectName = headerProject;
}

// The debug-symbol file beside the game is read with it and kept for the
// run; the end of the run frees it, and a next game without one has none.
TEST_F(LoadGame, TheDebugSymbolsLastAsLongAsTheirRun) {
    WriteFile(bundle + "/game.win", "FORMgame");
    pack::Builder symbols;
    pack::Chunk info = symbols.AddChunk("DBGI");
    info.U32(0);
    info.U32(0);
    symbols.WriteFile(bundle + "/game.zbdebug");
    g_CommandLine.gameFile = "game.win";
    std::vector<uint8_t> package;
    ASSERT_TRUE(RunnerLoadGame(&package));
    size_t size = 0;
    EXPECT_NE(DebugSymbols_File(&size), nullptr);
    Runner_Finalise();
    EXPECT_EQ(DebugSymbols_File(&size), nullptr);
    EXPECT_EQ(size, 0u);

    ASSERT_TRUE(RunnerLoadGame(&package));
    WriteFile(root + "/other/next.win", "FORMnext");
    g_CommandLine.gameFile = root + "/other/next.win";
    ASSERT_TRUE(RunnerLoadGame(&package));
    EXPECT_EQ(DebugSymbols_File(&size), nullptr);
}

TEST_F(LoadGame, NoGameAnywhereFails) {
    g_CommandLine.gameFile = "absent.win";
    std::vector<uint8_t> package;
    EXPECT_FALSE(RunnerLoadGame(&package));
    EXPECT_TRUE(console.Has("FAILED to load File "));
    // Without a game file a headless run asks for none.
    g_CommandLine.gameFile.clear();
    const bool headless = g_CommandLine.headless;
    g_CommandLine.headless = true;
    EXPECT_FALSE(RunnerLoadGame(&package));
    g_CommandLine.headless = headless;
}

}  // namespace
