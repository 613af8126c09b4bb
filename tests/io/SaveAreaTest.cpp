// Where the save area, the game folder and the launch folder come from.
#include "runner/run/Startup.h"
#include "tests/io/FileStateReset.h"
#include "tests/io/FileTestArea.h"

namespace {

class SaveAreaTest : public FileTestArea {
 protected:
    std::string previousHome;

    void SetUp() override {
        FileTestArea::SetUp();
        previousHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
        setenv("HOME", (root + "/home").c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", previousHome.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        FileTestArea::TearDown();
    }

    std::string PrePend(const char* project, bool roaming) {
        iotest::ClearSaveArea();
        iotest::SetSaveProject(project, roaming);
        return Save_GetPrePend();
    }
};

TEST_F(SaveAreaTest, SaveAreaFollowsTheDataFoldersAndRefusesOddNames) {
    EXPECT_EQ(PrePend("Game", false), data + "/Game/");
    setenv("XDG_CONFIG_HOME", (root + "/config/").c_str(), 1);
    EXPECT_EQ(PrePend("Game", true), root + "/config/Game/");
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    EXPECT_EQ(PrePend("Game", false), root + "/home/.local/share/Game/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PrePend("Game", true), root + "/home/.config/Game/");
    for (const char* odd : {"", ".", "..", "a/b", "../Game"}) {
        EXPECT_EQ(PrePend(odd, false), "") << odd;
    }
    // Without a save area every save-area name is refused.
    EXPECT_EQ(Path_ResolveSave("x.dat"), "");
}

TEST_F(SaveAreaTest, GameAndLaunchFolders) {
    EXPECT_EQ(Bundle_GetFolder(), bundle + "/");
    EXPECT_EQ(Launch_GetFolder(), bundle + "/");
    // The launch folder is kept from the first game file on.
    SaveArea_SetGameFile("/elsewhere/other.win");
    EXPECT_EQ(Bundle_GetFolder(), "/elsewhere/");
    EXPECT_EQ(Launch_GetFolder(), bundle + "/");
    iotest::ForgetSaveAreaFolders();
    SaveArea_SetGameFile("bare.win");
    EXPECT_EQ(Bundle_GetFolder(), bundle + "/");  // the current folder, not the root
    EXPECT_EQ(Launch_GetFolder(), "");
    EXPECT_EQ(Path_ResolveBundle("/etc/passwd"), "");
}

// A game that runs next in this process (a game change whose runner could
// not be started, the "-exit" game) saves into the save area of its own name
// and has its own launch folder; the first game's files stay as they were.
TEST_F(SaveAreaTest, ANextGameInTheProcessHasItsOwnSaveAndLaunchFolders) {
    ASSERT_EQ(Save_GetPrePend(), save + "/");
    ASSERT_TRUE(File_WriteToSave("slot.dat", "A", 1));
    // The game ends as the program ends one.
    Runner_Finalise();
    // What start-up hands over for the next game.
    const std::string next = root + "/next";
    SaveArea_SetGameFile((next + "/next.win").c_str());
    SaveArea_SetProjectSource([](std::string* name, bool* roaming) {
        *name = "NextGame";
        *roaming = false;
    });
    EXPECT_EQ(Save_GetPrePend(), data + "/NextGame/");
    EXPECT_EQ(Launch_GetFolder(), next + "/");
    EXPECT_EQ(Bundle_GetFolder(), next + "/");
    ASSERT_TRUE(File_WriteToSave("slot.dat", "B", 1));
    EXPECT_EQ(ReadFile(save + "/slot.dat"), "A");
    EXPECT_EQ(ReadFile(data + "/NextGame/slot.dat"), "B");
}

}  // namespace
